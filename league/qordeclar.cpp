// SPDX-License-Identifier: GPL-3.0-or-later
// The one state object of the league data, as start-up creates it.
#include "qordeclar.h"

namespace qordeclar {

TLeague::TLeague() {
    // Not the all-zero record, which would read as 1,350 lost games: the record a new
    // league starts from, so that a start without a readable file shows nothing played.
    for (int p = 1; p <= MaxPlayers; ++p) {
        for (int o = 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                LeagueRecord.SetResult(p, o, g, NotPlayed);
            }
        }
    }
    Storage.StoredImage = LeagueRecord.image();
}

bool TLeague::HasUnsavedChanges() const {
    return LeagueRecord.image() != Storage.StoredImage;
}

} // namespace qordeclar
