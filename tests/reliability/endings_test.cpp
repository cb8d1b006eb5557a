// SPDX-License-Identifier: GPL-3.0-or-later
// Endings of a real velkor process with typed, unsaved results: SIGTERM, SIGHUP and
// SIGINT save them, also one after another; a save that fails at a signal leaves the
// file as it was and ends with the error on standard error; a file-size limit makes a
// save fail and report rather than kill the program; a folder removed under it does not
// trap the user; and an X server that dies under it leaves the typing saved.
//
// The process is velkor_typist: velkor's own start-up with a user that types a name and
// a result once the league shows, and then clicks and answers boxes when told.
#include "SessionManager.h"
#include "TypistProcess.h"
#include "WorkFolder.h"
#include "programfixture.h"

#include "qordeclar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace qordeclar;

namespace {

// What the typist types: player 1's name, and a win of player 2 against player 1.
bool HoldsTyping(const QByteArray& file) {
    if (file.size() != RecordSize) {
        return false;
    }
    const TLeagueRecord record = RecordOf(file);
    return record.Name(1) == "Ingrid" && record.Name(2) == "Bram" &&
           record.Result(2, 1, 1) == Won && record.Result(1, 2, 4) == Lost;
}

// A folder holding the start league, removed afterwards.
class TLeagueFolder {
public:
    TLeagueFolder() {
        QVERIFY(Dir.isValid());
        QVERIFY(WriteFileBytes(DataPath(), ImageBytes(TwoPlayersNothingPlayed())));
    }
    QString Path() const { return Dir.path(); }
    QString DataPath() const { return Dir.filePath(QStringLiteral("qordata.dat")); }
    QByteArray Bytes() const { return ReadFileBytes(DataPath()); }

    QTemporaryDir Dir;
};

// The message a save under a file-size limit smaller than the league gives: part of the
// image may have been stored, or none of it.
const QRegularExpression RefusedWrite(QStringLiteral("^(Disk full|I/O error 112)\\.$"));

const QString NotSaved = QStringLiteral("velkor_typist: de competitie is niet opgeslagen: ");

// The ending saved the typing: a clean exit with no line saying the league was not saved,
// the league holding what was typed, and beside it the backup of what the save replaced.
// False once a check has failed.
bool EndedSaved(TTypistProcess& velkor, const TLeagueFolder& folder) {
    [&] {
        QVERIFY(velkor.EndsWith(0));
        QCOMPARE(velkor.NotSavedLines(), QStringList());
        QVERIFY(HoldsTyping(folder.Bytes()));
        QCOMPARE(FolderEntries(folder.Path()), (QStringList{"qordata-backups", "qordata.dat"}));
    }();
    return !QTest::currentTestFailed();
}

// The save at the ending was refused: exit status 1, the one line that says the league
// was not saved and why, and the league file as it was `before`. False once a check has
// failed.
bool EndedNotSaved(TTypistProcess& velkor, const TLeagueFolder& folder, const QByteArray& before) {
    [&] {
        QVERIFY(velkor.EndsWith(1));
        const QStringList errors = velkor.NotSavedLines();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(NotSaved) &&
                     RefusedWrite.match(errors[0].mid(NotSaved.size())).hasMatch(),
                 qPrintable(errors[0]));
        QCOMPARE(folder.Bytes(), before);
    }();
    return !QTest::currentTestFailed();
}

// An X server of the test's own, on a display number it picks itself.
class TXServer {
public:
    TXServer() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            return;
        }
        Process.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        if (Process.waitForStarted(Patience) && Process.waitForReadyRead(Patience)) {
            Display = QStringLiteral(":") + QString::fromLatin1(Process.readLine().trimmed());
        }
    }
    ~TXServer() {
        Process.kill();
        Process.waitForFinished(Patience);
    }
    bool Running() const { return Display.size() > 1; }

    // The environment of a program on this display.
    QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), Display);
        // No session bus on this display: without an address libdbus would try to start
        // one for it (X11 autolaunch), and that attempt's buffer is never freed.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        return environment;
    }

    QProcess Process;
    QString Display;
};

#define SKIP_WITHOUT_X_SERVER(server)                                                              \
    if (!(server).Running()) {                                                                     \
        QSKIP("Xvfb is not installed (Debian package xvfb) or did not start: no X server");        \
    }

} // namespace

class EndingsTest : public QObject {
    Q_OBJECT

private slots:
    void signalSavesTyping_data();
    void signalSavesTyping();
    void laterSignalsAddNothing();
    void failedSaveAtSignalEndsAndReports();
    void fileSizeLimitReportsAndSurvives();
    void signalWhileErrorBoxIsOpen();
    void signalAtStartErrorBox();
    void removedFolderDoesNotTrap_data();
    void removedFolderDoesNotTrap();
    void unflushedSaveSaysWhatTheFileHolds();
    void lostDisplaySavesTyping();
    void lostDisplayWithFailedSaveReports();
    void sessionEndSaves();
    void sessionEndWithFailedSave_data();
    void sessionEndWithFailedSave();
};

