// SPDX-License-Identifier: GPL-3.0-or-later
// A save that could keep no backup: the save succeeds, and once the command is done the
// error box says once per run that no backup was kept, and why.
#include "Driving.h"
#include "Leagues.h"
#include "WorkFolder.h"
#include "programfixture.h"

#include "bitbtn.h"
#include "qordeclar.h"
#include "qorunit1.h"
#include "stringgrid.h"

#include <QApplication>
#include <QTest>

using namespace qordeclar;

class BackupBoxTest : public QObject {
    Q_OBJECT

private slots:
    void toldOncePerRun();
};

void BackupBoxTest::toldOncePerRun() {
    WorkFolder folder;
    QVERIFY(folder.Valid());
    const QByteArray onDisk = ImageBytes(FivePlayersWithStrayBytes());
    QVERIFY(WriteFileBytes(DataFileName, onDisk));
    // A file where the backup folder would go.
    QVERIFY(WriteFileBytes(QStringLiteral("qordata-backups"), QByteArray("notes")));

    TProgram program(TInFolder{folder.Path()});
    TBoxAnswerer boxes(TBoxAnswerer::Press(QStringLiteral("OK")));
    QVERIFY(program.Start());
    TForm1* form = program.Form1;

    TypeIntoCell(form->StringGrid1, 1, 2, QStringLiteral("3"));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton); // "Berekenen" saves
    QTRY_COMPARE(boxes.Errors().size(), qsizetype(1));
    QCOMPARE(boxes.Errors().front().Text,
             QStringLiteral(
                 "Er kon geen reservekopie van de competitie bewaard worden: File access denied."));
    QVERIFY(program.League.LeagueRecord.image() == program.League.Storage.StoredImage);
    QVERIFY(ReadFileBytes(DataFileName) != onDisk);

    // Another save without a backup: nothing more to tell.
    TypeIntoCell(form->StringGrid1, 2, 2, QStringLiteral("1"));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QTRY_VERIFY(!program.League.HasUnsavedChanges());
    // A box would have been queued behind the command: let it come.
    QCoreApplication::processEvents();
    QCOMPARE(boxes.Errors().size(), qsizetype(1));
    QCOMPARE(ReadFileBytes(QStringLiteral("qordata-backups")), QByteArray("notes"));
}

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    BackupBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "backupbox_test.moc"
