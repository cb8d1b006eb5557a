// SPDX-License-Identifier: GPL-3.0-or-later
// The six operations on "qordata.dat": open, load, save, close, and the two resets
// of the record that save at once.
#include "backups.h"
#include "fileio.h"
#include "qordeclar.h"
#include "replacement.h"
#include "trust.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio> // renameat2
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qordeclar {

namespace {

constexpr int ReadBeyondEnd = 100;
constexpr int FileNotOpen = 103;
constexpr int FileNotFound = 2;

void SetAllResults(TLeagueRecord& record, ResultCode code) {
    for (int p = 1; p <= MaxPlayers; ++p) {
        for (int o = 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                record.SetResult(p, o, g, code);
            }
        }
    }
}

// OpenExisting's refusal of a file with a second name where others may make names.
constexpr int SecondName = -1;

// Whether the open file `fd`, reached by the name or through a link, has a second name in
// a folder others may write.
bool HasSecondNameWhereOthersWrite(TDataFile& file, const struct stat& status, bool throughLink) {
    if (status.st_nlink <= 1) {
        return false;
    }
    if (!throughLink) {
        const int folder = fileio::LeagueFolder(file);
        return folder < 0 || fileio::SecondNameWhereOthersWrite(status, folder);
    }
    TDescriptor folder;
    try {
        folder = fileio::Open(fileio::FolderOf(fileio::PathOf(file.Fd.Get(), DataFileName)).c_str(),
                              O_RDONLY | O_DIRECTORY);
    } catch (const EIOError&) {
        return true;
    }
    return !folder.IsOpen() || fileio::SecondNameWhereOthersWrite(status, folder.Get());
}

// Opens the existing file for reading and writing into DataFile, closing what it held.
// Only a regular file: a device, a named pipe or a socket behind the name is never opened
// (opening some devices already does something) and reads as access denied, as a folder
// does, and so does a link that another user may have planted. Returns the errno of a
// failed open, or SecondName; DataFile then closed.
int OpenExisting(TDataFile& file) {
    file.Fd.Reset();
    const int folder = fileio::LeagueFolder(file);
    if (folder < 0) {
        return errno;
    }
    struct stat entry {
    }, status{};
    if (::fstatat(folder, DataFileName, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    const bool link = S_ISLNK(entry.st_mode);
    if (link && !trust::MayFollowLinksAt(folder, DataFileName)) {
        return EACCES;
    }
    if (::fstatat(folder, DataFileName, &status, 0) == 0 && !S_ISREG(status.st_mode)) {
        return EACCES;
    }
    file.Fd = fileio::OpenAt(folder, DataFileName,
                             O_RDWR | O_NONBLOCK | O_NOCTTY | (link ? 0 : O_NOFOLLOW));
    if (!file.Fd.IsOpen()) {
        // A socket cannot be opened at all; a link put in the file's place since the look
        // above is not followed.
        return errno == ENXIO || (errno == ELOOP && !link) ? EACCES : errno;
    }
    struct stat again {};
    if (::fstat(file.Fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        (link && (::fstatat(folder, DataFileName, &again, AT_SYMLINK_NOFOLLOW) != 0 ||
                  !fileio::SameFile(entry, again)))) {
        file.Fd.Reset();
        return EACCES;
    }
    if (HasSecondNameWhereOthersWrite(file, status, link)) {
        file.Fd.Reset();
        return SecondName;
    }
    return 0;
}

[[noreturn]] void RaiseOpenFailure(int err) {
    if (err == SecondName) {
        fileio::RaiseSecondName();
    }
    fileio::RaiseErrno(err);
}

// Remembers what the name led to at this load: a plain file, or a link to this file.
void RememberLoaded(TDataFile& file) {
    struct stat opened {
    }, entry{}, named{};
    file.Known = false;
    const int folder = fileio::LeagueFolder(file);
    if (folder < 0 || ::fstat(file.Fd.Get(), &opened) != 0 ||
        ::fstatat(folder, DataFileName, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return;
    }
    if (S_ISREG(entry.st_mode) && fileio::SameFile(entry, opened)) {
        fileio::Remember(file, opened, false);
    } else if (S_ISLNK(entry.st_mode) && ::fstatat(folder, DataFileName, &named, 0) == 0 &&
               fileio::SameFile(named, opened)) {
        fileio::Remember(file, opened, true);
    }
}

// After a failed save DataFile stays open, as after a failed write in place: on the old
// file, which the failed save left whole. Not through a link other than the one loaded.
void ReopenAfterFailedSave(TDataFile& file) {
    if (OpenExisting(file) != 0) {
        return;
    }
    struct stat opened {
    }, entry{};
    const bool plain =
        ::fstatat(fileio::LeagueFolder(file), DataFileName, &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(entry.st_mode);
    const bool loaded = ::fstat(file.Fd.Get(), &opened) == 0 && fileio::IsRemembered(file, opened);
    if (!plain && !loaded) {
        file.Fd.Reset();
    }
}

void Tell(const TLeague& league, const std::string& message) {
    if (league.Storage.Notice) {
        league.Storage.Notice(message);
    }
}

// ---------------------------------------------------------------------------
// A league copied from an old computer often arrives as QORDATA.DAT.

bool SameButForCase(std::string_view name) {
    const std::string_view wanted = DataFileName;
    return name.size() == wanted.size() && name != wanted &&
           std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
           });
}

// The names in the league folder that differ from "qordata.dat" only in capitals and
// hold a league as this program would take one: a regular file of one name, no link.
std::vector<std::string> LeaguesInOtherCapitals(TDataFile& file) {
    std::vector<std::string> found;
    const int folder = fileio::LeagueFolder(file);
    if (folder < 0) {
        return found;
    }
    for (const std::string& name : fileio::NamesIn(folder)) {
        struct stat entry {};
        if (SameButForCase(name) &&
            ::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(entry.st_mode) && entry.st_nlink == 1) {
            found.push_back(name);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string NamedInTurn(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t n = 0; n < names.size(); ++n) {
        text += (n == 0 ? "" : n + 1 == names.size() ? " en " : ", ") + names[n];
    }
    return text;
}

// Gives the one league found under other capitals the name "qordata.dat"; true when it
// did. Several are a choice that only the user can make: named in the error, nothing made.
bool TakeLeagueInOtherCapitals(TLeague& league) {
    const std::vector<std::string> found = LeaguesInOtherCapitals(league.Storage.DataFile);
    if (found.empty()) {
        return false;
    }
    if (found.size() > 1) {
        throw EIOError(FileNotFound,
                       "Er is geen qordata.dat, maar wel " + NamedInTurn(found) +
                           ". Hernoem de competitie die u wilt gebruiken naar qordata.dat");
    }
    // Never over a qordata.dat that came meanwhile: that one is then the league. A file
    // system that cannot rename on that condition (EINVAL) is asked after a last look.
    const char* name = found.front().c_str();
    const int folder = fileio::LeagueFolder(league.Storage.DataFile);
    int err = ::renameat2(folder, name, folder, DataFileName, RENAME_NOREPLACE) == 0 ? 0 : errno;
    if (err == EINVAL) {
        struct stat there {};
        err = ::fstatat(folder, DataFileName, &there, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST
              : ::renameat(folder, name, folder, DataFileName) == 0             ? 0
                                                                                : errno;
    }
    if (err == EEXIST) {
        return true;
    }
    if (err != 0) {
        fileio::RaiseErrno(err);
    }
    Tell(league, "De competitie " + found.front() + " is hernoemd naar qordata.dat");
    return true;
}

// ---------------------------------------------------------------------------
// The league folder moved while the program runs: the folder held open moves with it, so
// the league is saved where the folder now is, and the user is told where that is.

// The folder's new path when it is no longer where it was last known to be; empty when
// it is, or when that cannot be told.
std::string FolderMovedTo(TDataFile& file) {
    struct stat here {
    }, there{};
    if (file.FolderPath.empty() || !file.Folder.IsOpen() ||
        ::fstat(file.Folder.Get(), &here) != 0 ||
        (::stat(file.FolderPath.c_str(), &there) == 0 && fileio::SameFile(here, there))) {
        return {};
    }
    std::string now = fileio::FolderPathOf(file.Folder.Get());
    if (now.empty() || now == file.FolderPath) {
        return {};
    }
    file.FolderPath = now;
    return now;
}

std::string BackupFailureMessage(int err) {
    return "Er kon geen reservekopie van de competitie bewaard worden: " +
           EIOError::MessageFor(EIOError::CodeForErrno(err));
}

// Keeps the league a new season clears for good; 0, or the errno of what failed.
int KeepSeason(TLeague& league, const TLeagueRecord::Image& season) {
    int err = EBADF;
    if (league.Storage.DataFile.IsOpen()) {
        TDataFile& file = league.Storage.DataFile;
        const int beside = fileio::LeagueFolder(file);
        err = beside < 0
                  ? errno
                  : backups::KeepSeason(beside, {season.begin(), season.end()}, file.Fd.Get(),
                                        file.FolderPath, league.Storage.BackupOptions)
                        .Error;
    }
    return err;
}

} // namespace

void OpenDataFile(TLeague& league) {
    // Where the lock did not open the league folder, the first open does.
    (void)fileio::LeagueFolder(league.Storage.DataFile);
    int err = OpenExisting(league.Storage.DataFile);
    if (err == ENOENT && TakeLeagueInOtherCapitals(league)) {
        err = OpenExisting(league.Storage.DataFile);
    }
    if (err == ENOENT) {
        InitialiseRecord(league);
    } else if (err != 0) {
        // The file is there but out of reach: leave it and the record as they are.
        RaiseOpenFailure(err);
    }
}

void LoadRecord(TLeague& league) {
    if (const int err = OpenExisting(league.Storage.DataFile); err != 0) {
        RaiseOpenFailure(err);
    }
    // Into a buffer first: a short or failed read leaves the record as it was.
    TLeagueRecord::Image buffer;
    if (fileio::ReadFromStart(league.Storage.DataFile.Fd.Get(), buffer.data(), buffer.size()) <
        buffer.size()) {
        throw EIOError(ReadBeyondEnd);
    }
    RememberLoaded(league.Storage.DataFile);
    league.LeagueRecord.image() = buffer;
    league.Storage.StoredImage = buffer;
    league.Storage.HoldsLeague = true;
}

void SaveRecord(TLeague& league) {
    // A league never read must not replace a file the user may still recover.
    if (!league.Storage.HoldsLeague) {
        return;
    }
    // Held open until the save is done, so that no new file can take the inode number
    // that names the file loaded.
    TDescriptor loaded = std::move(league.Storage.DataFile.Fd);
    const TLeagueRecord::Image& image = league.LeagueRecord.image();
    int backupProblem = 0;
    try {
        league.Storage.DataFile.Fd =
            fileio::SaveImage(league.Storage.DataFile, DataFileName, image.data(), image.size(),
                              league.Storage.BackupOptions, backupProblem);
    } catch (const EIOError&) {
        // The failed save's own recovery, not a clean-up: the file it left whole is opened
        // again, so that the run goes on as after a failed write in place.
        loaded.Reset();
        ReopenAfterFailedSave(league.Storage.DataFile);
        throw;
    }
    loaded.Reset();
    league.Storage.StoredImage = image;
    if (const std::string moved = FolderMovedTo(league.Storage.DataFile); !moved.empty()) {
        Tell(league, "De competitiemap is verplaatst naar \"" + moved +
                         "\"; de competitie wordt daar bewaard");
    }
    if (backupProblem != 0 && !league.Storage.BackupFailureTold) {
        league.Storage.BackupFailureTold = true;
        if (league.Storage.BackupFailed) {
            league.Storage.BackupFailed(BackupFailureMessage(backupProblem));
        }
    }
}

void CloseDataFile(TLeague& league) {
    // Without a league nothing was saved, and the program must still be able to end.
    if (!league.Storage.DataFile.IsOpen() && league.Storage.HoldsLeague) {
        throw EIOError(FileNotOpen);
    }
    league.Storage.DataFile.Fd.Reset();
}

void InitialiseRecord(TLeague& league) {
    auto& image = league.LeagueRecord.image();
    for (int p = 1; p <= MaxPlayers; ++p) {
        // Only the length byte: the characters of the old name stay behind it.
        image[(p - 1) * TLeagueRecord::NameSlotSize] = 0;
    }
    SetAllResults(league.LeagueRecord, NotPlayed);
    // A new league, with nothing on disk to lose.
    league.Storage.HoldsLeague = true;
    SaveRecord(league);
}

void ClearResults(TLeague& league) {
    const TLeagueRecord::Image season = league.LeagueRecord.image();
    SetAllResults(league.LeagueRecord, NotPlayed);
    const int seasonProblem = league.Storage.HoldsLeague && league.LeagueRecord.image() != season
                                  ? KeepSeason(league, season)
                                  : 0;
    SaveRecord(league);
    // A season that could not be kept does not stop the clearing: the save's backup still
    // holds what the file held, for the pruning's time. A save that failed has said why.
    if (seasonProblem != 0 && league.Storage.BackupFailed) {
        league.Storage.BackupFailed("Het seizoen kon niet bewaard worden: " +
                                    EIOError::MessageFor(EIOError::CodeForErrno(seasonProblem)));
    }
}

} // namespace qordeclar
