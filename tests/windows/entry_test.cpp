// SPDX-License-Identifier: GPL-3.0-or-later
// Result and name entry by real keys and clicks: the result scan's table of texts, the
// grid's editing rules and its edit event, the name field and the spinner.
#include "programfixture.h"

#include "bitbtn.h"
#include "edit.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "stringgrid.h"
#include "updown.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace qordeclar;

namespace {

// Player 3 is shown; every cell under test starts as a draw of player 5 against him.
constexpr int Shown = 3;
// Also the opponent's number: row n of the grid holds the results of player n against the player
// shown.
constexpr int Row = 5;

// Filled by the handler that CountEditEvents installs; Count and the number of texts grow
// together, one for each event.
struct TEditEvents {
    int Count = 0;
    QStringList CellTexts; // what the edited cell held when the event came
};

// Takes the place of the grid's edit handler, so it has to call the form's StringGrid1SetEditText
// itself; without that call typing would no longer reach the record. The cell's text is noted
// first, which shows that the grid has already taken the change when the event comes.
void CountEditEvents(TProgram& program, TEditEvents& events) {
    TStringGrid* grid = program.Form1->StringGrid1;
    grid->OnSetEditText = [&events, &program, grid](int col, int row, const QString&) {
        ++events.Count;
        events.CellTexts << grid->Cell(col, row);
        program.Form1->StringGrid1SetEditText();
    };
}

} // namespace

// Each test builds its own TProgram, so no record, selection or open editor passes from one to the
// next. Most checks look at two places, the text on the screen and the code in the record, because
// the two may differ.
class EntryTest : public QObject {
    Q_OBJECT
private slots:
    void scan_data();
    void scan();
    void typingOneThenThree();
    void ownRowStoresNothing();
    void foreignCodeStays();
    void editEventAfterEveryChangeAndOnClose_data();
    void editEventAfterEveryChangeAndOnClose();
    void programWritesRaiseNothing();
    void openEditorTakesRewrittenText();
    void tabWrapsInsideGrid();
    void onlyDataCellsBecomeCurrent();
    void rangeOfDataCells();
    void names_data();
    void names();
    void nameFieldHasNoLengthLimit();
    void spinner_data();
    void spinner();
    void spinnerKeysInNumberField();
    void spinnerStepPaintsEachGridOnce();
    void switchWithNumberOutOfRangeKeepsPlayer();
};

// The codes are 3 for a win, 1 for a draw, 0 for a loss and 9 for not played. The mirror is the
// same game seen from the other player: 3 goes with 0, while 1 and 9 go with themselves.
void EntryTest::scan_data() {
    QTest::addColumn<QString>("typed"); // "\b" is Backspace
    QTest::addColumn<int>("rowCode");
    QTest::addColumn<int>("mirrorCode");
    QTest::newRow("3 wins") << "3" << 3 << 0;
    QTest::newRow("0 loses") << "0" << 0 << 3;
    QTest::newRow("1 draws") << "1" << 1 << 1;
    // The text is scanned after each key: "1" stores a draw, and "13" is then no result and leaves
    // that draw standing.
    QTest::newRow("13 stores nothing") << "13" << 1 << 1;
    // The 1 expected on both sides is the draw the cell started with.
    QTest::newRow("7 stores nothing") << "7" << 1 << 1;
    QTest::newRow("Backspace empties") << "\b" << 9 << 9;
    QTest::newRow("one blank: not played") << " " << 9 << 9;
    // What counts is the whole text at the end: the first blank makes the game not played, the
    // second turns it into a loss.
    QTest::newRow("two blanks lose") << "  " << 0 << 3;
    QTest::newRow("blank before digit") << " 3" << 3 << 0;
    QTest::newRow("plus sign") << "+3" << 3 << 0;
    QTest::newRow("leading zero") << "03" << 3 << 0;
    QTest::newRow("hexadecimal") << "$3" << 3 << 0;
    QTest::newRow("letter loses") << "a" << 0 << 3;
    // The "3" is stored as a win at first; the blank typed after it changes that to a loss.
    QTest::newRow("blank after digit loses") << "3 " << 0 << 3;
}

