// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the installation and package tests; see desktop_helpers.h.
#include "desktop_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <iterator>

// Starts programs and gathers their result, asks /proc which files a process has open, and checks
// an installed manual against the README of the sources. The table of installed files is plain
// data that test code walks by index up to its count. The functions share no state and can be
// called in any order; only the manual check builds on another one here, the link extraction.
const InstalledFile installedFiles[] = {
    {"bin/velkor", 0},
    {"bin/velkor-start", 0},
    {"bin/velkor-export", 0},
    {"share/applications/velkor.desktop", 0},
    {"share/metainfo/nl.velkor.velkor.metainfo.xml", 0},
    {"share/mime/packages/velkor.xml", 0},
    {"share/icons/hicolor/scalable/apps/velkor.svg", 0},
    {"share/icons/hicolor/16x16/apps/velkor.png", 16},
    {"share/icons/hicolor/32x32/apps/velkor.png", 32},
    {"share/icons/hicolor/48x48/apps/velkor.png", 48},
    {"share/icons/hicolor/64x64/apps/velkor.png", 64},
    {"share/icons/hicolor/128x128/apps/velkor.png", 128},
    {"share/icons/hicolor/256x256/apps/velkor.png", 256},
    {"share/man/man1/velkor.1.gz", 0},
    {"share/man/man1/velkor-start.1.gz", 0},
    {"share/doc/velkor/README.md", 0},
};
// Counted here because the header declares the array without a bound, so std::size cannot work on
// it elsewhere.
const int installedFileCount = int(std::size(installedFiles));

ToolResult runTool(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment, const QString& workingDirectory) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    ToolResult result;
    // -1 waits without a time limit. On failure the exit code keeps its initial -1 and the output
    // carries Qt's error text instead.
    if (!process.waitForStarted(-1)) {
        result.output = process.errorString().toUtf8();
        return result;
    }
    process.waitForFinished(-1);
    result.output = process.readAll();
    // After a crash exitCode() means nothing, so -1 stays; the output read so far is still
    // returned.
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

QProcessEnvironment installedProgramEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("LD_LIBRARY_PATH");
    environment.remove("QT_PLUGIN_PATH");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

bool holdsOpen(qint64 pid, const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    // A missing file has an empty canonical path, which would equal the empty link target of a
    // descriptor closed during the scan.
    if (target.isEmpty())
        return false;
    QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    const QStringList entries =
        fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        // The kernel shows descriptors as links to resolved paths, hence the comparison with the
        // canonical path.
        if (QFileInfo(fds.filePath(entry)).symLinkTarget() == target)
            return true;
    }
    return false;
}

QStringList relativeMarkdownLinks(const QByteArray& markdown) {
    // A link's text may run over several lines; its target has no blank and no ')'.
    static const QRegularExpression link(R"(\]\(([^)\s]+)(?:\s+"[^"]*")?\))");
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]*:");
    QStringList targets;
    for (auto match = link.globalMatch(QString::fromUtf8(markdown)); match.hasNext();) {
        // "docs/a.md#top" becomes "docs/a.md", while "#top" becomes empty and is dropped below.
        const QString target = match.next().captured(1).section('#', 0, 0);
        if (!target.isEmpty() && !scheme.match(target).hasMatch())
            targets << target;
    }
    return targets;
}

void checkManualInFolder(const QString& folder) {
    const QByteArray manual = ReadFileBytes(folder + "/README.md");
    QCOMPARE(manual, ReadFileBytes(QString(VELKOR_SOURCE_DIR) + "/README.md"));
    const QStringList links = relativeMarkdownLinks(manual);
    // Without one known link, an extraction that found nothing would let the loop below pass
    // unnoticed.
    QVERIFY(links.contains("docs/main-window.png"));
    for (const QString& link : links)
        QVERIFY2(QFileInfo(folder + '/' + link).isFile(), qPrintable(link));
}
