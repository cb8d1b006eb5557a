// SPDX-License-Identifier: GPL-3.0-or-later
// Leagues shared by a club's members, and disks with room for the league but not for a
// second copy. A member's save keeps the file's owner, group, mode, ACL and attributes,
// since it writes in place where a rename would change them, after keeping the old image
// as a backup; a full disk takes the image in place; a file-size limit never does. The
// members are real users (setpriv), the disks real file systems mounted in a mount
// namespace of the test's own.
#include "LeagueFolder.h"
#include "qordeclar.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace qordeclar;
using leaguetest::BackupFolder;
using leaguetest::Bytes;
using leaguetest::Have;
using leaguetest::ImageBytes;
using leaguetest::ReadBytes;
using leaguetest::RunningAsRoot;
using leaguetest::TempFiles;
using leaguetest::WriteBytes;

constexpr unsigned Member = leaguetest::Unprivileged;
constexpr unsigned Owner = Member - 1;
constexpr unsigned ClubGroup = 4321;

// What a command wrote on its standard output.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            text += buffer;
        }
        ::pclose(pipe);
    }
    return text;
}

// Everything a save must keep of the file: owner, group, mode, links, ACL, attributes.
std::string WhatTheFileIs(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return "missing";
    }
    std::ostringstream out;
    out << status.st_uid << ":" << status.st_gid << " " << std::oct << (status.st_mode & 07777)
        << std::dec << " links " << status.st_nlink << "\n"
        << Output("getfacl -cp '" + path + "' 2>/dev/null")
        << Output("getfattr -d --absolute-names '" + path + "' 2>/dev/null | grep -v '^#'");
    return out.str();
}

ino_t InodeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The one backup of the old image, beside the league or in the state folder.
int BackupsHolding(const std::string& folder, const Bytes& bytes) {
    int found = 0;
    if (fs::is_directory(folder)) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            found += entry.is_regular_file() && ReadBytes(entry.path().string()) == bytes;
        }
    }
    return found;
}

// ---------------------------------------------------------------------------
// Shared folders

struct SharedCase {
    const char* Name;
    mode_t FolderMode;
    unsigned FolderOwner;
    mode_t FileMode;
    bool StateFolderUsable; // the member's own $XDG_STATE_HOME takes a backup
    bool Saves;             // else "File access denied", the file byte for byte as it was
    bool InPlace;
    friend void PrintTo(const SharedCase& c, std::ostream* out) { *out << c.Name; }
};

class SharedFolderTest : public leaguetest::LeagueFolder,
                         public ::testing::WithParamInterface<SharedCase> {};

TEST_P(SharedFolderTest, MembersSaveKeepsWhatTheFileIs) {
    const SharedCase& c = GetParam();
    if (!RunningAsRoot() || !Have("setpriv") || !Have("setfacl") || !Have("setfattr")) {
        GTEST_SKIP() << "needs root, setpriv, setfacl and setfattr for a club's members";
    }
    // The test's folder lets the members reach the club's folder and their own.
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::mkdir("club", 0700), 0);
    ASSERT_EQ(::mkdir("state", 0700), 0);
    ASSERT_EQ(::chown("state", Member, Member), 0);
    const std::string league = "club/" + std::string(DataFileName);
    const Bytes old = ImageBytes(PatternedLeague(1));
    WriteBytes(league, old);
    ASSERT_EQ(::chown(league.c_str(), Owner, ClubGroup), 0);
    ASSERT_EQ(::chmod(league.c_str(), c.FileMode), 0);
    if (std::system(("setfacl -m u:4242:rw " + league).c_str()) != 0 ||
        std::system(("setfattr -n user.club -v Tavenor " + league).c_str()) != 0) {
        GTEST_SKIP() << "the temporary folder's file system takes no ACL or user attribute";
    }
    ASSERT_EQ(::chown("club", c.FolderOwner, ClubGroup), 0);
    ASSERT_EQ(::chmod("club", c.FolderMode), 0);
    const std::string before = WhatTheFileIs(league);
    const ino_t inode = InodeOf(league);

    const std::string state = c.StateFolderUsable ? Folder + "/state" : "/dev/null/state";
    // The build folder may be one the member cannot enter (a clone in a 0700 folder): the
    // member runs a copy in the test's folder.
    const std::string saver = Folder + "/league_saver";
    fs::copy_file(LEAGUE_SAVER, saver);
    ASSERT_EQ(::chmod(saver.c_str(), 0755), 0);
    const std::string command = "cd club && XDG_STATE_HOME=" + state +
                                " setpriv --reuid=" + std::to_string(Member) +
                                " --regid=" + std::to_string(Member) +
                                " --groups=" + std::to_string(ClubGroup) + " " + saver + " once 2";
    const std::string said = Output(command + "; echo status $?");

    EXPECT_EQ(WhatTheFileIs(league), before);
    if (c.Saves) {
        EXPECT_EQ(said, "status 0\n");
        EXPECT_EQ(ReadBytes(league), ImageBytes(PatternedLeague(2)));
        EXPECT_EQ(BackupsHolding("club/" + std::string(BackupFolder), old) +
                      BackupsHolding("state", old),
                  1);
    } else {
        EXPECT_EQ(said, "5\nstatus 1\n");
        EXPECT_EQ(ReadBytes(league), old);
    }
    EXPECT_EQ(InodeOf(league) == inode, c.InPlace || !c.Saves);
    for (const auto& entry : fs::directory_iterator("club")) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".qordata.dat.")) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Members, SharedFolderTest,
    ::testing::Values(SharedCase{"GroupFolderWithSetgid", 02770, Owner, 0660, true, true, true},
                      SharedCase{"StickyFolder", 01777, 0, 0666, true, true, true},
                      SharedCase{"FolderTheMemberMayNotWrite", 0755, Owner, 0666, true, true, true},
                      SharedCase{"NowhereForTheBackup", 0755, Owner, 0666, false, false, true}),
    [](const ::testing::TestParamInfo<SharedCase>& info) { return info.param.Name; });

