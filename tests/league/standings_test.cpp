// SPDX-License-Identifier: GPL-3.0-or-later
// The standings of each player and the order of the ranking, ties included.
#include "qordeclar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace qordeclar;

// Checks how stored results become standings and how the standings become a ranking. The tests
// fill a league's record, let CalculateStandings write the row of each player at that player's own
// number, and then let SortRanking move the rows; the order of those two calls matters, because
// the calculation starts again from player order. Rows are compared as nine texts, so the padding
// counts as well as the number. The sort is also tested alone, on bare columns, where the exact
// order of ties is fixed.
struct Game {
    int Opponent, Number;
    ResultCode Code;
};

// The member order is the order of the braces in RowOf and in the expected rows. All members are
// strings, so two swapped ones would still compile. The stream operator lets a failed comparison
// print both rows.
struct Row {
    std::string Name, Games, White, Black, Won, Drawn, Lost, Points, Average;
    friend bool operator==(const Row&, const Row&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Row& r) {
        return out << '[' << r.Name << '|' << r.Games << '|' << r.White << '|' << r.Black << '|'
                   << r.Won << '|' << r.Drawn << '|' << r.Lost << '|' << r.Points << '|'
                   << r.Average << ']';
    }
};

// Gathers one row from the parallel columns. RankPlayer is not among them, so two players with
// equal standings and names give equal rows.
Row RowOf(const TRankingTable& t, int row) {
    return {t.RankName[row],  t.RankGames[row],  t.RankWhite[row],
            t.RankBlack[row], t.RankWon[row],    t.RankDrawn[row],
            t.RankLost[row],  t.RankPoints[row], t.RankAverage[row]};
}

// Every game of player 1 against every opponent, with `code` in each.
std::vector<Game> AllGames(ResultCode code) {
    std::vector<Game> games;
    // Opponents run from 2 to 15 with six games against each, 84 in all, grouped by opponent.
    // HundredPoints relies on this order when it picks games by index.
    for (int o = 2; o <= MaxPlayers; ++o) {
        for (int g = 1; g <= GamesPerPair; ++g) {
            games.push_back({o, g, code});
        }
    }
    return games;
}

struct CountCase {
    const char* Name;
    std::vector<Game> Games; // of player 1
    Row Expected;
    friend void PrintTo(const CountCase& c, std::ostream* out) { *out << c.Name; }
};

class CountTest : public ::testing::TestWithParam<CountCase> {};

// Only player 1 is given a name, and only that player's row is compared.
TEST_P(CountTest, RowHoldsThePlayersOwnResults) {
    TLeague league;
    league.LeagueRecord.SetName(1, "Anna");
    for (const Game& game : GetParam().Games) {
        league.LeagueRecord.SetResult(1, game.Opponent, game.Number, game.Code);
    }
    // What the opponents scored, and player 1 against himself, never count for player 1.
    league.LeagueRecord.SetResult(2, 1, 4, Won);
    // This would add a game, a win and three points if the calculation did not skip a player's
    // games against himself.
    league.LeagueRecord.SetResult(1, 1, 1, Won);
    CalculateStandings(league);
    EXPECT_EQ(RowOf(league.RankingTable, 1), GetParam().Expected);
}

std::vector<Game> HundredPoints() {
    std::vector<Game> games = AllGames(NotPlayed);
    // Indexes 0 to 32 are wins and index 33 is a draw: 33 * 3 + 1 = 100 points. The 34 games are
    // all six against opponents 2 to 6 and games 1 to 4 against opponent 7, so white has 5 * 3 + 3
    // = 18 and black 5 * 3 + 1 = 16.
    for (int k = 0; k < 33; ++k) {
        games[k].Code = Won;
    }
    games[33].Code = Drawn;
    return games;
}

