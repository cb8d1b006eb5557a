// SPDX-License-Identifier: GPL-3.0-or-later
// Endings of a real velkor process with typed, unsaved results: SIGTERM, SIGHUP and
// SIGINT save them, also one after another; a save that fails at a signal leaves the
// file as it was and ends with the error on standard error; a file-size limit makes a
// save fail and report rather than kill the program; a folder removed under it does not
// trap the user; and an X server that dies under it leaves the typing saved.
//
// The process is velkor_typist: velkor's own start-up with a user that types a name and
// a result once the league shows, and then clicks and answers boxes when told.
#include "WorkFolder.h"
#include "programfixture.h"

#include "qordeclar.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace qordeclar;

namespace {

constexpr int Patience = 60000; // ms; generous for a loaded machine and the sanitizers

// The league the typist finds: two players, nothing played.
QByteArray StartLeague() {
    return LeagueImage([](TLeagueRecord& record) {
        record.SetName(1, "Anna");
        record.SetName(2, "Bram");
    });
}

// What the typist types: player 1's name, and a win of player 2 against player 1.
bool HoldsTyping(const QByteArray& file) {
    if (file.size() != RecordSize) {
        return false;
    }
    TLeagueRecord record;
    std::copy(file.begin(), file.end(), record.image().begin());
    return record.Name(1) == "Ingrid" && record.Name(2) == "Bram" &&
           record.Result(2, 1, 1) == Won && record.Result(1, 2, 4) == Lost;
}

// A velkor process in `folder`, typed into and told what to do.
class TTypistProcess {
public:
    explicit TTypistProcess(
        const QString& folder, rlim_t fileSizeLimit = RLIM_INFINITY,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        Process.setWorkingDirectory(folder);
        Process.setProcessEnvironment(environment);
        Process.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{fileSizeLimit, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        Process.start(QStringLiteral(VELKOR_TYPIST), {});
    }
    ~TTypistProcess() {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(Patience);
        }
    }

    // The next line of standard output that starts with `prefix`; empty when none came.
    QString WaitFor(const QString& prefix) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < Patience) {
            while (Process.canReadLine()) {
                const QString line = QString::fromLocal8Bit(Process.readLine()).trimmed();
                if (line.startsWith(prefix)) {
                    return line;
                }
            }
            if (!Process.waitForReadyRead(1000) && Process.state() == QProcess::NotRunning) {
                break;
            }
        }
        return {};
    }
    void Tell(const QByteArray& command) { Process.write(command + '\n'); }
    void Signal(int signal) { ::kill(static_cast<pid_t>(Process.processId()), signal); }

    // Whether it ended by itself, with `code`.
    bool EndsWith(int code) {
        return Process.waitForFinished(Patience) && Process.exitStatus() == QProcess::NormalExit &&
               Process.exitCode() == code;
    }
    // What it said on standard error about a league it could not save; Qt's own warnings
    // go there as well.
    QStringList NotSavedLines() {
        QStringList lines;
        for (const QString& line :
             QString::fromLocal8Bit(Process.readAllStandardError()).split(u'\n')) {
            if (line.contains(QLatin1String("niet opgeslagen"))) {
                lines << line;
            }
        }
        return lines;
    }

    QProcess Process;
};

// A folder holding the start league, removed afterwards.
class TLeagueFolder {
public:
    TLeagueFolder() {
        QVERIFY(Dir.isValid());
        QVERIFY(WriteFileBytes(DataPath(), StartLeague()));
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

} // namespace

class EndingsTest : public QObject {
    Q_OBJECT

private slots:
    void signalSavesTyping_data();
    void signalSavesTyping();
    void laterSignalsAddNothing();
    void failedSaveAtSignalEndsAndReports();
    void fileSizeLimitReportsAndSurvives();
    void removedFolderDoesNotTrap_data();
    void removedFolderDoesNotTrap();
    void lostDisplaySavesTyping();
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
    QVERIFY(velkor.EndsWith(0));
    QCOMPARE(velkor.NotSavedLines(), QStringList());
    QVERIFY(HoldsTyping(folder.Bytes()));
    QCOMPARE(FolderEntries(folder.Path()), QStringList{"qordata.dat"});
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
    QVERIFY(velkor.EndsWith(1));
    const QStringList errors = velkor.NotSavedLines();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(NotSaved) &&
                 RefusedWrite.match(errors[0].mid(NotSaved.size())).hasMatch(),
             qPrintable(errors[0]));
    QCOMPARE(folder.Bytes(), before);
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

void EndingsTest::lostDisplaySavesTyping() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        QSKIP("Xvfb is not installed (Debian package xvfb): no X server to lose");
    }
    // An X server of the test's own, on a display number it picks itself.
    QProcess server;
    server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    QVERIFY(server.waitForStarted(Patience));
    QVERIFY(server.waitForReadyRead(Patience));
    const QByteArray display = server.readLine().trimmed();
    QVERIFY2(!display.isEmpty(), "Xvfb named no display");

    TLeagueFolder folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + display);
    TTypistProcess velkor(folder.Path(), RLIM_INFINITY, environment);
    QCOMPARE(velkor.WaitFor("typed"), QStringLiteral("typed"));
    server.kill();
    QVERIFY(server.waitForFinished(Patience));
    // Qt ends the program itself when its display goes: exit status 1.
    QVERIFY(velkor.EndsWith(1));
    QCOMPARE(velkor.NotSavedLines(), QStringList());
    QVERIFY(HoldsTyping(folder.Bytes()));
    QCOMPARE(FolderEntries(folder.Path()), QStringList{"qordata.dat"});
}

QTEST_GUILESS_MAIN(EndingsTest)
#include "endings_test.moc"
