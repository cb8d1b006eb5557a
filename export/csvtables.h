// SPDX-License-Identifier: GPL-3.0-or-later
// The ranking and the cross table as two CSV files for a spreadsheet.
#pragma once

#include "shownleague.h"

#include <string>

namespace velkorexport {

inline constexpr const char* RankingCsvName = "ranking.csv";
inline constexpr const char* MatrixCsvName = "matrix.csv";

// RFC 4180 with `separator` between the fields, UTF-8 after a byte-order mark so that
// spreadsheets read the letters right. A name that a spreadsheet would take for a
// formula, or whose own leading apostrophe it would drop, gets a leading apostrophe.
std::string RankingCsv(const TShownLeague& league, char separator);
std::string MatrixCsv(const TShownLeague& league, char separator);

} // namespace velkorexport
