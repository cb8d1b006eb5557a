// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV files and the workbook as a spreadsheet takes them in: Gnumeric's ssconvert
// opens them, and every name must come in as the text it is, never a formula and never
// short of its leading apostrophe, and every figure as a number.
#include "exportrun.h"
#include "readback.h"
#include "testleague.h"

#include <QString>
#include <algorithm>

namespace exporttest {
namespace {

// Names a spreadsheet would run as a formula or take its text mark from, among names it
// must leave alone.
const std::vector<std::string> SheetNames = {"'t Hart",         "=1+1",
                                             "+31 6",           "-Jan",
                                             "@home",           "Chloë; \"de\" Bakker",
                                             "Frits, € Visser", "'s-Gravenzande'",
                                             "Lotte Meijer",    "Marc van Dijk",
                                             "Nina Peters",     "Otto Hendriks",
                                             "Ömer Yilmaz",     "Petra Kok",
                                             "Zoë Mulder"};

TLeagueRecord SheetLeague() {
    TLeagueRecord record = FullLeague();
    for (std::size_t k = 0; k < SheetNames.size(); ++k) {
        SetName(record, static_cast<int>(k) + 1, SheetNames[k]);
    }
    return record;
}

const TSheetCell* CellAt(const TSheet& sheet, int row, int column) {
    const auto found = std::find_if(sheet.Cells.begin(), sheet.Cells.end(), [&](const auto& c) {
        return c.Row == row && c.Column == column;
    });
    return found == sheet.Cells.end() ? nullptr : &*found;
}

// Every cell of a table: the names (column 1 below the heading rows) as text and equal to
// the league's names by number, every other cell below the headings a number unless it
// is "X".
void ExpectTyped(const TSheet& sheet, int headingRows, const std::vector<std::string>& names) {
    SCOPED_TRACE(sheet.Name);
    ASSERT_GT(sheet.Cells.size(), 0u);
    for (const TSheetCell& cell : sheet.Cells) {
        if (cell.Row < headingRows) {
            EXPECT_EQ(cell.Kind, "text") << cell.Row << "," << cell.Column << " " << cell.Text;
        } else if (cell.Column == 1) {
            EXPECT_EQ(cell.Kind, "text") << cell.Text;
            if (!names.empty()) {
                const TSheetCell* number = CellAt(sheet, cell.Row, 0);
                ASSERT_NE(number, nullptr);
                EXPECT_EQ(cell.Text, names.at(std::stoul(number->Text) - 1));
            }
        } else if (cell.Text == "X") {
            EXPECT_EQ(cell.Kind, "text");
        } else {
            EXPECT_EQ(cell.Kind, "number") << cell.Row << "," << cell.Column << " " << cell.Text;
        }
    }
}

std::vector<std::string> RankingNames(const TSheet& sheet) {
    std::vector<std::string> names;
    for (std::size_t r = 1; r < sheet.Csv.size(); ++r) {
        names.push_back(sheet.Csv[r].at(1));
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ExportFolder, CsvNamesSurviveTheSpreadsheetsImport) {
    WriteLeague(SheetLeague());
    // Without the import dialogue, Gnumeric splits at commas; the semicolon is for a
    // spreadsheet that asks, or one in a Dutch locale.
    const TRun run = RunExport({"--csv", ".", "--separator", ","}, Folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<TSheet> ranking = ReadSheets(Path("ranking.csv"));
    const std::vector<TSheet> matrix = ReadSheets(Path("matrix.csv"));
    ASSERT_EQ(ranking.size(), 1u);
    ASSERT_EQ(matrix.size(), 1u);
    ExpectTyped(ranking[0], 1, {});
    ExpectTyped(matrix[0], 2, SheetNames);
    std::vector<std::string> all = SheetNames;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(RankingNames(ranking[0]), all);
    EXPECT_EQ(matrix[0].Csv[0].at(2), "1 't Hart");
}

TEST_F(ExportFolder, WorkbookHasTypedSheetsLikeTheCsvFiles) {
    WriteLeague(SheetLeague());
    const TRun run = RunExport({"--xlsx", "stand.xlsx", "--csv", ".", "--separator", ","}, Folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const std::vector<TSheet> book = ReadSheets(Path("stand.xlsx"));
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book[0].Name, "Ranglijst");
    EXPECT_EQ(book[1].Name, "Kruistabel");

    // Sheet for sheet, what the spreadsheet shows is what it shows of the CSV files.
    EXPECT_EQ(book[0].Csv, ReadSheets(Path("ranking.csv")).at(0).Csv);
    EXPECT_EQ(book[1].Csv, ReadSheets(Path("matrix.csv")).at(0).Csv);
    ASSERT_EQ(book[0].Csv.size(), 1u + qordeclar::MaxPlayers);
    EXPECT_EQ(book[0].Csv[0], (std::vector<std::string>{"Nr", "Naam", "Aant", "Wit", "Zwart", "Gew",
                                                        "Rem", "Verl", "Ptn", "Gemiddeld"}));
    std::vector<std::string> all = SheetNames;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(RankingNames(book[0]), all);
    ExpectTyped(book[0], 1, {});
    ExpectTyped(book[1], 2, SheetNames);

    // The headings stay while the rest scrolls, the names beside them.
    EXPECT_EQ(book[0].Unfrozen, "C2");
    EXPECT_EQ(book[1].Unfrozen, "C3");
    // Each opponent's heading spans his six games.
    ASSERT_EQ(book[1].Merged.size(), static_cast<std::size_t>(qordeclar::MaxPlayers));
    EXPECT_NE(std::find(book[1].Merged.begin(), book[1].Merged.end(), "C1:H1"),
              book[1].Merged.end());

    // Every cell's text fits its column (a heading over six games, those six), at the
    // width of a digit of the default font, 7 pixels of 96 to the inch; the game columns
    // are narrower than a spreadsheet's default and the names' column wider.
    constexpr double DigitPoints = 7 * 72.0 / 96;
    for (const TSheet& sheet : book) {
        SCOPED_TRACE(sheet.Name);
        for (const TSheetCell& cell : sheet.Cells) {
            const bool spans = sheet.Name == "Kruistabel" && cell.Row == 0;
            double width = 0;
            for (int c = cell.Column; c < cell.Column + (spans ? 6 : 1); ++c) {
                ASSERT_TRUE(sheet.Widths.count(c)) << c;
                width += sheet.Widths.at(c);
            }
            const double characters = static_cast<double>(QString::fromStdString(cell.Text).size());
            EXPECT_GE(width, characters * DigitPoints) << cell.Text;
        }
        EXPECT_GT(sheet.Widths.at(1), sheet.DefaultWidth);
    }
    EXPECT_LT(book[1].Widths.at(2), book[1].DefaultWidth);
}

TEST_F(ExportFolder, WorkbookOfAnEmptyLeagueHasItsHeadings) {
    WriteLeague(NewRecord());
    ASSERT_EQ(RunExport({"--xlsx", "leeg.xlsx"}, Folder).Status, 0);
    const std::vector<TSheet> book = ReadSheets(Path("leeg.xlsx"));
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book[0].Csv, (TTable{{"Nr", "Naam", "Aant", "Wit", "Zwart", "Gew", "Rem", "Verl",
                                    "Ptn", "Gemiddeld"}}));
    // The cross table's first heading row, the opponents', is empty.
    std::vector<std::string> cells;
    for (const TSheetCell& cell : book[1].Cells) {
        cells.push_back(std::to_string(cell.Row) + "," + std::to_string(cell.Column) + " " +
                        cell.Text);
    }
    EXPECT_EQ(cells, (std::vector<std::string>{"1,0 Nr", "1,1 Naam", "1,2 Ptn"}));
}

TEST_F(ExportFolder, SameLeagueGivesTheSameWorkbook) {
    WriteLeague(SheetLeague());
    SetModified(Path("qordata.dat"), TuesdayEvening);
    ASSERT_EQ(RunExport({"--xlsx", "a.xlsx"}, Folder).Status, 0);
    ASSERT_EQ(RunExport({"--xlsx", "b.xlsx"}, Folder).Status, 0);
    EXPECT_EQ(ReadFile(Path("a.xlsx")), ReadFile(Path("b.xlsx")));
}

} // namespace
} // namespace exporttest
