// SPDX-License-Identifier: GPL-3.0-or-later
// The list box: its rows in a string list, its own row drawing (one fill, one line of
// text, no icon, no eliding, the same on every platform style), one selected row, the
// keys and the mouse, and what assistive tools are told when it changes.
#include "listbox.h"

#include "accessiblefactory.h"
#include "formprint.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

// Keeps the rows as strings beside two row numbers, Selected_ and Current_, each -1 for none.
// Keys, mouse and SetItemIndex change them through SetCurrent, which repaints the rows concerned
// and then tells assistive tools. Drawing and hit testing both work from ItemHeight_ alone, with
// row 0 at the top and no scroll offset, so they must stay in step. Changes to the rows themselves
// are announced later, gathered into one queued event.
TListBox::TListBox(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setLayoutDirection(Qt::LeftToRight);
    InstallAccessibleInterface(this);
}

void TListBox::Clear() {
    Items_.clear();
    // Both numbers would point at rows that are gone. They are set directly, so no focus or
    // selection event is sent, only the one for changed rows.
    Selected_ = -1;
    Current_ = -1;
    update();
    NotifyRowsChanged();
}

void TListBox::Add(const QString& text) {
    Items_ << text;
    UpdateRow(Count() - 1);
    NotifyRowsChanged();
}

QString TListBox::Item(int index) const {
    return index >= 0 && index < Count() ? Items_[index] : QString();
}

void TListBox::SetItemHeight(int height) {
    // At least 1, because ItemAt, paintEvent and keyPressEvent divide by the height.
    ItemHeight_ = std::max(1, height);
    update();
}

QRect TListBox::ItemRect(int index) const {
    // The empty rectangle lets SetCurrent pass -1 to UpdateRow, which then repaints nothing.
    if (index < 0 || index >= Count()) {
        return {};
    }
    return QRect(0, index * ItemHeight_, width(), ItemHeight_);
}

int TListBox::ItemAt(QPoint point) const {
    // Without this test a point at y = -5 would divide to 0 and hit the first row.
    if (!rect().contains(point)) {
        return -1;
    }
    const int index = point.y() / ItemHeight_;
    return index < Count() ? index : -1;
}

void TListBox::SetItemIndex(int index) {
    // A number out of range clears the selection and the focus row together.
    SetCurrent(index >= 0 && index < Count() ? index : -1, true);
}

void TListBox::SetRightToLeft(bool rightToLeft) {
    RightToLeft_ = rightToLeft;
    // Following the window's direction, which follows the application's, makes the list
    // right to left exactly when the program runs right to left.
    if (rightToLeft) {
        unsetLayoutDirection();
    } else {
        setLayoutDirection(Qt::LeftToRight);
    }
}

void TListBox::UpdateRow(int index) {
    update(ItemRect(index));
}

// ---------------------------------------------------------------------------
// Drawing

void TListBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Base));
    // A printed window shows its rows plain: no selection, no focus frame.
    const bool onScreen = !IsBeingPrinted(this);
    // Only rows touching the damaged area are drawn: at height 15, an area from y = 20 to y = 50
    // needs rows 1 to 3.
    const int first = std::max(0, event->rect().top() / ItemHeight_);
    const int last = std::min(Count() - 1, event->rect().bottom() / ItemHeight_);
    for (int index = first; index <= last; ++index) {
        PaintRow(painter, index, onScreen);
    }
}

