// SPDX-License-Identifier: GPL-3.0-or-later
// One list-box row for assistive tools, read from the list each time.
#include "listitemaccessible.h"

#include "listbox.h"

#include <QWidget>
#include <QWindow>

// Holds a row number and a guarded pointer to the list, and looks up text, place and state there
// at each call. Since the interface can outlast both its row and the list, the methods test the
// pointer first, and isValid tests the row number too.
TListItemAccessible::TListItemAccessible(TListBox* list, int index) : List_(list), Index_(index) {}

bool TListItemAccessible::isValid() const {
    return List_ && Index_ < List_->Count();
}

QWindow* TListItemAccessible::window() const {
    return List_ ? List_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TListItemAccessible::parent() const {
    return List_ ? QAccessible::queryAccessibleInterface(List_.data()) : nullptr;
}

QString TListItemAccessible::text(QAccessible::Text t) const {
    if (!List_ || (t != QAccessible::Name && t != QAccessible::Value)) {
        return {};
    }
    return List_->Item(Index_);
}

QRect TListItemAccessible::rect() const {
    if (!List_) {
        return {};
    }
    // A removed row has an empty rectangle, so the result is empty as well.
    const QRect row = List_->ItemRect(Index_);
    return QRect(List_->mapToGlobal(row.topLeft()), row.size());
}

QAccessible::State TListItemAccessible::state() const {
    QAccessible::State state;
    // Covers a destroyed list as well as a removed row, so the list can be used freely below.
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    // Selection and focus are separate: a row just tabbed to is focused but not selected.
    state.selected = List_->ItemIndex() == Index_;
    state.focused = List_->hasFocus() && List_->Current() == Index_;
    state.invisible = !List_->isVisible();
    state.disabled = !List_->isEnabled();
    return state;
}
