// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic backups: which ones the retention rule keeps, for a table of explicit
// backup times; and what a save keeps beside the league: the old bytes with the league's
// owner, group and mode, another program's version where one came in between, nothing
// for a save that changes nothing or a first save, and a backup that cannot be written
// neither stops the save nor goes untold; backups in the user's state folder, apart for
// each league.
#include "LeagueFolder.h"
#include "backups.h"
#include "qordeclar.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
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
using leaguetest::SampleRecord;
using leaguetest::WriteBytes;

// ---------------------------------------------------------------------------
// The retention rule, on explicit times

constexpr long Today = 20000; // a day number; the names below count back from it

// The civil date of day number `day` (days since 1970-01-01).
backups::TStamp StampOf(long day, int hour, int minute = 0, int second = 0) {
    // Howard Hinnant's civil_from_days.
    const long z = day + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    return backups::TStamp{y, m, d, hour, minute, second};
}

std::string Backup(long daysAgo, int hour, int minute = 0, int second = 0, int suffix = 0) {
    return backups::BackupName(StampOf(Today - daysAgo, hour, minute, second), suffix);
}

struct RetentionCase {
    const char* Name;
    std::vector<std::string> Present;
    std::vector<std::string> Removed;
    friend void PrintTo(const RetentionCase& c, std::ostream* out) { *out << c.Name; }
};

// `count` backups today, one a minute from 10:00 on.
std::vector<std::string> OnToday(int count) {
    std::vector<std::string> names;
    for (int k = 0; k < count; ++k) {
        names.push_back(Backup(0, 10 + k / 60, k % 60));
    }
    return names;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<RetentionCase> RetentionCases() {
    std::vector<std::string> days40;
    for (int d = 1; d <= 40; ++d) {
        days40.push_back(Backup(d, 20));
    }
    std::vector<std::string> sameSecond{Backup(0, 9, 0, 0)};
    for (int s = 2; s <= 31; ++s) {
        sameSecond.push_back(Backup(0, 9, 0, 0, s));
    }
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
                              "qordata-20260101-120000.dat.tmp"}),
         {Backup(0, 10, 0)}},
    };
}

class RetentionTest : public ::testing::TestWithParam<RetentionCase> {};

TEST_P(RetentionTest, RemovesExactlyWhatTheRuleDoesNotKeep) {
    const RetentionCase& c = GetParam();
    std::vector<std::string> removed = backups::BackupsToRemove(c.Present, Today);
    std::vector<std::string> expected = c.Removed;
    std::sort(removed.begin(), removed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
}

INSTANTIATE_TEST_SUITE_P(Backups, RetentionTest, ::testing::ValuesIn(RetentionCases()),
                         [](const ::testing::TestParamInfo<RetentionCase>& info) {
                             return info.param.Name;
                         });

TEST(BackupNameTest, SpellsTheLocalTimeAndTheSuffix) {
    EXPECT_EQ(backups::BackupName({2026, 12, 18, 20, 15, 2}, 0), "qordata-20261218-201502.dat");
    EXPECT_EQ(backups::BackupName({2026, 1, 5, 7, 3, 9}, 2), "qordata-20260105-070309-2.dat");
    EXPECT_EQ(backups::DaysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(backups::DaysFromCivil(2026, 12, 18) - backups::DaysFromCivil(2026, 9, 19), 90);
}

// ---------------------------------------------------------------------------
// Backups kept by real saves

using BackupTest = leaguetest::LeagueFolder;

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

Bytes OnlyBackup() {
    const std::vector<std::string> names = BackupNames();
    return names.size() == 1 ? ReadBytes(std::string(BackupFolder) + "/" + names.front()) : Bytes{};
}

void LoadLeague(TLeague& league, int seed) {
    WriteBytes(DataFileName, ImageBytes(SampleRecord(seed)));
    OpenDataFile(league);
    LoadRecord(league);
}

TEST_F(BackupTest, SaveKeepsTheOldImageWithTheLeaguesOwnerGroupAndMode) {
    WriteBytes(DataFileName, ImageBytes(SampleRecord(1)));
    ASSERT_EQ(::chmod(DataFileName, 0640), 0);
    leaguetest::HandToUnprivileged(DataFileName);
    TLeague league;
    OpenDataFile(league);
    LoadRecord(league);
    league.LeagueRecord = SampleRecord(2);
    SaveRecord(league);

    const std::vector<std::string> names = BackupNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names.front(), std::regex(R"(qordata-\d{8}-\d{6}\.dat)")))
        << names.front();
    const std::string path = std::string(BackupFolder) + "/" + names.front();
    EXPECT_EQ(ReadBytes(path), ImageBytes(SampleRecord(1)));
    struct stat backup {
    }, saved{};
    ASSERT_EQ(::stat(path.c_str(), &backup), 0);
    ASSERT_EQ(::stat(DataFileName, &saved), 0);
    EXPECT_EQ(backup.st_mode & 07777, 0640u);
    EXPECT_EQ(backup.st_uid, saved.st_uid);
    EXPECT_EQ(backup.st_gid, saved.st_gid);
    EXPECT_EQ(backup.st_nlink, 1u) << "a copy, never a hard link";
    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(SampleRecord(2)));
}

