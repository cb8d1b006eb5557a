// SPDX-License-Identifier: GPL-3.0-or-later
// The six operations on the data file "qordata.dat" in the league folder, the working
// directory: open, load, save, close, and the two resets of the record that save at once.
#pragma once

#include "ioerror.h"
#include "storagestate.h"

namespace qordeclar {

struct TLeague;

inline constexpr const char* DataFileName = "qordata.dat";

// Each raises EIOError on failure.
// Opens "qordata.dat" in the working directory; creates a new league there when there is
// no such file.
void OpenDataFile(TLeague& league);
// Replaces the record with the file's image; a failed or short read leaves it unchanged.
void LoadRecord(TLeague& league);
// Replaces the file with the record's image so that a failure or a crash leaves the old
// file whole; does nothing while no league is held.
void SaveRecord(TLeague& league);
// Closes DataFile; 103 when it is not open while a league is held.
void CloseDataFile(TLeague& league);
// Empties every name's length byte, sets every result to NotPlayed, holds the league
// as new and saves.
void InitialiseRecord(TLeague& league);
// Sets every result to NotPlayed, leaves the names, and saves.
void ClearResults(TLeague& league);

} // namespace qordeclar
