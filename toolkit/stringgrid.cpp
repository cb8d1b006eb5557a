// SPDX-License-Identifier: GPL-3.0-or-later
// The string grid's state and input: its cells in vectors, their sizes and colours, the
// current cell and the selected block, the keys and the mouse, and the in-place editor
// with the edit event raised on every user change and at every close. How it is drawn,
// on the screen and on paper, is in stringgridpaint.cpp; what assistive tools read of it
// is in gridaccessible.cpp, and this file tells them when something changed.
#include "stringgrid.h"

#include "accessiblefactory.h"
#include "application.h"
#include "colors.h"
#include "singlelinevalidator.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

TStringGrid::TStringGrid(QWidget* parent)
    : QFrame(parent), FixedColor_(clSilver), Color_(clWhite), FontColor_(clWindowText()) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    InstallAccessibleInterface(this);
}

TStringGrid::~TStringGrid() {
    // The editor goes with this grid's children only after the grid has become a bare
    // QWidget; its focus-out must not reach the grid's members then.
    if (Editor_) {
        Editor_->removeEventFilter(this);
        QObject::disconnect(Editor_, nullptr, this, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Size, colours, texts

void TStringGrid::SetSize(int colCount, int rowCount) {
    ColCount_ = std::max(0, colCount);
    RowCount_ = std::max(0, rowCount);
    Texts_.assign(std::size_t(ColCount_) * std::size_t(RowCount_), QString());
    CellShapes_.assign(Texts_.size(), nullptr);
    ColWidths_.assign(std::size_t(ColCount_), DefaultColWidth_);
    RowHeights_.assign(std::size_t(RowCount_), DefaultRowHeight_);
    Col_ = Row_ = -1;
    Anchor_ = QPoint(-1, -1);
    Selection_ = QRect();
    if (ColCount_ > 1 && RowCount_ > 1) {
        Col_ = Row_ = 1;
        Anchor_ = QPoint(1, 1);
        Selection_ = QRect(1, 1, 1, 1);
    }
    update();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

void TStringGrid::SetColWidth(int col, int width) {
    if (col >= 0 && col < ColCount_) {
        ColWidths_[std::size_t(col)] = width;
        update();
    }
}

void TStringGrid::SetRowHeight(int row, int height) {
    if (row >= 0 && row < RowCount_) {
        RowHeights_[std::size_t(row)] = height;
        update();
    }
}

void TStringGrid::SetDefaultSizes(int colWidth, int rowHeight) {
    DefaultColWidth_ = colWidth;
    DefaultRowHeight_ = rowHeight;
    ColWidths_.assign(std::size_t(ColCount_), colWidth);
    RowHeights_.assign(std::size_t(RowCount_), rowHeight);
    update();
}

int TStringGrid::ColWidth(int col) const {
    return col >= 0 && col < ColCount_ ? ColWidths_[std::size_t(col)] : 0;
}

int TStringGrid::RowHeight(int row) const {
    return row >= 0 && row < RowCount_ ? RowHeights_[std::size_t(row)] : 0;
}

int TStringGrid::ColLeft(int col) const {
    int left = 0;
    for (int c = 0; c < col; ++c) {
        left += ColWidths_[std::size_t(c)] + 1;
    }
    return left;
}

int TStringGrid::RowTop(int row) const {
    int top = 0;
    for (int r = 0; r < row; ++r) {
        top += RowHeights_[std::size_t(r)] + 1;
    }
    return top;
}

QRect TStringGrid::CellRect(int col, int row) const {
    if (col < 0 || row < 0 || col >= ColCount_ || row >= RowCount_) {
        return {};
    }
    return QRect(ColLeft(col), RowTop(row), ColWidth(col), RowHeight(row))
        .translated(contentsRect().topLeft());
}

bool TStringGrid::CellAt(QPoint point, int* col, int* row) const {
    const QRect content = contentsRect();
    if (!content.contains(point)) {
        return false;
    }
    const QPoint at = point - content.topLeft();
    int c = 0;
    for (int left = 0; c < ColCount_; ++c) {
        left += ColWidths_[std::size_t(c)] + 1;
        if (at.x() < left) {
            break;
        }
    }
    int r = 0;
    for (int top = 0; r < RowCount_; ++r) {
        top += RowHeights_[std::size_t(r)] + 1;
        if (at.y() < top) {
            break;
        }
    }
    if (c >= ColCount_ || r >= RowCount_) {
        return false;
    }
    *col = c;
    *row = r;
    return true;
}

void TStringGrid::SetColor(const QColor& color) {
    Color_ = color;
    StyleEditor();
    update();
}

void TStringGrid::SetTextTop(int top) {
    TextTop_ = top;
    update();
}

void TStringGrid::SetFixedColor(const QColor& color) {
    FixedColor_ = color;
    update();
}

void TStringGrid::SetFontColor(const QColor& color) {
    FontColor_ = color;
    StyleEditor();
    update();
}

void TStringGrid::SetEnabled(bool enabled) {
    setEnabled(enabled);
    // The frame keeps its enabled colours.
    QPalette palette = this->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        palette.setColor(QPalette::Disabled, r, palette.color(QPalette::Active, r));
    }
    setPalette(palette);
}

bool TStringGrid::IsDataCell(int col, int row) const {
    return col >= 1 && row >= 1 && col < ColCount_ && row < RowCount_;
}

QString TStringGrid::Cell(int col, int row) const {
    if (col < 0 || row < 0 || col >= ColCount_ || row >= RowCount_) {
        return {};
    }
    return Texts_[std::size_t(Index(col, row))];
}

void TStringGrid::SetCell(int col, int row, const QString& text) {
    if (col < 0 || row < 0 || col >= ColCount_ || row >= RowCount_) {
        return;
    }
    if (EditorOpen_ && col == EditCol_ && row == EditRow_) {
        // Rewritten under the open editor, the cell is as if freshly shown: the editor
        // takes the new text, all of it selected, so the next typed character replaces it.
        if (Editor_->text() != text) {
            TSingleLineValidator::SetProgramText(Editor_, text);
        }
        Editor_->selectAll();
    }
    if (Texts_[std::size_t(Index(col, row))] == text) {
        return;
    }
    ChangeText(col, row, text);
    // Assistive tools hear of a whole fill once, after it.
    if (QAccessible::isActive() && !TableChangePending_) {
        TableChangePending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                TableChangePending_ = false;
                NotifyTableChanged();
            },
            Qt::QueuedConnection);
    }
}

// A cell's new text: the shape laid out for the old one is no longer the cell's.
void TStringGrid::ChangeText(int col, int row, const QString& text) {
    const std::size_t index = std::size_t(Index(col, row));
    Texts_[index] = text;
    CellShapes_[index] = nullptr;
    UpdateCell(col, row);
}

// The cell is repainted with the lines after it, so that the repaints of neighbouring
// cells join into one rectangle (Qt then clips the drawing to a rectangle, not to a
// region of many) and the paint handler draws each cell in it once.
void TStringGrid::UpdateCell(int col, int row) {
    // A hidden grid is painted whole when shown; Qt would drop the update anyway.
    if (!isVisible()) {
        return;
    }
    const QRect cell = CellRect(col, row);
    if (cell.isValid()) {
        update(cell.adjusted(0, 0, 1, 1));
    }
}

// A new font: the texts are laid out anew and the editor takes it.
void TStringGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        ForgetShapes();
        StyleEditor();
    }
    QFrame::changeEvent(event);
}

