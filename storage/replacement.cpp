// SPDX-License-Identifier: GPL-3.0-or-later
// The crash-safe save. The new image goes into a temporary file beside the file it
// replaces and takes its place by rename, so a full disk, a crash or a power cut never
// leaves an empty or torn league behind. Where a rename would change what the file is
// (its owner, group, mode, ACL, attributes or links) or the folder takes no new file,
// the image is written over the file in place instead, after a backup of the old one,
// and only over the very file loaded or last saved. The save follows no symbolic link by
// hand, no link that was not there when the league was loaded and no link another user
// may have planted (trust.h), and writes no file that has a second name where others may
// make names.
#include "replacement.h"

#include "fileio.h"

#include "backups.h"
#include "trust.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qordeclar::fileio {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view TempSuffix = ".tmp";
constexpr std::size_t TempRandomLength = 12;
constexpr int MaxTempAttempts = 100;
constexpr std::size_t MaxBackedUpSize = 64 * 1024 * 1024; // what a backup copies at most
// How long an unlockable temporary file may stand before it counts as left behind, in
// seconds: a save takes milliseconds, and clocks of a file server and its clients may
// differ by minutes.
constexpr time_t UnlockedTempLifetime = 60 * 60;

// What a save writes: the existing file (if any) in the folder that holds it.
struct TTarget {
    int FolderFd = -1;     // the league folder, or OwnFolder
    TDescriptor OwnFolder; // the folder a link leads to, held for the save
    std::string Base;
    bool Exists = false;
    struct stat Status {};
    bool ThroughLink = false;
    bool Created = false; // made empty by this save, where a dangling link led
    TDescriptor OldFd;    // the existing file, read-only; none where it cannot be read
};

TDescriptor OpenFolderOrRaise(const char* path) {
    TDescriptor fd = Open(path, O_RDONLY | O_DIRECTORY);
    if (!fd.IsOpen()) {
        RaiseErrno(errno == ENOENT ? ENOTDIR : errno);
    }
    return fd;
}

// The league folder, held for the run; raises where it cannot be opened.
int LeagueFolderOrRaise(TDataFile& file) {
    const int folder = LeagueFolder(file);
    if (folder < 0) {
        RaiseErrno(errno == ENOENT ? ENOTDIR : errno);
    }
    return folder;
}

// A dangling link is followed only at a first start, only where it is this user's own and
// its folder is not one where others may plant links (sticky).
bool MayFollowDanglingLink(int folderFd, const struct stat& link) {
    struct stat folder {};
    return link.st_uid == ::geteuid() && ::fstat(folderFd, &folder) == 0 &&
           (folder.st_mode & S_ISVTX) == 0;
}

