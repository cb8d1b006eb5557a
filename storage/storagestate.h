// SPDX-License-Identifier: GPL-3.0-or-later
// What the storage keeps for the run of one league: the handle of the data file and its
// folder, the image last stored, whether a league is held, the run's end and what the
// user is told of a save. A member of the league state, so that the state stays one
// object; the model never looks inside.
#pragma once

#include "backups.h"
#include "descriptor.h"
#include "record.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qordeclar {

// The handle through which the operations reach the file: open or closed.
class TDataFile {
public:
    TDataFile() = default;
    TDataFile(const TDataFile&) = delete;
    TDataFile& operator=(const TDataFile&) = delete;

    bool IsOpen() const { return Fd.IsOpen(); }
    TDescriptor Fd;

    // Which file "qordata.dat" named at the last load or save, and whether through a
    // symbolic link: a save follows only that same link to that same file, and writes in
    // place into no other file than that one.
    bool Known = false;
    bool ThroughLink = false;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;

    // The league folder (the working directory), opened once for the run: at the lock, or
    // at the first open where there is none. Saves, backups and the lock go through it.
    TDescriptor Folder;
    // Whether this program holds the league's lock, on Folder.
    bool Locked = false;
    // The descriptor that holds the lock; -1 while none is held.
    int LockFd() const { return Locked ? Folder.Get() : -1; }

    // Where the league folder was when it was opened, or when the user was last told that
    // it had moved; empty until then, or where its path cannot be told.
    std::string FolderPath;
};

struct TStorageState {
    TDataFile DataFile;

    // True once a load succeeded or a new league was initialised. Until then a save
    // leaves the file alone, so a league the program never read is never overwritten.
    bool HoldsLeague = false;
    // The image last loaded from or saved to the file; the initialised record at start.
    TLeagueRecord::Image StoredImage{};
    // What a save asks of its backup; the program never changes them, a benchmark does.
    backups::TOptions BackupOptions;

    // The run has ended (see runend.h): whatever way of ending comes later adds nothing.
    bool Ended = false;

    // Told once per run, after a save that replaced the file but could keep no backup of
    // what it held, why not; the save itself succeeded.
    std::function<void(const std::string& message)> BackupFailed;
    bool BackupFailureTold = false;

    // What the user is told after an open or a save that succeeded and did something the
    // user did not ask for: a league taken from a name in other capitals, the folder found
    // elsewhere than where it was. Each once, when it happens.
    std::function<void(const std::string& message)> Notice;
};

} // namespace qordeclar
