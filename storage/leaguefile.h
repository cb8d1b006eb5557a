// SPDX-License-Identifier: GPL-3.0-or-later
// A league file as a reader that never writes it finds it: opened for reading only and
// without any lock, so that it can be read while velkor holds the league open.
#pragma once

#include "descriptor.h"
#include "ioerror.h"
#include "record.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace qordeclar {

struct TLeagueFileContent {
    TLeagueRecord LeagueRecord;
    std::uint64_t FileSize = 0; // more than RecordSize: only the first RecordSize bytes count
};
// Reads the first RecordSize bytes of `path`. Raises EIOError with the errno's code when
// the file cannot be opened or read, 5 for anything but a regular file (a folder, a
// named pipe, a device) and 100 when the file is shorter than RecordSize.
TLeagueFileContent ReadLeagueFile(const std::string& path);
// The same for a file the caller has opened (non-blocking, so that a named pipe is never
// waited on); `info` is the file's status once it returns.
TLeagueFileContent ReadLeagueFrom(const TDescriptor& file, struct stat& info);

} // namespace qordeclar
