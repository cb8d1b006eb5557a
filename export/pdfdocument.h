// SPDX-License-Identifier: GPL-3.0-or-later
// The league as a PDF document: the ranking on the first page, the cross table on a
// second one in landscape, all of it text that can be searched and selected.
//
// The writing needs Qt's GUI module, which costs every start of the program as much as
// all other outputs together. It is therefore built as a module of its own that the
// program loads only when a PDF is asked for.
#pragma once

#include "options.h"
#include "shownleague.h"

#include <string>

namespace velkorexport {

// The module's one entry point, looked up by this name.
inline constexpr const char* PdfEntryPoint = "velkor_export_pdf";
using TPdfEntry = bool (*)(const TShownLeague& league, TPaper paper, std::string& pdf,
                           std::string& error);

// Loads the module beside the program, or where it is installed, and writes the
// document into `pdf`. Raises std::runtime_error when the module cannot be loaded or
// fails.
std::string PdfDocument(const TShownLeague& league, TPaper paper);

} // namespace velkorexport
