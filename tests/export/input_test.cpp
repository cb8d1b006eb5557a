// SPDX-License-Identifier: GPL-3.0-or-later
// Files velkor cannot load give one line naming the file, status 1 and no output at
// all; odd files velkor does load are exported with one warning line and status 0; a
// wrong command line gives the usage and status 2. The league file is never changed,
// nor locked, and read through no link another user may have planted.
#include "exportrun.h"
#include "readback.h"
#include "testleague.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exporttest {
namespace {

// Each path lies in or is "out", so a test can make that folder and, finding it still empty, know
// that none of the four outputs was written. No league file is named here: the program then falls
// back on "qordata.dat" in its own folder.
const std::vector<std::string> AllOutputs = {
    "--html", "out/standen.html", "--csv",  "out",
    "--pdf",  "out/standen.pdf",  "--json", "out/standen.json"};

// One thing that can stand at the league's path and can't be loaded. `Make` gets that path and
// puts something there, or leaves it empty, and runs inside the test's own folder.
struct UnloadableCase {
    const char* Name;
    std::function<void(const std::string& path)> Make;
    const char* Reason; // part of the message
    // Set where file modes decide the outcome: root reads past them, so the program has to run as
    // another user. The default lets the other rows leave it out.
    bool Unprivileged = false;
};

// Writes the first `size` bytes of a full league, which is 5792 bytes long. So 5791 is the longest
// file that is still too short, and 0 gives an empty file that does exist.
void Truncated(const std::string& path, std::size_t size) {
    WriteFile(path, Bytes(FullLeague()).substr(0, size));
}

// Rows differ in what the program meets before it can read a byte: nothing, a wrong length, a
// wrong kind of file, or no permission. A pipe without a writer blocks a plain open for reading,
// so a program that opened it that way would be killed by RunCommand and show status -1 rather
// than 1. Both link rows expect the same message, whether the target is absent or the link loops.
const UnloadableCase Unloadable[] = {
    {"Missing", [](const std::string&) {}, "het bestaat niet"},
    {"Empty", [](const std::string& p) { Truncated(p, 0); }, "0 bytes lang"},
    {"OneByte", [](const std::string& p) { Truncated(p, 1); }, "1 bytes lang"},
    {"OneByteShort", [](const std::string& p) { Truncated(p, 5791); }, "5791 bytes lang"},
    {"Folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "een map"},
    {"NamedPipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
     "geen gewoon bestand"},
    {"DanglingLink",
     [](const std::string& p) { std::filesystem::create_symlink("nowhere.dat", p); },
     "koppeling naar niets"},
    {"LinkToItself", [](const std::string& p) { std::filesystem::create_symlink(p, p); },
     "koppeling naar niets"},
    {"Unreadable",
     [](const std::string& p) {
         // Written first, with its mode cut down afterwards. Mode 0200 leaves no read permission
         // for anyone, but root ignores that, hence the `true` that ends this row.
         WriteFile(p, Bytes(FullLeague()));
         ::chmod(p.c_str(), 0200);
     },
     "niet toegestaan", true},
};

class UnloadableTest : public ExportFolder, public ::testing::WithParamInterface<UnloadableCase> {};

// Asks for all outputs at once, so that one written before the league was found unloadable would
// show up in "out".
TEST_P(UnloadableTest, OneLineStatusOneAndNoOutput) {
    if (GetParam().Unprivileged && !RunningAsRoot()) {
        GTEST_SKIP() << "needs root to run the program as another user";
    }
    GetParam().Make(Path("qordata.dat"));
    std::filesystem::create_directory(Path("out"));
    // Open to everyone, because the unprivileged user must be able to write here. Otherwise the
    // empty folder checked at the end would only show that he lacked permission.
    std::filesystem::permissions(Path("out"), std::filesystem::perms::all);
    TCommand command = ExportCommand(AllOutputs, Folder);
    command.Unprivileged = GetParam().Unprivileged;
    const TRun run = RunCommand(command);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
    EXPECT_NE(run.Err.find("\"qordata.dat\""), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(GetParam().Reason), std::string::npos) << run.Err;
    EXPECT_TRUE(FolderEntries(Path("out")).empty()) << "an output was written";
}

// The last argument names each test after its row, for example
// Files/UnloadableTest.OneLineStatusOneAndNoOutput/OneByteShort. googletest accepts only letters,
// digits and underscores there, and each name once, so a new row's Name must keep to that.
INSTANTIATE_TEST_SUITE_P(Files, UnloadableTest, ::testing::ValuesIn(Unloadable),
                         [](const auto& info) { return std::string(info.param.Name); });

// The message has to repeat the path as it was typed, folder included, and not just the file's
// name.
TEST_F(ExportFolder, LeagueFileGivenByPathAndFolderMissing) {
    const TRun run = RunExport({"--html", "x.html", "nergens/league.dat"}, Folder);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("\"nergens/league.dat\""), std::string::npos) << run.Err;
    EXPECT_FALSE(Exists(Path("x.html")));
}

// A file that loads although something in it is odd. `Bytes` is a function, so the contents are
// made when the test runs and not while the table is set up.
struct OddCase {
    const char* Name;
    std::function<std::string()> Bytes;
    const char* Remark; // part of the warning
};

// Changes one stored code in a full league. SetResult touches only the side of `p` and leaves the
// opponent's entry for the same game alone, which is why the warnings count 1 code and not 2.
std::string WithCode(int p, int o, int g, ResultCode code) {
    TLeagueRecord record = FullLeague();
    record.SetResult(p, o, g, code);
    return Bytes(record);
}

// The lengths follow from the 5792 bytes of a full league: one more is 5793, and 1048576 more is
// 1054368. The code rows take a small, a negative and the largest 32-bit value, at different
// places in the table.
const OddCase Odd[] = {
    {"OneByteLonger", [] { return Bytes(FullLeague()) + "x"; }, "5793 bytes lang"},
    {"OneMebibyte", [] { return Bytes(FullLeague()) + std::string(1 << 20, '\x55'); },
     "1054368 bytes lang"},
    {"CodeTwo", [] { return WithCode(1, 2, 3, 2); }, "1 uitslagcodes anders dan 0, 1, 3 en 9"},
    {"CodeMinusOne", [] { return WithCode(15, 14, 6, -1); }, "1 uitslagcodes"},
    {"LargestCode", [] { return WithCode(7, 1, 1, 2147483647); }, "1 uitslagcodes"},
    {"NameLength200",
     [] {
         std::string bytes = Bytes(FullLeague());
         // Names take 26 bytes each, a length byte and room for 25 characters, so offset 104 is
         // the length byte of the fifth name. 200 is far over 25, and the cast stores it as one
         // byte even where char is signed.
         bytes[26 * 4] = static_cast<char>(200);
         return bytes;
     },
     "1 namen langer dan 25 tekens"},
};

class OddTest : public ExportFolder, public ::testing::WithParamInterface<OddCase> {};

// A warning must not cost any output: status stays 0, all files appear, and the page still parses
// as well-formed despite the odd code or name.
TEST_P(OddTest, ExportedWithOneWarning) {
    WriteFile(Path("qordata.dat"), GetParam().Bytes());
    const TRun run = RunExport({"--html", "a.html", "--csv", ".", "--json", "a.json"}, Folder);
    EXPECT_EQ(run.Status, 0);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
    // rfind with position 0 can only match at the start, so this checks that the line begins with
    // the warning, not merely that it contains it.
    EXPECT_EQ(run.Err.rfind("velkor-export: waarschuwing: \"qordata.dat\"", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find(GetParam().Remark), std::string::npos) << run.Err;
    for (const char* output : {"a.html", "ranking.csv", "matrix.csv", "a.json"}) {
        EXPECT_TRUE(Exists(Path(output))) << output;
    }
    EXPECT_EQ(ReadPage(ReadFile(Path("a.html"))).Error, "");
}

INSTANTIATE_TEST_SUITE_P(Files, OddTest, ::testing::ValuesIn(Odd),
                         [](const auto& info) { return std::string(info.param.Name); });

// The counterpart of the odd files: they all start from this same league, so what they are warned
// about comes from the one change made to each.
TEST_F(ExportFolder, OrdinaryFileGivesNoWarning) {
    WriteLeague(FullLeague());
    const TRun run = RunExport({"--json", "a.json"}, Folder);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
}

// A link at the league's name is followed only where nobody but the user can have
// planted it: the user's own, or root's. Another member of a shared folder, group or
// sticky, who points the name at a private file of the user's that loads as a league
// gets it published otherwise.
struct LinkCase {
    const char* Name;
    // 02775 and 02777 have the set-group-ID bit of a group's shared folder; 01777 is sticky and
    // writable by all, like /tmp.
    mode_t Shared;   // the mode of the folder that holds the link
    bool RunAsOther; // the program runs as the shared tests' unprivileged user
    uid_t LinkOwner; // who owns the link
    bool Followed;
};

constexpr uid_t Root = 0;
constexpr uid_t Stranger = 4243; // a member of the folder, neither root nor the user

// The link is followed exactly where its owner is root or the user the program runs as. The
// folder's mode and the user vary around that rule.
const LinkCase Links[] = {
    {"PlantedInAGroupFolder", 02775, false, leaguetest::Unprivileged, false},
    {"PlantedInAStickyFolder", 01777, false, leaguetest::Unprivileged, false},
    {"PlantedForAnotherUser", 02777, true, Stranger, false},
    {"TheUsersOwnLink", 02775, false, Root, true},
    {"RootsLinkForAnotherUser", 02777, true, Root, true},
};

class LinkTest : public ExportFolder, public ::testing::WithParamInterface<LinkCase> {};

// Builds a private league that the program's user may read, and a link to it in a shared folder.
// Only the link's owner can then be the reason for a refusal, not the permissions of the file.
TEST_P(LinkTest, FollowedOnlyWhereNobodyElseCanHavePlantedIt) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root to give the link to another user";
    }
    const LinkCase& c = GetParam();
    // Owner of the private folder and file, and the user the program will run as; the two must be
    // the same for the file to be readable through modes 0700 and 0600.
    const uid_t user = c.RunAsOther ? leaguetest::Unprivileged : Root;
    std::filesystem::create_directory(Path("privé"));
    ASSERT_EQ(::chown(Path("privé").c_str(), user, user), 0);
    ASSERT_EQ(::chmod(Path("privé").c_str(), 0700), 0);
    WriteFile(Path("privé/geheim"), Bytes(FullLeague()));
    ASSERT_EQ(::chown(Path("privé/geheim").c_str(), user, user), 0);
    ASSERT_EQ(::chmod(Path("privé/geheim").c_str(), 0600), 0);
    std::filesystem::create_directory(Path("gedeeld"));
    // A separate chmod, because the umask would take bits away from the mode a new folder gets.
    ASSERT_EQ(::chmod(Path("gedeeld").c_str(), c.Shared), 0);
    std::filesystem::create_symlink(Path("privé/geheim"), Path("gedeeld/qordata.dat"));
    // lchown changes the link itself. chown would follow it and give away the private file
    // instead.
    ASSERT_EQ(::lchown(Path("gedeeld/qordata.dat").c_str(), c.LinkOwner, c.LinkOwner), 0);

