// SPDX-License-Identifier: GPL-3.0-or-later
// CopyFileAttributes: ownership first (it may clear set-id bits), then the mode, then the
// attributes, since setting an ACL rewrites the group bits of the mode from its mask.
#include "fileattributes.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace qordeclar {
namespace {

constexpr std::string_view AccessAcl = "system.posix_acl_access";

// The names of fd's extended attributes; none where it has none or they cannot be read.
std::vector<std::string> AttributeNames(int fd) {
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size <= 0) {
            return {};
        }
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE) {
            continue; // the list grew between the two calls
        }
        if (got <= 0) {
            return {};
        }
        std::vector<std::string> names;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const std::size_t end = list.find('\0', at);
            names.emplace_back(list, at, end - at);
            at = end + 1;
        }
        return names;
    }
}

// Copies one attribute; 0, or the errno of the read or the write.
int CopyAttribute(int fromFd, int toFd, const std::string& name) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fromFd, name.c_str(), nullptr, 0);
        if (size < 0) {
            return errno;
        }
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(fromFd, name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE) {
            continue;
        }
        if (got < 0) {
            return errno;
        }
        return ::fsetxattr(toFd, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) == 0
                   ? 0
                   : errno;
    }
}

} // namespace

int CopyFileAttributes(int fromFd, int toFd) {
    struct stat from {};
    if (::fstat(fromFd, &from) != 0) {
        return errno;
    }
    // A member of a group cannot give a file away: the copy may keep this user as its owner
    // (who could read the original anyway) and its own group, which the mode below then
    // keeps out.
    if (::fchown(toFd, from.st_uid, from.st_gid) != 0) {
        std::ignore = ::fchown(toFd, static_cast<uid_t>(-1), from.st_gid);
    }
    struct stat to {};
    if (::fstat(toFd, &to) != 0) {
        return errno;
    }
    mode_t mode = from.st_mode & 0777;
    const bool sameGroup = to.st_gid == from.st_gid;
    if (!sameGroup) {
        mode &= ~mode_t{0070};
    }
    if (::fchmod(toFd, mode) != 0) {
        return errno;
    }
    bool aclLost = false;
    bool hasAcl = false;
    for (const std::string& name : AttributeNames(fromFd)) {
        hasAcl = hasAcl || name == AccessAcl;
        if (CopyAttribute(fromFd, toFd, name) != 0 && name == AccessAcl) {
            aclLost = true;
        }
        // Other attributes (a user's tags, a security label the kernel sets itself) grant
        // nobody access; where they cannot be carried the copy is no less strict.
    }
    // A copy made in a folder with a default ACL inherits entries the original does not
    // have; with the group bits of the mode as their mask they would grant access.
    if (!hasAcl && ::fremovexattr(toFd, std::string(AccessAcl).c_str()) != 0 && errno != ENODATA &&
        errno != ENOTSUP) {
        aclLost = true;
    }
    // An ACL that names other users or groups, lost or now beside a group that is not the
    // original's, is shut off by leaving the group class nothing: with an ACL, the group
    // bits of the mode are its mask.
    if (aclLost || !sameGroup) {
        const mode_t strict = mode & ~mode_t{0070};
        if (::fchmod(toFd, strict) != 0) {
            return errno;
        }
    }
    return 0;
}

} // namespace qordeclar
