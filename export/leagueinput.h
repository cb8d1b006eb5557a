// SPDX-License-Identifier: GPL-3.0-or-later
// The league file as velkor-export takes it in: loaded as velkor loads it, with a plain
// message for a file velkor cannot load and one warning line for an odd one it can.
#pragma once

#include "qordeclar.h"

#include <sys/types.h>

#include <ctime>
#include <stdexcept>
#include <string>

namespace velkorexport {

// A league file that cannot be loaded; the message names the file and the reason.
class EInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TLeagueInput {
    qordeclar::TLeagueRecord LeagueRecord;
    std::string Warning;    // empty for an ordinary league file
    std::time_t Modified{}; // the file's modification time
    dev_t Device = 0;       // which file was read, to tell a replaced league from
    ino_t Inode = 0;        // the one read before
};

// Reads `path` for reading only, without a lock, following a link at it only where
// nobody but the user can have planted it. Raises EInputError.
TLeagueInput ReadLeagueInput(const std::string& path);

} // namespace velkorexport
