// SPDX-License-Identifier: GPL-3.0-or-later
// The standings of every player and their order by average, best first.
#include "qordeclar.h"

#include <algorithm>
#include <utility>

namespace qordeclar {

namespace {

struct TCounts {
    std::int32_t Games = 0, White = 0, Black = 0, Won = 0, Drawn = 0, Lost = 0, Points = 0;
};

// Counts one game of p; any code but lost, drawn and won is no counted game.
void Count(TCounts& counts, ResultCode code, bool withWhite) {
    if (code != Lost && code != Drawn && code != Won) {
        return;
    }
    ++counts.Games;
    ++(withWhite ? counts.White : counts.Black);
    if (code == Lost) {
        ++counts.Lost;
    } else if (code == Drawn) {
        ++counts.Drawn;
        counts.Points += 1;
    } else {
        ++counts.Won;
        counts.Points += 3;
    }
}

TCounts CountGames(const TLeagueRecord& record, int p) {
    TCounts counts;
    for (int o = 1; o <= MaxPlayers; ++o) {
        if (o == p) {
            continue;
        }
        for (int g = 1; g <= GamesPerPair; ++g) {
            Count(counts, record.Result(p, o, g), g <= 3);
        }
    }
    return counts;
}

// Texts compare byte by byte as unsigned codes; a text that begins another is smaller.
bool Greater(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

} // namespace

void CalculateStandings(TLeague& league) {
    TRankingTable& t = league.RankingTable;
    TRankColumn* const columns[] = {&t.RankName,  &t.RankGames,  &t.RankWhite,
                                    &t.RankBlack, &t.RankWon,    &t.RankDrawn,
                                    &t.RankLost,  &t.RankPoints, &t.RankAverage};
    for (int p = 1; p <= MaxPlayers; ++p) {
        t.RankPlayer[p] = p;
        const TCounts c = CountGames(league.LeagueRecord, p);
        if (c.Games == 0) {
            // An empty row rather than whatever an earlier sort left here, which could
            // be another player's standings.
            for (TRankColumn* column : columns) {
                column->Store(p, "");
            }
            continue;
        }
        t.RankName.Store(p, league.LeagueRecord.Name(p));
        t.RankGames.Store(p, IntToText2(c.Games));
        t.RankWhite.Store(p, IntToText2(c.White));
        t.RankBlack.Store(p, IntToText2(c.Black));
        t.RankWon.Store(p, IntToText2(c.Won));
        t.RankDrawn.Store(p, IntToText2(c.Drawn));
        t.RankLost.Store(p, IntToText2(c.Lost));
        t.RankPoints.Store(p, IntToText2(c.Points));
        t.RankAverage.Store(p, IntToText4(c.Points * 1000 / c.Games));
    }
}

namespace {

// The quicksort of SortRanking on rows lo to hi, the columns' rows moved together; with
// `players`, the rows' player numbers are moved with them.
void SortRows(TRankColumn* const (&columns)[9], std::array<int, MaxPlayers + 1>* players,
              std::int32_t lo, std::int32_t hi) {
    const TRankColumn& average = *columns[0];
    // Where equal averages land follows from exactly these steps: the middle row's text
    // copied once as pivot, scans that stop on equal texts, and equal rows exchanged.
    const std::string pivot = average[(lo + hi) / 2];
    std::int32_t i = lo;
    std::int32_t j = hi;
    do {
        while (Greater(average[i], pivot)) {
            ++i;
        }
        while (Greater(pivot, average[j])) {
            --j;
        }
        if (i <= j) {
            for (TRankColumn* column : columns) {
                std::swap(column->Entries[i], column->Entries[j]);
            }
            if (players) {
                std::swap((*players)[i], (*players)[j]);
            }
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j) {
        SortRows(columns, players, lo, j);
    }
    if (i < hi) {
        SortRows(columns, players, i, hi);
    }
}

} // namespace

void SortRanking(TRankColumn& RankAverage, TRankColumn& RankGames, TRankColumn& RankWhite,
                 TRankColumn& RankBlack, TRankColumn& RankWon, TRankColumn& RankDrawn,
                 TRankColumn& RankLost, TRankColumn& RankPoints, TRankColumn& RankName,
                 std::int32_t lo, std::int32_t hi) {
    TRankColumn* const columns[] = {&RankAverage, &RankGames, &RankWhite,  &RankBlack, &RankWon,
                                    &RankDrawn,   &RankLost,  &RankPoints, &RankName};
    SortRows(columns, nullptr, lo, hi);
}

void SortRanking(TLeague& league) {
    TRankingTable& t = league.RankingTable;
    TRankColumn* const columns[] = {&t.RankAverage, &t.RankGames,  &t.RankWhite,
                                    &t.RankBlack,   &t.RankWon,    &t.RankDrawn,
                                    &t.RankLost,    &t.RankPoints, &t.RankName};
    SortRows(columns, &t.RankPlayer, 1, MaxPlayers);
}

} // namespace qordeclar
