// SPDX-License-Identifier: GPL-3.0-or-later
// The league as one self-contained HTML5 page for a club's website.
#pragma once

#include "shownleague.h"

#include <string>

namespace velkorexport {

// UTF-8, inline style, no scripts and nothing fetched from elsewhere. The markup is
// also well-formed XML, so that any XML reader can take the tables apart.
std::string HtmlPage(const TShownLeague& league);

} // namespace velkorexport
