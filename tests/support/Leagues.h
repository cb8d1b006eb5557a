// SPDX-License-Identifier: GPL-3.0-or-later
// The leagues the tests, the benchmarks and the screenshots start from, and the file a
// first start writes. Every game of a league built here is stored from both sides, as
// the program stores what the user types.
#pragma once

#include "WholeFile.h"

#include "qordeclar.h"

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

// NothingPlayed with `names` from player 1 on and every game of `games` stored with
// its mirror.
qordeclar::TLeagueRecord LeagueOf(const std::vector<std::string>& names,
                                  const std::vector<TGame>& games);

// Every game between the first `players` players, from the side of the lower number:
// `codes` in turn, chosen by (7 p + 3 o + step g) modulo their number.
std::vector<TGame> ScatteredGames(int players, const std::vector<qordeclar::ResultCode>& codes,
                                  int step);

// The file a first start writes, written out here byte by byte rather than by the
// league code: 15 empty name slots, 2 filler bytes and 1,350 codes 9, little-endian.
TBytes FirstStartImage();
