// A list of text rows drawn the way an owner-drawn list with fixed rows draws when it
// has no drawing handler of its own: every row the same height, its background filled,
// its text on one line 2 pixels in from the left, vertically centred and clipped.
// The report windows show their columns in these lists.
#pragma once

#include <QListWidget>

class QString;

class TListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int DefaultItemHeight = 15;

    explicit TListBox(QWidget* parent = nullptr);

    void Clear();
    void Add(const QString& text);
    int Count() const;
    QString Item(int index) const;

    int ItemHeight() const { return ItemHeight_; }
    void SetItemHeight(int height);

    // A list that reads right to left is drawn right-aligned, but only while the
    // application itself runs right to left; elsewhere it looks like any other list.
    void SetRightToLeft(bool rightToLeft);
    bool IsRightToLeft() const { return RightToLeft_; }

private:
    int ItemHeight_ = DefaultItemHeight;
    bool RightToLeft_ = false;
};
