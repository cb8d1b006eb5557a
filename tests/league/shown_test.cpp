// SPDX-License-Identifier: GPL-3.0-or-later
// The texts both programs show in the ranking and the cross table.
#include "shown.h"

#include <gtest/gtest.h>

namespace {

using namespace qordeclar;

// Pins the texts built from result codes, game numbers and player numbers. A code is shown as its
// plain decimal and NotPlayed as nothing, so an odd code such as -7 stays visible.
struct ResultCase {
    ResultCode Code;
    const char* Text;
};

class ResultTextTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultTextTest, NothingForNotPlayedElseTheDecimalCode) {
    EXPECT_EQ(ResultCodeText(GetParam().Code), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(Codes, ResultTextTest,
                         ::testing::Values(ResultCase{NotPlayed, ""}, ResultCase{Won, "3"},
                                           ResultCase{Drawn, "1"}, ResultCase{Lost, "0"},
                                           ResultCase{-7, "-7"}, ResultCase{123456, "123456"}));

TEST(ShownTest, GameHeadingsThreeWhiteThenThreeBlack) {
    std::string headings;
    // Joining the headings checks their order and their number at once: games 1 to 3 give w, games
    // 4 to 6 give z.
    for (int game = 1; game <= GamesPerPair; ++game) {
        headings += GameHeading(game);
    }
    EXPECT_EQ(headings, "wwwzzz");
}

TEST(ShownTest, APlayerWithoutNameGoesByNumber) {
    EXPECT_EQ(UnnamedPlayer(7), "speler 7");
    EXPECT_EQ(UnnamedPlayer(15), "speler 15");
}

} // namespace
