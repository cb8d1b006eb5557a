// SPDX-License-Identifier: GPL-3.0-or-later
// Every look at an entry goes through the descriptor of its folder, so that the caller
// acts on the entry that was checked: a link swapped in afterwards is met by O_NOFOLLOW.
#include "trustedlinks.h"

#include "errortext.h"
#include "fileio.h"
#include "trust.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace velkorexport {

namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int MaxLinks = 40;

[[noreturn]] void Fail(const std::string& what, int err) {
    throw ELinkError(what + ": " + ErrorText(err));
}

} // namespace

TLinkEnd FollowTrustedLinks(const std::string& path) {
    TLinkEnd end;
    std::string current = path;
    for (int links = 0;; ++links) {
        end.Folder = qordeclar::fileio::FolderOf(current);
        end.Name = qordeclar::fileio::BaseOf(current);
        if (end.Name.empty() || end.Name == "." || end.Name == "..") {
            throw ELinkError("het is een map");
        }
        end.FolderFd = qordeclar::fileio::Open(end.Folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (!end.FolderFd.IsOpen()) {
            Fail("map \"" + end.Folder + "\"", errno);
        }
        const int fd = end.FolderFd.Get();
        if (::fstatat(fd, end.Name.c_str(), &end.Entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                Fail("map \"" + end.Folder + "\"", errno);
            }
            end.Exists = false;
            break;
        }
        end.Exists = true;
        if (!S_ISLNK(end.Entry.st_mode)) {
            break;
        }
        // Someone else's link in a shared folder may lead to any file of the user's.
        if (!qordeclar::trust::MayFollowLink(end.Entry)) {
            throw ELinkError("het is een koppeling van een andere gebruiker");
        }
        if (links == MaxLinks) {
            throw ELinkError("het is een koppeling naar niets (" + ErrorText(ELOOP) + ")");
        }
        std::string target(static_cast<std::size_t>(end.Entry.st_size) + 1, '\0');
        const ssize_t length = ::readlinkat(fd, end.Name.c_str(), target.data(), target.size());
        if (length < 0) {
            Fail("koppeling", errno);
        }
        target.resize(static_cast<std::size_t>(length));
        current = !target.empty() && target[0] == '/' ? target : end.Folder + "/" + target;
    }
    return end;
}

} // namespace velkorexport
