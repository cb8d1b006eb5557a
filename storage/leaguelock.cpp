// SPDX-License-Identifier: GPL-3.0-or-later
// One program at a time per league: an exclusive flock on the league folder, held for the
// run through one descriptor. The folder stays the same whatever a save, another program
// or the first start does to the file in it, so two programs started at the same instant
// meet at one lock, also before the league file exists.
#include "leaguelock.h"
#include "fileio.h"
#include "qordeclar.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace qordeclar {

ELeagueLock LockLeague(TLeague& league) {
    TDataFile& file = league.Storage.DataFile;
    if (file.Locked) {
        return ELeagueLock::Held;
    }
    const int fd = fileio::LeagueFolder(file);
    if (fd < 0) {
        // A folder this user may enter but not list: opening the league says the rest.
        return ELeagueLock::Unavailable;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        // ENOLCK and the like: a file system that takes no lock; go on without.
        return err == EWOULDBLOCK ? ELeagueLock::HeldElsewhere : ELeagueLock::Unavailable;
    }
    file.Locked = true;
    return ELeagueLock::Held;
}

} // namespace qordeclar