// ---------------------------------------------------------------------------
// Links that were there at the start

struct StartLink {
    const char* Name;
    mode_t FolderMode;
    bool PlantedByMember; // else the user's own link to a league elsewhere
    friend void PrintTo(const StartLink& c, std::ostream* out) { *out << c.Name; }
};

class StartLinkTest : public leaguetest::LeagueFolder,
                      public ::testing::WithParamInterface<StartLink> {};

// The user here is root, whose private file a member points the league's name at; a start
// and an end with nothing typed must neither read nor write nor copy it.
TEST_P(StartLinkTest, OnlyTheUsersOwnLinkIsFollowed) {
    const StartLink& c = GetParam();
    if (!RunningAsRoot() || !Have("setpriv")) {
        GTEST_SKIP() << "needs root and setpriv: a member plants the link";
    }
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::mkdir("club", 0755), 0);
    ASSERT_EQ(::chown("club", 0, ClubGroup), 0);
    ASSERT_EQ(::chmod("club", c.FolderMode), 0);
    ASSERT_EQ(::mkdir("secret", 0700), 0);
    ASSERT_EQ(::mkdir("state", 0700), 0);
    // Long enough to load as a league.
    const Bytes secret(6000, 'k');
    WriteBytes("secret/keys", secret);
    ASSERT_EQ(::mkdir("store", 0700), 0);
    const Bytes old = ImageBytes(PatternedLeague(1));
    WriteBytes("store/league.dat", old);
    const std::string target = Folder + (c.PlantedByMember ? "/secret/keys" : "/store/league.dat");
    const std::string plant = "ln -s " + target + " club/" + DataFileName;
    const std::string planter = c.PlantedByMember
                                    ? "setpriv --reuid=" + std::to_string(Member) +
                                          " --regid=" + std::to_string(Member) +
                                          " --groups=" + std::to_string(ClubGroup) + " "
                                    : "";
    ASSERT_EQ(std::system((planter + plant).c_str()), 0);

    const std::string said = Output("cd club && XDG_STATE_HOME=" + Folder + "/state " +
                                    LEAGUE_SAVER + " once 2; echo status $?");
    EXPECT_EQ(ReadBytes("secret/keys"), secret);
    EXPECT_TRUE(fs::is_symlink("club/" + std::string(DataFileName)));
    if (c.PlantedByMember) {
        EXPECT_EQ(said, "5\nstatus 1\n");
        EXPECT_FALSE(fs::exists("club/" + std::string(BackupFolder)));
        EXPECT_FALSE(fs::exists("secret/" + std::string(BackupFolder)));
        EXPECT_EQ(std::distance(fs::directory_iterator("state"), {}), 0);
        EXPECT_EQ(std::distance(fs::directory_iterator("secret"), {}), 1);
    } else {
        EXPECT_EQ(said, "status 0\n");
        EXPECT_EQ(ReadBytes("store/league.dat"), ImageBytes(PatternedLeague(2)));
        EXPECT_EQ(BackupsHolding("club/" + std::string(BackupFolder), old) +
                      BackupsHolding("store/" + std::string(BackupFolder), old),
                  1);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, StartLinkTest,
                         ::testing::Values(StartLink{"MembersLinkInGroupFolder", 02775, true},
                                           StartLink{"MembersLinkInStickyFolder", 01777, true},
                                           StartLink{"OwnLinkInGroupFolder", 02775, false},
                                           StartLink{"OwnLinkInStickyFolder", 01777, false}),
                         [](const ::testing::TestParamInfo<StartLink>& info) {
                             return info.param.Name;
                         });

