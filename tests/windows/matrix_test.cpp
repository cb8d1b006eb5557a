// SPDX-License-Identifier: GPL-3.0-or-later
// The player matrix window: its layout, the cross table that every player view writes
// into it (every cell of both grids against a record holding every code), when it is
// filled (by the spinner, by an activation and by "Wis alle uitslagen", not by typing
// and not by "Printen matrix"), "Printen matrix" and "Terug".
#include "programfixture.h"

#include "bitbtn.h"
#include "colors.h"
#include "label.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "screentext.h"
#include "stringgrid.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QWindow>

using namespace qordeclar;

namespace {

// Row r is a player, i the opponent and g the game. The own group is tested first, so whatever the
// record holds for a player against himself is never read. NotPlayed gives an empty cell and other
// codes their plain number.
QString Expected(const TLeagueRecord& record, int r, int i, int g) {
    if (i == r) {
        return "X";
    }
    const ResultCode code = record.Result(r, i, g);
    return code == NotPlayed ? QString() : QString::number(code);
}

// Every cell of both grids against the record; the first difference, or empty.
QString Difference(const TForm2* form, const TLeagueRecord& record) {
    // Row 0 holds the headers, so a player's number is also his row. Both grids repeat the name in
    // column 0, and it goes through ToScreen because the record does not hold names as the screen
    // shows them.
    for (int r = 1; r <= MaxPlayers; ++r) {
        const QString name = ToScreen(record.Name(r));
        for (TStringGrid* grid : {form->StringGrid1, form->StringGrid2}) {
            if (grid->Cell(0, r) != name) {
                return QString("name of row %1: \"%2\"").arg(r).arg(grid->Cell(0, r));
            }
        }
        for (int i = 1; i <= MaxPlayers; ++i) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                TStringGrid* grid = i <= 8 ? form->StringGrid1 : form->StringGrid2;
                // Opponents 1 to 8 stand in the upper grid and 9 to 15 in the lower, six columns
                // each after the name column. Opponent 5, game 1 gives (5 - 1) * 6 + 1 = 25;
                // opponent 15, game 6 gives (15 - 9) * 6 + 6 = 42, the last column of the lower
                // grid. It is worked out here without TForm2::GridOf and ColumnOf.
                const int col = (i <= 8 ? i - 1 : i - 9) * 6 + g;
                if (grid->Cell(col, r) != Expected(record, r, i, g)) {
                    return QString("row %1 opponent %2 game %3: \"%4\", expected \"%5\"")
                        .arg(r)
                        .arg(i)
                        .arg(g)
                        .arg(grid->Cell(col, r), Expected(record, r, i, g));
                }
            }
        }
    }
    // Callers compare this with QString(), so a failed test prints the first cell that differs.
    return {};
}

// A record with every kind of code scattered over it, each game stored from both sides.
QByteArray Scattered() {
    // Handed out as file bytes, so that a test can start the program on them and decode the same
    // bytes with RecordOf for the values it expects.
    TLeagueRecord record =
        LeagueOf({}, ScatteredGames(MaxPlayers, {Lost, Drawn, Won, NotPlayed}, 5));
    record.SetName(4, "Dirk Visser");
    record.SetName(11, "Karin");
    return ImageBytes(record);
}

} // namespace

// Each slot starts a TProgram of its own, so no result, name or window position passes from one
// test to the next. cellMapping runs once for every row that cellMapping_data adds.
class MatrixTest : public QObject {
    Q_OBJECT
private slots:
    void layout();
    void gridsAreDisabledButNotGreyed();
    void newLeague();
    void cellMapping_data();
    void cellMapping();
    void typedResultShowsAfterTheNextFill();
    void showAndHide();
    void everyCellFollowsTheRecord();
    void typedResultShowsAfterTheNextFillOnly();
    void clearingAllResultsRefills();
    void drawsNothingUntilShown();
};

