// SPDX-License-Identifier: GPL-3.0-or-later
// The save path against someone looking for holes: links planted or turned while the
// league is open, devices and pipes behind the name, the temporary file's mode at every
// step of a save, temporary names taken in advance, and savers in PID namespaces of their
// own. The other users are real users (setpriv), the kills real kills (strace).
#include "LeagueFolder.h"
#include "leaguelock.h"
#include "qordeclar.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace qordeclar;
using leaguetest::Bytes;
using leaguetest::Exists;
using leaguetest::Have;
using leaguetest::ImageBytes;
using leaguetest::ReadBytes;
using leaguetest::RunningAsRoot;
using leaguetest::TempFiles;
using leaguetest::Unprivileged;
using leaguetest::WriteBytes;

using SavePathTest = leaguetest::LeagueFolder;

// The code of the error `operation` raises, 0 when it raises none.
template <class F> int CodeOf(F operation) {
    // Only EIOError is turned into a number. Any other exception passes through and fails the test
    // that called.
    try {
        operation();
        return 0;
    } catch (const EIOError& e) {
        return e.Code();
    }
}

// Runs a shell command as another user (the unprivileged one unless told); its exit
// status.
int AsOtherUser(const std::string& command, unsigned id = Unprivileged) {
    // The command stands between single quotes, so it must not contain one itself. Clearing the
    // groups matters because root's supplementary groups would otherwise still open files to the
    // other user.
    const std::string line = "setpriv --reuid=" + std::to_string(id) +
                             " --regid=" + std::to_string(id) + " --clear-groups sh -c '" +
                             command + "'";
    // This is the wait status as system returns it: 0 for success, but 256 for an exit code of 1.
    // Compare it with 0 only.
    return std::system(line.c_str());
}

// A second user beside the unprivileged one, for a folder that two members share.
constexpr unsigned OtherMember = Unprivileged - 1;

// Whether this machine gives a process a PID namespace of its own (a container may not).
bool HavePidNamespaces() {
    // The trial run uses the same unshare options as the lock holder and the savers below, so its
    // success means that those can start too.
    return Have("unshare") &&
           std::system("unshare -pf --kill-child --mount-proc true >/dev/null 2>&1") == 0;
}

std::string LinkText(const std::string& path) {
    // Reads the text of the link itself, whether or not its target exists, and throws when the
    // path is no link.
    return fs::read_symlink(path).string();
}

// ---------------------------------------------------------------------------
// Links

struct PlantedLink {
    // Becomes the last part of the test's name, so it must be unique within its suite and hold
    // only letters, digits and underscores.
    const char* Name;
    bool LoadedThroughLink; // the league was loaded through a link to store/league.dat
    const char* Plant;      // the other user's shell command, run in the league's folder
    // GoogleTest finds this by its signature and prints the name in failure messages. Without it
    // the case would be shown as raw bytes.
    friend void PrintTo(const PlantedLink& c, std::ostream* out) { *out << c.Name; }
};

class PlantedLinkTest : public leaguetest::LeagueFolder,
                        public ::testing::WithParamInterface<PlantedLink> {};

// The league is opened and loaded first, and only then does its name become a link to a file the
// other user cannot reach himself. A save running as root could write there, so permissions alone
// would not stop it; the save has to notice that the name no longer leads to what was loaded.
TEST_P(PlantedLinkTest, SaveWritesNothingAndReportsAccessDenied) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root: another user plants the link, the victim is root's";
    }
    const PlantedLink& c = GetParam();
    // A folder the club's members may all write, and a file of root's that nobody else
    // may even see.
    ASSERT_EQ(::chmod(".", 0777), 0);
    ASSERT_EQ(::mkdir("secret", 0700), 0);
    const Bytes victim = {'s', 's', 'h', '-', 'e', 'd', '2', '5', '5', '1', '9', ' ', 'A', '\n'};
    WriteBytes("secret/authorized_keys", victim);
    const Bytes old = ImageBytes(PatternedLeague(1));
    // Here a link is normal from the start, so refusing links as such would not do: the save must
    // tell the link it loaded through from the one turned later.
    if (c.LoadedThroughLink) {
        ASSERT_EQ(::mkdir("store", 0777), 0);
        WriteBytes("store/league.dat", old);
        fs::create_symlink("store/league.dat", DataFileName);
    } else {
        WriteBytes(DataFileName, old);
    }
    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    // What the attacker typed: the result area holds the key line of his choosing.
    league.LeagueRecord = PatternedLeague(2);

    ASSERT_EQ(AsOtherUser(c.Plant), 0);
    // Makes sure that the plant took effect, for otherwise the checks below would judge a save to
    // an ordinary file.
    ASSERT_TRUE(fs::is_symlink(DataFileName));

    // Code 5 is the one whose message starts with "File access denied", as the second-name test
    // below spells out.
    EXPECT_EQ(CodeOf([&] { SaveRecord(league); }), 5);
    EXPECT_EQ(ReadBytes("secret/authorized_keys"), victim);
    // One entry means that the save left no temporary or backup file beside the link's target
    // either.
    EXPECT_EQ(std::distance(fs::directory_iterator("secret"), {}), 1);
    EXPECT_EQ(LinkText(DataFileName), "secret/authorized_keys");
    // The save must not fall back on the file it once loaded: that one keeps its old bytes as
    // well.
    if (c.LoadedThroughLink) {
        EXPECT_EQ(ReadBytes("store/league.dat"), old);
    }
    EXPECT_TRUE(TempFiles().empty());
}

