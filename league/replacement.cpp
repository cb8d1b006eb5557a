// The crash-safe save: the new image goes into a temporary file beside the file it
// replaces and takes its place by rename, so a full disk, a crash or a power cut never
// leaves an empty or torn league behind.
#include "fileio.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace qordeclar::fileio {

namespace {

constexpr int MaxLinkHops = 40; // as the kernel allows before ELOOP
constexpr std::string_view TempSuffix = ".tmp";

struct TTarget {
    std::string Path;
    bool Exists = false;
    struct stat Status {};
};

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ReadLink(const std::string& path) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            RaiseErrno(errno);
        }
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Follows symbolic links to the file a save has to replace, so that the link stays a
// link; a dangling link leads to the place where the file is to be created.
TTarget ResolveTarget(const std::string& name) {
    TTarget target{name};
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        if (::lstat(target.Path.c_str(), &target.Status) != 0) {
            if (errno != ENOENT) {
                RaiseErrno(errno);
            }
            target.Exists = false;
            return target;
        }
        if (!S_ISLNK(target.Status.st_mode)) {
            target.Exists = true;
            return target;
        }
        const std::string link = ReadLink(target.Path);
        target.Path = link.front() == '/' ? link : FolderOf(target.Path) + "/" + link;
    }
    RaiseErrno(ELOOP);
}

// A rename ignores the permission bits of the file it replaces; a read-only league
// file has to refuse the save as an in-place write would.
void CheckWritable(const TTarget& target) {
    if (!target.Exists) {
        return;
    }
    if (S_ISDIR(target.Status.st_mode)) {
        RaiseErrno(EISDIR);
    }
    if (::faccessat(AT_FDCWD, target.Path.c_str(), W_OK, AT_EACCESS) != 0) {
        RaiseErrno(errno);
    }
}

std::string TempPrefix(const std::string& base) {
    return "." + base + ".";
}

std::string TempPathFor(const std::string& folder, const std::string& base) {
    return folder + "/" + TempPrefix(base) + std::to_string(::getpid()) + std::string(TempSuffix);
}

// The pid in a temporary file's name, or 0 when the name is not one of ours.
pid_t TempOwner(std::string_view entry, std::string_view prefix) {
    if (entry.size() <= prefix.size() + TempSuffix.size() || !entry.starts_with(prefix) ||
        !entry.ends_with(TempSuffix)) {
        return 0;
    }
    entry.remove_prefix(prefix.size());
    entry.remove_suffix(TempSuffix.size());
    long pid = 0;
    for (char c : entry) {
        if (c < '0' || c > '9' || pid > 100000000) {
            return 0;
        }
        pid = pid * 10 + (c - '0');
    }
    return static_cast<pid_t>(pid);
}

bool IsGone(pid_t pid) {
    return pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
}

// A process killed in the middle of a save leaves its temporary file behind; the next
// save in that folder removes it, so they never pile up.
void RemoveStaleTempFiles(const std::string& folder, const std::string& base) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const std::string prefix = TempPrefix(base);
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = TempOwner(entry->d_name, prefix);
        if (owner > 0 && IsGone(owner)) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

// The replacement takes over the old file's permission bits and, where this process
// may give it, its owner.
void CopyOwnerAndMode(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only a privileged process may give a file away; the bits still apply.
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
        RaiseErrno(errno);
    }
}

void Discard(TReplacement& replacement) {
    Close(replacement.Fd);
    ::unlink(replacement.TempPath.c_str());
}

void SyncOrRaise(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        RaiseErrno(errno);
    }
}

// Makes the rename itself durable. The new file is in place by now, so a folder that
// cannot be flushed does not undo the save.
void SyncFolder(const std::string& folder) {
    const int fd = Open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

TReplacement BeginReplacement(const std::string& name) {
    const TTarget target = ResolveTarget(name);
    CheckWritable(target);

    TReplacement replacement;
    replacement.TargetPath = target.Path;
    replacement.Folder = FolderOf(target.Path);
    const std::string base = BaseOf(target.Path);
    RemoveStaleTempFiles(replacement.Folder, base);

    replacement.TempPath = TempPathFor(replacement.Folder, base);
    replacement.Fd = Open(replacement.TempPath.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (replacement.Fd < 0) {
        // Creating in a folder that does not exist is a path that was not found.
        RaiseErrno(errno == ENOENT ? ENOTDIR : errno);
    }
    if (target.Exists) {
        try {
            CopyOwnerAndMode(replacement.Fd, target.Status);
        } catch (...) {
            Discard(replacement);
            throw;
        }
    }
    return replacement;
}

int CommitReplacement(TReplacement& replacement, const std::uint8_t* data, std::size_t size) {
    try {
        WriteAll(replacement.Fd, data, size);
        SyncOrRaise(replacement.Fd);
        if (::rename(replacement.TempPath.c_str(), replacement.TargetPath.c_str()) != 0) {
            RaiseErrno(errno);
        }
    } catch (...) {
        Discard(replacement);
        throw;
    }
    SyncFolder(replacement.Folder);
    const int fd = replacement.Fd;
    replacement.Fd = -1;
    return fd;
}

} // namespace qordeclar::fileio
