// SPDX-License-Identifier: GPL-3.0-or-later
// One program at a time per league: the lock is held through the run, passes to each new
// file a save renames into place, and is free again when its holder ends; a program that
// finds it held reads and writes nothing. The holder is a process of its own.
#include "LeagueFolder.h"
#include "qordeclar.h"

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
using leaguetest::SampleRecord;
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

bool CurrentFileIsLocked() {
    const int fd = ::open(DataFileName, O_RDONLY | O_CLOEXEC);
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return locked;
}

TEST_F(LockTest, HeldThroughTheRenameAndFreeWhenItsHolderEnds) {
    WriteBytes(DataFileName, ImageBytes(SampleRecord(1)));
    THolder holder;
    ASSERT_EQ(holder.Line(), "holding\n");
    // The holder's save replaced the file by rename: the lock came along.
    ASSERT_EQ(ReadBytes(DataFileName), ImageBytes(SampleRecord(2)));
    EXPECT_TRUE(CurrentFileIsLocked());

    TLeague second;
    second.LeagueRecord = SampleRecord(5);
    EXPECT_EQ(LockLeague(second), ELeagueLock::HeldElsewhere);
    EXPECT_EQ(second.DataFile.LockFd, -1);
    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(SampleRecord(2)));

    const int status = holder.End();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(CurrentFileIsLocked());
    TLeague third;
    EXPECT_EQ(LockLeague(third), ELeagueLock::Held);
    EXPECT_GE(third.DataFile.LockFd, 0);
}

TEST_F(LockTest, ANewLeagueIsLockedByTheSaveThatCreatesIt) {
    TLeague league;
    EXPECT_EQ(LockLeague(league), ELeagueLock::Held);
    EXPECT_FALSE(CurrentFileIsLocked()) << "there is no file yet";
    OpenDataFile(league); // the first start's save
    EXPECT_TRUE(CurrentFileIsLocked());
    league.LeagueRecord = SampleRecord(3);
    SaveRecord(league);
    EXPECT_TRUE(CurrentFileIsLocked());
}

TEST_F(LockTest, ASaveWithoutTheLockLeavesTheFileUnlocked) {
    // Programs that never took the lock (the export, the tests) lock nothing for good.
    TLeague league;
    OpenDataFile(league);
    league.LeagueRecord = SampleRecord(3);
    SaveRecord(league);
    EXPECT_FALSE(CurrentFileIsLocked());
}

} // namespace
