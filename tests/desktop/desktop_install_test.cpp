// SPDX-License-Identifier: GPL-3.0-or-later
// Installation: `cmake --install` into a scratch root puts the program, its launcher,
// the desktop entry, the icons, the league file's type and the AppStream metadata where
// the desktop finds them, the entry and the metadata pass Debian's validators, the
// launcher starts velkor in a league folder of its own, in the folder it is given or in
// the folder of the league file it is given, and a league file opened as a file manager
// opens it (a double-click) starts velkor on that league. The README is installed as the
// user's manual with every picture it links.
#include "Patience.h"
#include "desktop_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// A league with a name in slot 1, which a start must leave as it is.
QByteArray leagueWithAName() {
    QByteArray image = FirstStartImageBytes();
    image[0] = 6;
    image.replace(1, 6, "Jansen");
    return image;
}

// The value of `key` in the [Desktop Entry] group of a desktop file.
QString desktopEntryValue(const QString& desktopFile, const QString& key) {
    const QList<QByteArray> lines = ReadFileBytes(desktopFile).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

// What Debian 12's desktop-file-validate (0.26) says of an entry of version 1.5, which
// it predates: the version, and the key that version brought. Nothing else may be said.
const QByteArray ValidatorPredatesVersion15[] = {
    "velkor.desktop: error: value \"1.5\" for key \"Version\" in group \"Desktop Entry\" is "
    "not a known version",
    "velkor.desktop: error: file contains key \"SingleMainWindow\" in group \"Desktop Entry\", "
    "but keys extending the format should start with \"X-\"",
};

bool PredatesVersion15(const QByteArray& line) {
    for (const QByteArray& known : ValidatorPredatesVersion15) {
        if (line.endsWith('/' + known))
            return true;
    }
    return false;
}

// The velkor processes running the installed program `program` in `folder`.
QList<qint64> VelkorsIn(const QString& program, const QString& folder) {
    QList<qint64> found;
    const QString target = QFileInfo(folder).canonicalFilePath();
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFileInfo("/proc/" + entry + "/exe").symLinkTarget() == program &&
            QFileInfo("/proc/" + entry + "/cwd").symLinkTarget() == target)
            found << pid;
    }
    return found;
}

} // namespace

class DesktopInstallTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void installsFile_data();
    void installsFile();
    void passesValidator_data();
    void passesValidator();
    void leavesOutWhatOnlyThePackageCarries_data();
    void leavesOutWhatOnlyThePackageCarries();
    void manualIsTheReadmeWithEveryLinkInPlace();
    void desktopEntryStartsTheLauncherWithTheIcon();
    void desktopEntryOpensLeagueFiles();
    void leagueFileHasItsType_data();
    void leagueFileHasItsType();
    void openingALeagueFileStartsVelkorOnIt();
    void iconIsTheProgramIcon_data();
    void iconIsTheProgramIcon();
    void launcherStartsVelkorInTheLeagueFolder_data();
    void launcherStartsVelkorInTheLeagueFolder();
    void launcherRefusesWhatIsNoFolder_data();
    void launcherRefusesWhatIsNoFolder();
    void historyActionStartsVelkorWithItsHistory();

private:
    QProcessEnvironment desktopEnvironment(const QString& home) const;

    QTemporaryDir destdir;
    QString prefix; // the installed /usr inside destdir
};

