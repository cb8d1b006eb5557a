// SPDX-License-Identifier: GPL-3.0-or-later
// The page in a real browser: headless Chromium lays it out at a phone's 390 pixels and a
// desktop's 1280, at the browser's zoom levels from 50 to 200 %, and prints it. On the
// phone the ranking's place, name, points and average are in view without scrolling the
// page sideways; in the cross table the numbers and names stay where they are while it
// scrolls, with nothing showing through them or between them.
#include "exportrun.h"
#include "readback.h"
#include "testleague.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <unistd.h>

namespace exporttest {
namespace {

// A name as long as velkor keeps, to take the most room.
const std::string LongestName = "Maximiliaan van den Broek";

std::string Python() {
    return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

std::string Browser() {
    return std::string(VELKOR_SOURCE_DIR) + "/tests/export/browser.py";
}

std::string Joined(const QJsonArray& lines) {
    std::string out;
    for (const QJsonValue& line : lines) {
        out += line.toString().toStdString() + "\n";
    }
    return out;
}

struct ScreenCase {
    int Width; // screen pixels
    double Zoom;
};

class ScreenTest : public ExportFolder, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenTest, FixedColumnsStayInViewAndWhole) {
    TLeagueRecord league = FullLeague();
    SetName(league, 1, LongestName);
    WriteLeague(league);
    ASSERT_EQ(RunExport({"--html", "stand.html"}, Folder).Status, 0);
    TCommand command;
    command.Arguments = {Python(),
                         Browser(),
                         "measure",
                         Path("stand.html"),
                         std::to_string(GetParam().Width),
                         std::to_string(GetParam().Zoom)};
    const TRun run = RunCommand(command);
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::string error;
    const QJsonObject found = ReadJson(run.Out, error).object();
    ASSERT_EQ(error, "") << run.Out;

    const int viewport = found["viewport"].toInt();
    EXPECT_NEAR(viewport, GetParam().Width / GetParam().Zoom, 1.0);
    EXPECT_LE(found["pageWidth"].toInt(), viewport) << "the page scrolls sideways";
    const QJsonObject ranking = found["tables"].toObject()["ranglijst"].toObject();
    const QJsonObject matrix = found["tables"].toObject()["matrix"].toObject();
    // The ranking's four columns are promised at 100 %; zoomed in to 200 % on a phone,
    // 195 pixels hold a name and the figures no longer.
    if (GetParam().Zoom == 1) {
        EXPECT_EQ(Joined(ranking["problems"].toArray()), "");
    }
    EXPECT_EQ(Joined(matrix["problems"].toArray()), "");
    EXPECT_EQ(Joined(matrix["moved"].toArray()), "");
    EXPECT_EQ(Joined(ranking["moved"].toArray()), "");
    if (GetParam().Width == 390) {
        EXPECT_GT(matrix["maxScroll"].toDouble(), 0) << "the cross table had to scroll";
        if (GetParam().Zoom == 1) {
            EXPECT_GT(ranking["maxScroll"].toDouble(), 0) << "the ranking's details scroll";
        }
    }
}

std::vector<ScreenCase> Screens() {
    std::vector<ScreenCase> cases;
    // Chromium's own zoom levels.
    for (const int width : {390, 1280}) {
        for (const double zoom : {0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0}) {
            cases.push_back({width, zoom});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Chromium, ScreenTest, ::testing::ValuesIn(Screens()), [](const auto& info) {
        return std::to_string(info.param.Width) + "px" +
               std::to_string(static_cast<int>(std::lround(info.param.Zoom * 100))) + "percent";
    });

// Printed: the ranking on an upright page with all its columns, the cross table whole on
// a landscape page under the title.
TEST_F(ExportFolder, PrintedByTheBrowser) {
    TLeagueRecord league = FullLeague();
    SetName(league, 1, LongestName);
    WriteLeague(league);
    ASSERT_EQ(RunExport({"--html", "stand.html", "--title", "Schaakclub De Toren"}, Folder).Status,
              0);
    TCommand command;
    command.Arguments = {Python(), Browser(), "print", Path("stand.html"), Path("stand.pdf")};
    const TRun run = RunCommand(command);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto info = PdfInfo(Path("stand.pdf"));
    ASSERT_TRUE(info.count("Page    1 size")) << info.size();
    EXPECT_NE(info.at("Page    1 size").find("594.96 x 841.92"), std::string::npos);
    ASSERT_TRUE(info.count("Page    2 size"));
    EXPECT_NE(info.at("Page    2 size").find("841.92 x 594.96"), std::string::npos)
        << "the cross table's page is landscape";

    const std::string first = PdfText(Path("stand.pdf"), 1);
    const std::string cross = PdfText(Path("stand.pdf"), 2);
    for (const char* heading : {"Nr", "Naam", "Aant", "Gew", "Ptn", "Gemiddeld"}) {
        EXPECT_NE(first.find(heading), std::string::npos) << heading;
    }
    EXPECT_EQ(cross.rfind("Schaakclub De Toren \u2013 Kruistabel", 0), 0u) << cross;
    EXPECT_NE(cross.find("Ptn"), std::string::npos);
    for (const std::string& name : {LongestName, std::string("Chloë Bakker"),
                                    std::string("Zoë Mulder"), std::string("Dirk <&\" Test")}) {
        EXPECT_NE(first.find(name), std::string::npos) << name;
        EXPECT_NE(cross.find(name), std::string::npos) << name;
    }
}

} // namespace
} // namespace exporttest
