// SPDX-License-Identifier: GPL-3.0-or-later
// The string grid's keys on a bare grid, set up as the main window's (editing, Tab moving
// the current cell, blocks), outside every window of the program: from a key sequence,
// typed with real key events, to the current cell, the selected block, the editor (open or
// closed, its text) and every edit event the grid raised. The edges show: the first and
// the last data cell, the fixed row and column that never become current, an editor
// opened by typing (its text replaced) against one opened by F2 (its text kept).
#include "form.h"
#include "stringgrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Data cells are columns 1 to 3 and rows 1 to 3; two of them hold a text.
constexpr int Cols = 4;
constexpr int Rows = 4;

struct TGridWindow {
    // "col,row=text" at each OnSetEditText. Declared first, so that it outlives the window:
    // closing the window closes an open editor, which raises the event once more.
    QStringList Events;
    TForm Window;
    TStringGrid* Grid = nullptr;

    explicit TGridWindow(bool editing) {
        Window.resize(300, 120);
        Grid = new TStringGrid(&Window);
        Grid->SetBounds(8, 8, 284, 104);
        Grid->SetSize(Cols, Rows);
        Grid->SetDefaultSizes(40, 20);
        Grid->SetEditing(editing);
        Grid->SetTabs(true);
        Grid->SetRangeSelect(true);
        for (int i = 1; i < Cols; ++i) {
            Grid->SetCell(i, 0, QString(QChar(u'A' + i - 1)));
            Grid->SetCell(0, i, QString::number(i));
        }
        Grid->SetCell(1, 1, QStringLiteral("7"));
        Grid->SetCell(3, 3, QStringLiteral("12"));
        Grid->OnSetEditText = [this](int col, int row, const QString& text) {
            Events << QStringLiteral("%1,%2=%3").arg(col).arg(row).arg(text);
        };
        Window.show();
        Grid->setFocus();
    }
};

// One key of a row's sequence, as the key sequence names it ("Shift+Right", "PgDown",
// "Esc", "3"); Shift+Tab comes as the window system gives it, as Backtab with Shift.
void Press(const QString& name) {
    const QKeyCombination key = name == QStringLiteral("Shift+Tab")
                                    ? QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab)
                                    : QKeySequence::fromString(name)[0];
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
}

} // namespace

class StringGridTest : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
};

