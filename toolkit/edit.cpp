// SPDX-License-Identifier: GPL-3.0-or-later
// Edit fields: QLineEdit's text limit lifted, the change event routed through the
// dispatch point, and undo kept by the field itself.
#include "edit.h"

#include "application.h"
#include "singlelinevalidator.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

#include <limits>
#include <utility>

namespace {

// A key that types or deletes a character at the caret, which runs together with the
// keys like it before it into one undo step.
TEditKind KindOfKey(const QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
        return TEditKind::Other;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        return TEditKind::Deleted;
    }
    return !event->text().isEmpty() && event->text().front().isPrint() ? TEditKind::Typed
                                                                       : TEditKind::Other;
}

} // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
    TSingleLineValidator::Install(this);
    connect(this, &QLineEdit::textChanged, this, [this] {
        TextChanged();
        Dispatch(OnChange);
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { CaretMoved(); });
    connect(this, &QLineEdit::selectionChanged, this, [this] { CaretMoved(); });
}

void TEdit::SetHint(const QString& hint) {
    setToolTip(hint);
    setAccessibleDescription(hint);
}

void TEdit::SetInputRule(TInputRule rule) {
    TSingleLineValidator::SetRule(this, std::move(rule));
}

void TEdit::SetText(const QString& text) {
    ProgramWriting_ = true;
    TSingleLineValidator::SetProgramText(this, text);
    ProgramWriting_ = false;
    History_.Clear();
    Settled_ = Current();
    RaiseNestedFailure();
}

TEditState TEdit::Current() const {
    return {text(), cursorPosition(), selectionStart(), selectionLength()};
}

// Every change of the text passes here before the owner hears of it; one the user made
// becomes a step of the history.
void TEdit::TextChanged() {
    const TEditState now = Current();
    if (!ProgramWriting_) {
        History_.Record(Settled_, now, ChangeKind_);
    }
    Settled_ = now;
}

// Between changes the caret and the selection are followed, so that a step's state before
// is the one the user saw; within a change (the text no longer the settled one) they are
// the change's own.
void TEdit::CaretMoved() {
    if (ProgramWriting_ || text() != Settled_.Text) {
        return;
    }
    const TEditState now = Current();
    if (now.Cursor != Settled_.Cursor || now.HasSelection()) {
        History_.BreakTyping();
    }
    Settled_ = now;
}

void TEdit::Undo() {
    if (!isReadOnly() && History_.CanUndo()) {
        Restore(History_.Undo());
    }
}

void TEdit::Redo() {
    if (!isReadOnly() && History_.CanRedo()) {
        Restore(History_.Redo());
    }
}

// The state is the field's own earlier text, already made by the rules: it is put back as
// it was, and the owner hears of the change as of any other.
void TEdit::Restore(const TEditState& state) {
    ProgramWriting_ = true;
    TSingleLineValidator::SetProgramText(this, state.Text);
    if (state.HasSelection()) {
        const bool caretAtStart = state.Cursor == state.SelectionStart;
        setSelection(caretAtStart ? state.SelectionStart + state.SelectionLength
                                  : state.SelectionStart,
                     caretAtStart ? -state.SelectionLength : state.SelectionLength);
    } else {
        setCursorPosition(state.Cursor);
    }
    ProgramWriting_ = false;
    Settled_ = Current();
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    const bool undo = event->matches(QKeySequence::Undo);
    if (undo || event->matches(QKeySequence::Redo)) {
        undo ? Undo() : Redo();
        event->accept();
        return;
    }
    ChangeKind_ = KindOfKey(event);
    QLineEdit::keyPressEvent(event);
    ChangeKind_ = TEditKind::Other;
}

void TEdit::inputMethodEvent(QInputMethodEvent* event) {
    ChangeKind_ = event->commitString().isEmpty() ? TEditKind::Other : TEditKind::Typed;
    QLineEdit::inputMethodEvent(event);
    ChangeKind_ = TEditKind::Other;
}

// Qt's own menu, in the translation installed, with its undo and redo entries taken over:
// an editable field's menu begins with those two.
void TEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    const QList<QAction*> entries = menu->actions();
    if (!isReadOnly() && entries.size() >= 2) {
        const auto takeOver = [this](QAction* entry, bool enabled, void (TEdit::*step)()) {
            disconnect(entry, &QAction::triggered, nullptr, nullptr);
            entry->setEnabled(enabled);
            connect(entry, &QAction::triggered, this, step);
        };
        takeOver(entries[0], History_.CanUndo(), &TEdit::Undo);
        takeOver(entries[1], History_.CanRedo(), &TEdit::Redo);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// A field of a hidden window takes a font of its own into its text layout when it is
// first shown: laying out its text loads that font, which the report windows' fields
// would otherwise do at every start of the program for a window that may never be shown
// (2.5 M instructions of the start-up's 78 M, 0.1 to 0.3 ms of CPU time).
// The field's font itself, and what it measures, change at once.
void TEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange && !isVisible()) {
        FontPending_ = true;
        QWidget::changeEvent(event);
        return;
    }
    QLineEdit::changeEvent(event);
}

void TEdit::showEvent(QShowEvent* event) {
    if (FontPending_) {
        FontPending_ = false;
        QEvent fontChange(QEvent::FontChange);
        QLineEdit::changeEvent(&fontChange);
    }
    QLineEdit::showEvent(event);
}
