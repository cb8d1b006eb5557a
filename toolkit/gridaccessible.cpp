// SPDX-License-Identifier: GPL-3.0-or-later
// The string grid's table for assistive tools: its size, its cells by row and column,
// the headers' texts as descriptions, the selected cells, and the cell under a point.
#include "gridaccessible.h"

#include "gridcellaccessible.h"
#include "stringgrid.h"

#include <QLineEdit>

// Answers a tool's questions about the grid as one flat run of cells, numbered row by row. child,
// childAt, focusChild and selectedCells hand out cells through cellAt, which makes a cell's
// interface on first request, registers it with Qt and keeps its id in Cells_. Those ids fit one
// grid size only, so modelChange compares the grid with the Columns_ and Rows_ remembered here and
// drops them all when either differs.
TGridAccessible::TGridAccessible(TStringGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {
    Columns_ = grid->ColCount();
    Rows_ = grid->RowCount();
}

TGridAccessible::~TGridAccessible() {
    ForgetCells();
}

TStringGrid* TGridAccessible::Grid() const {
    return static_cast<TStringGrid*>(widget());
}

void TGridAccessible::ForgetCells() {
    for (const auto& [index, id] : Cells_) {
        // Cells_ holds ids only; the interfaces sit in Qt's registry and have to be deleted
        // through it.
        QAccessible::deleteAccessibleInterface(id);
    }
    Cells_.clear();
}

void* TGridAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) {
        return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

int TGridAccessible::columnCount() const {
    return Grid()->ColCount();
}

int TGridAccessible::rowCount() const {
    return Grid()->RowCount();
}

int TGridAccessible::childCount() const {
    return columnCount() * rowCount();
}

QAccessibleInterface* TGridAccessible::cellAt(int row, int column) const {
    const int columns = columnCount();
    if (row < 0 || column < 0 || row >= rowCount() || column >= columns) {
        return nullptr;
    }
    // With 5 columns, row 2 and column 3 give index 13, and child turns 13 back into 13 / 5 = 2
    // and 13 % 5 = 3.
    const int index = row * columns + column;
    const auto known = Cells_.find(index);
    if (known != Cells_.end()) {
        // An id that Qt no longer knows gives null; a new cell then takes over its entry.
        if (QAccessibleInterface* cell = QAccessible::accessibleInterface(known->second)) {
            return cell;
        }
    }
    auto* cell = new TGridCellAccessible(Grid(), column, row);
    Cells_[index] = QAccessible::registerAccessibleInterface(cell);
    return cell;
}

QAccessibleInterface* TGridAccessible::child(int index) const {
    const int columns = columnCount();
    // No columns would mean a division by zero below. An index past the end gives a row that
    // cellAt refuses.
    if (index < 0 || columns == 0) {
        return nullptr;
    }
    return cellAt(index / columns, index % columns);
}

int TGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* cell = dynamic_cast<const TGridCellAccessible*>(child);
    if (!cell || cell->table() != this) {
        return -1;
    }
    return cell->Row() * columnCount() + cell->Col();
}

QAccessibleInterface* TGridAccessible::childAt(int x, int y) const {
    int col = 0;
    int row = 0;
    if (!Grid()->CellAt(Grid()->mapFromGlobal(QPoint(x, y)), &col, &row)) {
        return nullptr;
    }
    return cellAt(row, col);
}

QAccessibleInterface* TGridAccessible::focusChild() const {
    TStringGrid* grid = Grid();
    // The open editor has the keyboard focus in place of the grid, so it is asked first.
    if (grid->EditorOpen() && grid->Editor()->hasFocus()) {
        return QAccessible::queryAccessibleInterface(grid->Editor());
    }
    if (grid->hasFocus()) {
        return cellAt(grid->Row(), grid->Col());
    }
    return nullptr;
}

int TGridAccessible::selectedCellCount() const {
    return selectedCells().size();
}

QList<QAccessibleInterface*> TGridAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    const QRect selection = Grid()->Selection();
    // A disabled grid reports no selection, in step with isSelected of its cells.
    if (!Grid()->isEnabled() || !selection.isValid()) {
        return cells;
    }
    for (int row = selection.top(); row <= selection.bottom(); ++row) {
        for (int col = selection.left(); col <= selection.right(); ++col) {
            cells << cellAt(row, col);
        }
    }
    return cells;
}

QString TGridAccessible::columnDescription(int column) const {
    return Grid()->Cell(column, 0);
}

QString TGridAccessible::rowDescription(int row) const {
    return Grid()->Cell(0, row);
}

void TGridAccessible::modelChange(QAccessibleTableModelChangeEvent*) {
    // Cells keep their place while only texts change; a new size makes new cells.
    if (Grid()->ColCount() != Columns_ || Grid()->RowCount() != Rows_) {
        // An index means another cell once the column count changes: 5 is row 1, column 1 with 4
        // columns, but row 1, column 0 with 5.
        ForgetCells();
        Columns_ = Grid()->ColCount();
        Rows_ = Grid()->RowCount();
    }
}
