// SPDX-License-Identifier: GPL-3.0-or-later
// One velkor per league: a second velkor started on a league that a running one holds
// says so in the error box and ends without reading or writing the file; the first goes
// on and saves its typing; once it has ended, the league opens again. Of two started
// together on a folder that has no league yet, exactly one makes and holds it. Real processes:
// velkor_typist, velkor's own start-up with a user that types and answers boxes.
#include "TypistProcess.h"
#include "WorkFolder.h"
#include "programfixture.h"

#include "qordeclar.h"

#include <QProcess>
#include <QTest>

using namespace qordeclar;

class OneCopyTest : public QObject {
    Q_OBJECT

private slots:
    void secondVelkorOnAHeldLeagueEndsUntouched();
    void twoStartedTogetherOnANewFolder();
};

void OneCopyTest::secondVelkorOnAHeldLeagueEndsUntouched() {
    WorkFolder folder;
    QVERIFY(folder.Valid());
    const QByteArray start = StartLeague();
    QVERIFY(WriteFileBytes(DataFileName, start));

    TTypistProcess first(folder.Path());
    QCOMPARE(first.WaitFor(QStringLiteral("typed")), QStringLiteral("typed"));
    {
        TTypistProcess second(folder.Path());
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

QTEST_GUILESS_MAIN(OneCopyTest)
#include "onecopy_test.moc"
