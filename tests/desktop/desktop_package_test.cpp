// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package as Debian builds it: the source package made from this tree,
// unpacked twice in two folders and built there with `dpkg-buildpackage -us -uc -b`.
// Both builds give the same bytes; the programs and the PDF module are hardened; the
// compiler warns of nothing; lintian finds no error or warning in the source or the
// binaries; the package has its real dependencies, a manual page for every program, the
// copyright file, the changelog, the README with every picture it links, and the debug
// symbols, and the program unpacked from it starts on the system's Qt in an empty folder
// and writes the first-start league there.
#include "Patience.h"
#include "desktop_helpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

// The two builds. Each gets half the processors, and nothing of the caller's own build
// options or flags, which would make it another build than Debian's.
const QStringList Builds{"first", "second"};

QProcessEnvironment BuildEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (name.startsWith("DEB_") || name.startsWith("DH_") || name == "MAKEFLAGS" ||
            name == "MFLAGS" || name == "CFLAGS" || name == "CXXFLAGS" || name == "CPPFLAGS" ||
            name == "LDFLAGS" || name == "SOURCE_DATE_EPOCH")
            environment.remove(name);
    }
    const int jobs = std::max(1, QThread::idealThreadCount() / 2);
    environment.insert("DEB_BUILD_OPTIONS", QStringLiteral("parallel=%1").arg(jobs));
    return environment;
}

QString Architecture() {
    return QString::fromUtf8(runTool("dpkg", {"--print-architecture"}).output).trimmed();
}

QString Multiarch() {
    return QString::fromUtf8(runTool("dpkg-architecture", {"-qDEB_HOST_MULTIARCH"}).output)
        .trimmed();
}

// The GNU build ID of an ELF file, in hexadecimal, or empty.
QString BuildId(const QString& file) {
    const QByteArray notes = runTool("readelf", {"--notes", file}).output;
    const QRegularExpressionMatch match =
        QRegularExpression("Build ID: ([0-9a-f]+)").match(QString::fromUtf8(notes));
    return match.captured(1);
}

// The programs and the modules, relative to the unpacked root.
QStringList ElfFiles() {
    const QString modules = "usr/lib/" + Multiarch() + "/velkor/modules/";
    return {"usr/bin/velkor", "usr/bin/velkor-export", modules + "velkor-export-pdf.so",
            modules + "velkor-export-xlsx.so"};
}

} // namespace

class DesktopPackageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void buildsTheProgramAndItsDebugSymbols();
    void twoBuildsGiveTheSameBytes_data();
    void twoBuildsGiveTheSameBytes();
    void compilerWarnsOfNothing();
    void hardened_data();
    void hardened();
    void debugSymbolsBelongToTheProgramsOfThePackage();
    void namesThePackage();
    void dependsOn_data();
    void dependsOn();
    void dependsOnlyOnKnownPackages();
    void holdsFile_data();
    void holdsFile();
    void bringsNoQtOfItsOwn();
    void exportFindsItsPdfModule();
    void lintianFindsNoErrorOrWarning();
    void manualPage_data();
    void manualPage();
    void manualHasEveryLinkInPlace();
    void copyrightNamesEveryLicence();
    void changelogIsTheNativeChangelogOfThisVersion();
    void metadataNamesThisRelease();
    void firstStartWritesTheFirstStartLeague();

private:
    QString field(const QString& name) const;
    QStringList dependencyNames() const;
    QString deb(const QString& build, const QString& name) const;
    QString changelogField(const QString& name) const;

    QTemporaryDir scratch;
    QString version;     // from the source package's name
    QString dsc;         // the source package
    QString package;     // velkor's .deb of the first build
    QString root;        // where it is unpacked
    QByteArray buildLog; // the first build's output
};