    // Standard output as the target makes a leak visible in `run.Out`, and the user needs no right
    // to write in the folder.
    TCommand command = ExportCommand({"--json", "-", "gedeeld/qordata.dat"}, Folder);
    command.Unprivileged = c.RunAsOther;
    const TRun run = RunCommand(command);
    if (c.Followed) {
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Out.find("Anna de Vries"), std::string::npos);
        return;
    }
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "") << "the private file was published";
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
    EXPECT_NE(run.Err.find("\"gedeeld/qordata.dat\" niet lezen: het is een koppeling van een "
                           "andere gebruiker"),
              std::string::npos)
        << run.Err;
}

INSTANTIATE_TEST_SUITE_P(Input, LinkTest, ::testing::ValuesIn(Links),
                         [](const auto& info) { return std::string(info.param.Name); });

// The file is read without being written, and also while another program holds a lock
// on it, as velkor does while it has the league open.
TEST_F(ExportFolder, LeagueFileIsOnlyReadAndNeverLocked) {
    WriteLeague(FullLeague());
    // Read before the locks are taken: closing any descriptor of a file drops all fcntl locks the
    // process has on it, so a ReadFile between locking and the run would quietly undo the second
    // lock. For the same reason the file is read again only after `held` is closed.
    const std::string before = ReadFile(Path("qordata.dat"));
    ASSERT_EQ(::chmod(Path("qordata.dat").c_str(), 0444), 0);
    struct stat was {};
    ASSERT_EQ(::stat(Path("qordata.dat").c_str(), &was), 0);
    // Both kinds of lock, whole file, exclusive: a program that waited for either would
    // not end, one that tried either would fail.
    const int held = ::open(Path("qordata.dat").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // Zeroed, so start and length are 0, and a length of 0 means up to the end of the file however
    // long it is. A write lock also needs a descriptor open for writing, hence O_RDWR above.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(held, F_SETLK, &range), 0);

    const TRun run = RunExport({"--html", "a.html", "--csv", "."}, Folder);
    ::close(held);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadFile(Path("qordata.dat")), before);
    struct stat now {};
    ASSERT_EQ(::stat(Path("qordata.dat").c_str(), &now), 0);
    // Rewriting the file with the same bytes would pass the comparison of contents but move its
    // modification time, so both seconds and nanoseconds are compared.
    EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
    EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
    EXPECT_EQ(now.st_mode, was.st_mode);
    // The full listing also rules out lock files or temporary files left beside the league.
    EXPECT_EQ(FolderEntries(Folder),
              (std::vector<std::string>{"a.html", "matrix.csv", "qordata.dat", "ranking.csv"}));
}

