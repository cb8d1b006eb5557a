// SPDX-License-Identifier: GPL-3.0-or-later
// The one ending of a run. The program may end by its close box, by "Bewaar + stop", by a
// signal (logout, shutdown, kill, the terminal closing, Ctrl+C), at the end of the desktop
// session or when its display goes away. Whichever comes first saves and ends the run;
// the later ones find it ended and add nothing, so a league is never written twice at
// the end, nor written after the user chose to end without saving.
#pragma once

#include <cstdio>
#include <exception>

namespace qordeclar {

struct TLeague;

// Saves, closes the data file and ends the run, as closing the main window does. Raises
// the save's EIOError with the run still going, so the user can make room and try again.
// Does nothing once the run has ended.
void SaveAndEnd(TLeague& league);

// Ends the run without saving: the file keeps what was last saved.
void EndWithoutSaving(TLeague& league);

enum class TOutsideEnd { AlreadyEnded, Saved, SaveFailed };

// An ending that nobody can answer a box for: saves, closes and ends the run; a save that
// fails leaves the file as it was, still ends the run, and is reported on `errors` as
// "PROGRAM: ...: MESSAGE.".
TOutsideEnd EndFromOutside(TLeague& league, std::FILE* errors = stderr);

// Says on `errors` that the league could not be saved, and why: "PROGRAM: ...: MESSAGE.".
void ReportNotSaved(const std::exception& error, std::FILE* errors = stderr);

} // namespace qordeclar