void EntryTest::scan() {
    QFETCH(QString, typed);
    QFETCH(int, rowCode);
    QFETCH(int, mirrorCode);
    // All six games are tried, each in a fresh program, as the place of the mirrored game depends
    // on the column.
    for (int col = 1; col <= 6; ++col) {
        // The draw has to stand on both sides from the start, because the rows that store nothing
        // expect to find 1 in the mirrored game too.
        TProgram program(NothingPlayedThen([col](TLeagueRecord& record) {
            Store(record, {Row, Shown, col, Drawn});
        }));
        QVERIFY(program.Start());
        program.SpinTo(Shown);
        TStringGrid* grid = program.Form1->StringGrid1;
        QCOMPARE(grid->Cell(col, Row), QStringLiteral("1"));
        TProgram::ClickCell(grid, col, Row);
        // Backspace goes through as a key press of its own; it empties the cell, where typed text
        // takes the place of the old "1".
        if (typed == "\b") {
            TProgram::Key(Qt::Key_Backspace);
        } else {
            TProgram::Type(typed);
        }
        TProgram::Key(Qt::Key_Return);
        QVERIFY(!grid->EditorOpen());
        // The grid keeps what was typed, whatever the scan made of it: "7" stays visible although
        // the record still holds 1.
        QCOMPARE(grid->Cell(col, Row), typed == "\b" ? QString() : typed);
        const TLeagueRecord& record = program.League.LeagueRecord;
        QCOMPARE(record.Result(Row, Shown, col), rowCode);
        // The opponent's half of the same game: for column 2 this is game 5, for column 1 game 4.
        QCOMPARE(record.Result(Shown, Row, MirrorGame(col)), mirrorCode);
    }
}

void EntryTest::typingOneThenThree() {
    TProgram program;
    QVERIFY(program.Start());
    program.SpinTo(Shown);
    TStringGrid* grid = program.Form1->StringGrid1;
    TProgram::ClickCell(grid, 2, Row);
    TProgram::Type("1");
    // Stored while the editor is still open; Enter is not needed for it.
    QCOMPARE(program.League.LeagueRecord.Result(Row, Shown, 2), Drawn);
    TProgram::Type("3");
    QCOMPARE(grid->Cell(2, Row), QStringLiteral("13"));
    // The cell and the record now differ: "13" on the screen, a draw in both halves of the record.
    QCOMPARE(program.League.LeagueRecord.Result(Row, Shown, 2), Drawn);
    QCOMPARE(program.League.LeagueRecord.Result(Shown, Row, 5), Drawn);
    TProgram::Key(Qt::Key_Return);
    // The next view shows what is stored.
    program.SpinTo(Shown + 1);
    // Moving to another player and back writes the cells anew from the record, which is what
    // replaces the "13".
    program.SpinTo(Shown);
    QCOMPARE(grid->Cell(2, Row), QStringLiteral("1"));
}

void EntryTest::ownRowStoresNothing() {
    TProgram program;
    QVERIFY(program.Start());
    program.SpinTo(Shown);
    // A copy of the complete image, so that a write to any byte, not just to this game, would be
    // noticed below.
    const auto before = program.League.LeagueRecord.image();
    TStringGrid* grid = program.Form1->StringGrid1;
    // The row of the player shown is the player against himself, so there is no game to store.
    TProgram::ClickCell(grid, 4, Shown);
    TProgram::Type("3");
    TProgram::Key(Qt::Key_Return);
    QCOMPARE(grid->Cell(4, Shown), QStringLiteral("3"));
    QVERIFY(program.League.LeagueRecord.image() == before);
}

void EntryTest::foreignCodeStays() {
    // Code 7 is none of the four results, but a record can hold it. It must be shown as it is and
    // must survive an entry made elsewhere in the grid.
    TProgram program(
        NothingPlayedThen([](TLeagueRecord& record) { record.SetResult(7, 1, 3, 7); }));
    QVERIFY(program.Start());
    TStringGrid* grid = program.Form1->StringGrid1;
    QCOMPARE(grid->Cell(3, 7), QStringLiteral("7"));
    TProgram::ClickCell(grid, 1, 2);
    TProgram::Type("3");
    TProgram::Key(Qt::Key_Return);
    QCOMPARE(program.League.LeagueRecord.Result(7, 1, 3), 7);
    QCOMPARE(program.League.LeagueRecord.Result(2, 1, 1), Won);
}

// Six ways to leave an open editor. The event at the close has to come the same way for each of
// them.
void EntryTest::editEventAfterEveryChangeAndOnClose_data() {
    QTest::addColumn<QString>("closeBy");
    QTest::newRow("Enter") << "enter";
    QTest::newRow("arrow key") << "arrow";
    QTest::newRow("Tab") << "tab";
    QTest::newRow("click on another cell") << "click";
    QTest::newRow("click on a fixed cell") << "fixed";
    QTest::newRow("another control") << "button";
}