struct UsageCase {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Remark;
};

// Values of a single space count as empty for --title and --after. "--html=" gives a value that is
// empty, while a final "--html" gives none, and the two have different messages.
const UsageCase WrongUsage[] = {
    {"UnknownOption", {"--html", "a.html", "--colour"}, "onbekende optie \"--colour\""},
    {"UnknownShortOption", {"-x", "--html", "a.html"}, "onbekende optie \"-x\""},
    {"NoOutput", {}, "niets te schrijven"},
    {"ValueMissing", {"--html"}, "--html heeft een waarde nodig"},
    {"BadSeparator", {"--csv", ".", "--separator", "|"}, "--separator"},
    {"BadPaper", {"--pdf", "a.pdf", "--paper", "A3"}, "--paper"},
    {"TwoLeagueFiles", {"--html", "a.html", "a.dat", "b.dat"}, "maar één competitiebestand"},
    {"TwiceToStandardOutput", {"--html", "-", "--json", "-"}, "dezelfde plaats"},
    {"CsvToStandardOutput", {"--csv", "-"}, "--csv"},
    {"ValueOnAFlag", {"--help=yes"}, "--help neemt geen waarde"},
    {"EmptyTitle", {"--html", "a.html", "--title", " "}, "--title heeft een tekst nodig"},
    {"EmptyFileName", {"--html="}, "--html heeft een bestandsnaam nodig"},
    {"WatchOnStandardOutput", {"--watch", "--html", "-"}, "--watch"},
    {"AfterWithoutWatch", {"--html", "a.html", "--after", "true"}, "--after hoort bij --watch"},
    {"AfterWithoutCommand", {"--watch", "--html", "a.html", "--after", " "}, "--after"},
};

