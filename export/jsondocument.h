// SPDX-License-Identifier: GPL-3.0-or-later
// The league and its standings as one JSON document, for websites that build their own
// pages. Its shape is described in the README ("Publishing the standings").
#pragma once

#include "shownleague.h"

#include <string>

namespace velkorexport {

std::string JsonDocument(const TShownLeague& league);

} // namespace velkorexport
