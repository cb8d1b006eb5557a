// SPDX-License-Identifier: GPL-3.0-or-later
// The built program's command line, run as a user runs it: --help and --version answer
// without a display and touch no file, any other argument gives the usage on standard
// error and status 2 without a league anywhere, --league-folder opens the league in the
// folder it names (made when missing) and says on standard error and in its error box
// when it cannot, and Qt's own options reach Qt. The folder's name goes from the command
// line to the system as the bytes it is, through velkor-start as well.
#include "Patience.h"
#include "desktop_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace {

const QString Program = QStringLiteral(VELKOR_BINARY_DIR "/velkor");

// No display of any kind and no platform chosen: what --help needs is only a terminal.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    environment.insert("LC_ALL", "C.UTF-8");
    return environment;
}

struct TRun {
    int Status = -1;
    QByteArray Out;
    QByteArray Err;
};

// Runs velkor to its end in `folder`.
TRun run(const QStringList& arguments, const QString& folder,
         const QProcessEnvironment& environment = withoutDisplay()) {
    QProcess velkor;
    velkor.setProcessEnvironment(environment);
    velkor.setWorkingDirectory(folder);
    velkor.start(Program, arguments);
    TRun result;
    if (!velkor.waitForStarted() || !velkor.waitForFinished(Patience)) {
        velkor.kill();
        velkor.waitForFinished();
        return result;
    }
    if (velkor.exitStatus() == QProcess::NormalExit)
        result.Status = velkor.exitCode();
    result.Out = velkor.readAllStandardOutput();
    result.Err = velkor.readAllStandardError();
    return result;
}

QStringList everything(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System |
                                  QDir::Hidden);
}

} // namespace

class DesktopCommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void helpListsEveryOption();
    void versionIsTheProjectVersion();
    void misuseGivesUsageAndStatus2_data();
    void misuseGivesUsageAndStatus2();
    void opensTheLeagueInTheFolder_data();
    void opensTheLeagueInTheFolder();
    void refusedFolderIsReported_data();
    void refusedFolderIsReported();
    void folderOfAnyBytesIsEntered_data();
    void folderOfAnyBytesIsEntered();

private:
    std::optional<QTemporaryDir> Scratch;
};

void DesktopCommandLineTest::init() {
    Scratch.emplace();
    QVERIFY(Scratch->isValid());
}

void DesktopCommandLineTest::helpListsEveryOption() {
    const TRun help = run({"--help"}, Scratch->path());
    QCOMPARE(help.Status, 0);
    QCOMPARE(help.Err, QByteArray());
    const QList<QByteArray> lines = help.Out.split('\n');
    QVERIFY2(lines.first().startsWith("usage: velkor [--league-folder FOLDER]"), help.Out);
    for (const char* option : {"  --league-folder FOLDER  ", "  --help  ", "  --version  "}) {
        int count = 0;
        for (const QByteArray& line : lines)
            count += line.startsWith(option);
        QVERIFY2(count == 1, option);
    }
    QVERIFY(help.Out.contains("-platform"));
    QCOMPARE(everything(Scratch->path()), QStringList());
}

void DesktopCommandLineTest::versionIsTheProjectVersion() {
    const TRun version = run({"--version"}, Scratch->path());
    QCOMPARE(version.Status, 0);
    QCOMPARE(version.Out, QByteArray("velkor " VELKOR_PROJECT_VERSION "\n"));
    QCOMPARE(version.Err, QByteArray());
    QCOMPARE(everything(Scratch->path()), QStringList());
}

void DesktopCommandLineTest::misuseGivesUsageAndStatus2_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("unknown option") << QStringList{"--leage-folder", "x"}
                                    << QByteArray("velkor: unknown option --leage-folder\n");
    QTest::newRow("a file name") << QStringList{"qordata.dat"}
                                 << QByteArray("velkor: unexpected argument qordata.dat\n");
    QTest::newRow("folder without a name")
        << QStringList{"--league-folder"} << QByteArray("velkor: --league-folder needs FOLDER\n");
    QTest::newRow("Qt option without its value")
        << QStringList{"-platform"} << QByteArray("velkor: -platform needs a value\n");
    QTest::newRow("help and more")
        << QStringList{"--help", "-x"} << QByteArray("velkor: unknown option -x\n");
}

void DesktopCommandLineTest::misuseGivesUsageAndStatus2() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, problem);
    const TRun misuse = run(arguments, Scratch->path());
    const TRun help = run({"--help"}, Scratch->path());
    QCOMPARE(misuse.Status, 2);
    QCOMPARE(misuse.Out, QByteArray());
    QCOMPARE(misuse.Err, problem + help.Out);
    QCOMPARE(everything(Scratch->path()), QStringList());
}

void DesktopCommandLineTest::opensTheLeagueInTheFolder_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder"); // where the league goes, relative to the scratch folder
    QTest::addColumn<bool>("platformFromEnvironment");
    QTest::newRow("no arguments: here") << QStringList{} << "." << true;
    QTest::newRow("missing folder")
        << QStringList{"--league-folder", "clubs/seizoen 2027"} << "clubs/seizoen 2027" << true;
    QTest::newRow("existing folder, joined") << QStringList{"--league-folder=."} << "." << true;
    // The platform comes from the command line alone: Qt read it.
    QTest::newRow("Qt's -platform")
        << QStringList{"-platform", "offscreen", "--league-folder", "l"} << "l" << false;
    QTest::newRow("Qt's --platform and -style")
        << QStringList{"--platform", "offscreen", "-style", "Fusion"} << "." << false;
}