void EndingsTest::signalSavesTyping_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM (logout, shutdown, kill)") << int(SIGTERM);
    QTest::newRow("SIGHUP (the terminal closes)") << int(SIGHUP);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
}

void EndingsTest::signalSavesTyping() {
    QFETCH(int, signal);
    TLeagueFolder folder;
    TTypistProcess velkor(folder.Path());
    QCOMPARE(velkor.WaitFor("typed"), QStringLiteral("typed"));
    QVERIFY(!HoldsTyping(folder.Bytes())); // typing alone saves nothing
    velkor.Signal(signal);
    QVERIFY(EndedSaved(velkor, folder));
}

void EndingsTest::laterSignalsAddNothing() {
    TLeagueFolder folder;
    TTypistProcess velkor(folder.Path());
    QCOMPARE(velkor.WaitFor("typed"), QStringLiteral("typed"));
    TSaveCounter saves(folder.Path());
    velkor.Signal(SIGTERM);
    velkor.Signal(SIGHUP);
    velkor.Signal(SIGINT);
    QVERIFY(velkor.EndsWith(0));
    QCOMPARE(saves.Count(), 1);
    QVERIFY(HoldsTyping(folder.Bytes()));
}

void EndingsTest::failedSaveAtSignalEndsAndReports() {
    TLeagueFolder folder;
    const QByteArray before = folder.Bytes();
    TTypistProcess velkor(folder.Path(), 4096);
    QCOMPARE(velkor.WaitFor("typed"), QStringLiteral("typed"));
    velkor.Signal(SIGTERM);
    QVERIFY(EndedNotSaved(velkor, folder, before));
    QCOMPARE(FolderEntries(folder.Path()), QStringList{"qordata.dat"});
}

void EndingsTest::fileSizeLimitReportsAndSurvives() {
    TLeagueFolder folder;
    const QByteArray before = folder.Bytes();
    TTypistProcess velkor(folder.Path(), 4096);
    QCOMPARE(velkor.WaitFor("typed"), QStringLiteral("typed"));
    velkor.Tell("click BitBtn1"); // "Berekenen"
    const QString box = velkor.WaitFor("box ");
    QVERIFY2(box.startsWith("box critical "), qPrintable(box));
    QVERIFY2(RefusedWrite.match(box.mid(13).section(u'|', 0, 0)).hasMatch(), qPrintable(box));
    velkor.Tell("press OK");
    QCOMPARE(folder.Bytes(), before);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{"qordata.dat"});
    // The user makes room (here: the limit goes), and "Bewaar + stop" saves it all.
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    QCOMPARE(
        ::prlimit(static_cast<pid_t>(velkor.Process.processId()), RLIMIT_FSIZE, &none, nullptr), 0);
    velkor.Tell("click BitBtn4");
    QVERIFY(velkor.EndsWith(0));
    QVERIFY(HoldsTyping(folder.Bytes()));
}

void EndingsTest::signalWhileErrorBoxIsOpen() {
    TLeagueFolder folder;
    TTypistProcess velkor(folder.Path(), 4096);
    QCOMPARE(velkor.WaitFor("typed"), QStringLiteral("typed"));
    velkor.Tell("click BitBtn1");
    QVERIFY(velkor.WaitFor("box ").startsWith("box critical "));
    // Nobody answers the box; the room is made, and the session ends.
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    QCOMPARE(
        ::prlimit(static_cast<pid_t>(velkor.Process.processId()), RLIMIT_FSIZE, &none, nullptr), 0);
    velkor.Signal(SIGTERM);
    QVERIFY(velkor.EndsWith(0));
    QVERIFY(HoldsTyping(folder.Bytes()));
}

void EndingsTest::signalAtStartErrorBox() {
    // A damaged file: the first activation shows its error box, and no league is held.
    TLeagueFolder folder;
    const QByteArray damaged = ImageBytes(TwoPlayersNothingPlayed()).left(100);
    QVERIFY(WriteFileBytes(folder.DataPath(), damaged));
    TTypistProcess velkor(folder.Path());
    QCOMPARE(velkor.WaitFor("box ").section(u'|', 0, 0),
             QStringLiteral("box critical Read beyond end of file."));
    velkor.Signal(SIGTERM);
    // It ends, box and all, and a league it never read it leaves alone.
    QVERIFY(velkor.EndsWith(0));
    QCOMPARE(folder.Bytes(), damaged);
    QCOMPARE(velkor.NotSavedLines(), QStringList());
}

