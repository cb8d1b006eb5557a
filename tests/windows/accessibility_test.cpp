// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology learns of the windows: every control's caption, hint or
// role, the text of each grid cell with its role, headers, place and state, the rows of
// the ranking lists, and the events the grids send, only while a tool listens.
#include "AccessibilityEvents.h"
#include "programfixture.h"

#include "bitbtn.h"
#include "edit.h"
#include "listbox.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"
#include "stringgrid.h"
#include "updown.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleTableInterface>
#include <QTest>
#include <QToolButton>

using namespace qordeclar;

// Each test starts the whole program, asks Qt's accessibility layer for the interface of a widget
// and compares its answers with the widget's own state, so the two can't drift apart unnoticed.
// The grid tests go from the table interface to single cells and back through parent, index and
// screen position; the ranking test does the same for list rows. One test turns this round and
// checks that the grid stays silent while no tool is active. Every test builds its own program, so
// none depends on the order of the slots.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void controlsReportCaptionHintOrRole();
    void gridCellsCanBeRead();
    void gridCellsTellRoleHeadersPlaceAndState_data();
    void gridCellsTellRoleHeadersPlaceAndState();
    void gridSendsNothingWhileNoToolListens();
    void rankingRowsCanBeRead();
};

void AccessibilityTest::controlsReportCaptionHintOrRole() {
    TProgram program;
    QVERIFY(program.Start());
    TForm1* form = program.Form1;
    // An empty Name or Description means it is not compared: for Edit2 and StringGrid1 only the
    // role is checked, and a wrong text there would pass.
    struct TExpected {
        QWidget* Widget;
        QAccessible::Role Role;
        QString Name;
        QString Description;
    };
    const TExpected expected[] = {
        {form, QAccessible::Client, "Parvex Windows", ""},
        {form->BitBtn1, QAccessible::Button, "Berekenen", ""},
        {form->BitBtn4, QAccessible::Button, "Bewaar + stop", ""},
        {form->BitBtn6, QAccessible::Button, "Wis alle uitslagen", ""},
        {form->Edit1, QAccessible::EditableText, "", "zwartspeler"},
        {form->Edit2, QAccessible::EditableText, "", ""},
        {form->UpDown1->LeftButton(), QAccessible::Button, "Lager", ""},
        {form->UpDown1->RightButton(), QAccessible::Button, "Hoger", ""},
        {form->StringGrid1, QAccessible::Table, "", ""},
        {program.Form2->BitBtn2, QAccessible::Button, "Terug", ""},
    };
    for (const TExpected& item : expected) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item.Widget);
        QVERIFY(iface);
        QCOMPARE(iface->role(), item.Role);
        if (!item.Name.isEmpty()) {
            // Trimmed, so blanks around a caption don't count as a difference.
            QCOMPARE(iface->text(QAccessible::Name).trimmed(), item.Name);
        }
        if (!item.Description.isEmpty()) {
            QCOMPARE(iface->text(QAccessible::Description), item.Description);
        }
    }
}

void AccessibilityTest::gridCellsCanBeRead() {
    // The record is filled before the program starts, so the grids get these values at start and
    // not through editing.
    TProgram program(NothingPlayedThen([](TLeagueRecord& record) {
        record.SetName(2, "Bram");
        record.SetResult(2, 1, 5, Won);
    }));
    QVERIFY(program.Start());
    // The grid of Form2 is read with no step here that opens its window.
    for (TStringGrid* grid : {program.Form1->StringGrid1, program.Form2->StringGrid1}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(iface);
        QAccessibleTableInterface* table = iface->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 16);
        QCOMPARE(table->columnCount(), grid->ColCount());
        for (int row = 0; row < 16; ++row) {
            for (int col = 0; col < grid->ColCount(); ++col) {
                QAccessibleInterface* cell = table->cellAt(row, col);
                QVERIFY(cell);
                // The argument orders differ: cellAt takes row then column, Cell takes column then
                // row. Swapping one pair would compare mirrored cells.
                QCOMPARE(cell->text(QAccessible::Name), grid->Cell(col, row));
            }
        }
    }
    // The loop above would also pass if interface and grid were both blank. These two fixed texts
    // rule that out: in row 2 the name stands in column 0 and the win shows as 3 in column 5.
    QCOMPARE(program.Form1->StringGrid1->Cell(5, 2), QStringLiteral("3"));
    QCOMPARE(program.Form1->StringGrid1->Cell(0, 2), QStringLiteral("Bram"));
}

void AccessibilityTest::gridCellsTellRoleHeadersPlaceAndState_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("whiteHeader");
    QTest::addColumn<bool>("editable");
    QTest::newRow("main grid") << 1 << "W" << true;
    QTest::newRow("matrix grid") << 2 << "w" << false;
}

