// SPDX-License-Identifier: GPL-3.0-or-later
// The league and its standings as one JSON document, for websites that build their own
// pages. Its shape is the JSON Schema velkor-export.schema.json, installed beside the
// program's other data, and described in velkor-export(1).
#pragma once

#include "shownleague.h"

#include <string>

namespace velkorexport {

// The version of the document's shape, its "format": raised whenever a field changes
// its meaning or goes; a field added keeps it.
inline constexpr int JsonFormat = 1;

std::string JsonDocument(const TShownLeague& league);

} // namespace velkorexport
