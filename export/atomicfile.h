// SPDX-License-Identifier: GPL-3.0-or-later
// An output file written beside its place and renamed into it, so that a failed run
// never leaves a half-written page where the old one was, and a power cut leaves the old
// page or the new one. The replaced file's owner, group, mode and access control list
// carry over to the new one, and a link at the output's place is followed only where
// nobody but the user can have planted it.
#pragma once

#include "descriptor.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace velkorexport {

// An output that cannot be written; the message names it and says why.
class EOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which file an output lands on: the folder and the name in it after the links are
// followed, and the file there now, if any.
struct TOutputPlace {
    dev_t FolderDevice = 0;
    ino_t FolderInode = 0;
    std::string Name;
    bool Exists = false;
    struct stat File {};
};

class TAtomicFile {
public:
    // Opens the folder of `path`, following a link at `path` (and the links it leads to)
    // where trust::MayFollowLink allows it. Writes nothing. Raises EOutputError.
    explicit TAtomicFile(const std::string& path);
    // Removes the temporary file unless Commit succeeded.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    const std::string& Path() const { return Path_; }
    const TOutputPlace& Place() const { return Place_; }

    // Writes all of `content` into a new temporary file in the folder, gives it what the
    // file it replaces has (or 0666 less the umask for a new file) and flushes it to the
    // disk. Raises EOutputError.
    void Write(std::string_view content);
    // Renames the temporary file over the target and flushes the folder. Raises
    // EOutputError.
    void Commit();

private:
    void Follow(const std::string& path);

    std::string Path_;
    TOutputPlace Place_;
    qordeclar::TDescriptor FolderFd_;
    std::string TempName_;
    bool Committed_ = false;
};

} // namespace velkorexport