void EndingsTest::removedFolderDoesNotTrap_data() {
    QTest::addColumn<QByteArray>("ending");
    QTest::newRow("close box") << QByteArray("close");
    QTest::newRow("Bewaar + stop") << QByteArray("click BitBtn4");
}

void EndingsTest::removedFolderDoesNotTrap() {
    QFETCH(QByteArray, ending);
    TLeagueFolder folder;
    TTypistProcess velkor(folder.Path());
    QCOMPARE(velkor.WaitFor("typed"), QStringLiteral("typed"));
    QVERIFY(QDir(folder.Path()).removeRecursively());
    velkor.Tell(ending);
    QCOMPARE(velkor.WaitFor("box ").section(u'|', 0, 1),
             QStringLiteral("box critical Invalid filename.|OK"));
    velkor.Tell("press OK");
    QCOMPARE(velkor.WaitFor("box "),
             QStringLiteral("box question Afsluiten zonder opslaan?|Ja,Nee|Nee|Nee"));
    velkor.Tell("press Ja");
    QVERIFY(velkor.EndsWith(0));
    QCOMPARE(velkor.NotSavedLines(), QStringList());
}

// The save at the end writes in place (the league has a second link) and the whole new
// league goes into the file, but cutting it to size fails: the box says the file holds the
// new league and names the backup of the old, and ending without another save is asked as
// what it is.
void EndingsTest::unflushedSaveSaysWhatTheFileHolds() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("strace's injected faults do not mix with the sanitizers' own tracing");
#endif
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty() ||
        std::system("strace -qq -o /dev/null true 2>/dev/null") != 0) {
        QSKIP("needs strace, and a machine that lets it trace");
    }
    TLeagueFolder folder;
    QCOMPARE(::link(QFile::encodeName(folder.DataPath()).constData(),
                    QFile::encodeName(folder.Dir.filePath(QStringLiteral("second"))).constData()),
             0);
    TTypistProcess velkor(folder.Path(), RLIM_INFINITY, OffscreenEnvironment(), {},
                          {QStringLiteral("strace"), QStringLiteral("-qq"), QStringLiteral("-o"),
                           QStringLiteral("/dev/null"), QStringLiteral("-e"),
                           QStringLiteral("trace=ftruncate"), QStringLiteral("-e"),
                           QStringLiteral("inject=ftruncate:error=EIO:when=1")});
    QCOMPARE(velkor.WaitFor("typed"), QStringLiteral("typed"));
    velkor.Tell("close");
    const QString box = velkor.WaitFor("box ");
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^box critical De nieuwe competitie is in het bestand geschreven, "
                                "maar het vastleggen op de schijf is mislukt \\(I/O error "
                                "1117\\): na een stroomstoring kan ze verloren zijn\\. De "
                                "vorige competitie staat in "
                                "qordata-backups/(qordata-00000001-\\d{8}-\\d{6}\\.dat)\\.\\|OK"))
                 .match(box)
                 .hasMatch(),
             qPrintable(box));
    velkor.Tell("press OK");
    QCOMPARE(velkor.WaitFor("box "),
             QStringLiteral("box question Afsluiten? De nieuwe competitie staat in het bestand, "
                            "maar is mogelijk niet op de schijf vastgelegd.|Ja,Nee|Nee|Nee"));
    velkor.Tell("press Ja");
    QVERIFY(velkor.EndsWith(0));
    QVERIFY(HoldsTyping(folder.Bytes()));
    const QString backups = folder.Dir.filePath(QStringLiteral("qordata-backups"));
    const QStringList kept = QDir(backups).entryList(QDir::Files);
    QCOMPARE(kept.size(), qsizetype(1));
    QCOMPARE(ReadFileBytes(backups + u'/' + kept.front()), ImageBytes(TwoPlayersNothingPlayed()));
}

void EndingsTest::lostDisplaySavesTyping() {
    TXServer server;
    SKIP_WITHOUT_X_SERVER(server);
    TLeagueFolder folder;
    TTypistProcess velkor(folder.Path(), RLIM_INFINITY, server.Environment());
    QCOMPARE(velkor.WaitFor("typed"), QStringLiteral("typed"));
    server.Process.kill();
    QVERIFY(server.Process.waitForFinished(Patience));
    // Qt ends the program itself when its display goes; the status says the league was
    // saved, as after a signal.
    QVERIFY(EndedSaved(velkor, folder));
}

void EndingsTest::lostDisplayWithFailedSaveReports() {
    TXServer server;
    SKIP_WITHOUT_X_SERVER(server);
    TLeagueFolder folder;
    const QByteArray before = folder.Bytes();
    TTypistProcess velkor(folder.Path(), 4096, server.Environment());
    QCOMPARE(velkor.WaitFor("typed"), QStringLiteral("typed"));
    server.Process.kill();
    QVERIFY(server.Process.waitForFinished(Patience));
    QVERIFY(EndedNotSaved(velkor, folder, before));
}

