// SPDX-License-Identifier: GPL-3.0-or-later
// One velkor per league: a second velkor started on a league that a running one holds
// and that it cannot reach (another machine's, another user's) says so in the error box
// and ends without reading or writing the file; the first goes on and saves its typing;
// once it has ended, the league opens again. Where it can reach the first (this user,
// this machine) it ends at once without a box and the first comes forward, with the
// window "Eerdere versies" in front for --history. Of two started together on a folder
// that has no league yet, exactly one makes and holds it. Real processes: velkor_typist,
// velkor's own start-up with a user that types and answers boxes.
#include "TypistProcess.h"
#include "WorkFolder.h"
#include "programfixture.h"

#include "qordeclar.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The environment of a velkor whose private runtime folder is `runtime`.
QProcessEnvironment WithRuntimeFolder(const QTemporaryDir& runtime) {
    ::chmod(runtime.path().toLocal8Bit().constData(), 0700);
    QProcessEnvironment environment = OffscreenEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    return environment;
}

} // namespace

using namespace qordeclar;

class OneCopyTest : public QObject {
    Q_OBJECT

private slots:
    void secondVelkorOnAHeldLeagueEndsUntouched();
    void twoStartedTogetherOnANewFolder();
    void secondVelkorOnThisMachineBringsTheFirstForward_data();
    void secondVelkorOnThisMachineBringsTheFirstForward();
};

void OneCopyTest::secondVelkorOnAHeldLeagueEndsUntouched() {
    WorkFolder folder;
    QVERIFY(folder.Valid());
    const QByteArray start = ImageBytes(TwoPlayersNothingPlayed());
    QVERIFY(WriteFileBytes(DataFileName, start));

    // Each with a runtime folder of its own, as on two machines.
    QTemporaryDir firstRuntime;
    QTemporaryDir secondRuntime;
    TTypistProcess first(folder.Path(), RLIM_INFINITY, WithRuntimeFolder(firstRuntime));
    QCOMPARE(first.WaitFor(QStringLiteral("typed")), QStringLiteral("typed"));
    {
        TTypistProcess second(folder.Path(), RLIM_INFINITY, WithRuntimeFolder(secondRuntime));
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
    const QByteArray bytes = ReadFileBytes(DataFileName);
    QCOMPARE(bytes.size(), qsizetype(RecordSize));
    QCOMPARE(RecordOf(bytes).Name(1), std::string("Ingrid"));

    // The lock went with the first: a new velkor opens the league.
    TTypistProcess next(folder.Path());
    QCOMPARE(next.WaitFor(QStringLiteral("typed")), QStringLiteral("typed"));
}

void OneCopyTest::twoStartedTogetherOnANewFolder() {
    WorkFolder folder;
    QVERIFY(folder.Valid());
    TTypistProcess first(folder.Path());
    TTypistProcess second(folder.Path());
    // Each says first what it found: the league to type into, or the box.
    QStringList said{first.WaitFor(QString()), second.WaitFor(QString())};
    said.sort();
    QCOMPARE(said, (QStringList{QStringLiteral("box critical Deze competitie is al geopend in een "
                                               "ander venster.|OK||"),
                                QStringLiteral("typed")}));
    QCOMPARE(ReadFileBytes(DataFileName), FirstStartImageBytes());
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("qordata.dat")});
}

void OneCopyTest::secondVelkorOnThisMachineBringsTheFirstForward_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("windows");
    QTest::newRow("plain") << QStringList() << QStringLiteral("windows *Parvex Windows");
    QTest::newRow("history") << QStringList{QStringLiteral("--history")}
                             << QStringLiteral("windows *Eerdere versies|Parvex Windows");
}

void OneCopyTest::secondVelkorOnThisMachineBringsTheFirstForward() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, windows);
    WorkFolder folder;
    QVERIFY(folder.Valid());
    const QByteArray start = ImageBytes(TwoPlayersNothingPlayed());
    QVERIFY(WriteFileBytes(DataFileName, start));
    QTemporaryDir runtime;
    const QProcessEnvironment environment = WithRuntimeFolder(runtime);

    TTypistProcess first(folder.Path(), RLIM_INFINITY, environment);
    QCOMPARE(first.WaitFor(QStringLiteral("typed")), QStringLiteral("typed"));
    {
        TTypistProcess second(folder.Path(), RLIM_INFINITY, environment, arguments);
        QVERIFY(second.EndsWith(0));
        QCOMPARE(second.WaitFor(QStringLiteral("box ")), QString());
    }
    first.Tell("windows");
    QCOMPARE(first.WaitFor(QStringLiteral("windows ")), windows);
    QCOMPARE(ReadFileBytes(DataFileName), start);
    first.Tell("close");
    QVERIFY(first.EndsWith(0));
}

QTEST_GUILESS_MAIN(OneCopyTest)
#include "onecopy_test.moc"
