// SPDX-License-Identifier: GPL-3.0-or-later
// Leagues built on the league record; see Leagues.h.
#include "Leagues.h"

using namespace qordeclar;

void Store(TLeagueRecord& record, const TGame& game) {
    record.SetResult(game.Player, game.Opponent, game.Game, game.Code);
    record.SetResult(game.Opponent, game.Player, MirrorGame(game.Game), MirrorCode(game.Code));
}

TLeagueRecord NothingPlayed() {
    TLeagueRecord record;
    for (int p = 1; p <= MaxPlayers; ++p) {
        for (int o = 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                record.SetResult(p, o, g, NotPlayed);
            }
        }
    }
    return record;
}

TLeagueRecord LeagueOf(const std::vector<std::string>& names, const std::vector<TGame>& games) {
    TLeagueRecord record = NothingPlayed();
    for (std::size_t i = 0; i < names.size(); ++i) {
        record.SetName(static_cast<int>(i) + 1, names[i]);
    }
    for (const TGame& game : games) {
        Store(record, game);
    }
    return record;
}

std::vector<TGame> ScatteredGames(int players, const std::vector<ResultCode>& codes, int step) {
    std::vector<TGame> games;
    for (int p = 1; p <= players; ++p) {
        for (int o = p + 1; o <= players; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                const auto pick = static_cast<std::size_t>(p * 7 + o * 3 + g * step) % codes.size();
                games.push_back({p, o, g, codes[pick]});
            }
        }
    }
    return games;
}

TBytes FirstStartImage() {
    TBytes image(15 * 26 + 2, 0);
    for (int code = 0; code < 15 * 15 * 6; ++code) {
        image.insert(image.end(), {9, 0, 0, 0});
    }
    return image;
}
