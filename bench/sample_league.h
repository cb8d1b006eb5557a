// SPDX-License-Identifier: GPL-3.0-or-later
// The league file of the GUI benchmarks: FullLeagueOfNamedPlayers (Leagues.h), fifteen
// named players and every game played, so that every fill writes every cell.
#pragma once

#include <string>

// Writes the league file "qordata.dat" into `folder`; false when it cannot.
bool WriteSampleLeague(const std::string& folder);