// ---------------------------------------------------------------------------
// Current cell and selection

bool TStringGrid::IsSelected(int col, int row) const {
    return IsDataCell(col, row) && Selection_.contains(col, row);
}

void TStringGrid::SetCurrentCell(int col, int row) {
    if (IsDataCell(col, row)) {
        MoveTo(col, row, false);
    }
}

void TStringGrid::Move(TMove move, bool extend) {
    const int lastCol = ColCount_ - 1;
    const int lastRow = RowCount_ - 1;
    if (lastCol < 1 || lastRow < 1) {
        return;
    }
    const bool valid = IsDataCell(Col_, Row_);
    int col = valid ? Col_ : 1;
    int row = valid ? Row_ : 1;
    switch (move) {
    case TMove::Next:
        if (++col > lastCol) {
            col = 1;
            if (++row > lastRow) {
                row = 1;
            }
        }
        break;
    case TMove::Previous:
        if (--col < 1) {
            col = lastCol;
            if (--row < 1) {
                row = lastRow;
            }
        }
        break;
    case TMove::Left:
        col = std::max(1, col - 1);
        break;
    case TMove::Right:
        col = std::min(lastCol, col + 1);
        break;
    case TMove::Up:
        row = std::max(1, row - 1);
        break;
    case TMove::Down:
        row = std::min(lastRow, row + 1);
        break;
    case TMove::Home:
        col = 1;
        break;
    case TMove::End:
        col = lastCol;
        break;
    case TMove::Top:
        row = 1;
        break;
    case TMove::Bottom:
        row = lastRow;
        break;
    }
    MoveTo(col, row, extend);
}

