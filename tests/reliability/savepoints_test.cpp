// SPDX-License-Identifier: GPL-3.0-or-later
// Every save point under a save that really fails: a folder that cannot be written, or
// a full disk. Each shows the error box, stops the command at the save, keeps what was
// typed in memory and on screen, leaves the file as it was, and the next save, once
// the fault is gone, writes everything.
#include "Driving.h"
#include "Unprivileged.h"
#include "WorkFolder.h"
#include "programfixture.h"

#include "application.h"
#include "bitbtn.h"
#include "edit.h"
#include "listbox.h"
#include "qordeclar.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"
#include "stringgrid.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <sys/resource.h>

using namespace qordeclar;

namespace {

// The program file's name: its first character kept as it is, the rest in lower case.
const QString Title = QStringLiteral("reliability_savepoints_tests");
const QString EndUnsaved = QStringLiteral("Afsluiten zonder opslaan?");

enum class Fault { ReadOnlyFolder, FullDisk };

// A fault that is really there while the object lives.
class FailingSave {
public:
    FailingSave(Fault fault, const WorkFolder& folder) : Fault_(fault), Folder_(folder) {
        if (Fault_ == Fault::ReadOnlyFolder) {
            Folder_.SetWritable(false);
            // The file itself may still be written in place, after a backup in the user's
            // state folder: there is none to be had either, so the save must fail.
            ::setenv("XDG_STATE_HOME", "/dev/null/state", 1);
        } else {
            // The new image cannot grow past 4,096 bytes: the write stops with EFBIG, and
            // the program, which ignores SIGXFSZ, reports it.
            ::getrlimit(RLIMIT_FSIZE, &Previous_);
            const rlimit small{4096, Previous_.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
    }
    ~FailingSave() {
        if (Fault_ == Fault::ReadOnlyFolder) {
            Folder_.SetWritable(true);
            ::unsetenv("XDG_STATE_HOME");
        } else {
            ::setrlimit(RLIMIT_FSIZE, &Previous_);
        }
    }
    FailingSave(const FailingSave&) = delete;
    FailingSave& operator=(const FailingSave&) = delete;

private:
    Fault Fault_;
    const WorkFolder& Folder_;
    rlimit Previous_{};
};

QString MessageFor(Fault fault) {
    // The limit lets the first 4,096 bytes in: part of the image stored, the rest refused.
    return fault == Fault::ReadOnlyFolder ? QStringLiteral("File access denied.")
                                          : QStringLiteral("Disk full.");
}

// The ranking as nine columns of texts, to see whether a command touched it.
std::vector<std::string> RankingTexts(const TLeague& league) {
    const TRankingTable& t = league.RankingTable;
    std::vector<std::string> texts;
    for (const TRankColumn* column :
         {&t.RankName, &t.RankGames, &t.RankWhite, &t.RankBlack, &t.RankWon, &t.RankDrawn,
          &t.RankLost, &t.RankPoints, &t.RankAverage}) {
        texts.insert(texts.end(), column->Entries.begin(), column->Entries.end());
    }
    return texts;
}

enum class SavePoint { Calculate, PrintRanking, PrintMatrix, ClearAll, SaveAndStop, Close, Reload };

// Raises a save point as the user does.
void Raise(SavePoint point, TProgram& program) {
    TForm1* form = program.Form1;
    switch (point) {
    case SavePoint::Calculate:
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        break;
    case SavePoint::PrintRanking:
        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
        break;
    case SavePoint::PrintMatrix:
        QTest::mouseClick(form->BitBtn5, Qt::LeftButton);
        break;
    case SavePoint::ClearAll:
        QTest::mouseClick(form->BitBtn6, Qt::LeftButton);
        break;
    case SavePoint::SaveAndStop:
        QTest::mouseClick(form->BitBtn4, Qt::LeftButton);
        break;
    case SavePoint::Close:
        form->close();
        break;
    case SavePoint::Reload:
        // Into the open matrix window and back into the main window.
        program.Form2->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == program.Form2);
        form->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == form || QApplication::activeModalWidget());
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(SavePoint)

class SavePointsTest : public QObject {
    Q_OBJECT

private slots:
    void failingSave_data();
    void failingSave();
};

void SavePointsTest::failingSave_data() {
    QTest::addColumn<SavePoint>("point");
    QTest::addColumn<Fault>("fault");
    const struct {
        const char* name;
        SavePoint point;
    } points[] = {
        {"Berekenen", SavePoint::Calculate},        {"Printen ranglijst", SavePoint::PrintRanking},
        {"Printen matrix", SavePoint::PrintMatrix}, {"Wis alle uitslagen", SavePoint::ClearAll},
        {"Bewaar + stop", SavePoint::SaveAndStop},  {"closing the main window", SavePoint::Close},
        {"save before a reload", SavePoint::Reload}};
    for (const auto& p : points) {
        QTest::addRow("%s, read-only folder", p.name) << p.point << Fault::ReadOnlyFolder;
        QTest::addRow("%s, full disk", p.name) << p.point << Fault::FullDisk;
    }
}

void SavePointsTest::failingSave() {
    QFETCH(SavePoint, point);
    QFETCH(Fault, fault);
    WorkFolder folder;
    QVERIFY(folder.Valid());
    const QByteArray onDisk = ImageBytes(FivePlayersWithStrayBytes());
    QVERIFY(WriteFileBytes(DataFileName, onDisk));

    TProgram program(TInFolder{folder.Path()});
    // "Ja" to clearing the results; "Nee" to ending without saving after a failed save at
    // an ending, since the user stays to put the fault right.
    TBoxAnswerer boxes([](QMessageBox& box) {
        TBoxAnswerer::Press(box.text() == EndUnsaved ? QStringLiteral("Nee")
                                                     : QStringLiteral("Ja"))(box);
    });
    QVERIFY(program.Start());
    QVERIFY(boxes.Seen.isEmpty());
    TLeague& league = program.League;
    TForm1* form = program.Form1;

    // What each save point needs before: a ranking to keep, an open report window.
    if (point == SavePoint::Calculate) {
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    }
    if (point == SavePoint::Reload) {
        QTest::mouseClick(form->BitBtn5, Qt::LeftButton);
        QTRY_VERIFY(QApplication::activeWindow() == program.Form2);
        form->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == form);
    }
    QVERIFY(boxes.Seen.isEmpty());
    const std::vector<std::string> ranking = RankingTexts(league);

    // Typed since the last save: a name and a result against player 2.
    program.SpinTo(2);
    QCOMPARE(league.SelectedPlayer, 2);
    TypeName(form, QStringLiteral("Bram van Dijk"));
    TypeIntoCell(form->StringGrid1, 1, 5, QStringLiteral("3"));
    TLeagueRecord typed = FivePlayersWithStrayBytes();
    typed.SetName(2, "Bram van Dijk");
    typed.SetResult(5, 2, 1, Won);
    typed.SetResult(2, 5, 4, Lost);
    QVERIFY(league.LeagueRecord == typed);
    // "Wis alle uitslagen" empties the results in memory before it saves.
    TLeagueRecord afterCommand = typed;
    if (point == SavePoint::ClearAll) {
        for (int p = 1; p <= MaxPlayers; ++p)
            for (int o = 1; o <= MaxPlayers; ++o)
                for (int g = 1; g <= GamesPerPair; ++g)
                    afterCommand.SetResult(p, o, g, NotPlayed);
    }

    {
        FailingSave failing(fault, folder);
        Raise(point, program);
        QTRY_COMPARE(boxes.Errors().size(), qsizetype(1));
    }
    const TBoxSeen error = boxes.Errors().front();
    QCOMPARE(error.Text, MessageFor(fault));
    QCOMPARE(error.Title, Title);
    QCOMPARE(error.Buttons, QStringList{QStringLiteral("OK")});
    if (point == SavePoint::ClearAll) {
        QCOMPARE(boxes.Seen.size(), qsizetype(2));
        QCOMPARE(boxes.Seen.front().Text, QStringLiteral("Alle uitslagen wissen?"));
        QCOMPARE(boxes.Seen.front().Title, Title);
    } else if (point == SavePoint::SaveAndStop || point == SavePoint::Close) {
        QTRY_COMPARE(boxes.Seen.size(), qsizetype(2));
        QCOMPARE(boxes.Seen.back().Text, EndUnsaved);
        QCOMPARE(boxes.Seen.back().Title, Title);
    } else {
        QCOMPARE(boxes.Seen.size(), qsizetype(1));
    }

    // The command stopped at its save; the window is open with what was typed.
    QVERIFY(!program.Application->Terminated());
    QVERIFY(form->isVisible());
    QCOMPARE(league.SelectedPlayer, 2);
    QVERIFY(league.LeagueRecord == afterCommand);
    QCOMPARE(form->Edit1->Text(), QStringLiteral("Bram van Dijk"));
    QCOMPARE(form->Edit2->Text(), QStringLiteral("2"));
    QCOMPARE(form->StringGrid1->Cell(1, 5), QStringLiteral("3"));
    QCOMPARE(form->StringGrid1->Cell(0, 2), QStringLiteral("Bram van Dijk"));
    QVERIFY(RankingTexts(league) == ranking);
    if (point == SavePoint::PrintRanking) {
        QVERIFY(!program.Form3->isVisible());
        QCOMPARE(program.Form3->ListBox1->Count(), 0);
    }
    if (point == SavePoint::PrintMatrix) {
        QVERIFY(!program.Form2->isVisible());
    }
    // The file is the league as it was, and no half-made file stays beside it.
    QCOMPARE(ReadFileBytes(DataFileName), onDisk);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QString::fromLatin1(DataFileName)});

