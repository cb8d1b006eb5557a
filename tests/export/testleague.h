// SPDX-License-Identifier: GPL-3.0-or-later
// League files made by the tests: records built game by game, written as the 5,792
// bytes velkor keeps, and a scratch folder per test to hold them and the outputs.
#pragma once

#include "LeagueFolder.h"
#include "TemporaryFolder.h"
#include "qordeclar.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace exporttest {

using qordeclar::ResultCode;
using qordeclar::TLeagueRecord;

// Fifteen empty names and every game not played, as velkor starts a league.
TLeagueRecord NewRecord();
// Stores a UTF-8 name as the Windows-1252 bytes velkor keeps.
void SetName(TLeagueRecord& record, int p, const std::string& utf8);
// A result from both sides, as velkor's result entry stores it: `code` for p in game g,
// its mirror for o.
void Play(TLeagueRecord& record, int p, int o, int g, ResultCode code);
// Player p's own side only: `won` wins, then `drawn` draws, then `lost` losses in his
// games against the others in turn. Standings read only that side, so each player's
// figures can be chosen freely.
void GiveRecord(TLeagueRecord& record, int p, int won, int drawn, int lost);
// Player k (1 to 15) gets a record whose average is the k-th text; "" gives no game.
// Player k is named "Speler k".
TLeagueRecord AveragesLeague(const std::vector<std::string>& averages);
// Fifteen named players, letters outside ASCII among them, every game played.
TLeagueRecord FullLeague();

std::string Bytes(const TLeagueRecord& record);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
using leaguetest::Exists;
// A time zone with Dutch summer time that needs no time zone database, and a league file
// time in it: Tuesday 3 June 2025, 21:47:05 local time.
inline constexpr const char* DutchTime = "TZ=CET-1CEST,M3.5.0,M10.5.0/3";
inline constexpr long TuesdayEvening = 1748980025;
// Sets the modification time of `path`.
void SetModified(const std::string& path, long seconds);

// The names in `folder`, hidden ones included, in order.
std::vector<std::string> FolderEntries(const std::string& folder);

// A fresh temporary folder per test, removed afterwards.
class ExportFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Path(const std::string& name) const { return Folder + "/" + name; }
    // Writes `record` as "qordata.dat" in the folder.
    void WriteLeague(const TLeagueRecord& record);

    std::string Folder;

private:
    std::unique_ptr<TTemporaryFolder> Scratch;
};

} // namespace exporttest
