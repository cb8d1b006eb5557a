// SPDX-License-Identifier: GPL-3.0-or-later
// One program at a time per league: the lock on the league folder, held for the run.
#pragma once

namespace qordeclar {

struct TLeague;

// Takes the lock on the league folder, the working directory, for the run, whether
// "qordata.dat" is there yet or not and whatever later takes its place. Held when this
// program has it; HeldElsewhere when another program holds it, in which case nothing was
// read or written; Unavailable where the file system or the folder takes no lock, and the
// program goes on without one.
enum class ELeagueLock { Held, HeldElsewhere, Unavailable };
ELeagueLock LockLeague(TLeague& league);
// The error box text for a league that another program holds.
inline constexpr const char* LeagueHeldElsewhereMessage =
    "Deze competitie is al geopend in een ander venster";

} // namespace qordeclar