// ---------------------------------------------------------------------------
// A member's in-place save writes into the file it loaded, and into no other

using InPlaceTest = leaguetest::LeagueFolder;

TEST_F(InPlaceTest, MembersSaveWritesIntoNoFileButTheOneItLoaded) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root: a member saves in a folder the member may not write";
    }
    // A folder the member may not write: the member's save writes in place.
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::mkdir("state", 0700), 0);
    ASSERT_EQ(::chown("state", Member, Member), 0);
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    ASSERT_EQ(::chmod(DataFileName, 0666), 0);
    const std::string state = Folder + "/state";
    int loaded[2], go[2], report[2];
    ASSERT_EQ(::pipe(loaded), 0);
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t member = ::fork();
    ASSERT_GE(member, 0);
    if (member == 0) {
        std::string said = "cannot drop privileges";
        if (::setgroups(0, nullptr) == 0 && ::setgid(Member) == 0 && ::setuid(Member) == 0) {
            ::setenv("XDG_STATE_HOME", state.c_str(), 1);
            TLeague league;
            char byte = 'l';
            try {
                OpenDataFile(league);
                LoadRecord(league);
                league.LeagueRecord = PatternedLeague(2);
                (void)!::write(loaded[1], &byte, 1);
                (void)!::read(go[0], &byte, 1);
                SaveRecord(league);
                said = "saved";
            } catch (const EIOError& e) {
                said = std::to_string(e.Code());
            }
        }
        (void)!::write(report[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(loaded[1]);
    ::close(report[1]);
    char byte;
    ASSERT_EQ(::read(loaded[0], &byte, 1), 1);
    // Another program puts a file of one name in the league's place, by rename.
    const Bytes other = ImageBytes(PatternedLeague(7));
    WriteBytes("other.dat", other);
    ASSERT_EQ(::chmod("other.dat", 0666), 0);
    ASSERT_EQ(::rename("other.dat", DataFileName), 0);
    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    std::string said;
    char buffer[64];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(n));
    }
    ::waitpid(member, nullptr, 0);
    for (int fd : {loaded[0], go[0], go[1], report[0]}) {
        ::close(fd);
    }
    EXPECT_EQ(said, "5");
    EXPECT_EQ(ReadBytes(DataFileName), other);
}

using OwnersSaveTest = leaguetest::LeagueFolder;

TEST_F(OwnersSaveTest, RenameKeepsAclAndAttributes) {
    if (!RunningAsRoot() || !Have("setfacl") || !Have("setfattr")) {
        GTEST_SKIP() << "needs root, setfacl and setfattr";
    }
    // A save that may give the new file everything the old one had replaces it by rename.
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    ASSERT_EQ(::chown(DataFileName, Owner, ClubGroup), 0);
    ASSERT_EQ(::chmod(DataFileName, 0640), 0);
    if (std::system("setfacl -m u:4242:rw,g:4243:r qordata.dat") != 0 ||
        std::system("setfattr -n user.club -v Tavenor qordata.dat") != 0) {
        GTEST_SKIP() << "the temporary folder's file system takes no ACL or user attribute";
    }
    const std::string before = WhatTheFileIs(DataFileName);
    const int oldFile = ::open(DataFileName, O_RDONLY | O_CLOEXEC); // keeps its inode number
    const ino_t inode = InodeOf(DataFileName);
    {
        TLeague league;
        OpenDataFile(league);
        LoadRecord(league);
        league.LeagueRecord = PatternedLeague(2);
        SaveRecord(league);
    }
    EXPECT_NE(InodeOf(DataFileName), inode);
    ::close(oldFile);
    EXPECT_EQ(WhatTheFileIs(DataFileName), before);
    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(PatternedLeague(2)));
}

// ---------------------------------------------------------------------------
// Full disks: room for the league, none for a second copy

// Runs `body` in a child with a mount namespace of its own; its report, or "skip: ..."
// where the machine gives none.
std::string InMountNamespace(const std::function<std::string()>& body) {
    return leaguetest::RunForked([&body]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return "skip: no mount namespace";
        }
        return body();
    });
}

// Leaves `kib` KiB free on the file system of the working folder, with a filler file.
bool LeaveFree(long kib) {
    {
        std::ofstream filler("filler", std::ios::binary);
        const std::string block(1024, 'f');
        while (filler.write(block.data(), block.size())) {
            filler.flush();
        }
    }
    ::sync();
    struct statvfs disk {};
    struct stat filler {};
    if (::statvfs(".", &disk) != 0 || ::stat("filler", &filler) != 0) {
        return false;
    }
    const long freeKib = static_cast<long>(disk.f_bfree * disk.f_frsize / 1024);
    const long size = static_cast<long>(filler.st_size) - (kib - freeKib) * 1024;
    return size >= 0 && ::truncate("filler", size) == 0;
}