void TStringGrid::MoveTo(int col, int row, bool extend) {
    // Any move of the current cell closes the editor, raising the edit event.
    CloseEditor();
    const QRect before = Selection_;
    const bool moved = col != Col_ || row != Row_;
    if (moved) {
        UpdateCell(Col_, Row_);
    }
    Col_ = col;
    Row_ = row;
    if (!(extend && RangeSelect_) || !IsDataCell(Anchor_.x(), Anchor_.y())) {
        Anchor_ = QPoint(col, row);
    }
    Selection_ = QRect(QPoint(std::min(col, Anchor_.x()), std::min(row, Anchor_.y())),
                       QPoint(std::max(col, Anchor_.x()), std::max(row, Anchor_.y())));
    UpdateSelection(before);
    if (moved) {
        UpdateCell(Col_, Row_);
        NotifyFocus();
    }
}

void TStringGrid::UpdateSelection(const QRect& before) {
    if (before == Selection_) {
        return;
    }
    for (const QRect& block : {before, Selection_}) {
        if (block.isValid()) {
            const QRect first = CellRect(block.left(), block.top());
            const QRect last = CellRect(block.right(), block.bottom());
            update(first.united(last).adjusted(0, 0, 1, 1));
        }
    }
    NotifySelection();
}

// ---------------------------------------------------------------------------
// Keys and mouse

bool TStringGrid::MoveKey(int key, TMove* move) const {
    switch (key) {
    case Qt::Key_Left:
        *move = TMove::Left;
        return true;
    case Qt::Key_Right:
        *move = TMove::Right;
        return true;
    case Qt::Key_Up:
        *move = TMove::Up;
        return true;
    case Qt::Key_Down:
        *move = TMove::Down;
        return true;
    case Qt::Key_Home:
        *move = TMove::Home;
        return true;
    case Qt::Key_End:
        *move = TMove::End;
        return true;
    case Qt::Key_PageUp:
        *move = TMove::Top;
        return true;
    case Qt::Key_PageDown:
        *move = TMove::Bottom;
        return true;
    case Qt::Key_Tab:
        *move = TMove::Next;
        return Tabs_;
    case Qt::Key_Backtab:
        *move = TMove::Previous;
        return Tabs_;
    default:
        return false;
    }
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (Editing_ && !EditorOpen_ && IsDataCell(Col_, Row_)) {
        if (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenEditor();
            return;
        }
        const QString text = event->text();
        const bool printable = plain && !text.isEmpty() && text.at(0).isPrint();
        if (key == Qt::Key_Backspace || printable) {
            OpenEditor();
            QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                           event->isAutoRepeat(), event->count());
            QCoreApplication::sendEvent(Editor_, &copy);
            return;
        }
    }
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(Cell(Col_, Row_));
        return;
    }
    if (event->matches(QKeySequence::SelectAll) && RangeSelect_ && ColCount_ > 1 && RowCount_ > 1) {
        const QRect before = Selection_;
        Selection_ = QRect(1, 1, ColCount_ - 1, RowCount_ - 1);
        UpdateSelection(before);
        return;
    }
    TMove move;
    if (MoveKey(key, &move)) {
        const bool block = move != TMove::Next && move != TMove::Previous;
        Move(move, block && (event->modifiers() & Qt::ShiftModifier));
        return;
    }
    event->ignore();
}

