// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic backups: their names, which ones the retention rule keeps for a table of
// explicit names, in save order whatever the clock said; and what a save keeps beside the
// league: the old bytes with the league's owner, group, mode, ACL and modification time,
// readable and listable by nobody who may not read the league, whole or not at all when
// the saver is killed, another program's version where one came in between, nothing for a
// save that changes nothing or a first save, and a backup that cannot be written neither
// stops the save nor goes untold; backups in the user's state folder, apart for each
// league; seasons that "Wis alle uitslagen" ends, kept for good.
#include "LeagueFolder.h"
#include "backups.h"
#include "qordeclar.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;
using namespace qordeclar;
using leaguetest::BackupFolder;
using leaguetest::Bytes;
using leaguetest::ImageBytes;
using leaguetest::ReadBytes;
using leaguetest::WriteBytes;

// ---------------------------------------------------------------------------
// The retention rule, on explicit times

constexpr long Today = 20000; // a day number; the names below count back from it

// The civil date of day number `day` (days since 1970-01-01).
backups::TStamp StampOf(long day, int hour, int minute = 0, int second = 0) {
    // Howard Hinnant's civil_from_days.
    const long z = day + 719468;
    // Division in C++ rounds towards zero, so a negative z is first lowered by 146096 to land in
    // the era below; otherwise the day of the era would come out negative.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // Years are counted from 1 March here, which puts a leap day at the very end of the year,
    // where it shifts no other month.
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next civil year. Day
    // 20000 gives z 739468, era 5, day of era 8983, year of era 24, day of year 217 and mp 7,
    // which is 4 October 2024.
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    return backups::TStamp{y, m, d, hour, minute, second};
}

// A name of the kind kept before backups counted the saves: the time, and a suffix from 2
// for a later one in the same second.
std::string OldName(const backups::TStamp& s, int suffix) {
    char name[64];
    std::snprintf(name, sizeof name, "qordata-%04d%02d%02d-%02d%02d%02d", s.Year, s.Month, s.Day,
                  s.Hour, s.Minute, s.Second);
    // Suffixes 0 and 1 both give the plain name: the first backup of a second carries no number,
    // and the next one gets "-2".
    return name + (suffix >= 2 ? "-" + std::to_string(suffix) : std::string()) + ".dat";
}

// Builds an old-style name from an age in days instead of a date, so that the cases read as ages.
// Backup(0, 9, 0, 0, 2) is "qordata-20241004-090000-2.dat", because Today is day 20000.
std::string Backup(long daysAgo, int hour, int minute = 0, int second = 0, int suffix = 0) {
    return OldName(StampOf(Today - daysAgo, hour, minute, second), suffix);
}

// A backup of the save numbered `sequence`, made when the clock said `daysAgo`.
std::string Saved(std::uint32_t sequence, long daysAgo, int hour = 20) {
    // A negative age is a clock that runs ahead: -2000 gives day 22000.
    return backups::BackupName(sequence, StampOf(Today - daysAgo, hour));
}

// Saves `first` to `last` (inclusive), all made when the clock said `daysAgo`.
std::vector<std::string> SavesOn(std::uint32_t first, std::uint32_t last, long daysAgo) {
    std::vector<std::string> names;
    for (std::uint32_t k = first; k <= last; ++k) {
        // The hour runs from 8 to 19 and wraps, so within one call the times do not follow the
        // numbers: save 11 is stamped 19:00 and save 12 08:00. A rule that sorted by the clock
        // would pick other names than one that sorts by sequence.
        names.push_back(Saved(k, daysAgo, 8 + static_cast<int>(k % 12)));
    }
    return names;
}

// One listing of a backup folder and exactly the names that the rule must give up from it. The
// order within Removed does not matter, since the test sorts both sides.
struct RetentionCase {
    const char* Name;
    std::vector<std::string> Present;
    std::vector<std::string> Removed;
    // GoogleTest finds this by argument lookup and prints the case's name in a failure instead of
    // the raw bytes of the struct.
    friend void PrintTo(const RetentionCase& c, std::ostream* out) { *out << c.Name; }
};

// `count` backups today, one a minute from 10:00 on.
std::vector<std::string> OnToday(int count) {
    std::vector<std::string> names;
    for (int k = 0; k < count; ++k) {
        // The division carries full hours, so a count above 60 still gives valid times: k = 34 is
        // 10:34 and k = 60 would be 11:00.
        names.push_back(Backup(0, 10 + k / 60, k % 60));
    }
    return names;
}

