// SPDX-License-Identifier: GPL-3.0-or-later
// One program at a time per league: the lock on the league folder is held through the run
// whatever replaces the file, also before the file exists, and is free again when its
// holder ends; a program that finds it held reads and writes nothing; of two programs
// started at the same instant exactly one holds it. The holders are processes of their own.
#include "LeagueFolder.h"
#include "leaguelock.h"
#include "qordeclar.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace qordeclar;
using leaguetest::ImageBytes;
using leaguetest::ReadBytes;
using leaguetest::WriteBytes;

using LockTest = leaguetest::LeagueFolder;

// A league_saver that locks the league, saves once and holds on until told to end.
class THolder {
public:
    THolder() {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) {
            return;
        }
        Pid = ::fork();
        if (Pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            // Only the test's end may be open for writing, so that closing it ends the wait.
            for (int fd : {in[0], in[1], out[0], out[1]}) {
                ::close(fd);
            }
            ::execl(LEAGUE_SAVER, LEAGUE_SAVER, "hold", "2", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        Tell = in[1];
        Said = ::fdopen(out[0], "r");
    }
    ~THolder() { End(); }
    std::string Line() {
        char buffer[64] = {};
        return Said != nullptr && std::fgets(buffer, sizeof buffer, Said) ? buffer : "";
    }
    int End() {
        if (Tell >= 0) {
            ::close(Tell);
            Tell = -1;
        }
        int status = -1;
        if (Pid > 0) {
            ::waitpid(Pid, &status, 0);
            Pid = -1;
        }
        if (Said != nullptr) {
            std::fclose(Said);
            Said = nullptr;
        }
        return status;
    }

private:
    pid_t Pid = -1;
    int Tell = -1;
    FILE* Said = nullptr;
};

bool FolderIsLocked() {
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return locked;
}

TEST_F(LockTest, HeldWhateverReplacesTheFileAndFreeWhenItsHolderEnds) {
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    THolder holder;
    ASSERT_EQ(holder.Line(), "holding\n");
    // The holder's save replaced the file by rename.
    ASSERT_EQ(ReadBytes(DataFileName), ImageBytes(PatternedLeague(2)));
    EXPECT_TRUE(FolderIsLocked());

    TLeague second;
    second.LeagueRecord = PatternedLeague(5);
    EXPECT_EQ(LockLeague(second), ELeagueLock::HeldElsewhere);
    EXPECT_EQ(second.Storage.DataFile.LockFd(), -1);
    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(PatternedLeague(2)));
    // Another program puts a new file in the league's place, or takes it away.
    WriteBytes("copy.dat", ImageBytes(PatternedLeague(6)));
    ASSERT_EQ(::rename("copy.dat", DataFileName), 0);
    EXPECT_EQ(LockLeague(second), ELeagueLock::HeldElsewhere);
    ASSERT_EQ(::unlink(DataFileName), 0);
    EXPECT_EQ(LockLeague(second), ELeagueLock::HeldElsewhere);
    EXPECT_FALSE(leaguetest::Exists(DataFileName));

    const int status = holder.End();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(FolderIsLocked());
    TLeague third;
    EXPECT_EQ(LockLeague(third), ELeagueLock::Held);
    EXPECT_GE(third.Storage.DataFile.LockFd(), 0);
}

TEST_F(LockTest, ANewLeagueIsLockedBeforeItsFileExists) {
    TLeague league;
    EXPECT_EQ(LockLeague(league), ELeagueLock::Held);
    EXPECT_FALSE(leaguetest::Exists(DataFileName));
    EXPECT_TRUE(FolderIsLocked());
    OpenDataFile(league); // the first start's save
    league.LeagueRecord = PatternedLeague(3);
    SaveRecord(league);
    EXPECT_TRUE(FolderIsLocked());
}

TEST_F(LockTest, ASaveWithoutTheLockLocksNothing) {
    // Programs that never took the lock (the export, the tests) lock nothing for good.
    TLeague league;
    OpenDataFile(league);
    league.LeagueRecord = PatternedLeague(3);
    SaveRecord(league);
    EXPECT_FALSE(FolderIsLocked());
    const int fd = ::open(DataFileName, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the league file itself stays unlocked";
    ::close(fd);
}

// Two programs released at one instant on a folder without a league: each takes the lock
// and, holding it, makes the league; they report and hold on until the test lets go.
TEST_F(LockTest, OfTwoStartedAtOnceExactlyOneHoldsTheLeague) {
    constexpr int Tries = 20;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        ASSERT_FALSE(leaguetest::Exists(DataFileName));
        int go[2], report[2], release[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(report), 0);
        ASSERT_EQ(::pipe(release), 0);
        pid_t copies[2];
        for (pid_t& copy : copies) {
            copy = ::fork();
            ASSERT_GE(copy, 0);
            if (copy == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                ::close(go[1]);
                ::close(release[1]);
                char byte;
                (void)!::read(go[0], &byte, 1);
                TLeague league;
                char said = 'e';
                if (LockLeague(league) == ELeagueLock::Held) {
                    try {
                        OpenDataFile(league);
                        said = 'h';
                    } catch (const EIOError&) {
                    }
                } else {
                    said = 'n';
                }
                (void)!::write(report[1], &said, 1);
                while (::read(release[0], &byte, 1) > 0) {
                }
                ::_exit(0);
            }
        }
        ::close(go[0]);
        ::close(report[1]);
        ::close(release[0]);
        ::close(go[1]); // both start now
        std::string said;
        char byte;
        while (said.size() < 2 && ::read(report[0], &byte, 1) == 1) {
            said += byte;
        }
        ::close(release[1]);
        for (pid_t copy : copies) {
            ::waitpid(copy, nullptr, 0);
        }
        ::close(report[0]);
        std::sort(said.begin(), said.end());
        EXPECT_EQ(said, "hn") << "try " << attempt;
        EXPECT_EQ(ReadBytes(DataFileName), FirstStartImage());
        ASSERT_EQ(::unlink(DataFileName), 0);
    }
}

} // namespace
