// SPDX-License-Identifier: GPL-3.0-or-later
// TEdit: a one-line edit field with a change event and no length limit. What the user
// types or pastes is made one line (singleline.h) and passes the input rule the window
// gave; what the program sets is kept as is. Undo and redo (keys and context menu) go
// through the field's own history, which survives those rewrites.
#pragma once

#include "edithistory.h"
#include "singleline.h"

#include <QLineEdit>
#include <QString>

#include <functional>

class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent);

    void SetBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    }
    QString Text() const { return text(); }
    // Raises OnChange when the text changes, as typing does; when that fails, its error
    // is thrown from here. The undo history starts afresh.
    void SetText(const QString& text);
    // A hint shown while the pointer rests on the field; also its accessible description.
    void SetHint(const QString& hint);
    void SetBorder(bool border) { setFrame(border); }
    // What the user types or pastes is shown as `rule` makes it, at once.
    void SetInputRule(TInputRule rule);

    // Raised on every change of the text: typed, deleted, pasted, cut, undone or set.
    std::function<void()> OnChange;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TEditState Current() const;
    void TextChanged();
    void CaretMoved();
    void Undo();
    void Redo();
    void Restore(const TEditState& state);

    bool FontPending_ = false;
    TEditHistory History_;
    // The field as it stood after the last change, caret and selection kept up to date.
    TEditState Settled_;
    TEditKind ChangeKind_ = TEditKind::Other;
    bool ProgramWriting_ = false;
};
