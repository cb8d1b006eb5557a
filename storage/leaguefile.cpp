// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a league file without ever writing or locking it, for programs that publish
// the league while velkor may have it open.
#include "leaguefile.h"

#include "fileio.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace qordeclar {

namespace {

constexpr int AccessDenied = 5;
constexpr int ReadBeyondEnd = 100;

// Closes the descriptor on every way out.
struct TReadOnlyFd {
    int Fd;
    ~TReadOnlyFd() { fileio::Close(Fd); }
};

} // namespace

TLeagueFileContent ReadLeagueFile(const std::string& path) {
    // Non-blocking, so that a named pipe in place of the file is refused rather than
    // waited on; no controlling terminal from a device either.
    TReadOnlyFd file{fileio::Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY)};
    if (file.Fd < 0) {
        fileio::RaiseErrno(errno);
    }
    struct stat info {};
    if (::fstat(file.Fd, &info) != 0) {
        fileio::RaiseErrno(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw EIOError(AccessDenied);
    }
    TLeagueFileContent content;
    TLeagueRecord::Image& image = content.LeagueRecord.image();
    if (fileio::ReadFromStart(file.Fd, image.data(), image.size()) < image.size()) {
        throw EIOError(ReadBeyondEnd);
    }
    content.FileSize = static_cast<std::uint64_t>(info.st_size);
    return content;
}

} // namespace qordeclar
