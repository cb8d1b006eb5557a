// SPDX-License-Identifier: GPL-3.0-or-later
// Every failure of the data file, caused for real: a read-only file, a folder that
// cannot be written, a folder in the file's place, a full disk, no descriptors left and
// a file that a running program holds. Each must report its code and message and leave
// the old file as it was, with no temporary file behind.
#include "LeagueFolder.h"
#include "filesizelimit.h"
#include "qordeclar.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace qordeclar;
using leaguetest::Bytes;
using leaguetest::Exists;
using leaguetest::HandToUnprivileged;
using leaguetest::ImageBytes;
using leaguetest::ReadBytes;
using leaguetest::TempFiles;
using leaguetest::WriteBytes;

enum class RecordAfter { Unchanged, Initialised };

struct FaultCase {
    const char* Name;
    void (*Prepare)();
    void (*Limit)(); // in the child, just before the operation
    void (*Operation)(TLeague&);
    bool HoldsLeague; // as after an earlier load, so that a save writes
    int Code;
    const char* Message;
    bool OpenAfter;
    RecordAfter Record;
    friend void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.Name; }
};

// The program that holds the file in the running-program cases.
pid_t HoldingProgram = -1;

void OldFile(mode_t mode) {
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    ASSERT_EQ(::chmod(DataFileName, mode), 0);
    HandToUnprivileged(DataFileName);
}

void WritableFile() {
    OldFile(0644);
}
void ReadOnlyFile() {
    OldFile(0444);
}

void UnwritableFolder() {
    WritableFile();
    ASSERT_EQ(::chmod(".", 0555), 0);
}

void UnwritableEmptyFolder() {
    ASSERT_EQ(::chmod(".", 0555), 0);
}

void FolderInItsPlace() {
    ASSERT_EQ(::mkdir(DataFileName, 0755), 0);
    HandToUnprivileged(DataFileName);
}

void NoFile() {}

// A copy of a program under the file's name, running: Linux refuses to open it for
// writing, as Windows refuses a file that another program holds without sharing.
void RunningProgram() {
    std::filesystem::copy_file("/bin/sleep", DataFileName);
    ASSERT_EQ(::chmod(DataFileName, 0755), 0);
    HandToUnprivileged(DataFileName);
    int started[2];
    ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
    HoldingProgram = ::fork();
    ASSERT_GE(HoldingProgram, 0);
    if (HoldingProgram == 0) {
        ::execl(DataFileName, DataFileName, "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(started[1]);
    // The write end closes on exec, when the program already holds its file.
    char byte;
    ASSERT_EQ(::read(started[0], &byte, 1), 0);
    ::close(started[0]);
}

void NoLimit() {}

// A full disk as a write sees it: the file size limit stops the write part-way and the
// continuation fails with EFBIG, since the league's own start-time step has the program
// ignore SIGXFSZ.
void SmallFileSizeLimit() {
    IgnoreFileSizeSignal();
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A folder the save cannot write takes no backup, and neither does the user's own state
// folder: an in-place write then has no copy to fall back on.
void NowhereForABackup() {
    ::setenv("XDG_STATE_HOME", "/dev/null/state", 1);
}

void NoDescriptorsLeft() {
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_NOFILE, &limit);
    while (::dup(0) >= 0) {
    }
}

void Open(TLeague& league) {
    OpenDataFile(league);
}
void Load(TLeague& league) {
    LoadRecord(league);
}
void Save(TLeague& league) {
    SaveRecord(league);
}

TLeagueRecord TypedRecord() {
    return PatternedLeague(9);
}

TLeagueRecord InitialisedFrom(TLeagueRecord record) {
    for (int p = 1; p <= MaxPlayers; ++p) {
        record.image()[(p - 1) * TLeagueRecord::NameSlotSize] = 0;
        for (int o = 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                record.SetResult(p, o, g, NotPlayed);
            }
        }
    }
    return record;
}

std::string Outcome(int code, const std::string& message, bool open, RecordAfter record) {
    return std::to_string(code) + " \"" + message + "\" " + (open ? "open" : "closed") +
           (record == RecordAfter::Unchanged ? " unchanged" : " initialised");
}

std::string RunOperation(const FaultCase& c) {
    TLeague league;
    league.LeagueRecord = TypedRecord();
    league.Storage.HoldsLeague = c.HoldsLeague;
    c.Limit();
    try {
        c.Operation(league);
        return "no error";
    } catch (const EIOError& e) {
        const TLeagueRecord& r = league.LeagueRecord;
        if (r != TypedRecord() && r != InitialisedFrom(TypedRecord())) {
            return "record changed otherwise";
        }
        return Outcome(e.Code(), e.what(), league.Storage.DataFile.IsOpen(),
                       r == TypedRecord() ? RecordAfter::Unchanged : RecordAfter::Initialised);
    }
}

class FaultTest : public leaguetest::LeagueFolder, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        LeagueFolder::SetUp();
        // The child runs unprivileged when the test runs as root; it needs the folder.
        HandToUnprivileged(Folder);
    }
    void TearDown() override {
        if (HoldingProgram > 0) {
            ::kill(HoldingProgram, SIGKILL);
            ::waitpid(HoldingProgram, nullptr, 0);
            HoldingProgram = -1;
        }
        LeagueFolder::TearDown();
    }
};

