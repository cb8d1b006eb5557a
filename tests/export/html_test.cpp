// SPDX-License-Identifier: GPL-3.0-or-later
// The web page: valid for Debian's tidy, self-contained, every text from the file escaped
// and in the right letters, the cross table as the matrix window shows it, the games
// still to play, how recent it is, a legend, and the forms for a club's own site.
#include "exportrun.h"
#include "readback.h"
#include "testleague.h"

namespace exporttest {
namespace {

using qordeclar::Drawn;
using qordeclar::Lost;
using qordeclar::Won;

struct PageCase {
    const char* Name;
    std::function<TLeagueRecord()> League;
};

TLeagueRecord SpecialNames() {
    TLeagueRecord record = NewRecord();
    SetName(record, 1, "Chloë Ménard");
    SetName(record, 2, "A<b & \"c\" </td>");
    SetName(record, 3, "Frits € Visser");
    SetName(record, 5, "&amp; ']]>");
    Play(record, 1, 2, 1, Won);
    Play(record, 3, 5, 6, Drawn);
    return record;
}

const PageCase Pages[] = {
    {"EmptyLeague", NewRecord},
    {"SpecialNames", SpecialNames},
    {"FullLeague", FullLeague},
    {"WorkedExample",
     [] {
         return AveragesLeague({"500", "1500", "3000", "0", "1500", "2250", "1500", "750", "1000",
                                "2000", "1500", "1000", "250", "1750", "1250"});
     }},
};

class PageTest : public ExportFolder, public ::testing::WithParamInterface<PageCase> {
protected:
    void SetUp() override {
        ExportFolder::SetUp();
        WriteLeague(GetParam().League());
        const TRun run = RunExport({"--html", "standen.html"}, Folder);
        ASSERT_EQ(run.Status, 0) << run.Err;
        Html = ReadFile(Path("standen.html"));
        Page = ReadPage(Html);
    }
    std::string Html;
    TPage Page;
};

TEST_P(PageTest, TidyFindsNothingToReport) {
    std::string report;
    EXPECT_EQ(Tidy(Path("standen.html"), report), 0) << report;
    EXPECT_EQ(report, "");
}

TEST_P(PageTest, IsSelfContainedAndAccessible) {
    ASSERT_EQ(Page.Error, "") << "the page is not well-formed";
    EXPECT_EQ(Html.rfind("<!DOCTYPE html>", 0), 0u);
    int tables = 0;
    for (const TElement& element : Page.Elements) {
        EXPECT_NE(element.Name, "script");
        EXPECT_NE(element.Name, "link");
        EXPECT_NE(element.Name, "img");
        EXPECT_FALSE(element.Attributes.count("src")) << element.Name;
        EXPECT_FALSE(element.Attributes.count("href")) << element.Name;
        for (const auto& [attribute, value] : element.Attributes) {
            EXPECT_NE(attribute.rfind("on", 0), 0u) << "event handler " << attribute;
        }
        if (element.Name == "th") {
            EXPECT_TRUE(element.Attributes.count("scope")) << "a heading without scope";
        }
        if (element.Name == "html") {
            EXPECT_EQ(element.Attributes.at("lang"), "nl");
        }
        tables += element.Name == "table";
    }
    EXPECT_EQ(tables, 2);
    EXPECT_EQ(Page.Captions.at("ranglijst"), "Ranglijst");
    // The part before the dash shows in print only, where the cross table has a page of
    // its own.
    EXPECT_EQ(Page.Captions.at("matrix"), "Competitiestand \u2013 Kruistabel");
    EXPECT_EQ(Page.Headings2,
              (std::vector<std::string>{"Ranglijst", "Competitiestand \u2013 Kruistabel",
                                        "Nog te spelen", "Legenda"}));
    EXPECT_NE(Html.find("<meta charset=\"utf-8\" />"), std::string::npos);
    EXPECT_EQ(Html.find("url("), std::string::npos) << "nothing is fetched from elsewhere";
    EXPECT_NE(Html.find("@media print"), std::string::npos);
    EXPECT_NE(Html.find("position:sticky"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Leagues, PageTest, ::testing::ValuesIn(Pages),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ExportFolder, TitleIsTheDefaultOrTheOneGiven) {
    WriteLeague(NewRecord());
    ASSERT_EQ(RunExport({"--html", "a.html"}, Folder).Status, 0);
    ASSERT_EQ(
        RunExport({"--html", "b.html", "--title", "Tavenor <competitiestand> & week 7"}, Folder)
            .Status,
        0);
    const TPage plain = ReadPage(ReadFile(Path("a.html")));
    EXPECT_EQ(plain.Title, "Competitiestand");
    EXPECT_EQ(plain.Heading, "Competitiestand");
    const TPage titled = ReadPage(ReadFile(Path("b.html")));
    ASSERT_EQ(titled.Error, "");
    EXPECT_EQ(titled.Title, "Tavenor <competitiestand> & week 7");
    EXPECT_EQ(titled.Heading, "Tavenor <competitiestand> & week 7");
}

class CrossTableTest : public ExportFolder {
protected:
    TTable Matrix(const TLeagueRecord& record) {
        WriteLeague(record);
        const TRun run = RunExport({"--html", "standen.html"}, Folder);
        EXPECT_EQ(run.Status, 0) << run.Err;
        const TPage page = ReadPage(ReadFile(Path("standen.html")));
        EXPECT_EQ(page.Error, "");
        ToPlay = page.ToPlay;
        return page.Tables.count("matrix") ? page.Tables.at("matrix") : TTable{};
    }
    std::vector<std::string> ToPlay;
};

// Names with letters outside ASCII and with markup characters come back letter for
// letter from the cells, in the ranking and in the cross table.
TEST_F(CrossTableTest, NamesComeBackLetterForLetter) {
    const TTable matrix = Matrix(SpecialNames());
    ASSERT_EQ(matrix.size(), 2u + 4u); // players 1, 2, 3 and 5; player 4 has nothing
    const std::vector<std::pair<std::string, std::string>> rows = {{"1", "Chloë Ménard"},
                                                                   {"2", "A<b & \"c\" </td>"},
                                                                   {"3", "Frits € Visser"},
                                                                   {"5", "&amp; ']]>"}};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(matrix[k + 2][0], rows[k].first);
        EXPECT_EQ(matrix[k + 2][1], rows[k].second);
        EXPECT_EQ(matrix[0][2 + k], rows[k].first + " " + rows[k].second);
    }
}

// Row 0 of the matrix window holds "w" "w" "w" "z" "z" "z" per opponent; each row the
// player's own group "X", empty games not played, and the codes as stored.
TEST_F(CrossTableTest, CellsAreThoseOfTheMatrixWindow) {
    TLeagueRecord record = NewRecord();
    SetName(record, 2, "Twee");
    SetName(record, 3, "Drie");
    SetName(record, 5, "Vijf");
    SetName(record, 12, "Twaalf");
    Play(record, 2, 5, 1, Won);     // 2 beat 5 with White
    Play(record, 12, 3, 6, Drawn);  // a draw, game 6 for 12 and so game 3 for 3
    record.SetResult(5, 12, 2, 2);  // an odd code, shown as stored
    record.SetResult(5, 12, 3, -7); // and another
    const TTable matrix = Matrix(record);
    ASSERT_EQ(matrix.size(), 6u);
    const std::vector<std::string> games = {"w", "w", "w", "z", "z", "z"};
    std::vector<std::string> second{"Nr", "Naam"};
    for (int i = 0; i < 4; ++i) {
        second.insert(second.end(), games.begin(), games.end());
    }
    EXPECT_EQ(matrix[0], (std::vector<std::string>{"Nr", "Naam", "2 Twee", "3 Drie", "5 Vijf",
                                                   "12 Twaalf", "Ptn"}));
    // Row 1 of the heading has Nr, Naam and Ptn spanning both rows.
    EXPECT_EQ(matrix[1], std::vector<std::string>(second.begin() + 2, second.end()));
    const std::vector<std::string> X(6, "X");
    const std::vector<std::string> none(6, "");
    auto row = [](std::string nr, std::string name, std::vector<std::vector<std::string>> groups,
                  std::string points) {
        std::vector<std::string> cells{nr, name};
        for (const auto& group : groups) {
            cells.insert(cells.end(), group.begin(), group.end());
        }
        cells.push_back(points);
        return cells;
    };
    EXPECT_EQ(matrix[2], row("2", "Twee", {X, none, {"3", "", "", "", "", ""}, none}, "3"));
    EXPECT_EQ(matrix[3], row("3", "Drie", {none, X, none, {"", "", "1", "", "", ""}}, "1"));
    EXPECT_EQ(
        matrix[4],
        row("5", "Vijf", {{"", "", "", "0", "", ""}, none, X, {"", "2", "-7", "", "", ""}}, "0"));
    EXPECT_EQ(matrix[5], row("12", "Twaalf", {none, {"", "", "", "", "", "1"}, none, X}, "1"));
}

TEST_F(CrossTableTest, EmptyAndFullLeagues) {
    const TTable empty = Matrix(NewRecord());
    ASSERT_EQ(empty.size(), 1u) << "headings only";
    EXPECT_EQ(empty[0], (std::vector<std::string>{"Nr", "Naam", "Ptn"}));

    const TTable full = Matrix(FullLeague());
    ASSERT_EQ(full.size(), 17u);
    EXPECT_TRUE(ToPlay.empty());
    for (std::size_t r = 2; r < full.size(); ++r) {
        ASSERT_EQ(full[r].size(), 2u + 90u + 1u);
        const std::size_t player = r - 1;
        for (std::size_t c = 2; c < 92; ++c) {
            const bool own = (c - 2) / 6 + 1 == player;
            if (own) {
                EXPECT_EQ(full[r][c], "X");
            } else {
                EXPECT_TRUE(full[r][c] == "0" || full[r][c] == "1" || full[r][c] == "3")
                    << "row " << r << " column " << c << ": " << full[r][c];
            }
        }
    }
}

// Each pair with games neither side has a result for, with the colours.
TEST_F(CrossTableTest, GamesStillToPlayPerPair) {
    TLeagueRecord record = NewRecord();
    SetName(record, 1, "Anna");
    SetName(record, 2, "Bert");
    SetName(record, 3, "Chloë");
    for (int g = 1; g <= 6; ++g) {
        Play(record, 1, 3, g, Lost); // Anna and Chloë have played all six
    }
    Play(record, 1, 2, 1, Won); // Anna and Bert one with White for Anna
    Play(record, 2, 1, 5, Won); // and one with Black for Bert: White for Anna
    Play(record, 2, 3, 4, Drawn);
    record.SetResult(3, 2, 2, qordeclar::NotPlayed); // Chloë's side empty...
    record.SetResult(2, 3, 5, Won);                  // ...but Bert's not: played
    Matrix(record);
    EXPECT_EQ(ToPlay,
              (std::vector<std::string>{"Anna \u2013 Bert: Anna 1\u00D7 wit, Bert 3\u00D7 wit",
                                        "Bert \u2013 Chloë: Bert 3\u00D7 wit, Chloë 1\u00D7 wit"}));
}

struct RecentCase {
    const char* Name;
    std::function<TLeagueRecord()> League;
    const char* Played;
};

TLeagueRecord ThreePlayersTwoGames() {
    TLeagueRecord record = NewRecord();
    SetName(record, 1, "Anna");
    SetName(record, 2, "Bert");
    SetName(record, 3, "Chloë");
    Play(record, 1, 2, 1, Won);
    Play(record, 3, 1, 4, Drawn);
    return record;
}

const RecentCase Recent[] = {
    {"EmptyLeague", NewRecord, "Nog geen spelers"},
    {"TwoOfEighteen", ThreePlayersTwoGames, "2 van 18 partijen gespeeld"},
    {"FullLeague", FullLeague, "630 van 630 partijen gespeeld"},
};

class RecentTest : public ExportFolder, public ::testing::WithParamInterface<RecentCase> {};

// The league file's own time, in Dutch and local time, so the same file gives the same
// page; and how far the league has come.
TEST_P(RecentTest, PageSaysHowRecentAndHowFar) {
    WriteLeague(GetParam().League());
    SetModified(Path("qordata.dat"), TuesdayEvening);
    TCommand command = ExportCommand({"--html", "a.html"}, Folder);
    command.Environment = {DutchTime};
    ASSERT_EQ(RunCommand(command).Status, 0);
    const TPage page = ReadPage(ReadFile(Path("a.html")));
    ASSERT_EQ(page.Error, "");
    EXPECT_EQ(page.ById.at("bijgewerkt"), "Stand van dinsdag 3 juni 2025, 21:47");
    EXPECT_EQ(page.ById.at("gespeeld"), GetParam().Played);
    EXPECT_NE(ReadFile(Path("a.html")).find("<time datetime=\"2025-06-03T21:47:05+02:00\">"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Leagues, RecentTest, ::testing::ValuesIn(Recent),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CrossTableTest, EmptyLeagueHasNoPlayersRatherThanAllPlayed) {
    Matrix(NewRecord());
    const std::string html = ReadFile(Path("standen.html"));
    EXPECT_EQ(html.find("Alle partijen zijn gespeeld"), std::string::npos);
    EXPECT_NE(html.find("<h2 id=\"kop-te-spelen\">Nog te spelen</h2>\n<p>Nog geen spelers.</p>"),
              std::string::npos);
}

// A player with games but no name goes by his number in every table and list.
TEST_F(CrossTableTest, PlayerWithoutANameIsSpelerN) {
    TLeagueRecord record = NewRecord();
    SetName(record, 1, "Anna");
    Play(record, 1, 4, 1, Lost);
    const TTable matrix = Matrix(record);
    ASSERT_EQ(matrix.size(), 4u);
    EXPECT_EQ(matrix[0][3], "4 speler 4");
    EXPECT_EQ(matrix[3][1], "speler 4");
    const TPage page = ReadPage(ReadFile(Path("standen.html")));
    EXPECT_EQ(page.Tables.at("ranglijst")[1][1], "speler 4");
    EXPECT_EQ(ToPlay.at(0), "Anna \u2013 speler 4: Anna 2\u00D7 wit, speler 4 3\u00D7 wit");
}

TEST_F(ExportFolder, LegendExplainsEveryAbbreviation) {
    WriteLeague(FullLeague());
    ASSERT_EQ(RunExport({"--html", "a.html"}, Folder).Status, 0);
    const std::string legend = ReadPage(ReadFile(Path("a.html"))).ById.at("kop-legenda");
    EXPECT_EQ(legend, "Legenda");
    const std::string html = ReadFile(Path("a.html"));
    for (const char* term : {"<dt>Nr</dt>", "<dt>Aant</dt>", "<dt>Wit, Zwart</dt>",
                             "<dt>Gew, Rem, Verl</dt>", "<dt>Ptn</dt>", "<dt>Gemiddeld</dt>",
                             "<dt>w, z</dt>", "<dt>3, 1, 0</dt>", "<dt>X</dt>", "duizendsten"}) {
        EXPECT_NE(html.find(term), std::string::npos) << term;
    }
}

// For a site's own template: the body only, and a stylesheet linked instead of the
// page's own; the ids stay.
TEST_F(ExportFolder, FragmentAndStylesheet) {
    WriteLeague(FullLeague());
    ASSERT_EQ(RunExport({"--html", "deel.html", "--fragment"}, Folder).Status, 0);
    ASSERT_EQ(
        RunExport({"--html", "los.html", "--stylesheet", "/css/club.css?v=1&x=2"}, Folder).Status,
        0);
    const std::string fragment = ReadFile(Path("deel.html"));
    EXPECT_EQ(fragment.rfind("<div id=\"velkor-stand\" class=\"velkor-stand\">\n<h1>", 0), 0u)
        << fragment.substr(0, 200);
    for (const char* absent : {"<html", "<head", "<body", "<style", "<!DOCTYPE"}) {
        EXPECT_EQ(fragment.find(absent), std::string::npos) << absent;
    }
    const TPage part = ReadPage(fragment);
    ASSERT_EQ(part.Error, "");
    EXPECT_EQ(part.Tables.at("ranglijst").size(), 16u);
    const std::string linked = ReadFile(Path("los.html"));
    EXPECT_EQ(linked.find("<style"), std::string::npos);
    EXPECT_NE(linked.find("<link rel=\"stylesheet\" href=\"/css/club.css?v=1&amp;x=2\" />"),
              std::string::npos);
    std::string report;
    EXPECT_EQ(Tidy(Path("los.html"), report), 0) << report;
}

} // namespace
} // namespace exporttest
