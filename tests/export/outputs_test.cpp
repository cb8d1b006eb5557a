// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the outputs: all of them from one run, to standard output where asked, each
// replacing its file in one step with the file's owner, group, mode and ACL (or 0666
// less the umask), durable once written, and a failure on one output leaving every file
// as it was. No output lands on the league file or on another output, and no link
// another user planted is followed.
#include "exportrun.h"
#include "readback.h"
#include "testleague.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace exporttest {
namespace {

// Follows links, as stat does, so a linked output gives the mode of the file it leads to. The mask
// drops the file type bits and keeps set-user-ID, set-group-ID and sticky. A failed stat is
// reported but does not end the test: the zeroed struct then gives mode 0.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// "--csv ." makes two files, ranking.csv and matrix.csv, so five options give six outputs.
TEST_F(ExportFolder, EveryOutputFromOneRun) {
    WriteLeague(FullLeague());
    const TRun run = RunExport({"--html", "standen.html", "--csv", ".", "--pdf", "standen.pdf",
                                "--json", "standen.json", "--xlsx", "standen.xlsx"},
                               Folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "");
    // The whole listing is compared, not just the presence of the outputs, so a temporary file
    // left in the folder fails the test too.
    EXPECT_EQ(FolderEntries(Folder),
              (std::vector<std::string>{"matrix.csv", "qordata.dat", "ranking.csv", "standen.html",
                                        "standen.json", "standen.pdf", "standen.xlsx"}));
}

// One run that sends an output to "-". Starts holds the bytes standard output must begin with; as
// a C string it ends at its first zero byte, so a signature with a zero in it would be cut short
// there.
struct StandardOutputCase {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Starts;
};

// The last case mixes both kinds: the CSV files go to the folder while the page goes to standard
// output, which must still begin with the page itself.
const StandardOutputCase ToStandardOutput[] = {
    {"Html", {"--html", "-"}, "<!DOCTYPE html>"},
    {"Json", {"--json", "-"}, "{"},
    {"Pdf", {"--pdf", "-"}, "%PDF-"},
    {"Xlsx", {"--xlsx", "-"}, "PK\x03\x04"},
    {"HtmlBesideFiles", {"--csv", ".", "--html", "-"}, "<!DOCTYPE html>"},
};

class StandardOutputTest : public ExportFolder,
                           public ::testing::WithParamInterface<StandardOutputCase> {};

TEST_P(StandardOutputTest, WrittenThereAndNowhereElse) {
    WriteLeague(FullLeague());
    const TRun run = RunExport(GetParam().Arguments, Folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // rfind with position 0 can match only at the very start, so this is a "starts with" test;
    // text printed ahead of the document gives npos and fails.
    EXPECT_EQ(run.Out.rfind(GetParam().Starts, 0), 0u);
    // A program that took "-" for a file name would leave a file of that name here.
    EXPECT_FALSE(Exists(Path("-")));
}

// The Name of a case becomes part of the test's name, where googletest takes only letters, digits
// and underscores, and must be unique within its table. The same goes for the other tables below.
INSTANTIATE_TEST_SUITE_P(Outputs, StandardOutputTest, ::testing::ValuesIn(ToStandardOutput),
                         [](const auto& info) { return std::string(info.param.Name); });

// The quotes in the title must be escaped in the document, or it would not parse, and must come
// back as plain quotes once it is read.
TEST_F(ExportFolder, JsonOnStandardOutputIsTheDocument) {
    WriteLeague(FullLeague());
    const TRun run = RunExport({"--json", "-", "--title", "Week \"7\""}, Folder);
    ASSERT_EQ(run.Status, 0);
    std::string error;
    const QJsonDocument json = ReadJson(run.Out, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(json.object()["title"].toString().toStdString(), "Week \"7\"");
    EXPECT_EQ(json.object()["players"].toArray().size(), 15);
    EXPECT_EQ(json.object()["ranking"].toArray().size(), 15);
    const QJsonObject first = json.object()["players"].toArray()[0].toObject();
    EXPECT_EQ(first["number"].toInt(), 1);
    EXPECT_EQ(first["name"].toString().toStdString(), "Anna de Vries");
    const QJsonArray games = first["games"].toArray();
    ASSERT_EQ(games.size(), 14 * 6);
    // Opponents come in order of number without the player himself, six games each. For player 1
    // the entries 0 to 5 are against player 2, so index 3 is game 4 of that pair, in which he has
    // Black.
    const QJsonObject game = games[3].toObject();
    EXPECT_EQ(game["opponent"].toInt(), 2);
    EXPECT_EQ(game["game"].toInt(), 4);
    EXPECT_EQ(game["colour"].toString(), "black");
    // FullLeague: code (p * 7 + o * 3 + g) % 3 of won, drawn, lost: 17 % 3 = 2, lost.
    EXPECT_EQ(game["result"].toString(), "lost");
    EXPECT_EQ(game["code"].toInt(), 0);
}

// One mode rule per case. Without an Existing mode the outputs are new and Expected is 0666 less
// the umask; with one, Expected is that same mode whatever the umask.
struct ModeCase {
    const char* Name;
    std::optional<mode_t> Existing; // the mode of the file replaced, if any
    mode_t Umask;
    mode_t Expected;
};

// Worked out: 0666 less 022 is 0644, less 002 is 0664, less 077 is 0600. The two replaced files
// have modes the umask alone would not give: 0640 where 022 would make 0644, and 0664 where 077
// would make 0600.
const ModeCase Modes[] = {
    {"NewFileUmask022", std::nullopt, 022, 0644}, {"NewFileUmask002", std::nullopt, 002, 0664},
    {"NewFileUmask077", std::nullopt, 077, 0600}, {"ReplacedKeepsItsMode", 0640, 022, 0640},
    {"ReplacedReadableForAll", 0664, 077, 0664},
};

class ModeTest : public ExportFolder, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTest, OutputsGetTheirMode) {
    WriteLeague(FullLeague());
    const std::vector<std::string> outputs = {"standen.html", "ranking.csv",  "matrix.csv",
                                              "standen.pdf",  "standen.json", "standen.xlsx"};
    if (GetParam().Existing) {
        for (const std::string& name : outputs) {
            WriteFile(Path(name), "old");
            // Set by chmod because the mode a file is created with is subject to the umask of the
            // test process itself.
            ASSERT_EQ(::chmod(Path(name).c_str(), *GetParam().Existing), 0);
        }
    }
    TCommand command =
        ExportCommand({"--html", "standen.html", "--csv", ".", "--pdf", "standen.pdf", "--json",
                       "standen.json", "--xlsx", "standen.xlsx"},
                      Folder);
    command.Umask = GetParam().Umask;
    const TRun run = RunCommand(command);
    ASSERT_EQ(run.Status, 0) << run.Err;
    for (const std::string& name : outputs) {
        EXPECT_EQ(ModeOf(Path(name)), GetParam().Expected) << name;
        // Without this a run that left the old file alone would pass the mode check in the cases
        // that replace one.
        EXPECT_NE(ReadFile(Path(name)), "old") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTest, ::testing::ValuesIn(Modes),
                         [](const auto& info) { return std::string(info.param.Name); });

// One run with a good output and a bad one. Remark is a piece of the single error line expected.
// Unprivileged marks a case that has to run as another user than root.
struct FailedOutputCase {
    const char* Name;
    std::vector<std::string> Arguments; // with "keep.html" among the outputs
    const char* Remark;
    bool Unprivileged = false;
};

// In each case keep.html comes first and could be written, so a program that replaced its files
// one by one would already have changed it when the second output fails. The last case is run
// unprivileged because permission bits do not stop root from writing into a folder.
const FailedOutputCase FailedOutputs[] = {
    {"CsvFolderMissing", {"--html", "keep.html", "--csv", "nergens"}, "\"nergens/ranking.csv\""},
    {"FileInMissingFolder", {"--html", "keep.html", "--json", "nergens/a.json"}, "nergens"},
    {"OutputIsAFolder", {"--html", "keep.html", "--pdf", "map"}, "het is een map"},
    {"CsvFolderIsAFile", {"--html", "keep.html", "--csv", "keep.html"}, "keep.html"},
    {"FolderNotWritable", {"--html", "keep.html", "--json", "dicht/a.json"}, "dicht", true},
};

class FailedOutputTest : public ExportFolder,
                         public ::testing::WithParamInterface<FailedOutputCase> {};

TEST_P(FailedOutputTest, StatusOneAndEveryFileAsItWas) {
    if (GetParam().Unprivileged && !RunningAsRoot()) {
        GTEST_SKIP() << "needs root to run the program as another user";
    }
    WriteLeague(FullLeague());
    // Mode 0666 lets the unprivileged run write this file too, so that its mode gives no ground
    // for the failure, which has to come from the other output.
    WriteFile(Path("keep.html"), "the page of last week");
    ::chmod(Path("keep.html").c_str(), 0666);
    std::filesystem::create_directory(Path("map"));
    // Mode 0555 lets anyone list and enter the folder but gives nobody the right to create a file
    // in it.
    std::filesystem::create_directory(Path("dicht"));
    ::chmod(Path("dicht").c_str(), 0555);
    // Taken once all files and folders of the setup are there, so that any difference afterwards
    // comes from the run.
    const auto before = FolderEntries(Folder);
    TCommand command = ExportCommand(GetParam().Arguments, Folder);
    command.Unprivileged = GetParam().Unprivileged;
    const TRun run = RunCommand(command);
    EXPECT_EQ(run.Status, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
    EXPECT_NE(run.Err.find(GetParam().Remark), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFile(Path("keep.html")), "the page of last week");
    EXPECT_EQ(FolderEntries(Folder), before) << "a temporary file was left behind";
    // The folder named as the PDF output must not have received a file inside it either.
    EXPECT_TRUE(FolderEntries(Path("map")).empty());
}

INSTANTIATE_TEST_SUITE_P(Outputs, FailedOutputTest, ::testing::ValuesIn(FailedOutputs),
                         [](const auto& info) { return std::string(info.param.Name); });

// A write that fails half-way, here at a file size limit, leaves the old files whole and
// no temporary file behind.
TEST_F(ExportFolder, FailedWriteLeavesTheOldFilesWhole) {
    WriteLeague(FullLeague());
    WriteFile(Path("standen.html"), "the page of last week");
    WriteFile(Path("a.json"), "{}");
    const auto before = FolderEntries(Folder);
    TCommand command = ExportCommand({"--json", "a.json", "--html", "standen.html"}, Folder);
    // The limit holds for each file by itself: 64 * 1024 is 65536 bytes. If FullLeague's page grew
    // past that or its JSON document shrank below it, the test would no longer have one output
    // that fits and one that fails.
    command.FileSizeLimit = 64 * 1024; // the page fits, the JSON document does not
    const TRun run = RunCommand(command);
    EXPECT_EQ(run.Status, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
    // The message must name the JSON file, which shows that the run failed at the output meant to
    // fail and not at the page.
    EXPECT_NE(run.Err.find("\"a.json\""), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFile(Path("standen.html")), "the page of last week");
    EXPECT_EQ(ReadFile(Path("a.json")), "{}");
    EXPECT_EQ(FolderEntries(Folder), before);
}

// A page published through a link is replaced where the link leads; the link stays.
TEST_F(ExportFolder, OutputThroughALinkReplacesItsFile) {
    WriteLeague(FullLeague());
    std::filesystem::create_directory(Path("www"));
    WriteFile(Path("www/index.html"), "old");
    // The target of the link is relative, so it is resolved from the folder the link is in, not
    // from the working folder of the test.
    std::filesystem::create_symlink("www/index.html", Path("standen.html"));
    ASSERT_EQ(RunExport({"--html", "standen.html"}, Folder).Status, 0);
    // Renaming a new file onto the link's own name would have put a plain file here and left
    // www/index.html old.
    EXPECT_TRUE(std::filesystem::is_symlink(Path("standen.html")));
    EXPECT_EQ(ReadFile(Path("www/index.html")).rfind("<!DOCTYPE html>", 0), 0u);
    // The listing of the target's folder shows that no temporary file stayed beside the real page.
    EXPECT_EQ(FolderEntries(Path("www")), std::vector<std::string>{"index.html"});
}

// A device in the place of an output is refused, not replaced.
TEST_F(ExportFolder, OutputOverADeviceIsRefused) {
    WriteLeague(FullLeague());
    // The link gives the device a name inside the test folder; the program has to look at what the
    // name leads to, since the link's own name looks like any page's.
    std::filesystem::create_symlink("/dev/null", Path("null.html"));
    const TRun run = RunExport({"--html", "null.html"}, Folder);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("geen gewoon bestand"), std::string::npos) << run.Err;
    struct stat info {};
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    // With root's rights a rename over the device would succeed and leave a plain file in its
    // place for the whole system.
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// One set of arguments in which two names lead to the same file. Make prepares links for it and
// does nothing by default; it runs when the league file exists, which a hard link needs.
struct ClashCase {
    const char* Name;
    std::vector<std::string> Arguments; // "@" at the start of one stands for the folder
    std::function<void(const std::string& folder)> Make = [](const std::string&) {};
};

// The names clash by spelling ("o/x" and "o/./x"), by full path, through a symbolic link or
// through a hard link. In the hard link case both paths are real and differ, so comparing resolved
// paths is not enough: only the file's identity shows the clash. In CsvOntoALeagueNamedLikeIt the
// bare ranking.csv is the league to read, and "--csv ." would write onto it.
const ClashCase Clashes[] = {
    {"HtmlOntoTheLeague", {"--html", "qordata.dat"}},
    {"JsonOntoTheLeagueOtherSpelling", {"--json", "./qordata.dat"}},
    {"PdfOntoTheLeagueByFullPath", {"--pdf", "@/qordata.dat"}},
    {"XlsxOntoTheLeague", {"--xlsx", "qordata.dat"}},
    {"WorkbookOntoThePage", {"--html", "o/x", "--xlsx", "o/./x"}},
    {"OutputLinkToTheLeague",
     {"--html", "stand.html"},
     [](const std::string& f) {
         std::filesystem::create_symlink("qordata.dat", f + "/stand.html");
     }},
    {"OutputHardLinkToTheLeague",
     {"--html", "stand.html"},
     [](const std::string& f) {
         std::filesystem::create_hard_link(f + "/qordata.dat", f + "/stand.html");
     }},
    {"CsvOntoALeagueNamedLikeIt", {"--csv", ".", "ranking.csv"}},
    {"TwoSpellingsOfOneOutput", {"--html", "o/x", "--json", "./o/x"}},
    {"PageOntoTheCsvFile", {"--html", "o/ranking.csv", "--csv", "o"}},
    {"OutputThroughALinkOntoAnother",
     {"--html", "o/x", "--json", "l"},
     [](const std::string& f) { std::filesystem::create_symlink("o/x", f + "/l"); }},
};

class ClashTest : public ExportFolder, public ::testing::WithParamInterface<ClashCase> {};

TEST_P(ClashTest, RefusedWithStatusTwoAndNothingWritten) {
    WriteLeague(FullLeague());
    // A valid league under the name of a CSV output, for the case that reads it; in the other
    // cases it is one more file that must stay the same.
    WriteFile(Path("ranking.csv"), Bytes(FullLeague()));
    std::filesystem::create_directory(Path("o"));
    WriteFile(Path("o/x"), "old");
    GetParam().Make(Folder);
    const auto before = FolderEntries(Folder);
    std::vector<std::string> arguments = GetParam().Arguments;
    for (std::string& argument : arguments) {
        if (argument[0] == '@') {
            // "@/qordata.dat" becomes the test folder followed by "/qordata.dat". The folder is
            // known only when the test runs, so the table cannot hold it.
            argument = Folder + argument.substr(1);
        }
    }
    const TRun run = RunExport(arguments, Folder);
    // Status 2 sets a refused combination of names apart from an output that fails, which gives 1
    // in the tests above.
    EXPECT_EQ(run.Status, 2) << run.Err;
    EXPECT_EQ(run.ErrLines().size(), 1u) << run.Err;
    EXPECT_EQ(ReadFile(Path("qordata.dat")), Bytes(FullLeague()));
    EXPECT_EQ(ReadFile(Path("ranking.csv")), Bytes(FullLeague()));
    EXPECT_EQ(ReadFile(Path("o/x")), "old");
    EXPECT_EQ(FolderEntries(Folder), before);
    EXPECT_EQ(FolderEntries(Path("o")), std::vector<std::string>{"x"});
}

INSTANTIATE_TEST_SUITE_P(Outputs, ClashTest, ::testing::ValuesIn(Clashes),
                         [](const auto& info) { return std::string(info.param.Name); });

// Another member of a shared folder plants the page's name as a link to a private file
// of the user's; the link is left alone and so is the file.
TEST_F(ExportFolder, LinkPlantedByAnotherUserIsRefused) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root to give the link to another user";
    }
    WriteLeague(FullLeague());
    std::filesystem::create_directory(Path("privé"));
    ::chmod(Path("privé").c_str(), 0700);
    WriteFile(Path("privé/geheim"), "geheim");
    // The first folder gets set-group-ID and group write (02775), the second sticky and write for
    // all (01777), like /tmp. Linux can itself refuse to follow another user's link, but only in
    // sticky folders that all may write to, so in the first folder the refusal has to come from
    // the program.
    for (const char* folder : {"gedeeld", "plakkerig"}) {
        std::filesystem::create_directory(Path(folder));
    }
    ::chmod(Path("gedeeld").c_str(), 02775);
    ::chmod(Path("plakkerig").c_str(), 01777);
    for (const std::string page : {"gedeeld/stand.html", "plakkerig/stand.html"}) {
        SCOPED_TRACE(page);
        std::filesystem::create_symlink(Path("privé/geheim"), Path(page));
        // lchown changes the owner of the link itself; chown would follow it and give away the
        // private file instead.
        ASSERT_EQ(::lchown(Path(page).c_str(), leaguetest::Unprivileged, leaguetest::Unprivileged),
                  0);
        const TRun run = RunExport({"--html", page}, Folder);
        EXPECT_EQ(run.Status, 1);
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
        EXPECT_NE(run.Err.find("koppeling van een andere gebruiker"), std::string::npos) << run.Err;
        EXPECT_EQ(ReadFile(Path("privé/geheim")), "geheim");
        EXPECT_TRUE(std::filesystem::is_symlink(Path(page)));
    }
}

// Numeric ids (-n) keep the output the same whether or not the ids have names on the machine, and
// -p keeps the leading slash of the path. The output also lists the file's path, owner and group,
// so two results can be compared only for the same path.
std::string Acl(const std::string& path) {
    TCommand command;
    command.Arguments = {"getfacl", "-n", "-p", path};
    const TRun run = RunCommand(command);
    EXPECT_EQ(run.Status, 0) << run.Err;
    return run.Out;
}

// A page another member wrote keeps its owner and group (the web server's access rides on
// them), its mode and its ACL when the organiser replaces it.
TEST_F(ExportFolder, ReplacedOutputKeepsOwnerGroupModeAndAcl) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root to give the old page to another user";
    }
    WriteLeague(FullLeague());
    WriteFile(Path("stand.html"), "old");
    ASSERT_EQ(::chown(Path("stand.html").c_str(), leaguetest::Unprivileged, 4242), 0);
    ASSERT_EQ(::chmod(Path("stand.html").c_str(), 0640), 0);
    TCommand setfacl;
    // The mask m::rw leaves user 4243 both rights. With an ACL present the group bits of the mode
    // show the mask, so stat now gives 0660 while the group itself still has only read; copying
    // the mode alone would therefore not bring back the same access.
    setfacl.Arguments = {"setfacl", "-m", "u:4243:rw,g::r,m::rw", Path("stand.html")};
    ASSERT_EQ(RunCommand(setfacl).Status, 0);
    const std::string acl = Acl(Path("stand.html"));
    // Makes sure the entry was really stored; without it the comparison at the end could hold
    // between two plain listings.
    ASSERT_NE(acl.find("user:4243:rw-"), std::string::npos) << acl;

    const TRun run = RunExport({"--html", "stand.html"}, Folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadFile(Path("stand.html")).rfind("<!DOCTYPE html>", 0), 0u);
    struct stat info {};
    ASSERT_EQ(::stat(Path("stand.html").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, leaguetest::Unprivileged);
    EXPECT_EQ(info.st_gid, 4242u);
    EXPECT_EQ(Acl(Path("stand.html")), acl);
}

// The rename is followed by an fsync of the folder that holds it, so that a power cut
// after the run leaves the new page, not a lost name.
TEST_F(ExportFolder, FolderFlushedAfterTheRename) {
    WriteLeague(FullLeague());
    std::filesystem::create_directory(Path("www"));
    // A leak check at exit cannot run in a traced process: in the sanitizers' run the traced
    // program leaves it out, and keeps every other option of that run.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // Where an option is given twice the later one counts, so detect_leaks=0 goes at the end,
    // behind whatever the run had set.
    const std::string options =
        "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
    TCommand command;
    // With -f strace follows child processes and threads too, and with -y it prints the path
    // behind each file descriptor, which the last check needs. It writes its trace to standard
    // error, so run.Err holds it.
    command.Arguments = {"env",
                         options,
                         "strace",
                         "-f",
                         "-y",
                         "-e",
                         "trace=fsync,rename,renameat,renameat2",
                         ExportProgram(),
                         "--html",
                         "www/stand.html"};
    command.Folder = Folder;
    const TRun run = RunCommand(command);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Matches a successful call whose last argument is the bare name, as renameat with a folder
    // descriptor prints it. A rename to "www/stand.html" would not match, because the quote must
    // stand directly before the name.
    const std::size_t renamed = run.Err.find("\"stand.html\") = 0");
    ASSERT_NE(renamed, std::string::npos) << run.Err;
    // The search starts at the rename, so an fsync made before it, such as one of the new file's
    // contents, does not count.
    const std::size_t folderSync = run.Err.find("fsync(", renamed);
    ASSERT_NE(folderSync, std::string::npos) << run.Err;
    const std::string line =
        run.Err.substr(folderSync, run.Err.find('\n', folderSync) - folderSync);
    // For a descriptor of the folder strace prints its path as <.../www>. The closing bracket
    // directly after www rules out a file inside the folder.
    EXPECT_NE(line.find("/www>"), std::string::npos) << line;
}

} // namespace
} // namespace exporttest
