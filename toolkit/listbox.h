// SPDX-License-Identifier: GPL-3.0-or-later
// A list of text rows drawn by itself the way an owner-drawn list with fixed rows draws
// when it has no drawing handler of its own: every row the same height, its background
// filled, its text on one line 2 pixels in from the left, vertically centred and
// clipped, "&" as itself. One row at a time can be selected, by the mouse or the arrow
// keys; the row with the keyboard focus carries a dotted frame. It never scrolls.
// The report windows show their columns in these lists.
#pragma once

#include <QFrame>
#include <QRect>
#include <QString>
#include <QStringList>

class TListBox : public QFrame {
public:
    static constexpr int DefaultItemHeight = 15;

    explicit TListBox(QWidget* parent = nullptr);

    void Clear();
    void Add(const QString& text);
    int Count() const { return int(Items_.size()); }
    QString Item(int index) const;

    int ItemHeight() const { return ItemHeight_; }
    void SetItemHeight(int height);
    // The row's rectangle in the list's coordinates.
    QRect ItemRect(int index) const;
    // The row at a point, or -1.
    int ItemAt(QPoint point) const;

    // The selected row, or -1 when none is.
    int ItemIndex() const { return Selected_; }
    void SetItemIndex(int index);
    // The row with the keyboard focus (the dotted frame), or -1.
    int Current() const { return Current_; }

    // A list that reads right to left is drawn right-aligned, but only while the
    // application itself runs right to left; elsewhere it looks like any other list.
    void SetRightToLeft(bool rightToLeft);
    bool IsRightToLeft() const { return RightToLeft_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void PaintRow(QPainter& painter, int index, bool onScreen);
    void SetCurrent(int index, bool select);
    void UpdateRow(int index);
    void NotifyFocus();
    void NotifySelection();
    void NotifyRowsChanged();

    QStringList Items_;
    int ItemHeight_ = DefaultItemHeight;
    int Selected_ = -1;
    int Current_ = -1;
    bool RightToLeft_ = false;
    bool RowsChangePending_ = false;
};
