// SPDX-License-Identifier: GPL-3.0-or-later
// Who may read a copy: the original's ACL, mode, group and attributes are carried, and
// where the group cannot be carried the copy shuts the group class out instead.
#include "LeagueFolder.h"
#include "fileattributes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using leaguetest::Have;
using leaguetest::LeagueFolder;
using leaguetest::RunningAsRoot;
using leaguetest::Unprivileged;

std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            text += buffer;
        }
        ::pclose(pipe);
    }
    return text;
}

// The ACL entries of `path` without getfacl's header lines.
std::string AclOf(const std::string& path) {
    return Output("getfacl -cp '" + path + "' 2>/dev/null");
}

int MakeFile(const char* name, mode_t mode) {
    const int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << name;
    EXPECT_EQ(::fchmod(fd, mode), 0);
    return fd;
}

class FileAttributes : public LeagueFolder {};

struct AclCase {
    const char* Acl; // setfacl -m argument for the original
    mode_t Mode;
};

class CarriedAcl : public FileAttributes, public ::testing::WithParamInterface<AclCase> {};

TEST_P(CarriedAcl, CopyHasTheOriginalsAclAndMode) {
    if (!Have("setfacl") || !Have("getfacl")) {
        GTEST_SKIP() << "setfacl and getfacl (package acl) are needed";
    }
    const int from = MakeFile("original", GetParam().Mode);
    ASSERT_EQ(std::system(("setfacl -m '" + std::string(GetParam().Acl) + "' original").c_str()),
              0);
    const int to = MakeFile("copy", 0666);
    ASSERT_EQ(qordeclar::CopyFileAttributes(from, to), 0);
    EXPECT_EQ(AclOf("copy"), AclOf("original"));
    struct stat a {
    }, b{};
    ASSERT_EQ(::fstat(from, &a), 0);
    ASSERT_EQ(::fstat(to, &b), 0);
    EXPECT_EQ(b.st_mode & 07777, a.st_mode & 07777);
    ::close(from);
    ::close(to);
}

INSTANTIATE_TEST_SUITE_P(
    Acls, CarriedAcl,
    ::testing::Values(AclCase{"u:65534:rw,g::---,o::---", 0660}, // a friend in, the group out
                      AclCase{"g:65534:r,o::---", 0640}, AclCase{"u::rw", 0600}));

TEST_F(FileAttributes, UserAttributesAreCarried) {
    const int from = MakeFile("original", 0640);
    if (::fsetxattr(from, "user.club", "zwart", 5, 0) != 0) {
        ::close(from);
        GTEST_SKIP() << "this file system stores no user attributes";
    }
    const int to = MakeFile("copy", 0600);
    ASSERT_EQ(qordeclar::CopyFileAttributes(from, to), 0);
    char value[16] = {};
    EXPECT_EQ(::fgetxattr(to, "user.club", value, sizeof value), 5);
    EXPECT_STREQ(value, "zwart");
    ::close(from);
    ::close(to);
}

// A member who may not give the copy the original's group leaves its own group out of it.
TEST_F(FileAttributes, GroupThatCannotBeCarriedIsShutOut) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root to make a file of a group this process is not in";
    }
    const int from = MakeFile("original", 0664);
    ASSERT_EQ(::fchown(from, 0, 0), 0);
    ASSERT_EQ(::chmod(".", 0777), 0);
    const std::string result = leaguetest::RunInChild([from] {
        const int to = ::open("copy", O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (to < 0) {
            return std::string("open failed");
        }
        const int err = qordeclar::CopyFileAttributes(from, to);
        struct stat status {};
        ::fstat(to, &status);
        ::close(to);
        return std::to_string(err) + " " + std::to_string(status.st_gid) + " " +
               std::to_string(status.st_mode & 0777);
    });
    EXPECT_EQ(result, "0 " + std::to_string(Unprivileged) + " " + std::to_string(0604));
    ::close(from);
}

} // namespace
