// SPDX-License-Identifier: GPL-3.0-or-later
// The league data: the record of names and results as its 5,792-byte file image,
// the text conversions, the standings with their ranking order and the result scan,
// with the six operations on the data file "qordata.dat" that the storage carries out.
// Plain C++ and POSIX only, so that it builds and is tested without a display.
#pragma once

#include "datafile.h"
#include "record.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qordeclar {

// ---------------------------------------------------------------------------
// Text conversions. Texts are single-byte strings; none of these fails.

// The signed 32-bit value of a decimal ("+12", "-7", "007") or hexadecimal ("$1F",
// "x1f", "0X1F") text after leading blanks; 0 for every text that is not one.
std::int32_t TextToInt(std::string_view text);
// Decimal text without leading zeros or blanks.
std::string IntToText(std::int32_t value);
// IntToText, padded with leading blanks to at least 2 or 4 characters.
std::string IntToText2(std::int32_t value);
std::string IntToText4(std::int32_t value);

// Names are Windows-1252 bytes. Exact in both directions for all 256 byte values:
// the five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// the control characters of the same number. A code point Windows-1252 cannot hold
// becomes '?'.
std::u32string Win1252ToUnicode(std::string_view bytes);
std::string UnicodeToWin1252(std::u32string_view text);

// ---------------------------------------------------------------------------
// Standings

// One column of the ranking: 15 texts indexed by row 1 to 15 (index 0 unused).
// Storing a text keeps at most MaxLength characters of it.
struct TRankColumn {
    std::size_t MaxLength;
    std::array<std::string, MaxPlayers + 1> Entries{};

    const std::string& operator[](int row) const { return Entries[row]; }
    void Store(int row, std::string_view text) {
        Entries[row] = std::string(text.substr(0, MaxLength));
    }
};

struct TRankingTable {
    TRankColumn RankName{MaxNameLength};
    TRankColumn RankGames{2};
    TRankColumn RankWhite{2};
    TRankColumn RankBlack{2};
    TRankColumn RankWon{2};
    TRankColumn RankDrawn{2};
    TRankColumn RankLost{2};
    TRankColumn RankPoints{3}; // room for 100 to 252 points
    TRankColumn RankAverage{15};
    // The player whose standings each row holds: row p is player p until SortRanking
    // moves the rows, and it carries these along, so a row's player is known even where
    // names repeat.
    std::array<int, MaxPlayers + 1> RankPlayer = [] {
        std::array<int, MaxPlayers + 1> players{};
        for (int p = 0; p <= MaxPlayers; ++p) {
            players[p] = p;
        }
        return players;
    }();
};

// ---------------------------------------------------------------------------
// The state of the league data, created once by start-up and shared by reference.

struct TLeague {
    TLeague(); // the record starts as the initialised record: empty names, NotPlayed

    TLeagueRecord LeagueRecord;
    std::int32_t SelectedPlayer = 0;
    TRankingTable RankingTable;
    // What the storage keeps for the run: the open data file and the league folder, the
    // image last stored, the run's end, what a save asks of its backup and what the user
    // is told of a save.
    TStorageState Storage;

    // Whether the record holds names or results typed since the last load or save.
    bool HasUnsavedChanges() const;
};

void CalculateStandings(TLeague& league);
void SortRanking(TRankColumn& RankAverage, TRankColumn& RankGames, TRankColumn& RankWhite,
                 TRankColumn& RankBlack, TRankColumn& RankWon, TRankColumn& RankDrawn,
                 TRankColumn& RankLost, TRankColumn& RankPoints, TRankColumn& RankName,
                 std::int32_t lo, std::int32_t hi);
// SortRanking over rows 1 to 15 of the league's table.
void SortRanking(TLeague& league);

// ---------------------------------------------------------------------------
// Result entry

// The result scan: every data cell of the main grid, rows 1 to 15 but the selected
// player s's own, stores the pair (Results[r][s][c], Results[s][r][MirrorGame(c)]) its
// text stands for: empty or one blank -> not played; a text TextToInt reads as 0, 1 or
// 3 -> that code and its mirror (any text that is no number counts as 0); any other
// number stores nothing. `cellText(c, r)` gives the cell's Windows-1252 text.
void ScanResultTexts(TLeagueRecord& record, int s,
                     const std::function<std::string(int c, int r)>& cellText);

} // namespace qordeclar
