// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX file calls of the data file, with EINTR retried. Internal to the storage; the
// windows never see it. Within the storage a call reports its failure in one of two ways,
// never both: the operations on the league and what serves them raise EIOError; the
// steps that may fail without failing the save (a backup, a temporary file, a folder of
// the state folder) return 0 or the errno, and their caller decides.
#pragma once

#include "descriptor.h"
#include "ioerror.h"
#include "storagestate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qordeclar::fileio {

// Raises the EIOError for a failed call's errno.
[[noreturn]] void RaiseErrno(int err);

// open(2) and openat(2), retried on EINTR; none held, with errno set, on failure. Every
// descriptor is close-on-exec.
TDescriptor Open(const char* path, int flags, unsigned mode = 0);
TDescriptor OpenAt(int folder, const char* name, int flags, unsigned mode = 0);

// The names in the folder `folderFd`, read through a duplicate so that `folderFd` stays
// open; none where it cannot be listed.
std::vector<std::string> NamesIn(int folderFd);

// Reads up to `size` bytes from offset 0 on; returns how many came before the end.
std::size_t ReadFromStart(int fd, std::uint8_t* buffer, std::size_t size);

// What a write stored before it ended: all of it, or part and the errno that refused the
// rest.
struct TWritten {
    std::size_t Stored = 0;
    int Error = 0;
};
// pwrite(2) of all `size` bytes at `offset`, continuing a partial write for the rest.
TWritten WriteAt(int fd, const std::uint8_t* data, std::size_t size, off_t offset);
// The error of a write that failed: 101 "Disk full" when part of the data was stored
// before the refusal, the system's own code when nothing was.
[[noreturn]] void RaiseWriteFailure(const TWritten& written);

// fsync(2), retried on EINTR; 0 or the errno.
int Sync(int fd);

// A temporary file beside the file `base` it will become: ".BASE.XXXXXXXXXXXX.tmp" with an
// unpredictable middle, mode 0600, locked by its writer while it writes.
struct TTemp {
    TDescriptor Fd;
    std::string Name;
};
// Creates one in `folderFd` into `temp`; 0, or the errno when none can be made.
int CreateTemp(int folderFd, const std::string& base, TTemp& temp);
// Closes and removes it.
void Discard(int folderFd, TTemp& temp);
// Removes the temporary files of `base` in `folderFd` that a killed writer left: unlocked,
// regular and this user's.
void RemoveStaleTempFiles(int folderFd, const std::string& base);

// Whether two status records describe one file.
inline bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The league folder's descriptor: opened from the working directory the first time and
// held in `file` for the run, with its path. -1, with errno set, where it cannot be opened.
int LeagueFolder(TDataFile& file);
// The path of a folder held open, as the kernel names it; empty for a folder that has
// been removed, or whose path cannot be told.
std::string FolderPathOf(int folderFd);

// The path of the file that `fd` (opened as `name`) is open on, as the kernel names it.
std::string PathOf(int fd, const char* name);
// The folder part of a path: "." for a bare name.
std::string FolderOf(const std::string& path);
// The last part of a path, after its last slash.
std::string BaseOf(const std::string& path);

// Whether `file` (its stat) has a name besides the one that led here while `folderFd`,
// the folder holding that name, is one where others may make names: a second name made
// there may be another user's way into a file of this user's, or this user's way into
// another's. Such a file is neither loaded nor written.
bool SecondNameWhereOthersWrite(const struct stat& file, int folderFd);
// The error for such a file: access denied, with what the user can do about it.
[[noreturn]] void RaiseSecondName();

// Remembers which file "qordata.dat" named: after a load or a save, through a link or
// not.
void Remember(TDataFile& file, const struct stat& status, bool throughLink);
// Whether `status` describes the file remembered in `file`.
bool IsRemembered(const TDataFile& file, const struct stat& status);

} // namespace qordeclar::fileio