// The first plant replaces the file by a link, the second renames a ready link over it so that the
// name is at no moment missing, and the third turns an existing link. The -n and -T options make
// the tools act on the name itself instead of on what it leads to.
INSTANTIATE_TEST_SUITE_P(
    Links, PlantedLinkTest,
    ::testing::Values(
        PlantedLink{"FileSwappedForALink", false, "ln -sfn secret/authorized_keys qordata.dat"},
        PlantedLink{"LinkRenamedOverTheFile", false,
                    "ln -s secret/authorized_keys .planted && mv -Tf .planted qordata.dat"},
        PlantedLink{"LinkTurnedElsewhere", true, "ln -sfn secret/authorized_keys qordata.dat"}),
    [](const ::testing::TestParamInfo<PlantedLink>& info) { return info.param.Name; });

// The counterpart of the planted links: a link that still leads where it led at the load is
// followed, and the new file replaces the target, not the link.
TEST_F(SavePathTest, LinkKeptSinceTheLoadSavesIntoItsFolderByRename) {
    fs::create_directory("store");
    WriteBytes("store/league.dat", ImageBytes(PatternedLeague(1)));
    fs::create_symlink(fs::absolute("store/league.dat"), DataFileName);
    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    // Held open, so that its inode number cannot come back for the new file.
    const int oldFile = ::open("store/league.dat", O_RDONLY | O_CLOEXEC);
    struct stat before {};
    ASSERT_EQ(::fstat(oldFile, &before), 0);
    league.LeagueRecord = PatternedLeague(2);
    SaveRecord(league);
    // The first save has itself put a new file behind the link. The second must accept that file
    // as its own and not take it for a foreign replacement.
    league.LeagueRecord = PatternedLeague(3);
    SaveRecord(league);
    ::close(oldFile);

    struct stat after {};
    ASSERT_EQ(::stat("store/league.dat", &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a rename brings a new file";
    EXPECT_EQ(ReadBytes("store/league.dat"), ImageBytes(PatternedLeague(3)));
    // The link's text is unchanged, so the rename took place in the target's folder and left the
    // link alone.
    EXPECT_EQ(LinkText(DataFileName), fs::absolute("store/league.dat").string());
}

// An ordinary file in the league's place is treated differently from a link: the save goes ahead,
// but the foreign bytes are first put in the backup folder.
TEST_F(SavePathTest, PlainFileReplacedByAnotherProgramIsReplacedAfterItsBackup) {
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    // Another program writes a new file and renames it into place.
    WriteBytes("other.dat", ImageBytes(PatternedLeague(4)));
    // The rename gives the name a different inode from the one the league was loaded from.
    fs::rename("other.dat", DataFileName);
    league.LeagueRecord = PatternedLeague(2);
    SaveRecord(league);
    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(PatternedLeague(2)));
    // What the other program wrote is kept.
    std::vector<Bytes> kept;
    for (const auto& entry : fs::directory_iterator(leaguetest::BackupFolder)) {
        kept.push_back(ReadBytes(entry.path().string()));
    }
    // The whole list is compared, so a surplus backup fails as well. Pattern 4 is expected, not
    // the loaded pattern 1, because 4 is what the save found on disk.
    EXPECT_EQ(kept, std::vector<Bytes>{ImageBytes(PatternedLeague(4))});
}

struct DanglingLink {
    const char* Name;
    bool OtherUsersLink;
    bool StickyFolder;
    friend void PrintTo(const DanglingLink& c, std::ostream* out) { *out << c.Name; }
};

class DanglingLinkTest : public leaguetest::LeagueFolder,
                         public ::testing::WithParamInterface<DanglingLink> {};

// The link points to a file that does not exist yet, so a first start would have to create the
// league at the target. That is allowed only when the link is the user's own and the folder is not
// sticky; otherwise nothing may appear there.
TEST_P(DanglingLinkTest, FirstStartFollowsOnlyTheUsersOwnLinkOutsideStickyFolders) {
    const DanglingLink& c = GetParam();
    if (c.OtherUsersLink && !RunningAsRoot()) {
        GTEST_SKIP() << "needs root to give the link to another user";
    }
    fs::create_directory("store");
    fs::create_symlink("store/new.dat", DataFileName);
    if (c.OtherUsersLink) {
        // lchown changes the owner of the link itself. A plain chown would follow it and fail on
        // the missing target.
        ASSERT_EQ(::lchown(DataFileName, Unprivileged, Unprivileged), 0);
    }
    if (c.StickyFolder) {
        ASSERT_EQ(::chmod(".", 01777), 0);
    }
    TLeague league;
    const int code = CodeOf([&] { OpenDataFile(league); });
    // Of the three cases only OwnLinkOwnFolder gives true, and so expects code 0 and a new file in
    // store. The other two expect code 5 and an empty store.
    const bool follows = !c.OtherUsersLink && !c.StickyFolder;
    EXPECT_EQ(code, follows ? 0 : 5);
    EXPECT_EQ(Exists("store/new.dat"), follows);
    EXPECT_TRUE(fs::is_symlink(DataFileName));
    EXPECT_TRUE(TempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, DanglingLinkTest,
                         ::testing::Values(DanglingLink{"OwnLinkOwnFolder", false, false},
                                           DanglingLink{"OtherUsersLink", true, false},
                                           DanglingLink{"OwnLinkInStickyFolder", false, true}),
                         [](const ::testing::TestParamInfo<DanglingLink>& info) {
                             return info.param.Name;
                         });

// ---------------------------------------------------------------------------
// Second names

struct SecondName {
    const char* Name;
    mode_t FolderMode;
    bool BeforeTheLoad; // else made between the load and the save
    bool Saves;         // else "File access denied" with the reason, nothing written
    friend void PrintTo(const SecondName& c, std::ostream* out) { *out << c.Name; }
};

class SecondNameTest : public leaguetest::LeagueFolder,
                       public ::testing::WithParamInterface<SecondName> {};

// A hard link cannot be told from the original name, and a save by rename would split the two
// names. Such a league is therefore written in place, which is accepted only where no one else can
// create names. In other folders the refusal comes at the opening or load when the second name is
// already there, and at the save when it is made later.
TEST_P(SecondNameTest, IsWrittenOnlyInAFolderNobodyElseMayWrite) {
    const SecondName& c = GetParam();
    // The league's other name: any file of this user's that another user could name.
    ASSERT_EQ(::mkdir("private", 0700), 0);
    // The linked file holds a valid league image, so a refusal can only come from the second name
    // and not from the contents.
    const Bytes old = ImageBytes(PatternedLeague(1));
    WriteBytes("private/keys", old);
    if (c.BeforeTheLoad) {
        ASSERT_EQ(::link("private/keys", DataFileName), 0);
    } else {
        WriteBytes(DataFileName, old);
    }
    ASSERT_EQ(::chmod(".", c.FolderMode), 0);
    TLeague league;
    std::string message;
    try {
        OpenDataFile(league);
        LoadRecord(league);
        league.LeagueRecord = PatternedLeague(2);
        // Made after a successful load, so here SaveRecord itself has to count the names again.
        if (!c.BeforeTheLoad) {
            ASSERT_EQ(::link(DataFileName, "private/keys2"), 0);
        }
        SaveRecord(league);
    } catch (const EIOError& e) {
        EXPECT_EQ(e.Code(), 5);
        message = e.what();
    }
    // The name under which the same file can be read from the private folder; it shows what
    // happened to the file whatever became of qordata.dat.
    const std::string keys = c.BeforeTheLoad ? "private/keys" : "private/keys2";
    if (c.Saves) {
        EXPECT_EQ(message, "");
        // After a rename this name would still show the old bytes. The new ones prove that the
        // existing file itself was written.
        EXPECT_EQ(ReadBytes(keys), ImageBytes(PatternedLeague(2))) << "written in place";
    } else {
        EXPECT_EQ(message, "File access denied. qordata.dat heeft nog een tweede naam, en in "
                           "deze map mogen ook anderen schrijven. Verwijder die tweede naam, of "
                           "bewaar de competitie in een map waarin alleen u mag schrijven");
        EXPECT_EQ(ReadBytes(keys), old);
        // With the link there before the load, the exception comes before pattern 2 is assigned,
        // so the record differs from it. With a later link the assignment has been done and the
        // record equals it.
        EXPECT_EQ(c.BeforeTheLoad, league.LeagueRecord != PatternedLeague(2)) << "never loaded";
        // The refusal must come before any backup is made, so not even the folder exists.
        EXPECT_FALSE(Exists(leaguetest::BackupFolder));
    }
    EXPECT_TRUE(TempFiles().empty());
    ASSERT_EQ(::chmod(".", 0700), 0);
}

// Write permission for the group is enough to refuse: mode 02770 shuts out everybody else and
// still fails. Only the two cases with 0700 save.
INSTANTIATE_TEST_SUITE_P(
    Links, SecondNameTest,
    ::testing::Values(SecondName{"InGroupFolder", 02770, true, false},
                      SecondName{"InStickyFolder", 01777, true, false},
                      SecondName{"InFolderAllMayWrite", 0777, true, false},
                      SecondName{"MadeAfterTheLoadInGroupFolder", 02770, false, false},
                      SecondName{"InPrivateFolder", 0700, true, true},
                      SecondName{"MadeAfterTheLoadInPrivateFolder", 0700, false, true}),
    [](const ::testing::TestParamInfo<SecondName>& info) { return info.param.Name; });

// ---------------------------------------------------------------------------
// Devices, pipes and sockets

struct OddNode {
    const char* Name;
    bool NeedsRoot;
    // A plain function pointer, so the makers carry no state. A maker may also skip the test,
    // which the caller has to check for afterwards.
    void (*Make)(); // makes "node" in the working folder
    mode_t Type;
    bool BehindLink; // "qordata.dat" a link to the node, else the node itself
    friend void PrintTo(const OddNode& c, std::ostream* out) { *out << c.Name; }
};

// Character device 1:5 is /dev/zero on Linux. Reads from it deliver zeros without end and writes
// seem to succeed, so code that took it for a file would notice no error.
void MakeZeroDevice() {
    if (::mknod("node", S_IFCHR | 0666, ::makedev(1, 5)) != 0) {
        GTEST_SKIP() << "this machine lets no device node be made here";
    }
}
// Opening a pipe for reading normally waits until a writer comes. A load that opened it without
// checking would hang here instead of failing.
void MakePipe() {
    ASSERT_EQ(::mkfifo("node", 0666), 0);
}
// Kept outside MakeSocket so that the fixture can close it; -1 means that there is no socket.
int BoundSocket = -1;
void MakeSocket() {
    BoundSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(BoundSocket, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The short relative name matters: sun_path holds only about a hundred bytes, which the full
    // path of a test folder could exceed.
    std::strcpy(address.sun_path, "node");
    ASSERT_EQ(::bind(BoundSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}

class OddNodeTest : public leaguetest::LeagueFolder, public ::testing::WithParamInterface<OddNode> {
protected:
    // Runs after failed and skipped tests too, so the descriptor is released in all cases.
    // Resetting it to -1 keeps the next test from closing a number that may by then belong to
    // another file.
    void TearDown() override {
        if (BoundSocket >= 0) {
            ::close(BoundSocket);
            BoundSocket = -1;
        }
        LeagueFolder::TearDown();
    }
};

TEST_P(OddNodeTest, IsNeitherLoadedNorReplacedNorWritten) {
    const OddNode& c = GetParam();
    if (c.NeedsRoot && !RunningAsRoot()) {
        GTEST_SKIP() << "needs root to make a device node";
    }
    c.Make();
    // GTEST_SKIP inside a maker returns from the maker only. Without this check the test would go
    // on without a node.
    if (IsSkipped()) {
        return;
    }
    if (c.BehindLink) {
        fs::create_symlink("node", DataFileName);
    } else {
        fs::rename("node", DataFileName);
    }
    const std::string node = c.BehindLink ? "node" : DataFileName;
    struct stat before {};
    ASSERT_EQ(::lstat(node.c_str(), &before), 0);

    TLeague league;
    // A recognisable record, so that a load which takes even part of its bytes from the node shows
    // up in the comparison below.
    league.LeagueRecord = PatternedLeague(2);
    EXPECT_EQ(CodeOf([&] { OpenDataFile(league); }), 5);
    // Loading is tried although the opening failed: LoadRecord has to refuse on its own and not
    // rely on its caller having stopped.
    EXPECT_EQ(CodeOf([&] { LoadRecord(league); }), 5);
    EXPECT_EQ(league.LeagueRecord, PatternedLeague(2)) << "the node was read";
    EXPECT_FALSE(league.Storage.HoldsLeague);
    // Even a program that believes it holds a league writes nothing there.
    league.Storage.HoldsLeague = true;
    EXPECT_EQ(CodeOf([&] { SaveRecord(league); }), 5);

    struct stat after {};
    ASSERT_EQ(::lstat(node.c_str(), &after), 0);
    // Type, inode and device number together show that the same node is still there, and that no
    // regular file was renamed over it.
    EXPECT_EQ(after.st_mode & S_IFMT, c.Type);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(c.BehindLink, fs::is_symlink(DataFileName));
    EXPECT_TRUE(TempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, OddNodeTest,
    ::testing::Values(OddNode{"ZeroDeviceBehindLink", true, MakeZeroDevice, S_IFCHR, true},
                      OddNode{"ZeroDevice", true, MakeZeroDevice, S_IFCHR, false},
                      OddNode{"PipeBehindLink", false, MakePipe, S_IFIFO, true},
                      OddNode{"Pipe", false, MakePipe, S_IFIFO, false},
                      OddNode{"Socket", false, MakeSocket, S_IFSOCK, false}),
    [](const ::testing::TestParamInfo<OddNode>& info) { return info.param.Name; });

// ---------------------------------------------------------------------------
// Temporary files

std::string SaverCommand(const std::string& arguments) {
    // The result goes into a shell line without quotes, so the saver's path must contain no
    // spaces.
    return std::string(LEAGUE_SAVER) + " " + arguments;
}

// Another process holds an flock on `path` until the returned pid is killed; in a PID
// namespace of its own where `ownPidNamespace`. Neither outlives the test.
pid_t HoldLock(const std::string& path, bool ownPidNamespace) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (ownPidNamespace) {
            // Its flock is the namespace's first process: the namespace ends with it.
            ::execlp("unshare", "unshare", "-pf", "--kill-child", "--mount-proc", "flock", "-x",
                     path.c_str(), "sleep", "600", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // An flock belongs to the open file, not to the path. The holder opens the file itself, so
        // the parent's probes conflict with its lock.
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
            ::_exit(1);
        }
        // pause returns after a handled signal, so the loop keeps the process and its lock alive
        // until it is killed.
        for (;;) {
            ::pause();
        }
    }
    // Held once this process can no longer take it.
    for (int wait = 0; wait < 5000; ++wait) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // A probe that succeeds takes the lock itself for a moment, and the close below gives it
        // back. The holder asks with a waiting lock, so a probe that comes first only delays it.
        const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        if (!free) {
            return pid;
        }
        ::usleep(1000);
    }
    return pid;
}

// SIGKILL cannot be ignored, and waiting for the process both reaps it and makes sure that it has
// ended. For a holder in a namespace the pid is that of unshare, whose --kill-child option takes
// the lock's owner along.
void EndHolder(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

struct LeftOver {
    const char* Name;
    const char* EntryName;
    enum Kind { UnlockedFile, LockedFile, LockedInPidNamespace, OtherUsersFile, Pipe, Link } What;
    // Whether the save is expected to clear the entry away; when false, the entry must still exist
    // afterwards.
    bool Removed;
    friend void PrintTo(const LeftOver& c, std::ostream* out) { *out << c.Name; }
};

class LeftOverTest : public leaguetest::LeagueFolder,
                     public ::testing::WithParamInterface<LeftOver> {};

// One entry that looks like a remnant of an earlier save is placed beside the league before an
// ordinary save. The save must succeed in each case, and the entry disappears only when it is a
// regular file of this user, has a matching name and is locked by nobody.
TEST_P(LeftOverTest, SaveRemovesOnlyUnlockedTemporaryFilesOfItsUser) {
    const LeftOver& c = GetParam();
    if ((c.What == LeftOver::OtherUsersFile || c.What == LeftOver::LockedInPidNamespace) &&
        !RunningAsRoot()) {
        GTEST_SKIP() << "needs root for another user's file or a PID namespace";
    }
    if (c.What == LeftOver::LockedInPidNamespace && !HavePidNamespaces()) {
        GTEST_SKIP() << "this machine gives no PID namespace";
    }
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    pid_t holder = -1;
    switch (c.What) {
    case LeftOver::Pipe:
        ASSERT_EQ(::mkfifo(c.EntryName, 0600), 0);
        break;
    case LeftOver::Link:
        // The link leads to a file with contents of its own, so that removing or emptying the
        // target instead of skipping the link would show.
        WriteBytes("target", Bytes(7, 7));
        fs::create_symlink("target", c.EntryName);
        break;
    default:
        WriteBytes(c.EntryName, Bytes(100, 1));
        break;
    }
    if (c.What == LeftOver::OtherUsersFile) {
        ASSERT_EQ(::chown(c.EntryName, Unprivileged, Unprivileged), 0);
    }
    // The lock is in place before the league is opened, and is held until the save has returned,
    // so the clean-up cannot find the file unlocked at any step.
    if (c.What == LeftOver::LockedFile || c.What == LeftOver::LockedInPidNamespace) {
        holder = HoldLock(c.EntryName, c.What == LeftOver::LockedInPidNamespace);
    }

    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    league.LeagueRecord = PatternedLeague(2);
    SaveRecord(league);
    if (holder > 0) {
        EndHolder(holder);
    }
    EXPECT_EQ(Exists(c.EntryName), !c.Removed);
    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(PatternedLeague(2)));
    if (c.What == LeftOver::Link) {
        EXPECT_EQ(ReadBytes("target"), Bytes(7, 7));
    }
}

// The matching names have twelve letters or digits between "qordata.dat." and ".tmp". "notes" has
// five, so that file stays although it is unlocked and the user's own. The holder in a PID
// namespace shows that the lock counts, and not whether a process number can be found.
INSTANTIATE_TEST_SUITE_P(
    TempFiles, LeftOverTest,
    ::testing::Values(
        LeftOver{"UnlockedFile", ".qordata.dat.Ab3dEf7hIj9k.tmp", LeftOver::UnlockedFile, true},
        LeftOver{"LockedFile", ".qordata.dat.Ab3dEf7hIj9k.tmp", LeftOver::LockedFile, false},
        LeftOver{"LockedInPidNamespace", ".qordata.dat.Zz0000000001.tmp",
                 LeftOver::LockedInPidNamespace, false},
        LeftOver{"OtherUsersFile", ".qordata.dat.Ab3dEf7hIj9k.tmp", LeftOver::OtherUsersFile,
                 false},
        LeftOver{"Pipe", ".qordata.dat.Ab3dEf7hIj9k.tmp", LeftOver::Pipe, false},
        LeftOver{"Link", ".qordata.dat.Ab3dEf7hIj9k.tmp", LeftOver::Link, false},
        LeftOver{"OtherName", ".qordata.dat.notes.tmp", LeftOver::UnlockedFile, false}),
    [](const ::testing::TestParamInfo<LeftOver>& info) { return info.param.Name; });

// A file system that takes no lock: flock fails with ENOLCK on every file, as on a network
// file system without its lock service. The kernel is made to answer so for this process
// alone (a seccomp filter); false where it cannot be.
bool MakeFlockFailWithNoLock() {
    // The filter loads the number of the system call. For flock the jump goes on to the next
    // instruction, which returns ENOLCK; any other call skips that one and is allowed.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // The kernel lets a process without privileges install a filter only after it has given up
    // gaining new ones, so the order of the two calls matters.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Sets a file's times `age` seconds into the past (into the future for a negative age).
void Age(const char* path, long age) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // An age of 60 gives a minute ago and -600 ten minutes ahead. Access and modification time are
    // set alike.
    const timespec times[2] = {{now.tv_sec - age, 0}, {now.tv_sec - age, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path, times, 0), 0);
}

// Where no lock can tell a running save from a dead one, the age of the file has to decide. The
// file of two hours ago goes, that of a minute ago stays, and one dated in the future counts as
// recent and not as very old.
TEST_F(SavePathTest, WithoutLocksOnlyLongUntouchedTemporaryFilesAreLeftovers) {
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    const char* old = ".qordata.dat.Ab3dEf7hIj9k.tmp";
    const char* recent = ".qordata.dat.Zz0000000001.tmp";
    const char* ahead = ".qordata.dat.Zz0000000002.tmp"; // a file server's clock runs ahead
    for (const auto& [name, age] : {std::pair{old, 2 * 3600L}, {recent, 60L}, {ahead, -600L}}) {
        WriteBytes(name, Bytes(100, 1));
        // Has to follow the write, which sets the modification time to now.
        Age(name, age);
    }
    // A seccomp filter cannot be taken off again, so it is installed in a child process, and the
    // outcome comes back as text.
    const std::string outcome = leaguetest::RunForked([]() -> std::string {
        if (!MakeFlockFailWithNoLock()) {
            return "skip: no seccomp filter here";
        }
        const int probe = ::open(".", O_RDONLY | O_CLOEXEC);
        // Tries the filter before relying on it: unless flock really fails with ENOLCK, the test
        // would say nothing about a folder without locks.
        if (::flock(probe, LOCK_EX | LOCK_NB) == 0 || errno != ENOLCK) {
            return "skip: flock still locks";
        }
        ::close(probe);
        TLeague league;
        // The league lock cannot be had either, and that alone must not prevent the save.
        std::string said = LockLeague(league) == ELeagueLock::Unavailable ? "no lock" : "a lock";
        try {
            OpenDataFile(league);
            LoadRecord(league);
            league.LeagueRecord = PatternedLeague(2);
            SaveRecord(league);
            said += ", saved";
        } catch (const EIOError& e) {
            said += std::string(", ") + e.what();
        }
        return said;
    });
    // A skip inside the child would not reach this process, so the child sends the reason as text
    // and the skip is made here.
    if (outcome.starts_with("skip: ")) {
        GTEST_SKIP() << outcome.substr(6);
    }
    EXPECT_EQ(outcome, "no lock, saved");
    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(PatternedLeague(2)));
    std::vector<std::string> left = TempFiles();
    // A folder is listed in no fixed order. Once sorted, the name ending in 01 comes before the
    // one ending in 02.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{recent, ahead}));
}

TEST_F(SavePathTest, TemporaryNameTakenInAdvanceDoesNotBlockTheSave) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root: another user takes the names";
    }
    // A shared sticky folder, where a member cannot remove what another member made.
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    ASSERT_EQ(::chown(DataFileName, Unprivileged, Unprivileged), 0);
    ASSERT_EQ(::chmod(".", 01777), 0);
    // The names to be taken depend on the saver's pid, which is known only after the fork. The
    // pipe holds the saver back until they exist.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        ::close(go[1]);
        char byte;
        // The order is fixed: once the user id is given up, the process may no longer change its
        // groups. The read comes last and waits for the go; if the parent gives up and closes the
        // pipe, it returns 0 and the saver exits with 3.
        if (::setgroups(0, nullptr) != 0 || ::setgid(Unprivileged) != 0 ||
            ::setuid(Unprivileged) != 0 || ::read(go[0], &byte, 1) != 1) {
            ::_exit(3);
        }
        TLeague league;
        const int code = CodeOf([&] {
            OpenDataFile(league);
            LoadRecord(league);
            league.LeagueRecord = PatternedLeague(2);
            SaveRecord(league);
        });
        ::_exit(code == 0 ? 0 : 1);
    }
    ::close(go[0]);
    // Every name a saver of that pid could predict, taken by another user first.
    const std::string taken = std::string(".") + DataFileName + "." + std::to_string(saver);
    // The names belong to a third user, not to the saver. In the sticky folder the saver can
    // therefore neither remove nor replace them and has to find another name.
    ASSERT_EQ(AsOtherUser("touch " + taken + ".tmp && mkfifo " + taken + ".fifo.tmp", OtherMember),
              0);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(PatternedLeague(2)));
}

