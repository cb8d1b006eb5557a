// SPDX-License-Identifier: GPL-3.0-or-later
// The table reader both programs read their command lines with: what one argument is
// against the table, which value it takes and from where, and the help's lines of a table.
#include "commandline.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The null second field of "--quiet" marks an option that takes no value; "--folder" takes one.
// The cases need one of each kind, because the same "=text" is a value for the first and an error
// for the second.
const TProgramOption Table[] = {
    {"--folder", "FOLDER", "work in FOLDER"},
    {"--quiet", nullptr, "say nothing"},
};

using TKind = TArgumentRead::TKind;

struct ReadCase {
    const char* Name;
    std::vector<std::string_view> Arguments; // read from the first
    TKind Kind;
    const char* Option; // the table's option read, or nullptr
    std::string Value;
    // Moves on to 1 only when the value was the next argument, as for "--folder" followed by "a
    // b". A joined value, a flag or a failed read leaves it at 0, the argument just read.
    std::size_t Last; // where the reader stands afterwards
};

const ReadCase Reads[] = {
    {"Flag", {"--quiet", "x"}, TKind::Option, "--quiet", "", 0},
    {"ValueNext", {"--folder", "a b", "x"}, TKind::Option, "--folder", "a b", 1},
    {"ValueJoined", {"--folder=a=b", "x"}, TKind::Option, "--folder", "a=b", 0},
    {"EmptyJoined", {"--folder="}, TKind::Option, "--folder", "", 0},
    {"EmptyNext", {"--folder", ""}, TKind::Option, "--folder", "", 1},
    {"BytesKept", {"--folder", "\xe9t\xe9"}, TKind::Option, "--folder", "\xe9t\xe9", 1},
    {"ValueMissing", {"--folder"}, TKind::ValueMissing, "--folder", "", 0},
    {"ValueNotTaken", {"--quiet=yes"}, TKind::ValueNotTaken, "--quiet", "", 0},
    {"NotInTable", {"--colour=red", "x"}, TKind::NotInTable, nullptr, "", 0},
    {"PrefixIsNoMatch", {"--fold", "x"}, TKind::NotInTable, nullptr, "", 0},
};

class ReadArgumentTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadArgumentTest, KindOptionValueAndPlace) {
    const ReadCase& given = GetParam();
    std::size_t at = 0;
    const TArgumentRead read = ReadArgument(given.Arguments, at, Table);
    EXPECT_EQ(read.Kind, given.Kind);
    // A null Option in the case means that the reader must name no option either. The assertion on
    // the pointer ends the test before the next line would dereference null.
    if (given.Option) {
        ASSERT_NE(read.Option, nullptr);
        EXPECT_STREQ(read.Option->Name, given.Option);
    } else {
        EXPECT_EQ(read.Option, nullptr);
    }
    EXPECT_EQ(read.Value, given.Value);
    EXPECT_EQ(at, given.Last);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ReadArgumentTest, ::testing::ValuesIn(Reads),
                         [](const auto& info) { return std::string(info.param.Name); });

// Name is filled even though the option is not in the table: "--colour=a=b" gives "--colour", and
// Joined records that a value was attached.
TEST(ReadArgument, NameStopsAtTheFirstEquals) {
    const std::vector<std::string_view> arguments{"--colour=a=b"};
    std::size_t at = 0;
    const TArgumentRead read = ReadArgument(arguments, at, Table);
    EXPECT_EQ(read.Name, "--colour");
    EXPECT_TRUE(read.Joined);
}

TEST(OptionLines, TextsInOneColumnSharedLinesAndContinuations) {
    const TProgramOption table[] = {
        {"--folder", "FOLDER", "work in FOLDER,\nmade when missing"},
        {"--help", nullptr, nullptr},
        {"--version", nullptr, "this text, or the version"},
        {"-h", nullptr, nullptr},
    };
    // The texts start at column 24: two spaces, 15 characters of "--folder FOLDER" and seven
    // spaces. An option without a text waits for the next one that has one, so "--help" shares the
    // line of "--version". "-h" has none after it and is not printed.
    EXPECT_EQ(OptionLines(table, 24), "  --folder FOLDER       work in FOLDER,\n"
                                      "                        made when missing\n"
                                      "  --help, --version     this text, or the version\n");
}

} // namespace