    // The fault is gone: the same command saves everything.
    boxes.Seen.clear();
    if (point == SavePoint::Reload) {
        Raise(point, program);
        QTRY_COMPARE(league.SelectedPlayer, 1);
        QCOMPARE(form->Edit2->Text(), QStringLiteral("1"));
        QCOMPARE(form->StringGrid1->Cell(0, 2), QStringLiteral("Bram van Dijk"));
    } else {
        Raise(point, program);
    }
    QVERIFY(boxes.Errors().empty());
    QCOMPARE(ReadFileBytes(DataFileName), ImageBytes(afterCommand));
    QVERIFY(league.LeagueRecord == afterCommand);
    // Beside it, the league as it was before this save.
    const QString backups = QStringLiteral("qordata-backups");
    QCOMPARE(FolderEntries(folder.Path()),
             (QStringList{backups, QString::fromLatin1(DataFileName)}));
    const QStringList kept = FolderEntries(backups);
    QCOMPARE(kept.size(), qsizetype(1));
    QCOMPARE(ReadFileBytes(backups + u'/' + kept.front()), onDisk);
    const bool ends = point == SavePoint::SaveAndStop || point == SavePoint::Close;
    QCOMPARE(program.Application->Terminated(), ends);
    if (point == SavePoint::PrintRanking) {
        QVERIFY(program.Form3->isVisible());
    }
    if (point == SavePoint::PrintMatrix) {
        QVERIFY(program.Form2->isVisible());
    }
    if (point == SavePoint::Calculate) {
        // The new name and the third game of player 2 are in the ranking now.
        const TRankingTable& t = league.RankingTable;
        int row = 1;
        while (row < MaxPlayers && t.RankName[row] != "Bram van Dijk")
            ++row;
        QCOMPARE(t.RankName[row], std::string("Bram van Dijk"));
        QCOMPARE(t.RankGames[row], std::string(" 3"));
    }
}

int main(int argc, char** argv) {
    return RunUnprivilegedWhenRoot([&] {
        QApplication qt(argc, argv);
        SavePointsTest test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "savepoints_test.moc"
