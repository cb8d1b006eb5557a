// SPDX-License-Identifier: GPL-3.0-or-later
// Who may read a copy of a file: a backup of the league, or an output that replaces an
// earlier one, must be readable by nobody who could not read the original. Internal to
// the storage and velkor-export.
#pragma once

namespace qordeclar {

// Gives the file `toFd` the owner, group, permission bits, access control list and
// extended attributes of the file `fromFd`, or where one of them cannot be carried (a
// member of a group cannot give a file away; a file system without ACLs) makes `toFd`
// stricter instead: no access for a group that is not the original's, none for the group
// class when the ACL is lost. Returns 0, or the errno of a call that left `toFd` less
// strict than `fromFd`.
int CopyFileAttributes(int fromFd, int toFd);

} // namespace qordeclar
