// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the league data: reading a typed number, saving and loading the league, and
// computing and ordering the standings of a full league.
#include "Leagues.h"
#include "TemporaryFolder.h"

#include "qordeclar.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace qordeclar;

void BM_TextToInt(benchmark::State& state) {
    const std::string texts[] = {"3", " 1", "-2147483648", "$FFFFFFFF", "0x1f", "12a", ""};
    for (auto _ : state) {
        for (const std::string& text : texts) {
            benchmark::DoNotOptimize(TextToInt(text));
        }
    }
    state.SetItemsProcessed(state.iterations() * std::size(texts));
}
BENCHMARK(BM_TextToInt);

void BM_SaveRecord(benchmark::State& state) {
    // A folder of its own, never beside a real league.
    const TTemporaryFolder folder("velkor-bench");
    TLeague league;
    OpenDataFile(league);
    league.LeagueRecord = FullLeagueOfNumberedPlayers();
    for (auto _ : state) {
        SaveRecord(league);
    }
    CloseDataFile(league);
}
BENCHMARK(BM_SaveRecord)->Unit(benchmark::kMicrosecond);

void BM_LoadRecord(benchmark::State& state) {
    // A folder of its own, never beside a real league.
    const TTemporaryFolder folder("velkor-bench");
    TLeague league;
    OpenDataFile(league);
    league.LeagueRecord = FullLeagueOfNumberedPlayers();
    SaveRecord(league);
    for (auto _ : state) {
        LoadRecord(league);
    }
    CloseDataFile(league);
}
BENCHMARK(BM_LoadRecord)->Unit(benchmark::kMicrosecond);

void BM_CalculateAndSortStandings(benchmark::State& state) {
    TLeague league;
    league.LeagueRecord = FullLeagueOfNumberedPlayers();
    for (auto _ : state) {
        CalculateStandings(league);
        SortRanking(league);
        benchmark::DoNotOptimize(league.RankingTable.RankAverage[1].data());
    }
}
BENCHMARK(BM_CalculateAndSortStandings)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