void MatrixTest::layout() {
    TProgram program;
    QVERIFY(program.Start());
    TForm2* form = program.Form2;
    QCOMPARE(form->Caption(), QStringLiteral("Speler matrix"));
    QCOMPARE(form->size(), QSize(631, 460));
    QCOMPARE(form->Color(), clBtnFace());
    QCOMPARE(form->StringGrid1->geometry(), QRect(0, 17, 630, 212));
    QCOMPARE(form->StringGrid2->geometry(), QRect(0, 246, 565, 212));
    // One name column and six games per opponent: 1 + 8 * 6 = 49 above, 1 + 7 * 6 = 43 below. The
    // 16 rows are the header and 15 players.
    QCOMPARE(form->StringGrid1->ColCount(), 49);
    QCOMPARE(form->StringGrid2->ColCount(), 43);
    for (TStringGrid* grid : {form->StringGrid1, form->StringGrid2}) {
        QCOMPARE(grid->RowCount(), 16);
        QCOMPARE(grid->ColWidth(0), 97);
        QCOMPARE(grid->ColWidth(1), 10);
        QCOMPARE(grid->RowHeight(1), 12);
        QCOMPARE(grid->font().pixelSize(), 9);
        QCOMPARE(grid->focusPolicy(), Qt::NoFocus);
    }
    // The one row height in which the two grids differ, which is why it stands outside the loop.
    QCOMPARE(form->StringGrid1->RowHeight(3), 13);
    QCOMPARE(form->StringGrid2->RowHeight(3), 12);
    const TLabel* labels[] = {form->Label1,  form->Label2,  form->Label3,  form->Label4,
                              form->Label5,  form->Label6,  form->Label7,  form->Label8,
                              form->Label9,  form->Label10, form->Label11, form->Label12,
                              form->Label13, form->Label14, form->Label15};
    // In order of player number. Labels 9 to 15 start again at the left, above the lower grid, at
    // the same places as labels 1 to 7.
    const int lefts[] = {101, 166, 232, 297, 365, 430, 496, 561, 101, 166, 232, 297, 365, 430, 496};
    for (int i = 0; i < 15; ++i) {
        // The field width of 2 pads a single digit with a space, so player 1 has two spaces before
        // the number; the literal check after the loop pins that down.
        QCOMPARE(labels[i]->Caption(), QStringLiteral("---speler %1---").arg(i + 1, 2));
        QCOMPARE(labels[i]->pos(), QPoint(lefts[i], i < 8 ? 2 : 231));
        // Neighbours never overlap, whatever font stands in.
        if (i != 7 && i < 14) {
            // Index 7 ends the upper row and its successor starts at the left of the lower one,
            // and index 14 has no successor. QRect::right() is the last pixel inside, so labels
            // that just touch still pass.
            QVERIFY(labels[i]->geometry().right() < labels[i + 1]->x());
        }
    }
    QCOMPARE(labels[0]->Caption(), QStringLiteral("---speler  1---"));
    QCOMPARE(form->BitBtn1->geometry(), QRect(568, 390, 59, 25));
    QCOMPARE(form->BitBtn1->Caption(), QStringLiteral("Print"));
    QCOMPARE(form->BitBtn2->geometry(), QRect(568, 428, 59, 25));
    QCOMPARE(form->BitBtn2->Caption(), QStringLiteral("Terug"));
    QVERIFY(!form->BitBtn1->icon().isNull());
    QVERIFY(!form->BitBtn2->icon().isNull());
}

void MatrixTest::gridsAreDisabledButNotGreyed() {
    TProgram program;
    QVERIFY(program.Start());
    TStringGrid* grid = program.Form2->StringGrid1;
    QVERIFY(!grid->isEnabled());
    // The "X" of player 1's own group is drawn in the text colour, not in a grey.
    const QImage image = grid->grab().toImage();
    // QRect's right and bottom are the last pixels inside. One more on each lets the loops below
    // stop with "<" and still visit the whole cell.
    const QRect cell = grid->CellRect(1, 1).adjusted(0, 0, 1, 1);
    int darkest = 255;
    for (int y = cell.top(); y < cell.bottom(); ++y) {
        for (int x = cell.left(); x < cell.right(); ++x) {
            darkest = std::min(darkest, QColor(image.pixel(x, y)).lightness());
        }
    }
    // Greyed text would be no darker than the style's disabled text colour. The darkest pixel must
    // be more than 40 below that lightness, a margin that a slight difference in drawing cannot
    // reach.
    const int disabledText =
        grid->style()->standardPalette().color(QPalette::Disabled, QPalette::Text).lightness();
    QVERIFY2(darkest < disabledText - 40, qPrintable(QString::number(darkest)));
    // Taking off the added pixel gives the cell's own bottom right corner, where the background
    // must still be white although the grid is disabled.
    QCOMPARE(QColor(image.pixel(cell.bottomRight() - QPoint(1, 1))), clWhite);
    // A press goes nowhere.
    TProgram::ClickCell(grid, 3, 3);
    QVERIFY(!grid->EditorOpen());
}

