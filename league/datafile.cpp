// SPDX-License-Identifier: GPL-3.0-or-later
// The six operations on "qordata.dat": open, load, save, close, and the two resets
// of the record that save at once.
#include "backups.h"
#include "fileio.h"
#include "qordeclar.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace qordeclar {

namespace {

constexpr int ReadBeyondEnd = 100;
constexpr int FileNotOpen = 103;

void SetAllResults(TLeagueRecord& record, ResultCode code) {
    for (int p = 1; p <= MaxPlayers; ++p) {
        for (int o = 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                record.SetResult(p, o, g, code);
            }
        }
    }
}

// Opens the existing file for reading and writing into DataFile, closing what it held.
// Only a regular file: a device, a named pipe or a socket behind the name is never opened
// (opening some devices already does something) and reads as access denied, as a folder
// does. Returns the errno of a failed open, DataFile then closed.
int OpenExisting(TDataFile& file) {
    fileio::Close(file.Fd);
    struct stat status {};
    if (::stat(DataFileName, &status) == 0 && !S_ISREG(status.st_mode)) {
        return EACCES;
    }
    file.Fd = fileio::Open(DataFileName, O_RDWR | O_NONBLOCK | O_NOCTTY);
    if (file.Fd < 0) {
        // A socket cannot be opened at all.
        return errno == ENXIO ? EACCES : errno;
    }
    if (::fstat(file.Fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        fileio::Close(file.Fd);
        return EACCES;
    }
    return 0;
}

// Remembers what the name led to at this load: a plain file, or a link to this file.
void RememberLoaded(TDataFile& file) {
    struct stat opened {
    }, entry{}, named{};
    file.Known = false;
    if (::fstat(file.Fd, &opened) != 0 || ::lstat(DataFileName, &entry) != 0) {
        return;
    }
    if (S_ISREG(entry.st_mode) && fileio::SameFile(entry, opened)) {
        fileio::Remember(file, opened, false);
    } else if (S_ISLNK(entry.st_mode) && ::stat(DataFileName, &named) == 0 &&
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
    const bool plain = ::lstat(DataFileName, &entry) == 0 && S_ISREG(entry.st_mode);
    const bool loaded = ::fstat(file.Fd, &opened) == 0 && fileio::IsRemembered(file, opened);
    if (!plain && !loaded) {
        fileio::Close(file.Fd);
    }
}

std::string BackupFailureMessage(int err) {
    return "Er kon geen reservekopie van de competitie bewaard worden: " +
           EIOError::MessageFor(EIOError::CodeForErrno(err));
}

// Keeps the league a new season clears for good; 0, or the errno of what failed.
int KeepSeason(TLeague& league, const TLeagueRecord::Image& season) {
    int err = EBADF;
    if (league.DataFile.IsOpen()) {
        int beside = fileio::Open(".", O_RDONLY | O_DIRECTORY);
        err = beside < 0
                  ? errno
                  : backups::KeepSeason(beside, {season.begin(), season.end()}, league.DataFile.Fd)
                        .Error;
        fileio::Close(beside);
    }
    return err;
}

} // namespace

TDataFile::~TDataFile() {
    fileio::Close(Fd);
    fileio::Close(LockFd);
}

void OpenDataFile(TLeague& league) {
    const int err = OpenExisting(league.DataFile);
    if (err == ENOENT) {
        InitialiseRecord(league);
    } else if (err != 0) {
        // The file is there but out of reach: leave it and the record as they are.
        fileio::RaiseErrno(err);
    }
}

void LoadRecord(TLeague& league) {
    if (const int err = OpenExisting(league.DataFile); err != 0) {
        fileio::RaiseErrno(err);
    }
    // Into a buffer first: a short or failed read leaves the record as it was.
    TLeagueRecord::Image buffer;
    if (fileio::ReadFromStart(league.DataFile.Fd, buffer.data(), buffer.size()) < buffer.size()) {
        throw EIOError(ReadBeyondEnd);
    }
    RememberLoaded(league.DataFile);
    league.LeagueRecord.image() = buffer;
    league.StoredImage = buffer;
    league.HoldsLeague = true;
}

void SaveRecord(TLeague& league) {
    // A league never read must not replace a file the user may still recover.
    if (!league.HoldsLeague) {
        return;
    }
    fileio::Close(league.DataFile.Fd);
    const TLeagueRecord::Image& image = league.LeagueRecord.image();
    int backupProblem = 0;
    try {
        league.DataFile.Fd = fileio::SaveImage(league.DataFile, DataFileName, image.data(),
                                               image.size(), backupProblem);
    } catch (const EIOError&) {
        ReopenAfterFailedSave(league.DataFile);
        throw;
    }
    league.StoredImage = image;
    if (backupProblem != 0 && !league.BackupFailureTold) {
        league.BackupFailureTold = true;
        if (league.BackupFailed) {
            league.BackupFailed(BackupFailureMessage(backupProblem));
        }
    }
}

void CloseDataFile(TLeague& league) {
    // Without a league nothing was saved, and the program must still be able to end.
    if (!league.DataFile.IsOpen() && league.HoldsLeague) {
        throw EIOError(FileNotOpen);
    }
    fileio::Close(league.DataFile.Fd);
}

void InitialiseRecord(TLeague& league) {
    auto& image = league.LeagueRecord.image();
    for (int p = 1; p <= MaxPlayers; ++p) {
        // Only the length byte: the characters of the old name stay behind it.
        image[(p - 1) * TLeagueRecord::NameSlotSize] = 0;
    }
    SetAllResults(league.LeagueRecord, NotPlayed);
    // A new league, with nothing on disk to lose.
    league.HoldsLeague = true;
    SaveRecord(league);
}

void ClearResults(TLeague& league) {
    const TLeagueRecord::Image season = league.LeagueRecord.image();
    SetAllResults(league.LeagueRecord, NotPlayed);
    const int seasonProblem = league.HoldsLeague && league.LeagueRecord.image() != season
                                  ? KeepSeason(league, season)
                                  : 0;
    SaveRecord(league);
    // A season that could not be kept does not stop the clearing: the save's backup still
    // holds what the file held, for the pruning's time. A save that failed has said why.
    if (seasonProblem != 0 && league.BackupFailed) {
        league.BackupFailed("Het seizoen kon niet bewaard worden: " +
                            EIOError::MessageFor(EIOError::CodeForErrno(seasonProblem)));
    }
}

} // namespace qordeclar