void EntryTest::editEventAfterEveryChangeAndOnClose() {
    QFETCH(QString, closeBy);
    TProgram program;
    QVERIFY(program.Start());
    TEditEvents events;
    CountEditEvents(program, events);
    TStringGrid* grid = program.Form1->StringGrid1;
    TProgram::ClickCell(grid, 3, 4);
    // Selecting a cell is not an edit.
    QCOMPARE(events.Count, 0);
    TProgram::Type("ab");
    QVERIFY(grid->EditorOpen());
    // One event for each key, each with the text as it stood after that key.
    QCOMPARE(events.CellTexts, QStringList({"a", "ab"}));
    TProgram::Key(Qt::Key_Backspace);
    QCOMPARE(events.CellTexts, QStringList({"a", "ab", "a"}));
    if (closeBy == "enter") {
        TProgram::Key(Qt::Key_Return);
    } else if (closeBy == "arrow") {
        // In an open editor the down arrow ends the edit and does not just move the cursor.
        TProgram::Key(Qt::Key_Down);
    } else if (closeBy == "tab") {
        TProgram::Key(Qt::Key_Tab);
    } else if (closeBy == "click") {
        TProgram::ClickCell(grid, 1, 9);
    } else if (closeBy == "fixed") {
        // A click in column 0 closes the editor too, although that cell cannot become the current
        // one.
        TProgram::ClickCell(grid, 0, 9);
    } else {
        TProgram::Click(program.Form1->BitBtn1);
    }
    QVERIFY(!grid->EditorOpen());
    // Once more at the close, even though the text did not change.
    QCOMPARE(events.CellTexts, QStringList({"a", "ab", "a", "a"}));
    QCOMPARE(grid->Cell(3, 4), QStringLiteral("a"));
    // The last text, "a", is not a number and counts as a loss, here for player 4 against player
    // 1, who is shown after the start.
    QCOMPARE(program.League.LeagueRecord.Result(4, 1, 3), Lost);
}

void EntryTest::programWritesRaiseNothing() {
    TProgram program;
    QVERIFY(program.Start());
    TEditEvents events;
    CountEditEvents(program, events);
    // Three ways in which the program itself fills cells: a step of the spinner, a direct
    // ShowPlayer and the headers. If these raised the event, showing a player would run the code
    // that stores results.
    program.SpinTo(4);
    program.Form1->ShowPlayer(4);
    program.Form1->WriteColumnHeaders();
    QCOMPARE(events.Count, 0);
    // F2 opens the editor on the unchanged text and Enter closes it: one event.
    TProgram::ClickCell(program.Form1->StringGrid1, 1, 2);
    TProgram::Key(Qt::Key_F2);
    QVERIFY(program.Form1->StringGrid1->EditorOpen());
    QCOMPARE(events.Count, 0);
    TProgram::Key(Qt::Key_Return);
    QCOMPARE(events.Count, 1);
    // Enter on a closed cell opens it unchanged as well.
    TProgram::Key(Qt::Key_Return);
    QVERIFY(program.Form1->StringGrid1->EditorOpen());
    // Player 4 is shown and nothing has been played, so the editor opens empty.
    QCOMPARE(program.Form1->StringGrid1->Editor()->text(), QString());
}

void EntryTest::openEditorTakesRewrittenText() {
    TProgram program(NothingPlayedThen([](TLeagueRecord& record) {
        // The same game from both sides: player 2 won game 1 against player 1, which is game 4
        // lost for player 1.
        record.SetResult(2, 1, 1, Won);
        record.SetResult(1, 2, 4, Lost);
    }));
    QVERIFY(program.Start());
    TEditEvents events;
    CountEditEvents(program, events);
    TStringGrid* grid = program.Form1->StringGrid1;
    TProgram::ClickCell(grid, 1, 2);
    TProgram::Key(Qt::Key_F2);
    QCOMPARE(grid->Editor()->text(), QStringLiteral("3"));
    // The record is changed behind the open editor. Closing raises the edit event even without a
    // key press, so an editor still holding "3" would store the old win over this draw.
    program.League.LeagueRecord.SetResult(2, 1, 1, Drawn);
    program.Form1->ShowPlayer(1);
    QCOMPARE(grid->Editor()->text(), QStringLiteral("1"));
    QCOMPARE(events.Count, 0);
}

