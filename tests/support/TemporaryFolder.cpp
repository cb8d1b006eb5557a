// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary working folders: made with mkdtemp, removed whatever a test did to them.
#include "TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

TTemporaryFolder::TTemporaryFolder(const std::string& prefix) : Maker_(::getpid()) {
    std::error_code failed;
    Previous_ = fs::current_path(failed).string();
    fs::path base = fs::temp_directory_path(failed);
    if (failed || base.empty()) {
        base = "/tmp";
    }
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
        return;
    }
    Path_ = pattern;
}

TTemporaryFolder::~TTemporaryFolder() {
    if (Path_.empty() || ::getpid() != Maker_) {
        return;
    }
    // Out of the folder before it goes; where the test removed the folder it came from,
    // to one that stays.
    if (::chdir(Previous_.c_str()) != 0 && ::chdir("/") != 0) {
        return;
    }
    std::error_code ignored;
    fs::permissions(Path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(Path_, ignored)) {
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(Path_, ignored);
}
