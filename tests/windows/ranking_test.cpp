// SPDX-License-Identifier: GPL-3.0-or-later
// The ranking window: its layout and tab order, the fill by "Printen ranglijst" from the
// ranking the last "Berekenen" left, showing in place and bringing it to the front, and
// the free lines that keep what the user typed for the whole run.
#include "programfixture.h"

#include "bitbtn.h"
#include "colors.h"
#include "edit.h"
#include "label.h"
#include "listbox.h"
#include "qorunit1.h"
#include "qorunit3.h"
#include "stringgrid.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScreen>
#include <QTest>

using namespace qordeclar;

namespace {

// The order is that of the columns from left to right, not that of the numbers: ListBox10 with the
// points (left edge 499) comes before ListBox9 with the average (left edge 538). Row() and the
// ten-text expectations below depend on it, so swapping the two here would exchange the last two
// texts of each compared row.
QList<TListBox*> Lists(TForm3* form) {
    return {form->ListBox1, form->ListBox2, form->ListBox3, form->ListBox4,  form->ListBox5,
            form->ListBox6, form->ListBox7, form->ListBox8, form->ListBox10, form->ListBox9};
}

// Row `row` (1 to 15) across the lists, in the order of the window's columns.
QStringList Row(TForm3* form, int row) {
    // Rows count from 1, as the place numbers do, while Item() counts from 0, so row 1 reads item
    // 0. The lists have no items until the ranking command has run, and the count is not checked
    // here, so callers fill the window first.
    QStringList texts;
    for (TListBox* list : Lists(form)) {
        texts << list->Item(row - 1);
    }
    return texts;
}

// `outer` has to be the frame's size, because pos() of a top-level window is the corner of its
// frame. On an 800 by 600 area starting at (0, 0) a frame of 605 by 465 gives (97, 67), the halves
// being rounded down. Adding topLeft() covers an area that does not start at the origin, such as
// one beside a panel.
QPoint Centred(const QSize& outer) {
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    return desktop.topLeft() +
           QPoint((desktop.width() - outer.width()) / 2, (desktop.height() - outer.height()) / 2);
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data first, to
// supply the rows for the test of the same name. Each test builds its own TProgram, so it starts
// from new forms and not from the window state the test before it left.
class RankingTest : public QObject {
    Q_OBJECT
private slots:
    void windowSettings();
    void layout_data();
    void layout();
    void tabOrder();
    void placeNumbersBeforeAnyCalculation();
    void rankingAfterCalculationInItsOrder();
    void resultsAfterTheLastCalculationAreNotShown();
    void hundredPointsAndMoreShowWhole();
    void pointsLineUpFromHundred_data();
    void pointsLineUpFromHundred();
    void openWindowIsRefilledInPlaceAndComesToTheFront();
    void closingHidesAndFreeLinesKeepTheirText();
};

// Looks at the form as it is built: Start() is not called and no command is given. The lists are
// still empty here, whereas the ranking command gives them 15 items each, even without a
// calculation.
void RankingTest::windowSettings() {
    TProgram program;
    TForm3* form = program.Form3;
    QCOMPARE(form->Caption(), QString("Ranglijst"));
    QCOMPARE(form->Color(), clSilver);
    // size() leaves out the window frame, so this expects an inner area of 597 by 438.
    QCOMPARE(form->size(), QSize(605 - 8, 465 - 27));
    QVERIFY(!form->isVisible());
    QCOMPARE(form->Edit1->Text(), QString("Tavenor competitiestand na speelweek"));
    for (TEdit* line : {form->Edit2, form->Edit3, form->Edit4, form->Edit5}) {
        QCOMPARE(line->Text(), QString());
    }
    for (TListBox* list : Lists(form)) {
        QCOMPARE(list->Count(), 0);
        // One comparison covers both directions: it expects true for ListBox9, the averages, and
        // false for the other nine lists.
        QCOMPARE(list->IsRightToLeft(), list == form->ListBox9);
    }
}

// Supplies 27 rows: ten labels, ten lists, five edit lines and two buttons. The text column holds
// a caption or a content; for the lists it is empty, and layout() does not read it there.
void RankingTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    const struct {
        const char* Name;
        int Left;
        int Width;
        const char* Caption;
    } labels[] = {{"Label1", 15, 11, "Nr"},     {"Label2", 42, 28, "Naam"},
                  {"Label3", 267, 22, "Aant"},  {"Label4", 310, 16, "Wit"},
                  {"Label5", 343, 27, "Zwart"}, {"Label6", 387, 22, "Gew"},
                  {"Label7", 424, 22, "Rem"},   {"Label8", 469, 18, "Verl"},
                  {"Label10", 505, 16, "Ptn"},  {"Label9", 539, 50, "Gemiddeld"}};
    // The labels end at 37 + 13 = 50, three pixels above the lists, which start at 53.
    for (const auto& l : labels) {
        QTest::newRow(l.Name) << l.Name << QRect(l.Left, 37, l.Width, 13) << l.Caption;
    }
    const struct {
        const char* Name;
        int Left;
        int Width;
    } lists[] = {{"ListBox1", 8, 25},   {"ListBox2", 37, 215}, {"ListBox3", 259, 33},
                 {"ListBox4", 299, 33}, {"ListBox5", 339, 33}, {"ListBox6", 379, 33},
                 {"ListBox7", 419, 33}, {"ListBox8", 459, 33}, {"ListBox10", 499, 33},
                 {"ListBox9", 538, 54}};
    // Fifteen items of 15 pixels, the height layout() checks, take 225 of the 241 pixels, so a
    // full ranking fits in the list's height.
    for (const auto& l : lists) {
        QTest::newRow(l.Name) << l.Name << QRect(l.Left, 53, l.Width, 241) << QString();
    }
    // The title line stands above the labels. The four free lines come below the lists, which end
    // at 53 + 241 = 294, and are 25 pixels apart: 21 for the line and 4 between.
    const int tops[] = {8, 299, 324, 349, 374};
    for (int i = 0; i < 5; ++i) {
        const QString name = QString("Edit%1").arg(i + 1);
        QTest::newRow(qPrintable(name)) << name << QRect(8, tops[i], 585, 21)
                                        << (i == 0 ? "Tavenor competitiestand na speelweek" : "");
    }
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(467, 405, 59, 25) << "Print";
    QTest::newRow("BitBtn2") << "BitBtn2" << QRect(533, 405, 59, 25) << "Terug";
}

// Runs once for each row: it finds the component by its name, checks its place, and then checks
// what belongs to its kind. The window need not be shown for this, so there is no Start().
void RankingTest::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    TProgram program;
    TForm3* form = program.Form3;
    QWidget* widget = nullptr;
    // The members by name, so that each row names the component it checks.
    const QList<std::pair<QString, QWidget*>> members{
        {"Label1", form->Label1},     {"Label2", form->Label2},       {"Label3", form->Label3},
        {"Label4", form->Label4},     {"Label5", form->Label5},       {"Label6", form->Label6},
        {"Label7", form->Label7},     {"Label8", form->Label8},       {"Label9", form->Label9},
        {"Label10", form->Label10},   {"ListBox1", form->ListBox1},   {"ListBox2", form->ListBox2},
        {"ListBox3", form->ListBox3}, {"ListBox4", form->ListBox4},   {"ListBox5", form->ListBox5},
        {"ListBox6", form->ListBox6}, {"ListBox7", form->ListBox7},   {"ListBox8", form->ListBox8},
        {"ListBox9", form->ListBox9}, {"ListBox10", form->ListBox10}, {"Edit1", form->Edit1},
        {"Edit2", form->Edit2},       {"Edit3", form->Edit3},         {"Edit4", form->Edit4},
        {"Edit5", form->Edit5},       {"BitBtn1", form->BitBtn1},     {"BitBtn2", form->BitBtn2}};
    // A name that is not in the list leaves `widget` null, and the QVERIFY below then ends the row
    // before the pointer is used.
    for (const auto& [memberName, member] : members) {
        if (memberName == name) {
            widget = member;
        }
    }
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
    // geometry() is relative to the parent, so the rectangle above is in window coordinates only
    // if the parent is the form itself.
    QCOMPARE(widget->parentWidget(), form);