// The average is points times 1000 divided by games, cut off and not rounded: 5 points in 3 games
// give 1666, and 100 in 34 give 2941. Counts are padded to two places and averages to four, while
// points may grow to three. In OtherCodesNotCounted only the draw in game 5 counts, since codes
// such as 2, -1 and 100 are no result.
INSTANTIATE_TEST_SUITE_P(
    Counting, CountTest,
    ::testing::Values(
        CountCase{"OneWinWithWhite",
                  {{2, 1, Won}},
                  {"Anna", " 1", " 1", " 0", " 1", " 0", " 0", " 3", "3000"}},
        CountCase{"LossWithBlack",
                  {{7, 6, Lost}},
                  {"Anna", " 1", " 0", " 1", " 0", " 0", " 1", " 0", "   0"}},
        CountCase{"WinAndTwoDraws",
                  {{2, 1, Won}, {3, 4, Drawn}, {15, 2, Drawn}},
                  {"Anna", " 3", " 2", " 1", " 1", " 2", " 0", " 5", "1666"}},
        CountCase{"OtherCodesNotCounted",
                  {{2, 1, 2}, {2, 2, NotPlayed}, {2, 3, -1}, {3, 5, Drawn}, {4, 4, 4}, {5, 1, 100}},
                  {"Anna", " 1", " 0", " 1", " 0", " 1", " 0", " 1", "1000"}},
        CountCase{"HundredPoints",
                  HundredPoints(),
                  {"Anna", "34", "18", "16", "33", " 1", " 0", "100", "2941"}},
        CountCase{
            "AllWon", AllGames(Won), {"Anna", "84", "42", "42", "84", " 0", " 0", "252", "3000"}},
        CountCase{
            "AllLost", AllGames(Lost), {"Anna", "84", "42", "42", " 0", " 0", "84", " 0", "   0"}}),
    [](const auto& info) { return info.param.Name; });

TEST(StandingsTest, NewLeagueWritesNoRow) {
    TLeague league;
    CalculateStandings(league);
    SortRanking(league);
    // A player without counted games has nine empty texts, not zeros, and sorting such rows must
    // leave them empty.
    for (int row = 1; row <= MaxPlayers; ++row) {
        EXPECT_EQ(RowOf(league.RankingTable, row), Row{}) << "row " << row;
    }
}

TEST(StandingsTest, PlayerWithoutGamesGetsAnEmptyRowAfterAnEarlierCalculation) {
    TLeague league;
    league.LeagueRecord.SetName(1, "Anna");
    league.LeagueRecord.SetName(2, "Bram");
    // The two sides of a game are stored apart, each in its own player's numbering: Anna's game 1
    // with white is Bram's game 4 with black.
    league.LeagueRecord.SetResult(1, 2, 1, Lost);
    league.LeagueRecord.SetResult(2, 1, 4, Won);
    CalculateStandings(league);
    SortRanking(league);
    ASSERT_EQ(league.RankingTable.RankName[1], "Bram");
    ASSERT_EQ(league.RankingTable.RankName[2], "Anna");

    // Bram's side of the game is struck out, so player 2 has no counted game; the sort
    // had left Anna's standings in row 2.
    league.LeagueRecord.SetResult(2, 1, 4, NotPlayed);
    // Row 1 is rewritten for Anna, while row 2 still holds her sorted standings. Skipping player 2
    // instead of emptying that row would list her twice.
    CalculateStandings(league);
    EXPECT_EQ(RowOf(league.RankingTable, 2), Row{});
    SortRanking(league);
    EXPECT_EQ(league.RankingTable.RankName[1], "Anna");
    int listed = 0;
    for (int row = 1; row <= MaxPlayers; ++row) {
        listed += league.RankingTable.RankName[row] != "" ? 1 : 0;
    }
    EXPECT_EQ(listed, 1) << "a player is listed twice or not at all";
}

TEST(StandingsTest, RepeatedCalculationGivesTheSameRanking) {
    TLeague league;
    for (int p = 1; p <= MaxPlayers; ++p) {
        league.LeagueRecord.SetName(p, "P" + std::to_string(p));
        for (int o = 1; o <= MaxPlayers; ++o) {
            if (o != p) {
                // Players of equal parity draw, otherwise the lower number wins. Player 1 thus has
                // 7 draws and 7 wins, 28 points and an average of 2000.
                league.LeagueRecord.SetResult(p, o, 1,
                                              (p + o) % 2 == 0 ? Drawn : (p < o ? Won : Lost));
            }
        }
    }
    CalculateStandings(league);
    SortRanking(league);
    // A copy is needed, because the second calculation and sort overwrite the same table.
    const TRankingTable first = league.RankingTable;
    CalculateStandings(league);
    SortRanking(league);
    for (int row = 1; row <= MaxPlayers; ++row) {
        EXPECT_EQ(RowOf(league.RankingTable, row), RowOf(first, row));
    }
}