void EntryTest::tabWrapsInsideGrid() {
    TProgram program;
    QVERIFY(program.Start());
    TStringGrid* grid = program.Form1->StringGrid1;
    // Column 6, row 15 is the last data cell; Tab from there goes back to the first and Shift+Tab
    // undoes it.
    TProgram::ClickCell(grid, 6, 15);
    TProgram::Key(Qt::Key_Tab);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 1));
    TProgram::Key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(6, 15));
    TProgram::Key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(5, 15));
    // Tab goes along the row first: from the end of row 3 to the start of row 4.
    TProgram::ClickCell(grid, 6, 3);
    TProgram::Key(Qt::Key_Tab);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 4));
    // Tab stays a key of the grid and does not pass the focus to the next control.
    QCOMPARE(QApplication::focusWidget(), grid);
    // Tab out of an open editor moves on, leaving the next cell closed.
    TProgram::Type("3");
    TProgram::Key(Qt::Key_Tab);
    QVERIFY(!grid->EditorOpen());
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 4));
    QCOMPARE(QApplication::focusWidget(), grid);
}

void EntryTest::onlyDataCellsBecomeCurrent() {
    TProgram program;
    QVERIFY(program.Start());
    TStringGrid* grid = program.Form1->StringGrid1;
    TProgram::ClickCell(grid, 2, 2);
    // Clicks on the name column and on the header row, neither of which may move the current cell
    // away from (2, 2).
    TProgram::ClickCell(grid, 0, 5);
    TProgram::ClickCell(grid, 4, 0);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 2));
    // The second Left and the second Up have nowhere to go: from (2, 2) the first of each reaches
    // column 1 and row 1, where the data begins.
    TProgram::Key(Qt::Key_Left);
    TProgram::Key(Qt::Key_Left);
    TProgram::Key(Qt::Key_Up);
    TProgram::Key(Qt::Key_Up);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 1));
}

void EntryTest::rangeOfDataCells() {
    TProgram program;
    QVERIFY(program.Start());
    TStringGrid* grid = program.Form1->StringGrid1;
    TProgram::ClickCell(grid, 2, 2);
    TProgram::Key(Qt::Key_Right, Qt::ShiftModifier);
    TProgram::Key(Qt::Key_Down, Qt::ShiftModifier);
    // Left, top, width and height: a range of 2 by 2 cells from (2, 2) to (3, 3).
    QCOMPARE(grid->Selection(), QRect(2, 2, 2, 2));
    // Extending towards the fixed cells stops at the first data column and row.
    TProgram::Key(Qt::Key_Left, Qt::ShiftModifier);
    TProgram::Key(Qt::Key_Left, Qt::ShiftModifier);
    TProgram::Key(Qt::Key_Left, Qt::ShiftModifier);
    // The cursor went from column 3 to 2 and then 1, and the third key changed nothing. The range
    // began in column 2, so it now covers columns 1 and 2 of rows 2 and 3, the four cells counted
    // below.
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 3));
    QVERIFY(grid->Selection().left() >= 1 && grid->Selection().top() >= 1);
    QCOMPARE(grid->Selection().width() * grid->Selection().height(), 4);
}

