// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV files: a byte-order mark, records ending in CR LF, RFC 4180 quoting with either
// separator, read back by Python's csv module; names that a spreadsheet would run as a
// formula are defused.
#include "exportrun.h"
#include "readback.h"
#include "testleague.h"

#include <filesystem>

namespace exporttest {
namespace {

using qordeclar::Drawn;
using qordeclar::Won;

const std::vector<std::string> AwkwardNames = {
    "Chloë; \"de\" Bakker", "Frits €, Visser", "=1+1", "+31 6", "-Jan", "@home", "José", "'t Hart"};

TLeagueRecord AwkwardLeague() {
    TLeagueRecord record = NewRecord();
    for (std::size_t k = 0; k < AwkwardNames.size(); ++k) {
        SetName(record, static_cast<int>(k) + 1, AwkwardNames[k]);
    }
    Play(record, 1, 2, 1, Won);
    Play(record, 3, 4, 2, Drawn);
    return record;
}

// The name as the CSV holds it: a leading apostrophe where a spreadsheet sees a formula or
// would take the name's own apostrophe away.
std::string Defused(const std::string& name) {
    return std::string("=+-@'").find(name[0]) == std::string::npos ? name : "'" + name;
}

class CsvTest : public ExportFolder, public ::testing::WithParamInterface<char> {};

TEST_P(CsvTest, ReadsBackFieldForField) {
    const char separator = GetParam();
    WriteLeague(AwkwardLeague());
    const TRun run = RunExport({"--csv", "uit", "--separator", std::string(1, separator)}, Folder);
    ASSERT_EQ(run.Status, 1) << "the folder does not exist yet";
    std::filesystem::create_directory(Path("uit"));
    const TRun made = RunExport({"--csv", "uit", "--separator", std::string(1, separator)}, Folder);
    ASSERT_EQ(made.Status, 0) << made.Err;
    EXPECT_EQ(made.Err, "");

    for (const char* name : {"uit/ranking.csv", "uit/matrix.csv"}) {
        const std::string bytes = ReadFile(Path(name));
        EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u) << name << " starts with the mark";
        for (std::size_t at = bytes.find('\n'); at != std::string::npos;
             at = bytes.find('\n', at + 1)) {
            EXPECT_EQ(bytes[at - 1], '\r') << name << ": a line end without CR";
        }
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    }

    const TTable ranking = ReadCsv(Path("uit/ranking.csv"), separator);
    ASSERT_EQ(ranking.size(), 5u);
    // Player 1 won, players 3 and 4 drew, player 2 lost.
    EXPECT_EQ(ranking[1], (std::vector<std::string>{"1", Defused(AwkwardNames[0]), "1", "1", "0",
                                                    "1", "0", "0", "3", "3000"}));
    // The two draws tie; the ranking's own sort puts player 4 before player 3.
    EXPECT_EQ(ranking[2][1], Defused(AwkwardNames[3]));
    EXPECT_EQ(ranking[3][1], Defused(AwkwardNames[2]));
    EXPECT_EQ(ranking[4], (std::vector<std::string>{"4", Defused(AwkwardNames[1]), "1", "0", "1",
                                                    "0", "0", "1", "0", "0"}));

    const TTable matrix = ReadCsv(Path("uit/matrix.csv"), separator);
    ASSERT_EQ(matrix.size(), 2u + AwkwardNames.size());
    for (std::size_t r = 2; r < matrix.size(); ++r) {
        ASSERT_EQ(matrix[r].size(), 2u + 6u * AwkwardNames.size() + 1u);
        EXPECT_EQ(matrix[r][0], std::to_string(r - 1));
        EXPECT_EQ(matrix[r][1], Defused(AwkwardNames[r - 2]));
    }
    EXPECT_EQ(matrix[1][0], "Nr");
    EXPECT_EQ(matrix[1][2], "w");
    EXPECT_EQ(matrix[1][5], "z");
    EXPECT_EQ(matrix[1].back(), "Ptn");
    EXPECT_EQ(matrix[0][2], "1 " + AwkwardNames[0]);
    EXPECT_EQ(matrix[0][8], "2 " + AwkwardNames[1]);
    // Player 1's row: "X" in his own group, his win over player 2 in game 1.
    EXPECT_EQ(std::vector<std::string>(matrix[2].begin() + 2, matrix[2].begin() + 9),
              (std::vector<std::string>{"X", "X", "X", "X", "X", "X", "3"}));
    EXPECT_EQ(matrix[3][2 + 3], "0"); // player 2 lost game 4 against player 1
    EXPECT_EQ(matrix[4][2 + 18 + 1], "1");
    EXPECT_EQ(matrix[2].back(), "3");
    EXPECT_EQ(matrix[7].back(), "0");
}

INSTANTIATE_TEST_SUITE_P(Separators, CsvTest, ::testing::Values(';', ','), [](const auto& info) {
    return std::string(info.param == ';' ? "Semicolon" : "Comma");
});

TEST_F(ExportFolder, SemicolonIsTheDefaultSeparator) {
    WriteLeague(AwkwardLeague());
    ASSERT_EQ(RunExport({"--csv", "."}, Folder).Status, 0);
    const std::string bytes = ReadFile(Path("ranking.csv"));
    EXPECT_EQ(bytes.substr(3, bytes.find('\r') - 3),
              "Nr;Naam;Aant;Wit;Zwart;Gew;Rem;Verl;Ptn;Gemiddeld");
    // The field with a semicolon and quotes is quoted, its quotes doubled.
    EXPECT_NE(bytes.find(";\"Chloë; \"\"de\"\" Bakker\";"), std::string::npos);
}

TEST_F(ExportFolder, EmptyLeagueGivesHeadingsOnly) {
    WriteLeague(NewRecord());
    ASSERT_EQ(RunExport({"--csv", "."}, Folder).Status, 0);
    const TTable ranking = ReadCsv(Path("ranking.csv"), ';');
    ASSERT_EQ(ranking.size(), 1u);
    EXPECT_EQ(ranking[0].size(), 10u);
    const TTable matrix = ReadCsv(Path("matrix.csv"), ';');
    ASSERT_EQ(matrix.size(), 2u);
    EXPECT_EQ(matrix[1], (std::vector<std::string>{"Nr", "Naam", "Ptn"}));
}

} // namespace
} // namespace exporttest