struct FullDisk {
    const char* Name;
    const char* Kind; // "tmpfs" or "ext2"
    long FreeKib;     // ext2 only: what is left free beside the league
    friend void PrintTo(const FullDisk& c, std::ostream* out) { *out << c.Name; }
};

class FullDiskTest : public leaguetest::LeagueFolder,
                     public ::testing::WithParamInterface<FullDisk> {};

TEST_P(FullDiskTest, SaveWritesInPlaceAfterABackupElsewhere) {
    const FullDisk& c = GetParam();
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root to mount a file system";
    }
    if (std::string(c.Kind) == "ext2" && !Have("mkfs.ext2")) {
        GTEST_SKIP() << "needs mkfs.ext2 (e2fsprogs)";
    }
    ASSERT_EQ(::mkdir("disk", 0755), 0);
    ASSERT_EQ(::mkdir("state", 0700), 0);
    const std::string folder = Folder;
    const std::string outcome = InMountNamespace([&c, folder]() -> std::string {
        if (std::string(c.Kind) == "tmpfs") {
            if (::mount("tmpfs", "disk", "tmpfs", 0, "size=12k") != 0) {
                return "skip: cannot mount a tmpfs";
            }
        } else if (std::system("mkfs.ext2 -q -F -b 1024 -m 0 -N 32 disk.img 200 >/dev/null "
                               "2>&1 && mount -o loop disk.img disk 2>/dev/null") != 0) {
            return "skip: cannot mount an ext2 image (no loop device)";
        }
        if (::chdir("disk") != 0) {
            return "chdir failed";
        }
        WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
        if (std::string(c.Kind) == "ext2" && !LeaveFree(c.FreeKib)) {
            return "cannot fill the disk";
        }
        ::setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
        const ino_t inode = InodeOf(DataFileName);
        std::string said;
        try {
            TLeague league;
            OpenDataFile(league);
            LoadRecord(league);
            league.LeagueRecord = PatternedLeague(2);
            SaveRecord(league);
            said = "saved";
        } catch (const EIOError& e) {
            said = e.what();
        }
        said +=
            ReadBytes(DataFileName) == ImageBytes(PatternedLeague(2)) ? ", new image" : ", other";
        said += InodeOf(DataFileName) == inode ? ", in place" : ", renamed";
        said += TempFiles().empty() ? "" : ", temporary file left";
        return said;
    });
    if (outcome.starts_with("skip: ")) {
        GTEST_SKIP() << outcome.substr(6);
    }
    EXPECT_EQ(outcome, "saved, new image, in place");
    EXPECT_EQ(BackupsHolding("state", ImageBytes(PatternedLeague(1))), 1);
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskTest,
                         ::testing::Values(FullDisk{"Tmpfs12KiB", "tmpfs", 0},
                                           FullDisk{"Ext2NothingFree", "ext2", 0},
                                           FullDisk{"Ext2OneKiBFree", "ext2", 1},
                                           FullDisk{"Ext2ThreeKiBFree", "ext2", 3},
                                           FullDisk{"Ext2FiveKiBFree", "ext2", 5}),
                         [](const ::testing::TestParamInfo<FullDisk>& info) {
                             return info.param.Name;
                         });

using FileSizeLimitTest = leaguetest::LeagueFolder;

TEST_F(FileSizeLimitTest, NeverWritesInPlaceAndLeavesTheFileByteForByte) {
    // A folder the saver may not write sends the save down the in-place path; a limit
    // below the league's size would cut the overwrite.
    const Bytes old = ImageBytes(PatternedLeague(1));
    WriteBytes(DataFileName, old);
    leaguetest::HandToUnprivileged(DataFileName);
    leaguetest::HandToUnprivileged(".");
    ASSERT_EQ(::mkdir("state", 0777), 0);
    const std::string state = Folder + "/state";
    ASSERT_EQ(::chmod(".", 0555), 0);
    const std::string outcome = leaguetest::RunInChild([&state] {
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        std::signal(SIGXFSZ, SIG_IGN);
        TLeague league;
        OpenDataFile(league);
        LoadRecord(league);
        league.LeagueRecord = PatternedLeague(2);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SaveRecord(league);
            return std::string("saved");
        } catch (const EIOError& e) {
            return std::string(e.what());
        }
    });
    ASSERT_EQ(::chmod(".", 0755), 0);
    EXPECT_EQ(outcome, "I/O error 112");
    EXPECT_EQ(ReadBytes(DataFileName), old);
}

} // namespace
