// The string grid: cell texts in QTableWidget items, its own drawing (texts 2 pixels in,
// clipped, lines after every cell, not greyed when disabled) and the in-place editor with
// the edit event raised on every user change and at every close.
#include "stringgrid.h"

#include "application.h"
#include "colors.h"
#include "formprint.h"
#include "singlelinevalidator.h"

#include <QCoreApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <limits>

class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), Grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setMaxLength(std::numeric_limits<int>::max());
        editor->setFont(Grid->font());
        editor->setTextMargins(1, 0, 0, 0);
        TSingleLineValidator::Install(editor);
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Base, Grid->Color_);
        palette.setColor(QPalette::Text, Grid->FontColor_);
        editor->setPalette(palette);
        Grid->Editor_ = editor;
        Grid->EditCol_ = index.column();
        Grid->EditRow_ = index.row();
        QObject::connect(editor, &QLineEdit::textEdited, Grid,
                         [grid = Grid](const QString& text) { grid->EditorEdited(text); });
        QObject::connect(editor, &QObject::destroyed, Grid, [grid = Grid, editor] {
            if (grid->Editor_ == editor) {
                grid->Editor_ = nullptr;
            }
        });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // Also called when the program rewrites the cell under an open editor; the
        // user's own edits come back here unchanged and must not move the cursor.
        auto* line = static_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (line->text() != text) {
            TSingleLineValidator::SetProgramText(line, text);
        }
    }

    // The editor's keys that end or move the editing are handled at once, not queued,
    // so that the edit event has run when the key's handling is over.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && object == Grid->Editor_) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                Grid->CloseOpenEditor();
                return true;
            case Qt::Key_Tab:
                Grid->closeEditor(Grid->Editor_, EditNextItem);
                return true;
            case Qt::Key_Backtab:
                Grid->closeEditor(Grid->Editor_, EditPreviousItem);
                return true;
            case Qt::Key_Left:
            case Qt::Key_Right:
                // Inside the text the caret moves; at its start (Left) or its end (Right),
                // with nothing selected, the current cell moves, so a digit and an arrow
                // enter one result after another.
                if (!AtEdgeFor(key)) {
                    break;
                }
                [[fallthrough]];
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown: {
                Grid->CloseOpenEditor();
                QKeyEvent move(key->type(), key->key(), key->modifiers());
                QCoreApplication::sendEvent(Grid, &move);
                return true;
            }
            default:
                break;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    bool AtEdgeFor(const QKeyEvent* key) const {
        const QLineEdit* editor = Grid->Editor_;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ||
            editor->hasSelectedText()) {
            return false;
        }
        return key->key() == Qt::Key_Left ? editor->cursorPosition() == 0
                                          : editor->cursorPosition() == editor->text().size();
    }

    // The grid stores the editor's text itself, before it raises its event.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect cell = option.rect.adjusted(0, 0, -1, -1);
        const bool fixed = index.row() == 0 || index.column() == 0;
        const bool selected = !fixed && Grid->isEnabled() && !IsBeingPrinted(Grid) &&
                              (option.state & QStyle::State_Selected);
        painter->save();
        painter->fillRect(cell, selected
                                    ? Grid->palette().color(QPalette::Active, QPalette::Highlight)
                                : fixed ? Grid->FixedColor_
                                        : Grid->Color_);
        const QColor line = Grid->Color_ == clSilver ? clGray : clSilver;
        painter->setPen(fixed ? clBlack : line);
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            painter->setClipRect(cell);
            painter->setFont(Grid->font());
            painter->setPen(selected
                                ? Grid->palette().color(QPalette::Active, QPalette::HighlightedText)
                                : Grid->FontColor_);
            painter->drawStaticText(QPointF(cell.left() + 2, cell.top() + 2),
                                    Shaped(text, Grid->font()));
        }
        painter->restore();
    }

private:
    // The cell texts laid out once: a grid shows few different texts (results, "X",
    // headers, names), and laying each one out anew at every repaint cost most of a
    // report window's first frame and of the main grid's repaint after a keystroke.
    const QStaticText& Shaped(const QString& text, const QFont& font) const {
        if (font != ShapedFont || Shapes.size() > 1000) {
            Shapes.clear();
            ShapedFont = font;
        }
        auto shaped = Shapes.find(text);
        if (shaped == Shapes.end()) {
            QStaticText laidOut(text);
            laidOut.setTextFormat(Qt::PlainText);
            laidOut.prepare(QTransform(), font);
            shaped = Shapes.insert(text, laidOut);
        }
        return *shaped;
    }

    TStringGrid* Grid;
    mutable QHash<QString, QStaticText> Shapes;
    mutable QFont ShapedFont;
};

