// SPDX-License-Identifier: GPL-3.0-or-later
// An output file written beside its place and renamed into it, so that a failed run
// never leaves a half-written page where the old one was.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace velkorexport {

// An output that cannot be written; the message names it and says why.
class EOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TAtomicFile {
public:
    // Creates the temporary file in the folder of `path`, or of the file `path` links to.
    // Raises EOutputError.
    explicit TAtomicFile(const std::string& path);
    // Removes the temporary file unless Commit succeeded.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Writes all of `content`, flushes it to the disk and gives it the mode of the file
    // it replaces, or 0666 less the umask for a new file. Raises EOutputError.
    void Write(std::string_view content);
    // Renames the temporary file over the target. Raises EOutputError.
    void Commit();

private:
    std::string Path_;
    std::string Target_;
    std::string TempPath_;
    int Fd_ = -1;
    bool Committed_ = false;
};

} // namespace velkorexport
