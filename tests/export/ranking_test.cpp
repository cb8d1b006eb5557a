// SPDX-License-Identifier: GPL-3.0-or-later
// The ranking in every output is the one the ranking window shows after "Berekenen":
// the same places, ties included, and the same figures. Each case is a league file with
// known standings, exported once to HTML, CSV and JSON and read back from all three.
#include "exportrun.h"
#include "readback.h"
#include "testleague.h"

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <map>
#include <set>

namespace exporttest {
namespace {

using Row = std::vector<std::string>; // Nr, Naam, Aant, Wit, Zwart, Gew, Rem, Verl, Ptn, Gemiddeld

// The figures each average of AveragesLeague stands for: games, White, Black, won,
// drawn, lost, points (its games are filled in with White first, three per opponent).
const std::map<std::string, Row> FiguresOf = {
    {"3000", {"1", "1", "0", "1", "0", "0", "3"}}, {"2250", {"4", "3", "1", "3", "0", "1", "9"}},
    {"2000", {"3", "3", "0", "2", "0", "1", "6"}}, {"1750", {"4", "3", "1", "2", "1", "1", "7"}},
    {"1500", {"2", "2", "0", "1", "0", "1", "3"}}, {"1250", {"4", "3", "1", "1", "2", "1", "5"}},
    {"1000", {"1", "1", "0", "0", "1", "0", "1"}}, {"750", {"4", "3", "1", "0", "3", "1", "3"}},
    {"500", {"2", "2", "0", "0", "1", "1", "1"}},  {"250", {"4", "3", "1", "0", "1", "3", "1"}},
    {"0", {"1", "1", "0", "0", "0", "1", "0"}},
};

// The rows expected when player order[k] holds place k + 1.
std::vector<Row> Expected(const std::vector<std::string>& averages, const std::vector<int>& order) {
    std::vector<Row> rows;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::string& average = averages[static_cast<std::size_t>(order[k] - 1)];
        Row row{std::to_string(k + 1), "Speler " + std::to_string(order[k])};
        const Row& figures = FiguresOf.at(average);
        row.insert(row.end(), figures.begin(), figures.end());
        row.push_back(average);
        rows.push_back(row);
    }
    return rows;
}

struct RankingCase {
    const char* Name;
    std::function<TLeagueRecord()> League;
    std::vector<Row> Rows;
};

const std::vector<std::string> Example1 = {"500",  "1500", "3000", "0",    "1500",
                                           "2250", "1500", "750",  "1000", "2000",
                                           "1500", "1000", "250",  "1750", "1250"};
const std::vector<std::string> Example2(15, "1000");
const std::vector<std::string> Example3 = {"1500", "1500", "500", "2000", "1500", "", "", "",
                                           "",     "",     "",    "",     "",     "", ""};

TLeagueRecord LargeFigures() {
    TLeagueRecord record = NewRecord();
    for (int p = 1; p <= 3; ++p) {
        SetName(record, p, "Speler " + std::to_string(p));
    }
    GiveRecord(record, 1, 33, 1, 0); // 100 points in 34 games
    GiveRecord(record, 2, 84, 0, 0); // every game won: 252 points
    // Codes 2 and -1 are no counted games, nor is 9; only the draw counts.
    record.SetResult(3, 1, 1, 2);
    record.SetResult(3, 1, 2, -1);
    record.SetResult(3, 1, 4, qordeclar::NotPlayed);
    record.SetResult(3, 1, 5, qordeclar::Drawn);
    return record;
}

TLeagueRecord FirstFigures() {
    TLeagueRecord record = NewRecord();
    SetName(record, 1, "Speler 1");
    SetName(record, 2, "Speler 2");
    record.SetResult(1, 2, 1, qordeclar::Won); // one win with White
    GiveRecord(record, 2, 1, 2, 0);            // 5 points in 3 games
    return record;
}

const RankingCase Cases[] = {
    {"WorkedExample1", [] { return AveragesLeague(Example1); },
     Expected(Example1, {3, 6, 10, 14, 7, 11, 5, 2, 15, 12, 9, 8, 1, 13, 4})},
    {"FifteenEqualAverages", [] { return AveragesLeague(Example2); },
     Expected(Example2, {11, 10, 9, 12, 15, 14, 13, 8, 3, 2, 1, 4, 7, 6, 5})},
    {"FivePlayersOthersWithoutGames", [] { return AveragesLeague(Example3); },
     Expected(Example3, {4, 5, 1, 2, 3})},
    {"LargeFiguresAndOddCodes",
     LargeFigures,
     {{"1", "Speler 2", "84", "42", "42", "84", "0", "0", "252", "3000"},
      {"2", "Speler 1", "34", "18", "16", "33", "1", "0", "100", "2941"},
      {"3", "Speler 3", "1", "0", "1", "0", "1", "0", "1", "1000"}}},
    {"OneWinWithWhiteAndAThirdOfAPoint",
     FirstFigures,
     {{"1", "Speler 1", "1", "1", "0", "1", "0", "0", "3", "3000"},
      {"2", "Speler 2", "3", "3", "0", "1", "2", "0", "5", "1666"}}},
    {"EmptyLeague", NewRecord, {}},
};

class RankingTest : public ExportFolder, public ::testing::WithParamInterface<RankingCase> {};

TEST_P(RankingTest, EveryOutputShowsTheRankingWindowsRows) {
    WriteLeague(GetParam().League());
    const TRun run =
        RunExport({"--html", "standen.html", "--csv", ".", "--json", "standen.json"}, Folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<Row>& rows = GetParam().Rows;
    const Row headings{"Nr",  "Naam", "Aant", "Wit", "Zwart",
                       "Gew", "Rem",  "Verl", "Ptn", "Gemiddeld"};

    const TPage page = ReadPage(ReadFile(Path("standen.html")));
    ASSERT_EQ(page.Error, "");
    ASSERT_TRUE(page.Tables.count("ranglijst"));
    TTable html = page.Tables.at("ranglijst");
    ASSERT_FALSE(html.empty());
    EXPECT_EQ(html.front(), headings);
    EXPECT_EQ(TTable(html.begin() + 1, html.end()), rows) << "in the page";

    TTable csv = ReadCsv(Path("ranking.csv"), ';');
    ASSERT_FALSE(csv.empty());
    EXPECT_EQ(csv.front(), headings);
    EXPECT_EQ(TTable(csv.begin() + 1, csv.end()), rows) << "in ranking.csv";

    std::string error;
    const QJsonDocument json = ReadJson(ReadFile(Path("standen.json")), error);
    ASSERT_EQ(error, "");
    TTable fromJson;
    for (const QJsonValue& value : json.object()["ranking"].toArray()) {
        const QJsonObject row = value.toObject();
        Row cells{std::to_string(row["place"].toInt()), row["name"].toString().toStdString()};
        for (const char* key :
             {"games", "white", "black", "won", "drawn", "lost", "points", "average"}) {
            EXPECT_TRUE(row[key].isDouble()) << key << " is no number";
            cells.push_back(std::to_string(row[key].toInt()));
        }
        fromJson.push_back(cells);
    }
    EXPECT_EQ(fromJson, rows) << "in the JSON document";
}

INSTANTIATE_TEST_SUITE_P(Leagues, RankingTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A full league: fifteen rows of 84 games, 42 with each colour, whose figures add up and
// whose averages never rise down the table.
TEST_F(ExportFolder, FullLeagueRanksEveryoneWithConsistentFigures) {
    WriteLeague(FullLeague());
    const TRun run = RunExport({"--csv", "."}, Folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const TTable csv = ReadCsv(Path("ranking.csv"), ';');
    ASSERT_EQ(csv.size(), 16u);
    int previous = 3001;
    std::set<std::string> names;
    for (std::size_t k = 1; k < csv.size(); ++k) {
        const Row& row = csv[k];
        ASSERT_EQ(row.size(), 10u);
        EXPECT_EQ(row[0], std::to_string(k));
        names.insert(row[1]);
        EXPECT_EQ(row[2], "84");
        EXPECT_EQ(row[3], "42");
        EXPECT_EQ(row[4], "42");
        const int won = std::stoi(row[5]), drawn = std::stoi(row[6]), lost = std::stoi(row[7]);
        EXPECT_EQ(won + drawn + lost, 84);
        EXPECT_EQ(std::stoi(row[8]), 3 * won + drawn);
        EXPECT_EQ(std::stoi(row[9]), (3 * won + drawn) * 1000 / 84);
        EXPECT_LE(std::stoi(row[9]), previous);
        previous = std::stoi(row[9]);
    }
    EXPECT_EQ(names.size(), 15u);
    EXPECT_TRUE(names.count("Chloë Bakker"));
    EXPECT_TRUE(names.count("Frits € Visser"));
}

} // namespace
} // namespace exporttest