// The rows' standings do not tell their players apart (one name for all, ties), so only
// the player number the sort carries along says whose row each one is.
TEST(StandingsTest, EachSortedRowKnowsItsPlayer) {
    TLeague league;
    for (int p = 1; p <= MaxPlayers; ++p) {
        league.LeagueRecord.SetName(p, "Sam");
        for (int o = 1; o <= MaxPlayers; ++o) {
            if (o != p && p != 7 && o != 7) {
                // A product divisible by 3 is a draw, so players 3, 6, 9, 12 and 15 each draw all
                // 13 games and end with identical rows at an average of 1000.
                league.LeagueRecord.SetResult(p, o, 1,
                                              (p * o) % 3 == 0 ? Drawn : (p < o ? Won : Lost));
            }
        }
    }
    CalculateStandings(league);
    // Before the sort, row p belongs to player p, so this copy gives the expected row for any
    // player number found afterwards.
    const TRankingTable unsorted = league.RankingTable;
    SortRanking(league);
    std::vector<int> seen;
    for (int row = 1; row <= MaxPlayers; ++row) {
        const int player = league.RankingTable.RankPlayer[row];
        // The range is asserted first because the number is used as an index into the unsorted
        // table.
        ASSERT_GE(player, 1) << "row " << row;
        ASSERT_LE(player, MaxPlayers) << "row " << row;
        EXPECT_EQ(RowOf(league.RankingTable, row), RowOf(unsorted, player)) << "row " << row;
        seen.push_back(player);
    }
    // Sorting brings equal numbers together for adjacent_find. Fifteen numbers from 1 to 15
    // without a repeat mean that each player has exactly one row.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a player twice";
    // Player 7 played nothing: the last row, an empty one.
    EXPECT_EQ(league.RankingTable.RankPlayer[MaxPlayers], 7);
}

struct SortCase {
    const char* Name;
    std::vector<std::string> Averages; // rows 1 to 15 before the sort
    // Read from the new row back to the old: in Mixed the first entry is 3, because the 3000 from
    // row 3 comes out on top.
    std::vector<int> FromRows;         // for rows 1 to 15 after it, the row each one held
    friend void PrintTo(const SortCase& c, std::ostream* out) { *out << c.Name; }
};

class SortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortTest, RowsLandWhereTheQuicksortPutsThem) {
    TRankingTable t;
    // These columns carry the original row number as their text, so one that the sort failed to
    // move along with the averages shows up at once.
    TRankColumn* const others[] = {&t.RankGames, &t.RankWhite, &t.RankBlack,  &t.RankWon,
                                   &t.RankDrawn, &t.RankLost,  &t.RankPoints, &t.RankName};
    for (int row = 1; row <= MaxPlayers; ++row) {
        // Rows count from 1 and the vector from 0, hence the shift by one here and in the checks
        // below.
        t.RankAverage.Store(row, GetParam().Averages[row - 1]);
        for (TRankColumn* column : others) {
            column->Store(row, std::to_string(row));
        }
    }
    SortRanking(t.RankAverage, t.RankGames, t.RankWhite, t.RankBlack, t.RankWon, t.RankDrawn,
                t.RankLost, t.RankPoints, t.RankName, 1, MaxPlayers);
    for (int row = 1; row <= MaxPlayers; ++row) {
        const int from = GetParam().FromRows[row - 1];
        EXPECT_EQ(t.RankAverage[row], GetParam().Averages[from - 1]) << "row " << row;
        for (TRankColumn* column : others) {
            EXPECT_EQ((*column)[row], std::to_string(from)) << "row " << row;
        }
    }
}

// Averages sort downwards as text, which agrees with their numbers because the padding blank is
// smaller than a digit: \" 750\" comes after \"1000\". The sort is not stable, and the order of
// ties is part of what is expected: fifteen equal averages start with old row 11. Another
// algorithm, or another choice of pivot, would fail here even with correctly ordered averages.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, SortTest,
    ::testing::Values(SortCase{"Mixed",
                               {" 500", "1500", "3000", "   0", "1500", "2250", "1500", " 750",
                                "1000", "2000", "1500", "1000", " 250", "1750", "1250"},
                               {3, 6, 10, 14, 7, 11, 5, 2, 15, 12, 9, 8, 1, 13, 4}},
                      SortCase{"AllEqual",
                               std::vector<std::string>(15, "1500"),
                               {11, 10, 9, 12, 15, 14, 13, 8, 3, 2, 1, 4, 7, 6, 5}},
                      SortCase{"EmptyRowsLast",
                               {"1500", "1500", " 500", "2000", "1500", "", "", "", "", "", "", "",
                                "", "", ""},
                               {4, 5, 1, 2, 3, 12, 11, 13, 15, 14, 7, 6, 8, 10, 9}},
                      // Distinct texts, so only the comparison decides: bytes above 127 are greater
                      // than letters, digits and blanks when taken unsigned, and a text that begins
                      // another is smaller.
                      SortCase{"UnsignedBytes",
                               {"9999", "\xE9", "", "a", " 9", "\x80", "1", "  1", "Z", "\xFF", " ",
                                "~", "10", " 10", "5"},
                               {10, 2, 6, 12, 4, 9, 1, 15, 13, 7, 5, 14, 8, 11, 3}}),
    [](const auto& info) { return info.param.Name; });

} // namespace
