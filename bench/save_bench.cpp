// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of the automatic backups: a save that changes the league, with its backup
// (flushed, as the program keeps it, or not), against the same save without one; the
// first backup, which makes the backup folder, with that folder flushed into its parent
// or not; and the clean-up of a backup folder holding 200 backups. Measured in the system's
// temporary folder, which should be a disk, not a tmpfs, for the flushes to mean anything.
#include "Leagues.h"
#include "TemporaryFolder.h"

#include "backups.h"
#include "qordeclar.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace qordeclar;

TLeagueRecord LeagueWithName(const char* name) {
    return LeagueOf({"Anna", "Bram", name}, {});
}

// The backup folder in the working folder, made and opened for the clean-up.
int OpenBackupFolder() {
    ::mkdir(backups::FolderName, 0700);
    return ::open(backups::FolderName, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// A backup of `image` under each of `names` in `folderFd`, as the clean-up finds them: a
// whole league each, since what an unlink frees depends on the file's size.
void CreateBackups(int folderFd, const std::vector<std::string>& names,
                   const TLeagueRecord::Image& image) {
    for (const std::string& name : names) {
        const int fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (::write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size())) {
            std::abort();
        }
        ::close(fd);
    }
}

// Saves that each change the league, alternating two leagues.
void SaveAlternating(benchmark::State& state, bool backup, bool sync) {
    const TTemporaryFolder folder("velkor-bench");
    const TLeagueRecord leagues[] = {LeagueWithName("Cor"), LeagueWithName("Dirk")};
    TLeague league;
    league.Storage.BackupOptions = {backup, sync, true};
    OpenDataFile(league);
    unsigned n = 0;
    for (auto _ : state) {
        league.LeagueRecord = leagues[n++ % 2];
        SaveRecord(league);
    }
    CloseDataFile(league);
}

void BM_SaveWithFlushedBackup(benchmark::State& state) {
    SaveAlternating(state, true, true);
}
BENCHMARK(BM_SaveWithFlushedBackup)->Unit(benchmark::kMicrosecond);

void BM_SaveWithUnflushedBackup(benchmark::State& state) {
    SaveAlternating(state, true, false);
}
BENCHMARK(BM_SaveWithUnflushedBackup)->Unit(benchmark::kMicrosecond);

void BM_SaveWithoutBackup(benchmark::State& state) {
    SaveAlternating(state, false, true);
}
BENCHMARK(BM_SaveWithoutBackup)->Unit(benchmark::kMicrosecond);

// The first save that keeps a backup, which makes the backup folder: with the folder's
// entry flushed into the league's folder (as velkor does, so that a power cut cannot take
// the backup folder while the league is written in place), and without.
void SaveMakingTheBackupFolder(benchmark::State& state, bool syncNewFolder) {
    const TTemporaryFolder folder("velkor-bench");
    const TLeagueRecord leagues[] = {LeagueWithName("Cor"), LeagueWithName("Dirk")};
    TLeague league;
    league.Storage.BackupOptions = {true, true, syncNewFolder};
    OpenDataFile(league);
    unsigned n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(backups::FolderName);
        state.ResumeTiming();
        league.LeagueRecord = leagues[n++ % 2];
        SaveRecord(league);
    }
    CloseDataFile(league);
}

void BM_SaveMakingTheBackupFolderFlushed(benchmark::State& state) {
    SaveMakingTheBackupFolder(state, true);
}
BENCHMARK(BM_SaveMakingTheBackupFolderFlushed)->Unit(benchmark::kMicrosecond);

void BM_SaveMakingTheBackupFolderNotFlushed(benchmark::State& state) {
    SaveMakingTheBackupFolder(state, false);
}
BENCHMARK(BM_SaveMakingTheBackupFolderNotFlushed)->Unit(benchmark::kMicrosecond);

// The clean-up at a save: 200 backups, one a day over the last 200 days, of which the
// rule removes 80 (beyond the newest 30, only the last 90 days keep one each).
void BM_PruneBackupFolderOf200(benchmark::State& state) {
    const TTemporaryFolder folder("velkor-bench");
    const int folderFd = OpenBackupFolder();
    const long today = backups::DaysFromCivil(2026, 12, 18);
    std::vector<std::string> names;
    for (long day = 0; day < 200; ++day) {
        // Day number back to a date: 2026-12-18 minus `day` days, by stepping the month.
        int y = 2026, m = 12, d = 18 - static_cast<int>(day);
        while (d < 1) {
            m = m == 1 ? 12 : m - 1;
            y = m == 12 ? y - 1 : y;
            static constexpr int Length[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            d += Length[m - 1];
        }
        names.push_back(
            backups::BackupName(static_cast<std::uint32_t>(200 - day), {y, m, d, 20, 0, 0}));
    }
    const TLeagueRecord::Image image = LeagueWithName("Cor").image();
    for (auto _ : state) {
        state.PauseTiming();
        CreateBackups(folderFd, names, image);
        state.ResumeTiming();
        backups::PruneBackups(folderFd, today);
    }
    ::close(folderFd);
}
BENCHMARK(BM_PruneBackupFolderOf200)->Unit(benchmark::kMicrosecond);

// The rule alone on those 200 names, without the folder.
void BM_RuleOn200Names(benchmark::State& state) {
    const long today = backups::DaysFromCivil(2026, 12, 18);
    std::vector<std::string> names;
    for (int k = 0; k < 200; ++k) {
        names.push_back(backups::BackupName(static_cast<std::uint32_t>(k + 1),
                                            {2026, 6 + k / 28 % 7, 1 + k % 28, 20, k % 60, 0}));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(backups::BackupsToRemove(names, today));
    }
}
BENCHMARK(BM_RuleOn200Names)->Unit(benchmark::kMicrosecond);

// The clean-up at an ordinary save: a folder the rule has kept (30 of today, one a day
// for 90 days) and the backup just written, of which one goes.
void BM_PruneAfterOneSave(benchmark::State& state) {
    const TTemporaryFolder folder("velkor-bench");
    const int folderFd = OpenBackupFolder();
    const long today = backups::DaysFromCivil(2026, 12, 18);
    std::vector<std::string> names;
    for (int k = 30; k >= 0; --k) {
        names.push_back(backups::BackupName(static_cast<std::uint32_t>(90 + k),
                                            {2026, 12, 18, 10 + k / 60, k % 60, 0}));
    }
    for (int d = 1; d < 90; ++d) {
        names.push_back(backups::BackupName(static_cast<std::uint32_t>(90 - d), {2026,
                                                                                 d <= 17   ? 12
                                                                                 : d <= 47 ? 11
                                                                                           : 10,
                                                                                 d <= 17   ? 18 - d
                                                                                 : d <= 47 ? 48 - d
                                                                                           : 78 - d,
                                                                                 20, 0, 0}));
    }
    const TLeagueRecord::Image image = LeagueWithName("Cor").image();
    for (auto _ : state) {
        state.PauseTiming();
        CreateBackups(folderFd, names, image);
        state.ResumeTiming();
        backups::PruneBackups(folderFd, today, names.front());
    }
    ::close(folderFd);
}
BENCHMARK(BM_PruneAfterOneSave)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
