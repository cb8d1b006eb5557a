// SPDX-License-Identifier: GPL-3.0-or-later
// One program at a time per league: an exclusive flock on the league file, held for the
// run through one descriptor and passed on to each new file a save renames into place.
#include "fileio.h"
#include "qordeclar.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qordeclar {

namespace {

// A save that renamed a new file into place between the open and the lock leaves the
// lock on a file without a name: lock the one that is there now. Saves are rare enough
// that a few attempts always do.
constexpr int MaxAttempts = 20;

} // namespace

ELeagueLock LockLeague(TLeague& league) {
    TDataFile& file = league.DataFile;
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        struct stat named {};
        if (::stat(DataFileName, &named) != 0) {
            if (errno != ENOENT) {
                return ELeagueLock::Unavailable;
            }
            // The first save creates the file, locked, with its rename.
            file.LockWanted = true;
            return ELeagueLock::Held;
        }
        if (!S_ISREG(named.st_mode)) {
            // Opening the league reports what is in its place.
            return ELeagueLock::Unavailable;
        }
        int fd = fileio::Open(DataFileName, O_RDONLY | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            return ELeagueLock::Unavailable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            fileio::Close(fd);
            // ENOLCK and the like: a file system that takes no lock; go on without.
            return err == EWOULDBLOCK ? ELeagueLock::HeldElsewhere : ELeagueLock::Unavailable;
        }
        struct stat locked {
        }, now{};
        if (::fstat(fd, &locked) == 0 && ::stat(DataFileName, &now) == 0 &&
            fileio::SameFile(locked, now)) {
            fileio::Close(file.LockFd);
            file.LockFd = fd;
            return ELeagueLock::Held;
        }
        fileio::Close(fd);
    }
    return ELeagueLock::Unavailable;
}

} // namespace qordeclar
