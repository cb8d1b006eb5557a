// SPDX-License-Identifier: GPL-3.0-or-later
// The ranking and the cross table as one spreadsheet workbook, with the cells typed: a
// spreadsheet opening it reads every name as text and every figure as a number, with no
// import dialogue to guess them.
#pragma once

#include "shownleague.h"

#include <string>

namespace velkorexport {

inline constexpr const char* RankingSheetName = "Ranglijst";
inline constexpr const char* MatrixSheetName = "Kruistabel";

// The XLSX file's bytes: the ranking on its first sheet, the cross table on its second,
// their headings frozen and their columns as wide as their widest cell. Raises
// std::runtime_error.
std::string XlsxWorkbook(const TShownLeague& league);

} // namespace velkorexport
