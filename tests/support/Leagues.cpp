// SPDX-License-Identifier: GPL-3.0-or-later
// Leagues built on the league record; see Leagues.h.
#include "Leagues.h"

using namespace qordeclar;

// Builders that want a result on one side only call SetResult directly instead.
void Store(TLeagueRecord& record, const TGame& game) {
    record.SetResult(game.Player, game.Opponent, game.Game, game.Code);
    record.SetResult(game.Opponent, game.Player, MirrorGame(game.Game), MirrorCode(game.Code));
}

TLeagueRecord NothingPlayed() {
    TLeagueRecord record;
    // The loops also cover each player against himself, so all 15 x 15 x 6 codes are set.
    for (int p = 1; p <= MaxPlayers; ++p) {
        for (int o = 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                record.SetResult(p, o, g, NotPlayed);
            }
        }
    }
    return record;
}

TLeagueRecord NothingPlayedThen(const std::function<void(TLeagueRecord&)>& fill) {
    TLeagueRecord record = NothingPlayed();
    // An empty function is allowed and leaves the league unplayed; calling it would throw.
    if (fill) {
        fill(record);
    }
    return record;
}

// The first name goes to player 1, and players beyond the list stay nameless. Games are stored in
// order, so a later entry for the same game replaces an earlier one.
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

// `codes` must not be empty, since its size is the divisor. With four codes and step 5, game 1 of
// player 1 against player 2 gives 7 + 6 + 5 = 18, and 18 % 4 = 2 picks the third code. Starting
// `o` at p + 1 lists each pair once; LeagueOf adds the other side.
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

TLeagueRecord TwoPlayersNothingPlayed() {
    return LeagueOf({"Anna", "Bram"}, {});
}

TLeagueRecord ThreePlayers() {
    std::vector<TGame> games;
    for (int g = 1; g <= GamesPerPair; ++g) {
        games.push_back({2, 1, g, Won});
    }
    // These are Anna's games 1 to 3; Store files Chantal's side under the mirrored game numbers.
    for (int g = 1; g <= 3; ++g) {
        games.push_back({1, 3, g, Drawn});
    }
    return LeagueOf({"Anna de Vries", "Bram Jansen", "Chantal Bakker"}, games);
}

TLeagueRecord FivePlayersWithStrayBytes() {
    TLeagueRecord record =
        LeagueOf({}, {{1, 2, 1, Won}, {1, 3, 4, Drawn}, {2, 3, 2, Lost}, {4, 5, 6, Won}});
    auto& image = record.image();
    const char* names[] = {"Anna Bakker", "Bram de Wit", "Chris Jansen", "Dirk Visser", "Eva Smit"};
    for (int p = 1; p <= 5; ++p) {
        // The first name has 25 characters and fills the slot; the real name then covers only its
        // start. "Eva Smit" has 8, which leaves 17 characters of the old name behind it.
        record.SetName(p, "an earlier, longer name..");
        record.SetName(p, names[p - 1]);
    }
    // The 15 name slots of 26 bytes end at byte 389, so these two are the filler before the codes.
    image[390] = 0x5a;
    image[391] = 0xa5;
    record.SetResult(5, 1, 3, 7);
    return record;
}

std::vector<std::string> EightPlayerNames() {
    return {"Anna de Vries", "Bram Jansen",  "Chantal Bakker", "Dirk Visser",
            "Els Smit",      "Frans Meijer", "Greet de Boer",  "Hans Mulder"};
}

std::vector<TGame> EightPlayerGames() {
    return ScatteredGames(8, {Lost, Drawn, Won, NotPlayed}, 5);
}

TLeagueRecord EightPlayers() {
    return LeagueOf(EightPlayerNames(), EightPlayerGames());
}

TLeagueRecord EightPlayersWithAccentAndForeignCode() {
    std::vector<std::string> names = EightPlayerNames();
    // Index 6 is player 7. The é is the single Latin-1 byte e9, and the space after it ends the
    // hex escape.
    names[6] = "Ren\xe9 Boer";
    TLeagueRecord record = LeagueOf(names, EightPlayerGames());
    // Set after LeagueOf and without Store, so player 6 keeps the mirror of the ordinary game.
    record.SetResult(4, 6, 2, 7);
    return record;
}

TLeagueRecord FullLeagueOfNamedPlayers() {
    return LeagueOf({"Anna de Vries", "Bram Jansen", "Chantal Bakker", "Dirk Visser", "Els Smit",
                     "Frans Meijer", "Greet de Boer", "Hans Mulder", "Ingrid de Jong", "Jan Bos",
                     "Karin Vos", "Luuk Peters", "Marja Hendriks", "Niels van Dijk", "Olga Dekker"},
                    ScatteredGames(MaxPlayers, {Won, Drawn, Lost}, 1));
}

TLeagueRecord FullLeagueOfNumberedPlayers() {
    std::vector<std::string> names;
    std::vector<TGame> games;
    for (int p = 1; p <= MaxPlayers; ++p) {
        names.push_back("Speler " + std::to_string(p));
        for (int o = p + 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                // For player 1 against player 2, game 2 gives 7 + 6 + 2 = 15, a draw; game 4 gives
                // 17 and the odd sum 7, a win; game 1 gives 14 and the even sum 4, a loss.
                games.push_back({p, o, g,
                                 (p * 7 + o * 3 + g) % 3 == 0 ? Drawn
                                 : (p + o + g) % 2            ? Won
                                                              : Lost});
            }
        }
    }
    return LeagueOf(names, games);
}

TLeagueRecord PatternedLeague(int seed) {
    TLeagueRecord record;
    auto& image = record.image();
    for (std::size_t k = 0; k < image.size(); ++k) {
        // The cast keeps the low byte: k = 100 with seed 1 gives 731, stored as 219.
        image[k] = static_cast<std::uint8_t>(k * 7 + seed * 31);
    }
    for (int p = 1; p <= MaxPlayers; ++p) {
        // The first byte of a slot is the name's length, so the pattern there is replaced by a
        // value from 0 to 25 that fits the slot. This needs a seed that is not negative.
        image[(p - 1) * TLeagueRecord::NameSlotSize] = static_cast<std::uint8_t>((p + seed) % 26);
    }
    // These come after the pattern, which would otherwise overwrite them. Game 1 of player 1 is
    // game 4 of player 2.
    record.SetResult(1, 2, 1, Won);
    record.SetResult(2, 1, 4, Lost);
    record.SetResult(3, 4, 2, -1 - seed);
    record.SetResult(15, 15, 6, 123456 + seed);
    return record;
}

// The sizes are plain numbers, so a changed constant in the league code shows up as a difference.
// The image is 392 bytes of names and filler plus 1,350 codes of 4 bytes, 5,792 in all.
TBytes FirstStartImage() {
    TBytes image(15 * 26 + 2, 0);
    for (int code = 0; code < 15 * 15 * 6; ++code) {
        image.insert(image.end(), {9, 0, 0, 0});
    }
    return image;
}