void DesktopInstallTest::initTestCase() {
    QVERIFY(destdir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DESTDIR", destdir.path());
    const ToolResult install = runTool(
        VELKOR_CMAKE_COMMAND, {"--install", VELKOR_BINARY_DIR, "--prefix", "/usr"}, environment);
    QVERIFY2(install.exitCode == 0, install.output.constData());
    prefix = destdir.filePath("usr");

    // What the triggers of Debian's shared-mime-info and desktop-file-utils do when the
    // package is installed: the type database, and which entries open which types.
    const ToolResult types = runTool("update-mime-database", {prefix + "/share/mime"});
    QVERIFY2(types.exitCode == 0, types.output.constData());
    const ToolResult entries = runTool("update-desktop-database", {prefix + "/share/applications"});
    QVERIFY2(entries.exitCode == 0, entries.output.constData());
}

// A desktop session that knows only the installed velkor (besides the system's own
// types and applications), with a home of its own.
QProcessEnvironment DesktopInstallTest::desktopEnvironment(const QString& home) const {
    QProcessEnvironment environment = installedProgramEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_DATA_HOME", home + "/.local/share");
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_DATA_DIRS", prefix + "/share:/usr/share");
    environment.insert("PATH", prefix + "/bin:" + environment.value("PATH"));
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    environment.remove("XDG_CURRENT_DESKTOP");
    return environment;
}

void DesktopInstallTest::installsFile_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("iconSize");
    for (int i = 0; i < installedFileCount; ++i)
        QTest::newRow(installedFiles[i].path)
            << QString::fromLatin1(installedFiles[i].path) << installedFiles[i].iconSize;
}

void DesktopInstallTest::installsFile() {
    QFETCH(QString, path);
    QFETCH(int, iconSize);
    const QFileInfo file(prefix + '/' + path);
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    QVERIFY(file.size() > 0);
    if (path.startsWith("bin/"))
        QVERIFY(file.isExecutable());
    if (iconSize > 0)
        QCOMPARE(QImageReader(file.filePath()).size(), QSize(iconSize, iconSize));
}

void DesktopInstallTest::passesValidator_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("desktop-file-validate")
        << "desktop-file-validate" << QStringList{"share/applications/velkor.desktop"};
    QTest::newRow("appstreamcli validate")
        << "appstreamcli"
        << QStringList{"validate", "--pedantic", "--no-net",
                       "share/metainfo/nl.velkor.velkor.metainfo.xml"};
    // The whole tree: the metadata's launchable must name an installed desktop entry.
    QTest::newRow("appstreamcli validate-tree")
        << "appstreamcli" << QStringList{"validate-tree", "--no-net", "."};
}

void DesktopInstallTest::passesValidator() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const ToolResult result =
        runTool(program, arguments, QProcessEnvironment::systemEnvironment(), prefix);
    if (program == "desktop-file-validate" && result.exitCode != 0) {
        for (const QByteArray& line : result.output.split('\n'))
            QVERIFY2(line.isEmpty() || PredatesVersion15(line), result.output.constData());
        return;
    }
    QVERIFY2(result.exitCode == 0, result.output.constData());
}

// The Debian copyright file, changelog and lintian override belong to the package; a
// plain installation carries the manual pages and the README only.
void DesktopInstallTest::leavesOutWhatOnlyThePackageCarries_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("copyright") << "share/doc/velkor/copyright";
    QTest::newRow("changelog") << "share/doc/velkor/changelog.gz";
    QTest::newRow("lintian override") << "share/lintian";
}

void DesktopInstallTest::leavesOutWhatOnlyThePackageCarries() {
    QFETCH(QString, path);
    QVERIFY(QFileInfo(prefix + "/share/doc/velkor/README.md").isFile());
    QVERIFY2(!QFileInfo::exists(prefix + '/' + path), qPrintable(path));
}

// The manual is read where it is installed, in a Markdown viewer: the README as it
// stands, with every picture and page it links beside it.
void DesktopInstallTest::manualIsTheReadmeWithEveryLinkInPlace() {
    checkManualInFolder(prefix + "/share/doc/velkor");
}

