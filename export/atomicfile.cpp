// SPDX-License-Identifier: GPL-3.0-or-later
// Every call on the output goes through the descriptor of its folder, opened once, so
// that the file checked is the file replaced: no link swapped in between the check and
// the rename can send the page elsewhere. The temporary file lies in that folder, so the
// rename stays on one file system and replaces the target in one step.
#include "atomicfile.h"

#include "errortext.h"
#include "fileattributes.h"
#include "trustedlinks.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace velkorexport {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw EOutputError("kan \"" + path + "\" niet schrijven: " + what);
}

[[noreturn]] void Fail(const std::string& path, const std::string& what, int err) {
    Fail(path, what + ": " + ErrorText(err));
}

// Closes the descriptor on every way out.
struct TFd {
    int Fd = -1;
    ~TFd() {
        if (Fd >= 0) {
            ::close(Fd);
        }
    }
};

int Sync(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

} // namespace

TAtomicFile::TAtomicFile(const std::string& path) : Path_(path) {
    Follow(path);
}

void TAtomicFile::Follow(const std::string& path) {
    TLinkEnd end;
    try {
        end = FollowTrustedLinks(path);
    } catch (const ELinkError& error) {
        Fail(Path_, error.what());
    }
    FolderFd_ = end.FolderFd;
    Place_.Name = end.Name;
    Place_.Exists = end.Exists;
    if (end.Exists) {
        Place_.File = end.Entry;
    }
    // Renaming over a folder, a device or a pipe would replace it for every other program.
    if (Place_.Exists && !S_ISREG(Place_.File.st_mode)) {
        Fail(Path_, S_ISDIR(Place_.File.st_mode) ? "het is een map" : "het is geen gewoon bestand");
    }
    struct stat folder {};
    if (::fstat(FolderFd_, &folder) != 0) {
        Fail(Path_, "map", errno);
    }
    Place_.FolderDevice = folder.st_dev;
    Place_.FolderInode = folder.st_ino;
}

TAtomicFile::~TAtomicFile() {
    if (!Committed_ && !TempName_.empty()) {
        ::unlinkat(FolderFd_, TempName_.c_str(), 0);
    }
    if (FolderFd_ >= 0) {
        ::close(FolderFd_);
    }
}

void TAtomicFile::Write(std::string_view content) {
    // The file replaced gives its owner, group, mode and ACL; its content is never read.
    TFd original;
    if (Place_.Exists) {
        original.Fd = ::openat(FolderFd_, Place_.Name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (original.Fd < 0) {
            Fail(Path_, "de rechten van het bestaande bestand lezen", errno);
        }
    }
    // A new file gets what any program's new file gets, readable by a web server unless
    // the umask or the folder's default ACL says otherwise; a replacement starts private
    // and gets the old file's rights once it is written.
    const mode_t createMode = Place_.Exists ? 0600 : 0666;
    std::random_device seed;
    std::minstd_rand random(seed());
    TFd temporary;
    for (int attempt = 0; temporary.Fd < 0; ++attempt) {
        const std::string name = "." + Place_.Name + "." + std::to_string(random() % 1000000);
        temporary.Fd = ::openat(FolderFd_, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (temporary.Fd >= 0) {
            TempName_ = name;
        } else if (errno != EEXIST || attempt == 100) {
            Fail(Path_, "map", errno);
        }
    }
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t put = ::write(temporary.Fd, content.data() + done, content.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            Fail(Path_, "schrijven", put < 0 ? errno : ENOSPC);
        }
        done += static_cast<std::size_t>(put);
    }
    if (Place_.Exists) {
        if (const int err = qordeclar::CopyFileAttributes(original.Fd, temporary.Fd); err != 0) {
            Fail(Path_, "de rechten van het bestaande bestand overnemen", err);
        }
    }
    if (const int err = Sync(temporary.Fd); err != 0) {
        Fail(Path_, "schrijven", err);
    }
    const int fd = temporary.Fd;
    temporary.Fd = -1;
    if (::close(fd) != 0) {
        Fail(Path_, "schrijven", errno);
    }
}

void TAtomicFile::Commit() {
    if (::renameat(FolderFd_, TempName_.c_str(), FolderFd_, Place_.Name.c_str()) != 0) {
        Fail(Path_, "op zijn plaats zetten", errno);
    }
    Committed_ = true;
    // Without this, a power cut may take the new name back, or lose both.
    if (const int err = Sync(FolderFd_); err != 0) {
        Fail(Path_, "vervangen, maar de map niet naar de schijf geschreven", err);
    }
}

} // namespace velkorexport
