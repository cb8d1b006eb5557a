// SPDX-License-Identifier: GPL-3.0-or-later
// The plain file calls: open, close, a folder's names, read and write loops that retry interrupted
// calls and carry on after partial transfers, raising the Windows-numbered error otherwise.
#include "fileio.h"

#include "qordeclar.h"
#include "trust.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qordeclar::fileio {

namespace {

constexpr int DiskFull = 101; // part of the data stored, the rest refused
constexpr int AccessDenied = 5;

constexpr const char* SecondNameReason =
    "qordata.dat heeft nog een tweede naam, en in deze map mogen ook anderen schrijven. "
    "Verwijder die tweede naam, of bewaar de competitie in een map waarin alleen u mag "
    "schrijven";

} // namespace

void RaiseErrno(int err) {
    throw EIOError(EIOError::CodeForErrno(err));
}

TDescriptor Open(const char* path, int flags, unsigned mode) {
    return OpenAt(AT_FDCWD, path, flags, mode);
}

TDescriptor OpenAt(int folder, const char* name, int flags, unsigned mode) {
    int fd;
    do {
        fd = ::openat(folder, name, flags | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return TDescriptor(fd);
}

std::size_t ReadFromStart(int fd, std::uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, buffer + done, size - done, static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            RaiseErrno(errno);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

TWritten WriteAt(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    TWritten written;
    while (written.Stored < size) {
        const ssize_t put = ::pwrite(fd, data + written.Stored, size - written.Stored,
                                     offset + static_cast<off_t>(written.Stored));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            written.Error = errno;
            return written;
        }
        if (put == 0) {
            // A write that stores nothing and names no reason: the disk took no more.
            written.Error = ENOSPC;
            return written;
        }
        written.Stored += static_cast<std::size_t>(put);
    }
    return written;
}

void RaiseWriteFailure(const TWritten& written) {
    if (written.Stored > 0) {
        throw EIOError(DiskFull);
    }
    RaiseErrno(written.Error);
}

std::vector<std::string> NamesIn(int folderFd) {
    std::vector<std::string> names;
    TDescriptor listFd(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (!listFd.IsOpen()) {
        return names;
    }
    DIR* dir = ::fdopendir(listFd.Get());
    if (dir == nullptr) {
        return names;
    }
    // The stream owns the duplicate from here on, and closedir closes it.
    listFd.Release();
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

int Sync(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

std::string PathOf(int fd, const char* name) {
    std::array<char, PATH_MAX> buffer{};
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(proc.c_str(), buffer.data(), buffer.size() - 1);
    if (n > 0 && buffer[0] == '/') {
        return std::string(buffer.data(), static_cast<std::size_t>(n));
    }
    // Without /proc; what it names is checked against the descriptor all the same.
    if (::realpath(name, buffer.data()) != nullptr) {
        return buffer.data();
    }
    RaiseErrno(errno);
}

int LeagueFolder(TDataFile& file) {
    if (!file.Folder.IsOpen()) {
        // The one place that opens the working directory; from here on the run holds it.
        file.Folder = Open(".", O_RDONLY | O_DIRECTORY);
        if (!file.Folder.IsOpen()) {
            return -1;
        }
        file.FolderPath = FolderPathOf(file.Folder.Get());
    }
    return file.Folder.Get();
}

std::string FolderPathOf(int folderFd) {
    struct stat status {};
    // A removed folder has no path left; the kernel would name it "PATH (deleted)".
    if (::fstat(folderFd, &status) != 0 || status.st_nlink == 0) {
        return {};
    }
    try {
        return PathOf(folderFd, ".");
    } catch (const EIOError&) {
        return {};
    }
}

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

bool SecondNameWhereOthersWrite(const struct stat& file, int folderFd) {
    return file.st_nlink > 1 && trust::OthersMayWriteFolder(folderFd);
}

void RaiseSecondName() {
    throw EIOError(AccessDenied, SecondNameReason);
}

void Remember(TDataFile& file, const struct stat& status, bool throughLink) {
    file.Known = true;
    file.ThroughLink = throughLink;
    file.Device = static_cast<std::uint64_t>(status.st_dev);
    file.Inode = static_cast<std::uint64_t>(status.st_ino);
}

bool IsRemembered(const TDataFile& file, const struct stat& status) {
    return file.Known && static_cast<std::uint64_t>(status.st_dev) == file.Device &&
           static_cast<std::uint64_t>(status.st_ino) == file.Inode;
}

} // namespace qordeclar::fileio
