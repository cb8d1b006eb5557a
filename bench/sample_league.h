// SPDX-License-Identifier: GPL-3.0-or-later
// A full league for the GUI benchmarks: fifteen named players and every game played,
// each stored from both sides, so that every fill writes every cell.
#pragma once

#include <string>

// Writes the league file "qordata.dat" into `folder`; false when it cannot.
bool WriteSampleLeague(const std::string& folder);