void TStringGrid::inputMethodEvent(QInputMethodEvent* event) {
    // A character composed by an input method opens the cell as a typed one does.
    if (Editing_ && !EditorOpen_ && IsDataCell(Col_, Row_) &&
        (!event->commitString().isEmpty() || !event->preeditString().isEmpty())) {
        OpenEditor();
        QCoreApplication::sendEvent(Editor_, event);
        return;
    }
    event->ignore();
}

bool TStringGrid::focusNextPrevChild(bool next) {
    if (isEnabled() && Tabs_) {
        Move(next ? TMove::Next : TMove::Previous, false);
        return true;
    }
    return QFrame::focusNextPrevChild(next);
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    // A press on the grid outside the editor closes it, wherever it lands.
    CloseEditor();
    setFocus(Qt::MouseFocusReason);
    int col = 0;
    int row = 0;
    if (CellAt(event->position().toPoint(), &col, &row) && IsDataCell(col, row)) {
        const bool extend = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        MoveTo(col, row, extend);
    }
    event->accept();
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    // Dragging from a data cell selects the block up to the cell under the pointer.
    if (!(event->buttons() & Qt::LeftButton) || !RangeSelect_ || !IsDataCell(Col_, Row_)) {
        return;
    }
    int col = 0;
    int row = 0;
    if (CellAt(event->position().toPoint(), &col, &row)) {
        col = std::max(col, 1);
        row = std::max(row, 1);
        if (col != Col_ || row != Row_) {
            MoveTo(col, row, true);
        }
    }
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void TStringGrid::wheelEvent(QWheelEvent* event) {
    // Every cell is always in view: the wheel has nothing to scroll.
    event->ignore();
}

// Nothing of the grid is drawn differently with the focus, so gaining or losing it
// repaints nothing (QWidget's own handlers repaint the whole grid: with the editor
// taking the focus from the grid at every typed character, that was most of a
// keystroke's cost).
void TStringGrid::focusInEvent(QFocusEvent* event) {
    event->accept();
    NotifyFocus();
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
    event->accept();
    if (qApp->autoSipEnabled() && testAttribute(Qt::WA_InputMethodEnabled)) {
        QGuiApplication::inputMethod()->hide();
    }
}

// ---------------------------------------------------------------------------
// The cell editor

void TStringGrid::OpenEditor() {
    if (!Editing_ || EditorOpen_ || !IsDataCell(Col_, Row_)) {
        return;
    }
    if (!Editor_) {
        Editor_ = new QLineEdit(this);
        Editor_->hide();
        Editor_->setFrame(false);
        Editor_->setMaxLength(std::numeric_limits<int>::max());
        Editor_->setTextMargins(1, 0, 0, 0);
        TSingleLineValidator::Install(Editor_);
        Editor_->installEventFilter(this);
        connect(Editor_, &QLineEdit::textEdited, this, [this] { EditorEdited(); });
        StyleEditor();
    }
    EditCol_ = Col_;
    EditRow_ = Row_;
    Editor_->setGeometry(CellRect(Col_, Row_));
    TSingleLineValidator::SetProgramText(Editor_, Cell(Col_, Row_));
    Editor_->selectAll();
    EditorOpen_ = true;
    Editor_->show();
    Editor_->setFocus();
}

void TStringGrid::CloseEditor() {
    if (!EditorOpen_) {
        return;
    }
    EditorOpen_ = false;
    const int col = EditCol_;
    const int row = EditRow_;
    ChangeText(col, row, Editor_->text());
    if (Editor_->hasFocus()) {
        setFocus(Qt::OtherFocusReason);
    }
    Editor_->hide();
    RaiseSetEditText(col, row);
}

void TStringGrid::EditorEdited() {
    if (!EditorOpen_) {
        return;
    }
    ChangeText(EditCol_, EditRow_, Editor_->text());
    RaiseSetEditText(EditCol_, EditRow_);
}

void TStringGrid::RaiseSetEditText(int col, int row) {
    if (!OnSetEditText) {
        return;
    }
    const QString text = Cell(col, row);
    Dispatch([this, col, row, text] { OnSetEditText(col, row, text); });
}

// The editor in the grid's font and colours; set when they change, not at every opening,
// since a new palette or font makes the editor lay itself out again.
void TStringGrid::StyleEditor() {
    if (!Editor_) {
        return;
    }
    Editor_->setFont(font());
    QPalette palette = Editor_->palette();
    palette.setColor(QPalette::Base, Color_);
    palette.setColor(QPalette::Text, FontColor_);
    Editor_->setPalette(palette);
}

bool TStringGrid::AtEditorEdge(const QKeyEvent* key) const {
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || Editor_->hasSelectedText()) {
        return false;
    }
    return key->key() == Qt::Key_Left ? Editor_->cursorPosition() == 0
                                      : Editor_->cursorPosition() == Editor_->text().size();
}

