// The list box and its row drawing. Rows are drawn by a delegate of our own rather than
// the style's item drawing, so that they look the same on every platform style: one
// fill, one line of text, no icon, no eliding, "&" as itself.
#include "listbox.h"

#include "formprint.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class TListBoxRows : public QStyledItemDelegate {
public:
    explicit TListBoxRows(TListBox* list) : QStyledItemDelegate(list), List_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), List_->ItemHeight()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // A printed window shows its rows plain: no selection, no focus frame.
        const bool onScreen = !IsBeingPrinted(List_);
        const bool selected = onScreen && (option.state & QStyle::State_Selected);
        const QPalette::ColorGroup group =
            List_->isEnabled() ? QPalette::Active : QPalette::Disabled;
        const QRect row = option.rect;

        painter->save();
        painter->setClipRect(row);
        painter->fillRect(
            row, option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base));
        painter->setFont(option.font);
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const bool rightToLeft = option.direction == Qt::RightToLeft;
        painter->setLayoutDirection(option.direction);
        const QRect textRect = rightToLeft ? row.adjusted(0, 0, -2, 0) : row.adjusted(2, 0, 0, 0);
        const int alignment = (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter |
                              Qt::TextSingleLine | Qt::AlignAbsolute;
        painter->drawText(textRect, alignment, index.data(Qt::DisplayRole).toString());
        if (onScreen && (option.state & QStyle::State_HasFocus)) {
            QPen dotted(
                option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
            dotted.setStyle(Qt::DotLine);
            painter->setPen(dotted);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(row.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

private:
    TListBox* List_;
};

} // namespace

TListBox::TListBox(QWidget* parent) : QListWidget(parent) {
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setSpacing(0);
    setTextElideMode(Qt::ElideNone);
    setLayoutDirection(Qt::LeftToRight);
    setItemDelegate(new TListBoxRows(this));
}

void TListBox::Clear() {
    clear();
}

void TListBox::Add(const QString& text) {
    addItem(text);
}

int TListBox::Count() const {
    return count();
}

QString TListBox::Item(int index) const {
    const QListWidgetItem* row = item(index);
    return row ? row->text() : QString();
}

void TListBox::SetItemHeight(int height) {
    ItemHeight_ = height;
    doItemsLayout();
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