void DesktopCommandLineTest::opensTheLeagueInTheFolder() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    QFETCH(bool, platformFromEnvironment);
    QProcessEnvironment environment = withoutDisplay();
    if (platformFromEnvironment)
        environment.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess velkor;
    velkor.setProcessEnvironment(environment);
    velkor.setWorkingDirectory(Scratch->path());
    velkor.setProcessChannelMode(QProcess::ForwardedChannels);
    velkor.start(Program, arguments);
    QVERIFY(velkor.waitForStarted());
    const QString league = QDir(Scratch->path()).filePath(folder);
    const QString leagueFile = league + "/qordata.dat";
    // The first activation creates the league file and holds it open; nothing is saved
    // before a save point, so the program may be killed then.
    QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(velkor.processId(), leagueFile), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(ReadFileBytes(leagueFile), FirstStartImageBytes(), Patience);
    QCOMPARE(QFileInfo(QString("/proc/%1/cwd").arg(velkor.processId())).symLinkTarget(),
             QFileInfo(league).canonicalFilePath());
    velkor.kill();
    QVERIFY(velkor.waitForFinished());
    if (folder != ".")
        QCOMPARE(everything(Scratch->path()), QStringList{folder.section('/', 0, 0)});
}

void DesktopCommandLineTest::refusedFolderIsReported_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("a file") << "velkor" << QByteArray("kan niet worden geopend: Not a directory");
    QTest::newRow("a link to a disk that is not there")
        << "usb" << QByteArray("kan niet worden geopend: No such file or directory");
    QTest::newRow("under a file") << "velkor/2027"
                                  << QByteArray("kan niet worden aangemaakt: Not a directory");
}

// The message goes to standard error and into the error box, which stays up until the
// user closes it; no league file is made anywhere.
void DesktopCommandLineTest::refusedFolderIsReported() {
    QFETCH(QString, folder);
    QFETCH(QByteArray, message);
    const QDir scratch(Scratch->path());
    QFile file(scratch.filePath("velkor"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::link("/media/niet-aangesloten/velkor", scratch.filePath("usb")));

    QProcessEnvironment environment = withoutDisplay();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess velkor;
    velkor.setProcessEnvironment(environment);
    velkor.setWorkingDirectory(Scratch->path());
    velkor.start(Program, {"--league-folder", scratch.filePath(folder)});
    QVERIFY(velkor.waitForStarted());
    const QByteArray expected =
        "velkor: De competitiemap \"" + scratch.filePath(folder).toUtf8() + "\" " + message + "\n";
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += velkor.readAllStandardError()).contains(expected), Patience);
    QCOMPARE(velkor.state(), QProcess::Running); // the box waits for its OK
    velkor.kill();
    QVERIFY(velkor.waitForFinished());
    QCOMPARE(everything(Scratch->path()), QStringList({"usb", "velkor"}));
    QVERIFY(!QFileInfo(scratch.filePath("velkor")).isDir());
}

void DesktopCommandLineTest::folderOfAnyBytesIsEntered_data() {
    QTest::addColumn<bool>("throughLauncher");
    QTest::addColumn<QByteArray>("folder"); // under the scratch folder
    QTest::newRow("velkor, Latin-1") << false << QByteArray("club\xe9");
    QTest::newRow("velkor-start, Latin-1") << true << QByteArray("club\xe9");
    QTest::newRow("velkor-start, a stray byte and blanks") << true << QByteArray("de \x80 toren");
}

// An argument QProcess cannot carry (it encodes QStrings): the shell gives the bytes.
void DesktopCommandLineTest::folderOfAnyBytesIsEntered() {
    QFETCH(bool, throughLauncher);
    QFETCH(QByteArray, folder);
    const QByteArray scratch = QFile::encodeName(Scratch->path());
    QString program = Program;
    if (throughLauncher) {
        // The launcher starts the velkor beside it.
        QVERIFY(QDir(Scratch->path()).mkdir("bin"));
        program = Scratch->path() + "/bin/velkor-start";
        QVERIFY(QFile::copy(VELKOR_SOURCE_DIR "/resources/desktop/velkor-start", program));
        QVERIFY(QFile::link(Program, Scratch->path() + "/bin/velkor"));
    }
    QByteArray octal;
    for (const char byte : scratch + "/" + folder)
        octal += "\\" + QByteArray::number(static_cast<unsigned char>(byte), 8);
    const QStringList arguments =
        throughLauncher ? QStringList{} : QStringList{QStringLiteral("--league-folder")};
    QProcessEnvironment environment = withoutDisplay();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess velkor;
    velkor.setProcessEnvironment(environment);
    velkor.setWorkingDirectory(Scratch->path());
    velkor.setProcessChannelMode(QProcess::ForwardedChannels);
    velkor.start("/bin/sh", QStringList{"-c", "exec \"$0\" \"$@\" \"$(printf '" +
                                                  QString::fromLatin1(octal) + "')\""} +
                                QStringList{program} + arguments);
    QVERIFY(velkor.waitForStarted());
    const QByteArray league = scratch + "/" + folder + "/qordata.dat";
    QTRY_VERIFY_WITH_TIMEOUT(::access(league.constData(), F_OK) == 0, Patience);
    char cwd[4096] = {};
    const QByteArray proc = "/proc/" + QByteArray::number(velkor.processId()) + "/cwd";
    const ssize_t length = ::readlink(proc.constData(), cwd, sizeof cwd - 1);
    QCOMPARE(QByteArray(cwd, int(std::max<ssize_t>(length, 0))), scratch + "/" + folder);
    velkor.kill();
    QVERIFY(velkor.waitForFinished());
    // QTemporaryDir passes over a name it cannot decode: the shell removes it.
    QCOMPARE(std::system(("rm -rf -- '" + scratch + "'/*").constData()), 0);
}

QTEST_GUILESS_MAIN(DesktopCommandLineTest)
#include "desktop_commandline_test.moc"
