// SPDX-License-Identifier: GPL-3.0-or-later
// The kept versions as the history window reads them: the texts of what differs, for a
// table of version pairs; the names and their order beside the league and in the user's
// own state folder, seasons marked, files that are no league listed as such; a season
// that stays through forty later saves over 120 days; and restoring through real saves,
// back and forth, without losing any league involved.
#include "LeagueFolder.h"
#include "backups.h"
#include "qordeclar.h"
#include "versions.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace qordeclar;
using leaguetest::BackupFolder;
using leaguetest::Bytes;
using leaguetest::ImageBytes;
using leaguetest::WriteBytes;
using versions::EVersionKind;
using versions::TVersion;

// ---------------------------------------------------------------------------
// What differs

struct DifferenceCase {
    const char* Name;
    // The text is told from the side of Version: a result that only Now holds counts as
    // \"minder\", one that only Version holds as \"meer\".
    TLeagueRecord Version;
    TLeagueRecord Now;
    const char* Text;
    // Lets a failure print the case by its name, not as the bytes of two whole records.
    friend void PrintTo(const DifferenceCase& c, std::ostream* out) { *out << c.Name; }
};

// `count` games of player 1, six against player 2, then six against player 3, and on.
std::vector<TGame> Wins(int count, ResultCode code = Won) {
    std::vector<TGame> games;
    // For k = 7 this gives opponent 2 + 1 = 3 and game 1 + 1 = 2. Up to 84 games fit, the last
    // being game 6 against player 15.
    for (int k = 0; k < count; ++k) {
        games.push_back({1, 2 + k / 6, 1 + k % 6, code});
    }
    return games;
}

TLeagueRecord Named(const std::vector<std::string>& names, const std::vector<TGame>& games = {}) {
    return LeagueOf(names, games);
}

// The cases are built in a function because some records need changes after LeagueOf has made
// them, such as a single stored side or stray bytes.
std::vector<DifferenceCase> DifferenceCases() {
    const std::vector<std::string> club{"Anna", "Bram", "Chantal", "Dirk", "Els", "Frits"};
    TLeagueRecord oneSided = Named(club);
    // The difference must still count this as one result. A game with both sides stored also
    // counts once, as ChangedResultsCountOnce shows with 3 and not 6.
    oneSided.SetResult(1, 2, 1, Won); // only one side stored, as a foreign file may hold it
    TLeagueRecord tail = Named(club);
    // Neither this byte nor the result below belongs to a game or a name, so a record that differs
    // only there must still be called equal to now.
    tail.image()[390] = 0x55;   // the filler
    tail.SetResult(4, 4, 2, 7); // a player against himself
    std::vector<std::string> renamed = club;
    // Index 3 is player 4, the number that the expected text names.
    renamed[3] = "Dirk-Jan";
    std::vector<std::string> allRenamed{"A", "B", "C", "D", "E", "F"};
    // At most three parts are spelled out. With two draws against seven wins, games 1 and 2 differ
    // and games 3 to 7 are missing, which with one name makes exactly three. Twelve missing
    // results and six changed names make seven parts, so three are written and the other four
    // become \"en 4 meer\".
    return {
        {"Identical", Named(club, Wins(12)), Named(club, Wins(12)), "gelijk aan nu"},
        {"BytesNoLeagueReadsAreIgnored", tail, Named(club), "gelijk aan nu"},
        {"TwelveFewer", Named(club), Named(club, Wins(12)), "12 uitslagen minder"},
        {"OneMore", Named(club, Wins(1)), Named(club), "1 uitslag meer"},
        {"ChangedResultsCountOnce", Named(club, Wins(3, Drawn)), Named(club, Wins(3)),
         "3 uitslagen anders"},
        {"EitherSideMakesAResult", oneSided, Named(club), "1 uitslag meer"},
        {"AName", Named(renamed), Named(club), "naam van speler 4 anders"},
        {"ThreeJoinedByCommas", Named(renamed, Wins(2, Drawn)), Named(club, Wins(7)),
         "5 uitslagen minder, 2 uitslagen anders, naam van speler 4 anders"},
        {"TheRestCounted", Named(allRenamed), Named(club, Wins(12)),
         "12 uitslagen minder, naam van speler 1 anders, naam van speler 2 anders en 4 meer"},
    };
}