    if (auto* label = dynamic_cast<TLabel*>(widget)) {
        QCOMPARE(label->Caption(), text);
        QVERIFY(!label->autoFillBackground()); // on the window's colour
        QCOMPARE(QFontInfo(label->font()).pixelSize(), 11);
    } else if (auto* list = dynamic_cast<TListBox*>(widget)) {
        QCOMPARE(list->frameShape(), QFrame::NoFrame);
        QCOMPARE(list->ItemHeight(), 15);
        // QFontInfo tells which font is really in use, where QFont only holds the request. Fixed
        // pitch matters because the figures are padded with blanks, which line up only if a blank
        // is as wide as a digit.
        const QFontInfo font(list->font());
        QVERIFY(font.fixedPitch());
        QVERIFY(font.bold());
        QCOMPARE(font.pixelSize(), 13);
    } else if (auto* line = dynamic_cast<TEdit*>(widget)) {
        QCOMPARE(line->Text(), text);
        QVERIFY(!line->hasFrame());
        QCOMPARE(QFontInfo(line->font()).pixelSize(), 13);
        QVERIFY(!QFontInfo(line->font()).bold());
    } else if (auto* button = dynamic_cast<TBitBtn*>(widget)) {
        QCOMPARE(button->Caption(), text);
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->iconSize(), QSize(16, 16));
    } else {
        // A component of another kind fails here; without this branch its row would pass with only
        // the place checked.
        QFAIL("unexpected component kind");
    }
}

