// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic backups and the kept seasons. Before a save replaces a league file whose
// bytes differ from the new image, the old bytes go to
// qordata-backups/qordata-NNNNNNNN-YYYYMMDD-HHMMSS.dat beside the name "qordata.dat",
// NNNNNNNN counting the saves, and the retention rule thins the folder out; the league
// that "Wis alle uitslagen" clears stays there for good as seizoen-tot-YYYYMMDD.dat.
// Internal to the storage, and read by the window that lists the kept versions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qordeclar::backups {

inline constexpr const char* FolderName = "qordata-backups";
// Newest backups always kept, and how many days back the newest of each day stays.
inline constexpr std::size_t KeptNewest = 30;
inline constexpr long KeptDays = 90;

// What the save path asks of a backup: an option of the save, held in the storage state
// (TStorageState::BackupOptions). Always on in the program; the benchmarks compare saves
// without a backup, backups without their own flush, and new backup folders whose entry
// is not flushed into the folder that holds them, against it.
struct TOptions {
    bool Enabled = true;
    bool Sync = true;
    bool SyncNewFolders = true;
};

// A moment in local time, as a backup's name spells it.
struct TStamp {
    int Year = 1970, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};

// What a backup's name says. Sequence counts the saves that kept a backup in that folder,
// from 1; 0 for the names of before it, "qordata-YYYYMMDD-HHMMSS.dat" and, for a later one
// of the same second, "qordata-YYYYMMDD-HHMMSS-N.dat" (N from 2), which only their time
// and Suffix order.
struct TBackupName {
    std::uint32_t Sequence = 0;
    TStamp Stamp;
    int Suffix = 0;
};
std::optional<TBackupName> ParseBackupName(std::string_view name);
// Whether the backup `earlier` was kept before `later`: by sequence, and among the old
// names by time and suffix. The clock may have been wrong at any save; the sequence never.
bool InSaveOrder(const TBackupName& earlier, const TBackupName& later);
// "qordata-00000042-20261218-201502.dat".
std::string BackupName(std::uint32_t sequence, const TStamp& stamp);

// A season's name: "seizoen-tot-20270615.dat", a second season of that day
// "seizoen-tot-20270615-2.dat" and so on. Number is 1 for the first.
struct TSeasonName {
    TStamp Day; // its time of day is 0:00:00
    int Number = 1;
};
std::optional<TSeasonName> ParseSeasonName(std::string_view name);
std::string SeasonName(const TStamp& day, int number);

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long DaysFromCivil(int year, int month, int day);

// The names among `names` that the retention rule removes on `today` (days since
// 1970-01-01, local date): all but the newest KeptNewest in save order, and beyond those
// the newest of each of the last KeptDays days by the date in the name. Names that are
// not backups, seasons among them, are never removed.
std::vector<std::string> BackupsToRemove(const std::vector<std::string>& names, long today);

// Removes from the backup folder `folderFd` what BackupsToRemove names, but never `kept`,
// the backup just written.
void PruneBackups(int folderFd, long today, const std::string& kept = {});

// What keeping a copy came to: 0 and where it lies (a path the user can follow from the
// league's folder, or an absolute one in the state folder), or the errno that stopped it.
struct TKept {
    int Error = 0;
    std::string Path;
};

// Keeps `bytes`, what the league file open at `leagueFd` held, as a new backup in the
// folder qordata-backups under `besideFd` (created when needed), and prunes that folder.
// The backup has the league's owner, group, mode, ACL and attributes or is stricter, its
// modification time is the league's, and it appears under its name only whole and
// flushed; the folder lets in nobody who may not read the league. A backup that failed
// leaves no file behind.
TKept KeepBackup(int besideFd, const std::vector<std::uint8_t>& bytes, int leagueFd,
                 const TOptions& options = {});
// The state folder of the league in `leagueFolder` (an absolute path): that path below
// $XDG_STATE_HOME/velkor/backups ($HOME/.local/state/velkor/backups without it). None, with
// errno set, without either or for a league folder without a path.
std::optional<std::string> StateFolderPath(const std::string& leagueFolder);

// The same in the user's own $XDG_STATE_HOME/velkor/backups, for a league whose own folder
// takes no file: in the folder there that repeats the path `leagueFolder` of the folder
// that holds the league's name (…/velkor/backups/home/jan/club for /home/jan/club).
TKept KeepBackupInStateFolder(const std::vector<std::uint8_t>& bytes, int leagueFd,
                              const std::string& leagueFolder, const TOptions& options = {});
// Keeps `bytes`, a season's last league, as the next season of today beside the backups
// under `besideFd`, or where that folder takes no file in the state folder; no pruning
// ever removes it. The rules of a backup hold, but its modification time is now, when the
// season ended.
TKept KeepSeason(int besideFd, const std::vector<std::uint8_t>& bytes, int leagueFd,
                 const std::string& leagueFolder, const TOptions& options = {});

} // namespace qordeclar::backups
