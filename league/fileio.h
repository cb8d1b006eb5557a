// POSIX file calls of the data file, with EINTR retried and failures raised as
// EIOError. Internal to the league data; the windows never see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qordeclar::fileio {

// Raises the EIOError for a failed call's errno.
[[noreturn]] void RaiseErrno(int err);

// open(2), retried on EINTR; -1 with errno set on failure.
int Open(const char* path, int flags, unsigned mode = 0);
// Closes fd when it is open and marks it closed.
void Close(int& fd);

// Reads up to `size` bytes from offset 0 on; returns how many came before the end.
std::size_t ReadFromStart(int fd, std::uint8_t* buffer, std::size_t size);
// Writes all `size` bytes, continuing a partial write for the rest.
void WriteAll(int fd, const std::uint8_t* data, std::size_t size);

// The new content of a file on its way in: a temporary file, unique to this process,
// in the folder of the file it is to replace.
struct TReplacement {
    int Fd = -1;
    std::string TempPath;
    std::string TargetPath;
    std::string Folder;
};

// Prepares the replacement of `name`, or of the file it links to, after checking that
// the existing file may be written; clears away the temporary files of processes that
// ended without finishing theirs. On failure nothing is left behind.
TReplacement BeginReplacement(const std::string& name);
// Writes `size` bytes, flushes them and renames the temporary file over the target, so
// that a crash at any moment leaves either the old or the new file. Returns the
// read-write descriptor of the new file. On failure the old file stays as it was and
// the temporary file is gone.
int CommitReplacement(TReplacement& replacement, const std::uint8_t* data, std::size_t size);

} // namespace qordeclar::fileio
