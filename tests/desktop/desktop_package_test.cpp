// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package: `cpack -G DEB` builds velkor_<version>_<arch>.deb with its real
// dependencies, lintian finds no error or warning in it, it carries a manual page for
// every program, the copyright file and the changelog that Debian asks for, and the
// program unpacked from it starts on the system's Qt in an empty folder and writes the
// first-start league there.
#include "Patience.h"
#include "desktop_helpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class DesktopPackageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void namesThePackage();
    void dependsOn_data();
    void dependsOn();
    void dependsOnlyOnKnownPackages();
    void holdsFile_data();
    void holdsFile();
    void bringsNoQtOfItsOwn();
    void lintianFindsNoErrorOrWarning();
    void manualPage_data();
    void manualPage();
    void copyrightNamesTheLicence();
    void changelogIsTheNativeChangelogOfThisVersion();
    void firstStartWritesTheFirstStartLeague();

private:
    QString field(const QString& name) const;
    QStringList dependencyNames() const;

    QTemporaryDir scratch;
    QString package; // the .deb
    QString root;    // where it is unpacked
};

void DesktopPackageTest::initTestCase() {
    QVERIFY(scratch.isValid());
    const QString output = scratch.filePath("cpack");
    const ToolResult cpack =
        runTool(VELKOR_CPACK_COMMAND,
                {"-G", "DEB", "--config", VELKOR_BINARY_DIR "/CPackConfig.cmake", "-B", output});
    QVERIFY2(cpack.exitCode == 0, cpack.output.constData());
    const QStringList debs = QDir(output).entryList({"*.deb"}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    package = output + '/' + debs.first();

    root = scratch.filePath("root");
    const ToolResult unpack = runTool("dpkg-deb", {"-x", package, root});
    QVERIFY2(unpack.exitCode == 0, unpack.output.constData());
}

QString DesktopPackageTest::field(const QString& name) const {
    return QString::fromUtf8(runTool("dpkg-deb", {"-f", package, name}).output).trimmed();
}

// The package names in Depends, without versions and with every alternative.
QStringList DesktopPackageTest::dependencyNames() const {
    QStringList names;
    const QStringList alternatives =
        field("Depends").split(QRegularExpression("[,|]"), Qt::SkipEmptyParts);
    for (const QString& alternative : alternatives)
        names << alternative.section('(', 0, 0).trimmed();
    return names;
}

void DesktopPackageTest::namesThePackage() {
    QCOMPARE(field("Package"), QString("velkor"));
    const QString architecture =
        QString::fromUtf8(runTool("dpkg", {"--print-architecture"}).output).trimmed();
    QCOMPARE(field("Architecture"), architecture);
    QCOMPARE(QFileInfo(package).fileName(),
             QString("velkor_%1_%2.deb").arg(field("Version"), architecture));
}

void DesktopPackageTest::dependsOn_data() {
    QTest::addColumn<QString>("name");
    // The page is drawn as a PDF document by Qt GUI and handed to CUPS by libcups: Qt's
    // print support is not needed, nor Qt Network: a second start's request goes over a
    // Unix socket of the C library's.
    for (const char* name : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libstdc++6", "libc6",
                             "fonts-liberation", "libcups2", "qt6-translations-l10n"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void DesktopPackageTest::dependsOn() {
    QFETCH(QString, name);
    QVERIFY2(dependencyNames().contains(name), qPrintable(field("Depends")));
}

// Names that dpkg-shlibdeps found, and the fonts: each must be a package this machine
// knows, or the package could not be installed here.
void DesktopPackageTest::dependsOnlyOnKnownPackages() {
    const QStringList names = dependencyNames();
    QVERIFY(!names.isEmpty());
    for (const QString& name : names) {
        const ToolResult query = runTool("dpkg-query", {"-W", "-f=${Status}", name});
        QVERIFY2(query.output.contains("install ok installed"), qPrintable(name));
    }
}

void DesktopPackageTest::holdsFile_data() {
    QTest::addColumn<QString>("path");
    for (int i = 0; i < installedFileCount; ++i)
        QTest::newRow(installedFiles[i].path) << QString::fromLatin1(installedFiles[i].path);
}

void DesktopPackageTest::holdsFile() {
    QFETCH(QString, path);
    QVERIFY2(QFileInfo(root + "/usr/" + path).isFile(), qPrintable(path));
}

void DesktopPackageTest::bringsNoQtOfItsOwn() {
    // The one library of its own is velkor-export's PDF writer, in a folder of velkor's.
    QDirIterator ownLibraries(root + "/usr/lib", QDir::Files | QDir::System,
                              QDirIterator::Subdirectories);
    while (ownLibraries.hasNext()) {
        const QString file = ownLibraries.next();
        // The user service that publishes the standings is a unit, not a library.
        if (file.endsWith("/usr/lib/systemd/user/velkor-publish@.service")) {
            continue;
        }
        QVERIFY2(file.endsWith("/velkor/modules/velkor-export-pdf.so"), qPrintable(file));
    }
    const ToolResult libraries = runTool("ldd", {root + "/usr/bin/velkor"});
    QCOMPARE(libraries.exitCode, 0);
    QVERIFY2(!libraries.output.contains("not found"), libraries.output.constData());
    QVERIFY2(libraries.output.contains("/libQt6Widgets.so.6"), libraries.output.constData());
}

void DesktopPackageTest::lintianFindsNoErrorOrWarning() {
    const ToolResult lintian = runTool("lintian", {"--pedantic", "--info", package});
    QVERIFY2(lintian.exitCode >= 0, lintian.output.constData());
    QStringList findings;
    for (const QByteArray& line : lintian.output.split('\n')) {
        if (line.startsWith("E: ") || line.startsWith("W: "))
            findings << QString::fromUtf8(line);
    }
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join('\n')));
    QVERIFY2(lintian.exitCode == 0, lintian.output.constData());
}

// Every program in the package: its page is where man looks for it, compressed without
// a name or time stamp, names the program, and man's own check of the page (the one
// lintian runs) prints nothing.
void DesktopPackageTest::manualPage_data() {
    QTest::addColumn<QString>("program");
    const QStringList programs = QDir(root + "/usr/bin").entryList(QDir::Files);
    QVERIFY(programs.contains("velkor"));
    QVERIFY(programs.contains("velkor-start"));
    for (const QString& program : programs)
        QTest::newRow(qPrintable(program)) << program;
}

void DesktopPackageTest::manualPage() {
    QFETCH(QString, program);
    const QString page = root + "/usr/share/man/man1/" + program + ".1.gz";
    const QByteArray compressed = ReadFileBytes(page);
    QVERIFY2(compressed.size() > 10, qPrintable(page));
    QCOMPARE(compressed.left(3), QByteArray("\x1f\x8b\x08", 3));
    QCOMPARE(compressed.at(3) & 0x08, 0);                      // no file name
    QCOMPARE(compressed.mid(4, 4), QByteArray("\0\0\0\0", 4)); // no time stamp

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("MANWIDTH", "80");
    QProcess man;
    man.setProcessEnvironment(environment);
    man.start("man", {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page});
    QVERIFY2(man.waitForStarted(), qPrintable(man.errorString()));
    QVERIFY(man.waitForFinished());
    const QByteArray typeset = man.readAllStandardOutput();
    const QByteArray warnings = man.readAllStandardError();
    QVERIFY2(warnings.isEmpty(), warnings.constData());
    QCOMPARE(man.exitCode(), 0);

    const ToolResult text = runTool("man", {"-l", page}, environment);
    QVERIFY(typeset.size() > 0);
    QVERIFY2(text.output.contains("NAME\n       " + program.toUtf8() + " - "),
             text.output.left(400).constData());
}

// The copyright file in Debian's machine-readable format names the licence and points at
// the system's copy of its text rather than carrying it.
void DesktopPackageTest::copyrightNamesTheLicence() {
    const QString copyright = root + "/usr/share/doc/velkor/copyright";
    const QByteArray text = ReadFileBytes(copyright);
    QVERIFY2(text.startsWith("Format: https://www.debian.org/doc/packaging-manuals/"
                             "copyright-format/1.0/\n"),
             text.left(200).constData());
    QVERIFY(text.contains("\nFiles: *\n"));
    QCOMPARE(text.count("\nLicense: GPL-3+\n"), 2); // the files' licence and its paragraph
    QVERIFY(text.contains("\"/usr/share/common-licenses/GPL-3\""));
    QVERIFY(QFileInfo::exists("/usr/share/common-licenses/GPL-3"));
    QVERIFY(!text.contains("TERMS AND CONDITIONS"));
}

// A native package's changelog: changelog.gz in Debian's format, its latest entry the
// package's version.
void DesktopPackageTest::changelogIsTheNativeChangelogOfThisVersion() {
    const QString compressed = root + "/usr/share/doc/velkor/changelog.gz";
    QVERIFY(QFileInfo(compressed).isFile());
    QVERIFY(!QFileInfo::exists(root + "/usr/share/doc/velkor/changelog.Debian.gz"));
    const QString plain = scratch.filePath("changelog");
    QProcess gunzip;
    gunzip.setStandardOutputFile(plain);
    gunzip.start("gzip", {"-dc", compressed});
    QVERIFY(gunzip.waitForFinished());
    QCOMPARE(gunzip.exitCode(), 0);
    const ToolResult version = runTool("dpkg-parsechangelog", {"-l", plain, "-S", "Version"});
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(QString::fromUtf8(version.output).trimmed(), field("Version"));
    QVERIFY(!field("Version").contains('-')); // native: no Debian revision
}

void DesktopPackageTest::firstStartWritesTheFirstStartLeague() {
    const QString folder = scratch.filePath("empty");
    QVERIFY(QDir().mkpath(folder));
    const QString leagueFile = folder + "/qordata.dat";

    QProcess velkor;
    velkor.setProcessEnvironment(installedProgramEnvironment());
    velkor.setWorkingDirectory(folder);
    velkor.setProcessChannelMode(QProcess::ForwardedChannels);
    velkor.start(root + "/usr/bin/velkor", {});
    QVERIFY(velkor.waitForStarted());

    // The first activation creates the league file and keeps it open until the program
    // ends; nothing else is written before a save, so the program may be killed then.
    QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(velkor.processId(), leagueFile), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(ReadFileBytes(leagueFile), FirstStartImageBytes(), Patience);
    QCOMPARE(velkor.state(), QProcess::Running);
    velkor.kill();
    QVERIFY(velkor.waitForFinished());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"qordata.dat"});
}

QTEST_GUILESS_MAIN(DesktopPackageTest)
#include "desktop_package_test.moc"