void StringGridTest::keys_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QPoint>("start"); // made current before the keys; ignored if no data cell
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QPoint>("current");
    QTest::addColumn<QRect>("block"); // the selection; empty: the current cell alone
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("editor"); // the editor's text while it is open
    QTest::addColumn<QStringList>("events");

    const QPoint first(1, 1);
    const QPoint last(3, 3);
    const QRect single;
    const QStringList none;
    QTest::newRow("no key") << true << first << "" << first << single << false << "" << none;
    QTest::newRow("Right stops at the last column")
        << true << first << "Right Right Right" << QPoint(3, 1) << single << false << "" << none;
    QTest::newRow("Left never enters the fixed column")
        << true << first << "Left" << first << single << false << "" << none;
    QTest::newRow("Up never enters the fixed row")
        << true << first << "Up" << first << single << false << "" << none;
    QTest::newRow("Down stops at the last row")
        << true << first << "Down Down Down" << QPoint(1, 3) << single << false << "" << none;
    QTest::newRow("End, then Home: the first data column")
        << true << QPoint(2, 2) << "End Home" << QPoint(1, 2) << single << false << "" << none;
    QTest::newRow("PgDown and End: the last cell")
        << true << first << "PgDown End" << last << single << false << "" << none;
    QTest::newRow("PgUp: the first data row")
        << true << last << "PgUp" << QPoint(3, 1) << single << false << "" << none;
    QTest::newRow("a fixed cell cannot be made current")
        << true << QPoint(0, 2) << "" << first << single << false << "" << none;
    QTest::newRow("Tab to the right")
        << true << first << "Tab" << QPoint(2, 1) << single << false << "" << none;
    QTest::newRow("Tab from the end of a row to the next")
        << true << QPoint(3, 1) << "Tab" << QPoint(1, 2) << single << false << "" << none;
    QTest::newRow("Tab from the last cell to the first")
        << true << last << "Tab" << first << single << false << "" << none;
    QTest::newRow("Shift+Tab from the first cell to the last")
        << true << first << "Shift+Tab" << last << single << false << "" << none;
    QTest::newRow("Shift+Tab from the start of a row to the one above")
        << true << QPoint(1, 2) << "Shift+Tab" << QPoint(3, 1) << single << false << "" << none;
    QTest::newRow("Shift and the arrows select a block")
        << true << first << "Shift+Right Shift+Down" << QPoint(2, 2) << QRect(1, 1, 2, 2) << false
        << "" << none;
    QTest::newRow("Ctrl+A selects every data cell")
        << true << QPoint(2, 2) << "Ctrl+A" << QPoint(2, 2) << QRect(1, 1, 3, 3) << false << ""
        << none;
    QTest::newRow("F2 opens the editor on the cell's text")
        << true << first << "F2" << first << single << true << "7" << none;
    QTest::newRow("Enter opens the editor, Enter closes it")
        << true << first << "Return Return" << first << single << false << ""
        << QStringList{"1,1=7"};
    QTest::newRow("the keypad's Enter as well") << true << first << "Num+Enter Num+Enter" << first
                                                << single << false << "" << QStringList{"1,1=7"};
    QTest::newRow("a typed digit opens the editor and replaces the text")
        << true << first << "3" << first << single << true << "3" << QStringList{"1,1=3"};
    QTest::newRow("after F2 the text is selected: a digit replaces it")
        << true << first << "F2 3" << first << single << true << "3" << QStringList{"1,1=3"};
    QTest::newRow("typed, then Enter") << true << first << "3 Return" << first << single << false
                                       << "" << QStringList{"1,1=3", "1,1=3"};
    QTest::newRow("Escape closes the editor and keeps its text")
        << true << first << "3 Esc" << first << single << false << ""
        << QStringList{"1,1=3", "1,1=3"};
    QTest::newRow("Escape without an editor")
        << true << first << "Esc" << first << single << false << "" << none;
    QTest::newRow("Backspace opens the editor and clears the cell")
        << true << first << "Backspace" << first << single << true << "" << QStringList{"1,1="};
    QTest::newRow("F2, End, Backspace: one character off the end")
        << true << last << "F2 End Backspace" << last << single << true << "1"
        << QStringList{"3,3=1"};
    QTest::newRow("a digit and an arrow, twice: two results")
        << true << first << "3 Right 1 Right" << QPoint(3, 1) << single << false << ""
        << QStringList{"1,1=3", "1,1=3", "2,1=1", "2,1=1"};
    QTest::newRow("Right with the text selected stays in the editor")
        << true << first << "F2 Right" << first << single << true << "7" << none;
    QTest::newRow("Right at the text's end moves on")
        << true << first << "F2 Right Right" << QPoint(2, 1) << single << false << ""
        << QStringList{"1,1=7"};
    QTest::newRow("Left inside the text moves the caret, at its start the cell")
        << true << last << "F2 End Left Left Left" << QPoint(2, 3) << single << false << ""
        << QStringList{"3,3=12"};
    QTest::newRow("Down out of the editor") << true << first << "3 Down" << QPoint(1, 2) << single
                                            << false << "" << QStringList{"1,1=3", "1,1=3"};
    QTest::newRow("Up out of the editor in the first row stays")
        << true << first << "3 Up" << first << single << false << ""
        << QStringList{"1,1=3", "1,1=3"};
    QTest::newRow("Tab out of the editor") << true << first << "3 Tab" << QPoint(2, 1) << single
                                           << false << "" << QStringList{"1,1=3", "1,1=3"};
    QTest::newRow("Shift+Tab out of the editor in the first cell: the last")
        << true << first << "3 Shift+Tab" << last << single << false << ""
        << QStringList{"1,1=3", "1,1=3"};
    QTest::newRow("Ctrl and a digit open nothing")
        << true << first << "Ctrl+3" << first << single << false << "" << none;
    QTest::newRow("without editing, typing, F2 and Enter open nothing")
        << false << first << "3 F2 Return Backspace Right" << QPoint(2, 1) << single << false << ""
        << none;
}

void StringGridTest::keys() {
    QFETCH(bool, editing);
    QFETCH(QPoint, start);
    QFETCH(QString, keys);
    QFETCH(QPoint, current);
    QFETCH(QRect, block);
    QFETCH(bool, open);
    QFETCH(QString, editor);
    QFETCH(QStringList, events);
    TGridWindow window(editing);
    TStringGrid* grid = window.Grid;
    QVERIFY(QTest::qWaitForWindowActive(&window.Window));
    QTRY_COMPARE(QApplication::focusWidget(), grid);
    grid->SetCurrentCell(start.x(), start.y());
    for (const QString& key : keys.split(u' ', Qt::SkipEmptyParts)) {
        Press(key);
    }
    QCOMPARE(QPoint(grid->Col(), grid->Row()), current);
    QCOMPARE(grid->Selection(), block.isEmpty() ? QRect(current, QSize(1, 1)) : block);
    QCOMPARE(grid->EditorOpen(), open);
    // The open editor holds the focus and its cell shows what it holds; the grid has it back
    // when the editor closes, whatever closed it.
    if (open) {
        QCOMPARE(grid->Editor()->text(), editor);
        QCOMPARE(grid->Cell(current.x(), current.y()), editor);
        QCOMPARE(QApplication::focusWidget(), grid->Editor());
    } else {
        QCOMPARE(QApplication::focusWidget(), grid);
    }
    QCOMPARE(window.Events, events);
    // The fixed cells hold their headers whatever the keys did.
    QCOMPARE(grid->Cell(1, 0), QStringLiteral("A"));
    QCOMPARE(grid->Cell(0, 3), QStringLiteral("3"));
}

QTEST_MAIN(StringGridTest)
#include "stringgrid_test.moc"