// The first list is taken by value, so the caller's own list stays as it was while this copy
// grows.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<RetentionCase> RetentionCases() {
    // One backup for each of the days 1 to 40 ago. Behind thirty backups of today none of them is
    // among the newest thirty, so only the rule of one per day can keep them.
    std::vector<std::string> days40;
    for (int d = 1; d <= 40; ++d) {
        days40.push_back(Backup(d, 20));
    }
    // The plain name and the suffixes 2 to 31 make 31 backups of one second, one more than the
    // thirty that stay. The plain one is the oldest of them and has to go.
    std::vector<std::string> sameSecond{Backup(0, 9, 0, 0)};
    for (int s = 2; s <= 31; ++s) {
        sameSecond.push_back(Backup(0, 9, 0, 0, s));
    }
    // Many cases fill the newest thirty with other backups, so that the names under test depend on
    // the rule for days. Ages 0 to 89 are the ninety days, so 89 stays and 90 goes. Where saves 1
    // and 2 fall on one day, save 2 at 07:00 outlives save 1 at 23:00, because the sequence
    // decides what is newest. In both clock cases saves 5 to 34 are the newest thirty, and saves 1
    // to 4 share their day with the newer save 31, so the rule for days does not rescue them.
    return {
        {"FewerThanThirtyAllStayHoweverOld", {Backup(400, 8), Backup(200, 8), Backup(100, 8)}, {}},
        {"ThirtyFiveTodayTheOldestFiveGo",
         OnToday(35),
         {Backup(0, 10, 0), Backup(0, 10, 1), Backup(0, 10, 2), Backup(0, 10, 3),
          Backup(0, 10, 4)}},
        {"NewestOfEachOfTheLastNinetyDaysStays", Joined(OnToday(30), days40), {}},
        {"DayEightyNineStaysDayNinetyGoes",
         Joined(OnToday(30), {Backup(89, 12), Backup(90, 12), Backup(91, 12)}),
         {Backup(90, 12), Backup(91, 12)}},
        {"OnlyTheNewestOfAnOlderDayStays",
         Joined(OnToday(30), {Backup(1, 8), Backup(1, 21, 30), Backup(1, 21, 29, 59)}),
         {Backup(1, 8), Backup(1, 21, 29, 59)}},
        {"ALaterOneInTheSameSecondIsNewer", sameSecond, {Backup(0, 9, 0, 0)}},
        {"OtherNamesAreNeverRemoved",
         Joined(OnToday(31), {"notes.txt", "qordata-2026.dat", "qordata-20260101-120000-1.dat",
                              "qordata-20260101-120000.dat.tmp", "seizoen-tot-20200101.dat",
                              "seizoen-tot-20200101-2.dat", "qordata-00000000-20200101-120000.dat",
                              ".qordata-backup.Ab3dEf7hIj9k.tmp"}),
         {Backup(0, 10, 0)}},
        // Saves 1 to 31 made with the clock years ahead, then 32 to 34 with the clock set
        // right: the newest 30 in save order stay, the three of today among them.
        {"ClockSetForwardThenBackKeepsTheLastSaves",
         Joined(SavesOn(1, 31, -2000), SavesOn(32, 34, 0)), SavesOn(1, 4, -2000)},
        // The clock set back years: its saves are the newest all the same.
        {"ClockSetBackKeepsTheLastSaves", Joined(SavesOn(1, 31, 0), SavesOn(32, 34, 2000)),
         SavesOn(1, 4, 0)},
        {"BeyondTheNewestThirtyTheNewestInSaveOrderOfEachDayStays",
         Joined({Saved(1, 5, 23), Saved(2, 5, 7), Saved(3, 6, 12)}, SavesOn(4, 33, 0)),
         {Saved(1, 5, 23)}},
        // Names from before the sequence count as saved before every numbered one.
        {"OldNamesAreOlderThanNumberedOnes",
         Joined({Backup(0, 23, 0), Backup(0, 23, 1), Backup(0, 23, 1, 0, 2)}, SavesOn(1, 30, 1)),
         {Backup(0, 23, 0), Backup(0, 23, 1)}},
    };
}

class RetentionTest : public ::testing::TestWithParam<RetentionCase> {};

TEST_P(RetentionTest, RemovesExactlyWhatTheRuleDoesNotKeep) {
    const RetentionCase& c = GetParam();
    // The rule gets plain names and a day number, so neither the disk nor the clock of the machine
    // has a say in the outcome.
    std::vector<std::string> removed = backups::BackupsToRemove(c.Present, Today);
    std::vector<std::string> expected = c.Removed;
    std::sort(removed.begin(), removed.end());
    std::sort(expected.begin(), expected.end());
    // Equality catches both errors: a backup removed that should stay, and one left that should
    // go.
    EXPECT_EQ(removed, expected);
}

INSTANTIATE_TEST_SUITE_P(Backups, RetentionTest, ::testing::ValuesIn(RetentionCases()),
                         [](const ::testing::TestParamInfo<RetentionCase>& info) {
                             // The name becomes part of the test's own name, so a case may use
                             // only letters, digits and underscores, and no two cases may share
                             // one.
                             return info.param.Name;
                         });

TEST(BackupNameTest, SpellsTheSequenceAndTheLocalTime) {
    // The sequence is padded to eight digits, so numbered names sorted as text stand in save order
    // too.
    EXPECT_EQ(backups::BackupName(42, {2026, 12, 18, 20, 15, 2}),
              "qordata-00000042-20261218-201502.dat");
    // The first season that ends on a day has no number in its name; later ones on that day carry
    // theirs, as the "-3" below shows.
    EXPECT_EQ(backups::SeasonName({2027, 6, 15}, 1), "seizoen-tot-20270615.dat");
    EXPECT_EQ(backups::SeasonName({2027, 6, 15}, 3), "seizoen-tot-20270615-3.dat");
    EXPECT_EQ(backups::DaysFromCivil(1970, 1, 1), 0);
    // From 19 September to 18 December is 11 + 31 + 30 + 18 = 90 days, across three ends of a
    // month.
    EXPECT_EQ(backups::DaysFromCivil(2026, 12, 18) - backups::DaysFromCivil(2026, 9, 19), 90);
}

// A file name and what parsing it must yield. For a name that is not valid the other fields keep
// their zeros and are not compared; for a valid one a Sequence of 0 marks the old style without a
// number.
struct NameCase {
    const char* Name;
    bool Valid;
    std::uint32_t Sequence = 0;
    int Date = 0, Time = 0, Suffix = 0; // YYYYMMDD, HHMMSS
};

class ParseBackupNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ParseBackupNameTest, ReadsTheSequenceTheStampAndTheSuffix) {
    const NameCase& c = GetParam();
    const auto parsed = backups::ParseBackupName(c.Name);
    // Compares the verdict first, so that a refused name that ought to be accepted fails here
    // instead of skipping the checks below.
    ASSERT_EQ(parsed.has_value(), c.Valid);
    if (parsed) {
        const backups::TStamp& s = parsed->Stamp;
        EXPECT_EQ(parsed->Sequence, c.Sequence);
        // Packs the date into one number to compare with the table: 2026, 12 and 18 become
        // 20261218. The time below is packed the same way.
        EXPECT_EQ(s.Year * 10000 + s.Month * 100 + s.Day, c.Date);
        EXPECT_EQ(s.Hour * 10000 + s.Minute * 100 + s.Second, c.Time);
        EXPECT_EQ(parsed->Suffix, c.Suffix);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Backups, ParseBackupNameTest,
    ::testing::Values(NameCase{"qordata-00000042-20261218-201502.dat", true, 42, 20261218, 201502},
                      NameCase{"qordata-20261218-201502.dat", true, 0, 20261218, 201502},
                      NameCase{"qordata-20261218-201502-17.dat", true, 0, 20261218, 201502, 17},
                      NameCase{"qordata-00000042-20261218-201502-2.dat", false},
                      NameCase{"qordata-00000000-20261218-201502.dat", false},
                      NameCase{"qordata-0000004-20261218-201502.dat", false},
                      NameCase{"qordata-20261218-201502-1.dat", false},
                      NameCase{"seizoen-tot-20261218.dat", false},
                      NameCase{".qordata-backup.Ab3dEf7hIj9k.tmp", false}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
        // The file names hold dashes and dots, which a test name may not, so each of those becomes
        // an underscore. New cases must still differ after that change.
        std::string name;
        for (const char c : std::string(info.param.Name)) {
            // The cast matters because isalnum is undefined for a negative value, and a plain char
            // may be signed.
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST(BackupNameTest, SaveOrderIsTheSequenceThenTheTimeOfOldNames) {
    // Both names are dereferenced without a check, so only names that ParseBackupName accepts may
    // be passed in.
    const auto order = [](const std::string& a, const std::string& b) {
        return backups::InSaveOrder(*backups::ParseBackupName(a), *backups::ParseBackupName(b));
    };
    // The sequence outranks the clock: save 1 stamped 2031 comes before save 2 stamped 2026.
    EXPECT_TRUE(
        order("qordata-00000001-20310601-200000.dat", "qordata-00000002-20261218-100000.dat"));
    EXPECT_FALSE(
        order("qordata-00000002-20261218-100000.dat", "qordata-00000001-20310601-200000.dat"));
    // An old name comes before a numbered one even when its stamp is eleven years later.
    EXPECT_TRUE(order("qordata-20311218-100000.dat", "qordata-00000001-20200101-000000.dat"));
    // Suffixes compare as numbers. As text "-10" would sort before "-9", and the wrong backup
    // would count as the newest.
    EXPECT_TRUE(order("qordata-20261218-100000-9.dat", "qordata-20261218-100000-10.dat"));
    EXPECT_TRUE(order("qordata-20261218-100000.dat", "qordata-20261218-100000-2.dat"));
    EXPECT_TRUE(order("qordata-20261217-235959.dat", "qordata-20261218-000000.dat"));
    // A name does not come before itself. Sorting with std::sort needs such a strict order.
    EXPECT_FALSE(order("qordata-20261218-100000.dat", "qordata-20261218-100000.dat"));
}

TEST(BackupNameTest, SeasonNamesReadBack) {
    const auto first = backups::ParseSeasonName("seizoen-tot-20270615.dat");
    ASSERT_TRUE(first);
    EXPECT_EQ(std::make_tuple(first->Day.Year, first->Day.Month, first->Day.Day, first->Number),
              std::make_tuple(2027, 6, 15, 1));
    const auto third = backups::ParseSeasonName("seizoen-tot-20270615-3.dat");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->Number, 3);
    // A suffix of 1 is refused, as the first season of a day is written without one; so each
    // season has a single spelling.
    EXPECT_FALSE(backups::ParseSeasonName("seizoen-tot-20270615-1.dat"));
    EXPECT_FALSE(backups::ParseSeasonName("qordata-20270615-120000.dat"));
}

// ---------------------------------------------------------------------------
// Backups kept by real saves

using BackupTest = leaguetest::LeagueFolder;

// Lists whatever the backup folder holds, seasons and temporary files included, and gives an empty
// list when there is no folder. The names are sorted because a directory is read in no particular
// order.
std::vector<std::string> BackupNames() {
    std::vector<std::string> names;
    if (fs::is_directory(BackupFolder)) {
        for (const auto& entry : fs::directory_iterator(BackupFolder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// With no backup, or with more than one, the result is empty, so a comparison with a league's
// image fails instead of reading some arbitrary file.
Bytes OnlyBackup() {
    const std::vector<std::string> names = BackupNames();
    return names.size() == 1 ? ReadBytes(std::string(BackupFolder) + "/" + names.front()) : Bytes{};
}

// Puts the league of this seed on disk before opening and loading it. The next save that changes
// the record therefore has an old file to keep, and that file holds this seed's image unless the
// test replaces it.
void LoadLeague(TLeague& league, int seed) {
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(seed)));
    OpenDataFile(league);
    LoadRecord(league);
}

TEST_F(BackupTest, SaveKeepsTheOldImageWithTheLeaguesOwnerGroupAndMode) {
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    // Neither 0600 nor 0644, the usual modes of a new file, so a backup that merely got a default
    // mode would be noticed.
    ASSERT_EQ(::chmod(DataFileName, 0640), 0);
    leaguetest::HandToUnprivileged(DataFileName);
    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    league.LeagueRecord = PatternedLeague(2);
    SaveRecord(league);

    const std::vector<std::string> names = BackupNames();
    ASSERT_EQ(names.size(), 1u);
    // The folder did not exist before this save, so numbering starts at 1. The time is matched by
    // shape only, as the test does not set the clock.
    EXPECT_TRUE(std::regex_match(names.front(), std::regex(R"(qordata-00000001-\d{8}-\d{6}\.dat)")))
        << names.front();
    const std::string path = std::string(BackupFolder) + "/" + names.front();
    EXPECT_EQ(ReadBytes(path), ImageBytes(PatternedLeague(1)));
    struct stat backup {
    }, saved{};
    ASSERT_EQ(::stat(path.c_str(), &backup), 0);
    ASSERT_EQ(::stat(DataFileName, &saved), 0);
    // The mask drops the bits for the file type and keeps the permissions along with the set-id
    // and sticky bits.
    EXPECT_EQ(backup.st_mode & 07777, 0640u);
    EXPECT_EQ(backup.st_uid, saved.st_uid);
    EXPECT_EQ(backup.st_gid, saved.st_gid);
    // A hard link would share the league's inode, so a later write in place would change the old
    // bytes in the backup as well.
    EXPECT_EQ(backup.st_nlink, 1u) << "a copy, never a hard link";
    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(PatternedLeague(2)));
}

TEST_F(BackupTest, AnotherProgramsVersionIsTheOneKept) {
    TLeague league;
    LoadLeague(league, 1);
    WriteBytes("other.dat", ImageBytes(PatternedLeague(7)));
    // The rename puts a different file under the league's name after it was opened and loaded. The
    // backup must hold what the save replaces, league 7, and not league 1, which this program had
    // read.
    fs::rename("other.dat", DataFileName);
    league.LeagueRecord = PatternedLeague(2);
    SaveRecord(league);
    EXPECT_EQ(OnlyBackup(), ImageBytes(PatternedLeague(7)));
}

TEST_F(BackupTest, ASaveThatChangesNothingAndAFirstSaveKeepNone) {
    TLeague league;
    OpenDataFile(league); // the first start: a new league
    EXPECT_FALSE(fs::exists(BackupFolder));
    LoadRecord(league);
    // Both saves write the record just as it was loaded. Not even the folder may appear, which
    // shows that nothing was kept and then removed again.
    SaveRecord(league);
    SaveRecord(league);
    EXPECT_FALSE(fs::exists(BackupFolder));
}

TEST_F(BackupTest, EverySaveThatChangesTheFileKeepsOneMore) {
    TLeague league;
    LoadLeague(league, 1);
    // Each save keeps the league it replaces: writing 2, 3 and 4 leaves 1, 2 and 3 as backups,
    // while league 4 stands only in the data file.
    for (int seed = 2; seed <= 4; ++seed) {
        league.LeagueRecord = PatternedLeague(seed);
        SaveRecord(league);
    }
    const std::vector<std::string> names = BackupNames();
    ASSERT_EQ(names.size(), 3u);
    // Three files and three different contents together prove that each old league was kept
    // exactly once.
    std::set<Bytes> kept;
    for (const std::string& name : names) {
        kept.insert(ReadBytes(std::string(BackupFolder) + "/" + name));
    }
    EXPECT_EQ(kept, (std::set<Bytes>{ImageBytes(PatternedLeague(1)), ImageBytes(PatternedLeague(2)),
                                     ImageBytes(PatternedLeague(3))}));
}

TEST_F(BackupTest, TheNextSavePrunesWhatTheRuleDoesNotKeep) {
    ASSERT_EQ(::mkdir(BackupFolder, 0700), 0);
    // Forty backups from long ago, one a day.
    for (int d = 0; d < 40; ++d) {
        // The days run from 1 to 28 March, and from d = 28 on they start again a minute later: d =
        // 39 is 12 March at 12:01. That gives forty different valid names.
        WriteBytes(std::string(BackupFolder) + "/" +
                       OldName({2020, 3, 1 + d % 28, 12, d / 28, 0}, 0),
                   Bytes(10, 1));
    }
    TLeague league;
    LoadLeague(league, 1);
    league.LeagueRecord = PatternedLeague(2);
    SaveRecord(league);
    // The new backup makes forty-one. The old ones lie far outside the ninety days, so no day adds
    // one to the newest KeptNewest.
    EXPECT_EQ(BackupNames().size(), backups::KeptNewest);
}

TEST_F(BackupTest, ABackupInASecondFullOfOthersIsTheNewestAndStays) {
    // Forty backups in each of the last seconds, as quick saves leave them.
    ASSERT_EQ(::mkdir(BackupFolder, 0700), 0);
    // Five seconds are filled, not just the current one, so that the save still meets a crowded
    // second or comes right after one.
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now - 4; t <= now; ++t) {
        std::tm local{};
        ::localtime_r(&t, &local);
        // The names carry local time, and std::tm counts years from 1900 and months from 0.
        const backups::TStamp stamp{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                    local.tm_hour,        local.tm_min,     local.tm_sec};
        // The step goes from 0 straight to 2, because a suffix of 1 is not a valid name. That
        // leaves 0 and 2 to 40, forty names for each second.
        for (int suffix = 0; suffix <= 40; suffix == 0 ? suffix = 2 : ++suffix) {
            WriteBytes(std::string(BackupFolder) + "/" + OldName(stamp, suffix), Bytes(10, 1));
        }
    }
    TLeague league;
    LoadLeague(league, 1);
    league.LeagueRecord = PatternedLeague(2);
    SaveRecord(league);
    int holding = 0;
    for (const std::string& name : BackupNames()) {
        // The fillers are ten bytes long, so only the backup of the real save can equal the
        // league's image. Each match adds one.
        holding +=
            ReadBytes(std::string(BackupFolder) + "/" + name) == ImageBytes(PatternedLeague(1));
    }
    // Had the new backup been ranked by its time among the old names of the same second, the
    // pruning could have removed it at once. Its sequence number puts it after all of them.
    EXPECT_EQ(holding, 1);
    EXPECT_EQ(BackupNames().size(), backups::KeptNewest);
}

// A way to spoil the place of the backup folder. Make runs with the league's folder as the current
// directory, and being a plain function pointer it takes only lambdas that capture nothing.
struct BadBackupFolder {
    const char* Name;
    bool NeedsRoot;
    void (*Make)();
    friend void PrintTo(const BadBackupFolder& c, std::ostream* out) { *out << c.Name; }
};

class BadBackupFolderTest : public leaguetest::LeagueFolder,
                            public ::testing::WithParamInterface<BadBackupFolder> {};

TEST_P(BadBackupFolderTest, SaveGoesOnAndSaysOnceThatNoBackupWasKept) {
    const BadBackupFolder& c = GetParam();
    if (c.NeedsRoot && !leaguetest::RunningAsRoot()) {
        GTEST_SKIP() << "needs root to give the folder to another user";
    }
    // The target for the case with a link. It is made in every case, so that the check at the end
    // can run without asking which case this is.
    fs::create_directory("elsewhere");
    c.Make();
    TLeague league;
    std::vector<std::string> told;
    // Collects the messages and is set before the first save, so that none is missed.
    league.Storage.BackupFailed = [&](const std::string& message) { told.push_back(message); };
    LoadLeague(league, 1);
    league.LeagueRecord = PatternedLeague(2);
    EXPECT_NO_THROW(SaveRecord(league));
    // A second save that also changes the league meets the same bad folder; it must go through as
    // well, but without a second message.
    league.LeagueRecord = PatternedLeague(3);
    EXPECT_NO_THROW(SaveRecord(league));

    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(PatternedLeague(3)));
    ASSERT_EQ(told.size(), 1u) << "once per run";
    // The three causes differ, yet the user reads the same text for each.
    EXPECT_EQ(told.front(),
              "Er kon geen reservekopie van de competitie bewaard worden: File access denied");
    EXPECT_TRUE(fs::is_empty("elsewhere")) << "nothing written where a link led";
}

INSTANTIATE_TEST_SUITE_P(
    Backups, BadBackupFolderTest,
    ::testing::Values(
        BadBackupFolder{"ALinkToAFolder", false,
                        [] { fs::create_directory_symlink("elsewhere", BackupFolder); }},
        BadBackupFolder{"AnotherUsersFolder", true,
                        [] {
                            // Root is not held back by permissions, so what makes this folder
                            // unfit can only be that it belongs to another user.
                            ASSERT_EQ(::mkdir(BackupFolder, 0777), 0);
                            ASSERT_EQ(::chown(BackupFolder, leaguetest::Unprivileged,
                                              leaguetest::Unprivileged),
                                      0);
                        }},
        BadBackupFolder{"AFileInItsPlace", false, [] { WriteBytes(BackupFolder, Bytes(3, 3)); }}),
    [](const ::testing::TestParamInfo<BadBackupFolder>& info) { return info.param.Name; });

// ---------------------------------------------------------------------------
// Backups in the user's state folder, for leagues whose own folder takes no file

// The backups kept for the league in `folder` (an absolute path) below `state`, and
// how many of them hold `bytes`.
std::pair<std::size_t, std::size_t> StateBackups(const std::string& state,
                                                 const std::string& folder, const Bytes& bytes) {
    // The strings are joined before they become a path. The folder is absolute, and the / operator
    // of fs::path would throw away everything in front of it. State "/t/state" and folder
    // "/t/club" give "/t/state/velkor/backups/t/club".
    const fs::path kept = fs::path(state + "/velkor/backups" + folder);
    std::size_t all = 0, holding = 0;
    if (fs::is_directory(kept)) {
        for (const auto& entry : fs::directory_iterator(kept)) {
            ++all;
            holding += ReadBytes(entry.path().string()) == bytes;
        }
    }
    // Both counts are 0 when the folder does not exist, so a missing folder fails a comparison and
    // does not throw.
    return {all, holding};
}

// One league's many saves never prune another league's backups: the state folder keeps
// each league's apart, under its folder's own path.
TEST_F(BackupTest, TheStateFolderKeepsEachLeaguesBackupsApart) {
    const std::string state = fs::current_path().string() + "/state";
    const std::string club = fs::current_path().string() + "/club";
    const std::string home = fs::current_path().string() + "/home";
    fs::create_directory(club);
    fs::create_directory(home);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    // Both leagues below are kept with this one descriptor, so only the bytes and the folder tell
    // them apart.
    const int league = ::open(DataFileName, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(league, 0);
    const Bytes clubs = ImageBytes(PatternedLeague(2)), own = ImageBytes(PatternedLeague(3));
    // Works from inside the league's folder, and the caller has to return to the test's own folder
    // afterwards. The assertion leaves just this lambda, so a failure is recorded but does not end
    // the test there.
    const auto keep = [&](const std::string& folder, const Bytes& bytes, int times) {
        fs::current_path(folder);
        for (int i = 0; i < times; ++i) {
            ASSERT_EQ(backups::KeepBackupInStateFolder(bytes, league, folder).Error, 0);
        }
    };
    keep(club, clubs, 3);
    // Ten more than the rule keeps, all made in one run, so this league must prune. The three
    // backups of the club, made earlier, would be the first to go if both shared a folder.
    keep(home, own, static_cast<int>(backups::KeptNewest) + 10);
    fs::current_path(Folder);
    ::unsetenv("XDG_STATE_HOME");
    ::close(league);

    // The first number counts the files and the second those with this league's bytes; when they
    // are equal, no file of the other league strayed in.
    EXPECT_EQ(StateBackups(state, club, clubs), std::make_pair(std::size_t{3}, std::size_t{3}));
    EXPECT_EQ(StateBackups(state, home, own),
              std::make_pair(backups::KeptNewest, backups::KeptNewest));
    struct stat folder {};
    ASSERT_EQ(::stat((state + "/velkor/backups" + club).c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u) << "the user's own, private";
}

// A league folder whose backup folder takes no file keeps the season in the user's state
// folder, as it keeps the backups.
TEST_F(BackupTest, ASeasonGoesToTheStateFolderWhereTheBackupFolderTakesNone) {
    const std::string state = fs::current_path().string() + "/state";
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    // A plain file of three bytes holds the name of the backup folder, so no folder can be made
    // there.
    WriteBytes(BackupFolder, Bytes(3, 3));
    TLeague league;
    LoadLeague(league, 1);
    ClearResults(league);
    ::unsetenv("XDG_STATE_HOME");

    std::vector<std::string> seasons;
    for (const auto& entry : fs::directory_iterator(state + "/velkor/backups" + Folder)) {
        const std::string name = entry.path().filename().string();
        // Only season names are counted, so an ordinary backup kept in the same folder would not
        // disturb the test.
        if (backups::ParseSeasonName(name)) {
            seasons.push_back(name);
            EXPECT_EQ(ReadBytes(entry.path().string()), ImageBytes(PatternedLeague(1)));
        }
    }
    EXPECT_EQ(seasons.size(), 1u);
    // The file in the way is the user's own and must come through unchanged, not be replaced by a
    // folder.
    EXPECT_EQ(ReadBytes(BackupFolder), Bytes(3, 3));
}

// ---------------------------------------------------------------------------
// Who may read a backup, and list the folder that holds it

// The output of a shell command, "" when it fails.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        // A line longer than the buffer arrives in pieces, and appending them joins it again.
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            text += buffer;
        }
        // Any status but success discards the text already read. A caller that wants the output of
        // a failing command must end the line with one that succeeds, such as "echo $?".
        if (::pclose(pipe) != 0) {
            return {};
        }
    }
    return text;
}

// Whether `command` succeeds as the user and group `id` with no other groups.
bool Succeeds(unsigned id, const std::string& command) {
    // The command is put between single quotes for the inner shell, so it may not contain one
    // itself.
    const std::string line = "setpriv --reuid=" + std::to_string(id) +
                             " --regid=" + std::to_string(id) + " --clear-groups sh -c '" +
                             command + "' >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// A member of the league's group (65534), and a friend outside it (65533).
constexpr unsigned Member = leaguetest::Unprivileged;
// The ACL texts in the cases below spell this number out as 65533, so they must change along with
// it.
constexpr unsigned Friend = leaguetest::Unprivileged - 1;

// The two flags say who may read the league itself. The test expects the same answer for the
// backup and for the listing of its folder.
struct ReaderCase {
    const char* Name;
    mode_t Mode;
    const char* Acl; // setfacl -m's argument, or none
    bool MemberReads, FriendReads;
    friend void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.Name; }
};

class BackupReaderTest : public leaguetest::LeagueFolder,
                         public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(BackupReaderTest, NobodyReadsABackupOrListsItsFolderWhoMayNotReadTheLeague) {
    const ReaderCase& c = GetParam();
    if (!leaguetest::RunningAsRoot() || !leaguetest::Have("setfacl") ||
        !leaguetest::Have("setpriv")) {
        GTEST_SKIP() << "needs root, setfacl and setpriv: other users read";
    }
    // Other users have to be able to pass through the league's folder; without this their reads
    // could fail for a reason that has nothing to do with the case.
    ASSERT_EQ(::chmod(".", 0755), 0);
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    ASSERT_EQ(::chown(DataFileName, 0, Member), 0);
    ASSERT_EQ(::chmod(DataFileName, c.Mode), 0);
    if (c.Acl != nullptr) {
        // This comes after the chmod, because on a file with an ACL chmod rewrites the mask entry
        // and so changes what the named users may do.
        ASSERT_EQ(std::system(("setfacl -m " + std::string(c.Acl) + " qordata.dat").c_str()), 0);
    }
    TLeague league;
    LoadLeague(league, 1);
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    league.LeagueRecord = PatternedLeague(2);
    SaveRecord(league);

    const std::vector<std::string> names = BackupNames();
    ASSERT_EQ(names.size(), 1u);
    const std::string backup = std::string(BackupFolder) + "/" + names.front();
    EXPECT_EQ(ReadBytes(backup), ImageBytes(PatternedLeague(1)));
    for (const auto& [reader, reads] :
         {std::pair{Member, c.MemberReads}, {Friend, c.FriendReads}}) {
        // Checks the league first: if the file itself does not behave as the table says, the
        // answers for the backup would prove nothing.
        ASSERT_EQ(Succeeds(reader, "cat qordata.dat"), reads) << "the case itself, user " << reader;
        EXPECT_EQ(Succeeds(reader, "cat " + backup), reads) << "user " << reader;
        EXPECT_EQ(Succeeds(reader, "ls qordata-backups"), reads) << "user " << reader;
    }
    if (c.Acl != nullptr) {
        // With -c getfacl leaves out the header that names the file, so only the entries are
        // compared. This also shows a difference that the two readers above would not notice.
        EXPECT_EQ(Output("getfacl -cp " + backup), Output("getfacl -cp qordata.dat"));
    }
}

// In AclShutsTheGroupOut the group entry gives nothing, while the mask, shown as the mode's group
// bits, stays rw for the named user. The file still looks like 0660, so a backup that copied just
// the mode would let the member in and keep the friend out.
INSTANTIATE_TEST_SUITE_P(
    Backups, BackupReaderTest,
    ::testing::Values(ReaderCase{"AclShutsTheGroupOut", 0660, "u:65533:rw,g::---,o::---", false,
                                 true},
                      ReaderCase{"AclNamesAGroup", 0640, "g:65533:r", true, true},
                      ReaderCase{"GroupMayRead", 0640, nullptr, true, false},
                      ReaderCase{"AllMayRead", 0644, nullptr, true, true},
                      ReaderCase{"OwnerAlone", 0600, nullptr, false, false}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.Name; });

TEST_F(BackupTest, ABackupHasTheModificationTimeOfTheSaveThatWroteItsLeague) {
    TLeague league;
    LoadLeague(league, 1);
    // The first entry is the access time, the second the modification time. The nanoseconds are
    // not zero, so a copy in whole seconds would fail.
    const struct timespec written[2] = {{1767000000, 0}, {1767225600, 123456789}};
    // Set after loading, which writes the file, and before the save, which has to read this time
    // from the old league.
    ASSERT_EQ(::utimensat(AT_FDCWD, DataFileName, written, 0), 0);
    league.LeagueRecord = PatternedLeague(2);
    SaveRecord(league);
    const std::vector<std::string> names = BackupNames();
    ASSERT_EQ(names.size(), 1u);
    struct stat backup {};
    ASSERT_EQ(::stat((std::string(BackupFolder) + "/" + names.front()).c_str(), &backup), 0);
    EXPECT_EQ(backup.st_mtim.tv_sec, written[1].tv_sec);
    EXPECT_EQ(backup.st_mtim.tv_nsec, written[1].tv_nsec);
}

// ---------------------------------------------------------------------------
// Savers in processes of their own: killed while they keep a backup, under a clock set
// forward or back, ending seasons

int RunSaver(const std::string& arguments, const std::string& prefix = {}) {
    // The prefix goes in front of the program in the shell line, so it can be settings for the
    // environment or a tracer. The result is the raw status of system(): 0 means success, and a
    // saver that was killed gives something else.
    return std::system(
        (prefix + " " + LEAGUE_SAVER + " " + arguments + " >/dev/null 2>&1").c_str());
}

// Names a system call and which occurrence of it brings the kill signal, counted from 1 within one
// run of the saver.
struct KillCase {
    const char* Call;
    int When;
    friend void PrintTo(const KillCase& c, std::ostream* out) { *out << c.Call << c.When; }
};

class BackupKillTest : public leaguetest::LeagueFolder,
                       public ::testing::WithParamInterface<KillCase> {};

TEST_P(BackupKillTest, ABackupAppearsWholeOrNotAtAll) {
    if (leaguetest::Sanitized || !leaguetest::CanTrace()) {
        GTEST_SKIP() << "needs strace, which does not mix with the sanitizers' own tracing";
    }
    const KillCase& c = GetParam();
    const Bytes old = ImageBytes(PatternedLeague(1));
    WriteBytes(DataFileName, old);
    // A second link sends the save down the in-place path, which relies on its backup.
    fs::create_hard_link(DataFileName, "second");
    // The folder is there beforehand, so the saver is interrupted while keeping a backup and not
    // while making the folder.
    ASSERT_EQ(::mkdir(BackupFolder, 0700), 0);
    // Only the named call is traced, and strace sends SIGKILL at its given occurrence. strace ends
    // the way its child ended, so the status below tells whether the kill happened.
    const std::string inject = "strace -qq -o /dev/null -e trace=" + std::string(c.Call) +
                               " -e inject=" + c.Call +
                               ":signal=KILL:when=" + std::to_string(c.When);
    EXPECT_NE(RunSaver("once 2", inject), 0) << "the saver was not killed";
    EXPECT_EQ(ReadBytes(DataFileName), old) << "killed before the league was written";
    for (const std::string& name : BackupNames()) {
        // A half-written file may remain under another name. The promise concerns the names that
        // count as backups: any of those must hold the whole old league.
        if (backups::ParseBackupName(name)) {
            EXPECT_EQ(ReadBytes(std::string(BackupFolder) + "/" + name), old) << name;
        }
    }
    // The next save cleans up what the killed one left.
    ASSERT_EQ(RunSaver("once 3"), 0);
    std::size_t holdingOld = 0;
    for (const std::string& name : BackupNames()) {
        // After an undisturbed save every entry must be a proper backup, so the temporary file of
        // the killed saver has to be gone.
        ASSERT_TRUE(backups::ParseBackupName(name)) << "left over: " << name;
        holdingOld += ReadBytes(std::string(BackupFolder) + "/" + name) == old;
    }
    // There may be two: the killed save may already have given its backup the final name, and the
    // next save replaces the same old league and keeps it again.
    EXPECT_GE(holdingOld, 1u);
    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(PatternedLeague(3)));
}