void RankingTest::tabOrder() {
    TProgram program;
    QVERIFY(program.Start());
    TForm3* form = program.Form3;
    // The window has to be open and active before the focus can be followed, as
    // QApplication::focusWidget() looks at the active window.
    TProgram::Click(program.Form1->BitBtn2);
    QVERIFY(TProgram::WaitActive(form));
    form->ListBox1->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), form->ListBox1);
    // Tab follows the numbers of the lists, so ListBox9 comes before ListBox10, the reverse of
    // their places on the screen. ListBox1 at the end shows that the round of 17 stops closes.
    const QList<QWidget*> order{form->ListBox2,  form->ListBox3, form->ListBox4, form->ListBox5,
                                form->ListBox6,  form->ListBox7, form->ListBox8, form->ListBox9,
                                form->ListBox10, form->BitBtn1,  form->BitBtn2,  form->Edit1,
                                form->Edit2,     form->Edit3,    form->Edit4,    form->Edit5,
                                form->ListBox1};
    for (QWidget* next : order) {
        TProgram::Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void RankingTest::placeNumbersBeforeAnyCalculation() {
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    TProgram::Click(program.Form1->BitBtn2); // "Printen ranglijst"
    QVERIFY(program.Form3->isVisible());
    for (TListBox* list : Lists(program.Form3)) {
        QCOMPARE(list->Count(), 15);
    }
    const QStringList numbers{" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8",
                              " 9", "10", "11", "12", "13", "14", "15"};
    for (int row = 1; row <= 15; ++row) {
        // Ten empty texts, of which only the first is filled in: without a calculation a row has
        // its place number, padded to two characters, and nothing else.
        QStringList expected(10, QString());
        expected[0] = numbers[row - 1];
        QCOMPARE(Row(program.Form3, row), expected);
    }
}

void RankingTest::rankingAfterCalculationInItsOrder() {
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    TProgram::Click(program.Form1->BitBtn1); // "Berekenen"
    TProgram::Click(program.Form1->BitBtn2); // "Printen ranglijst"
    TForm3* form = program.Form3;
    // Nr, Naam, Aant, Wit, Zwart, Gew, Rem, Verl, Ptn, Gemiddeld: best average first.
    QCOMPARE(Row(form, 1),
             QStringList({" 1", "Bram Jansen", " 6", " 3", " 3", " 6", " 0", " 0", "18", "3000"}));
    // Chantal and Anna both have 3 points, so the average decides. It is points per game times
    // 1000: 3 points from 3 games give 1000, 3 from 9 give 333, padded to four characters.
    QCOMPARE(Row(form, 2), QStringList({" 2", "Chantal Bakker", " 3", " 0", " 3", " 0", " 3", " 0",
                                        " 3", "1000"}));
    QCOMPARE(Row(form, 3), QStringList({" 3", "Anna de Vries", " 9", " 6", " 3", " 0", " 3", " 6",
                                        " 3", " 333"}));
    for (int row = 4; row <= 15; ++row) {
        // mid(1) skips the place number, which is shown for the unused places too.
        QCOMPARE(Row(form, row).mid(1), QStringList(9, QString()));
    }
}

void RankingTest::resultsAfterTheLastCalculationAreNotShown() {
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    TForm1* main = program.Form1;
    TProgram::Click(main->BitBtn1); // "Berekenen"
    // Player 1 shown: Chantal (row 3) now also wins her first game with White against
    // Anna.
    TProgram::ClickCell(main->StringGrid1, 1, 3);
    TProgram::Type("3");
    // Proves that the typed result reached the record, so that the unchanged row below cannot come
    // from a lost key press.
    QCOMPARE(program.League.LeagueRecord.Result(3, 1, 1), Won);
    TProgram::Click(main->BitBtn2); // "Printen ranglijst", no "Berekenen" in between
    // With the new win counted, this row would show 4 games, 1 of them with White, 6 points and an
    // average of 1500.
    QCOMPARE(Row(program.Form3, 2), QStringList({" 2", "Chantal Bakker", " 3", " 0", " 3", " 0",
                                                 " 3", " 0", " 3", "1000"}));
}

// 84 games won: 252 points, shown whole and within the points column.
void RankingTest::hundredPointsAndMoreShowWhole() {
    TProgram program(NothingPlayedThen([](TLeagueRecord& record) {
        record.SetName(1, "Winnaar");
        // The 14 opponents times 6 games make 84 wins, half of them with each colour, and at 3
        // points a win that is 252.
        for (int o = 2; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                Store(record, {1, o, g, Won});
            }
        }
    }));
    QVERIFY(program.Start());
    TProgram::Click(program.Form1->BitBtn1);
    TProgram::Click(program.Form1->BitBtn2);
    TForm3* form = program.Form3;
    QCOMPARE(Row(form, 1),
             QStringList({" 1", "Winnaar", "84", "42", "42", "84", " 0", " 0", "252", "3000"}));
    const QFontMetrics metrics(form->ListBox10->font());
    QVERIFY(2 + metrics.horizontalAdvance("252") <= form->ListBox10->width());
}

