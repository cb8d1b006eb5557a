// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of an edit field's undo, with typing run together as a field's user expects.
#include "edithistory.h"

void TEditHistory::Record(const TEditState& before, const TEditState& after, TEditKind kind) {
    // Drops the undone steps, so a new change leaves nothing to redo.
    Steps_.resize(Done_);
    const bool continues = kind != TEditKind::Other && !Broken_ && !Steps_.empty() &&
                           Steps_.back().Kind == kind && !before.HasSelection() &&
                           Steps_.back().After.Text == before.Text &&
                           Steps_.back().After.Cursor == before.Cursor;
    if (continues) {
        // The step keeps its first Before, so one undo takes back the whole run.
        Steps_.back().After = after;
    } else {
        Steps_.push_back({before, after, kind});
    }
    Done_ = Steps_.size();
    Broken_ = false;
}

void TEditHistory::Clear() {
    Steps_.clear();
    Done_ = 0;
    Broken_ = false;
}

TEditState TEditHistory::Undo() {
    // Keeps later typing from growing the step that is now last.
    Broken_ = true;
    // With Done_ at 2 this returns Steps_[1].Before and leaves 1; at 0 the unsigned count would
    // wrap.
    return Steps_[--Done_].Before;
}

TEditState TEditHistory::Redo() {
    Broken_ = true;
    return Steps_[Done_++].After;
}