INSTANTIATE_TEST_SUITE_P(Backups, BackupKillTest,
                         ::testing::Values(KillCase{"pwrite64", 1}, KillCase{"utimensat", 1},
                                           KillCase{"fsync", 1}, KillCase{"renameat2", 1}),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                             return std::string(info.param.Call) + std::to_string(info.param.When);
                         });

// The whole new league went into the file, but cutting it to size, flushing it or
// flushing its folder after the rename failed: the error says that the file holds the new
// league, and which backup holds the old.
struct FlushCase {
    // Describes one failing call. InPlace gives the league a second hard link, so that the save
    // writes into the existing file instead of renaming a new one over it.
    const char* Name;
    bool InPlace;
    const char* Call;
    int When; // the how-manieth call of its kind fails
    friend void PrintTo(const FlushCase& c, std::ostream* out) { *out << c.Name; }
};

class UnflushedSaveTest : public leaguetest::LeagueFolder,
                          public ::testing::WithParamInterface<FlushCase> {};

TEST_P(UnflushedSaveTest, TheErrorSaysTheFileHoldsTheNewLeagueAndNamesTheBackup) {
    if (leaguetest::Sanitized || !leaguetest::CanTrace()) {
        GTEST_SKIP() << "needs strace, which does not mix with the sanitizers' own tracing";
    }
    const FlushCase& c = GetParam();
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    if (c.InPlace) {
        fs::create_hard_link(DataFileName, "second");
    }
    ASSERT_EQ(::mkdir(BackupFolder, 0700), 0);
    // Here strace makes the chosen call return EIO without carrying it out, and the saver runs on
    // to report it.
    const std::string inject = "strace -qq -o /dev/null -e trace=" + std::string(c.Call) +
                               " -e inject=" + c.Call + ":error=EIO:when=" + std::to_string(c.When);
    // The saver's standard output comes first, then the exit status from echo, which also makes
    // the shell line succeed so that Output returns the text. The message on standard error goes
    // to a file of its own.
    const std::string said = Output(inject + " " + LEAGUE_SAVER + " once 2 2>message; echo $?");
    // The error number printed by the saver, which is also the one in its message, followed by its
    // exit status 1.
    EXPECT_EQ(said, "1117\n1\n");
    // The save failed, yet the file already holds the new league. That is why the message may not
    // claim that the old one is still there.
    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(PatternedLeague(2)));
    const Bytes message = ReadBytes("message");
    const std::string text(message.begin(), message.end());
    std::smatch named;
    // The whole message has to match, and the group picks out the path of the backup. The match
    // points into text, which must live as long as it does.
    ASSERT_TRUE(std::regex_match(
        text, named,
        std::regex("De nieuwe competitie is in het bestand geschreven, maar het vastleggen op de "
                   "schijf is mislukt \\(I/O error 1117\\): na een stroomstoring kan ze verloren "
                   "zijn\\. De vorige competitie staat in (qordata-backups/qordata-00000001-"
                   "\\d{8}-\\d{6}\\.dat)\n")))
        << text;
    // The path from the message is opened just as it is printed, so the user can find the old
    // league with it from the league's folder.
    EXPECT_EQ(ReadBytes(named[1].str()), ImageBytes(PatternedLeague(1)));
}