// The highest total sets the width of the column. With 6 wins against each of 14 opponents player
// 1 has 252 points, and the others are padded to three characters; with 1 win against each it is
// 42, and two characters are enough.
void RankingTest::pointsLineUpFromHundred_data() {
    QTest::addColumn<int>("topWins"); // games player 1 won against each of the others
    QTest::addColumn<QStringList>("points");
    const QStringList padded = QStringList({"252", " 18"}) + QStringList(13, "  0");
    QTest::newRow("252 points") << 6 << padded;
    const QStringList plain = QStringList({"42", "18"}) + QStringList(13, " 0");
    QTest::newRow("42 points") << 1 << plain;
}

void RankingTest::pointsLineUpFromHundred() {
    QFETCH(int, topWins);
    QFETCH(QStringList, points);
    TProgram program(NothingPlayedThen([topWins](TLeagueRecord& record) {
        for (int o = 2; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= topWins; ++g) {
                Store(record, {1, o, g, Won});
            }
        }
        // Player 2 also beats player 3 six times: 18 points.
        for (int g = 1; g <= GamesPerPair; ++g) {
            Store(record, {2, 3, g, Won});
        }
    }));
    QVERIFY(program.Start());
    TProgram::Click(program.Form1->BitBtn1);
    TProgram::Click(program.Form1->BitBtn2);
    TForm3* form = program.Form3;
    QStringList shown;
    for (int i = 0; i < form->ListBox10->Count(); ++i) {
        shown << form->ListBox10->Item(i);
    }
    QCOMPARE(shown, points);
}