TStringGrid::TStringGrid(QWidget* parent)
    : QTableWidget(parent), FixedColor_(clSilver), Color_(clWhite), FontColor_(clWindowText()) {
    setItemDelegate(new TGridDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAutoScroll(false);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
}

TStringGrid::~TStringGrid() {
    // Editors still alive (open, or closed and waiting for their deferred deletion) go
    // with the viewport only after this grid has become a bare QWidget; their handlers
    // must not reach the grid's members then.
    for (QLineEdit* editor : findChildren<QLineEdit*>()) {
        QObject::disconnect(editor, nullptr, this, nullptr);
    }
}

void TStringGrid::SetSize(int colCount, int rowCount) {
    setColumnCount(colCount);
    setRowCount(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        for (int col = 0; col < colCount; ++col) {
            auto* item = new QTableWidgetItem;
            item->setFlags(IsDataCell(col, row)
                               ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                               : Qt::ItemIsEnabled);
            setItem(row, col, item);
        }
    }
    if (colCount > 1 && rowCount > 1) {
        setCurrentCell(1, 1);
    }
}

void TStringGrid::SetColWidth(int col, int width) {
    horizontalHeader()->resizeSection(col, width + 1);
}

void TStringGrid::SetRowHeight(int row, int height) {
    verticalHeader()->resizeSection(row, height + 1);
}

void TStringGrid::SetDefaultSizes(int colWidth, int rowHeight) {
    horizontalHeader()->setDefaultSectionSize(colWidth + 1);
    verticalHeader()->setDefaultSectionSize(rowHeight + 1);
    for (int col = 0; col < columnCount(); ++col) {
        SetColWidth(col, colWidth);
    }
    for (int row = 0; row < rowCount(); ++row) {
        SetRowHeight(row, rowHeight);
    }
}

void TStringGrid::SetColor(const QColor& color) {
    Color_ = color;
    viewport()->update();
}

void TStringGrid::SetFixedColor(const QColor& color) {
    FixedColor_ = color;
    viewport()->update();
}

void TStringGrid::SetFontColor(const QColor& color) {
    FontColor_ = color;
    viewport()->update();
}

void TStringGrid::SetEnabled(bool enabled) {
    setEnabled(enabled);
    // The frame and anything the style draws keep their enabled colours.
    QPalette palette = this->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        palette.setColor(QPalette::Disabled, r, palette.color(QPalette::Active, r));
    }
    setPalette(palette);
}

QTableWidgetItem* TStringGrid::ItemAt(int col, int row) const {
    return item(row, col);
}

QString TStringGrid::Cell(int col, int row) const {
    const QTableWidgetItem* cell = ItemAt(col, row);
    return cell ? cell->text() : QString();
}

void TStringGrid::SetCell(int col, int row, const QString& text) {
    if (QTableWidgetItem* cell = ItemAt(col, row)) {
        // An editor open on this cell takes the new text (TGridDelegate::setEditorData).
        cell->setText(text);
    }
    if (Editor_ && col == EditCol_ && row == EditRow_) {
        // Rewritten under the open editor, the cell is as if freshly shown: the next
        // typed character replaces its text rather than being added to it.
        TSingleLineValidator::SetProgramText(Editor_, text);
        Editor_->selectAll();
    }
}

void TStringGrid::SetCurrentCell(int col, int row) {
    if (IsDataCell(col, row)) {
        setCurrentCell(row, col);
    }
}

bool TStringGrid::IsDataCell(int col, int row) const {
    return col >= 1 && row >= 1 && col < columnCount() && row < rowCount();
}

void TStringGrid::scrollTo(const QModelIndex&, ScrollHint) {}

bool TStringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!Opening_) {
        return false;
    }
    return QTableWidget::edit(index, trigger, event);
}

void TStringGrid::OpenEditor() {
    if (!Editing_ || Editor_ || !IsDataCell(Col(), Row())) {
        return;
    }
    Opening_ = true;
    QTableWidget::edit(currentIndex());
    Opening_ = false;
    if (Editor_) {
        Editor_->selectAll();
    }
}

void TStringGrid::CloseOpenEditor() {
    if (Editor_) {
        closeEditor(Editor_, QAbstractItemDelegate::NoHint);
    }
}