void MatrixTest::newLeague() {
    TProgram program;
    QVERIFY(program.Start());
    TForm2* form = program.Form2;
    for (TStringGrid* grid : {form->StringGrid1, form->StringGrid2}) {
        QCOMPARE(grid->Cell(0, 0), QString());
        for (int col = 1; col < grid->ColCount(); ++col) {
            // Each group of six has three "w" columns and then three "z". Column 4 gives 3 % 6 =
            // 3, a "z"; column 7 gives 6 % 6 = 0, the "w" that opens the next group.
            QCOMPARE(grid->Cell(col, 0),
                     (col - 1) % 6 < 3 ? QStringLiteral("w") : QStringLiteral("z"));
        }
    }
    for (int r = 1; r <= 15; ++r) {
        QCOMPARE(form->StringGrid1->Cell(0, r), QString());
        for (int i = 1; i <= 15; ++i) {
            for (int g = 1; g <= 6; ++g) {
                QCOMPARE(form->GridOf(i)->Cell(TForm2::ColumnOf(i, g), r),
                         i == r ? QStringLiteral("X") : QString());
            }
        }
    }
}

void MatrixTest::cellMapping_data() {
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("opponent");
    QTest::addColumn<int>("game");
    QTest::addColumn<int>("code");
    // 1 for StringGrid1 and 2 for StringGrid2; "column" counts within that grid, and the row is
    // the player's number.
    QTest::addColumn<int>("grid");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("2 beat 5 with White") << 2 << 5 << 1 << 3 << 1 << 25 << "3";
    QTest::newRow("5 lost to 2 with Black") << 5 << 2 << 4 << 0 << 1 << 10 << "0";
    QTest::newRow("12 drew 3, game 6") << 12 << 3 << 6 << 1 << 1 << 18 << "1";
    QTest::newRow("3 drew 12, game 3") << 3 << 12 << 3 << 1 << 2 << 21 << "1";
    QTest::newRow("a stored 2") << 7 << 15 << 6 << 2 << 2 << 42 << "2";
    // Opponent 9 is the first in the lower grid: (9 - 9) * 6 + 2 = 2. A negative code is shown as
    // it is stored.
    QTest::newRow("a stored -1") << 8 << 8 + 1 << 2 << -1 << 2 << 2 << "-1";
    // Opponent 8, game 6 is the last column of the upper grid: (8 - 1) * 6 + 6 = 48.
    QTest::newRow("a stored 9 shows nothing") << 1 << 8 << 6 << 9 << 1 << 48 << "";
}

void MatrixTest::cellMapping() {
    QFETCH(int, player);
    QFETCH(int, opponent);
    QFETCH(int, game);
    QFETCH(int, code);
    QFETCH(int, grid);
    QFETCH(int, column);
    QFETCH(QString, text);
    TProgram program(NothingPlayedThen([&](TLeagueRecord& record) {
        record.SetName(player, "Speler");
        record.SetResult(player, opponent, game, code);
    }));
    QVERIFY(program.Start());
    TStringGrid* shown = grid == 1 ? program.Form2->StringGrid1 : program.Form2->StringGrid2;
    QCOMPARE(shown->Cell(column, player), text);
    // The name must be in both grids, whichever of them holds the result.
    QCOMPARE(program.Form2->StringGrid1->Cell(0, player), QStringLiteral("Speler"));
    QCOMPARE(program.Form2->StringGrid2->Cell(0, player), QStringLiteral("Speler"));
}

void MatrixTest::typedResultShowsAfterTheNextFill() {
    TProgram program;
    QVERIFY(program.Start());
    // With player 5 shown, row 2 of the main grid is player 2 against him, so the typed result
    // belongs in matrix row 2, column 25.
    program.SpinTo(5);
    TProgram::ClickCell(program.Form1->StringGrid1, 1, 2);
    TProgram::Type("3");
    TProgram::Key(Qt::Key_Return);
    TProgram::Click(program.Form1->BitBtn5);
    QVERIFY(TProgram::WaitActive(program.Form2));
    QCOMPARE(program.Form2->StringGrid1->Cell(25, 2), QString());
    // "Terug": the activation fills the matrix from the saved record.
    TProgram::Click(program.Form2->BitBtn2);
    // The start was the first activation. The next one arrives through the event loop, so the test
    // has to wait for it before reading the cells.
    QTRY_COMPARE(program.Activations, 2);
    QCOMPARE(program.Form2->StringGrid1->Cell(25, 2), QStringLiteral("3"));
    // The same game from the other side: White's game 1 is Black's game 4, so player 5 has a 0 at
    // (2 - 1) * 6 + 4 = 10.
    QCOMPARE(program.Form2->StringGrid1->Cell(10, 5), QStringLiteral("0"));
}