struct FileState {
    bool Exists = false;
    bool IsFolder = false;
    Bytes Content;
    friend bool operator==(const FileState&, const FileState&) = default;
};

FileState StateOfTheFile() {
    FileState state;
    state.Exists = Exists(DataFileName);
    state.IsFolder = std::filesystem::is_directory(DataFileName);
    if (state.Exists && !state.IsFolder) {
        state.Content = ReadBytes(DataFileName);
    }
    return state;
}

TEST_P(FaultTest, ReportsTheCodeAndLeavesTheFileAsItWas) {
    const FaultCase& c = GetParam();
    c.Prepare();
    const FileState before = StateOfTheFile();

    const std::string outcome = leaguetest::RunInChild([&c] { return RunOperation(c); });

    EXPECT_EQ(outcome, Outcome(c.Code, c.Message, c.OpenAfter, c.Record));
    ASSERT_EQ(::chmod(".", 0755), 0);
    EXPECT_TRUE(StateOfTheFile() == before);
    EXPECT_TRUE(TempFiles().empty());
}

constexpr auto Unchanged = RecordAfter::Unchanged;
constexpr auto Initialised = RecordAfter::Initialised;

INSTANTIATE_TEST_SUITE_P(
    RealFaults, FaultTest,
    ::testing::Values(FaultCase{"OpenReadOnlyFile", ReadOnlyFile, NoLimit, Open, false, 5,
                                "File access denied", false, Unchanged},
                      FaultCase{"LoadReadOnlyFile", ReadOnlyFile, NoLimit, Load, false, 5,
                                "File access denied", false, Unchanged},
                      FaultCase{"SaveOverReadOnlyFile", ReadOnlyFile, NoLimit, Save, true, 5,
                                "File access denied", false, Unchanged},
                      FaultCase{"SaveInUnwritableFolderWithNowhereForABackup", UnwritableFolder,
                                NowhereForABackup, Save, true, 5, "File access denied", true,
                                Unchanged},
                      FaultCase{"FirstStartInUnwritableFolder", UnwritableEmptyFolder, NoLimit,
                                Open, false, 5, "File access denied", false, Initialised},
                      FaultCase{"OpenFolderInItsPlace", FolderInItsPlace, NoLimit, Open, false, 5,
                                "File access denied", false, Unchanged},
                      FaultCase{"LoadFolderInItsPlace", FolderInItsPlace, NoLimit, Load, false, 5,
                                "File access denied", false, Unchanged},
                      FaultCase{"SaveOverFolderInItsPlace", FolderInItsPlace, NoLimit, Save, true,
                                5, "File access denied", false, Unchanged},
                      // Part of the image stored before the limit refused the rest.
                      FaultCase{"SaveOnFullDisk", WritableFile, SmallFileSizeLimit, Save, true, 101,
                                "Disk full", true, Unchanged},
                      FaultCase{"FirstStartOnFullDisk", NoFile, SmallFileSizeLimit, Open, false,
                                101, "Disk full", false, Initialised},
                      FaultCase{"OpenWithoutDescriptors", WritableFile, NoDescriptorsLeft, Open,
                                false, 4, "Too many open files", false, Unchanged},
                      FaultCase{"OpenFileOfRunningProgram", RunningProgram, NoLimit, Open, false,
                                32, "I/O error 32", false, Unchanged},
                      FaultCase{"LoadFileOfRunningProgram", RunningProgram, NoLimit, Load, false,
                                32, "I/O error 32", false, Unchanged}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.Name; });

TEST(FaultSetupTest, PermissionFaultsBindTheChild) {
    // Guards the other tests: were the child privileged, read-only files would not fail.
    const std::string outcome = leaguetest::RunInChild(
        [] { return std::string(::geteuid() == 0 ? "privileged" : "unprivileged"); });
    EXPECT_EQ(outcome, "unprivileged");
}

} // namespace