void TStringGrid::StoreEditorText() {
    if (Editor_) {
        if (QTableWidgetItem* cell = ItemAt(EditCol_, EditRow_)) {
            cell->setText(Editor_->text());
        }
    }
}

void TStringGrid::EditorEdited(const QString&) {
    StoreEditorText();
    RaiseSetEditText(EditCol_, EditRow_);
}

void TStringGrid::RaiseSetEditText(int col, int row) {
    if (!OnSetEditText) {
        return;
    }
    const QString text = Cell(col, row);
    Dispatch([this, col, row, text] { OnSetEditText(col, row, text); });
}

void TStringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor != Editor_ || !Editor_) {
        QTableWidget::closeEditor(editor, hint);
        return;
    }
    const int col = EditCol_;
    const int row = EditRow_;
    StoreEditorText();
    Editor_ = nullptr;
    // Tab out of the editor moves the current cell but leaves the next cell closed.
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (hint == QAbstractItemDelegate::EditNextItem ||
        hint == QAbstractItemDelegate::EditPreviousItem) {
        const QModelIndex next = moveCursor(
            hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
        setCurrentIndex(next);
    }
    RaiseSetEditText(col, row);
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (Editing_ && !Editor_ && IsDataCell(Col(), Row())) {
        const int key = event->key();
        if (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenEditor();
            return;
        }
        const QString text = event->text();
        const bool printable = plain && !text.isEmpty() && text.at(0).isPrint();
        if (key == Qt::Key_Backspace || printable) {
            OpenEditor();
            if (Editor_) {
                QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                               event->isAutoRepeat(), event->count());
                QCoreApplication::sendEvent(Editor_, &copy);
            }
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

void TStringGrid::wheelEvent(QWheelEvent* event) {
    // Every cell is always in view: the wheel has nothing to scroll.
    event->ignore();
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    // A press on the grid outside the editor closes it, wherever it lands.
    CloseOpenEditor();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || !IsDataCell(index.column(), index.row())) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

QModelIndex TStringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int lastCol = columnCount() - 1;
    const int lastRow = rowCount() - 1;
    if (lastCol < 1 || lastRow < 1) {
        return {};
    }
    int col = IsDataCell(Col(), Row()) ? Col() : 1;
    int row = IsDataCell(Col(), Row()) ? Row() : 1;
    switch (action) {
    case MoveNext:
        if (++col > lastCol) {
            col = 1;
            if (++row > lastRow) {
                row = 1;
            }
        }
        break;
    case MovePrevious:
        if (--col < 1) {
            col = lastCol;
            if (--row < 1) {
                row = lastRow;
            }
        }
        break;
    case MoveLeft:
        col = std::max(1, col - 1);
        break;
    case MoveRight:
        col = std::min(lastCol, col + 1);
        break;
    case MoveUp:
        row = std::max(1, row - 1);
        break;
    case MoveDown:
        row = std::min(lastRow, row + 1);
        break;
    case MoveHome:
        col = 1;
        break;
    case MoveEnd:
        col = lastCol;
        break;
    case MovePageUp:
        row = 1;
        break;
    case MovePageDown:
        row = lastRow;
        break;
    }
    return model()->index(row, col);
}

namespace {

// Runs an item view's focus handler without the repaint of the whole grid that it asks
// for: the editor takes the focus at every typed character and gives it back when it
// closes, and those repaints were most of a keystroke's time. A current cell the handler
// sets on the way is still repainted.
template <class Handler> void WithoutWholeRepaint(TStringGrid* grid, Handler handler) {
    QWidget* viewport = grid->viewport();
    const bool disabled = viewport->testAttribute(Qt::WA_UpdatesDisabled);
    const QModelIndex current = grid->currentIndex();
    viewport->setAttribute(Qt::WA_UpdatesDisabled, true);
    handler();
    viewport->setAttribute(Qt::WA_UpdatesDisabled, disabled);
    if (grid->currentIndex() != current) {
        viewport->update(grid->visualRect(grid->currentIndex()));
    }
}

} // namespace

void TStringGrid::focusInEvent(QFocusEvent* event) {
    WithoutWholeRepaint(this, [this, event] { QTableWidget::focusInEvent(event); });
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
    WithoutWholeRepaint(this, [this, event] { QTableWidget::focusOutEvent(event); });
}

bool TStringGrid::focusNextPrevChild(bool next) {
    if (isEnabled() && tabKeyNavigation()) {
        QKeyEvent event(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier);
        keyPressEvent(&event);
        return true;
    }
    return QTableWidget::focusNextPrevChild(next);
}
