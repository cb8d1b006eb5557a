// SPDX-License-Identifier: GPL-3.0-or-later
// Every call on the output goes through the descriptor of its folder, opened once, so
// that the file checked is the file replaced: no link swapped in between the check and
// the rename can send the page elsewhere. The temporary file lies in that folder, so the
// rename stays on one file system and replaces the target in one step.
#include "atomicfile.h"

#include "errortext.h"
#include "fileattributes.h"
#include "fileio.h"
#include "trustedlinks.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <utility>

namespace velkorexport {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw EOutputError("kan \"" + path + "\" niet schrijven: " + what);
}

[[noreturn]] void Fail(const std::string& path, const std::string& what, int err) {
    Fail(path, what + ": " + ErrorText(err));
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
    FolderFd_ = std::move(end.FolderFd);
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
    if (::fstat(FolderFd_.Get(), &folder) != 0) {
        Fail(Path_, "map", errno);
    }
    Place_.FolderDevice = folder.st_dev;
    Place_.FolderInode = folder.st_ino;
}

TAtomicFile::~TAtomicFile() {
    if (!Committed_ && !TempName_.empty()) {
        ::unlinkat(FolderFd_.Get(), TempName_.c_str(), 0);
    }
}

void TAtomicFile::Write(std::string_view content) {
    // The file replaced gives its owner, group, mode and ACL; its content is never read.
    qordeclar::TDescriptor original;
    if (Place_.Exists) {
        original = qordeclar::fileio::OpenAt(FolderFd_.Get(), Place_.Name.c_str(),
                                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (!original.IsOpen()) {
            Fail(Path_, "de rechten van het bestaande bestand lezen", errno);
        }
    }
    // A new file gets what any program's new file gets, readable by a web server unless
    // the umask or the folder's default ACL says otherwise; a replacement starts private
    // and gets the old file's rights once it is written.
    const mode_t createMode = Place_.Exists ? 0600 : 0666;
    std::random_device seed;
    std::minstd_rand random(seed());
    qordeclar::TDescriptor temporary;
    for (int attempt = 0; !temporary.IsOpen(); ++attempt) {
        const std::string name = "." + Place_.Name + "." + std::to_string(random() % 1000000);
        temporary = qordeclar::fileio::OpenAt(FolderFd_.Get(), name.c_str(),
                                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, createMode);
        if (temporary.IsOpen()) {
            TempName_ = name;
        } else if (errno != EEXIST || attempt == 100) {
            Fail(Path_, "map", errno);
        }
    }
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t put = ::write(temporary.Get(), content.data() + done, content.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            Fail(Path_, "schrijven", put < 0 ? errno : ENOSPC);
        }
        done += static_cast<std::size_t>(put);
    }
    if (Place_.Exists) {
        if (const int err = qordeclar::CopyFileAttributes(original.Get(), temporary.Get());
            err != 0) {
            Fail(Path_, "de rechten van het bestaande bestand overnemen", err);
        }
    }
    if (const int err = qordeclar::fileio::Sync(temporary.Get()); err != 0) {
        Fail(Path_, "schrijven", err);
    }
    // Some file systems report a failed write only at the close.
    if (::close(temporary.Release()) != 0) {
        Fail(Path_, "schrijven", errno);
    }
}

void TAtomicFile::Commit() {
    if (::renameat(FolderFd_.Get(), TempName_.c_str(), FolderFd_.Get(), Place_.Name.c_str()) != 0) {
        Fail(Path_, "op zijn plaats zetten", errno);
    }
    Committed_ = true;
    // Without this, a power cut may take the new name back, or lose both.
    if (const int err = qordeclar::fileio::Sync(FolderFd_.Get()); err != 0) {
        Fail(Path_, "vervangen, maar de map niet naar de schijf geschreven", err);
    }
}

} // namespace velkorexport