class DifferenceTest : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(DifferenceTest, SaysWhatTheVersionDiffersInFromNow) {
    const DifferenceCase& c = GetParam();
    EXPECT_EQ(versions::DifferenceText(c.Version, c.Now), c.Text);
}

INSTANTIATE_TEST_SUITE_P(Versions, DifferenceTest, ::testing::ValuesIn(DifferenceCases()),
                         [](const ::testing::TestParamInfo<DifferenceCase>& info) {
                             // The name becomes part of the test's name, so it must be unique
                             // within the table and hold no blanks or punctuation.
                             return info.param.Name;
                         });

TEST(VersionRankingTest, IsTheRankingBerekenenComputes) {
    // Chantal has a draw and a win, 4 points in 2 games, so 2000. Bram has 3 points in 2 games,
    // 1500, and Anna 1 point, 500.
    const TLeagueRecord record =
        LeagueOf({"Anna", "Bram", "Chantal"}, {{2, 1, 1, Won}, {1, 3, 2, Drawn}, {2, 3, 4, Lost}});
    TLeague league;
    league.LeagueRecord = record;
    CalculateStandings(league);
    SortRanking(league);
    const TRankingTable ranking = versions::RankingOf(record);
    for (int row = 1; row <= MaxPlayers; ++row) {
        EXPECT_EQ(ranking.RankName[row], league.RankingTable.RankName[row]);
        EXPECT_EQ(ranking.RankPoints[row], league.RankingTable.RankPoints[row]);
        EXPECT_EQ(ranking.RankAverage[row], league.RankingTable.RankAverage[row]);
    }
    EXPECT_EQ(ranking.RankName[1], "Chantal");
    EXPECT_EQ(ranking.RankAverage[1], "2000");
}

// ---------------------------------------------------------------------------
// The kept versions on disk

