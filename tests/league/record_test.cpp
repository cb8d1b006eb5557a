// SPDX-License-Identifier: GPL-3.0-or-later
// The record as its file image: where names and codes lie, and how names are stored.
#include "LeagueFolder.h"
#include "qordeclar.h"

#include <gtest/gtest.h>

namespace {

using namespace qordeclar;

// Checks the league record at the level of single bytes and the league state built on it. A name
// or result goes in through the setters, is looked up in the raw image and is read back through
// the getters, so a slip that setter and getter share still shows. The mirror cases pin how a game
// and its result look from the opponent's side. The last tests take a fresh league as the baseline
// against which unsaved changes are measured.
struct OffsetCase {
    int P, O, G, Offset;
};

class ResultOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(ResultOffsetTest, CodeLiesLittleEndianAtItsOffset) {
    const auto [p, o, g, offset] = GetParam();
    EXPECT_EQ(TLeagueRecord::ResultOffset(p, o, g), offset);
    TLeagueRecord record;
    record.SetResult(p, o, g, 0x11223344);
    const auto& image = record.image();
    EXPECT_EQ(image[offset], 0x44);
    EXPECT_EQ(image[offset + 1], 0x33);
    EXPECT_EQ(image[offset + 2], 0x22);
    EXPECT_EQ(image[offset + 3], 0x11);
    EXPECT_EQ(record.Result(p, o, g), 0x11223344);
    // None of the four code bytes is zero, so this count proves that the rest of the image stayed
    // untouched.
    EXPECT_EQ(std::count(image.begin(), image.end(), 0), RecordSize - 4);

    record.SetResult(p, o, g, -2);
    EXPECT_EQ(image[offset], 0xFE);
    EXPECT_EQ(image[offset + 3], 0xFF);
    EXPECT_EQ(record.Result(p, o, g), -2);
}

// Games are 4 bytes, opponents 6 * 4 = 24 and players 15 * 24 = 360 apart, all counted from 1. So
// (2, 1, 4) lies at 392 + 360 + 3 * 4 = 764.
INSTANTIATE_TEST_SUITE_P(Offsets, ResultOffsetTest,
                         ::testing::Values(OffsetCase{1, 1, 1, 392}, OffsetCase{1, 2, 1, 416},
                                           OffsetCase{2, 1, 4, 764}, OffsetCase{15, 15, 6, 5788}));

TEST(RecordTest, ShorterNameLeavesTheOldTailBehind) {
    TLeagueRecord record;
    record.SetName(4, "Alexandra");
    record.SetName(4, "Bob");
    const int slot = 3 * TLeagueRecord::NameSlotSize;
    const auto& image = record.image();
    // The length byte alone ends the name: "Bob" overwrites "Ale" and leaves "xandra" behind it,
    // which Name must not return.
    EXPECT_EQ(image[slot], 3);
    EXPECT_EQ(std::string(image.begin() + slot + 1, image.begin() + slot + 10), "Bobxandra");
    EXPECT_EQ(image[slot + 10], 0);
    EXPECT_EQ(record.Name(4), "Bob");
    EXPECT_EQ(record.Name(3), "");
    EXPECT_EQ(record.Name(5), "");
}

TEST(RecordTest, LongNameIsCutToTwentyFiveCharacters) {
    TLeagueRecord record;
    record.SetName(15, "abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(record.Name(15), "abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(record.image()[14 * 26], 25);
    // The last slot ends at the filler, which a long name must not reach.
    EXPECT_EQ(record.image()[390], 0);
}

TEST(RecordTest, LengthAboveTwentyFiveReadsAsTwentyFiveAndStoringItWritesNothing) {
    TLeagueRecord record = PatternedLeague(1);
    record.image()[0] = 200;
    const std::string name = record.Name(1);
    ASSERT_EQ(name.size(), 25u);
    EXPECT_EQ(name, std::string(record.image().begin() + 1, record.image().begin() + 26));

    const TLeagueRecord before = record;
    // The length byte is still 200 while the name read has 25 characters. Storing that same name
    // must not normalise the byte to 25, or a league merely looked at would count as changed.
    record.SetName(1, name);
    EXPECT_EQ(record, before);
    record.SetName(2, record.Name(2));
    EXPECT_EQ(record, before);
}

TEST(RecordTest, NamesKeepAllByteValues) {
    TLeagueRecord record;
    const std::string name = "\x80\x81\x9D\xFF\x01 x";
    record.SetName(7, name);
    EXPECT_EQ(record.Name(7), name);
}

struct MirrorCase {
    int Game, MirroredGame;
    ResultCode Code, MirroredCode;
};

class MirrorTest : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorTest, PairsTheTwoSidesOfAGame) {
    const MirrorCase& c = GetParam();
    EXPECT_EQ(MirrorGame(c.Game), c.MirroredGame);
    EXPECT_EQ(MirrorGame(c.MirroredGame), c.Game);
    EXPECT_EQ(MirrorCode(c.Code), c.MirroredCode);
    EXPECT_EQ(MirrorCode(c.MirroredCode), c.Code);
}

// Games 1 to 3 pair with 4 to 6, three apart. A win turns into a loss, while a draw and an
// unplayed game keep their code.
INSTANTIATE_TEST_SUITE_P(Pairs, MirrorTest,
                         ::testing::Values(MirrorCase{2, 5, Won, Lost},
                                           MirrorCase{6, 3, Drawn, Drawn},
                                           MirrorCase{1, 4, NotPlayed, NotPlayed},
                                           MirrorCase{4, 1, Lost, Won}));

TEST(LeagueStateTest, StartsWithTheInitialisedRecordAndNoLeague) {
    const TLeague league;
    const auto& image = league.LeagueRecord.image();
    for (int k = 0; k < TLeagueRecord::ResultsOffset; ++k) {
        ASSERT_EQ(image[k], 0) << "byte " << k;
    }
    for (int k = TLeagueRecord::ResultsOffset; k < RecordSize; k += 4) {
        ASSERT_EQ(image[k], 9) << "byte " << k;
        ASSERT_EQ(image[k + 1] | image[k + 2] | image[k + 3], 0) << "byte " << k;
    }
    EXPECT_FALSE(league.Storage.HoldsLeague);
    EXPECT_FALSE(league.Storage.DataFile.IsOpen());
    EXPECT_EQ(league.SelectedPlayer, 0);
    EXPECT_FALSE(league.HasUnsavedChanges());
    for (int row = 1; row <= MaxPlayers; ++row) {
        EXPECT_EQ(league.RankingTable.RankAverage[row], "");
        EXPECT_EQ(league.RankingTable.RankName[row], "");
    }
}

TEST(LeagueStateTest, TypedNamesAndResultsAreUnsavedChanges) {
    TLeague league;
    // An empty name over an empty slot changes nothing, so it must not count as a change.
    league.LeagueRecord.SetName(1, "");
    EXPECT_FALSE(league.HasUnsavedChanges());
    league.LeagueRecord.SetName(1, "Anna");
    EXPECT_TRUE(league.HasUnsavedChanges());

    // A second league, since the name typed above would hide a result that goes unnoticed.
    TLeague other;
    other.LeagueRecord.SetResult(1, 2, 3, Won);
    EXPECT_TRUE(other.HasUnsavedChanges());
}

} // namespace
