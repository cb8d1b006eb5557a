// SPDX-License-Identifier: GPL-3.0-or-later
// Installation: `cmake --install` into a scratch root puts the program, its launcher,
// the desktop entry, the icons and the AppStream metadata where the desktop finds them,
// the entry and the metadata pass Debian's validators, and the launcher starts velkor in
// a league folder of its own, or in the folder it is given.
#include "Patience.h"
#include "desktop_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
    void desktopEntryStartsTheLauncherWithTheIcon();
    void iconIsTheProgramIcon_data();
    void iconIsTheProgramIcon();
    void launcherStartsVelkorInTheLeagueFolder_data();
    void launcherStartsVelkorInTheLeagueFolder();
    void launcherRefusesWhatIsNoFolder_data();
    void launcherRefusesWhatIsNoFolder();
    void historyActionStartsVelkorWithItsHistory();

private:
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
    QVERIFY(QFileInfo(prefix + "/share/doc/velkor/README.md.gz").isFile());
    QVERIFY2(!QFileInfo::exists(prefix + '/' + path), qPrintable(path));
}

void DesktopInstallTest::desktopEntryStartsTheLauncherWithTheIcon() {
    const QString entry = prefix + "/share/applications/velkor.desktop";
    QCOMPARE(desktopEntryValue(entry, "Exec"), QString("velkor-start"));
    QVERIFY(QFileInfo(prefix + "/bin/velkor-start").isExecutable());
    const QString icon = desktopEntryValue(entry, "Icon");
    QCOMPARE(icon, QString("velkor"));
    QVERIFY(QFileInfo::exists(prefix + "/share/icons/hicolor/scalable/apps/" + icon + ".svg"));
    QVERIFY(QFileInfo::exists(prefix + "/share/icons/hicolor/32x32/apps/" + icon + ".png"));
    QVERIFY(desktopEntryValue(entry, "Categories").split(';').contains("Office"));
    QCOMPARE(desktopEntryValue(entry, "Name"), QString("Velkor competitie"));
    QVERIFY(desktopEntryValue(entry, "Comment").contains("ranglijst"));
}

void DesktopInstallTest::iconIsTheProgramIcon_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("scale"); // installed pixels per pixel of the program's icon
    QTest::newRow("32x32") << "share/icons/hicolor/32x32/apps/velkor.png" << 1;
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
    QTest::addColumn<QString>("folder"); // velkor-start's argument, under the scratch folder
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
    const QString league = folder.isEmpty() ? home + "/velkor" : scratch.filePath(folder);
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
                 folder.isEmpty() ? QStringList() : QStringList{league});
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
                          << QByteArray("usage: velkor-start [--history] [FOLDER]\n");
    QTest::newRow("an option") << QStringList{"--league-folder"} << 2
                               << QByteArray("usage: velkor-start [--history] [FOLDER]\n");
    QTest::newRow("two folders") << QStringList{"a", "b"} << 2
                                 << QByteArray("usage: velkor-start [--history] [FOLDER]\n");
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
