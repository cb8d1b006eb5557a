// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of trust.h.
#include "trust.h"

#include <array>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

namespace qordeclar::trust {

namespace {

// More links than the kernel follows on one path before it gives up (ELOOP).
constexpr int MaxLinks = 40;

} // namespace

bool MayFollowLink(const struct stat& link) {
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

bool MayFollowLinksAt(int folderFd, const char* name) {
    // A relative target stays relative to the folder of the link that names it, so every
    // step is looked up under folderFd, as the kernel would.
    std::string at = name;
    for (int followed = 0; followed <= MaxLinks; ++followed) {
        struct stat entry {};
        if (::fstatat(folderFd, at.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(entry.st_mode)) {
            return true;
        }
        if (!MayFollowLink(entry)) {
            return false;
        }
        std::array<char, PATH_MAX> target{};
        const ssize_t length = ::readlinkat(folderFd, at.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            return false;
        }
        const std::string text(target.data(), static_cast<std::size_t>(length));
        const auto slash = at.rfind('/');
        at = text.front() == '/' || slash == std::string::npos ? text
                                                               : at.substr(0, slash + 1) + text;
    }
    // Trusted all the way to where the kernel gives up on the path itself (ELOOP).
    return true;
}

bool OthersMayWrite(const struct stat& folder, bool hasAcl) {
    if (folder.st_uid != ::geteuid() && folder.st_uid != 0) {
        return true;
    }
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 || hasAcl;
}

bool OthersMayWriteFolder(int folderFd) {
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0) {
        return true;
    }
    // Linux keeps a plain mode without an ACL attribute: its presence means named entries.
    const bool hasAcl = ::fgetxattr(folderFd, "system.posix_acl_access", nullptr, 0) > 0;
    return OthersMayWrite(folder, hasAcl);
}

} // namespace qordeclar::trust
