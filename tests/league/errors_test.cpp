// SPDX-License-Identifier: GPL-3.0-or-later
// The codes and messages of file errors: POSIX errno values become the Windows numbers
// the messages are keyed by, never their own numbers.
#include "qordeclar.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

using qordeclar::EIOError;

struct ErrnoCase {
    int Errno;
    // Printed when a row fails and also used as the test's name, so it must be unique within the
    // table.
    const char* Name;
    int Code;
};

class ErrnoCodeTest : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoCodeTest, MapsOntoTheWindowsNumber) {
    EXPECT_EQ(EIOError::CodeForErrno(GetParam().Errno), GetParam().Code) << GetParam().Name;
}

// Several errno values share one code: EACCES, EPERM, EROFS and EISDIR all expect 5. EIO is itself
// 5 on Linux yet expects 1117, so passing errno through unchanged would fail on that row.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrnoCodeTest,
    ::testing::Values(ErrnoCase{ENOENT, "ENOENT", 2}, ErrnoCase{ENOTDIR, "ENOTDIR", 3},
                      ErrnoCase{ENAMETOOLONG, "ENAMETOOLONG", 3}, ErrnoCase{EMFILE, "EMFILE", 4},
                      ErrnoCase{ENFILE, "ENFILE", 4}, ErrnoCase{EACCES, "EACCES", 5},
                      ErrnoCase{EPERM, "EPERM", 5}, ErrnoCase{EROFS, "EROFS", 5},
                      ErrnoCase{EISDIR, "EISDIR", 5}, ErrnoCase{EBUSY, "EBUSY", 32},
                      ErrnoCase{ETXTBSY, "ETXTBSY", 32}, ErrnoCase{ENOSPC, "ENOSPC", 112},
                      ErrnoCase{EDQUOT, "EDQUOT", 112}, ErrnoCase{EFBIG, "EFBIG", 112},
                      ErrnoCase{EIO, "EIO", 1117}, ErrnoCase{ELOOP, "ELOOP", 1117},
                      ErrnoCase{EEXIST, "EEXIST", 1117}, ErrnoCase{EINVAL, "EINVAL", 1117},
                      ErrnoCase{0, "no errno", 1117}),
    [](const auto& info) {
        std::string name = info.param.Name;
        // GoogleTest accepts only letters, digits and underscores in these names, so "no errno"
        // becomes "no_errno".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

struct MessageCase {
    int Code;
    const char* Message;
};

class MessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageTest, FollowsFromTheCode) {
    const EIOError error(GetParam().Code);
    EXPECT_EQ(error.Code(), GetParam().Code);
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(error.what(), GetParam().Message);
    // The lookup by code alone must give the same text as the constructed error.
    EXPECT_EQ(EIOError::MessageFor(GetParam().Code), GetParam().Message);
}

// Codes 2 to 5, 100 and 101 have their own text; the others expect "I/O error" and the number. So
// 112, the code for ENOSPC, does not read "Disk full", which belongs to 101.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageTest,
    ::testing::Values(MessageCase{2, "File not found"}, MessageCase{3, "Invalid filename"},
                      MessageCase{4, "Too many open files"}, MessageCase{5, "File access denied"},
                      MessageCase{100, "Read beyond end of file"}, MessageCase{101, "Disk full"},
                      MessageCase{32, "I/O error 32"}, MessageCase{103, "I/O error 103"},
                      MessageCase{112, "I/O error 112"}, MessageCase{1117, "I/O error 1117"}));

} // namespace
