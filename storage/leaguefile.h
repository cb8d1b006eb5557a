// SPDX-License-Identifier: GPL-3.0-or-later
// A league file as a reader that never writes it finds it: opened for reading only and
// without any lock, so that it can be read while velkor holds the league open.
#pragma once

#include "ioerror.h"
#include "record.h"

#include <cstdint>
#include <string>

namespace qordeclar {

struct TLeagueFileContent {
    TLeagueRecord LeagueRecord;
    std::uint64_t FileSize = 0; // more than RecordSize: only the first RecordSize bytes count
};
// Reads the first RecordSize bytes of `path`. Raises EIOError with the errno's code when
// the file cannot be opened or read, 5 for anything but a regular file (a folder, a
// named pipe, a device) and 100 when the file is shorter than RecordSize.
TLeagueFileContent ReadLeagueFile(const std::string& path);

} // namespace qordeclar