// Names from the languages of Europe, typed key by key where a keyboard of the language
// has the letters one at a time, pasted otherwise: what is shown, as it is entered, is
// what the record stores, and what the next start shows.
void EntryTest::names_data() {
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("stored");
    const QString thirty = "Abcdefghij Klmnopqrst Uvwxyz12";
    // The field shows all 30 characters, while the record takes the first 25, up to "Uvw".
    QTest::newRow("30 characters") << thirty << false << thirty << thirty.left(25).toLatin1();
    QTest::newRow("empty") << "" << false << "" << QByteArray();
    // Both letters fit in one byte each: \xe9 for the e with acute and \x80 for the euro sign, so
    // nothing is replaced.
    QTest::newRow("Windows-1252 letters")
        << QStringLiteral("Ren\u00e9 \u20ac") << false << QStringLiteral("Ren\u00e9 \u20ac")
        << QByteArray("Ren\xe9 \x80");
    // Letters that Windows-1252 lacks lose their mark, already in the field and not just in the
    // record.
    QTest::newRow("Polish") << QStringLiteral("\u0141ukasz Wi\u015bniewski") << false
                            << QStringLiteral("Lukasz Wisniewski")
                            << QByteArray("Lukasz Wisniewski");
    // Decided letter by letter: the o with acute exists in Windows-1252 and stays, while its
    // neighbours become plain z, l and c.
    QTest::newRow("Polish, more letters")
        << QStringLiteral("Ma\u0142gorzata \u017b\u00f3\u0142\u0107") << false
        << QStringLiteral("Malgorzata Z\u00f3lc") << QByteArray("Malgorzata Z\xf3lc");
    QTest::newRow("Czech") << QStringLiteral("Ji\u0159\u00ed Dvo\u0159\u00e1k") << false
                           << QStringLiteral("Jir\u00ed Dvor\u00e1k")
                           << QByteArray("Jir\xed Dvor\xe1k");
    QTest::newRow("Slovak") << QStringLiteral("\u013dubom\u00edra \u010eur\u010dov\u00e1") << false
                            << QStringLiteral("Lubom\u00edra Durcov\u00e1")
                            << QByteArray("Lubom\xedra Durcov\xe1");
    // The literal is split after \x8e because the "a" that follows is a hexadecimal digit and
    // would be read as part of the escape. The Turkish and Ukrainian rows are split for the same
    // reason.
    QTest::newRow("Czech, with letters Windows-1252 has")
        << QStringLiteral("\u017daneta \u0160\u0165astn\u00e1") << false
        << QStringLiteral("\u017daneta \u0160tastn\u00e1")
        << QByteArray("\x8e"
                      "aneta \x8atastn\xe1");
    QTest::newRow("Hungarian") << QStringLiteral("Gy\u0151z\u0151 Erd\u0151s") << false
                               << QStringLiteral("Gyozo Erdos") << QByteArray("Gyozo Erdos");
    QTest::newRow("Romanian, comma below")
        << QStringLiteral("\u0218tefan \u021airiac") << false << QStringLiteral("Stefan Tiriac")
        << QByteArray("Stefan Tiriac");
    QTest::newRow("Romanian, breve")
        << QStringLiteral("Ioana N\u0103stase") << false << QStringLiteral("Ioana Nastase")
        << QByteArray("Ioana Nastase");
    QTest::newRow("Turkish") << QStringLiteral("\u00c7a\u011fr\u0131 I\u015f\u0131k") << false
                             << QStringLiteral("\u00c7agri Isik")
                             << QByteArray("\xc7"
                                           "agri Isik");
    QTest::newRow("Croatian") << QStringLiteral("\u0110ur\u0111ica \u010ca\u010di\u0107") << false
                              << QStringLiteral("Durdica Cacic") << QByteArray("Durdica Cacic");
    QTest::newRow("Latvian") << QStringLiteral("J\u0101nis B\u0113rzi\u0146\u0161") << false
                             << QStringLiteral("Janis Berzin\u0161")
                             << QByteArray("Janis Berzin\x9a");
    QTest::newRow("Lithuanian") << QStringLiteral("Jonas Valan\u010di\u016bnas") << false
                                << QStringLiteral("Jonas Valanciunas")
                                << QByteArray("Jonas Valanciunas");
    QTest::newRow("Icelandic") << QStringLiteral("\u00de\u00f3r\u00f0ur Gu\u00f0mundsd\u00f3ttir")
                               << false
                               << QStringLiteral("\u00de\u00f3r\u00f0ur Gu\u00f0mundsd\u00f3ttir")
                               << QByteArray("\xde\xf3r\xf0ur Gu\xf0mundsd\xf3ttir");
    // Accents survive where Windows-1252 has the letter: the accented omicron gives an o with
    // acute, the accented omega in the first name a plain o.
    QTest::newRow("Greek, pasted")
        << QStringLiteral(
               "\u0393\u03b9\u03ce\u03c1\u03b3\u03bf\u03c2 "
               "\u03a0\u03b1\u03c0\u03b1\u03b4\u03cc\u03c0\u03bf\u03c5\u03bb\u03bf\u03c2")
        << true << QStringLiteral("Giorgos Papad\u00f3poulos")
        << QByteArray("Giorgos Papad\xf3poulos");
    // Two gammas in a row become "ng". Typed key by key, the first one has already been turned
    // into "g" when the second arrives, and the result must still be that of a paste.
    QTest::newRow("Greek, typed as it would be pasted")
        << QStringLiteral("\u0395\u03c5\u03ac\u03b3\u03b3\u03b5\u03bb\u03bf\u03c2 "
                          "\u039d\u03af\u03ba\u03bf\u03c2")
        << false << QStringLiteral("Eu\u00e1ngelos N\u00edkos")
        << QByteArray("Eu\xe1ngelos N\xedkos");
    QTest::newRow("Russian") << QStringLiteral("\u0414\u043c\u0438\u0442\u0440\u0438\u0439 "
                                               "\u0429\u0435\u0440\u0431\u0430\u043a\u043e\u0432")
                             << false << QStringLiteral("Dmitrij Serbakov")
                             << QByteArray("Dmitrij Serbakov");
    // The capital here keeps its caron, as Windows-1252 has that letter; the similar capital in
    // the Russian row above becomes a plain S.
    QTest::newRow("Ukrainian") << QStringLiteral(
                                      "\u041e\u043b\u0435\u043a\u0441\u0430\u043d\u0434\u0440 "
                                      "\u0428\u0435\u0432\u0447\u0435\u043d\u043a\u043e")
                               << false << QStringLiteral("Oleksandr \u0160evcenko")
                               << QByteArray("Oleksandr \x8a"
                                             "evcenko");
    // The Greek text is exactly 25 characters, but three of its letters become two Latin ones
    // each, which makes 28. The limit applies to the Latin text, so the record ends at "pou".
    QTest::newRow("Greek, longer than 25 once in Latin")
        << QStringLiteral(
               "\u03a7\u03c1\u03b9\u03c3\u03c4\u03cc\u03c6\u03bf\u03c1\u03bf\u03c2 "
               "\u0398\u03b5\u03bf\u03b4\u03c9\u03c1\u03cc\u03c0\u03bf\u03c5\u03bb\u03bf\u03c2")
        << true << QStringLiteral("Christ\u00f3phoros Theodor\u00f3poulos")
        << QByteArray("Christ\xf3phoros Theodor\xf3pou");
    // Only the character itself goes: the blanks on either side of it stay, which leaves two in a
    // row. In the emoji row the blank at the end is kept as well.
    QTest::newRow("Chinese left out") << QStringLiteral("Li \u674e Wei") << false
                                      << QStringLiteral("Li  Wei") << QByteArray("Li  Wei");
    QTest::newRow("emoji left out") << QStringLiteral("Anna \U0001f600") << true
                                    << QStringLiteral("Anna ") << QByteArray("Anna ");
    QTest::newRow("Windows-1252 letters stay")
        << QStringLiteral("\u00e9 \u00eb \u00f1 \u00df \u00fe \u00f0 \u0152 \u0160 \u017d \u20ac")
        << false
        << QStringLiteral("\u00e9 \u00eb \u00f1 \u00df \u00fe \u00f0 \u0152 \u0160 \u017d \u20ac")
        << QByteArray("\xe9 \xeb \xf1 \xdf \xfe \xf0 \x8c \x8a \x8e \x80");
}

