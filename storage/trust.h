// SPDX-License-Identifier: GPL-3.0-or-later
// Which entries of a folder another user may have planted. A shared folder (a group's
// setgid folder, a sticky folder) lets other members put links and hard links where the
// league or an output is expected; velkor and velkor-export follow or write such an entry
// only where nobody but the user could have made it. The kernel's own link protection is
// not relied on: it is off on some machines and never covers a link resolved by hand.
#pragma once

#include <sys/stat.h>

namespace qordeclar::trust {

// A symbolic link (its lstat) that only the user or root can have made: one they own.
bool MayFollowLink(const struct stat& link);

// Whether every symbolic link met on the way from `name` under the open folder `folderFd`
// to what it names is one that MayFollowLink allows: the link at `name`, the link it leads
// to, and so on. True for a name that is no link. Links among the folders of a path are
// the path's own business.
bool MayFollowLinksAt(int folderFd, const char* name);

// Whether users other than this one may create or rename entries in a folder (its stat):
// a folder owned by someone else, or one with write permission for its group or for all,
// or an access control list that may grant either.
bool OthersMayWrite(const struct stat& folder, bool hasAcl);

// OthersMayWrite for the open folder `folderFd`, its ACL looked up; true where the folder
// cannot be examined.
bool OthersMayWriteFolder(int folderFd);

} // namespace qordeclar::trust
