// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of trust.h.
#include "trust.h"

#include <unistd.h>

namespace qordeclar::trust {

// Needs the link's own status, as lstat gives it, not its target's.
bool MayFollowLink(const struct stat& link) {
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

bool OthersMayWrite(const struct stat& folder, bool hasAcl) {
    // A foreign owner can change the mode at will, so its bits settle nothing.
    if (folder.st_uid != ::geteuid() && folder.st_uid != 0) {
        return true;
    }
    // An ACL counts by its presence alone, even with mode 0755.
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 || hasAcl;
}

} // namespace qordeclar::trust
