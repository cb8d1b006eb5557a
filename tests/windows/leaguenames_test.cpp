// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program finds its league besides "qordata.dat" itself: a league copied from an
// old computer as QORDATA.DAT is taken under the right name and the user is told once;
// several such names are the user's choice, named in the box, and nothing is made; a
// league folder moved while the program runs is saved where it now is, and the user is
// told once where that is.
#include "Driving.h"
#include "WorkFolder.h"
#include "programfixture.h"

#include "bitbtn.h"
#include "edit.h"
#include "qordeclar.h"
#include "qorunit1.h"
#include "qorunit3.h"
#include "stringgrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

using namespace qordeclar;

class LeagueNamesTest : public QObject {
    Q_OBJECT

private slots:
    void leagueInOtherCapitalsIsTaken_data();
    void leagueInOtherCapitalsIsTaken();
    void leagueInOtherCapitalsIsTakenOnce();
    void severalInOtherCapitalsAreNamedAndNothingIsMade();
    void movedFolderIsToldOnce();
};

namespace {

TLeagueRecord Named(const std::string& name) {
    TLeagueRecord record = NothingPlayed();
    record.SetName(1, name);
    return record;
}

} // namespace

void LeagueNamesTest::leagueInOtherCapitalsIsTaken_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("all capitals") << "QORDATA.DAT";
    QTest::newRow("first capitals") << "Qordata.Dat";
}

void LeagueNamesTest::leagueInOtherCapitalsIsTaken() {
    QFETCH(QString, name);
    WorkFolder folder;
    QVERIFY(folder.Valid());
    const QByteArray old = ImageBytes(Named("Ingrid"));
    QVERIFY(WriteFileBytes(name, old));
    // Not leagues as the program takes one: a link, and a file of two names.
    QVERIFY(WriteFileBytes("elsewhere.dat", ImageBytes(Named("Link"))));
    QVERIFY(QFile::link("elsewhere.dat", "qordata.DAT"));
    QVERIFY(WriteFileBytes("twice.dat", ImageBytes(Named("Twice"))));
    QCOMPARE(::link("twice.dat", "QORdata.dat"), 0);

    TProgram program(TInFolder{folder.Path()});
    TBoxAnswerer boxes(TBoxAnswerer::Press(QStringLiteral("OK")));
    QVERIFY(program.Start());
    QTRY_COMPARE(boxes.Seen.size(), qsizetype(1));
    QCOMPARE(boxes.Seen.front().Text,
             QStringLiteral("De competitie %1 is hernoemd naar qordata.dat.").arg(name));
    QCOMPARE(program.Form1->Edit1->Text(), QStringLiteral("Ingrid"));
    QCOMPARE(ReadFileBytes(DataFileName), old);
    QCOMPARE(
        FolderEntries(folder.Path()),
        (QStringList{"QORdata.dat", "elsewhere.dat", "qordata.DAT", "qordata.dat", "twice.dat"}));
}

// Once: the next start finds the league under its own name.
void LeagueNamesTest::leagueInOtherCapitalsIsTakenOnce() {
    WorkFolder folder;
    QVERIFY(folder.Valid());
    QVERIFY(WriteFileBytes("QORDATA.DAT", ImageBytes(Named("Ingrid"))));
    TBoxAnswerer boxes(TBoxAnswerer::Press(QStringLiteral("OK")));
    for (int start = 0; start < 2; ++start) {
        TProgram program(TInFolder{folder.Path()});
        QVERIFY(program.Start());
        QTRY_COMPARE(program.Form1->Edit1->Text(), QStringLiteral("Ingrid"));
        QCoreApplication::processEvents();
    }
    QCOMPARE(boxes.Seen.size(), qsizetype(1));
    QCOMPARE(FolderEntries(folder.Path()), QStringList{"qordata.dat"});
}

void LeagueNamesTest::severalInOtherCapitalsAreNamedAndNothingIsMade() {
    WorkFolder folder;
    QVERIFY(folder.Valid());
    QVERIFY(WriteFileBytes("QORDATA.DAT", ImageBytes(Named("Oud"))));
    QVERIFY(WriteFileBytes("Qordata.dat", ImageBytes(Named("Nieuw"))));

    TProgram program(TInFolder{folder.Path()});
    TBoxAnswerer boxes(TBoxAnswerer::Press(QStringLiteral("OK")));
    QVERIFY(program.Start());
    QTRY_COMPARE(boxes.Errors().size(), qsizetype(1));
    QCOMPARE(boxes.Errors().front().Text,
             QStringLiteral("File not found. Er is geen qordata.dat, maar wel QORDATA.DAT en "
                            "Qordata.dat. Hernoem de competitie die u wilt gebruiken naar "
                            "qordata.dat."));
    QCOMPARE(FolderEntries(folder.Path()), (QStringList{"QORDATA.DAT", "Qordata.dat"}));
    QVERIFY(!program.League.Storage.HoldsLeague);
}

void LeagueNamesTest::movedFolderIsToldOnce() {
    WorkFolder folder;
    QVERIFY(folder.Valid());
    QVERIFY(QDir(folder.Path()).mkdir("club"));
    const QString club = folder.Path() + "/club";
    QVERIFY(WriteFileBytes(club + "/qordata.dat", ImageBytes(Named("Ingrid"))));

    TProgram program(TInFolder{club});
    TBoxAnswerer boxes(TBoxAnswerer::Press(QStringLiteral("OK")));
    QVERIFY(program.Start());
    const QString moved = folder.Path() + "/club 2027";
    QVERIFY(QDir().rename(club, moved));

    TypeIntoCell(program.Form1->StringGrid1, 1, 2, QStringLiteral("3"));
    QTest::mouseClick(program.Form1->BitBtn1, Qt::LeftButton); // "Berekenen" saves
    QTRY_COMPARE(boxes.Seen.size(), qsizetype(1));
    char here[4096] = {};
    QVERIFY(::getcwd(here, sizeof here) != nullptr);
    QCOMPARE(boxes.Seen.front().Text,
             QStringLiteral("De competitiemap is verplaatst naar \"%1\"; de competitie wordt daar "
                            "bewaard.")
                 .arg(QString::fromUtf8(here)));
    QVERIFY(QString::fromUtf8(here).endsWith("/club 2027"));
    QCOMPARE(ReadFileBytes(moved + "/qordata.dat"), ImageBytes(program.League.LeagueRecord));

    // Told once: the next save in the same place adds nothing.
    TypeIntoCell(program.Form1->StringGrid1, 2, 2, QStringLiteral("1"));
    QTest::mouseClick(program.Form1->BitBtn1, Qt::LeftButton);
    QTRY_VERIFY(!program.League.HasUnsavedChanges());
    QCoreApplication::processEvents();
    QCOMPARE(boxes.Seen.size(), qsizetype(1));
    QVERIFY(!QFileInfo::exists(club));
}

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    LeagueNamesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "leaguenames_test.moc"