void TListBox::PaintRow(QPainter& painter, int index, bool onScreen) {
    const bool selected = onScreen && index == Selected_;
    // The active colours serve without the focus too, so a selected row looks the same when the
    // focus leaves.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QRect row = ItemRect(index);
    const QPalette& colours = palette();

    painter.save();
    // Long text is not elided, so the clip holds it inside its row; the restore at the end lifts
    // the clip for the next one.
    painter.setClipRect(row);
    painter.fillRect(row, colours.color(group, selected ? QPalette::Highlight : QPalette::Base));
    painter.setFont(font());
    painter.setPen(colours.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const Qt::LayoutDirection direction = layoutDirection();
    const bool rightToLeft = direction == Qt::RightToLeft;
    painter.setLayoutDirection(direction);
    const QRect textRect = rightToLeft ? row.adjusted(0, 0, -2, 0) : row.adjusted(2, 0, 0, 0);
    // The side is already chosen here; AlignAbsolute stops Qt from mirroring it again for a
    // right-to-left painter.
    const int alignment = (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter |
                          Qt::TextSingleLine | Qt::AlignAbsolute;
    painter.drawText(textRect, alignment, Items_[index]);
    if (onScreen && hasFocus() && index == Current_) {
        QPen dotted(colours.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        dotted.setStyle(Qt::DotLine);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is
        // drawn smaller to stay inside the clip.
        painter.drawRect(row.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

// ---------------------------------------------------------------------------
// Selection, keys and mouse

void TListBox::SetCurrent(int index, bool select) {
    const int before = Current_;
    const int selectedBefore = Selected_;
    Current_ = index;
    if (select) {
        Selected_ = index;
    }
    // Old and new rows may coincide or be -1; repeats only mark the same area again.
    for (int row : {before, selectedBefore, Current_, Selected_}) {
        UpdateRow(row);
    }
    // Events go out after both numbers are stored, so a tool that asks back at once sees the new
    // state.
    if (Current_ != before) {
        NotifyFocus();
    }
    if (Selected_ != selectedBefore) {
        NotifySelection();
    }
}

void TListBox::keyPressEvent(QKeyEvent* event) {
    if (Count() == 0) {
        event->ignore();
        return;
    }
    const int last = Count() - 1;
    // One row less than fits, so a page step keeps a row in common: height 150 with rows of 15
    // moves by 9. A very low list still moves by 1.
    const int page = std::max(1, height() / ItemHeight_ - 1);
    const int from = Current_ < 0 ? 0 : Current_;
    int to = -1;
    switch (event->key()) {
    case Qt::Key_Up:
        // With no focus row yet, Up and Down both land on the first row instead of stepping from
        // it.
        to = Current_ < 0 ? 0 : std::max(0, from - 1);
        break;
    case Qt::Key_Down:
        to = Current_ < 0 ? 0 : std::min(last, from + 1);
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = last;
        break;
    case Qt::Key_PageUp:
        to = std::max(0, from - page);
        break;
    case Qt::Key_PageDown:
        to = std::min(last, from + page);
        break;
    case Qt::Key_Space:
        // Selects the row that has only the focus frame, as after tabbing into the list.
        to = from;
        break;
    default:
        event->ignore();
        return;
    }
    SetCurrent(to, true);
}

void TListBox::mousePressEvent(QMouseEvent* event) {
    const int index = ItemAt(event->position().toPoint());
    if (index >= 0) {
        // Control and a click on the selected row takes its selection away.
        const bool deselect = (event->modifiers() & Qt::ControlModifier) && index == Selected_;
        // This selects the row in any case, which is why deselect is worked out before it.
        SetCurrent(index, true);
        if (deselect) {
            // Only the selection goes; Current_ stays on the clicked row.
            Selected_ = -1;
            UpdateRow(index);
            NotifySelection();
        }
    }
    event->accept();
}

void TListBox::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        const int index = ItemAt(event->position().toPoint());
        // Moving within the current row does nothing, so a slight drag after a Control-click does
        // not select the row again.
        if (index >= 0 && index != Current_) {
            SetCurrent(index, true);
        }
    }
}

void TListBox::focusInEvent(QFocusEvent* event) {
    // Tabbed into, the list puts its focus frame on its first row without selecting it.
    if (Current_ < 0 && Count() > 0 && event->reason() != Qt::MouseFocusReason) {
        // A mouse click is left out because mousePressEvent picks the row itself.
        Current_ = 0;
    }
    UpdateRow(Current_);
    QFrame::focusInEvent(event);
    // Current_ was set without SetCurrent, and the focus is new even if the row is not, so tools
    // are told here.
    NotifyFocus();
}

void TListBox::focusOutEvent(QFocusEvent* event) {
    UpdateRow(Current_);
    QFrame::focusOutEvent(event);
}

// ---------------------------------------------------------------------------
// What assistive tools are told, only while one listens

void TListBox::NotifyFocus() {
    if (QAccessible::isActive() && hasFocus() && Current_ >= 0) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(Current_);
        QAccessible::updateAccessibility(&event);
    }
}

void TListBox::NotifySelection() {
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Selection);
        // Selected_ can be -1 after a deselection; the event then concerns the list itself and not
        // a row.
        event.setChild(Selected_);
        QAccessible::updateAccessibility(&event);
    }
}

void TListBox::NotifyRowsChanged() {
    // Assistive tools hear of a whole fill once, after it.
    if (!QAccessible::isActive() || RowsChangePending_) {
        return;
    }
    RowsChangePending_ = true;
    // Runs once control is back in the event loop, so 50 calls of Add lead to one event. With the
    // list as context, Qt drops the call if the list is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the event is sent, so that rows changed in response queue a new one.
            RowsChangePending_ = false;
            QAccessibleEvent event(this, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&event);
        },
        Qt::QueuedConnection);
}