void DesktopPackageTest::initTestCase() {
    QVERIFY(scratch.isValid());
    const ToolResult source = runTool("dpkg-source", {"-b", VELKOR_SOURCE_DIR},
                                      QProcessEnvironment::systemEnvironment(), scratch.path());
    QVERIFY2(source.exitCode == 0, source.output.constData());
    const QStringList dscs = QDir(scratch.path()).entryList({"velkor_*.dsc"}, QDir::Files);
    QCOMPARE(dscs.size(), 1);
    dsc = scratch.filePath(dscs.first());
    version = dscs.first().mid(7).chopped(4);
    QCOMPARE(version, QString(VELKOR_PROJECT_VERSION));

    // Two folders of their own, so that the builds also differ in their paths.
    std::vector<std::unique_ptr<QProcess>> builds;
    for (const QString& build : Builds) {
        const QString tree = scratch.filePath(build + "/velkor-" + version);
        QVERIFY(QDir().mkpath(scratch.filePath(build)));
        const ToolResult extract = runTool("dpkg-source", {"-x", dsc, tree});
        QVERIFY2(extract.exitCode == 0, extract.output.constData());
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(BuildEnvironment());
        process->setWorkingDirectory(tree);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(scratch.filePath(build + "/build.log"));
        process->start("dpkg-buildpackage", {"-us", "-uc", "-b"});
        QVERIFY2(process->waitForStarted(), qPrintable(process->errorString()));
        builds.push_back(std::move(process));
    }
    for (std::size_t i = 0; i < builds.size(); ++i) {
        builds[i]->waitForFinished(-1);
        const QByteArray log = ReadFileBytes(scratch.filePath(Builds[int(i)] + "/build.log"));
        QVERIFY2(builds[i]->exitStatus() == QProcess::NormalExit && builds[i]->exitCode() == 0,
                 log.right(4000).constData());
    }
    buildLog = ReadFileBytes(scratch.filePath("first/build.log"));

    package = deb("first", "velkor");
    root = scratch.filePath("root");
    const ToolResult unpack = runTool("dpkg-deb", {"-x", package, root});
    QVERIFY2(unpack.exitCode == 0, unpack.output.constData());
}

QString DesktopPackageTest::deb(const QString& build, const QString& name) const {
    return scratch.filePath(
        QStringLiteral("%1/%2_%3_%4.deb").arg(build, name, version, Architecture()));
}

QString DesktopPackageTest::field(const QString& name) const {
    return QString::fromUtf8(runTool("dpkg-deb", {"-f", package, name}).output).trimmed();
}

QString DesktopPackageTest::changelogField(const QString& name) const {
    return QString::fromUtf8(
               runTool("dpkg-parsechangelog",
                       {"-l", QString(VELKOR_SOURCE_DIR) + "/debian/changelog", "-S", name})
                   .output)
        .trimmed();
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

void DesktopPackageTest::buildsTheProgramAndItsDebugSymbols() {
    for (const QString& build : Builds) {
        QCOMPARE(QDir(scratch.filePath(build)).entryList({"*.deb"}, QDir::Files),
                 (QStringList{QFileInfo(deb(build, "velkor-dbgsym")).fileName(),
                              QFileInfo(deb(build, "velkor")).fileName()}));
    }
}

void DesktopPackageTest::twoBuildsGiveTheSameBytes_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("velkor") << "velkor";
    QTest::newRow("velkor-dbgsym") << "velkor-dbgsym";
}

// The time stamps in the packages are the changelog's date (SOURCE_DATE_EPOCH), and the
// paths of the build folder are mapped away, so two builds cannot tell themselves apart.
void DesktopPackageTest::twoBuildsGiveTheSameBytes() {
    QFETCH(QString, name);
    const QByteArray first = ReadFileBytes(deb("first", name));
    QVERIFY(first.size() > 1000);
    QVERIFY2(first == ReadFileBytes(deb("second", name)),
             runTool("cmp", {deb("first", name), deb("second", name)}).output.constData());
}

