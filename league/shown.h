// SPDX-License-Identifier: GPL-3.0-or-later
// What the ranking and the cross table show, the same in velkor's windows and in every
// output of velkor-export: the ranking's column headings, the games' headings, a player's
// own cells, the results' texts and the name a player without one goes by.
#pragma once

#include "qordeclar.h"

#include <string>

namespace qordeclar {

// Over the ranking's columns, from the place to the average.
inline constexpr const char* RankingHeadings[] = {"Nr",  "Naam", "Aant", "Wit", "Zwart",
                                                  "Gew", "Rem",  "Verl", "Ptn", "Gemiddeld"};

// "w" over the three games with White, "z" over the three with Black.
const char* GameHeading(int game);

// The cells of the cross table where a player would meet himself.
inline constexpr const char* OwnGroupCell = "X";

// A result as the cross table and the player view show it: nothing for a game not
// played, otherwise the code's decimal text, a code velkor does not know included.
std::string ResultCodeText(ResultCode code);

// What a player without a name goes by where a name is needed: "speler 7".
std::string UnnamedPlayer(int player);

} // namespace qordeclar
