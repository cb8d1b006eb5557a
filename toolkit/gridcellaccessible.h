// SPDX-License-Identifier: GPL-3.0-or-later
// TGridCellAccessible: one cell of a string grid for assistive tools: a cell, or a row
// or column header in the fixed column and row; its name and value are its text, its
// place on the screen is the cell's, and a data cell of an editing grid is editable.
#pragma once

#include "leafaccessible.h"

#include <QAccessibleInterface>
#include <QPointer>

class TStringGrid;

class TGridCellAccessible : public TLeafAccessible, public QAccessibleTableCellInterface {
public:
    TGridCellAccessible(TStringGrid* grid, int col, int row);

    void* interface_cast(QAccessible::InterfaceType type) override;

    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return Col_; }
    int rowIndex() const override { return Row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    int Col() const { return Col_; }
    int Row() const { return Row_; }

private:
    QPointer<TStringGrid> Grid_;
    int Col_;
    int Row_;
};
