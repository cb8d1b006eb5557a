// SPDX-License-Identifier: GPL-3.0-or-later
// The league's Windows-1252 texts as UTF-8, exactly or made fit to show.
#pragma once

#include <string>
#include <string_view>

namespace velkorexport {

// Every byte as its Unicode letter, control characters included.
std::string ExactUtf8(std::string_view win1252);
// The same, with each control character (which no page or document can show, and
// which HTML forbids) replaced by U+FFFD, the replacement character.
std::string ShownUtf8(std::string_view win1252);
// A UTF-8 text from the command line, with each invalid sequence and each control
// character replaced by U+FFFD.
std::string CleanUtf8(std::string_view utf8);

} // namespace velkorexport
