// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON document: the players shown with their numbers and exact names, every game
// from each player's side with colour and result, the ranking rows; safe to put inside
// a page's script.
#include "exportrun.h"
#include "readback.h"
#include "testleague.h"

#include <QJsonArray>
#include <QJsonObject>

namespace exporttest {
namespace {

using qordeclar::Drawn;
using qordeclar::NotPlayed;
using qordeclar::Won;

class JsonTest : public ExportFolder {
protected:
    void SetUp() override {
        ExportFolder::SetUp();
        TLeagueRecord record = NewRecord();
        SetName(record, 1, "Anna <b>&amp;</b>");
        SetName(record, 2, "Tab\there"); // a control character, kept exactly here only
        SetName(record, 3, "Chloë, without games");
        Play(record, 1, 2, 1, Won);
        Play(record, 5, 1, 6, Drawn); // player 5 has no name but games
        record.SetResult(2, 5, 2, 2); // a code velkor does not write
        WriteLeague(record);
        const TRun run = RunExport({"--json", "a.json", "--html", "a.html"}, Folder);
        ASSERT_EQ(run.Status, 0) << run.Err;
        Raw = ReadFile(Path("a.json"));
        std::string error;
        Document = ReadJson(Raw, error).object();
        ASSERT_EQ(error, "");
    }
    std::string Raw;
    QJsonObject Document;
};

TEST_F(JsonTest, PlayersByNumberWithExactNames) {
    const QJsonArray players = Document["players"].toArray();
    ASSERT_EQ(players.size(), 4); // player 4 has neither a name nor a game
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "Anna <b>&amp;</b>"}, {2, "Tab\there"}, {3, "Chloë, without games"}, {5, ""}};
    for (int k = 0; k < 4; ++k) {
        const QJsonObject player = players[k].toObject();
        EXPECT_EQ(player["number"].toInt(), expected[k].first);
        EXPECT_EQ(player["name"].toString().toStdString(), expected[k].second);
        EXPECT_EQ(player["games"].toArray().size(), 3 * 6) << "six games against each other";
    }
    EXPECT_EQ(players[0].toObject()["points"].toInt(), 4); // a win and a draw
    EXPECT_EQ(players[2].toObject()["points"].toInt(), 0);
}

TEST_F(JsonTest, EveryGameWithColourAndResult) {
    const QJsonArray games = Document["players"].toArray()[1].toObject()["games"].toArray();
    // Player 2 against 1, 3 and 5 in turn, games 1 to 6 each.
    const QJsonObject lost = games[3].toObject();
    EXPECT_EQ(lost["opponent"].toInt(), 1);
    EXPECT_EQ(lost["game"].toInt(), 4);
    EXPECT_EQ(lost["colour"].toString(), "black");
    EXPECT_EQ(lost["result"].toString(), "lost");
    EXPECT_EQ(lost["code"].toInt(), 0);
    const QJsonObject open = games[6].toObject();
    EXPECT_EQ(open["opponent"].toInt(), 3);
    EXPECT_EQ(open["game"].toInt(), 1);
    EXPECT_EQ(open["colour"].toString(), "white");
    EXPECT_EQ(open["result"].toString(), "not played");
    EXPECT_EQ(open["code"].toInt(), NotPlayed);
    const QJsonObject odd = games[13].toObject();
    EXPECT_EQ(odd["opponent"].toInt(), 5);
    EXPECT_EQ(odd["game"].toInt(), 2);
    EXPECT_EQ(odd["result"].toString(), "unknown");
    EXPECT_EQ(odd["code"].toInt(), 2);
}

TEST_F(JsonTest, RankingRowsAndScriptSafety) {
    const QJsonArray ranking = Document["ranking"].toArray();
    ASSERT_EQ(ranking.size(), 3); // players 1, 5 and 2 have counted games
    EXPECT_EQ(ranking[0].toObject()["number"].toInt(), 1);
    EXPECT_EQ(ranking[0].toObject()["average"].toInt(), 2000);
    EXPECT_EQ(ranking[1].toObject()["number"].toInt(), 5);
    EXPECT_EQ(ranking[2].toObject()["number"].toInt(), 2);
    EXPECT_EQ(ranking[2].toObject()["name"].toString().toStdString(), "Tab\there");
    EXPECT_EQ(Raw.find_first_of("<>&\t"), std::string::npos)
        << "markup characters and controls are escaped";
}

// The pages cannot show a control character: there it is the replacement character.
TEST_F(JsonTest, PageShowsAReplacementForAControlCharacter) {
    const TPage page = ReadPage(ReadFile(Path("a.html")));
    ASSERT_EQ(page.Error, "");
    EXPECT_EQ(page.Tables.at("matrix")[3][1], "Tab\uFFFDhere");
}

// For programs: the shape's version, when and how far, and the pairs still to play, all
// within the schema the package ships.
TEST_F(JsonTest, FormatTimeCountsAndGamesToPlayWithinTheSchema) {
    EXPECT_EQ(SchemaViolations(Path("a.json")), "");
    EXPECT_EQ(Document["format"].toInt(), 1);
    // Players 1, 2, 3 and 5: six pairs of six games, three of them played.
    const QJsonObject games = Document["games"].toObject();
    EXPECT_EQ(games["total"].toInt(), 36);
    EXPECT_EQ(games["played"].toInt(), 3);
    EXPECT_EQ(games["toPlay"].toInt(), 33);
    const QJsonArray toPlay = Document["toPlay"].toArray();
    ASSERT_EQ(toPlay.size(), 6);
    const QJsonObject first = toPlay[0].toObject();
    EXPECT_EQ(first["first"].toInt(), 1);
    EXPECT_EQ(first["second"].toInt(), 2);
    EXPECT_EQ(first["firstWhite"].toInt(), 2); // game 1 played by Anna with White
    EXPECT_EQ(first["secondWhite"].toInt(), 3);
}

TEST_F(ExportFolder, JsonTimeIsTheLeagueFilesInIso8601) {
    WriteLeague(NewRecord());
    SetModified(Path("qordata.dat"), TuesdayEvening);
    TCommand command = ExportCommand({"--json", "a.json"}, Folder);
    command.Environment = {DutchTime};
    ASSERT_EQ(RunCommand(command).Status, 0);
    std::string error;
    const QJsonObject document = ReadJson(ReadFile(Path("a.json")), error).object();
    EXPECT_EQ(document["updated"].toString().toStdString(), "2025-06-03T21:47:05+02:00");
    EXPECT_EQ(document["games"].toObject()["total"].toInt(), 0);
    EXPECT_EQ(SchemaViolations(Path("a.json")), "");
}

} // namespace
} // namespace exporttest
