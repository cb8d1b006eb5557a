// SPDX-License-Identifier: GPL-3.0-or-later
// One string-grid cell for assistive tools: role, text, place and state read from the
// grid each time, so that nothing has to be kept in step with it.
#include "gridcellaccessible.h"

#include "stringgrid.h"

#include <QWidget>
#include <QWindow>

// Stands for one fixed column and row and asks the grid for everything else at each call. The
// interface can outlast the grid, so Grid_ is a guarded pointer that turns null with it, and the
// methods test it before use. Row 0 and column 0 are the headers; role, state and the header lists
// all divide the cells by that. Headers are fetched through parent, the grid's own table
// interface, so they come from its store of cells.
TGridCellAccessible::TGridCellAccessible(TStringGrid* grid, int col, int row)
    : Grid_(grid), Col_(col), Row_(row) {}

void* TGridCellAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableCellInterface) {
        return static_cast<QAccessibleTableCellInterface*>(this);
    }
    return nullptr;
}

bool TGridCellAccessible::isValid() const {
    // A cell kept by a tool turns invalid when the grid shrinks below its column or row.
    return Grid_ && Col_ < Grid_->ColCount() && Row_ < Grid_->RowCount();
}

QWindow* TGridCellAccessible::window() const {
    if (!Grid_) {
        return nullptr;
    }
    return Grid_->window()->windowHandle();
}

QAccessibleInterface* TGridCellAccessible::parent() const {
    return Grid_ ? QAccessible::queryAccessibleInterface(Grid_.data()) : nullptr;
}

QString TGridCellAccessible::text(QAccessible::Text t) const {
    if (!Grid_ || (t != QAccessible::Name && t != QAccessible::Value)) {
        return {};
    }
    return Grid_->Cell(Col_, Row_);
}

QRect TGridCellAccessible::rect() const {
    if (!Grid_) {
        return {};
    }
    const QRect cell = Grid_->CellRect(Col_, Row_);
    // Tools expect screen coordinates; only the corner needs mapping, as the size stays the same.
    return QRect(Grid_->mapToGlobal(cell.topLeft()), cell.size());
}

QAccessible::Role TGridCellAccessible::role() const {
    // The row is tested first, so the corner cell at 0, 0 counts as a column header.
    if (Row_ == 0) {
        return QAccessible::ColumnHeader;
    }
    if (Col_ == 0) {
        return QAccessible::RowHeader;
    }
    return QAccessible::Cell;
}

QAccessible::State TGridCellAccessible::state() const {
    QAccessible::State state;
    if (!Grid_) {
        state.invalid = true;
        return state;
    }
    const bool data = Col_ >= 1 && Row_ >= 1;
    const bool enabled = Grid_->isEnabled();
    state.disabled = !enabled;
    state.invisible = !Grid_->isVisible();
    state.selectable = data && enabled;
    state.selected = isSelected();
    state.focusable = data && enabled && Grid_->focusPolicy() != Qt::NoFocus;
    // Building on focusable keeps headers and the cells of a disabled grid from ever reporting the
    // focus.
    state.focused =
        state.focusable && Grid_->hasFocus() && Grid_->Col() == Col_ && Grid_->Row() == Row_;
    state.editable = data && enabled && Grid_->Editing();
    state.readOnly = !state.editable;
    return state;
}

bool TGridCellAccessible::isSelected() const {
    return Grid_ && Grid_->isEnabled() && Grid_->IsSelected(Col_, Row_);
}

QList<QAccessibleInterface*> TGridCellAccessible::columnHeaderCells() const {
    QAccessibleInterface* grid = parent();
    // A column header has no header above it, so its list stays empty.
    if (!grid || Row_ == 0) {
        return {};
    }
    return {grid->tableInterface()->cellAt(0, Col_)};
}

QList<QAccessibleInterface*> TGridCellAccessible::rowHeaderCells() const {
    QAccessibleInterface* grid = parent();
    if (!grid || Col_ == 0) {
        return {};
    }
    return {grid->tableInterface()->cellAt(Row_, 0)};
}
