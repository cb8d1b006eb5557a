// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed at any moment leaves the whole old or the whole new league, by rename
// and in place (where a cut-off write leaves the old league whole in its backup), and the
// temporary files of killed saves do not pile up.
#include "LeagueFolder.h"
#include "qordeclar.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace qordeclar;
using leaguetest::Bytes;
using leaguetest::ImageBytes;
using leaguetest::ReadBytes;
using leaguetest::TempFiles;

constexpr int Kills = 300;

// Saves the two records in turn until killed; once the first save is done, tells the
// parent how long it took, in nanoseconds.
[[noreturn]] void SaveForever(int ready) {
    // As the program does: a save writes in place only into the file it loaded.
    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    const TLeagueRecord records[] = {PatternedLeague(1), PatternedLeague(2)};
    for (unsigned n = 0;; ++n) {
        const auto start = std::chrono::steady_clock::now();
        league.LeagueRecord = records[n % 2];
        SaveRecord(league);
        if (n == 0) {
            const std::int64_t took = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now() - start)
                                          .count();
            if (::write(ready, &took, sizeof took) != sizeof took) {
                ::_exit(1);
            }
        }
    }
}

// The newest backup's bytes: the file as it was before the last save that changed it.
Bytes NewestBackup() {
    std::vector<std::pair<std::pair<std::string, int>, std::string>> named;
    if (!std::filesystem::is_directory(leaguetest::BackupFolder)) {
        return {};
    }
    for (const auto& entry : std::filesystem::directory_iterator(leaguetest::BackupFolder)) {
        const std::string name = entry.path().filename().string();
        // qordata-YYYYMMDD-HHMMSS[-N].dat: the stamp, then the suffix as a number.
        const std::string stamp = name.substr(0, 23);
        const int suffix = name.size() > 27 ? std::atoi(name.c_str() + 24) : 0;
        named.push_back({{stamp, suffix}, entry.path().string()});
    }
    if (named.empty()) {
        return {};
    }
    return ReadBytes(std::max_element(named.begin(), named.end())->second);
}

struct CrashCase {
    const char* Name;
    bool SecondLink; // a second hard link to the league: every save writes in place
    int Kills;
    friend void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.Name; }
};

class CrashTest : public leaguetest::LeagueFolder,
                  public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashTest, KilledSavesLeaveOneOfTheTwoImagesOrItsBackup) {
    const CrashCase& c = GetParam();
    const Bytes first = ImageBytes(PatternedLeague(1));
    const Bytes second = ImageBytes(PatternedLeague(2));
    if (c.SecondLink) {
        leaguetest::WriteBytes(DataFileName, first);
        std::filesystem::create_hard_link(DataFileName, "second");
    }
    std::mt19937 random(20261218);
    int seenFirst = 0, seenSecond = 0, torn = 0;

    // scripts/crash runs the loop for longer.
    const char* longer = std::getenv("VELKOR_CRASH_KILLS");
    const int kills = longer != nullptr ? std::atoi(longer) : c.Kills;
    for (int kill = 0; kill < kills; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            SaveForever(ready[1]);
        }
        ::close(ready[1]);
        std::int64_t saveNs = 0;
        ASSERT_EQ(::read(ready[0], &saveNs, sizeof saveNs), ssize_t(sizeof saveNs));
        ::close(ready[0]);
        // The random moment of the crash, somewhere in the next few saves: within 4 ms,
        // or three saves where a busy disk makes a save take longer than that.
        std::uniform_int_distribution<long> delayNs(
            0, std::clamp<long>(3 * saveNs, 4'000'000, 999'999'999));
        const timespec delay{0, delayNs(random)};
        ::nanosleep(&delay, nullptr);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";

        const Bytes stored = ReadBytes(DataFileName);
        if (stored == first || stored == second) {
            (stored == first ? seenFirst : seenSecond)++;
        } else {
            // Only a write in place can be cut off, and only after its backup.
            ASSERT_TRUE(c.SecondLink)
                << "after kill " << kill << " the file holds " << stored.size() << " other bytes";
            const Bytes kept = NewestBackup();
            ASSERT_TRUE(kept == first || kept == second)
                << "after kill " << kill << " neither the file nor its newest backup is whole";
            ++torn;
        }
        // At most the killed child's own, which the next save clears away.
        ASSERT_LE(TempFiles().size(), 1u) << "after kill " << kill;
    }
    EXPECT_GT(seenFirst, 0);
    EXPECT_GT(seenSecond, 0);
    std::cout << "[ killed  ] " << kills << " saves, " << torn << " cut off in place\n";

    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    SaveRecord(league);
    EXPECT_TRUE(TempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, CrashTest,
                         ::testing::Values(CrashCase{"ByRename", false, 300},
                                           CrashCase{"InPlace", true, 200}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) {
                             return info.param.Name;
                         });

} // namespace
