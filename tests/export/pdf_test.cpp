// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF: two pages on the paper asked for, the ranking upright and the cross table in
// landscape, both as text that poppler extracts again.
#include "exportrun.h"
#include "readback.h"
#include "testleague.h"

#include <algorithm>
#include <regex>
#include <sstream>

namespace exporttest {
namespace {

struct PaperCase {
    const char* Name;
    std::vector<std::string> Arguments;
    std::string Portrait;  // pdfinfo's page size of page 1
    std::string Landscape; // and of page 2
};

const PaperCase Papers[] = {
    {"DefaultA4", {}, "595 x 842 pts (A4)", "842 x 595 pts (A4)"},
    {"A4", {"--paper", "A4"}, "595 x 842 pts (A4)", "842 x 595 pts (A4)"},
    {"Letter", {"--paper", "Letter"}, "612 x 792 pts (letter)", "792 x 612 pts (letter)"},
};

class PdfPaperTest : public ExportFolder, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(PdfPaperTest, RankingUprightCrossTableInLandscape) {
    WriteLeague(FullLeague());
    std::vector<std::string> arguments{"--pdf", "standen.pdf", "--title", "Speelweek 7"};
    arguments.insert(arguments.end(), GetParam().Arguments.begin(), GetParam().Arguments.end());
    const TRun run = RunExport(arguments, Folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "") << "nothing of Qt's on standard error";
    const auto info = PdfInfo(Path("standen.pdf"));
    EXPECT_EQ(info.at("Pages"), "2");
    EXPECT_EQ(info.at("Page    1 size"), GetParam().Portrait);
    EXPECT_EQ(info.at("Page    2 size"), GetParam().Landscape);
    EXPECT_EQ(info.at("Title"), "Speelweek 7");
}

INSTANTIATE_TEST_SUITE_P(Papers, PdfPaperTest, ::testing::ValuesIn(Papers),
                         [](const auto& info) { return std::string(info.param.Name); });

// The words of a text, split at blanks.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

TEST_F(ExportFolder, PdfTextHoldsTheRankingAndTheCrossTable) {
    TLeagueRecord record = AveragesLeague({"500", "1500", "3000", "0", "1500"});
    SetName(record, 1, "Chloë <&\"> Ménard");
    SetName(record, 2, "Frits € Visser");
    WriteLeague(record);
    const TRun run = RunExport({"--pdf", "standen.pdf"}, Folder);
    ASSERT_EQ(run.Status, 0) << run.Err;

    const std::string ranking = PdfText(Path("standen.pdf"), 1);
    EXPECT_NE(ranking.find("Competitiestand"), std::string::npos);
    std::istringstream lines(ranking);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(lines, line);) {
        if (!Words(line).empty()) {
            rows.push_back(Words(line));
        }
    }
    // Title, how recent, how far, "Ranglijst", the headings, then the places in the ranking
    // window's order: players 3, 5, 2, 1, 4 (the two with 1500 tie; the sort puts 5 before
    // 2); the legend after them.
    ASSERT_GT(rows.size(), 5u + 5u) << ranking;
    EXPECT_EQ(rows[1].at(0), "Stand");
    EXPECT_EQ(rows[2], (std::vector<std::string>{"8", "van", "60", "partijen", "gespeeld"}));
    rows.erase(rows.begin() + 1, rows.begin() + 3);
    EXPECT_EQ(rows[8], std::vector<std::string>{"Legenda"});
    EXPECT_NE(ranking.find("duizendsten"), std::string::npos);
    EXPECT_EQ(rows[2], (std::vector<std::string>{"Nr", "Naam", "Aant", "Wit", "Zwart", "Gew", "Rem",
                                                 "Verl", "Ptn", "Gemiddeld"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"1", "Speler", "3", "1", "1", "0", "1", "0", "0",
                                                 "3", "3000"}));
    EXPECT_EQ(rows[5], (std::vector<std::string>{"3", "Frits", "€", "Visser", "2", "2", "0", "1",
                                                 "0", "1", "3", "1500"}));
    EXPECT_EQ(rows[6], (std::vector<std::string>{"4", "Chloë", "<&\">", "Ménard", "2", "2", "0",
                                                 "0", "1", "1", "1", "500"}));