INSTANTIATE_TEST_SUITE_P(
    Backups, UnflushedSaveTest,
    ::testing::Values(FlushCase{"InPlaceCutToSize", true, "ftruncate", 1},
                      // The backup's file and folder are flushed first.
                      FlushCase{"InPlaceFlush", true, "fsync", 3},
                      // The new file, the backup's file and folder, then the league's folder.
                      FlushCase{"RenamedFolderFlush", false, "fsync", 4}),
    [](const ::testing::TestParamInfo<FlushCase>& info) { return info.param.Name; });

// Tests that set the clock skip themselves when this library is not at this path.
constexpr const char* FakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// The environment that makes a saver's clock start at `when` ("@2031-06-01 20:00:00"); the
// true clock for none.
std::string ClockAt(const char* when) {
    // An empty prefix leaves the saver's environment alone. With a time given, the shell expands
    // the existing ASAN_OPTIONS and the new option is added behind it, so earlier settings stay in
    // force.
    if (when == nullptr) {
        return {};
    }
    // A sanitized saver must not mind the library loaded before its runtime.
    return "LD_PRELOAD=" + std::string(FakeTimeLibrary) + " FAKETIME='" + when +
           "' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\"";
}

struct ClockCase {
    const char* Name;
    const char* First;  // the clock of saves 1 to 31
    const char* Second; // the clock of saves 32 to 34
    friend void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.Name; }
};

