// SPDX-License-Identifier: GPL-3.0-or-later
// TGridAccessible: the string grid as assistive tools see it, a table whose children are
// its cells, row by row. The cell interfaces are made only when a tool asks for them
// and kept until the grid changes its size or goes.
#pragma once

#include <QAccessibleTableInterface>
#include <QAccessibleWidget>
#include <QPointer>

#include <unordered_map>

class TStringGrid;

class TGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TGridAccessible(TStringGrid* grid);
    ~TGridAccessible() override;

    void* interface_cast(QAccessible::InterfaceType type) override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    int columnCount() const override;
    QString rowDescription(int row) const override;
    int rowCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    TStringGrid* Grid() const;
    void ForgetCells();

    // Cell index (row times columns plus column) to the id of its interface.
    mutable std::unordered_map<int, QAccessible::Id> Cells_;
    int Columns_ = 0;
    int Rows_ = 0;
};
