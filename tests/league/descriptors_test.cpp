// SPDX-License-Identifier: GPL-3.0-or-later
// No way out of the storage leaves a descriptor open: for each way a save, a backup, a
// season, a load, the lock or the league file reader fails, the process holds as many
// descriptors afterwards as before.
#include "LeagueFolder.h"
#include "backups.h"
#include "filesizelimit.h"
#include "leaguefile.h"
#include "leaguelock.h"
#include "qordeclar.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace qordeclar;
using leaguetest::BackupFolder;
using leaguetest::Bytes;
using leaguetest::ImageBytes;
using leaguetest::WriteBytes;

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// An environment variable set, or taken away, for one case.
class TEnvironment {
public:
    TEnvironment(const char* name, const char* value) : Name_(name) {
        if (const char* was = std::getenv(name)) {
            Was_ = was;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~TEnvironment() {
        if (Was_) {
            ::setenv(Name_, Was_->c_str(), 1);
        } else {
            ::unsetenv(Name_);
        }
    }
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;

private:
    const char* Name_;
    std::optional<std::string> Was_;
};

// A league file in the working folder and a descriptor of it, as a save holds one.
struct TLeagueOnDisk {
    TLeagueOnDisk() {
        WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
        Fd = ::open(DataFileName, O_RDONLY | O_CLOEXEC);
    }
    ~TLeagueOnDisk() { ::close(Fd); }
    TLeagueOnDisk(const TLeagueOnDisk&) = delete;
    TLeagueOnDisk& operator=(const TLeagueOnDisk&) = delete;
    int Fd = -1;
};

// What a case did: the error it met (a backup's errno, a raised EIOError's code), 0 for
// none. Each case must fail, or it shows nothing.
struct TFailurePath {
    const char* Name;
    // Prepares the folder, outside the count: what the case holds open for its own sake.
    std::function<void(const std::string& folder)> Prepare;
    std::function<int(const std::string& folder)> Fail;
};

int RaisedCode(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const EIOError& error) {
        return error.Code();
    }
    return 0;
}

const Bytes OldLeague = ImageBytes(PatternedLeague(2));

void Nothing(const std::string&) {}

// A league folder whose path cannot be told (it was removed): no state folder for it.
int BackupInStateFolderWithoutFolderPath(const std::string& folder) {
    const TEnvironment state("XDG_STATE_HOME", (folder + "/state").c_str());
    const TLeagueOnDisk league;
    return backups::KeepBackupInStateFolder(OldLeague, league.Fd, "").Error;
}

int BackupInStateFolderWithoutHome(const std::string& folder) {
    const TEnvironment state("XDG_STATE_HOME", nullptr);
    const TEnvironment home("HOME", nullptr);
    const TLeagueOnDisk league;
    return backups::KeepBackupInStateFolder(OldLeague, league.Fd, folder).Error;
}

// A step of the state folder's path that is a file: the walk stops half-way down.
int BackupInStateFolderThroughAFile(const std::string& folder) {
    const TEnvironment state("XDG_STATE_HOME", (folder + "/state").c_str());
    fs::create_directories(folder + "/state");
    WriteBytes(folder + "/state/velkor", Bytes(1, 1));
    const TLeagueOnDisk league;
    return backups::KeepBackupInStateFolder(OldLeague, league.Fd, folder).Error;
}

int BackupBesideIntoAFile(const std::string&) {
    WriteBytes(BackupFolder, Bytes(1, 1));
    const TLeagueOnDisk league;
    const int beside = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int err = backups::KeepBackup(beside, OldLeague, league.Fd).Error;
    ::close(beside);
    return err;
}

int BackupBesideThroughALink(const std::string& folder) {
    fs::create_directory(folder + "/elsewhere");
    fs::create_directory_symlink(folder + "/elsewhere", BackupFolder);
    const TLeagueOnDisk league;
    const int beside = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int err = backups::KeepBackup(beside, OldLeague, league.Fd).Error;
    ::close(beside);
    return err;
}

// A season that neither the backup folder nor the state folder takes.
int SeasonNowhere(const std::string& folder) {
    const TEnvironment state("XDG_STATE_HOME", (folder + "/state").c_str());
    WriteBytes(folder + "/state", Bytes(1, 1));
    WriteBytes(BackupFolder, Bytes(1, 1));
    const TLeagueOnDisk league;
    const int beside = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int err = backups::KeepSeason(beside, OldLeague, league.Fd, folder).Error;
    ::close(beside);
    return err;
}

int SaveOverAFolder(const std::string&) {
    fs::create_directory(DataFileName);
    TLeague league;
    league.Storage.HoldsLeague = true;
    return RaisedCode([&] { SaveRecord(league); });
}

// A file-size limit below the league's size refuses the temporary file's write and then
// the write in place, after the loaded file and its folder were opened.
int SaveBeyondTheFileSizeLimit(const std::string&) {
    IgnoreFileSizeSignal();
    TLeague league;
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    OpenDataFile(league);
    LoadRecord(league);
    league.LeagueRecord = PatternedLeague(3);
    rlimit was{};
    ::getrlimit(RLIMIT_FSIZE, &was);
    rlimit small = was;
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int code = RaisedCode([&] { SaveRecord(league); });
    ::setrlimit(RLIMIT_FSIZE, &was);
    CloseDataFile(league);
    return code;
}

// A write in place (the folder takes no new file: the league has a second name) whose
// backup neither the backup folder nor the state folder takes refuses the save.
int SaveInPlaceWithoutBackup(const std::string& folder) {
    const TEnvironment state("XDG_STATE_HOME", (folder + "/state").c_str());
    WriteBytes(folder + "/state", Bytes(1, 1));
    TLeague league;
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    OpenDataFile(league);
    LoadRecord(league);
    ::link(DataFileName, "second.dat");
    WriteBytes(BackupFolder, Bytes(1, 1));
    league.LeagueRecord = PatternedLeague(3);
    return RaisedCode([&] { SaveRecord(league); });
}

int LoadAShortFile(const std::string&) {
    WriteBytes(DataFileName, Bytes(10, 1));
    TLeague league;
    return RaisedCode([&] { LoadRecord(league); });
}

int ReadAFolderAsLeague(const std::string&) {
    fs::create_directory(DataFileName);
    return RaisedCode([] { ReadLeagueFile(DataFileName); });
}

int ReadAShortLeagueFile(const std::string&) {
    WriteBytes(DataFileName, Bytes(10, 1));
    return RaisedCode([] { ReadLeagueFile(DataFileName); });
}

int ReadAMissingLeagueFile(const std::string&) {
    return RaisedCode([] { ReadLeagueFile(DataFileName); });
}

int HolderFd = -1;

void HoldTheLeagueElsewhere(const std::string&) {
    HolderFd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(HolderFd, LOCK_EX | LOCK_NB), 0);
}