void EntryTest::names() {
    QFETCH(QString, entered);
    QFETCH(bool, pasted);
    QFETCH(QString, shown);
    QFETCH(QByteArray, stored);
    const QString storedText = QString::fromStdU32String(Win1252ToUnicode(stored.toStdString()));
    // A check on the table itself: the stored bytes of a row must be its shown text, cut to the
    // maximum length.
    QCOMPARE(storedText, shown.left(MaxNameLength));
    QByteArray saved;
    {
        // This program lives in a block of its own and is gone before the second one starts; only
        // the saved bytes are carried over.
        TProgram program(
            NothingPlayedThen([](TLeagueRecord& record) { record.SetName(2, "Oud"); }));
        QVERIFY(program.Start());
        program.SpinTo(2);
        TEdit* edit = program.Form1->Edit1;
        QCOMPARE(edit->Text(), QStringLiteral("Oud"));
        TProgram::Click(edit);
        // The focus may arrive a little after the click, so this waits for it; keys sent earlier
        // could go to another control.
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        TProgram::Key(Qt::Key_End);
        // Three presses for the three letters of "Oud". In the "empty" row this is all the input
        // there is, so it also shows that erasing a name is stored.
        for (int i = 0; i < 3; ++i) {
            TProgram::Key(Qt::Key_Backspace);
        }
        if (pasted) {
            QApplication::clipboard()->setText(entered);
            TProgram::Key(Qt::Key_V, Qt::ControlModifier);
        } else {
            TProgram::Type(entered);
        }
        QCOMPARE(edit->Text(), shown);
        QCOMPARE(QByteArray::fromStdString(program.League.LeagueRecord.Name(2)), stored);
        // The grid shows the name as stored, so for a long name it is shorter than the field.
        QCOMPARE(program.Form1->StringGrid1->Cell(0, 2), storedText);
        // A name is a length byte followed by room for 25 characters, 26 bytes together. Player 1
        // takes bytes 0 to 25, so player 2's length is at 26.
        QCOMPARE(program.League.LeagueRecord.image()[26], static_cast<std::uint8_t>(stored.size()));
        TProgram::Click(program.Form1->BitBtn1);
        // Read after BitBtn1 has saved and while the program still exists.
        saved = program.FileBytes();
    }
    // The length byte and the characters just behind it; what fills the rest of the 25 places is
    // not compared.
    QCOMPARE(saved.mid(26, 1 + stored.size()), char(stored.size()) + stored);
    TProgram restarted(saved);
    QVERIFY(restarted.Start());
    QCOMPARE(restarted.Form1->StringGrid1->Cell(0, 2), storedText);
    restarted.SpinTo(2);
    // After a restart the field too has just what was stored: the characters past the 25th do not
    // come back.
    QCOMPARE(restarted.Form1->Edit1->Text(), storedText);
}

