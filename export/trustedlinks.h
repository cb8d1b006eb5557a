// SPDX-License-Identifier: GPL-3.0-or-later
// Following the links at the end of a path by hand, each one only where nobody but the
// user can have planted it: the same rule for the league read and the outputs written.
#pragma once

#include "descriptor.h"

#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace velkorexport {

// A path that leads nowhere the rule allows; the message says why, without the path.
class ELinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a path ends after its links: the folder, open, and the name in it.
struct TLinkEnd {
    qordeclar::TDescriptor FolderFd;
    std::string Folder;
    std::string Name;
    bool Exists = false;
    struct stat Entry {}; // the entry there, not followed, when it exists
};

// Opens the folder of `path` and follows a link at `path` (and the links it leads to)
// where trust::MayFollowLink allows it; the entry at the end is no link. Raises
// ELinkError.
TLinkEnd FollowTrustedLinks(const std::string& path);

} // namespace velkorexport