class BackupClockTest : public leaguetest::LeagueFolder,
                        public ::testing::WithParamInterface<ClockCase> {};

TEST_P(BackupClockTest, TheLastThirtySavesAreKeptWhateverTheClockSaid) {
    if (!leaguetest::Exists(FakeTimeLibrary)) {
        GTEST_SKIP() << "needs libfaketime (package faketime)";
    }
    const ClockCase& c = GetParam();
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    // 31 saves alternating leagues 2 and 3, then 3 saves of leagues 4, 5 and 4.
    ASSERT_EQ(RunSaver("loop 2 31", ClockAt(c.First)), 0);
    // Every save changes the league, as a save that changes nothing would keep no backup and use
    // no number. Save 33 replaces league 4 and keeps it as backup 33; save 34 replaces league 5
    // and keeps it as backup 34.
    ASSERT_EQ(RunSaver("loop 4 3", ClockAt(c.Second)), 0);

    std::set<std::uint32_t> sequences;
    std::map<Bytes, int> holding;
    for (const std::string& name : BackupNames()) {
        const auto parsed = backups::ParseBackupName(name);
        ASSERT_TRUE(parsed) << name;
        sequences.insert(parsed->Sequence);
        ++holding[ReadBytes(std::string(BackupFolder) + "/" + name)];
    }
    std::set<std::uint32_t> newest;
    // Of 34 saves the last thirty are 5 to 34. Saves 1 to 4 must go even when the clock makes them
    // look newer than the last three.
    for (std::uint32_t k = 5; k <= 34; ++k) {
        newest.insert(k);
    }
    EXPECT_EQ(sequences, newest);
    // Looking up contents that no backup has gives 0, so a lost league shows as a failed
    // comparison.
    EXPECT_EQ(holding[ImageBytes(PatternedLeague(5))], 1) << "the league of the save before last";
    EXPECT_EQ(holding[ImageBytes(PatternedLeague(4))], 1);
}