void MatrixTest::showAndHide() {
    TProgram program;
    QVERIFY(program.Start());
    TForm2* form = program.Form2;
    TSaveCounter saves(program.Folder());
    TProgram::Click(program.Form1->BitBtn5);
    // Showing the matrix saves the league exactly once.
    QCOMPARE(saves.Count(), 1);
    QVERIFY(form->isVisible());
    QVERIFY(TProgram::WaitActive(form));
    form->move(40, 50);
    const QPoint place = form->pos();
    TProgram::Click(form->BitBtn2);
    QVERIFY(!form->isVisible());
    QTRY_COMPARE(program.Activations, 2);
    TProgram::Click(program.Form1->BitBtn5);
    QVERIFY(form->isVisible());
    QCOMPARE(form->pos(), place); // not centred again
    QVERIFY(TProgram::WaitActive(form));
    // Closes by way of the window system instead of the button. The form must only hide, and the
    // main window become active again, just as after "Terug".
    form->windowHandle()->close();
    QVERIFY(!form->isVisible());
    QTRY_COMPARE(program.Activations, 3);
}

void MatrixTest::everyCellFollowsTheRecord() {
    const QByteArray image = Scattered();
    TProgram program(image);
    QVERIFY(program.Start());
    QCOMPARE(Difference(program.Form2, RecordOf(image)), QString());
}

void MatrixTest::typedResultShowsAfterTheNextFillOnly() {
    TProgram program;
    QVERIFY(program.Start());
    TForm1* main = program.Form1;
    TStringGrid* matrix = program.Form2->StringGrid1;
    program.SpinTo(5);
    // "3" under the first "W" of row 2 while player 5 is shown: 2 beat 5 with White.
    TProgram::ClickCell(main->StringGrid1, 1, 2);
    TProgram::Type("3");
    // The record already has the result while the editor is open, without Return, so the empty
    // matrix cell below shows a fill that has not happened and not a result that is missing.
    QCOMPARE(program.League.LeagueRecord.Result(2, 5, 1), Won);
    // Typing and "Printen matrix" do not fill the matrix.
    QCOMPARE(matrix->Cell(25, 2), QString());
    TProgram::Click(main->BitBtn5);
    QVERIFY(program.Form2->isVisible());
    QCOMPARE(matrix->Cell(25, 2), QString());
    QCOMPARE(matrix->Cell(10, 5), QString());
    // Back in the main window, the spinner fills it.
    main->activateWindow();
    QVERIFY(TProgram::WaitActive(main));
    program.SpinTo(2);
    QCOMPARE(matrix->Cell(25, 2), QString("3"));
    QCOMPARE(matrix->Cell(10, 5), QString("0"));
}

void MatrixTest::clearingAllResultsRefills() {
    const QByteArray image = Scattered();
    TProgram program(image);
    QVERIFY(program.Start());
    TBoxAnswerer yes([](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons()) {
            // Chosen by its text; any other box would stay unanswered by this handler.
            if (button->text() == "Ja") {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
    });
    TProgram::Click(program.Form1->BitBtn6); // "Wis alle uitslagen"
    QCOMPARE(yes.Seen.size(), 1);
    // Only the results are emptied, so the comparison also requires that the names survive. The
    // loops pass over a player against himself too, which changes nothing, as Expected gives "X"
    // there without reading the code.
    TLeagueRecord cleared = RecordOf(image);
    for (int p = 1; p <= MaxPlayers; ++p) {
        for (int o = 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                cleared.SetResult(p, o, g, NotPlayed);
            }
        }
    }
    QCOMPARE(Difference(program.Form2, cleared), QString());
}

// The hidden matrix window draws nothing while the program waits for the user after its
// start: its grids are first painted when "Printen matrix" shows it.
void MatrixTest::drawsNothingUntilShown() {
    // Declared before the program and so destroyed after it, also when a failed check returns
    // early with the filter still installed.
    struct TPaints : QObject {
        QWidget* Main = nullptr;
        QWidget* Grid = nullptr;
        int MainPaints = 0;
        int GridPaints = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                if (watched == Main) {
                    ++MainPaints;
                } else if (watched == Grid) {
                    ++GridPaints;
                }
            }
            // True would swallow the event, and the widgets would not be painted at all.
            return false;
        }
    } paints;
    TProgram program(Scattered());
    paints.Main = program.Form1;
    paints.Grid = program.Form2->StringGrid2;
    // Installed before Start, so that the first paint of the main window is counted.
    qApp->installEventFilter(&paints);
    QVERIFY(program.Start());
    // A painted main window proves that paint events are being delivered; only then does a count
    // of zero for the grid mean anything. The 200 ms after it leave time for a late paint.
    QTRY_VERIFY(paints.MainPaints >= 1);
    QTest::qWait(200);
    QCOMPARE(paints.GridPaints, 0);
    TProgram::Click(program.Form1->BitBtn5); // "Printen matrix"
    QTRY_COMPARE(paints.GridPaints, 1);
    qApp->removeEventFilter(&paints);
}

// Makes the QApplication that widgets need and runs the slots. The moc output is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(MatrixTest)
#include "matrix_test.moc"
