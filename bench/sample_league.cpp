// SPDX-License-Identifier: GPL-3.0-or-later
// The full league of the GUI benchmarks; see sample_league.h.
#include "sample_league.h"

#include "Leagues.h"
#include "WholeFile.h"

#include "qordeclar.h"

using namespace qordeclar;

bool WriteSampleLeague(const std::string& folder) {
    const TLeagueRecord league = FullLeagueOfNamedPlayers();
    const auto& image = league.image();
    return WriteWholeFile(folder + "/" + DataFileName, TBytes(image.begin(), image.end()));
}