void DesktopInstallTest::desktopEntryStartsTheLauncherWithTheIcon() {
    const QString entry = prefix + "/share/applications/velkor.desktop";
    QCOMPARE(desktopEntryValue(entry, "Exec"), QString("velkor-start %f"));
    QCOMPARE(desktopEntryValue(entry, "TryExec"), QString("velkor-start"));
    QVERIFY(QFileInfo(prefix + "/bin/velkor-start").isExecutable());
    QCOMPARE(desktopEntryValue(entry, "Version"), QString("1.5"));
    QCOMPARE(desktopEntryValue(entry, "SingleMainWindow"), QString("true"));
    const QString icon = desktopEntryValue(entry, "Icon");
    QCOMPARE(icon, QString("velkor"));
    QVERIFY(QFileInfo::exists(prefix + "/share/icons/hicolor/scalable/apps/" + icon + ".svg"));
    QVERIFY(QFileInfo::exists(prefix + "/share/icons/hicolor/32x32/apps/" + icon + ".png"));
    QVERIFY(desktopEntryValue(entry, "Categories").split(';').contains("Office"));
    QCOMPARE(desktopEntryValue(entry, "Name"), QString("Velkor competitie"));
    QVERIFY(desktopEntryValue(entry, "Comment").contains("ranglijst"));
}

// The entry offers velkor for league files, and the desktop makes it their default
// application, there being no other.
void DesktopInstallTest::desktopEntryOpensLeagueFiles() {
    const QString entry = prefix + "/share/applications/velkor.desktop";
    QCOMPARE(desktopEntryValue(entry, "MimeType"), QString("application/x-velkor-league;"));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const ToolResult mime =
        runTool("gio", {"mime", "application/x-velkor-league"}, desktopEnvironment(home.path()));
    QCOMPARE(mime.exitCode, 0);
    const QByteArray first = mime.output.split('\n').first();
    QVERIFY2(first.startsWith("Default application for ") && first.endsWith(": velkor.desktop"),
             mime.output.constData());
}

void DesktopInstallTest::leagueFileHasItsType_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("league");
    QTest::newRow("qordata.dat") << "qordata.dat" << true;
    QTest::newRow("from an old FAT stick") << "QORDATA.DAT" << true;
    QTest::newRow("mixed case") << "Qordata.Dat" << true;
    QTest::newRow("a copy") << "qordata.dat.bak" << false;
    QTest::newRow("another name") << "oudedata.dat" << false;
}

// The type goes by the name alone: the file has no header to tell it by.
void DesktopInstallTest::leagueFileHasItsType() {
    QFETCH(QString, name);
    QFETCH(bool, league);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString file = home.filePath(name);
    QVERIFY(WriteFileBytes(file, FirstStartImageBytes()));
    const ToolResult info = runTool("gio", {"info", "-a", "standard::content-type", file},
                                    desktopEnvironment(home.path()));
    QCOMPARE(info.exitCode, 0);
    QCOMPARE(info.output.contains("standard::content-type: application/x-velkor-league\n"), league);
}

// What a file manager does on a double-click: the league file's default application,
// started on the file. velkor runs in the file's folder on the league that is there.
void DesktopInstallTest::openingALeagueFileStartsVelkorOnIt() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString folder = home.filePath("club 2026");
    QVERIFY(QDir().mkpath(folder));
    const QString leagueFile = folder + "/qordata.dat";
    QVERIFY(WriteFileBytes(leagueFile, leagueWithAName()));

    // The program outlives gio, so it gets a file for its output rather than gio's pipe,
    // which closes when gio ends.
    const QString output = home.filePath("gio-open.log");
    QProcess open;
    open.setProcessEnvironment(desktopEnvironment(home.path()));
    open.setProcessChannelMode(QProcess::MergedChannels);
    open.setStandardOutputFile(output);
    open.start("gio", {"open", leagueFile});
    QVERIFY2(open.waitForStarted(), qPrintable(open.errorString()));
    QVERIFY(open.waitForFinished(Patience));
    QVERIFY2(open.exitStatus() == QProcess::NormalExit && open.exitCode() == 0,
             ReadFileBytes(output).constData());
    const QString program = prefix + "/bin/velkor";
    QTRY_COMPARE_WITH_TIMEOUT(VelkorsIn(program, folder).size(), 1, Patience);
    const qint64 pid = VelkorsIn(program, folder).first();
    auto end = qScopeGuard([pid] { ::kill(pid_t(pid), SIGKILL); });
    QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(pid, leagueFile), Patience);
    QCOMPARE(ReadFileBytes(leagueFile), leagueWithAName());
    QVERIFY(!QFileInfo::exists(home.filePath("velkor"))); // not the menu's league folder
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"qordata.dat"});
}

