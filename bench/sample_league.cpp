// SPDX-License-Identifier: GPL-3.0-or-later
// The full league of the GUI benchmarks; see sample_league.h.
#include "sample_league.h"

#include "Leagues.h"
#include "WholeFile.h"

#include "qordeclar.h"

using namespace qordeclar;

bool WriteSampleLeague(const std::string& folder) {
    const TLeagueRecord league =
        LeagueOf({"Anna de Vries", "Bram Jansen", "Chantal Bakker", "Dirk Visser", "Els Smit",
                  "Frans Meijer", "Greet de Boer", "Hans Mulder", "Ingrid de Jong", "Jan Bos",
                  "Karin Vos", "Luuk Peters", "Marja Hendriks", "Niels van Dijk", "Olga Dekker"},
                 ScatteredGames(MaxPlayers, {Won, Drawn, Lost}, 1));
    const auto& image = league.image();
    return WriteWholeFile(folder + "/" + DataFileName, TBytes(image.begin(), image.end()));
}
