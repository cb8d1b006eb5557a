// A save killed at any moment leaves the whole old or the whole new league, and the
// temporary files of killed saves do not pile up.
#include "LeagueFolder.h"
#include "qordeclar.h"

#include <csignal>
#include <ctime>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace qordeclar;
using leaguetest::Bytes;
using leaguetest::ImageBytes;
using leaguetest::ReadBytes;
using leaguetest::SampleRecord;
using leaguetest::TempFiles;

using CrashTest = leaguetest::LeagueFolder;

constexpr int Kills = 300;

// Saves the two records in turn until killed; tells the parent once it is saving.
[[noreturn]] void SaveForever(int ready) {
    TLeague league;
    league.HoldsLeague = true;
    const TLeagueRecord records[] = {SampleRecord(1), SampleRecord(2)};
    for (unsigned n = 0;; ++n) {
        league.LeagueRecord = records[n % 2];
        SaveRecord(league);
        if (n == 0) {
            const char byte = 1;
            if (::write(ready, &byte, 1) != 1) {
                ::_exit(1);
            }
        }
    }
}

TEST_F(CrashTest, KilledSavesLeaveOneOfTheTwoImages) {
    const Bytes first = ImageBytes(SampleRecord(1));
    const Bytes second = ImageBytes(SampleRecord(2));
    std::mt19937 random(20261218);
    std::uniform_int_distribution<long> delayNs(0, 4'000'000);
    int seenFirst = 0, seenSecond = 0;

    for (int kill = 0; kill < Kills; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            SaveForever(ready[1]);
        }
        ::close(ready[1]);
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        // The random moment of the crash, somewhere in the next few saves.
        const timespec delay{0, delayNs(random)};
        ::nanosleep(&delay, nullptr);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";

        const Bytes stored = ReadBytes(DataFileName);
        ASSERT_TRUE(stored == first || stored == second)
            << "after kill " << kill << " the file holds " << stored.size() << " other bytes";
        (stored == first ? seenFirst : seenSecond)++;
        // At most the killed child's own, which the next save clears away.
        ASSERT_LE(TempFiles().size(), 1u) << "after kill " << kill;
    }
    EXPECT_GT(seenFirst, 0);
    EXPECT_GT(seenSecond, 0);

    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    SaveRecord(league);
    EXPECT_TRUE(TempFiles().empty());
}

} // namespace
