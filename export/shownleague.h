// SPDX-License-Identifier: GPL-3.0-or-later
// What every output shows of a league: the ranking as the ranking window shows it after
// "Berekenen", the cross table as the matrix window shows it, and the games still to
// play. The pages, tables and documents are written from this alone.
#pragma once

#include "qordeclar.h"
#include "shown.h"

#include <array>
#include <ctime>
#include <string>
#include <vector>

namespace velkorexport {

// One place of the ranking. The figures are the ranking window's texts without the
// blanks that right-align them there.
struct TRankingRow {
    int Place = 0;
    int Player = 0;        // the player's number in the file
    std::string Name;      // UTF-8, control characters replaced; "speler N" for no name
    std::string ExactName; // UTF-8, every character as in the file
    std::string Games, White, Black, Won, Drawn, Lost, Points, Average;
};

// The result codes one player holds against one opponent, games 1 to 3 with White and
// 4 to 6 with Black.
using TGameCodes = std::array<qordeclar::ResultCode, qordeclar::GamesPerPair>;

struct TShownPlayer {
    int Number = 0;
    std::string Name;      // UTF-8, control characters replaced; "speler N" for no name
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

// How recent the standings are: the league file's own modification time, so that the same
// file always gives the same outputs.
struct TUpdated {
    std::string Text; // "Stand van dinsdag 3 juni 2025, 21:47", in local time
    std::string Iso;  // "2025-06-03T21:47:05+02:00", ISO 8601 with the offset of local time
    std::time_t Time{};
};

struct TShownLeague {
    std::string Title; // UTF-8
    TUpdated Updated;
    int GamesPlayed = 0; // of the games the shown players have among themselves
    int GamesTotal = 0;  // six for every pair of shown players
    // The players with a name or a game, in number order; the others are left out.
    std::vector<TShownPlayer> Players;
    std::vector<TRankingRow> Ranking; // the players with counted games, best first
    std::vector<TPairToPlay> ToPlay;
};

// What the abbreviations and codes of the tables mean, for the legend of the page and the
// PDF.
struct TLegendEntry {
    const char* Term;
    const char* Meaning;
};
inline constexpr TLegendEntry Legend[] = {
    {"Nr", "het nummer van de speler in de competitie"},
    {"Aant", "het aantal gespeelde partijen"},
    {"Wit, Zwart", "partijen met wit, met zwart"},
    {"Gew, Rem, Verl", "gewonnen, remise, verloren"},
    {"Ptn", "punten: 3 voor een gewonnen partij, 1 voor remise, 0 voor verlies"},
    {"Gemiddeld", "punten per partij in duizendsten van een punt: 1500 is 1,5 punt per partij"},
    {"w, z", "in de kruistabel de drie partijen met wit en de drie met zwart tegen die "
             "tegenstander"},
    {"3, 1, 0", "gewonnen, remise, verloren; een leeg vak is nog niet gespeeld"},
    {"X", "tegen zichzelf speelt niemand"},
    {"een ander getal", "een uitslag die velkor niet kent: getoond zoals hij is opgeslagen en "
                        "niet meegeteld"},
};

// The ranking's headings, the games' headings and a result's text are both programs'
// (shown.h).
using qordeclar::GameHeading;
using qordeclar::RankingHeadings;

// The figures of a ranking row in the order of the headings after "Nr" and "Naam".
std::array<const std::string*, 8> Figures(const TRankingRow& row);

// A cell of the cross table: "X" in the player's own group, empty for a game not
// played, otherwise the code's decimal text.
std::string MatrixCell(const TShownLeague& league, int playerIndex, int opponentIndex, int game);

// "Stand van ..." and the ISO 8601 text of `modified`, in the local time zone.
TUpdated UpdatedAt(std::time_t modified);
// "12 van 630 partijen gespeeld", or "Nog geen spelers" for a league without players.
std::string PlayedText(const TShownLeague& league);

// Computes the standings with CalculateStandings and SortRanking on `league`, the
// program's copy of the file in memory, and gathers what is shown.
TShownLeague ShowLeague(qordeclar::TLeague& league, std::string title, std::time_t modified);

} // namespace velkorexport
