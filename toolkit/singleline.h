// SPDX-License-Identifier: GPL-3.0-or-later
// What a single-line field makes of a text the user types or pastes: only what stands
// before the first line break is kept, every other control character becomes one blank,
// and the field's text is kept in composed form (NFC). So the field draws exactly the
// characters that are read from it, and an accent typed as a combining mark after its
// letter becomes the one precomposed letter that Windows-1252 holds.
#pragma once

#include <QString>

#include <functional>

// `inserted` as one line: cut at its first CR or LF (or Unicode line or paragraph
// separator), every other control character replaced by a blank.
QString SingleLinePiece(const QString& inserted);

// What a field's owner makes of the text the user enters, beyond the single-line rules:
// the text the field is to show instead. It must give back unchanged a text it has made.
using TInputRule = std::function<QString(const QString&)>;

// What the user entered of the stretch that the rule rewrote last, where that stretch
// starts and what the field shows of it; Start -1 when there is none.
struct TEnteredRun {
    qsizetype Start = -1;
    QString Entered;
    QString Shown;
};

// The field's new text after the user changed `before` into `after` (one typed key, a
// paste, a cut, a deletion): the inserted part made one line, the whole composed and
// passed through `rule` when there is one. Text that was already in the field and is not
// part of the change stays as it was, apart from composition and the rule; but what is
// typed at the end of `run` is passed through the rule together with what was entered
// there, as a paste of all of it would be ("ου" may read otherwise than "ο" and "υ" each
// on its own), and `run` is kept up to date. `cursor`, the caret position in `after`, is
// moved to the end of what was inserted.
QString TypedSingleLine(const QString& before, const QString& after, int& cursor,
                        const TInputRule& rule = {}, TEnteredRun* run = nullptr);
