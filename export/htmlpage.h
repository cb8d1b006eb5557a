// SPDX-License-Identifier: GPL-3.0-or-later
// The league as one self-contained HTML5 page for a club's website, or as the body of one
// for a site's own template.
#pragma once

#include "shownleague.h"

#include <string>

namespace velkorexport {

struct THtmlLook {
    bool Fragment = false;  // the content only, without html, head and body
    std::string Stylesheet; // a stylesheet's address linked instead of the page's own style
};

// UTF-8, no scripts and nothing fetched from elsewhere unless a stylesheet is named. The
// markup is also well-formed XML, so that any XML reader can take the tables apart. The
// ids and classes are the ones velkor-export(1) lists as stable.
std::string HtmlPage(const TShownLeague& league, const THtmlLook& look = {});

} // namespace velkorexport
