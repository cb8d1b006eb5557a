// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic backups: before a save replaces a league file whose bytes differ from the
// new image, the old bytes go to qordata-backups/qordata-YYYYMMDD-HHMMSS.dat beside the
// name "qordata.dat", and the retention rule thins the folder out. Internal to the
// league data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace qordeclar::backups {

inline constexpr const char* FolderName = "qordata-backups";
// Newest backups always kept, and how many days back the newest of each day stays.
inline constexpr std::size_t KeptNewest = 30;
inline constexpr long KeptDays = 90;

// What the save path asks of a backup. Always on in the program; the benchmarks compare
// saves without a backup, and backups without their own flush, against it.
struct TOptions {
    bool Enabled = true;
    bool Sync = true;
};
TOptions& Options();

// A moment in local time, as a backup's name spells it.
struct TStamp {
    int Year = 1970, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};

// "qordata-20261218-201502.dat", or with suffix 2 and up "qordata-20261218-201502-2.dat"
// for a later one in the same second.
std::string BackupName(const TStamp& stamp, int suffix);
// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long DaysFromCivil(int year, int month, int day);

// The names among `names` that the retention rule removes on `today` (days since
// 1970-01-01, local date): all but the newest KeptNewest, and beyond those the newest of
// each of the last KeptDays days. Names that are not backups are never removed.
std::vector<std::string> BackupsToRemove(const std::vector<std::string>& names, long today);

// Removes from the backup folder `folderFd` what BackupsToRemove names, but never `kept`,
// the backup just written.
void PruneBackups(int folderFd, long today, const std::string& kept = {});

// Keeps `bytes`, what the league file `league` held, as a new backup in the folder
// qordata-backups under `besideFd` (created when needed), with the league's owner,
// group and mode, and prunes that folder. Returns 0, or the errno of what failed; a
// backup that failed leaves no partial file behind.
int KeepBackup(int besideFd, const std::vector<std::uint8_t>& bytes, const struct stat& league);
// The same in the user's own $XDG_STATE_HOME/velkor/backups, for a league whose own folder
// takes no file: in the folder there that repeats the path of the working folder, which
// holds the league's name (…/velkor/backups/home/jan/club for /home/jan/club).
int KeepBackupInStateFolder(const std::vector<std::uint8_t>& bytes, const struct stat& league);

} // namespace qordeclar::backups