void EntryTest::nameFieldHasNoLengthLimit() {
    TProgram program;
    QVERIFY(program.Start());
    TEdit* edit = program.Form1->Edit1;
    TProgram::Click(edit);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    // Far beyond the 25 characters a record can hold: the field has to take them all, and the cut
    // is made only on the way into the record.
    const QString text(40000, u'n');
    QApplication::clipboard()->setText(text);
    TProgram::Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->Text().size(), 40000);
    QCOMPARE(program.League.LeagueRecord.Name(1), std::string(25, 'n'));
}

void EntryTest::spinner_data() {
    QTest::addColumn<int>("from");      // the player shown
    QTest::addColumn<QString>("field"); // the text in Edit2 before the step
    QTest::addColumn<bool>("right");    // which arrow
    QTest::addColumn<int>("selected");  // the player afterwards
    QTest::addColumn<int>("clicks");    // UpDown1Click runs
    QTest::newRow("up from 1") << 1 << "1" << true << 2 << 1;
    // At either end of 1 to 15 the arrow does nothing, and the click handler does not run either.
    QTest::newRow("down at 1") << 1 << "1" << false << 1 << 0;
    QTest::newRow("up at 15") << 15 << "15" << true << 15 << 0;
    QTest::newRow("down from 15") << 15 << "15" << false << 14 << 1;
    // The step counts from the number in the field, not from the player shown: 9 and one up gives
    // 10, although player 2 was on the screen.
    QTest::newRow("from the typed number") << 2 << "9" << true << 10 << 1;
    // One up from 15 would be 16, so nothing happens: player 2 stays selected and the field keeps
    // its "15".
    QTest::newRow("typed 15, up") << 2 << "15" << true << 2 << 0;
    QTest::newRow("typed text: own position") << 4 << "abc" << true << 5 << 1;
    // 0 lies outside 1 to 15 and is ignored like text; the spinner goes down from its own
    // position, 4, to 3.
    QTest::newRow("typed 0: own position") << 4 << "0" << false << 3 << 1;
    // "$A" is read as 10, so one down selects player 9.
    QTest::newRow("typed hexadecimal") << 4 << "$A" << false << 9 << 1;
}

void EntryTest::spinner() {
    QFETCH(int, from);
    QFETCH(QString, field);
    QFETCH(bool, right);
    QFETCH(int, selected);
    QFETCH(int, clicks);
    TProgram program(NothingPlayedThen([](TLeagueRecord& record) {
        // Every player gets a different name, so the name field shows which player was really
        // selected.
        for (int p = 1; p <= 15; ++p) {
            record.SetName(p, "Speler " + std::to_string(p));
        }
    }));
    QVERIFY(program.Start());
    program.SpinTo(from);
    QCOMPARE(program.League.SelectedPlayer, from);
    int runs = 0;
    // Set only after SpinTo, so the steps taken to reach the starting player are not counted. The
    // form's own handler still has to be called, or the arrow would change no player.
    program.Form1->UpDown1->OnClick = [&] {
        ++runs;
        program.Form1->UpDown1Click();
    };
    TEdit* number = program.Form1->Edit2;
    TProgram::Click(number);
    QTRY_COMPARE(QApplication::focusWidget(), number);
    number->selectAll();
    TProgram::Type(field);
    // Typing alone must leave the text as it is, even "abc"; it gets its meaning when an arrow is
    // clicked.
    QCOMPARE(number->Text(), field);
    TUpDown* spinner = program.Form1->UpDown1;
    TProgram::Click(right ? spinner->RightButton() : spinner->LeftButton());
    QCOMPARE(runs, clicks);
    QCOMPARE(program.League.SelectedPlayer, selected);
    // A step that ran brings the number, the name and the grid into line with the new player,
    // whose own row is marked "X".
    if (clicks > 0) {
        QCOMPARE(number->Text(), QString::number(selected));
        QCOMPARE(program.Form1->Edit1->Text(), QStringLiteral("Speler %1").arg(selected));
        QCOMPARE(program.Form1->StringGrid1->Cell(1, selected), QStringLiteral("X"));
    } else {
        // Without a step the field is not corrected: it may go on showing a number other than the
        // selected player's.
        QCOMPARE(number->Text(), field);
    }
}

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
public:
    // Watches the widget from the moment it is made, so anything painted before that is not
    // counted.
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        Count += event->type() == QEvent::Paint;
        // False passes the event on, so the widget still paints itself.
        return false;
    }
};