class VersionsTest : public leaguetest::LeagueFolder {
protected:
    void SetUp() override {
        LeagueFolder::SetUp();
        const char* previous = std::getenv("XDG_STATE_HOME");
        // The value is copied because the pointer from getenv may no longer hold once setenv has
        // run. The optional keeps a variable that was unset apart from one that was empty.
        PreviousState = previous ? std::optional<std::string>(previous) : std::nullopt;
        // The state folder lies inside the test's own folder, so the tests neither list nor change
        // versions of the user who runs them.
        State = Folder + "/state";
        ::setenv("XDG_STATE_HOME", State.c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a changed value would reach the tests
        // that run afterwards.
        if (PreviousState) {
            ::setenv("XDG_STATE_HOME", PreviousState->c_str(), 1);
        } else {
            ::unsetenv("XDG_STATE_HOME");
        }
        LeagueFolder::TearDown();
    }

    // The league's own folder in the state folder, made as backups.h makes it.
    std::string StateLeagueFolder() {
        // The current path is absolute and brings its own leading slash, so it is appended as
        // text. Joining it with the path operator would drop everything before it.
        const std::string path = State + "/velkor/backups" + fs::current_path().string();
        fs::create_directories(path);
        return path;
    }

    std::string State;
    std::optional<std::string> PreviousState;
};

// Writes a version with the save time `when` (seconds since 1970).
void Keep(const std::string& path, const TLeagueRecord& record, std::time_t when) {
    // A bare file name such as elsewhere.dat has an empty parent path, and then there is no folder
    // to make.
    if (const fs::path folder = fs::path(path).parent_path(); !folder.empty()) {
        fs::create_directories(folder);
    }
    WriteBytes(path, ImageBytes(record));
    // The first entry is the access time, the second the modification time. They are set after the
    // writing, which would otherwise put the present time back.
    const timespec times[2] = {{when, 0}, {when, 0}};
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::vector<std::string> NamesOf(const std::vector<TVersion>& list) {
    std::vector<std::string> names;
    for (const TVersion& version : list) {
        // The prefix puts the folder into the name, so one comparison of lists checks both the
        // order and the place of each version.
        names.push_back((version.InStateFolder ? "state:" : "") + version.Name);
    }
    return names;
}

// Tests recognise a version by its contents, so different seeds have to give different leagues.
TLeagueRecord Seed(int seed) {
    return PatternedLeague(seed);
}

TEST_F(VersionsTest, NoFoldersNoVersions) {
    // Neither the backup folder nor the state folder exists here, and that must give an empty
    // list, not an error.
    EXPECT_TRUE(versions::ListVersions().empty());
}

TEST_F(VersionsTest, NewestFirstInSaveOrderSeasonsAndTheOwnFolderMarked) {
    const std::string beside = std::string(BackupFolder) + "/";
    const std::time_t t = 1'800'000'000;
    // Old names before every numbered one, by time and suffix; the numbers decide even
    // where the time a name spells runs backwards (a clock put back).
    Keep(beside + "qordata-20261218-201502.dat", Seed(1), t + 10);
    Keep(beside + "qordata-20261218-201502-2.dat", Seed(2), t + 20);
    // Suffixes compare as numbers: 10 is newer than 2, although as text \"-10\" would come before
    // \"-2\".
    Keep(beside + "qordata-20261218-201502-10.dat", Seed(3), t + 30);
    Keep(beside + "qordata-00000001-20261218-211500.dat", Seed(4), t + 40);
    Keep(beside + "qordata-00000002-20261218-101500.dat", Seed(5), t + 50);
    // Seasons carry no number, so their save time places them: t + 45 falls between the numbered
    // versions of t + 40 and t + 50, and t + 55 comes before both.
    Keep(beside + "seizoen-tot-20261218.dat", Seed(6), t + 45);
    Keep(beside + "seizoen-tot-20261218-2.dat", Seed(7), t + 55);
    // It has the same number as a file beside the league and a later time in its name, yet it was
    // saved earlier, at t + 35, and so is listed after that file.
    Keep(StateLeagueFolder() + "/qordata-00000001-20261218-221500.dat", Seed(8), t + 35);
    // Not versions: left out.
    for (const char* other : {"notes.txt", "qordata-20261218-201502-1.dat",
                              "qordata-20261218-201502.dat.tmp", "seizoen-tot-2026.dat"}) {
        // These have the latest save time of all, so any of them taken for a version would stand
        // at the top of the list.
        Keep(beside + other, Seed(9), t + 100);
    }

    const std::vector<TVersion> list = versions::ListVersions();
    EXPECT_EQ(NamesOf(list), (std::vector<std::string>{
                                 "seizoen-tot-20261218-2.dat",
                                 "qordata-00000002-20261218-101500.dat",
                                 "seizoen-tot-20261218.dat",
                                 "qordata-00000001-20261218-211500.dat",
                                 "state:qordata-00000001-20261218-221500.dat",
                                 "qordata-20261218-201502-10.dat",
                                 "qordata-20261218-201502-2.dat",
                                 "qordata-20261218-201502.dat",
                             }));
    // Asserted before the entries are read by index, since a shorter list would be read past its
    // end.
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[0].Kind, EVersionKind::Season);
    EXPECT_EQ(list[1].Kind, EVersionKind::Backup);
    EXPECT_TRUE(list[4].InStateFolder);
    EXPECT_FALSE(list[3].InStateFolder);
    // The save time comes from the file's modification time, not from the time spelled in its
    // name.
    EXPECT_EQ(list[1].SavedSeconds, t + 50);
    for (const TVersion& version : list) {
        EXPECT_TRUE(version.Readable) << version.Name;
    }
    EXPECT_EQ(list[0].LeagueRecord, Seed(7));
    EXPECT_EQ(list[4].LeagueRecord, Seed(8));
}

TEST_F(VersionsTest, WhatIsNoLeagueIsListedAsSuchAndNothingIsWritten) {
    const std::string beside = std::string(BackupFolder) + "/";
    Keep(beside + "qordata-00000003-20261218-201500.dat", Seed(1), 1'800'000'300);
    // Three ways to be no league: a file that is too short, a folder with a backup's name, and a
    // link to nothing. Each keeps its place in the list with its own problem text, and none may
    // stop the readable version from being listed.
    WriteBytes(beside + "qordata-00000002-20261218-201400.dat", Bytes(100, 1));
    fs::create_directory(beside + "qordata-00000001-20261218-201300.dat");
    fs::create_symlink("/nonexistent", beside + "seizoen-tot-20261201.dat");
    // Taken before the listing, so that the comparison at the end shows that reading the versions
    // left the file untouched.
    const auto before = fs::last_write_time(beside + "qordata-00000002-20261218-201400.dat");

    const std::vector<TVersion> list = versions::ListVersions();
    ASSERT_EQ(list.size(), 4u);
    // A set, because this test is about the problems and not about the order of the versions.
    std::set<std::string> unreadable;
    for (const TVersion& version : list) {
        if (!version.Readable) {
            unreadable.insert(version.Name + ": " + version.Problem);
        }
    }
    EXPECT_EQ(unreadable, (std::set<std::string>{
                              "qordata-00000002-20261218-201400.dat: Read beyond end of file",
                              "qordata-00000001-20261218-201300.dat: File access denied",
                              "seizoen-tot-20261201.dat: File not found",
                          }));
    EXPECT_EQ(leaguetest::ReadBytes(beside + "qordata-00000002-20261218-201400.dat"),
              Bytes(100, 1));
    EXPECT_EQ(fs::last_write_time(beside + "qordata-00000002-20261218-201400.dat"), before);
}

TEST_F(VersionsTest, ALinkAnotherUserMayHaveMadeIsNotFollowed) {
    if (!leaguetest::RunningAsRoot()) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    const std::string beside = std::string(BackupFolder) + "/";
    Keep("elsewhere.dat", Seed(1), 1'800'000'000);
    fs::create_directory(BackupFolder);
    const std::string planted = beside + "qordata-00000001-20261218-201300.dat";
    const std::string own = beside + "qordata-00000002-20261218-201400.dat";
    // Both links lead to the same readable league and differ only in who owns them, so the owner
    // alone decides the outcome.
    fs::create_symlink(fs::absolute("elsewhere.dat"), planted);
    fs::create_symlink(fs::absolute("elsewhere.dat"), own);
    // lchown changes the link itself, where chown would follow it and give away the league file.
    ASSERT_EQ(::lchown(planted.c_str(), leaguetest::Unprivileged, leaguetest::Unprivileged), 0);

    const std::vector<TVersion> list = versions::ListVersions();
    ASSERT_EQ(list.size(), 2u);
    for (const TVersion& version : list) {
        // The planted link still appears in the list, as a version that cannot be read.
        const bool isPlanted = version.Name == fs::path(planted).filename();
        EXPECT_EQ(version.Readable, !isPlanted) << version.Name;
    }
}

// A season, then forty saves spread over 120 days, each pruning as the save's backup
// does on its day (the retention test's clock): the season stays, and it is the league
// that season ended with.
TEST_F(VersionsTest, ASeasonStaysThroughFortyLaterSavesOverAHundredAndTwentyDays) {
    ASSERT_EQ(::mkdir(BackupFolder, 0700), 0);
    // Days are counted from 1970, so multiplying by the length of a day gives seconds in UTC, and
    // adding 20 * 3600 makes it eight in the evening.
    const long firstDay = backups::DaysFromCivil(2027, 6, 15);
    const std::time_t dayLength = 24 * 3600;
    const TLeagueRecord season =
        LeagueOf({"Anna", "Bram", "Chantal"}, {{1, 2, 1, Won}, {3, 1, 2, Drawn}});
    Keep(std::string(BackupFolder) + "/seizoen-tot-20270615.dat", season,
         firstDay * dayLength + 20 * 3600);
    const int folder = ::open(BackupFolder, O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    for (int save = 0; save < 40; ++save) {
        const long day = firstDay + 1 + save * 3; // up to 118 days later
        std::tm date{};
        const std::time_t noon = day * dayLength + 12 * 3600;
        ::gmtime_r(&noon, &date);
        // tm counts years from 1900 and months from 0, hence the two corrections. The backup
        // number starts at 1 and rises with each save.
        const std::string name =
            backups::BackupName(static_cast<std::uint32_t>(save + 1),
                                {date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, 20, 0, 0});
        Keep(std::string(BackupFolder) + "/" + name, NothingPlayed(), day * dayLength + 20 * 3600);
        // The new file is written first and then named to the pruning. The day is passed in, not
        // taken from the clock, which lets four months go by within one test.
        backups::PruneBackups(folder, day, name);
    }
    ::close(folder);

    const std::vector<TVersion> list = versions::ListVersions();
    // Without any pruning there would be 41 files, the season and forty saves. Fewer proves that
    // the rule was at work, without which the season's survival would show nothing.
    ASSERT_LT(list.size(), 41u) << "the retention rule pruned nothing";
    const auto found = std::find_if(list.begin(), list.end(), [](const TVersion& version) {
        return version.Name == "seizoen-tot-20270615.dat";
    });
    ASSERT_NE(found, list.end());
    // The list runs from newest to oldest, so the last place is the oldest version.
    EXPECT_EQ(found, list.end() - 1) << "the oldest of all";
    EXPECT_EQ(found->Kind, EVersionKind::Season);
    ASSERT_TRUE(found->Readable);
    // Anna has a win and a draw, 3 + 1 = 4 points, padded to two places. The later saves hold no
    // games, so these points can only come from the season.
    const TRankingTable ranking = versions::RankingOf(found->LeagueRecord);
    EXPECT_EQ(ranking.RankName[1], "Anna");
    EXPECT_EQ(ranking.RankPoints[1], " 4");
}

// ---------------------------------------------------------------------------
// Restoring through the ordinary save

std::set<Bytes> EveryLeague() {
    // The league in the data file counts along with the versions. As a set of images it ignores
    // how often a league was kept, so a second backup of the same league changes nothing.
    std::set<Bytes> leagues{leaguetest::ReadBytes(DataFileName)};
    for (const TVersion& version : versions::ListVersions()) {
        if (version.Readable) {
            leagues.insert(ImageBytes(version.LeagueRecord));
        }
    }
    return leagues;
}

// The result refers into the given list. Callers that pass a fresh ListVersions() must use it
// within the same statement, because the list is gone after that.
const TVersion& Holding(const std::vector<TVersion>& list, const TLeagueRecord& record) {
    const auto found = std::find_if(list.begin(), list.end(), [&record](const TVersion& version) {
        return version.Readable && version.LeagueRecord == record;
    });
    if (found == list.end()) {
        throw std::runtime_error("no version holds that league");
    }
    return *found;
}

TEST_F(VersionsTest, RestoringBackAndForthKeepsEveryLeagueInvolved) {
    TLeague league;
    WriteBytes(DataFileName, ImageBytes(Seed(1)));
    OpenDataFile(league);
    LoadRecord(league);
    league.LeagueRecord = Seed(2);
    SaveRecord(league);
    league.LeagueRecord = Seed(3);
    SaveRecord(league);
    // Typed, not saved: restoring saves it first.
    league.LeagueRecord.SetName(1, "Getypt");
    const TLeagueRecord typed = league.LeagueRecord;
    // The test compares with this set for equality, so it fails both when a league is lost and
    // when one turns up that nobody saved.
    std::set<Bytes> involved{ImageBytes(Seed(1)), ImageBytes(Seed(2)), ImageBytes(Seed(3)),
                             ImageBytes(typed)};

    // The data file holds Seed(3) at this point. Saving the typed league replaces it, and writing
    // Seed(1) then replaces the typed one, so both must end up among the versions.
    versions::RestoreVersion(league, Holding(versions::ListVersions(), Seed(1)).LeagueRecord);
    EXPECT_EQ(leaguetest::ReadBytes(DataFileName), ImageBytes(Seed(1)));
    EXPECT_FALSE(league.HasUnsavedChanges());
    EXPECT_EQ(EveryLeague(), involved);

    // The one before it, then back again.
    versions::RestoreVersion(league, Holding(versions::ListVersions(), Seed(2)).LeagueRecord);
    EXPECT_EQ(leaguetest::ReadBytes(DataFileName), ImageBytes(Seed(2)));
    EXPECT_EQ(EveryLeague(), involved);
    // The league that was typed and never saved by hand can itself be restored, since the first
    // restore kept it.
    versions::RestoreVersion(league, Holding(versions::ListVersions(), typed).LeagueRecord);
    EXPECT_EQ(leaguetest::ReadBytes(DataFileName), ImageBytes(typed));
    EXPECT_EQ(EveryLeague(), involved);
    // The newest version is the league that the last restore replaced.
    EXPECT_EQ(versions::ListVersions().front().LeagueRecord, Seed(2));
}

TEST_F(VersionsTest, RestoringReplacesAFileThatCouldNotBeReadAndKeepsIt) {
    ASSERT_EQ(::mkdir(BackupFolder, 0700), 0);
    Keep(std::string(BackupFolder) + "/qordata-00000001-20261218-201300.dat", Seed(1),
         1'800'000'000);
    WriteBytes(DataFileName, Bytes(100, 7));
    TLeague league;
    OpenDataFile(league);
    // The file is too short to be read, so the league in memory did not come from it. Restoring
    // must work from this state too.
    EXPECT_THROW(LoadRecord(league), EIOError);
    ASSERT_FALSE(league.Storage.HoldsLeague);

    versions::RestoreVersion(league, versions::ListVersions().front().LeagueRecord);
    EXPECT_EQ(leaguetest::ReadBytes(DataFileName), ImageBytes(Seed(1)));
    // The files are read raw because a damaged one has no readable league: EveryLeague would pass
    // over it.
    std::set<Bytes> kept;
    for (const auto& entry : fs::directory_iterator(BackupFolder)) {
        kept.insert(leaguetest::ReadBytes(entry.path().string()));
    }
    EXPECT_TRUE(kept.contains(Bytes(100, 7))) << "the damaged file is kept as it was";
}

TEST_F(VersionsTest, ARestoreThatCannotSaveLeavesTheLeagueAsItWas) {
    WriteBytes(DataFileName, ImageBytes(Seed(1)));
    // The data file itself stays writable, so it is the backup that fails, and that alone must
    // stop the restore before the file is changed.
    ASSERT_EQ(::chmod(DataFileName, 0666), 0);
    // Neither the folder nor the state folder takes a file, so no backup can be kept.
    ASSERT_EQ(::chmod(".", 0555), 0);
    // The child has its own league in memory, so it reports as text both the error and whether
    // that league and HoldsLeague stayed as they were.
    const std::string outcome = leaguetest::RunInChild([] {
        TLeague league;
        OpenDataFile(league);
        LoadRecord(league);
        try {
            versions::RestoreVersion(league, Seed(2));
            return std::string("restored");
        } catch (const EIOError& error) {
            return std::string(error.what()) +
                   (league.LeagueRecord == Seed(1) && league.Storage.HoldsLeague ? ", as it was"
                                                                                 : ", changed");
        }
    });
    // Given back before the checks, because a folder without write permission would not let its
    // files be removed afterwards.
    ASSERT_EQ(::chmod(".", 0755), 0);
    EXPECT_EQ(outcome, "File access denied, as it was");
    EXPECT_EQ(leaguetest::ReadBytes(DataFileName), ImageBytes(Seed(1)));
}

} // namespace
