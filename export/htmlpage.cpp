// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the page: the title line, the ranking, the cross table and the games still to
// play, each a section of its own. The style keeps names in view while the cross
// table scrolls sideways on a phone, and prints each table on one A4 page, the cross
// table in landscape.
#include "htmlpage.h"

namespace velkorexport {

namespace {

constexpr const char* Style = R"(
body{font-family:"Liberation Sans",Arial,Helvetica,sans-serif;margin:1rem;color:#000;background:#fff;line-height:1.3}
h1{font-size:1.5rem;margin:0 0 1rem}
h2{font-size:1.15rem;margin:1.5rem 0 .5rem}
.scroll{overflow-x:auto;max-width:100%}
table{border-collapse:collapse;font-variant-numeric:tabular-nums}
caption{text-align:left;font-weight:bold;padding:0 0 .4rem}
th,td{border:1px solid #aaa;padding:.2rem .45rem;text-align:right;white-space:nowrap}
thead th{background:#eee}
th.name,td.name{text-align:left}
th[scope=row]{font-weight:normal}
.sticky{position:sticky;background:#fff;z-index:1}
thead .sticky{background:#eee}
.matrix th,.matrix td{padding:.15rem .25rem;min-width:1.1em;text-align:center}
table .nr{left:0;width:2.6em;min-width:2.6em;max-width:2.6em;box-sizing:border-box}
table .sticky.name{left:2.6em}
.matrix .name{text-align:left}
section{margin-bottom:1.5rem}
.matrix .first{border-left:2px solid #555}
.matrix .own{background:#ddd}
.matrix .points{border-left:2px solid #555;font-weight:bold}
ul.pairs{padding-left:1.2rem}
@media (max-width:40rem){body{margin:.5rem;font-size:.9rem}th,td{padding:.15rem .3rem}}
@page{size:A4;margin:12mm}
@page landscape{size:A4 landscape;margin:10mm}
@media print{
body{margin:0;font-size:10pt}
section{break-before:page}
section.ranking{break-before:auto}
section.crosstable{page:landscape}
.scroll{overflow:visible}
table{break-inside:avoid}
.matrix{font-size:6.5pt}
.matrix th,.matrix td{padding:1px 2px;min-width:0}
.sticky{position:static}
ul.pairs{columns:2;font-size:8pt}
}
)";

std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Element(const std::string& tag, const std::string& attributes,
                    const std::string& text) {
    return "<" + tag + (attributes.empty() ? "" : " " + attributes) + ">" + Escaped(text) + "</" +
           tag + ">";
}

// The number and the name stay in view while a narrow screen scrolls a table sideways.
std::string StickyClass(const std::string& heading) {
    if (heading == "Nr") {
        return " class=\"sticky nr\"";
    }
    return heading == "Naam" ? " class=\"sticky name\"" : "";
}

void RankingSection(std::string& out, const TShownLeague& league) {
    out += "<section class=\"ranking\">\n<div class=\"scroll\">\n<table id=\"ranglijst\">\n";
    out += "<caption>Ranglijst</caption>\n<thead>\n<tr>";
    for (const char* heading : ColumnHeadings) {
        out += Element("th", "scope=\"col\"" + StickyClass(heading), heading);
    }
    out += "</tr>\n</thead>\n";
    // A table body without rows is not valid; an empty league has headings only.
    out += league.Ranking.empty() ? "" : "<tbody>\n";
    for (const TRankingRow& row : league.Ranking) {
        out += "<tr>" + Element("td", "class=\"sticky nr\"", std::to_string(row.Place)) +
               Element("th", "scope=\"row\" class=\"sticky name\"", row.Name);
        for (const std::string* figure : Figures(row)) {
            out += Element("td", "", *figure);
        }
        out += "</tr>\n";
    }
    out += league.Ranking.empty() ? "" : "</tbody>\n";
    out += "</table>\n</div>\n";
    if (league.Ranking.empty()) {
        out += "<p>Nog geen uitslagen.</p>\n";
    }
    out += "</section>\n";
}

void CrossTableHead(std::string& out, const TShownLeague& league) {
    out += "<colgroup span=\"2\"></colgroup>";
    for (std::size_t i = 0; i < league.Players.size(); ++i) {
        out += "<colgroup span=\"6\"></colgroup>";
    }
    out += "<colgroup></colgroup>\n<thead>\n<tr>";
    out += Element("th", "scope=\"col\" rowspan=\"2\" class=\"sticky nr\"", "Nr");
    out += Element("th", "scope=\"col\" rowspan=\"2\" class=\"sticky name\"", "Naam");
    for (const TShownPlayer& opponent : league.Players) {
        out += Element("th", "scope=\"colgroup\" colspan=\"6\" class=\"first\"",
                       std::to_string(opponent.Number) + " " + opponent.Name);
    }
    out += Element("th", "scope=\"col\" rowspan=\"2\" class=\"points\"", "Ptn");
    if (league.Players.empty()) {
        out += "</tr>\n</thead>\n";
        return;
    }
    out += "</tr>\n<tr>";
    for (std::size_t i = 0; i < league.Players.size(); ++i) {
        for (int g = 1; g <= qordeclar::GamesPerPair; ++g) {
            out += Element("th", g == 1 ? "scope=\"col\" class=\"first\"" : "scope=\"col\"",
                           GameHeading(g));
        }
    }
    out += "</tr>\n</thead>\n";
}

void CrossTableSection(std::string& out, const TShownLeague& league) {
    out += "<section class=\"crosstable\">\n<div class=\"scroll\">\n<table id=\"matrix\" "
           "class=\"matrix\">\n<caption>Kruistabel</caption>\n";
    CrossTableHead(out, league);
    out += league.Players.empty() ? "" : "<tbody>\n";
    const int count = static_cast<int>(league.Players.size());
    for (int r = 0; r < count; ++r) {
        const TShownPlayer& player = league.Players[static_cast<std::size_t>(r)];
        out += "<tr>" + Element("td", "class=\"sticky nr\"", std::to_string(player.Number)) +
               Element("th", "scope=\"row\" class=\"sticky name\"", player.Name);
        for (int i = 0; i < count; ++i) {
            for (int g = 1; g <= qordeclar::GamesPerPair; ++g) {
                std::string classes = g == 1 ? "first" : "";
                if (i == r) {
                    classes += classes.empty() ? "own" : " own";
                }
                out += Element("td", classes.empty() ? "" : "class=\"" + classes + "\"",
                               MatrixCell(league, r, i, g));
            }
        }
        out += Element("td", "class=\"points\"", player.Points) + "</tr>\n";
    }
    out += league.Players.empty() ? "" : "</tbody>\n";
    out += "</table>\n</div>\n</section>\n";
}

// A player without a name goes by his number.
std::string Label(const TShownPlayer& player) {
    return player.Name.empty() ? "speler " + std::to_string(player.Number) : player.Name;
}

std::string Times(int count, const TShownPlayer& player) {
    return Label(player) + " " + std::to_string(count) + "\u00D7 wit";
}

void ToPlaySection(std::string& out, const TShownLeague& league) {
    out += "<section class=\"toplay\">\n<h2>Nog te spelen</h2>\n";
    if (league.ToPlay.empty()) {
        out += "<p>Alle partijen zijn gespeeld.</p>\n</section>\n";
        return;
    }
    out += "<ul id=\"te-spelen\" class=\"pairs\">\n";
    for (const TPairToPlay& pair : league.ToPlay) {
        const TShownPlayer& first = league.Players[static_cast<std::size_t>(pair.First)];
        const TShownPlayer& second = league.Players[static_cast<std::size_t>(pair.Second)];
        std::string games;
        if (pair.FirstWhite > 0) {
            games = Times(pair.FirstWhite, first);
        }
        if (pair.SecondWhite > 0) {
            games += (games.empty() ? "" : ", ") + Times(pair.SecondWhite, second);
        }
        out += Element("li", "", Label(first) + " \u2013 " + Label(second) + ": " + games) + "\n";
    }
    out += "</ul>\n</section>\n";
}

} // namespace

std::string HtmlPage(const TShownLeague& league) {
    std::string out;
    out.reserve(64 * 1024);
    out += "<!DOCTYPE html>\n<html lang=\"nl\">\n<head>\n<meta charset=\"utf-8\" />\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n";
    out += Element("title", "", league.Title) + "\n";
    out += "<style>" + std::string(Style) + "</style>\n</head>\n<body>\n";
    out += Element("h1", "", league.Title) + "\n";
    RankingSection(out, league);
    CrossTableSection(out, league);
    ToPlaySection(out, league);
    out += "</body>\n</html>\n";
    return out;
}

} // namespace velkorexport