void LocateThroughLink(const TDataFile& file, int leagueFd, const char* name,
                       const struct stat& link, TTarget& target) {
    // Another user's link leads wherever that user chose, whatever the kernel allows.
    if (!trust::MayFollowLinksAt(leagueFd, name)) {
        RaiseErrno(EACCES);
    }
    // The kernel follows the link, with the protections it applies to links.
    TDescriptor fd = OpenAt(leagueFd, name, O_PATH);
    bool created = false;
    if (!fd.IsOpen()) {
        if (errno != ENOENT) {
            RaiseErrno(errno);
        }
        if (file.Known || !MayFollowDanglingLink(leagueFd, link)) {
            RaiseErrno(EACCES);
        }
        fd = OpenAt(leagueFd, name, O_RDWR | O_CREAT | O_NOCTTY | O_NONBLOCK, 0666);
        if (!fd.IsOpen()) {
            // Creating in a folder that does not exist is a path that was not found.
            RaiseErrno(errno == ENOENT ? ENOTDIR : errno);
        }
        created = true;
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) {
        RaiseErrno(errno);
    }
    const bool sameAsLoaded = file.ThroughLink && IsRemembered(file, status);
    if (!S_ISREG(status.st_mode) || !(created || sameAsLoaded)) {
        RaiseErrno(EACCES);
    }
    const std::string path = PathOf(fd.Get(), name);
    // The link followed must be the one judged above, not one renamed over it since by
    // someone who may write the folder; a file made through such a link goes again.
    struct stat now {
    }, made{};
    if (::fstatat(leagueFd, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, link)) {
        if (created && ::lstat(path.c_str(), &made) == 0 && SameFile(made, status)) {
            ::unlink(path.c_str());
        }
        RaiseErrno(EACCES);
    }
    fd.Reset();
    target.OwnFolder = OpenFolderOrRaise(FolderOf(path).c_str());
    target.FolderFd = target.OwnFolder.Get();
    target.Base = BaseOf(path);
    struct stat there {};
    if (::fstatat(target.FolderFd, target.Base.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(there.st_mode) || !SameFile(there, status)) {
        RaiseErrno(EACCES);
    }
    target.Exists = true;
    target.Status = there;
    target.ThroughLink = true;
    target.Created = created;
}

// Finds the file a save replaces: the plain file of that name, a link's file where it is
// the one loaded, or nothing (a new file in the league folder).
void Locate(TDataFile& file, const char* name, TTarget& target) {
    const int leagueFd = LeagueFolderOrRaise(file);
    struct stat entry {};
    if (::fstatat(leagueFd, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            RaiseErrno(errno);
        }
        target.FolderFd = leagueFd;
        target.Base = name;
        return;
    }
    if (S_ISLNK(entry.st_mode)) {
        LocateThroughLink(file, leagueFd, name, entry, target);
    } else if (S_ISREG(entry.st_mode)) {
        target.FolderFd = leagueFd;
        target.Base = name;
        target.Exists = true;
        target.Status = entry;
    } else {
        // A folder, a device, a named pipe or a socket is never replaced or written.
        RaiseErrno(EACCES);
    }
    // A rename ignores the permission bits of the file it replaces; a read-only league
    // file has to refuse the save as an in-place write would.
    if (::faccessat(target.FolderFd, target.Base.c_str(), W_OK, AT_EACCESS) != 0) {
        RaiseErrno(errno);
    }
    // The file as it is now: another program may have put a new one in its place since.
    target.OldFd =
        OpenAt(target.FolderFd, target.Base.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat opened {};
    if (target.OldFd.IsOpen()) {
        if (::fstat(target.OldFd.Get(), &opened) == 0 && S_ISREG(opened.st_mode) &&
            (!target.ThroughLink || SameFile(opened, target.Status))) {
            target.Status = opened;
        } else {
            target.OldFd.Reset();
        }
    }
    if (target.Exists && SecondNameWhereOthersWrite(target.Status, target.FolderFd)) {
        RaiseSecondName();
    }
}

// The whole content of a regular file, or nothing where it cannot be read.
std::optional<Bytes> ReadAll(int fd) {
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    const auto size =
        std::min<std::size_t>(static_cast<std::size_t>(status.st_size), MaxBackedUpSize);
    Bytes bytes(size);
    try {
        bytes.resize(ReadFromStart(fd, bytes.data(), bytes.size()));
    } catch (const EIOError&) {
        return std::nullopt;
    }
    return bytes;
}

bool Holds(const std::optional<Bytes>& old, const std::uint8_t* data, std::size_t size) {
    return old && old->size() == size && std::equal(old->begin(), old->end(), data);
}

} // namespace

// ---------------------------------------------------------------------------
// Temporary files: unpredictable names, each locked by its writer while it writes

namespace {

bool IsTempName(std::string_view entry, std::string_view prefix) {
    if (entry.size() != prefix.size() + TempRandomLength + TempSuffix.size() ||
        !entry.starts_with(prefix) || !entry.ends_with(TempSuffix)) {
        return false;
    }
    const std::string_view middle = entry.substr(prefix.size(), TempRandomLength);
    return std::all_of(middle.begin(), middle.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

std::string TempPrefix(const std::string& base) {
    return "." + base + ".";
}

std::string RandomTempName(const std::string& base) {
    static constexpr std::string_view Alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, TempRandomLength> random{};
    std::size_t got = 0;
    while (got < random.size()) {
        const ssize_t n = ::getrandom(random.data() + got, random.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            RaiseErrno(errno);
        }
        got += static_cast<std::size_t>(n);
    }
    std::string name = TempPrefix(base);
    for (unsigned char r : random) {
        name += Alphabet[r % Alphabet.size()];
    }
    return name + std::string(TempSuffix);
}

// Whether a temporary file of this user was left by a save that is gone: `lockError` is
// what asking for its lock gave (0 when granted). A lock another writer holds means a live
// save. Where the file system takes no lock at all (ENOLCK: a network file system without
// its lock service, some FUSE file systems), a file untouched for longer than any save
// takes is a dead save's; a live save whose file went that way fails with an error box,
// the league as it was.
bool LeftByADeadSave(int lockError, const struct stat& status, const timespec& now) {
    if (lockError == 0) {
        return true;
    }
    return lockError == ENOLCK && now.tv_sec - status.st_mtim.tv_sec > UnlockedTempLifetime;
}

} // namespace

// A save killed in the middle leaves its temporary file behind, unlocked since its writer
// is gone; the next save in that folder removes it. A file whose lock another writer
// holds, wherever that writer runs, belongs to a live save and stays, and so does what is
// not a regular file of this user.
void RemoveStaleTempFiles(int folderFd, const std::string& base) {
    const std::string prefix = TempPrefix(base);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    for (const std::string& name : NamesIn(folderFd)) {
        if (!IsTempName(name, prefix)) {
            continue;
        }
        const TDescriptor fd =
            OpenAt(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (!fd.IsOpen()) {
            continue;
        }
        struct stat status {
        }, again{};
        if (::fstat(fd.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
            status.st_uid == ::geteuid() &&
            LeftByADeadSave(::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 ? 0 : errno, status, now) &&
            ::fstatat(folderFd, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(status, again)) {
            ::unlinkat(folderFd, name.c_str(), 0);
        }
    }
}

int CreateTemp(int folderFd, const std::string& base, TTemp& temp) {
    for (int attempt = 0; attempt < MaxTempAttempts; ++attempt) {
        std::string name = RandomTempName(base);
        TDescriptor fd =
            OpenAt(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0600);
        if (!fd.IsOpen()) {
            if (errno == EEXIST) {
                continue;
            }
            return errno;
        }
        // A clean-up that took the lock first removes the file: take another name. Where
        // the file system takes no lock, the save goes on without.
        const bool taken = ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
        struct stat status {};
        if ((!taken && errno == EWOULDBLOCK) ||
            (::fstat(fd.Get(), &status) == 0 && status.st_nlink == 0)) {
            continue;
        }
        temp.Fd = std::move(fd);
        temp.Name = std::move(name);
        return 0;
    }
    return EEXIST;
}

void Discard(int folderFd, TTemp& temp) {
    temp.Fd.Reset();
    ::unlinkat(folderFd, temp.Name.c_str(), 0);
}

namespace {

// Copies every extended attribute, the ACL among them; false when one cannot be copied.
bool CopyAttributes(int from, int to) {
    const ssize_t length = ::flistxattr(from, nullptr, 0);
    if (length < 0) {
        return errno == ENOTSUP;
    }
    std::vector<char> names(static_cast<std::size_t>(length));
    if (length > 0 && ::flistxattr(from, names.data(), names.size()) != length) {
        return false;
    }
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        at += std::string_view(name).size() + 1;
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0) {
            return false;
        }
        std::vector<char> value(static_cast<std::size_t>(size));
        if (::fgetxattr(from, name, value.data(), value.size()) != size ||
            ::fsetxattr(to, name, value.data(), value.size(), 0) != 0) {
            return false;
        }
    }
    return true;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Gives the temporary file what the old file is, before a byte of the league is in it:
// owner, group, ACL and attributes, mode. False where it cannot become the old file's
// equal, and a rename would change what the file is.
bool MakeEqual(int tempFd, const TTarget& target) {
    if (!target.Exists) {
        return ::fchmod(tempFd, NewFileMode()) == 0;
    }
    const struct stat& old = target.Status;
    struct stat now {};
    if (!target.OldFd.IsOpen() || ::fstat(tempFd, &now) != 0) {
        return false;
    }
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(tempFd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    if (!CopyAttributes(target.OldFd.Get(), tempFd) || ::fchmod(tempFd, old.st_mode & 07777) != 0 ||
        ::fstat(tempFd, &now) != 0) {
        return false;
    }
    return now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

// Whether the folder lets this user put a new file in the old one's place. A file with
// no link left was replaced by another program after it was opened here: the name now
// holds that program's file, which a rename replaces as well; writing in place would
// change it under its readers.
bool FolderTakesRename(const TTarget& target) {
    if (!target.Exists) {
        return true;
    }
    struct stat folder {};
    if (target.Status.st_nlink > 1 ||
        ::faccessat(target.FolderFd, ".", W_OK | X_OK, AT_EACCESS) != 0 ||
        ::fstat(target.FolderFd, &folder) != 0) {
        return false;
    }
    // In a sticky folder only the file's or the folder's owner may replace the file.
    const uid_t me = ::geteuid();
    return (folder.st_mode & S_ISVTX) == 0 || me == 0 || target.Status.st_uid == me ||
           folder.st_uid == me;
}

bool NoRoom(int err) {
    return err == ENOSPC || err == EDQUOT;
}

backups::TKept KeepBackupBesideTheName(TDataFile& file, const Bytes& old, int leagueFd,
                                       const backups::TOptions& options) {
    const int beside = LeagueFolder(file);
    if (beside < 0) {
        return {errno, {}};
    }
    return backups::KeepBackup(beside, old, leagueFd, options);
}

// The whole new image went into the file, but what makes it last failed: its flush, its
// cut to size, its read-back, or the flush of its folder after the rename. The file holds
// the new league, which a power cut may still take; `previous` is the backup of the old.
[[noreturn]] void RaiseUnflushed(int err, const std::string& previous) {
    std::string message = "De nieuwe competitie is in het bestand geschreven, maar het "
                          "vastleggen op de schijf is mislukt (" +
                          EIOError::MessageFor(EIOError::CodeForErrno(err)) +
                          "): na een stroomstoring kan ze verloren zijn. ";
    message += previous.empty() ? "Van de vorige competitie is geen reservekopie"
                                : "De vorige competitie staat in " + previous;
    throw EIOError(EIOError::CodeForErrno(err), message, true);
}

bool NeedsBackup(const std::optional<Bytes>& old, const std::uint8_t* data, std::size_t size,
                 const backups::TOptions& options) {
    return options.Enabled && !(old && old->empty()) && !Holds(old, data, size);
}

// The rename path. Returns the new file's descriptor, or none where the file is to be
// written in place instead.
TDescriptor SaveByRename(TDataFile& file, TTarget& target, const std::uint8_t* data,
                         std::size_t size, const backups::TOptions& options, int& backupProblem) {
    if (!FolderTakesRename(target)) {
        return {};
    }
    RemoveStaleTempFiles(target.FolderFd, target.Base);
    TTemp temp;
    if (const int err = CreateTemp(target.FolderFd, target.Base, temp); err != 0) {
        if (target.Exists && (err == EACCES || err == EPERM || NoRoom(err))) {
            return {};
        }
        RaiseErrno(err == ENOENT ? ENOTDIR : err);
    }
    if (!MakeEqual(temp.Fd.Get(), target)) {
        Discard(target.FolderFd, temp);
        return {};
    }
    const TWritten written = WriteAt(temp.Fd.Get(), data, size, 0);
    const int err = written.Error != 0 ? written.Error : Sync(temp.Fd.Get());
    if (err != 0) {
        Discard(target.FolderFd, temp);
        // No room for a second copy: the file itself still takes the image. A file-size
        // limit cuts an overwrite as well, so that fails here.
        if (target.Exists && NoRoom(err)) {
            return {};
        }
        if (written.Error != 0) {
            RaiseWriteFailure(written);
        }
        RaiseErrno(err);
    }
    std::string previous;
    if (target.Exists) {
        const std::optional<Bytes> old = ReadAll(target.OldFd.Get());
        if (NeedsBackup(old, data, size, options)) {
            // Never stops the save: the new image is whole and flushed by now.
            const backups::TKept kept =
                old ? KeepBackupBesideTheName(file, *old, target.OldFd.Get(), options)
                    : backups::TKept{EACCES, {}};
            backupProblem = kept.Error;
            previous = kept.Path;
        }
    }
    if (::renameat(target.FolderFd, temp.Name.c_str(), target.FolderFd, target.Base.c_str()) != 0) {
        const int renameErr = errno;
        Discard(target.FolderFd, temp);
        RaiseErrno(renameErr);
    }
    // Makes the rename itself durable. The new file is in place by now: a folder that
    // cannot be flushed does not undo the save, but the user learns that it may not last.
    const int folderErr = Sync(target.FolderFd);
    // The temporary file's lock has done its work: the league's lock is on its folder.
    ::flock(temp.Fd.Get(), LOCK_UN);
    struct stat status {};
    if (::fstat(temp.Fd.Get(), &status) == 0) {
        Remember(file, status, target.ThroughLink);
    }
    if (folderErr != 0) {
        RaiseUnflushed(folderErr, previous);
    }
    return std::move(temp.Fd);
}

// The in-place path: a backup first, then one write of the whole image over the file,
// cut to its size, flushed and read back.
TDescriptor SaveInPlace(TDataFile& file, const TTarget& target, const std::uint8_t* data,
                        std::size_t size, const backups::TOptions& options) {
    TDescriptor opened =
        OpenAt(target.FolderFd, target.Base.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (!opened.IsOpen()) {
        RaiseErrno(errno);
    }
    const int fd = opened.Get();
    {
        // Only the very file loaded or last saved (or the one this save made where a
        // dangling link led): whatever else has come to the name since may be any file
        // of this user's that another user gave the name, by a hard link.
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
            !(IsRemembered(file, status) || (target.Created && SameFile(status, target.Status)))) {
            RaiseErrno(EACCES);
        }
        const std::optional<Bytes> old = ReadAll(fd);
        if (!old) {
            RaiseErrno(EIO);
        }
        if (!Holds(old, data, size)) {
            // A file-size limit cuts an overwrite too: refuse before the first byte.
            rlimit limit{};
            if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                limit.rlim_cur < size) {
                RaiseErrno(EFBIG);
            }
            // The write in place may be cut off half-way: it never risks the only copy.
            backups::TKept kept;
            if (NeedsBackup(old, data, size, options)) {
                kept = KeepBackupBesideTheName(file, *old, fd, options);
                if (kept.Error != 0) {
                    const backups::TKept own =
                        backups::KeepBackupInStateFolder(*old, fd, file.FolderPath, options);
                    if (own.Error != 0) {
                        RaiseErrno(kept.Error);
                    }
                    kept = own;
                }
            }
            const TWritten written = WriteAt(fd, data, size, 0);
            if (written.Error != 0) {
                RaiseWriteFailure(written);
            }
            if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
                RaiseUnflushed(errno, kept.Path);
            }
            if (const int err = Sync(fd); err != 0) {
                RaiseUnflushed(err, kept.Path);
            }
            Bytes back(size);
            try {
                if (ReadFromStart(fd, back.data(), back.size()) != size ||
                    !std::equal(back.begin(), back.end(), data)) {
                    RaiseUnflushed(EIO, kept.Path);
                }
            } catch (const EIOError& error) {
                if (error.FileHoldsNewLeague()) {
                    throw;
                }
                RaiseUnflushed(EIO, kept.Path);
            }
        }
        Remember(file, status, target.ThroughLink);
    }
    return opened;
}

// A failed save takes back the file it made where a dangling link led, empty or cut off
// by a write in place that failed: left there, it would turn the next start's new league
// into a file too short to load. It is still that file only while it has its inode.
void RemoveIfCreated(const TTarget& target) {
    struct stat now {};
    if (target.Created &&
        ::fstatat(target.FolderFd, target.Base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(now.st_mode) && SameFile(now, target.Status)) {
        ::unlinkat(target.FolderFd, target.Base.c_str(), 0);
    }
}

// RemoveIfCreated on every way out of a save but the one that saved.
struct TTakeBackCreatedUnlessSaved {
    const TTarget& Target;
    bool Saved = false;
    ~TTakeBackCreatedUnlessSaved() {
        if (!Saved) {
            RemoveIfCreated(Target);
        }
    }
};

} // namespace

TDescriptor SaveImage(TDataFile& file, const char* name, const std::uint8_t* data, std::size_t size,
                      const backups::TOptions& options, int& backupProblem) {
    backupProblem = 0;
    TTarget target;
    Locate(file, name, target);
    TTakeBackCreatedUnlessSaved takeBack{target};
    TDescriptor saved = SaveByRename(file, target, data, size, options, backupProblem);
    if (!saved.IsOpen()) {
        if (!target.Exists) {
            RaiseErrno(EACCES);
        }
        saved = SaveInPlace(file, target, data, size, options);
    }
    takeBack.Saved = true;
    return saved;
}

} // namespace qordeclar::fileio