INSTANTIATE_TEST_SUITE_P(
    Backups, BackupClockTest,
    ::testing::Values(ClockCase{"SetForwardThenBack", "@2031-06-01 20:00:00", nullptr},
                      ClockCase{"SetBack", nullptr, "@2020-01-01 12:00:00"}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return info.param.Name; });

// "@YYYY-MM-DD 20:00:00" of day number `day`.
std::string EveningOf(long day) {
    const backups::TStamp s = StampOf(day, 20);
    char text[40];
    // The leading @ makes the saver's clock start at this time and run on from there, instead of
    // standing still.
    std::snprintf(text, sizeof text, "@%04d-%02d-%02d 20:00:00", s.Year, s.Month, s.Day);
    return text;
}

TEST_F(BackupTest, ASeasonStaysThroughFortySavesOverOneHundredAndTwentyDays) {
    if (!leaguetest::Exists(FakeTimeLibrary)) {
        GTEST_SKIP() << "needs libfaketime (package faketime)";
    }
    const long first = backups::DaysFromCivil(2027, 6, 15);
    const std::string ended = ClockAt(EveningOf(first).c_str());
    WriteBytes(DataFileName, ImageBytes(PatternedLeague(1)));
    ASSERT_EQ(::chmod(DataFileName, 0640), 0);
    // Ends the first season, with league 1 as its results. The next save brings in league 5, so
    // the second clear has results to keep as well.
    ASSERT_EQ(RunSaver("clear", ended), 0);
    // A second season ended the same evening.
    ASSERT_EQ(RunSaver("once 5", ended), 0);
    ASSERT_EQ(RunSaver("clear", ended), 0);
    // Clearing a league with nothing played ends no season.
    ASSERT_EQ(RunSaver("clear", ended), 0);
    for (int k = 1; k <= 40; ++k) {
        // One save every three days, the last on day 120. The leagues 7 and 6 take turns, so each
        // save changes the file and keeps a backup.
        ASSERT_EQ(RunSaver("once " + std::to_string(6 + k % 2),
                           ClockAt(EveningOf(first + 3 * k).c_str())),
                  0);
    }

    // The name carries the day on which the season was cleared. The second season of that evening
    // gets the number 2 and does not overwrite the first.
    const std::string season = std::string(BackupFolder) + "/seizoen-tot-20270615.dat";
    const std::string second = std::string(BackupFolder) + "/seizoen-tot-20270615-2.dat";
    EXPECT_EQ(ReadBytes(season), ImageBytes(PatternedLeague(1)));
    EXPECT_EQ(ReadBytes(second), ImageBytes(PatternedLeague(5)));
    struct stat kept {};
    ASSERT_EQ(::stat(season.c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 07777, 0640u);
    std::size_t seasons = 0, kept30 = 0;
    for (const std::string& name : BackupNames()) {
        seasons += backups::ParseSeasonName(name).has_value();
        kept30 += backups::ParseBackupName(name).has_value();
    }
    // Two and not three: the last clear found nothing played and left no file.
    EXPECT_EQ(seasons, 2u);
    // The newest thirty, from k = 11 to 40, are 0 to 87 days old at the last save. The one before
    // them is exactly 90 days old, just past the limit, so the rule for days adds nothing to the
    // count.
    EXPECT_EQ(kept30, backups::KeptNewest) << "the pruning ran, and spared the seasons";
}

} // namespace