    const std::string matrix = PdfText(Path("standen.pdf"), 2);
    EXPECT_NE(matrix.find("Kruistabel"), std::string::npos);
    std::vector<std::string> games;
    for (int i = 0; i < 5; ++i) {
        games.insert(games.end(), {"w", "w", "w", "z", "z", "z"});
    }
    // The heading over the games, and player 1's row: his own group, then his draw and
    // loss with White against player 2 (the one-sided records of AveragesLeague).
    const std::vector<std::string> first{"1", "Chloë", "<&\">", "Ménard", "X", "X", "X",
                                         "X", "X",     "X",     "1",      "0", "1"};
    bool haveGames = false;
    bool haveFirst = false;
    std::istringstream matrixLines(matrix);
    for (std::string line; std::getline(matrixLines, line);) {
        haveGames = haveGames || Words(line) == games;
        haveFirst = haveFirst || Words(line) == first;
    }
    EXPECT_TRUE(haveGames) << matrix;
    EXPECT_TRUE(haveFirst) << matrix;
}

TEST_F(ExportFolder, PdfOfAnEmptyLeagueHasItsTwoPages) {
    WriteLeague(NewRecord());
    const TRun run = RunExport({"--pdf", "leeg.pdf"}, Folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(PdfInfo(Path("leeg.pdf")).at("Pages"), "2");
    EXPECT_NE(PdfText(Path("leeg.pdf"), 1).find("Nog geen uitslagen."), std::string::npos);
}

// Codes of any length are shown in their cells, and the opponents' headings whole, over
// more lines where they need them.
TEST_F(ExportFolder, PdfShowsOddCodesAndWholeHeadings) {
    TLeagueRecord record = NewRecord();
    SetName(record, 1, "Anna de Vries-Bakkerman");
    SetName(record, 2, "Bo");
    record.SetResult(1, 2, 1, 12345);
    record.SetResult(1, 2, 2, 1234);
    record.SetResult(2, 1, 3, -2147483647);
    WriteLeague(record);
    ASSERT_EQ(RunExport({"--pdf", "a.pdf"}, Folder).Status, 0);
    std::string words;
    std::istringstream lines(PdfText(Path("a.pdf"), 2));
    for (std::string line; std::getline(lines, line);) {
        for (const std::string& word : Words(line)) {
            words += word + " ";
        }
    }
    for (const char* shown : {" 12345 ", " 1234 ", " -2147483647 ", " Bo "}) {
        EXPECT_NE(words.find(shown), std::string::npos) << shown << " in " << words;
    }
    // The heading wraps inside its group of six narrow cells; its end is still there.
    for (const char* part : {"1 Anna de", "kkerman"}) {
        EXPECT_NE(words.find(part), std::string::npos) << part << " in " << words;
    }
}

// With fifteen players the cells' size is smaller than the names'; a code set smaller to
// fit its cell is scaled from the size its width was measured at, so that it fits.
TEST_F(ExportFolder, PdfSetsALongCodeWithinItsCellAtAnyTableSize) {
    TLeagueRecord record = FullLeague();
    record.SetResult(1, 2, 1, 12345);
    WriteLeague(record);
    ASSERT_EQ(RunExport({"--pdf", "a.pdf"}, Folder).Status, 0);
    TCommand command;
    command.Arguments = {"pdftotext", "-bbox", "-f", "2", "-l", "2", Path("a.pdf"), "-"};
    const TRun run = RunCommand(command);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    std::vector<double> headings; // the left ends of the games' headings, "w" and "z"
    double codeWidth = -1;
    for (auto it = std::sregex_iterator(run.Out.begin(), run.Out.end(), word);
         it != std::sregex_iterator(); ++it) {
        const double left = std::stod((*it)[1]);
        const double right = std::stod((*it)[2]);
        if ((*it)[3] == "w" || (*it)[3] == "z") {
            headings.push_back(left);
        } else if ((*it)[3] == "12345") {
            codeWidth = right - left;
        }
    }
    ASSERT_GT(headings.size(), 2u) << run.Out;
    ASSERT_GT(codeWidth, 0) << run.Out;
    // Within the cell's padding, as every text of the table.
    const double cellWidth = headings[1] - headings[0];
    const double room = cellWidth - 2 * std::min(3.0, cellWidth / 8);
    EXPECT_LE(codeWidth, room + 0.01) << "cell " << cellWidth;
}

} // namespace
} // namespace exporttest