int LockHeldElsewhere(const std::string&) {
    TLeague league;
    return LockLeague(league) == ELeagueLock::HeldElsewhere ? 1 : 0;
}

const TFailurePath FailurePaths[] = {
    {"BackupInStateFolderWithoutFolderPath", Nothing, BackupInStateFolderWithoutFolderPath},
    {"BackupInStateFolderWithoutHome", Nothing, BackupInStateFolderWithoutHome},
    {"BackupInStateFolderThroughAFile", Nothing, BackupInStateFolderThroughAFile},
    {"BackupBesideIntoAFile", Nothing, BackupBesideIntoAFile},
    {"BackupBesideThroughALink", Nothing, BackupBesideThroughALink},
    {"SeasonNowhere", Nothing, SeasonNowhere},
    {"SaveOverAFolder", Nothing, SaveOverAFolder},
    {"SaveBeyondTheFileSizeLimit", Nothing, SaveBeyondTheFileSizeLimit},
    {"SaveInPlaceWithoutBackup", Nothing, SaveInPlaceWithoutBackup},
    {"LoadAShortFile", Nothing, LoadAShortFile},
    {"ReadAFolderAsLeague", Nothing, ReadAFolderAsLeague},
    {"ReadAShortLeagueFile", Nothing, ReadAShortLeagueFile},
    {"ReadAMissingLeagueFile", Nothing, ReadAMissingLeagueFile},
    {"LockHeldElsewhere", HoldTheLeagueElsewhere, LockHeldElsewhere},
};

class DescriptorTest : public leaguetest::LeagueFolder,
                       public ::testing::WithParamInterface<TFailurePath> {
protected:
    void TearDown() override {
        if (HolderFd >= 0) {
            ::close(HolderFd);
            HolderFd = -1;
        }
        LeagueFolder::TearDown();
    }
};

TEST_P(DescriptorTest, NoneIsLeftOpen) {
    const TFailurePath& path = GetParam();
    path.Prepare(Folder);
    const std::size_t before = OpenDescriptors();
    EXPECT_NE(path.Fail(Folder), 0) << "the case must fail to show its way out";
    EXPECT_EQ(OpenDescriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(FailurePaths, DescriptorTest, ::testing::ValuesIn(FailurePaths),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
