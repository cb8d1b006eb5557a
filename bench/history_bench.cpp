// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the window "Eerdere versies" on a league with 120 kept versions: the reading and
// comparing alone, and the whole opening on Qt's offscreen platform (the list filled, the
// newest one's ranking computed, the window shown and drawn). The counter "reads" is the
// number of read calls per version, from /proc/self/io: each version is read once.
#include "Leagues.h"
#include "TemporaryFolder.h"
#include "programfixture.h"

#include "qorunit1.h"
#include "qorunit4.h"

#include "qordeclar.h"
#include "versions.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

using namespace qordeclar;

constexpr int Versions = 120;

// The read calls this process has made so far.
long ReadCalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value) {
        if (key == "syscr:") {
            return value;
        }
    }
    return 0;
}

// 120 backups beside the league, one a save, each a league of its own.
void KeepVersions() {
    ::mkdir("qordata-backups", 0700);
    const std::time_t first = 1'790'000'000;
    for (int k = 1; k <= Versions; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "qordata-backups/qordata-%08d-20261218-2000%02d.dat", k,
                      k % 60);
        const QByteArray bytes =
            ImageBytes(LeagueOf({"Anna", "Bram", "Chantal", "Dirk", "Els"},
                                ScatteredGames(5, {Won, Drawn, Lost, NotPlayed}, k)));
        WriteWholeFile(name, TBytes(bytes.begin(), bytes.end()));
        const timespec times[2] = {{first + k * 3600, 0}, {first + k * 3600, 0}};
        ::utimensat(AT_FDCWD, name, times, 0);
    }
}

void BM_ListAndCompare120Versions(benchmark::State& state) {
    const TTemporaryFolder folder("velkor-bench");
    KeepVersions();
    const TLeagueRecord now = LeagueOf({"Anna", "Bram", "Chantal"}, {});
    long reads = 0;
    for (auto _ : state) {
        const long before = ReadCalls();
        const auto list = versions::ListVersions();
        for (const auto& version : list) {
            benchmark::DoNotOptimize(versions::DifferenceText(version.LeagueRecord, now));
        }
        reads += ReadCalls() - before;
        if (list.size() != Versions) {
            state.SkipWithError("not every version listed");
        }
    }
    state.counters["reads"] = double(reads) / double(state.iterations()) / Versions;
}
BENCHMARK(BM_ListAndCompare120Versions)->Unit(benchmark::kMillisecond);

TForm4* HistoryWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<TForm4*>(widget)) {
            return form;
        }
    }
    return nullptr;
}

void BM_OpenHistoryWindowWith120Versions(benchmark::State& state) {
    TProgram program(ThreePlayers());
    KeepVersions();
    program.Start();
    long reads = 0;
    for (auto _ : state) {
        const long before = ReadCalls();
        program.Form1->ShowHistory();
        TForm4* form = HistoryWindow();
        QApplication::processEvents(); // shown and drawn
        reads += ReadCalls() - before;
        state.PauseTiming();
        if (form == nullptr || form->ListView1->topLevelItemCount() != Versions) {
            state.SkipWithError("the window does not list every version");
        }
        form->Close();
        TProgram::WaitActive(program.Form1);
        state.ResumeTiming();
    }
    state.counters["reads"] = double(reads) / double(state.iterations()) / Versions;
}
BENCHMARK(BM_OpenHistoryWindowWith120Versions)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const TTemporaryFolder state("velkor-bench-state");
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state.Path()));
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
