// Speed of the league data: reading a typed number, saving and loading the league, and
// computing and ordering the standings of a full league.
#include "qordeclar.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace qordeclar;

// Benchmarks that touch the file run in a folder of their own, never beside a real league.
class ScratchFolder {
public:
    ScratchFolder() {
        previous_ = std::filesystem::current_path();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velkor-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
            std::abort();
        }
        folder_ = pattern;
    }
    ~ScratchFolder() {
        if (::chdir(previous_.c_str()) == 0) {
            std::filesystem::remove_all(folder_);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

// Every game of every pair played, both sides matching.
void FillFullLeague(TLeague& league) {
    for (int p = 1; p <= MaxPlayers; ++p) {
        league.LeagueRecord.SetName(p, "Speler " + std::to_string(p));
        for (int o = p + 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                const ResultCode code = static_cast<ResultCode>(
                    (p * 7 + o * 3 + g) % 3 == 0 ? Drawn : ((p + o + g) % 2 ? Won : Lost));
                league.LeagueRecord.SetResult(p, o, g, code);
                league.LeagueRecord.SetResult(o, p, MirrorGame(g), MirrorCode(code));
            }
        }
    }
}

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
    ScratchFolder folder;
    TLeague league;
    OpenDataFile(league);
    FillFullLeague(league);
    for (auto _ : state) {
        SaveRecord(league);
    }
    CloseDataFile(league);
}
BENCHMARK(BM_SaveRecord)->Unit(benchmark::kMicrosecond);

void BM_LoadRecord(benchmark::State& state) {
    ScratchFolder folder;
    TLeague league;
    OpenDataFile(league);
    FillFullLeague(league);
    SaveRecord(league);
    for (auto _ : state) {
        LoadRecord(league);
    }
    CloseDataFile(league);
}
BENCHMARK(BM_LoadRecord)->Unit(benchmark::kMicrosecond);

void BM_CalculateAndSortStandings(benchmark::State& state) {
    TLeague league;
    FillFullLeague(league);
    for (auto _ : state) {
        CalculateStandings(league);
        SortRanking(league);
        benchmark::DoNotOptimize(league.RankingTable.RankAverage[1].data());
    }
}
BENCHMARK(BM_CalculateAndSortStandings)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