constexpr int NamespaceSaves = 200; // by each of the two savers

// Each saver is process 1 in its own namespace, so temporary names made from the pid would be the
// same for both, and a check whether that process is alive would look at the wrong one. The parent
// meanwhile reads the league without a lock and must find a whole image at each read.
TEST_F(SavePathTest, SaversInPidNamespacesOfTheirOwnNeverSpoilEachOthersSave) {
    if (!RunningAsRoot() || !HavePidNamespaces()) {
        GTEST_SKIP() << "needs root and PID namespaces (unshare -pf)";
    }
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    std::vector<Bytes> images;
    for (int seed = 1; seed <= 4; ++seed) {
        images.push_back(ImageBytes(PatternedLeague(seed)));
    }
    pid_t savers[2];
    for (int k = 0; k < 2; ++k) {
        savers[k] = ::fork();
        ASSERT_GE(savers[k], 0);
        if (savers[k] == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The two savers are given seeds 1 and 3; patterns 1 to 4 all count as whole images
            // below.
            const std::string seed = std::to_string(1 + 2 * k);
            ::execlp("unshare", "unshare", "-pf", "--kill-child", "--mount-proc", LEAGUE_SAVER,
                     "loop", seed.c_str(), std::to_string(NamespaceSaves).c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    int torn = 0, reads = 0;
    int running = 2;
    int statuses[2] = {-1, -1};
    while (running > 0) {
        const Bytes stored = ReadBytes(DataFileName);
        ++reads;
        // Bytes that match none of the four patterns are a mixture or a part of a save.
        if (std::find(images.begin(), images.end(), stored) == images.end()) {
            ++torn;
        }
        for (int k = 0; k < 2; ++k) {
            int status = 0;
            // A status of -1 marks a saver that has not been reaped yet. WNOHANG keeps the reading
            // going while both are at work, and a saver already reaped must not be waited for
            // again.
            if (statuses[k] == -1 && ::waitpid(savers[k], &status, WNOHANG) == savers[k]) {
                statuses[k] = status;
                --running;
            }
        }
    }
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(WIFEXITED(statuses[k]) && WEXITSTATUS(statuses[k]) == 0)
            << "saver " << k << " status " << statuses[k];
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_TRUE(TempFiles().empty());
}

// ---------------------------------------------------------------------------
// Kill points: a save killed at each of its system calls in turn

// The system calls of the save path, each a point at which the saver is killed.
const char* const KillPoints[] = {
    "openat",  "newfstatat", "fstat",     "flock",      "pwrite64",  "write",
    "fsync",   "renameat",   "renameat2", "rename",     "unlinkat",  "fchmod",
    "fchown",  "flistxattr", "fgetxattr", "fsetxattr",  "getrandom", "getdents64",
    "mkdirat", "ftruncate",  "pread64",   "faccessat2", "close",
};

// How often the saver makes each of the kill-point calls in one whole run.
std::map<std::string, int> CallCounts() {
    std::string set;
    for (const char* call : KillPoints) {
        set += (set.empty() ? "" : ",") + std::string(call);
    }
    const std::string log = "calls.log";
    const std::string line =
        "strace -qq -o " + log + " -e trace=" + set + " " + SaverCommand("once 2") + " >/dev/null";
    std::map<std::string, int> counts;
    if (std::system(line.c_str()) != 0) {
        // An empty map tells the caller that strace or the saver failed; a good run makes at least
        // some of these calls.
        return counts;
    }
    std::ifstream in(log);
    std::string entry;
    while (std::getline(in, entry)) {
        const auto paren = entry.find('(');
        // A call is logged as "openat(...", so the text before the parenthesis is its name. Lines
        // starting with + or - report exits and signals and are no calls.
        if (paren != std::string::npos && entry[0] != '+' && entry[0] != '-') {
            ++counts[entry.substr(0, paren)];
        }
    }
    // The log was written into the league's folder and must not be there during the killed runs.
    fs::remove(log);
    return counts;
}

struct KillCase {
    const char* Name;
    bool SecondLink; // a second hard link, which sends the save down the in-place path
    friend void PrintTo(const KillCase& c, std::ostream* out) { *out << c.Name; }
};

class KillPointTest : public leaguetest::LeagueFolder,
                      public ::testing::WithParamInterface<KillCase> {};

// A first run without a kill counts the calls of a save. After that the save is repeated from the
// same starting state once for each counted call, killed at that call, and the folder it leaves is
// examined.
TEST_P(KillPointTest, EveryStepLeavesAWholeImageAndNoReadableTemporaryFile) {
    if (leaguetest::Sanitized) {
        GTEST_SKIP() << "strace's injected kills do not mix with the sanitizers' own tracing";
    }
    if (!Have("strace") || std::system("strace -qq -o /dev/null true 2>/dev/null") != 0) {
        GTEST_SKIP() << "needs strace, and a machine that lets it trace";
    }
    const bool root = RunningAsRoot();
    const Bytes old = ImageBytes(PatternedLeague(1));
    const Bytes saved = ImageBytes(PatternedLeague(2));
    // Puts the folder back to the state before a save. Backups have to go as well, or one from an
    // earlier round could vouch for a round that made none.
    const auto prepare = [&] {
        fs::remove_all(leaguetest::BackupFolder);
        for (const std::string& name : TempFiles()) {
            fs::remove(name);
        }
        // Removing the name first gives a new file with one link. Otherwise the write could go
        // through to "second", which is still linked from the round before.
        fs::remove(DataFileName);
        WriteBytes(DataFileName, old);
        ASSERT_EQ(::chmod(DataFileName, 0600), 0);
        if (root) {
            // Not the saver's own: the temporary file must get the owner before the bytes.
            ASSERT_EQ(::chown(DataFileName, Unprivileged, Unprivileged), 0);
        }
        if (GetParam().SecondLink) {
            fs::remove("second");
            fs::create_hard_link(DataFileName, "second");
        }
    };
    ::umask(022);
    prepare();
    const std::map<std::string, int> counts = CallCounts();
    ASSERT_FALSE(counts.empty()) << "strace could not run the saver";
    // The counting run must have completed its save, or the later steps would be missing from the
    // counts.
    ASSERT_EQ(ReadBytes(DataFileName), saved);

    int kills = 0;
    for (const auto& [call, count] : counts) {
        // strace counts the calls from 1: with two fsync calls there are two runs, killed at the
        // first and at the second.
        for (int n = 1; n <= count; ++n) {
            prepare();
            const std::string line = "strace -qq -o /dev/null -e trace=" + call +
                                     " -e inject=" + call +
                                     ":signal=KILL:when=" + std::to_string(n) + " " +
                                     SaverCommand("once 2") + " >/dev/null 2>&1";
            const int status = std::system(line.c_str());
            // A run that ends with 0 was not killed, for instance because that call did not come
            // up as often this time, and is not counted.
            kills += status != 0;
            const Bytes stored = ReadBytes(DataFileName);
            const bool whole = stored == old || stored == saved;
            // Writing in place can be cut off halfway and leave mixed bytes. That is accepted only
            // when a backup already holds the complete old image, which is why the backup has to
            // be finished before the first byte is overwritten.
            bool backedUp = false;
            if (!whole && fs::is_directory(leaguetest::BackupFolder)) {
                for (const auto& entry : fs::directory_iterator(leaguetest::BackupFolder)) {
                    backedUp = backedUp || ReadBytes(entry.path().string()) == old;
                }
            }
            ASSERT_TRUE(whole || backedUp)
                << call << " #" << n << ": the league holds " << stored.size()
                << " other bytes and no backup holds the old ones";
            for (const std::string& name : TempFiles()) {
                struct stat status {};
                ASSERT_EQ(::lstat(name.c_str(), &status), 0);
                // No permission bit for group or others may be set, not even briefly. With the
                // umask of 022 a file created with ordinary permissions would be readable for all
                // and fail here.
                EXPECT_EQ(status.st_mode & 077, 0u) << call << " #" << n << ": " << name << " mode "
                                                    << std::oct << (status.st_mode & 07777);
                // A temporary file that is still empty may belong to root, since it gives nothing
                // away. Once it holds bytes it must already have the league's owner. Without root
                // both users are the same and the check would say nothing.
                if (root && status.st_size > 0) {
                    EXPECT_EQ(status.st_uid, Unprivileged) << call << " #" << n;
                }
            }
        }
    }
    // Guards against an empty success: if strace killed nothing, all the checks above would pass
    // on undisturbed saves.
    EXPECT_GT(kills, 10);
    std::cout << "[ killed  ] " << kills << " saves\n";
}

// Both ways of saving are gone through. A single name is saved by a new file and a rename, a
// second hard link forces the write in place.
INSTANTIATE_TEST_SUITE_P(Paths, KillPointTest,
                         ::testing::Values(KillCase{"ByRename", false}, KillCase{"InPlace", true}),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                             return info.param.Name;
                         });

} // namespace
