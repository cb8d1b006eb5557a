// SPDX-License-Identifier: GPL-3.0-or-later
// Any league file velkor loads, whatever its bytes, gives a valid page, CSV files Python
// reads and a JSON document that parses, all telling the same players and ranking: names
// of every byte value and length, codes of every kind, mismatched pairs.
#include "exportrun.h"
#include "readback.h"
#include "testleague.h"

#include <QJsonArray>
#include <QJsonObject>
#include <random>

namespace exporttest {
namespace {

constexpr int Leagues = 60;

// Names of random bytes and lengths (length bytes above 25 included), codes mostly the
// four velkor writes and now and then any value, each side set on its own.
std::string RandomLeague(unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(qordeclar::RecordSize, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    TLeagueRecord record;
    std::copy(bytes.begin(), bytes.end(), record.image().begin());
    const qordeclar::ResultCode usual[] = {0, 1, 3, 9, 9, 9};
    for (int p = 1; p <= qordeclar::MaxPlayers; ++p) {
        if (random() % 4 == 0) {
            record.image()[(p - 1) * TLeagueRecord::NameSlotSize] = 0;
        }
        for (int o = 1; o <= qordeclar::MaxPlayers; ++o) {
            for (int g = 1; g <= qordeclar::GamesPerPair; ++g) {
                const bool odd = random() % 50 == 0;
                record.SetResult(p, o, g,
                                 odd ? static_cast<qordeclar::ResultCode>(random())
                                     : usual[random() % std::size(usual)]);
            }
        }
    }
    return Bytes(record);
}

TEST_F(ExportFolder, EveryLoadableFileGivesOutputsThatReadBack) {
    for (unsigned seed = 1; seed <= Leagues; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        WriteFile(Path("qordata.dat"), RandomLeague(seed));
        const TRun run = RunExport({"--html", "a.html", "--csv", ".", "--json", "a.json"}, Folder);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_LE(run.ErrLines().size(), 1u) << run.Err;

        std::string report;
        EXPECT_EQ(Tidy(Path("a.html"), report), 0) << report;
        const TPage page = ReadPage(ReadFile(Path("a.html")));
        ASSERT_EQ(page.Error, "");
        std::string error;
        const QJsonObject json = ReadJson(ReadFile(Path("a.json")), error).object();
        ASSERT_EQ(error, "");
        EXPECT_EQ(SchemaViolations(Path("a.json")), "");
        const QJsonArray players = json["players"].toArray();
        const QJsonArray ranking = json["ranking"].toArray();

        const TTable matrix = ReadCsv(Path("matrix.csv"), ';');
        const TTable rankingCsv = ReadCsv(Path("ranking.csv"), ';');
        ASSERT_EQ(matrix.size(), 2u + static_cast<std::size_t>(players.size()));
        ASSERT_EQ(rankingCsv.size(), 1u + static_cast<std::size_t>(ranking.size()));
        ASSERT_EQ(page.Tables.at("ranglijst").size(), rankingCsv.size());
        const std::size_t rows =
            players.isEmpty() ? 1u : 2u + static_cast<std::size_t>(players.size());
        ASSERT_EQ(page.Tables.at("matrix").size(), rows);
        for (int k = 0; k < players.size(); ++k) {
            const std::size_t row = 2u + static_cast<std::size_t>(k);
            const std::string number = std::to_string(players[k].toObject()["number"].toInt());
            EXPECT_EQ(matrix[row][0], number);
            EXPECT_EQ(page.Tables.at("matrix")[row][0], number);
            EXPECT_EQ(matrix[row].size(), 3u + 6u * static_cast<std::size_t>(players.size()));
        }
        for (int k = 0; k < ranking.size(); ++k) {
            const QJsonObject row = ranking[k].toObject();
            const auto& csvRow = rankingCsv[static_cast<std::size_t>(k) + 1];
            EXPECT_EQ(csvRow[0], std::to_string(k + 1));
            EXPECT_EQ(csvRow[9], std::to_string(row["average"].toInt()));
            EXPECT_EQ(page.Tables.at("ranglijst")[static_cast<std::size_t>(k) + 1][9], csvRow[9]);
        }
    }
}

} // namespace
} // namespace exporttest