// The editor's keys that end or move the editing; handled at once, so that the edit
// event has run when the key's handling is over.
bool TStringGrid::EditorKey(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        CloseEditor();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        CloseEditor();
        if (Tabs_) {
            Move(key->key() == Qt::Key_Tab ? TMove::Next : TMove::Previous, false);
        } else {
            QFrame::focusNextPrevChild(key->key() == Qt::Key_Tab);
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Inside the text the caret moves; at its start (Left) or its end (Right), with
        // nothing selected, the current cell moves, so a digit and an arrow enter one
        // result after another.
        if (!AtEditorEdge(key)) {
            return false;
        }
        [[fallthrough]];
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        TMove move;
        MoveKey(key->key(), &move);
        Move(move, key->modifiers() & Qt::ShiftModifier);
        return true;
    }
    default:
        return false;
    }
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Editor_ || !EditorOpen_) {
        return QFrame::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        return EditorKey(static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::FocusOut) {
        // Focus to another control, or away from the window, closes the editor; its own
        // context menu does not.
        const auto* focus = static_cast<QFocusEvent*>(event);
        const QWidget* now = QApplication::focusWidget();
        const bool stays = focus->reason() == Qt::PopupFocusReason ||
                           (Editor_->isActiveWindow() && now && Editor_->isAncestorOf(now)) ||
                           (Editor_->isActiveWindow() && now == Editor_);
        if (!stays) {
            CloseEditor();
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// What assistive tools are told, only while one listens

void TStringGrid::NotifyFocus() {
    if (!QAccessible::isActive() || !hasFocus() || !IsDataCell(Col_, Row_)) {
        return;
    }
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(Index(Col_, Row_));
    QAccessible::updateAccessibility(&event);
}

void TStringGrid::NotifySelection() {
    if (!QAccessible::isActive() || !isEnabled()) {
        return;
    }
    const bool single = Selection_.width() == 1 && Selection_.height() == 1;
    QAccessibleEvent event(this, single ? QAccessible::Selection : QAccessible::SelectionWithin);
    if (single) {
        event.setChild(Index(Selection_.left(), Selection_.top()));
    }
    QAccessible::updateAccessibility(&event);
}

void TStringGrid::NotifyTableChanged() {
    if (!QAccessible::isActive() || ColCount_ == 0 || RowCount_ == 0) {
        return;
    }
    QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
    event.setFirstRow(0);
    event.setFirstColumn(0);
    event.setLastRow(RowCount_ - 1);
    event.setLastColumn(ColCount_ - 1);
    QAccessible::updateAccessibility(&event);
}