void AccessibilityTest::gridCellsTellRoleHeadersPlaceAndState() {
    QFETCH(int, window);
    QFETCH(QString, whiteHeader);
    QFETCH(bool, editable);
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    TStringGrid* grid = window == 1 ? program.Form1->StringGrid1 : program.Form2->StringGrid1;
    if (window == 2) {
        // The matrix row of the data needs its window opened and active before states and screen
        // positions are read; the main grid is used as it is after the start.
        TProgram::Click(program.Form1->BitBtn5); // "Printen matrix"
        QVERIFY(TProgram::WaitActive(program.Form2));
    }
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(grid);
    QAccessibleTableInterface* table = iface->tableInterface();
    QVERIFY(table);
    const int columns = grid->ColCount();
    // The header row and header column count as children too, so the total is all columns times
    // all 16 rows.
    QCOMPARE(iface->childCount(), columns * 16);

    QAccessibleInterface* header = table->cellAt(0, 2);
    QCOMPARE(header->role(), QAccessible::ColumnHeader);
    QCOMPARE(header->text(QAccessible::Name), whiteHeader);
    QAccessibleInterface* name = table->cellAt(2, 0);
    QCOMPARE(name->role(), QAccessible::RowHeader);
    QCOMPARE(name->text(QAccessible::Name), QString("Bram Jansen"));
    // The table's descriptions must give the same texts as the header cells, so a tool may use
    // either way.
    QCOMPARE(table->columnDescription(2), whiteHeader);
    QCOMPARE(table->rowDescription(2), QString("Bram Jansen"));

    // Bram's first game against Anna: a data cell with its two headers.
    QAccessibleInterface* cell = table->cellAt(2, 1);
    QCOMPARE(cell->role(), QAccessible::Cell);
    QCOMPARE(cell->text(QAccessible::Name), QString("3"));
    QCOMPARE(cell->text(QAccessible::Value), QString("3"));
    QCOMPARE(cell->state().editable, editable);
    // Disabled is the exact opposite of editable: a main grid cell is editable and enabled, a
    // matrix cell neither.
    QCOMPARE(cell->state().disabled, !editable);
    QAccessibleTableCellInterface* place = cell->tableCellInterface();
    QVERIFY(place);
    QCOMPARE(place->rowIndex(), 2);
    QCOMPARE(place->columnIndex(), 1);
    QCOMPARE(place->columnHeaderCells().size(), 1);
    QCOMPARE(place->columnHeaderCells()[0]->text(QAccessible::Name), whiteHeader);
    QCOMPARE(place->rowHeaderCells().size(), 1);
    QCOMPARE(place->rowHeaderCells()[0]->text(QAccessible::Name), QString("Bram Jansen"));
    QCOMPARE(place->table(), iface);
    // A header has no header above itself.
    QVERIFY(header->tableCellInterface()->columnHeaderCells().isEmpty());

    // On the screen where the grid draws it, and found there again; one interface per
    // cell, whichever way it is reached.
    const QRect drawn = grid->CellRect(1, 2);
    // CellRect is relative to the grid while accessibility works in screen coordinates, hence the
    // mapping of the corner; the size stays the same.
    QCOMPARE(cell->rect(), QRect(grid->mapToGlobal(drawn.topLeft()), drawn.size()));
    QCOMPARE(iface->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
    // Children are numbered row by row, headers included: row 2, column 1 comes after two full
    // rows, at 2 * columns + 1.
    QCOMPARE(iface->indexOfChild(cell), 2 * columns + 1);
    QCOMPARE(iface->child(2 * columns + 1), cell);
    QCOMPARE(cell->parent(), iface);
}

// With no assistive tool listening the grids tell nothing (the events of a listening
// tool are checked on a real accessibility bus, atspi_test.cpp).
void AccessibilityTest::gridSendsNothingWhileNoToolListens() {
    // A precondition: with a tool active in the session the grid may send events, and the zero
    // below would mean nothing.
    QVERIFY(!QAccessible::isActive());
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    TStringGrid* grid = program.Form1->StringGrid1;
    QList<TSeenEvent> events;
    {
        TAccessibilityEvents recorder(grid);
        program.SpinTo(2);
        TProgram::ClickCell(grid, 3, 4);
        TProgram::Key(Qt::Key_Right, Qt::ShiftModifier);
        // Lets anything still queued arrive while the recorder exists; the list is copied out
        // before the recorder's scope ends.
        QCoreApplication::processEvents();
        events = recorder.Events;
    }
    QCOMPARE(events.size(), 0);
    // Shows that the input did reach the grid: the click on column 3, row 4 and Shift+Right give a
    // block two cells wide and one high. Without this, zero events could just mean that nothing
    // happened.
    QCOMPARE(grid->Selection(), QRect(3, 4, 2, 1));
}

void AccessibilityTest::rankingRowsCanBeRead() {
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    QVERIFY(program.ShowRanking());
    TForm3* form = program.Form3;
    TListBox* list = form->ListBox2;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    QCOMPARE(iface->role(), QAccessible::List);
    QCOMPARE(iface->childCount(), 15);
    for (int i = 0; i < 15; ++i) {
        QAccessibleInterface* row = iface->child(i);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->text(QAccessible::Name), list->Item(i));
        QCOMPARE(iface->indexOfChild(row), i);
    }
    QCOMPARE(iface->child(0)->text(QAccessible::Name), QString("Bram Jansen"));
    // ItemRect is in the list's own coordinates, as mouseClick expects. Index 1 is the second row,
    // so the checks below can't pass on the first row by accident.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->ItemRect(1).center());
    QAccessibleInterface* second = iface->child(1);
    QVERIFY(second->state().selected);
    QVERIFY(second->state().focused);
    QVERIFY(!iface->child(0)->state().selected);
    // The list's focus child must be the very interface that child(1) gave, as with the grid
    // cells.
    QCOMPARE(iface->focusChild(), second);
    const QRect drawn = list->ItemRect(1);
    QCOMPARE(second->rect(), QRect(list->mapToGlobal(drawn.topLeft()), drawn.size()));
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
