// SPDX-License-Identifier: GPL-3.0-or-later
// Single-line texts from the user's typing and pasting.
#include "singleline.h"

#include <algorithm>

namespace {

bool IsLineBreak(QChar ch) {
    return ch == u'\n' || ch == u'\r' || ch == QChar::LineSeparator ||
           ch == QChar::ParagraphSeparator;
}

} // namespace

QString SingleLinePiece(const QString& inserted) {
    QString line = inserted.left(std::find_if(inserted.begin(), inserted.end(), IsLineBreak) -
                                 inserted.begin());
    for (QChar& ch : line) {
        if (ch.category() == QChar::Other_Control) {
            ch = u' ';
        }
    }
    return line;
}

QString TypedSingleLine(const QString& before, const QString& after, int& cursor,
                        const TInputRule& rule, TEnteredRun* run) {
    // The change is one stretch of `after`: what follows it is the end of `before`, what
    // precedes it the start. The caret stands at the end of what was typed or pasted,
    // which settles where the stretch lies when the neighbouring text repeats it.
    qsizetype back = -1;
    if (cursor >= 0 && cursor <= after.size()) {
        const QStringView tail = QStringView(after).mid(cursor);
        if (tail.size() <= before.size() && QStringView(before).endsWith(tail)) {
            back = tail.size();
        }
    }
    qsizetype front = 0;
    if (back >= 0) {
        const qsizetype limit = std::min(before.size(), after.size()) - back;
        while (front < limit && before[front] == after[front]) {
            ++front;
        }
    } else {
        const qsizetype shortest = std::min(before.size(), after.size());
        while (front < shortest && before[front] == after[front]) {
            ++front;
        }
        back = 0;
        while (back < shortest - front &&
               before[before.size() - 1 - back] == after[after.size() - 1 - back]) {
            ++back;
        }
    }
    const QString piece = SingleLinePiece(after.mid(front, after.size() - front - back));
    const QString tail = after.right(back);
    QString head = after.left(front);
    QString entered = piece;
    if (rule && run && run->Start >= 0 && before.size() == front + back &&
        front == run->Start + run->Shown.size() &&
        QStringView(before).mid(run->Start, run->Shown.size()) == run->Shown) {
        head = before.left(run->Start);
        entered = run->Entered + piece;
    }
    const QString composed = (head + entered).normalized(QString::NormalizationForm_C);
    QString upToCaret = composed;
    QString whole = (head + entered + tail).normalized(QString::NormalizationForm_C);
    if (rule) {
        upToCaret = rule(upToCaret);
        whole = rule(whole);
    }
    if (run) {
        if (upToCaret != composed && composed.startsWith(head) && upToCaret.startsWith(head)) {
            *run = {head.size(), composed.mid(head.size()), upToCaret.mid(head.size())};
        } else {
            *run = {};
        }
    }
    cursor = static_cast<int>(std::min(upToCaret.size(), whole.size()));
    return whole;
}