void DesktopInstallTest::iconIsTheProgramIcon_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("scale"); // installed pixels per pixel of the program's icon
    QTest::newRow("32x32") << "share/icons/hicolor/32x32/apps/velkor.png" << 1;
    QTest::newRow("64x64") << "share/icons/hicolor/64x64/apps/velkor.png" << 2;
    QTest::newRow("128x128") << "share/icons/hicolor/128x128/apps/velkor.png" << 4;
}

// The desktop shows the picture the program gives its windows: the 32 by 32 floppy disk
// with the colour of its lower-left pixel transparent.
void DesktopInstallTest::iconIsTheProgramIcon() {
    QFETCH(QString, path);
    QFETCH(int, scale);
    const QImage program(QString(VELKOR_SOURCE_DIR) + "/resources/icon.bmp");
    QCOMPARE(program.size(), QSize(32, 32));
    const QImage installed = QImage(prefix + '/' + path).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(installed.size(), program.size() * scale);
    const QRgb transparent = program.pixel(0, program.height() - 1);
    for (int y = 0; y < installed.height(); ++y) {
        for (int x = 0; x < installed.width(); ++x) {
            const QRgb want = program.pixel(x / scale, y / scale);
            const QRgb got = installed.pixel(x, y);
            if (want == transparent)
                QVERIFY2(qAlpha(got) == 0, qPrintable(QString("%1,%2").arg(x).arg(y)));
            else
                QVERIFY2(got == (want | 0xff000000), qPrintable(QString("%1,%2").arg(x).arg(y)));
        }
    }
}

void DesktopInstallTest::launcherStartsVelkorInTheLeagueFolder_data() {
    QTest::addColumn<QString>("homeName");
    QTest::addColumn<bool>("folderThere");
    QTest::addColumn<QByteArray>("leagueBefore"); // empty: no league file
    QTest::addColumn<QByteArray>("leagueAfter");
    QTest::addColumn<QString>("folder"); // velkor-start's argument, under the scratch folder:
                                         // a folder, or a league file in one
    QTest::newRow("no league folder")
        << "home" << false << QByteArray() << FirstStartImageBytes() << QString();
    QTest::newRow("empty league folder")
        << "home" << true << QByteArray() << FirstStartImageBytes() << QString();
    QTest::newRow("league kept") << "home" << true << leagueWithAName() << leagueWithAName()
                                 << QString();
    QTest::newRow("home with blanks")
        << "Mijn thuis map" << false << QByteArray() << FirstStartImageBytes() << QString();
    QTest::newRow("another folder, made")
        << "home" << false << QByteArray() << FirstStartImageBytes() << "clubs/seizoen 2026";
    QTest::newRow("another folder's league kept")
        << "home" << true << leagueWithAName() << leagueWithAName() << "home/velkor";
    QTest::newRow("a league file, in its folder")
        << "home" << true << leagueWithAName() << leagueWithAName()
        << "clubs/seizoen 2026/qordata.dat";
}

