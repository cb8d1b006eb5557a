// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the result scan over arbitrary cell texts for an arbitrary selected
// player, then the standings. After the scan every cell whose text is empty, one blank
// or a number 0, 1 or 3 agrees with both entries of its pair, every other entry is as
// it was, and the ranking rows agree with a count made here and stay within bounds.
#include "qordeclar.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace qordeclar;

namespace {

using CellTexts = std::array<std::array<std::string, GamesPerPair>, MaxPlayers>;

// What the three numbers mean depends on the check: the scan checks pass players and a game, the
// standings checks mostly a table row with its values, and numbers not given print as 0. The abort
// makes libFuzzer report the input as a crash.
[[noreturn]] void Fail(const char* what, int a, int b, int c) {
    std::fprintf(stderr, "scan: %s (%d, %d, %d)\n", what, a, b, c);
    std::abort();
}

void Check(bool ok, const char* what, int a = 0, int b = 0, int c = 0) {
    if (!ok)
        Fail(what, a, b, c);
}

// The pair table, written out: the row player's code and the mirror's, by cell text.
struct Pair {
    ResultCode row;
    ResultCode mirror;
};

// No value means the scan must ignore the cell, as for "2". Text that is no number reads as 0 in
// TextToInt, so it counts as a loss for the row player: "abc" gives 0 and 3, and so do two blanks,
// since only a single blank means not played.
std::optional<Pair> PairFor(const std::string& text) {
    if (text.empty() || text == " ")
        return Pair{9, 9};
    switch (TextToInt(text)) {
    case 0:
        return Pair{0, 3};
    case 1:
        return Pair{1, 1};
    case 3:
        return Pair{3, 0};
    default:
        return std::nullopt;
    }
}

// Indexed by game number, with slot 0 as filler. Games 1 to 3 of one player are games 4 to 6 of
// the other, because the colours swap: game 2 seen from the row is game 5 seen from the opponent.
constexpr std::array<int, 7> MirrorOf{0, 4, 5, 6, 1, 2, 3};

// A start record of names and codes, some of them far outside the four the program
// writes, drawn from one number of the input.
TLeagueRecord StartRecord(std::uint64_t seed) {
    // Each call moves the seed on and mixes it, so the whole record follows from one number and a
    // failing input builds the same record again.
    auto next = [&seed] {
        seed += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    // The last slot is a marker, not a code: when index 11 is drawn, the upper 32 bits of the draw
    // become the code instead, so any 32-bit value can turn up. The repeated 9 makes games not
    // played more frequent.
    constexpr std::array<ResultCode, 12> codes{0, 1, 3, 9, 9, 9, 2, 7, -1, INT32_MIN, INT32_MAX, 0};
    TLeagueRecord record;
    for (int p = 1; p <= MaxPlayers; ++p) {
        // Names are 0 to 30 bytes long and may hold any byte value, zero bytes included.
        std::string name(next() % 31, ' ');
        for (char& ch : name)
            ch = static_cast<char>(next());
        record.SetName(p, name);
        for (int o = 1; o <= MaxPlayers; ++o)
            for (int g = 1; g <= GamesPerPair; ++g) {
                const std::uint64_t pick = next();
                const std::size_t i = pick % codes.size();
                record.SetResult(p, o, g,
                                 i == codes.size() - 1 ? static_cast<ResultCode>(pick >> 32)
                                                       : codes[i]);
            }
    }
    return record;
}

void CheckScan(const TLeagueRecord& before, const TLeagueRecord& after, int s,
               const CellTexts& cells) {
    Check(before.image().size() == after.image().size(), "record size");
    for (int p = 1; p <= MaxPlayers; ++p)
        Check(after.Name(p) == before.Name(p), "the scan changed a name", p);
    for (int p = 1; p <= MaxPlayers; ++p)
        for (int o = 1; o <= MaxPlayers; ++o)
            for (int g = 1; g <= GamesPerPair; ++g) {
                // Entries that no cell stands for: the selected player's own and every
                // pair without him.
                if ((p != s && o != s) || p == o)
                    Check(after.Result(p, o, g) == before.Result(p, o, g),
                          "an entry outside the scan changed", p, o, g);
            }
    for (int r = 1; r <= MaxPlayers; ++r) {
        if (r == s)
            continue;
        for (int c = 1; c <= GamesPerPair; ++c) {
            // The texts are stored from 0 while players and games count from 1, hence the two
            // subtractions.
            const std::optional<Pair> pair = PairFor(cells[r - 1][c - 1]);
            const ResultCode rowCode = after.Result(r, s, c);
            // The same game is also stored on the selected player's side, under its mirrored
            // number: column 1 of row r is checked against his game 4 with r. A failure still
            // prints the column, not the mirrored game.
            const ResultCode mirrorCode = after.Result(s, r, MirrorOf[c]);
            if (pair) {
                Check(rowCode == pair->row, "cell and its entry disagree", r, s, c);
                Check(mirrorCode == pair->mirror, "cell and its mirror disagree", s, r, c);
            } else {
                Check(rowCode == before.Result(r, s, c), "an ignored cell changed", r, s, c);
                Check(mirrorCode == before.Result(s, r, MirrorOf[c]),
                      "an ignored cell changed its mirror", s, r, c);
            }
        }
    }
}

// Text already as wide as the column or wider stays whole: 5 in width 2 becomes " 5", 100 stays
// "100".
std::string Padded(long value, std::size_t width) {
    std::string text = std::to_string(value);
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

using Row = std::array<std::string, 9>;

// The field order must match the one in ExpectedRow, since the rows are compared field by field.
Row RowOf(const TRankingTable& t, int k) {
    return {t.RankName[k],  t.RankGames[k], t.RankWhite[k],  t.RankBlack[k],  t.RankWon[k],
            t.RankDrawn[k], t.RankLost[k],  t.RankPoints[k], t.RankAverage[k]};
}

// Each player's standings counted here from his own side of every pair.
std::optional<Row> ExpectedRow(const TLeagueRecord& record, int p) {
    long games = 0, white = 0, black = 0, won = 0, drawn = 0, lost = 0;
    for (int o = 1; o <= MaxPlayers; ++o) {
        if (o == p)
            continue;
        for (int g = 1; g <= GamesPerPair; ++g) {
            const ResultCode code = record.Result(p, o, g);
            // Codes other than loss, draw and win, such as 9 or the wild ones from StartRecord,
            // count for nothing, not even as a game played.
            if (code != 0 && code != 1 && code != 3)
                continue;
            ++games;
            ++(g <= 3 ? white : black);
            ++(code == 3 ? won : code == 1 ? drawn : lost);
        }
    }
    if (games == 0)
        return std::nullopt;
    const long points = 3 * won + drawn;
    // The average is points per game times 1000, cut down by integer division: one draw and two
    // losses give 1 * 1000 / 3 = 333, written " 333".
    return Row{record.Name(p),   Padded(games, 2),  Padded(white, 2),
               Padded(black, 2), Padded(won, 2),    Padded(drawn, 2),
               Padded(lost, 2),  Padded(points, 2), Padded(points * 1000 / games, 4)};
}

// Comparing the averages as text works because they are padded to four places and a blank sorts
// before the digits: " 333" comes before "1750". An empty text sorts before both.
bool UnsignedLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

void CheckStandings(const TLeague& league) {
    std::vector<Row> expected;
    for (int p = 1; p <= MaxPlayers; ++p)
        if (std::optional<Row> row = ExpectedRow(league.LeagueRecord, p))
            expected.push_back(*row);

    std::vector<Row> written;
    const TRankingTable& t = league.RankingTable;
    for (int k = 1; k <= MaxPlayers; ++k) {
        const Row row = RowOf(t, k);
        // A row is skipped only when all nine fields are empty, so a player with an empty name but
        // counted games still has a row.
        if (std::all_of(row.begin(), row.end(), [](const std::string& x) { return x.empty(); }))
            continue;
        written.push_back(row);
        const int games = TextToInt(t.RankGames[k]);
        const int white = TextToInt(t.RankWhite[k]);
        const int black = TextToInt(t.RankBlack[k]);
        const int won = TextToInt(t.RankWon[k]), drawn = TextToInt(t.RankDrawn[k]),
                  lost = TextToInt(t.RankLost[k]);
        const int points = TextToInt(t.RankPoints[k]);
        const int average = TextToInt(t.RankAverage[k]);
        // The limits follow from 14 opponents with 6 games each: 84 games, 42 per colour, and 3
        // points a win makes 252 at most.
        Check(games >= 1 && games <= 84, "games out of bounds", k, games);
        Check(white >= 0 && white <= 42 && black >= 0 && black <= 42, "colours out of bounds", k,
              white, black);
        Check(white + black == games, "colours do not add up", k);
        Check(won >= 0 && drawn >= 0 && lost >= 0 && won + drawn + lost == games,
              "won, drawn and lost do not add up", k);
        Check(points == 3 * won + drawn && points <= 252, "points wrong", k, points);
        Check(t.RankAverage[k].size() == 4 && average >= 0 && average <= 3000,
              "average out of bounds", k, average);
        Check(average == points * 1000 / games, "average wrong", k, average);
        // Equal averages pass in either order. Testing k first keeps the first row from being
        // compared with slot 0.
        Check(k == 1 || !UnsignedLess(t.RankAverage[k - 1], t.RankAverage[k]),
              "ranking not ordered by average", k);
    }
    // Rows of players without a counted game are empty and sort after the others.
    Check(written.size() == expected.size(), "not one row per player with games",
          static_cast<int>(written.size()), static_cast<int>(expected.size()));
    // The written rows were counted wherever they stood, so a gap among them would push one past
    // this count, where its average is not empty.
    for (int k = static_cast<int>(written.size()) + 1; k <= MaxPlayers; ++k)
        Check(t.RankAverage[k].empty(), "an empty row before a written one", k);
    // Sorting both lists takes the order out of the comparison, as ties may stand either way; two
    // players with identical rows must still appear twice.
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    Check(written == expected, "the rows are not the players' standings");
}

} // namespace

// Once the input runs out, the provider returns the lowest number of a range and empty strings, so
// short inputs still run and their remaining cells scan as not played.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int s = input.ConsumeIntegralInRange<int>(1, MaxPlayers);
    TLeague league;
    league.LeagueRecord = StartRecord(input.ConsumeIntegral<std::uint64_t>());
    // An earlier calculation leaves rows that the next one must not keep.
    CalculateStandings(league);
    SortRanking(league);

    CellTexts cells;
    for (auto& row : cells)
        for (std::string& text : row)
            text = input.ConsumeRandomLengthString(40);

    // This copy has to be taken before the scan, which changes the record in place.
    const TLeagueRecord before = league.LeagueRecord;
    // The scan asks for a cell by column first and then row, the reverse of how the texts are
    // indexed.
    ScanResultTexts(league.LeagueRecord, s, [&cells](int c, int r) { return cells[r - 1][c - 1]; });
    CheckScan(before, league.LeagueRecord, s, cells);

    CalculateStandings(league);
    SortRanking(league);
    CheckStandings(league);
    return 0;
}
