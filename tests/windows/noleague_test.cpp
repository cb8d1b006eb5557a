// SPDX-License-Identifier: GPL-3.0-or-later
// While no league is held (the file could not be opened or read at start), each command
// that would save shows the error box again with the error of the failed open or load,
// and the file stays as it was; closing the window or "Bewaar + stop" ends the program
// without a box.
#include "programfixture.h"

#include "bitbtn.h"
#include "edit.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"
#include "stringgrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace qordeclar;

namespace {

struct TUnreadable {
    const char* Name;
    bool Folder; // "qordata.dat" is a folder rather than a short file
    const char* Error;
};

const TUnreadable Unreadable[] = {
    {"short file", false, "Read beyond end of file."},
    {"a folder", true, "File access denied."},
};

// A program started on the unreadable file, its one error box already answered.
struct TWithoutLeague {
    explicit TWithoutLeague(const TUnreadable& file)
        : Program(file.Folder ? std::nullopt : std::optional<QByteArray>(QByteArray(100, 'x'))),
          Boxes(TBoxAnswerer::Press(QStringLiteral("Ja"))) {
        if (file.Folder) {
            QDir().mkdir(Program.DataPath());
        }
    }
    TProgram Program;
    TBoxAnswerer Boxes;
};

} // namespace

class NoLeagueTest : public QObject {
    Q_OBJECT
private slots:
    void commandsRepeatTheError_data();
    void commandsRepeatTheError();
    void endingNeedsNoBox_data();
    void endingNeedsNoBox();
    void viewKeepsItsEmptyCells_data();
    void viewKeepsItsEmptyCells();
};

void NoLeagueTest::commandsRepeatTheError_data() {
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("command");
    for (std::size_t f = 0; f < std::size(Unreadable); ++f) {
        for (const char* command :
             {"Berekenen", "Printen ranglijst", "Printen matrix", "Wis alle uitslagen"}) {
            QTest::addRow("%s, %s", Unreadable[f].Name, command) << int(f) << command;
        }
    }
}

void NoLeagueTest::commandsRepeatTheError() {
    QFETCH(int, file);
    QFETCH(QString, command);
    const TUnreadable& unreadable = Unreadable[file];
    TWithoutLeague started(unreadable);
    TProgram& program = started.Program;
    QVERIFY(program.Start());
    QTRY_COMPARE(started.Boxes.Errors().size(), qsizetype(1));
    QCOMPARE(started.Boxes.Errors().front().Text, QString::fromLatin1(unreadable.Error));
    const QByteArray before = program.FileBytes();
    started.Boxes.Seen.clear();

    TForm1* form = program.Form1;
    TBitBtn* button = command == "Berekenen"           ? form->BitBtn1
                      : command == "Printen ranglijst" ? form->BitBtn2
                      : command == "Printen matrix"    ? form->BitBtn5
                                                       : form->BitBtn6;
    for (int time = 1; time <= 2; ++time) {
        TProgram::Click(button);
        QTRY_COMPARE(started.Boxes.Errors().size(), qsizetype(time));
        const TBoxSeen error = started.Boxes.Errors().back();
        QCOMPARE(error.Text, QString::fromLatin1(unreadable.Error));
        QCOMPARE(error.Title, program.Application->Title());
        QCOMPARE(error.Buttons.size(), qsizetype(1));
    }
    // No question before the error: there is nothing the answer could clear.
    QCOMPARE(started.Boxes.Seen.size(), qsizetype(2));
    QVERIFY(!program.Form2->isVisible());
    QVERIFY(!program.Form3->isVisible());
    QCOMPARE(QFileInfo(program.DataPath()).isDir(), unreadable.Folder);
    QCOMPARE(program.FileBytes(), before);
}

void NoLeagueTest::endingNeedsNoBox_data() {
    QTest::addColumn<int>("file");
    QTest::addColumn<bool>("closeBox"); // else "Bewaar + stop"
    for (std::size_t f = 0; f < std::size(Unreadable); ++f) {
        QTest::addRow("%s, close box", Unreadable[f].Name) << int(f) << true;
        QTest::addRow("%s, Bewaar + stop", Unreadable[f].Name) << int(f) << false;
    }
}

void NoLeagueTest::endingNeedsNoBox() {
    QFETCH(int, file);
    QFETCH(bool, closeBox);
    TWithoutLeague started(Unreadable[file]);
    TProgram& program = started.Program;
    QVERIFY(program.Start());
    QTRY_COMPARE(started.Boxes.Seen.size(), qsizetype(1));
    const QByteArray before = program.FileBytes();
    if (closeBox) {
        program.Form1->close();
    } else {
        TProgram::Click(program.Form1->BitBtn4);
    }
    QVERIFY(program.Application->Terminated());
    QCOMPARE(started.Boxes.Seen.size(), qsizetype(1));
    QCOMPARE(program.FileBytes(), before);
}

void NoLeagueTest::viewKeepsItsEmptyCells_data() {
    QTest::addColumn<int>("file");
    for (std::size_t f = 0; f < std::size(Unreadable); ++f) {
        QTest::addRow("%s", Unreadable[f].Name) << int(f);
    }
}

// The failed first activation writes the headers and shows no player: names, results and
// the "X" of player 1 stay away, in the main window and in the matrix.
void NoLeagueTest::viewKeepsItsEmptyCells() {
    QFETCH(int, file);
    TWithoutLeague started(Unreadable[file]);
    TProgram& program = started.Program;
    QVERIFY(program.Start());
    QTRY_COMPARE(started.Boxes.Errors().size(), qsizetype(1));

    const TForm1* form = program.Form1;
    for (int c = 1; c <= GamesPerPair; ++c) {
        QCOMPARE(form->StringGrid1->Cell(c, 0), c <= 3 ? QStringLiteral("W") : QStringLiteral("Z"));
    }
    for (int r = 1; r <= MaxPlayers; ++r) {
        for (int c = 0; c <= GamesPerPair; ++c) {
            QVERIFY2(form->StringGrid1->Cell(c, r).isEmpty(),
                     qPrintable(QStringLiteral("column %1, row %2: \"%3\"")
                                    .arg(c)
                                    .arg(r)
                                    .arg(form->StringGrid1->Cell(c, r))));
        }
        for (const TStringGrid* grid : {program.Form2->StringGrid1, program.Form2->StringGrid2}) {
            for (int c = 0; c < grid->ColCount(); ++c) {
                QVERIFY(grid->Cell(c, r).isEmpty());
            }
        }
    }
    QCOMPARE(program.Form2->StringGrid1->Cell(1, 0), QStringLiteral("w"));
    QVERIFY(form->Edit1->Text().isEmpty());
    QCOMPARE(form->Edit2->Text(), QStringLiteral("1"));
}

QTEST_MAIN(NoLeagueTest)
#include "noleague_test.moc"
