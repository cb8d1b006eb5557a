// SPDX-License-Identifier: GPL-3.0-or-later
// The ranking and the cross table as one spreadsheet workbook, with the cells typed: a
// spreadsheet opening it reads every name as text and every figure as a number, with no
// import dialogue to guess them.
//
// libxlsxwriter brings zlib, minizip and OpenSSL's libcrypto, whose loading alone costs a
// start of the program more than the page takes; the writer is therefore a module of its
// own that the program loads only when a workbook is asked for.
#pragma once

#include "shownleague.h"

#include <string>

namespace velkorexport {

inline constexpr const char* RankingSheetName = "Ranglijst";
inline constexpr const char* MatrixSheetName = "Kruistabel";

// The module, and its one entry point, looked up by this name.
inline constexpr const char* XlsxModule = "velkor-export-xlsx.so";
inline constexpr const char* XlsxEntryPoint = "velkor_export_xlsx";
using TXlsxEntry = bool (*)(const TShownLeague& league, std::string& xlsx, std::string& error);

// The XLSX file's bytes: the ranking on its first sheet, the cross table on its second,
// their headings frozen and their columns as wide as their widest cell. Loads the module.
// Raises std::runtime_error.
std::string XlsxWorkbook(const TShownLeague& league);

} // namespace velkorexport