// Debian's flags (fortify above all) make the compiler check results and formats it
// does not check otherwise; the build shows none of its warnings.
void DesktopPackageTest::compilerWarnsOfNothing() {
    QVERIFY(buildLog.contains("-D_FORTIFY_SOURCE=2"));
    QStringList warnings;
    const QRegularExpression warning(": warning: ");
    for (const QByteArray& line : buildLog.split('\n')) {
        if (warning.match(QString::fromUtf8(line)).hasMatch())
            warnings << QString::fromUtf8(line);
    }
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

void DesktopPackageTest::hardened_data() {
    QTest::addColumn<QString>("file");
    for (const QString& file : ElfFiles())
        QTest::newRow(qPrintable(file)) << file;
}

// Position independence (a shared object is so by nature), the stack protector, the
// fortified functions, read-only relocations and immediate binding. Debian 12's
// hardening flags do not ask for control-flow protection, so neither does this check.
// The workbook's module is built with the same flags (the build log's check), but none of
// its calls copies into memory whose size the compiler knows, so it has no fortified
// function to find.
void DesktopPackageTest::hardened() {
    QFETCH(QString, file);
    const bool nothingToFortify = file.endsWith("/velkor-export-xlsx.so");
    QStringList arguments{"--nocfprotection"};
    if (nothingToFortify)
        arguments << "--nofortify";
    const ToolResult check = runTool("hardening-check", arguments << root + '/' + file);
    QVERIFY2(check.exitCode == 0, check.output.constData());
    const QString report = QString::fromUtf8(check.output);
    QStringList expected{"Stack protected: yes", "Read-only relocations: yes",
                         "Immediate binding: yes"};
    if (!nothingToFortify)
        expected << "Fortify Source functions: yes";
    for (const QString& line : expected)
        QVERIFY2(report.contains(line), qPrintable(report));
    QVERIFY2(report.contains(QRegularExpression("Position Independent Executable: (yes|no, "
                                                "regular shared library)")),
             qPrintable(report));
}

// The debug symbols of each program are in velkor-dbgsym, under their build ID, and
// the programs themselves carry none.
void DesktopPackageTest::debugSymbolsBelongToTheProgramsOfThePackage() {
    const QString symbols = scratch.filePath("dbgsym");
    const ToolResult unpack = runTool("dpkg-deb", {"-x", deb("first", "velkor-dbgsym"), symbols});
    QVERIFY2(unpack.exitCode == 0, unpack.output.constData());
    for (const QString& file : ElfFiles()) {
        const QString id = BuildId(root + '/' + file);
        QVERIFY2(id.size() > 2, qPrintable(file));
        const QString debug =
            symbols + "/usr/lib/debug/.build-id/" + id.left(2) + '/' + id.mid(2) + ".debug";
        QVERIFY2(QFileInfo(debug).isFile(), qPrintable(file + " " + debug));
        QVERIFY(runTool("readelf", {"-S", debug}).output.contains(".debug_info"));
        QVERIFY2(!runTool("readelf", {"-S", root + '/' + file}).output.contains(".debug_info"),
                 qPrintable(file));
    }
}

void DesktopPackageTest::namesThePackage() {
    QCOMPARE(field("Package"), QString("velkor"));
    QCOMPARE(field("Architecture"), Architecture());
    QCOMPARE(field("Version"), version);
    QVERIFY(field("Homepage").isEmpty()); // the project has none yet
}

void DesktopPackageTest::dependsOn_data() {
    QTest::addColumn<QString>("name");
    // The page is drawn as a PDF document by Qt GUI and handed to CUPS by libcups, which
    // is opened when it is first needed: Qt's print support is not needed, nor Qt Network:
    // a second start's request goes over a Unix socket of the C library's. ICU turns
    // letters a name cannot hold into the closest it can.
    for (const char* name :
         {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libicu72", "libstdc++6", "libc6",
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
    // The libraries of its own are velkor-export's PDF and workbook writers, in a folder of
    // velkor's on the multiarch library path.
    QDirIterator ownLibraries(root + "/usr/lib", QDir::Files | QDir::System,
                              QDirIterator::Subdirectories);
    while (ownLibraries.hasNext()) {
        const QString file = ownLibraries.next();
        // The user service that publishes the standings is a unit, not a library.
        if (file.endsWith("/usr/lib/systemd/user/velkor-publish@.service")) {
            continue;
        }
        QVERIFY2(ElfFiles().mid(2).contains(file.mid(root.size() + 1)), qPrintable(file));
    }
    const ToolResult libraries = runTool("ldd", {root + "/usr/bin/velkor"});
    QCOMPARE(libraries.exitCode, 0);
    QVERIFY2(!libraries.output.contains("not found"), libraries.output.constData());
    QVERIFY2(libraries.output.contains("/libQt6Widgets.so.6"), libraries.output.constData());
}

// velkor-export from the package finds the module where the package put it.
void DesktopPackageTest::exportFindsItsPdfModule() {
    const QString folder = scratch.filePath("export");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteFileBytes(folder + "/qordata.dat", FirstStartImageBytes()));
    const ToolResult run = runTool(root + "/usr/bin/velkor-export", {"--pdf", "stand.pdf"},
                                   installedProgramEnvironment(), folder);
    QVERIFY2(run.exitCode == 0, run.output.constData());
    QVERIFY(ReadFileBytes(folder + "/stand.pdf").startsWith("%PDF-"));
}

// The source package and both binary packages. The one finding let through is the
// maintainer address on the debug symbols' package: dh_strip makes that package, and it
// carries no lintian overrides; the other packages override it, since the project has
// no address of its own yet.
void DesktopPackageTest::lintianFindsNoErrorOrWarning() {
    const ToolResult lintian =
        runTool("lintian", {"--pedantic", "--info", dsc, package, deb("first", "velkor-dbgsym")});
    QVERIFY2(lintian.exitCode >= 0, lintian.output.constData());
    QStringList findings;
    for (const QByteArray& line : lintian.output.split('\n')) {
        if (line == "E: velkor-dbgsym: bogus-mail-host Maintainer velkor@localhost")
            continue;
        if (line.startsWith("E: ") || line.startsWith("W: "))
            findings << QString::fromUtf8(line);
    }
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join('\n')));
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

    // Every page names the same source in its title line: the package and its version; the
    // manual's name is in the page's own language (velkor-export's is Dutch).
    const QString source = QString::fromUtf8(
        ReadFileBytes(QString(VELKOR_SOURCE_DIR) + "/docs/man/" + program + ".1"));
    const QRegularExpression title("^\\.TH \\S+ 1 \\d{4}-\\d\\d-\\d\\d \"velkor " +
                                       QRegularExpression::escape(version) + "\" \"[^\"]+\"$",
                                   QRegularExpression::MultilineOption);
    QVERIFY2(title.match(source).hasMatch(), qPrintable(source.left(200)));

    // The variables that decide where velkor keeps the league and its backups: the home
    // folder (~/velkor, ~/.local/state) and the state folder. velkor-export reads neither.
    if (program != "velkor-export") {
        const QString environmentSection =
            source.section(".SH ENVIRONMENT\n", 1).section("\n.SH ", 0, 0);
        for (const char* variable : {"HOME", "XDG_STATE_HOME"})
            QVERIFY2(environmentSection.contains(QStringLiteral(".B %1\n").arg(variable)),
                     variable);
    }
}

