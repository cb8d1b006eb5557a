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

} // namespace

TLeagueFileContent ReadLeagueFile(const std::string& path) {
    // Non-blocking, so that a named pipe in place of the file is refused rather than
    // waited on; no controlling terminal from a device either.
    const TDescriptor file = fileio::Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (!file.IsOpen()) {
        fileio::RaiseErrno(errno);
    }
    struct stat info {};
    return ReadLeagueFrom(file, info);
}

TLeagueFileContent ReadLeagueFrom(const TDescriptor& file, struct stat& info) {
    if (::fstat(file.Get(), &info) != 0) {
        fileio::RaiseErrno(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw EIOError(AccessDenied);
    }
    TLeagueFileContent content;
    TLeagueRecord::Image& image = content.LeagueRecord.image();
    if (fileio::ReadFromStart(file.Get(), image.data(), image.size()) < image.size()) {
        throw EIOError(ReadBeyondEnd);
    }
    content.FileSize = static_cast<std::uint64_t>(info.st_size);
    return content;
}

} // namespace qordeclar
