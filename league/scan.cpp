// SPDX-License-Identifier: GPL-3.0-or-later
// The result scan: the texts of the main grid's data cells turned back into results,
// each stored from both players' sides.
#include "qordeclar.h"

namespace qordeclar {

namespace {

// The code a cell's text stores for the row player, or false when it stores nothing.
bool CodeForText(const std::string& text, ResultCode& code) {
    if (text.empty() || text == " ") {
        code = NotPlayed;
        return true;
    }
    code = TextToInt(text);
    return code == Lost || code == Drawn || code == Won;
}

} // namespace

void ScanResultTexts(TLeagueRecord& record, int s,
                     const std::function<std::string(int c, int r)>& cellText) {
    if (s < 1 || s > MaxPlayers) {
        return;
    }
    for (int r = 1; r <= MaxPlayers; ++r) {
        if (r == s) {
            continue; // the "X" row: a player against himself stores nothing
        }
        for (int c = 1; c <= GamesPerPair; ++c) {
            ResultCode code;
            if (CodeForText(cellText(c, r), code)) {
                record.SetResult(r, s, c, code);
                record.SetResult(s, r, MirrorGame(c), MirrorCode(code));
            }
        }
    }
}

} // namespace qordeclar
