// SPDX-License-Identifier: GPL-3.0-or-later
// The kept versions of the league: the backups and seasons in qordata-backups beside
// "qordata.dat" and in the user's own state folder, each read once and never written;
// what each differs in from the league of now; its ranking; and putting one back through
// the ordinary save.
#pragma once

#include "qordeclar.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qordeclar::versions {

enum class EVersionKind { Backup, Season };

struct TVersion {
    std::string Name; // the file's name in its folder
    EVersionKind Kind = EVersionKind::Backup;
    // Kept in the user's own $XDG_STATE_HOME/velkor/backups/... rather than beside the
    // league, because the league's folder took no file.
    bool InStateFolder = false;
    // When the save that wrote this version happened: the file's modification time, in
    // seconds since 1970 (UTC) and nanoseconds; 0 when the file was gone.
    std::int64_t SavedSeconds = 0;
    std::int32_t SavedNanoseconds = 0;
    // False for a file that is no league (short, not a regular file, removed meanwhile,
    // a link another user may have made): Problem says why, and it cannot be restored.
    bool Readable = false;
    std::string Problem;
    TLeagueRecord LeagueRecord;
};

// Every kept version of the league in the working folder, newest first. The names:
// qordata-NNNNNNNN-YYYYMMDD-HHMMSS.dat with the save's sequence number, and from before
// there was one qordata-YYYYMMDD-HHMMSS.dat and qordata-YYYYMMDD-HHMMSS-N.dat (N from 2);
// seasons seizoen-tot-YYYYMMDD.dat and seizoen-tot-YYYYMMDD-N.dat. Each folder's backups
// come in their save order (the sequence first; the names without one before all that
// have one, by their time and suffix), merged with the seasons and the other folder's
// versions by the time of their save.
std::vector<TVersion> ListVersions();

// What `version` differs in from `now`, as the list says it: "12 uitslagen minder",
// "1 uitslag meer", "3 uitslagen anders", then "naam van speler 4 anders" for each name.
// A game counts as one result, whichever of its two sides holds it.
std::vector<std::string> Differences(const TLeagueRecord& version, const TLeagueRecord& now);
// Up to three differences joined by commas, then "en N meer" for the rest; "gelijk aan
// nu" when there is none.
std::string DifferenceText(const TLeagueRecord& version, const TLeagueRecord& now);

// The ranking of a version as "Berekenen" computes it, on a league of its own.
TRankingTable RankingOf(const TLeagueRecord& record);

// Puts `record` back as the league: first what was typed since the last save is saved,
// so that it is kept as a version too, then `record` is saved through SaveRecord, which
// keeps the league of now as a backup. The windows then show it as after an activation.
void RestoreVersion(TLeague& league, const TLeagueRecord& record);

} // namespace qordeclar::versions