// A whole new view (112 cells here, 1,380 in the matrix) is drawn in one paint of each
// grid, not cell by cell.
void EntryTest::spinnerStepPaintsEachGridOnce() {
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    TProgram::Click(program.Form1->BitBtn5); // "Printen matrix"
    QVERIFY(TProgram::WaitActive(program.Form2));
    // Opening the matrix made Form2 the active window, but the spinner clicked below is on Form1.
    program.Form1->activateWindow();
    QVERIFY(TProgram::WaitActive(program.Form1));
    QVERIFY(QTest::qWaitForWindowExposed(program.Form2));
    // Made only when both windows are up, to keep the paints of their opening out of the counts.
    TPaintCounter main(program.Form1->StringGrid1);
    TPaintCounter upper(program.Form2->StringGrid1);
    TPaintCounter lower(program.Form2->StringGrid2);
    // Bram's name and results change in every grid once Chantal's view replaces Anna's.
    program.League.LeagueRecord.SetName(2, "Bram J.");
    TProgram::Click(program.Form1->UpDown1->RightButton());
    QCOMPARE(program.League.SelectedPlayer, 2);
    // Waits for a first paint of each grid; the exact number is checked only after the queue has
    // been emptied.
    QTRY_VERIFY(main.Count > 0 && upper.Count > 0 && lower.Count > 0);
    // Whatever update is still pending is painted now.
    QCoreApplication::sendPostedEvents();
    // A grid drawn in several goes would have its further paints waiting here, and they would
    // raise a count above 1.
    QCoreApplication::processEvents();
    QCOMPARE(main.Count, 1);
    QCOMPARE(upper.Count, 1);
    QCOMPARE(lower.Count, 1);
}

void EntryTest::spinnerKeysInNumberField() {
    TProgram program;
    QVERIFY(program.Start());
    TProgram::Click(program.Form1->Edit2);
    QTRY_COMPARE(QApplication::focusWidget(), program.Form1->Edit2);
    // The arrow keys act as the spinner while the number field has the focus: two up from player 1
    // gives 3, one down gives 2.
    TProgram::Key(Qt::Key_Up);
    TProgram::Key(Qt::Key_Up);
    QCOMPARE(program.League.SelectedPlayer, 3);
    TProgram::Key(Qt::Key_Down);
    QCOMPARE(program.League.SelectedPlayer, 2);
    QCOMPARE(program.Form1->Edit2->Text(), QStringLiteral("2"));
}

void EntryTest::switchWithNumberOutOfRangeKeepsPlayer() {
    TProgram program;
    QVERIFY(program.Start());
    program.SpinTo(6);
    // Written by the program and followed by a direct call of the handler, as the arrows do not
    // step past 15 and would not deliver such a number.
    program.Form1->Edit2->SetText(QStringLiteral("20"));
    program.Form1->UpDown1Click();
    QCOMPARE(program.League.SelectedPlayer, 6);
    // The handler puts the number of the player still selected back into the field, so 20 does not
    // stay there.
    QCOMPARE(program.Form1->Edit2->Text(), QStringLiteral("6"));
    QCOMPARE(program.Form1->StringGrid1->Cell(1, 6), QStringLiteral("X"));
}

// Makes a QApplication before the tests run, which the widgets, the focus and the clipboard used
// here all need.
QTEST_MAIN(EntryTest)
#include "entry_test.moc"
