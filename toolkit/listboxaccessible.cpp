// SPDX-License-Identifier: GPL-3.0-or-later
// The list box's list for assistive tools: its rows as children, the row under a point
// and the row with the focus.
#include "listboxaccessible.h"

#include "listbox.h"
#include "listitemaccessible.h"

// Presents the list's rows as children whose index is the row number. child makes a row's
// interface on first request and keeps its registered id in Rows_; childAt and focusChild go
// through it. An entry belongs to a row number and not to a text, so it still serves after the
// list is cleared and filled again.
TListBoxAccessible::TListBoxAccessible(TListBox* list)
    : QAccessibleWidget(list, QAccessible::List) {}

TListBoxAccessible::~TListBoxAccessible() {
    for (const auto& [index, id] : Rows_) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

TListBox* TListBoxAccessible::List() const {
    return static_cast<TListBox*>(widget());
}

int TListBoxAccessible::childCount() const {
    return List()->Count();
}

QAccessibleInterface* TListBoxAccessible::child(int index) const {
    // Also turns the -1 that ItemAt and Current give for no row into null.
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    const auto known = Rows_.find(index);
    if (known != Rows_.end()) {
        if (QAccessibleInterface* row = QAccessible::accessibleInterface(known->second)) {
            return row;
        }
    }
    auto* row = new TListItemAccessible(List(), index);
    Rows_[index] = QAccessible::registerAccessibleInterface(row);
    return row;
}

int TListBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* row = dynamic_cast<const TListItemAccessible*>(child);
    // A tool may still hold the interface of a row since removed; it is no longer a child and
    // gives -1.
    return row && row->parent() == this && row->Index() < childCount() ? row->Index() : -1;
}

QAccessibleInterface* TListBoxAccessible::childAt(int x, int y) const {
    return child(List()->ItemAt(List()->mapFromGlobal(QPoint(x, y))));
}

QAccessibleInterface* TListBoxAccessible::focusChild() const {
    return List()->hasFocus() ? child(List()->Current()) : nullptr;
}