class UsageTest : public ExportFolder, public ::testing::WithParamInterface<UsageCase> {};

// A loadable league is present, so status 2 comes from the command line and not from the file,
// which would give 1. Several rows start with a valid "--html a.html"; the folder must still hold
// only the league, so nothing may be written before the whole command line has been checked.
TEST_P(UsageTest, UsageAndStatusTwo) {
    WriteLeague(FullLeague());
    const TRun run = RunExport(GetParam().Arguments, Folder);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find(GetParam().Remark), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("gebruik: velkor-export"), std::string::npos) << run.Err;
    EXPECT_EQ(FolderEntries(Folder), std::vector<std::string>{"qordata.dat"});
}

INSTANTIATE_TEST_SUITE_P(CommandLines, UsageTest, ::testing::ValuesIn(WrongUsage),
                         [](const auto& info) { return std::string(info.param.Name); });

// No league is written first, so both options must answer without one. The usage text goes to
// standard output here, while after a wrong command line it goes to standard error.
TEST_F(ExportFolder, HelpAndVersion) {
    const TRun help = RunExport({"--help"}, Folder);
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Out.rfind("gebruik: velkor-export", 0), 0u);
    for (const char* option :
         {"--html", "--csv", "--pdf", "--json", "--title", "--separator", "--paper", "--fragment",
          "--stylesheet", "--watch", "--after", "--version"}) {
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
    }
    const TRun version = RunExport({"--version"}, Folder);
    EXPECT_EQ(version.Status, 0);
    // Matches the start only, so a new minor version does not break the test but a new major one
    // does.
    EXPECT_EQ(version.Out.rfind("velkor-export 1.", 0), 0u) << version.Out;
    EXPECT_TRUE(FolderEntries(Folder).empty());
}

} // namespace
} // namespace exporttest
