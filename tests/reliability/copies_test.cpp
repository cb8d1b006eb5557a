// SPDX-License-Identifier: GPL-3.0-or-later
// Two copies of the program in one folder: two processes load and save different
// leagues in turn, and the file is always one whole league, never a torn mix of both.
#include "LeagueFolder.h"
#include "qordeclar.h"

#include <csignal>
#include <ctime>
#include <gtest/gtest.h>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace qordeclar;
using leaguetest::Bytes;
using leaguetest::ImageBytes;
using leaguetest::ReadBytes;
using leaguetest::TempFiles;

using TwoCopiesTest = leaguetest::LeagueFolder;

constexpr int Turns = 400;      // saves of each copy when they take strict turns
constexpr int Kills = 100;      // copies killed while both save freely
constexpr int FreeReads = 3000; // reads of the file while both save freely

// The league a copy loads must be whole: the one the other copy saved last.
bool LoadsAs(TLeague& league, const TLeagueRecord& expected) {
    OpenDataFile(league);
    LoadRecord(league);
    return league.LeagueRecord == expected;
}

// One copy taking turns: waits for the token, checks that it loads what the other copy
// saved, saves its own league and hands the token on. Exits 0 when all turns went well.
[[noreturn]] void TakeTurns(int mine, int other, int wait, int pass) {
    TLeague league;
    int status = 0;
    try {
        for (int turn = 0; turn < Turns && status == 0; ++turn) {
            char token;
            if (::read(wait, &token, 1) != 1) {
                status = 3;
                break;
            }
            // The very first turn finds the league that the parent saved.
            if (!LoadsAs(league, PatternedLeague(turn == 0 && mine == 1 ? 0 : other)))
                status = 2;
            league.LeagueRecord = PatternedLeague(mine);
            SaveRecord(league);
            // The second copy's last save ends the game: the first has finished.
            const bool last = mine == 2 && turn == Turns - 1;
            if (!last && ::write(pass, &token, 1) != 1)
                status = 3;
        }
    } catch (const EIOError&) {
        status = 4;
    }
    ::_exit(status);
}

TEST_F(TwoCopiesTest, CopiesTakingTurnsEachLoadWhatTheOtherSaved) {
    {
        TLeague league;
        OpenDataFile(league);
        LoadRecord(league);
        league.LeagueRecord = PatternedLeague(0);
        SaveRecord(league);
        CloseDataFile(league);
    }
    int toFirst[2], toSecond[2];
    ASSERT_EQ(::pipe(toFirst), 0);
    ASSERT_EQ(::pipe(toSecond), 0);
    // Each copy keeps only its own two ends, so when one stops early the other reads
    // the end of its pipe instead of waiting for ever.
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        ::close(toFirst[1]);
        ::close(toSecond[0]);
        TakeTurns(1, 2, toFirst[0], toSecond[1]);
    }
    const pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        ::close(toFirst[0]);
        ::close(toSecond[1]);
        TakeTurns(2, 1, toSecond[0], toFirst[1]);
    }
    const char token = 1;
    ASSERT_EQ(::write(toFirst[1], &token, 1), 1);
    for (int fd : {toFirst[0], toFirst[1], toSecond[0], toSecond[1]})
        ::close(fd);

    int firstStatus = -1, secondStatus = -1;
    ASSERT_EQ(::waitpid(first, &firstStatus, 0), first);
    ASSERT_EQ(::waitpid(second, &secondStatus, 0), second);
    EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << firstStatus;
    EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << secondStatus;
    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(PatternedLeague(2)));
    EXPECT_TRUE(TempFiles().empty());
}

// A copy that loads and saves its own league as fast as it can until it is killed.
[[noreturn]] void SaveFreely(int mine) {
    TLeague league;
    try {
        for (;;) {
            OpenDataFile(league);
            LoadRecord(league);
            league.LeagueRecord = PatternedLeague(mine);
            SaveRecord(league);
        }
    } catch (const EIOError& e) {
        ::_exit(10 + e.Code() % 100);
    }
}

pid_t StartCopy(int mine) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A copy must not outlive a test that stopped early, and keep the test's output
        // open for ever.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        SaveFreely(mine);
    }
    return pid;
}

TEST_F(TwoCopiesTest, FreeSavingAndKilledCopiesNeverLeaveATornFile) {
    const Bytes images[] = {ImageBytes(PatternedLeague(1)), ImageBytes(PatternedLeague(2))};
    {
        TLeague league;
        league.Storage.HoldsLeague = true;
        league.LeagueRecord = PatternedLeague(1);
        SaveRecord(league);
        CloseDataFile(league);
    }
    pid_t copies[] = {StartCopy(1), StartCopy(2)};
    ASSERT_GT(copies[0], 0);
    ASSERT_GT(copies[1], 0);

    std::mt19937 random(5792);
    std::uniform_int_distribution<int> readsUntilKill(1, 2 * FreeReads / Kills);
    int seen[2] = {0, 0};
    int kills = 0;
    int nextKill = readsUntilKill(random);
    for (int read = 0; read < FreeReads; ++read) {
        const Bytes stored = ReadBytes(DataFileName);
        const bool whole = stored == images[0] || stored == images[1];
        ASSERT_TRUE(whole) << "read " << read << " found " << stored.size() << " other bytes";
        ++seen[stored == images[0] ? 0 : 1];
        if (read == nextKill && kills < Kills) {
            const int victim = static_cast<int>(random() % 2);
            ASSERT_EQ(::kill(copies[victim], SIGKILL), 0);
            int status = 0;
            ASSERT_EQ(::waitpid(copies[victim], &status, 0), copies[victim]);
            ASSERT_TRUE(WIFSIGNALED(status)) << "copy " << victim + 1 << " stopped: " << status;
            copies[victim] = StartCopy(victim + 1);
            ASSERT_GT(copies[victim], 0);
            ++kills;
            nextKill = read + readsUntilKill(random);
        }
    }
    for (pid_t copy : copies) {
        ::kill(copy, SIGKILL);
        ::waitpid(copy, nullptr, 0);
    }
    EXPECT_EQ(kills, Kills);
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);

    // The next save clears away what the killed copies left behind.
    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    SaveRecord(league);
    EXPECT_TRUE(TempFiles().empty());
    const Bytes final = ReadBytes(DataFileName);
    EXPECT_TRUE(final == images[0] || final == images[1]);
}

} // namespace
