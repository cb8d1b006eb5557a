// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary file is made with mkstemp in the target's own folder, so that the rename
// stays on one file system and replaces the target in one step.
#include "atomicfile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkorexport {

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A link is followed to the file it names, so that a published page reached through a
// link is replaced rather than the link itself.
std::string ResolvedTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr) {
            return resolved;
        }
    }
    return path;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

[[noreturn]] void Fail(const std::string& path, const std::string& what, int err) {
    throw EOutputError("cannot write \"" + path + "\": " + what + ": " + std::strerror(err));
}

} // namespace

TAtomicFile::TAtomicFile(const std::string& path) : Path_(path), Target_(ResolvedTarget(path)) {
    const std::string folder = FolderOf(Target_);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        Fail(Path_, "folder \"" + folder + "\"", errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        Fail(Path_, "folder \"" + folder + "\"", ENOTDIR);
    }
    // Renaming over a device or a pipe would replace it for every other program too.
    if (::stat(Target_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        Fail(Path_, S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file",
             S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    std::string pattern = folder + "/." + BaseName(Target_) + ".XXXXXX";
    Fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (Fd_ < 0) {
        Fail(Path_, "folder \"" + folder + "\"", errno);
    }
    TempPath_ = pattern;
}

TAtomicFile::~TAtomicFile() {
    if (Fd_ >= 0) {
        ::close(Fd_);
    }
    if (!Committed_ && !TempPath_.empty()) {
        ::unlink(TempPath_.c_str());
    }
}

void TAtomicFile::Write(std::string_view content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t put = ::write(Fd_, content.data() + done, content.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            Fail(Path_, "writing", put < 0 ? errno : ENOSPC);
        }
        done += static_cast<std::size_t>(put);
    }
    // The mode of the file it replaces; a new one gets what any program's new file gets,
    // readable by a web server unless the umask says otherwise (mkstemp made it 0600).
    struct stat info {};
    const mode_t mode =
        ::stat(Target_.c_str(), &info) == 0 ? (info.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (::fchmod(Fd_, mode) != 0) {
        Fail(Path_, "setting its mode", errno);
    }
    if (::fsync(Fd_) != 0) {
        Fail(Path_, "writing", errno);
    }
    if (::close(Fd_) != 0) {
        Fd_ = -1;
        Fail(Path_, "writing", errno);
    }
    Fd_ = -1;
}

void TAtomicFile::Commit() {
    if (::rename(TempPath_.c_str(), Target_.c_str()) != 0) {
        Fail(Path_, "renaming it into place", errno);
    }
    Committed_ = true;
}

} // namespace velkorexport