TEST_F(BackupTest, AnotherProgramsVersionIsTheOneKept) {
    TLeague league;
    LoadLeague(league, 1);
    WriteBytes("other.dat", ImageBytes(SampleRecord(7)));
    fs::rename("other.dat", DataFileName);
    league.LeagueRecord = SampleRecord(2);
    SaveRecord(league);
    EXPECT_EQ(OnlyBackup(), ImageBytes(SampleRecord(7)));
}

TEST_F(BackupTest, ASaveThatChangesNothingAndAFirstSaveKeepNone) {
    TLeague league;
    OpenDataFile(league); // the first start: a new league
    EXPECT_FALSE(fs::exists(BackupFolder));
    LoadRecord(league);
    SaveRecord(league);
    SaveRecord(league);
    EXPECT_FALSE(fs::exists(BackupFolder));
}

TEST_F(BackupTest, EverySaveThatChangesTheFileKeepsOneMore) {
    TLeague league;
    LoadLeague(league, 1);
    for (int seed = 2; seed <= 4; ++seed) {
        league.LeagueRecord = SampleRecord(seed);
        SaveRecord(league);
    }
    const std::vector<std::string> names = BackupNames();
    ASSERT_EQ(names.size(), 3u);
    std::set<Bytes> kept;
    for (const std::string& name : names) {
        kept.insert(ReadBytes(std::string(BackupFolder) + "/" + name));
    }
    EXPECT_EQ(kept, (std::set<Bytes>{ImageBytes(SampleRecord(1)), ImageBytes(SampleRecord(2)),
                                     ImageBytes(SampleRecord(3))}));
}

TEST_F(BackupTest, TheNextSavePrunesWhatTheRuleDoesNotKeep) {
    ASSERT_EQ(::mkdir(BackupFolder, 0700), 0);
    // Forty backups from long ago, one a day.
    for (int d = 0; d < 40; ++d) {
        WriteBytes(std::string(BackupFolder) + "/" +
                       backups::BackupName({2020, 3, 1 + d % 28, 12, d / 28, 0}, 0),
                   Bytes(10, 1));
    }
    TLeague league;
    LoadLeague(league, 1);
    league.LeagueRecord = SampleRecord(2);
    SaveRecord(league);
    EXPECT_EQ(BackupNames().size(), backups::KeptNewest);
}

TEST_F(BackupTest, ABackupInASecondFullOfOthersIsTheNewestAndStays) {
    // Forty backups in each of the last seconds, as quick saves leave them.
    ASSERT_EQ(::mkdir(BackupFolder, 0700), 0);
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now - 4; t <= now; ++t) {
        std::tm local{};
        ::localtime_r(&t, &local);
        const backups::TStamp stamp{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                    local.tm_hour,        local.tm_min,     local.tm_sec};
        for (int suffix = 0; suffix <= 40; suffix == 0 ? suffix = 2 : ++suffix) {
            WriteBytes(std::string(BackupFolder) + "/" + backups::BackupName(stamp, suffix),
                       Bytes(10, 1));
        }
    }
    TLeague league;
    LoadLeague(league, 1);
    league.LeagueRecord = SampleRecord(2);
    SaveRecord(league);
    int holding = 0;
    for (const std::string& name : BackupNames()) {
        holding += ReadBytes(std::string(BackupFolder) + "/" + name) == ImageBytes(SampleRecord(1));
    }
    EXPECT_EQ(holding, 1);
    EXPECT_EQ(BackupNames().size(), backups::KeptNewest);
}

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
    fs::create_directory("elsewhere");
    c.Make();
    TLeague league;
    std::vector<std::string> told;
    league.BackupFailed = [&](const std::string& message) { told.push_back(message); };
    LoadLeague(league, 1);
    league.LeagueRecord = SampleRecord(2);
    EXPECT_NO_THROW(SaveRecord(league));
    league.LeagueRecord = SampleRecord(3);
    EXPECT_NO_THROW(SaveRecord(league));

    EXPECT_EQ(ReadBytes(DataFileName), ImageBytes(SampleRecord(3)));
    ASSERT_EQ(told.size(), 1u) << "once per run";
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
    const fs::path kept = fs::path(state + "/velkor/backups" + folder);
    std::size_t all = 0, holding = 0;
    if (fs::is_directory(kept)) {
        for (const auto& entry : fs::directory_iterator(kept)) {
            ++all;
            holding += ReadBytes(entry.path().string()) == bytes;
        }
    }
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
    WriteBytes(DataFileName, ImageBytes(SampleRecord(1)));
    struct stat league {};
    ASSERT_EQ(::stat(DataFileName, &league), 0);
    const Bytes clubs = ImageBytes(SampleRecord(2)), own = ImageBytes(SampleRecord(3));
    const auto keep = [&](const std::string& folder, const Bytes& bytes, int times) {
        fs::current_path(folder);
        for (int i = 0; i < times; ++i) {
            ASSERT_EQ(backups::KeepBackupInStateFolder(bytes, league), 0);
        }
    };
    keep(club, clubs, 3);
    keep(home, own, static_cast<int>(backups::KeptNewest) + 10);
    fs::current_path(Folder);
    ::unsetenv("XDG_STATE_HOME");

    EXPECT_EQ(StateBackups(state, club, clubs), std::make_pair(std::size_t{3}, std::size_t{3}));
    EXPECT_EQ(StateBackups(state, home, own),
              std::make_pair(backups::KeptNewest, backups::KeptNewest));
    struct stat folder {};
    ASSERT_EQ(::stat((state + "/velkor/backups" + club).c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u) << "the user's own, private";
}

} // namespace
