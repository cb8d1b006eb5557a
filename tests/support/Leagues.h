// SPDX-License-Identifier: GPL-3.0-or-later
// The leagues the tests, the benchmarks and the screenshots start from, as records, and
// the file a first start writes. Unless a builder says otherwise, every game is stored
// from both sides, as the program stores what the user types. The bytes of a league:
// ImageBytes (LeagueFolder.h for the league tests, programfixture.h for the Qt tests).
#pragma once

#include "WholeFile.h"

#include "qordeclar.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One game's result from one side: what `Player` scored against `Opponent` in `Game`.
struct TGame {
    int Player;
    int Opponent;
    int Game;
    qordeclar::ResultCode Code;
};

// Stores `game` and its mirror, as the program stores a typed result.
void Store(qordeclar::TLeagueRecord& record, const TGame& game);

// Fifteen empty names and every result not played.
qordeclar::TLeagueRecord NothingPlayed();

// NothingPlayed, then whatever `fill` sets, as it sets it (one side only, say).
qordeclar::TLeagueRecord
NothingPlayedThen(const std::function<void(qordeclar::TLeagueRecord&)>& fill);

// NothingPlayed with `names` from player 1 on and every game of `games` stored with
// its mirror.
qordeclar::TLeagueRecord LeagueOf(const std::vector<std::string>& names,
                                  const std::vector<TGame>& games);

// Every game between the first `players` players, from the side of the lower number:
// `codes` in turn, chosen by (7 p + 3 o + step g) modulo their number.
std::vector<TGame> ScatteredGames(int players, const std::vector<qordeclar::ResultCode>& codes,
                                  int step);

// "Anna" and "Bram", nothing played: the league the typist process finds.
qordeclar::TLeagueRecord TwoPlayersNothingPlayed();

// Bram won all six games against Anna; Anna and Chantal drew the three games in which
// Anna had White. Everyone else is nameless and has played nothing.
qordeclar::TLeagueRecord ThreePlayers();

// Five named players whose slots keep the tail of an earlier, longer name, filler bytes
// that are not 0, four games with their mirrors, and one code the program never writes
// (7, player 5 against player 1, one side only): a league whose every byte a save must keep.
qordeclar::TLeagueRecord FivePlayersWithStrayBytes();

// The eight players of the README's pictures, from player 1 on.
std::vector<std::string> EightPlayerNames();
// Their games: ScatteredGames(8, {Lost, Drawn, Won, NotPlayed}, 5), most of them played.
std::vector<TGame> EightPlayerGames();
// EightPlayerNames with EightPlayerGames: the league of the README's pictures.
qordeclar::TLeagueRecord EightPlayers();
// EightPlayers, but player 7 is "René Boer", a name with a letter beyond ASCII, and
// player 4 holds a code from elsewhere (7) against player 6, one side only: the league of
// the pixel tests.
qordeclar::TLeagueRecord EightPlayersWithAccentAndForeignCode();

// Fifteen players with real names ("Anna de Vries" to "Olga Dekker") and every game
// played: ScatteredGames(15, {Won, Drawn, Lost}, 1).
qordeclar::TLeagueRecord FullLeagueOfNamedPlayers();
// Fifteen players named "Speler 1" to "Speler 15" and every game played: a draw where
// 7 p + 3 o + g is a multiple of 3, else a win where p + o + g is odd, else a loss.
qordeclar::TLeagueRecord FullLeagueOfNumberedPlayers();

// Every byte of the image from a pattern of `seed`: names of lengths 0 to 25 with tails
// behind them, filler, codes of every sort. On top, one game of player 1 against player 2
// from both sides, and codes the program never writes for player 3 against player 4
// (-1 - seed) and player 15 against himself (123456 + seed). Two seeds, two leagues.
qordeclar::TLeagueRecord PatternedLeague(int seed);

// The file a first start writes, written out here byte by byte rather than by the
// league code: 15 empty name slots, 2 filler bytes and 1,350 codes 9, little-endian.
TBytes FirstStartImage();
