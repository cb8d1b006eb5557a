// SPDX-License-Identifier: GPL-3.0-or-later
// The result scan on its own, without the grid: which pair each cell text stores,
// which entries each cell writes for each selected player, what the "X" row and an
// invalid selection leave alone, and the pairs left after each keystroke of a cell
// typed character by character, as the grid runs the scan after every one.
#include "LeagueFolder.h"
#include "qordeclar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qordeclar;

// A code the scan never writes, so that "unchanged" can be told from any stored pair.
constexpr ResultCode Untouched = 7;

using TPair = std::pair<ResultCode, ResultCode>; // Results[r][s][c], Results[s][r][m(c)]

// The texts of the main grid's data cells, [column][row]; every cell starts with a
// number the scan does not store ("2").
struct TGridTexts {
    TGridTexts() {
        for (auto& column : Cells) {
            column.fill("2");
        }
    }
    std::string Text(int c, int r) const { return Cells[c][r]; }
    std::array<std::array<std::string, MaxPlayers + 1>, GamesPerPair + 1> Cells;
};

TLeagueRecord AllUntouched() {
    TLeagueRecord record;
    for (int p = 1; p <= MaxPlayers; ++p) {
        for (int o = 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                record.SetResult(p, o, g, Untouched);
            }
        }
    }
    return record;
}

void Scan(TLeagueRecord& record, int s, const TGridTexts& grid) {
    ScanResultTexts(record, s, [&grid](int c, int r) { return grid.Text(c, r); });
}

// The entries (p, o, g) whose code differs from Untouched.
std::vector<std::array<int, 3>> Touched(const TLeagueRecord& record) {
    std::vector<std::array<int, 3>> touched;
    for (int p = 1; p <= MaxPlayers; ++p) {
        for (int o = 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                if (record.Result(p, o, g) != Untouched) {
                    touched.push_back({p, o, g});
                }
            }
        }
    }
    return touched;
}

// ---------------------------------------------------------------------------
// One cell's text and the pair it stores

struct TextCase {
    const char* Text;
    std::optional<TPair> Stored; // none: the cell stores nothing
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << '"' << c.Text << '"';
}

class ScanTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ScanTextTest, StoresThePairOfItsText) {
    const auto [text, stored] = GetParam();
    // Player 9 shown; the text in game 2 of row 4 (4 had White): game 5 of 9 against 4.
    TLeagueRecord record = AllUntouched();
    TGridTexts grid;
    grid.Cells[2][4] = text;
    Scan(record, 9, grid);
    const TPair expected = stored.value_or(TPair{Untouched, Untouched});
    EXPECT_EQ(record.Result(4, 9, 2), expected.first);
    EXPECT_EQ(record.Result(9, 4, 5), expected.second);
    EXPECT_EQ(Touched(record).size(), stored ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(NotPlayed, ScanTextTest,
                         ::testing::Values(TextCase{"", TPair{NotPlayed, NotPlayed}},
                                           TextCase{" ", TPair{NotPlayed, NotPlayed}}));

INSTANTIATE_TEST_SUITE_P(
    Numbers, ScanTextTest,
    ::testing::Values(TextCase{"0", TPair{Lost, Won}}, TextCase{"1", TPair{Drawn, Drawn}},
                      TextCase{"3", TPair{Won, Lost}}, TextCase{" 3", TPair{Won, Lost}},
                      TextCase{"+3", TPair{Won, Lost}}, TextCase{"03", TPair{Won, Lost}},
                      TextCase{"$3", TPair{Won, Lost}}, TextCase{"x3", TPair{Won, Lost}},
                      TextCase{"0x3", TPair{Won, Lost}}, TextCase{"$1", TPair{Drawn, Drawn}},
                      TextCase{"-0", TPair{Lost, Won}}, TextCase{"$0", TPair{Lost, Won}}));

// TextToInt reads these as 0, which is a loss of the row's player.
INSTANTIATE_TEST_SUITE_P(
    NoNumber, ScanTextTest,
    ::testing::Values(TextCase{"a", TPair{Lost, Won}}, TextCase{"  ", TPair{Lost, Won}},
                      TextCase{"3 ", TPair{Lost, Won}}, TextCase{"\t3", TPair{Lost, Won}},
                      TextCase{"X", TPair{Lost, Won}}, TextCase{"1a", TPair{Lost, Won}},
                      TextCase{"+", TPair{Lost, Won}}, TextCase{"0x", TPair{Lost, Won}},
                      TextCase{"2147483648", TPair{Lost, Won}}));

INSTANTIATE_TEST_SUITE_P(OtherNumbers, ScanTextTest,
                         ::testing::Values(TextCase{"2", std::nullopt}, TextCase{"9", std::nullopt},
                                           TextCase{"-1", std::nullopt},
                                           TextCase{"31", std::nullopt},
                                           TextCase{"4", std::nullopt},
                                           TextCase{"$FFFFFFFF", std::nullopt},
                                           TextCase{"2147483647", std::nullopt}));

// ---------------------------------------------------------------------------
// Which entries each cell writes

TEST(ScanTest, EachCellWritesItsEntryAndItsMirrorForEverySelectedPlayer) {
    const int mirror[GamesPerPair + 1] = {0, 4, 5, 6, 1, 2, 3};
    for (int s = 1; s <= MaxPlayers; ++s) {
        for (int r = 1; r <= MaxPlayers; ++r) {
            for (int c = 1; c <= GamesPerPair; ++c) {
                TLeagueRecord record = AllUntouched();
                TGridTexts grid;
                grid.Cells[c][r] = "3";
                Scan(record, s, grid);
                if (r == s) {
                    EXPECT_TRUE(Touched(record).empty()) << "X row, s " << s << " c " << c;
                    continue;
                }
                const std::vector<std::array<int, 3>> expected = {{r, s, c}, {s, r, mirror[c]}};
                std::vector<std::array<int, 3>> touched = Touched(record);
                std::sort(touched.begin(), touched.end());
                std::vector<std::array<int, 3>> sorted = expected;
                std::sort(sorted.begin(), sorted.end());
                ASSERT_EQ(touched, sorted) << "s " << s << " r " << r << " c " << c;
                EXPECT_EQ(record.Result(r, s, c), Won);
                EXPECT_EQ(record.Result(s, r, mirror[c]), Lost);
            }
        }
    }
}

TEST(ScanTest, EveryCellIsStoredAgainAtEveryScan) {
    TLeagueRecord record = AllUntouched();
    TGridTexts grid;
    for (int r = 1; r <= MaxPlayers; ++r) {
        for (int c = 1; c <= GamesPerPair; ++c) {
            grid.Cells[c][r] = (r + c) % 2 ? "1" : "";
        }
    }
    Scan(record, 6, grid);
    // 14 rows of 6 cells, two entries each; the "X" row and everything else untouched.
    EXPECT_EQ(Touched(record).size(), 2u * 14 * 6);
    for (int r = 1; r <= MaxPlayers; ++r) {
        for (int c = 1; c <= GamesPerPair && r != 6; ++c) {
            const ResultCode code = (r + c) % 2 ? Drawn : NotPlayed;
            EXPECT_EQ(record.Result(r, 6, c), code) << r << ' ' << c;
            EXPECT_EQ(record.Result(6, r, MirrorGame(c)), code) << r << ' ' << c;
        }
    }
    for (int g = 1; g <= GamesPerPair; ++g) {
        EXPECT_EQ(record.Result(6, 6, g), Untouched);
    }
}

TEST(ScanTest, NoSelectedPlayerStoresNothing) {
    TGridTexts grid;
    for (auto& column : grid.Cells) {
        column.fill("3");
    }
    for (int s : {0, -1, 16, 2147483647}) {
        TLeagueRecord record = AllUntouched();
        Scan(record, s, grid);
        EXPECT_TRUE(Touched(record).empty()) << s;
    }
}

// ---------------------------------------------------------------------------
// Typing a cell key by key: the scan runs after every keystroke

struct KeystrokeCase {
    const char* Name;
    std::vector<std::string> Texts;          // the cell's text after each keystroke
    std::vector<std::optional<TPair>> Pairs; // the pair after each; none: still untouched
};

void PrintTo(const KeystrokeCase& c, std::ostream* out) {
    *out << c.Name;
}

class ScanKeystrokeTest : public ::testing::TestWithParam<KeystrokeCase> {};

TEST_P(ScanKeystrokeTest, PairAfterEachKeystroke) {
    const KeystrokeCase& keys = GetParam();
    ASSERT_EQ(keys.Texts.size(), keys.Pairs.size());
    // Player 2 shown; typing into game 6 of row 11 (11 had Black): game 3 of 2 against 11.
    TLeagueRecord record = AllUntouched();
    TGridTexts grid;
    for (std::size_t k = 0; k < keys.Texts.size(); ++k) {
        grid.Cells[6][11] = keys.Texts[k];
        Scan(record, 2, grid);
        const TPair expected = keys.Pairs[k].value_or(TPair{Untouched, Untouched});
        EXPECT_EQ(record.Result(11, 2, 6), expected.first) << "after \"" << keys.Texts[k] << '"';
        EXPECT_EQ(record.Result(2, 11, 3), expected.second) << "after \"" << keys.Texts[k] << '"';
    }
}

const TPair W{Won, Lost};
const TPair D{Drawn, Drawn};
const TPair L{Lost, Won};
const TPair N{NotPlayed, NotPlayed};

INSTANTIATE_TEST_SUITE_P(
    Typing, ScanKeystrokeTest,
    ::testing::Values(KeystrokeCase{"Win", {"3"}, {W}},
                      // "31" is no result: the "3" of the keystroke before stays stored.
                      KeystrokeCase{"WinThenDigit", {"3", "31"}, {W, W}},
                      KeystrokeCase{"DrawThenZero", {"1", "10"}, {D, D}},
                      // A blank after the digit is no number any more, which is a loss.
                      KeystrokeCase{"WinThenBlank", {"3", "3 "}, {W, L}},
                      KeystrokeCase{"BlankThenWin", {" ", " 3"}, {N, W}},
                      KeystrokeCase{"MinusOne", {"-", "-1"}, {L, L}},
                      KeystrokeCase{"HexOne", {"x", "x1"}, {L, D}},
                      KeystrokeCase{"HexThree", {"0", "0x", "0x3"}, {L, L, W}},
                      KeystrokeCase{"Backspace", {"3", ""}, {W, N}},
                      KeystrokeCase{"OverTyped", {"3", "1", "0"}, {W, D, L}},
                      KeystrokeCase{"Nine", {"9"}, {std::nullopt}},
                      KeystrokeCase{"NineThenBackspace", {"9", ""}, {std::nullopt, N}},
                      // Closing the editor runs the scan once more on the same text.
                      KeystrokeCase{"ClosedByEnter", {"1", "1"}, {D, D}}));

} // namespace
