// SPDX-License-Identifier: GPL-3.0-or-later
// The texts the ranking and the cross table show in both programs.
#include "shown.h"

namespace qordeclar {

const char* GameHeading(int game) {
    return game <= 3 ? "w" : "z";
}

std::string ResultCodeText(ResultCode code) {
    return code == NotPlayed ? std::string() : IntToText(code);
}

std::string UnnamedPlayer(int player) {
    return "speler " + std::to_string(player);
}

} // namespace qordeclar
