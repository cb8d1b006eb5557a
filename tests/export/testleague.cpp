// SPDX-License-Identifier: GPL-3.0-or-later
// Building league records for the tests, and the scratch folder.
#include "testleague.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "Leagues.h"

#include <QString>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>

namespace exporttest {

using namespace qordeclar;

namespace {

// Wins, draws and losses that give each average text of the league tests.
const std::map<std::string, std::array<int, 3>> RecordFor = {
    {"3000", {1, 0, 0}}, {"2250", {3, 0, 1}}, {"2000", {2, 0, 1}}, {"1750", {2, 1, 1}},
    {"1666", {1, 2, 0}}, {"1500", {1, 0, 1}}, {"1250", {1, 2, 1}}, {"1000", {0, 1, 0}},
    {"750", {0, 3, 1}},  {"500", {0, 1, 1}},  {"250", {0, 1, 3}},  {"0", {0, 0, 1}},
};

} // namespace

TLeagueRecord NewRecord() {
    return NothingPlayed();
}

// Players count from 1. The name is decoded from UTF-8 to code points first, because the record
// takes it in Windows-1252.
void SetName(TLeagueRecord& record, int p, const std::string& utf8) {
    record.SetName(p, UnicodeToWin1252(QString::fromStdString(utf8).toStdU32String()));
}

// FullLeague plays each pair once and the ranking test still counts 84 games for every player, so
// Store must enter a game for both players; GiveRecord, by contrast, fills in one side.
void Play(TLeagueRecord& record, int p, int o, int g, ResultCode code) {
    Store(record, {p, o, g, code});
}

// Fills p's own results with the wins, then the draws, then the losses, opponent by opponent, and
// leaves the opponents' figures alone. For player 1 with 33 wins and a draw, opponents 2 to 6 take
// 30 wins, and opponent 7 gets three wins and the draw as game 4. There is room for 14 times 6
// games; codes beyond 84 are dropped. The counts must not be negative.
void GiveRecord(TLeagueRecord& record, int p, int won, int drawn, int lost) {
    std::vector<ResultCode> codes(static_cast<std::size_t>(won), Won);
    codes.insert(codes.end(), static_cast<std::size_t>(drawn), Drawn);
    codes.insert(codes.end(), static_cast<std::size_t>(lost), Lost);
    std::size_t next = 0;
    for (int o = 1; o <= MaxPlayers && next < codes.size(); ++o) {
        for (int g = 1; g <= GamesPerPair && o != p && next < codes.size(); ++g) {
            record.SetResult(p, o, g, codes[next++]);
        }
    }
}

// The players' figures are independent and need not agree with each other: with fifteen times
// "1000" each player has one draw of his own. An empty average gives a name without games, and one
// that RecordFor lacks makes at() throw.
TLeagueRecord AveragesLeague(const std::vector<std::string>& averages) {
    TLeagueRecord record = NewRecord();
    for (int p = 1; p <= static_cast<int>(averages.size()); ++p) {
        SetName(record, p, "Speler " + std::to_string(p));
        const std::string& average = averages[static_cast<std::size_t>(p - 1)];
        if (average.empty()) {
            continue;
        }
        const auto& [won, drawn, lost] = RecordFor.at(average);
        GiveRecord(record, p, won, drawn, lost);
    }
    return record;
}

TLeagueRecord FullLeague() {
    static const char* const names[] = {
        "Anna de Vries", "Chloë Bakker",  "José Smit",    "Frits € Visser", "Dirk <&\" Test",
        "Ingrid Bos",    "Jan de Boer",   "Karel Dekker", "Lotte Meijer",   "Marc van Dijk",
        "Nina Peters",   "Otto Hendriks", "Ömer Yilmaz",  "Petra Kok",      "Zoë Mulder"};
    TLeagueRecord record = NewRecord();
    for (int p = 1; p <= MaxPlayers; ++p) {
        SetName(record, p, names[p - 1]);
        for (int o = p + 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                const ResultCode codes[] = {Won, Drawn, Lost};
                // The index moves on by one with each game, so six games give every pair two wins,
                // two draws and two losses, starting at a place that depends on the pair. For p 1,
                // o 2, g 1 it is 14 % 3 = 2, Lost. All players thus end level, with 28 of each and
                // an average of 1333.
                Play(record, p, o, g, codes[(p * 7 + o * 3 + g) % 3]);
            }
        }
    }
    return record;
}

std::string Bytes(const TLeagueRecord& record) {
    return std::string(record.image().begin(), record.image().end());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    if (!WriteWholeFile(path, TBytes(bytes.begin(), bytes.end()))) {
        throw std::runtime_error("cannot write " + path);
    }
}

// A file that cannot be read gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    const std::optional<TBytes> content = ReadWholeFile(path);
    return content ? std::string(content->begin(), content->end()) : std::string();
}

void SetModified(const std::string& path, long seconds) {
    // Access and modification time are both set, in whole seconds since the epoch.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        throw std::runtime_error("cannot set the time of " + path);
    }
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The directory iterator gives no fixed order, so the names are sorted to be comparable with a
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

void ExportFolder::SetUp() {
    Scratch = std::make_unique<TTemporaryFolder>("velkor-export-test");
    // A fatal failure here makes GoogleTest skip the test body, so no case runs without its
    // folder.
    ASSERT_TRUE(Scratch->Valid());
    Folder = Scratch->Path();
    // Other users' runs of the program (the unprivileged cases) must reach the folder.
    std::filesystem::permissions(Folder, std::filesystem::perms::all);
}

// The folder goes with everything in it, folders a case made unwritable included.
void ExportFolder::TearDown() {
    Scratch.reset();
}

void ExportFolder::WriteLeague(const TLeagueRecord& record) {
    WriteFile(Path("qordata.dat"), Bytes(record));
}

} // namespace exporttest