// /usr/share/doc/velkor/README.md is the user's manual, opened in a Markdown viewer
// where it lies: not compressed, and every picture and page it links is installed at the
// place its link names.
void DesktopPackageTest::manualHasEveryLinkInPlace() {
    const QString folder = root + "/usr/share/doc/velkor";
    QVERIFY(!QFileInfo::exists(folder + "/README.md.gz"));
    checkManualInFolder(folder);
}

// The copyright file in Debian's machine-readable format: the program's licence, for
// which it points at the system's copy of the text, and the AppStream metadata's own.
void DesktopPackageTest::copyrightNamesEveryLicence() {
    const QString copyright = root + "/usr/share/doc/velkor/copyright";
    const QByteArray text = ReadFileBytes(copyright);
    QVERIFY2(text.startsWith("Format: https://www.debian.org/doc/packaging-manuals/"
                             "copyright-format/1.0/\n"),
             text.left(200).constData());
    QVERIFY(text.contains("\nFiles: *\n"));
    QVERIFY(text.contains("\nFiles: resources/desktop/nl.velkor.velkor.metainfo.xml\n"
                          "Copyright: 2026 The velkor developers\nLicense: FSFAP\n"));
    for (const char* licence : {"GPL-3+", "FSFAP"}) {
        const QByteArray paragraph = "\n\nLicense: " + QByteArray(licence) + "\n ";
        QCOMPARE(text.count(paragraph), 1);
    }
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
    const ToolResult parsed = runTool("dpkg-parsechangelog", {"-l", plain, "-S", "Version"});
    QCOMPARE(parsed.exitCode, 0);
    QCOMPARE(QString::fromUtf8(parsed.output).trimmed(), field("Version"));
    QVERIFY(!field("Version").contains('-')); // native: no Debian revision
}

// What software centres show as the latest release is the changelog's latest entry.
void DesktopPackageTest::metadataNamesThisRelease() {
    const QString metainfo = root + "/usr/share/metainfo/nl.velkor.velkor.metainfo.xml";
    const QRegularExpressionMatch release =
        QRegularExpression("<releases>\\s*<release version=\"([^\"]+)\" date=\"([^\"]+)\"")
            .match(QString::fromUtf8(ReadFileBytes(metainfo)));
    QVERIFY(release.hasMatch());
    QCOMPARE(release.captured(1), changelogField("Version"));
    const QString date = QString::fromUtf8(
        runTool("date", {"-u", "-d", changelogField("Date"), "+%Y-%m-%d"}).output.trimmed());
    QCOMPARE(release.captured(2), date);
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