void RankingTest::openWindowIsRefilledInPlaceAndComesToTheFront() {
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    TForm1* main = program.Form1;
    TForm3* form = program.Form3;
    TProgram::Click(main->BitBtn2);
    QVERIFY(TProgram::WaitActive(form));
    // Centred with the frame the platform draws.
    QCOMPARE(form->pos(), Centred(form->frameGeometry().size()));
    form->move(40, 50); // where the user puts it

    // Back in the main window (which reloads), then a calculation and the command again
    // while the ranking window stays open.
    main->activateWindow();
    // The main window has to be active again first, so that the later wait for the ranking window
    // shows that the command brought it forward.
    QVERIFY(TProgram::WaitActive(main));
    TProgram::Click(main->BitBtn1);
    TProgram::Click(main->BitBtn2);
    QVERIFY(TProgram::WaitActive(form));
    QCOMPARE(form->pos(), QPoint(40, 50));
    // A count of 15 shows that the second fill replaced the items; adding to them would give 30.
    // The first fill came before any calculation, so the name below can only come from the second.
    QCOMPARE(form->ListBox2->Count(), 15);
    QCOMPARE(form->ListBox2->Item(0), QString("Bram Jansen"));
}

void RankingTest::closingHidesAndFreeLinesKeepTheirText() {
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    TForm1* main = program.Form1;
    TForm3* form = program.Form3;
    TProgram::Click(main->BitBtn1);
    TProgram::Click(main->BitBtn2);
    QVERIFY(TProgram::WaitActive(form));

    // The user adds a week number to the title and a remark on the second free line.
    TProgram::Click(form->Edit1);
    // End puts the cursor behind the title, so the week number is added to the text wherever the
    // click landed.
    TProgram::Key(Qt::Key_End);
    TProgram::Type(" 7");
    TProgram::Click(form->Edit3);
    TProgram::Type("Uitgesteld  Dirk tegen Els");
    form->move(70, 30);

    // Taken just before closing, so that the comparison below counts only the one activation that
    // the return to the main window causes.
    const int activations = program.Activations;
    TProgram::Click(form->BitBtn2); // "Terug"
    QVERIFY(!form->isVisible());
    QVERIFY(TProgram::WaitActive(main));
    QCOMPARE(program.Activations, activations + 1);
    QCOMPARE(form->ListBox2->Item(0), QString("Bram Jansen")); // hidden, not emptied

    TProgram::Click(main->BitBtn2);
    QVERIFY(TProgram::WaitActive(form));
    QCOMPARE(form->pos(), QPoint(70, 30)); // not centred again
    // The title bar's close box hides it the same way.
    form->close();
    QVERIFY(!form->isVisible());
    TProgram::Click(main->BitBtn2);
    QVERIFY(form->isVisible());

    QCOMPARE(form->Edit1->Text(), QString("Tavenor competitiestand na speelweek 7"));
    QCOMPARE(form->Edit3->Text(), QString("Uitgesteld  Dirk tegen Els"));
    QCOMPARE(form->Edit2->Text(), QString());
}

// Makes the QApplication the widgets need and runs the slots. The moc output is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(RankingTest)
#include "ranking_test.moc"