// A velkor under the test's X server and session manager, typed into.
struct TSessionRun {
    TSessionRun(const TXServer& server, TSessionManager& manager, const QString& folder,
                rlim_t fileSizeLimit)
        : Velkor(folder, fileSizeLimit, [&] {
              QProcessEnvironment environment = server.Environment();
              environment.insert(QStringLiteral("SESSION_MANAGER"),
                                 QString::fromLatin1(manager.Address()));
              return environment;
          }()) {}
    TTypistProcess Velkor;
};

void EndingsTest::sessionEndSaves() {
    TXServer server;
    SKIP_WITHOUT_X_SERVER(server);
    TSessionManager manager;
    QVERIFY2(manager.Failure().isEmpty(), qPrintable(manager.Failure()));
    TLeagueFolder folder;
    TSessionRun run(server, manager, folder.Path(), RLIM_INFINITY);
    TTypistProcess& velkor = run.Velkor;
    QCOMPARE(velkor.WaitFor("typed", [&] { manager.Pump(0); }), QStringLiteral("typed"));
    QVERIFY(manager.PumpUntil([&] { return manager.Registered(); }, Patience));

    manager.EndSession(true);
    QVERIFY(manager.PumpUntil([&] { return manager.SaveDone; }, Patience));
    QVERIFY(manager.SaveSucceeded);
    QVERIFY(!manager.ShutdownCancelled);
    QVERIFY(HoldsTyping(folder.Bytes()));
    // Not to be started again by the next session.
    QCOMPARE(manager.RestartHint(), TSessionManager::RestartNever);
    // The program does not end by itself: the session may still be cancelled elsewhere.
    QVERIFY(!velkor.Process.waitForFinished(200));

    TSaveCounter saves(folder.Path());
    manager.Die();
    QVERIFY(manager.PumpUntil([&] { return velkor.Process.waitForFinished(10); }, Patience));
    QVERIFY(velkor.EndsWith(0));
    QVERIFY(HoldsTyping(folder.Bytes()));
    QVERIFY(saves.Count() <= 1); // the close at the end may write the same league again
    QCOMPARE(velkor.NotSavedLines(), QStringList());
}

void EndingsTest::sessionEndWithFailedSave_data() {
    QTest::addColumn<bool>("mayAskUser");
    QTest::newRow("logout that lets the program ask") << true;
    QTest::newRow("shutdown that lets nobody ask") << false;
}

void EndingsTest::sessionEndWithFailedSave() {
    QFETCH(bool, mayAskUser);
    TXServer server;
    SKIP_WITHOUT_X_SERVER(server);
    TSessionManager manager;
    QVERIFY2(manager.Failure().isEmpty(), qPrintable(manager.Failure()));
    TLeagueFolder folder;
    const QByteArray before = folder.Bytes();
    TSessionRun run(server, manager, folder.Path(), 4096);
    TTypistProcess& velkor = run.Velkor;
    QCOMPARE(velkor.WaitFor("typed", [&] { manager.Pump(0); }), QStringLiteral("typed"));
    QVERIFY(manager.PumpUntil([&] { return manager.Registered(); }, Patience));

    manager.EndSession(mayAskUser);
    if (mayAskUser) {
        // The error box, and the logout cancelled, so that the user can make room.
        const QString box = velkor.WaitFor("box ", [&] { manager.Pump(0); });
        QVERIFY2(box.startsWith("box critical "), qPrintable(box));
        velkor.Tell("press OK");
    }
    QVERIFY(manager.PumpUntil([&] { return manager.SaveDone; }, Patience));
    QCOMPARE(manager.InteractionAsked, mayAskUser);
    QCOMPARE(manager.ShutdownCancelled, mayAskUser);
    QCOMPARE(manager.SaveSucceeded, !mayAskUser);
    QCOMPARE(folder.Bytes(), before);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{"qordata.dat"});
    QVERIFY(!velkor.Process.waitForFinished(200));
    // Still there with the typing: once there is room, the next ending saves it.
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    QCOMPARE(
        ::prlimit(static_cast<pid_t>(velkor.Process.processId()), RLIMIT_FSIZE, &none, nullptr), 0);
    velkor.Signal(SIGTERM);
    QVERIFY(manager.PumpUntil([&] { return velkor.Process.waitForFinished(10); }, Patience));
    QVERIFY(velkor.EndsWith(0));
    QVERIFY(HoldsTyping(folder.Bytes()));
    QCOMPARE(velkor.NotSavedLines().size(), mayAskUser ? 0 : 1);
}

QTEST_GUILESS_MAIN(EndingsTest)
#include "endings_test.moc"
