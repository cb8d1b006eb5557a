// SPDX-License-Identifier: GPL-3.0-or-later
// What every output shows of a league: the ranking as the ranking window shows it after
// "Berekenen", the cross table as the matrix window shows it, and the games still to
// play. The pages, tables and documents are written from this alone.
#pragma once

#include "qordeclar.h"

#include <array>
#include <string>
#include <vector>

namespace velkorexport {

// One place of the ranking. The figures are the ranking window's texts without the
// blanks that right-align them there.
struct TRankingRow {
    int Place = 0;
    int Player = 0;        // the player's number in the file
    std::string Name;      // UTF-8, control characters replaced
    std::string ExactName; // UTF-8, every character as in the file
    std::string Games, White, Black, Won, Drawn, Lost, Points, Average;
};

// The result codes one player holds against one opponent, games 1 to 3 with White and
// 4 to 6 with Black.
using TGameCodes = std::array<qordeclar::ResultCode, qordeclar::GamesPerPair>;

struct TShownPlayer {
    int Number = 0;
    std::string Name;      // UTF-8, control characters replaced
    std::string ExactName; // UTF-8, every character as in the file
    std::string Points;    // as in the ranking; "0" without a counted game
    // Against every shown player in number order, the player himself included.
    std::vector<TGameCodes> Codes;
};

// Games between two players that neither side has a result for, with the colours.
struct TPairToPlay {
    int First = 0;  // index into Players
    int Second = 0; // index into Players, a higher number than First
    int FirstWhite = 0;
    int SecondWhite = 0;
};

struct TShownLeague {
    std::string Title; // UTF-8
    // The players with a name or a game, in number order; the others are left out.
    std::vector<TShownPlayer> Players;
    std::vector<TRankingRow> Ranking; // the players with counted games, best first
    std::vector<TPairToPlay> ToPlay;
};

inline constexpr const char* ColumnHeadings[] = {"Nr",  "Naam", "Aant", "Wit", "Zwart",
                                                 "Gew", "Rem",  "Verl", "Ptn", "Gemiddeld"};
// The figures of a ranking row in the order of the headings after "Nr" and "Naam".
std::array<const std::string*, 8> Figures(const TRankingRow& row);

// "w" over the three games with White, "z" over the three with Black.
const char* GameHeading(int game);
// A cell of the cross table: "X" in the player's own group, empty for a game not
// played, otherwise the code's decimal text.
std::string MatrixCell(const TShownLeague& league, int playerIndex, int opponentIndex, int game);

// Computes the standings with CalculateStandings and SortRanking on `league`, the
// program's copy of the file in memory, and gathers what is shown.
TShownLeague ShowLeague(qordeclar::TLeague& league, std::string title);

} // namespace velkorexport