void DesktopInstallTest::launcherStartsVelkorInTheLeagueFolder() {
    QFETCH(QString, homeName);
    QFETCH(bool, folderThere);
    QFETCH(QByteArray, leagueBefore);
    QFETCH(QByteArray, leagueAfter);
    QFETCH(QString, folder);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString home = scratch.filePath(homeName);
    const QString argument = folder.isEmpty() ? QString() : scratch.filePath(folder);
    const QString league = folder.isEmpty()                  ? home + "/velkor"
                           : folder.endsWith("/qordata.dat") ? QFileInfo(argument).path()
                                                             : argument;
    QVERIFY(QDir().mkpath(folderThere ? league : home));
    const QString leagueFile = league + "/qordata.dat";
    if (!leagueBefore.isEmpty()) {
        QFile file(leagueFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(leagueBefore), leagueBefore.size());
    }

    QProcessEnvironment environment = installedProgramEnvironment();
    environment.insert("HOME", home);
    QProcess velkor;
    velkor.setProcessEnvironment(environment);
    velkor.setWorkingDirectory(scratch.path());
    velkor.setProcessChannelMode(QProcess::ForwardedChannels);
    velkor.start(prefix + "/bin/velkor-start",
                 argument.isEmpty() ? QStringList() : QStringList{argument});
    QVERIFY(velkor.waitForStarted());

    // The first activation opens (and on a first start creates) the league file and keeps
    // it open; the program saves only when it is closed, so it can be killed after that.
    QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(velkor.processId(), leagueFile), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(ReadFileBytes(leagueFile), leagueAfter, Patience);
    QCOMPARE(velkor.state(), QProcess::Running);
    QCOMPARE(QFileInfo(QString("/proc/%1/cwd").arg(velkor.processId())).symLinkTarget(),
             QFileInfo(league).canonicalFilePath());
    velkor.kill();
    QVERIFY(velkor.waitForFinished());
    QCOMPARE(QDir(league).entryList(QDir::Files), QStringList{"qordata.dat"});
}

void DesktopInstallTest::launcherRefusesWhatIsNoFolder_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("help") << QStringList{"--help"} << 0
                          << QByteArray("usage: velkor-start [--history] [FOLDER | FILE]\n");
    QTest::newRow("an option") << QStringList{"--league-folder"} << 2
                               << QByteArray("usage: velkor-start [--history] [FOLDER | FILE]\n");
    QTest::newRow("two folders") << QStringList{"a", "b"} << 2
                                 << QByteArray("usage: velkor-start [--history] [FOLDER | FILE]\n");
}

// Nothing is started and no folder made.
void DesktopInstallTest::launcherRefusesWhatIsNoFolder() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QProcessEnvironment environment = installedProgramEnvironment();
    environment.insert("HOME", scratch.path());
    const ToolResult result =
        runTool(prefix + "/bin/velkor-start", arguments, environment, scratch.path());
    QCOMPARE(result.exitCode, status);
    QCOMPARE(result.output, output);
    QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

// The menu entry's action runs the launcher with --history, which velkor is handed on.
void DesktopInstallTest::historyActionStartsVelkorWithItsHistory() {
    const QList<QByteArray> lines =
        ReadFileBytes(prefix + "/share/applications/velkor.desktop").split('\n');
    const qsizetype action = lines.indexOf("[Desktop Action history]");
    QVERIFY(action > 0);
    QVERIFY(lines.mid(0, action).contains("Actions=history;"));
    const QList<QByteArray> group = lines.mid(action + 1);
    QVERIFY(group.contains("Name=Eerdere versie terugzetten"));
    QVERIFY(group.contains("Exec=velkor-start --history"));

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString league = scratch.filePath("club");
    QProcessEnvironment environment = installedProgramEnvironment();
    environment.insert("HOME", scratch.path());
    QProcess velkor;
    velkor.setProcessEnvironment(environment);
    velkor.setWorkingDirectory(scratch.path());
    velkor.setProcessChannelMode(QProcess::ForwardedChannels);
    velkor.start(prefix + "/bin/velkor-start", {"--history", league});
    QVERIFY(velkor.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(velkor.processId(), league + "/qordata.dat"), Patience);
    const QList<QByteArray> arguments =
        ReadFileBytes(QString("/proc/%1/cmdline").arg(velkor.processId())).split('\0');
    QVERIFY(arguments.contains("--history"));
    QVERIFY(arguments.contains(league.toLocal8Bit()));
    velkor.kill();
    QVERIFY(velkor.waitForFinished());
}

QTEST_GUILESS_MAIN(DesktopInstallTest)
#include "desktop_install_test.moc"
