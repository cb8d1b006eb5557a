// SPDX-License-Identifier: GPL-3.0-or-later
// TEditHistory: what an edit field's undo and redo go back and forth through. The field
// keeps its own, because QLineEdit forgets its history whenever a validator rewrites the
// text, which the single-line and input rules do (singlelinevalidator.h).
#pragma once

#include <QString>

#include <vector>

// A field's text with its caret and selection (start -1: nothing selected).
struct TEditState {
    QString Text;
    int Cursor = 0;
    int SelectionStart = -1;
    int SelectionLength = 0;

    bool HasSelection() const { return SelectionStart >= 0 && SelectionLength > 0; }
};

// How a change was made: typed characters, characters deleted by key, or anything else.
enum class TEditKind { Other, Typed, Deleted };

class TEditHistory {
public:
    // One change the user made. Typed characters that follow one another at the caret
    // become one step, as in any edit field, and so do deletions by key, the first of a
    // run replacing a selection included; every other change (a paste, a cut, undoing)
    // is a step of its own.
    void Record(const TEditState& before, const TEditState& after, TEditKind kind);
    // The caret moved by itself: the next typing begins a new step.
    void BreakTyping() { Broken_ = true; }
    // The program wrote the text: there is nothing to go back to.
    void Clear();

    bool CanUndo() const { return Done_ > 0; }
    bool CanRedo() const { return Done_ < Steps_.size(); }
    // The state to show; only when CanUndo, or CanRedo.
    TEditState Undo();
    TEditState Redo();

private:
    struct TStep {
        TEditState Before;
        TEditState After;
        TEditKind Kind = TEditKind::Other;
    };
    std::vector<TStep> Steps_;
    std::size_t Done_ = 0;
    bool Broken_ = false;
};
