// SPDX-License-Identifier: GPL-3.0-or-later
// TListBoxAccessible: the list box as assistive tools see it, a list whose children are
// its rows. The row interfaces are made only when a tool asks for them.
#pragma once

#include <QAccessibleWidget>

#include <unordered_map>

class TListBox;

class TListBoxAccessible : public QAccessibleWidget {
public:
    explicit TListBoxAccessible(TListBox* list);
    ~TListBoxAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    TListBox* List() const;

    mutable std::unordered_map<int, QAccessible::Id> Rows_;
};
