// SPDX-License-Identifier: GPL-3.0-or-later
// One velkor per league: a second velkor started on a league that a running one holds
// says so in the error box and ends without reading or writing the file; the first goes
// on and saves its typing; once it has ended, the league opens again. Real processes:
// velkor_typist, velkor's own start-up with a user that types and answers boxes.
#include "WorkFolder.h"
#include "programfixture.h"

#include "qordeclar.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

using namespace qordeclar;

namespace {

constexpr int Patience = 60000; // ms; generous for a loaded machine and the sanitizers

class TVelkor {
public:
    explicit TVelkor(const QString& folder) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Process.setProcessEnvironment(environment);
        Process.setWorkingDirectory(folder);
        Process.start(QStringLiteral(VELKOR_TYPIST), {});
    }
    ~TVelkor() {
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
    void Tell(const QByteArray& command) {
        Process.write(command + '\n');
        Process.waitForBytesWritten(Patience);
    }
    bool EndsWith(int code) {
        return (Process.state() == QProcess::NotRunning || Process.waitForFinished(Patience)) &&
               Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == code;
    }
    bool Running() const { return Process.state() == QProcess::Running; }

    QProcess Process;
};

QByteArray StartLeague() {
    return LeagueImage([](TLeagueRecord& record) {
        record.SetName(1, "Anna");
        record.SetName(2, "Bram");
    });
}

} // namespace

class OneCopyTest : public QObject {
    Q_OBJECT

private slots:
    void secondVelkorOnAHeldLeagueEndsUntouched();
};

void OneCopyTest::secondVelkorOnAHeldLeagueEndsUntouched() {
    WorkFolder folder;
    QVERIFY(folder.Valid());
    const QByteArray start = StartLeague();
    QVERIFY(WriteFileBytes(DataFileName, start));

    TVelkor first(folder.Path());
    QCOMPARE(first.WaitFor(QStringLiteral("typed")), QStringLiteral("typed"));
    {
        TVelkor second(folder.Path());
        QCOMPARE(second.WaitFor(QStringLiteral("box ")),
                 QStringLiteral("box critical Deze competitie is al geopend in een ander "
                                "venster.|OK||"));
        second.Tell("press OK");
        QVERIFY(second.EndsWith(1));
    }
    QCOMPARE(ReadFileBytes(DataFileName), start);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("qordata.dat")});

    // The first goes on, and its typing is saved when it closes.
    QVERIFY(first.Running());
    first.Tell("close");
    QVERIFY(first.EndsWith(0));
    TLeagueRecord saved;
    const QByteArray bytes = ReadFileBytes(DataFileName);
    QCOMPARE(bytes.size(), qsizetype(RecordSize));
    std::copy(bytes.begin(), bytes.end(), saved.image().begin());
    QCOMPARE(saved.Name(1), std::string("Ingrid"));

    // The lock went with the first: a new velkor opens the league.
    TVelkor next(folder.Path());
    QCOMPARE(next.WaitFor(QStringLiteral("typed")), QStringLiteral("typed"));
}

QTEST_GUILESS_MAIN(OneCopyTest)
#include "onecopy_test.moc"
