// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the page: the title line and how recent it is, then the ranking, the cross
// table, the games still to play and the legend, each a section under its own heading.
// The style keeps place, name, points and average in view on a phone while the other
// columns scroll between them, keeps the names in view while the cross table scrolls,
// and prints each table on one A4 page, the cross table in landscape under the title.
#include "htmlpage.h"

namespace velkorexport {

namespace {

// Sticky cells are opaque and the table's borders belong to its cells (separate, not
// collapsed, borders), so that nothing scrolling beneath a fixed column shows through.
constexpr const char* Style = R"(
body{font-family:"Liberation Sans",Arial,Helvetica,sans-serif;margin:1rem;color:#000;background:#fff;line-height:1.3}
h1{font-size:1.5rem;margin:0 0 .3rem;overflow-wrap:break-word}
h2{font-size:1.15rem;margin:1.5rem 0 .5rem}
.updated,.played{margin:0 0 .2rem}
.scroll{overflow-x:auto;max-width:100%}
table{border-collapse:separate;border-spacing:0;border-top:1px solid #aaa;border-left:1px solid #aaa;font-variant-numeric:tabular-nums}
th,td{border-right:1px solid #aaa;border-bottom:1px solid #aaa;padding:.2rem .45rem;text-align:right;white-space:nowrap;background:#fff}
thead th{background:#eee}
th.name,td.name{text-align:left}
th[scope=row]{font-weight:normal}
.sticky{position:sticky;z-index:1}
thead .sticky{z-index:2}
.matrix th,.matrix td{padding:.15rem .25rem;min-width:1.1em;text-align:center}
table .nr{left:0;width:2.6em;min-width:2.6em;max-width:2.6em;box-sizing:border-box}
table .sticky.name{left:2.6em}
.matrix .name{text-align:left}
section{margin-bottom:1.5rem}
.matrix .first{border-left:2px solid #555}
.matrix td.own{background:#ddd}
.matrix .points{border-left:2px solid #555;font-weight:bold}
ul.pairs{padding-left:1.2rem}
dl.legend{display:grid;grid-template-columns:max-content auto;gap:.2rem 1rem;margin:0}
dl.legend dt{font-weight:bold}
dl.legend dd{margin:0}
.printonly{display:none}
@media (max-width:40rem){
body{margin:.5rem;font-size:.9rem}
th,td{padding:.15rem .3rem}
table .name{white-space:normal;overflow-wrap:anywhere;min-width:5em;max-width:8.5em}
#ranglijst .average{position:sticky;right:0;width:6em;min-width:6em;max-width:6em;box-sizing:border-box;z-index:1}
#ranglijst .points{position:sticky;right:6em;width:3em;min-width:3em;max-width:3em;box-sizing:border-box;z-index:1}
dl.legend{grid-template-columns:auto}
dl.legend dd{margin:0 0 .3rem .8rem}
}
@page{size:A4;margin:12mm}
@page landscape{size:A4 landscape;margin:10mm}
@media print{
body{margin:0;font-size:10pt}
section{break-before:page}
section.ranking,section.legend,section.toplay{break-before:auto}
section.crosstable{page:landscape}
.printonly{display:inline}
.scroll{overflow:visible}
table{break-inside:avoid}
.matrix{font-size:6.5pt}
.matrix th,.matrix td{padding:1px 2px;min-width:0}
.sticky,#ranglijst .points,#ranglijst .average{position:static}
ul.pairs{columns:2;font-size:8pt}
}
)";

// Works byte by byte, which leaves UTF-8 intact: the bytes of a multi-byte letter are all 0x80 or
// above and match none of the cases. Both kinds of quote are replaced as well, so the result fits
// in an attribute value as well as between tags.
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

// The text is escaped here and must come in raw, or its ampersands would be escaped twice. The
// attributes are written as they stand, so a caller has to escape any value in them itself. With
// empty attributes the space after the tag name is left out too.
std::string Element(const std::string& tag, const std::string& attributes,
                    const std::string& text) {
    return "<" + tag + (attributes.empty() ? "" : " " + attributes) + ">" + Escaped(text) + "</" +
           tag + ">";
}

// The number and the name stay in view while a narrow screen scrolls a table sideways;
// on a phone the points and the average stay at the right edge.
std::string ColumnClass(const std::string& heading) {
    // The comparisons are with the literal heading texts, so they must stay equal to the entries
    // of RankingHeadings: a heading renamed there alone would fall through to "detail" and its
    // column would no longer stay in view.
    if (heading == "Nr") {
        return "sticky nr";
    }
    if (heading == "Naam") {
        return "sticky name";
    }
    // Points and average get no "sticky" class, because the style pins them only on narrow
    // screens, through rules of their own for the ranking table.
    if (heading == "Ptn") {
        return "points";
    }
    return heading == "Gemiddeld" ? "average" : "detail";
}

std::string Classed(const std::string& classes) {
    return "class=\"" + classes + "\"";
}

// Opens a section and leaves it open; the caller writes the closing tag after its content. The id
// lands on the heading, where a table's aria-labelledby can refer to it. A printed title is put
// before the heading in a span that the page's own style hides on the screen and shows on paper.
void SectionStart(std::string& out, const char* section, const char* id, const std::string& title,
                  const std::string& printedTitle = {}) {
    out += "<section class=\"" + std::string(section) + "\">\n<h2 id=\"" + id + "\">";
    if (!printedTitle.empty()) {
        out += Element("span", "class=\"printonly\"", printedTitle + " \u2013 ");
    }
    out += Escaped(title) + "</h2>\n";
}

// The head comes from RankingHeadings and the cells from the row: place and name first, then what
// Figures returns, in that order. An empty ranking still gets its table head, with a sentence
// below the table instead of rows.
void RankingSection(std::string& out, const TShownLeague& league) {
    SectionStart(out, "ranking", "kop-ranglijst", "Ranglijst");
    out += "<div class=\"scroll\">\n<table id=\"ranglijst\" aria-labelledby=\"kop-ranglijst\">\n";
    out += "<thead>\n<tr>";
    for (const char* heading : RankingHeadings) {
        out += Element("th", "scope=\"col\" " + Classed(ColumnClass(heading)), heading);
    }
    out += "</tr>\n</thead>\n";
    // A table body without rows is not valid; an empty league has headings only.
    out += league.Ranking.empty() ? "" : "<tbody>\n";
    for (const TRankingRow& row : league.Ranking) {
        out += "<tr>" + Element("td", Classed("sticky nr"), std::to_string(row.Place)) +
               Element("th", "scope=\"row\" " + Classed("sticky name"), row.Name);
        const auto figures = Figures(row);
        for (std::size_t k = 0; k < figures.size(); ++k) {
            // Place and name take the first two headings, so figure 0 belongs to heading 2 and
            // figure k to heading k + 2. A figure added without its heading would read past the
            // end of the headings.
            out += Element("td", Classed(ColumnClass(RankingHeadings[k + 2])), *figures[k]);
        }
        out += "</tr>\n";
    }
    // Must test the same condition as the opening tag above, or the markup is no longer
    // well-formed.
    out += league.Ranking.empty() ? "" : "</tbody>\n";
    out += "</table>\n</div>\n";
    if (league.Ranking.empty()) {
        out += "<p>Nog geen uitslagen.</p>\n";
    }
    out += "</section>\n";
}

// Builds two heading rows. Number, name and points span both; each opponent spans his games in the
// first row, with the game headings beneath him in the second. For two players that makes 2 + 2 ×
// 6 + 1 = 15 columns, the number of cells a body row must have too.
void CrossTableHead(std::string& out, const TShownLeague& league) {
    out += "<colgroup span=\"2\"></colgroup>";
    for (std::size_t i = 0; i < league.Players.size(); ++i) {
        // The six here and in the colspan below stands for the games of one pair and has to equal
        // GamesPerPair, which sets how many cells the loops write; otherwise the opponents shift
        // away from their games.
        out += "<colgroup span=\"6\"></colgroup>";
    }
    out += "<colgroup></colgroup>\n<thead>\n<tr>";
    out += Element("th", "scope=\"col\" rowspan=\"2\" " + Classed("sticky nr"), RankingHeadings[0]);
    out +=
        Element("th", "scope=\"col\" rowspan=\"2\" " + Classed("sticky name"), RankingHeadings[1]);
    for (const TShownPlayer& opponent : league.Players) {
        out += Element("th", "scope=\"colgroup\" colspan=\"6\" " + Classed("first"),
                       std::to_string(opponent.Number) + " " + opponent.Name);
    }
    out += Element("th", "scope=\"col\" rowspan=\"2\" " + Classed("points"), "Ptn");
    // Without opponents the second heading row would have no cells, so the head ends after the
    // first.
    if (league.Players.empty()) {
        out += "</tr>\n</thead>\n";
        return;
    }
    out += "</tr>\n<tr>";
    for (std::size_t i = 0; i < league.Players.size(); ++i) {
        for (int g = 1; g <= qordeclar::GamesPerPair; ++g) {
            // The first game of each opponent carries the class that draws the heavier line on its
            // left, in line with the opponent's own heading above.
            out += Element("th", g == 1 ? "scope=\"col\" " + Classed("first") : "scope=\"col\"",
                           GameHeading(g));
        }
    }
    out += "</tr>\n</thead>\n";
}

// Writes one row per player and, within it, GamesPerPair cells per opponent in the same order as
// the head, so that row and column i stand for the same player. MatrixCell supplies the text; r
// and i count from 0 and g from 1.
void CrossTableSection(std::string& out, const TShownLeague& league) {
    // Printed, the cross table is a page of its own, which carries the title too.
    SectionStart(out, "crosstable", "kop-kruistabel", "Kruistabel", league.Title);
    out += "<div class=\"scroll\">\n<table id=\"matrix\" class=\"matrix\" "
           "aria-labelledby=\"kop-kruistabel\">\n";
    CrossTableHead(out, league);
    out += league.Players.empty() ? "" : "<tbody>\n";
    const int count = static_cast<int>(league.Players.size());
    for (int r = 0; r < count; ++r) {
        const TShownPlayer& player = league.Players[static_cast<std::size_t>(r)];
        out += "<tr>" + Element("td", Classed("sticky nr"), std::to_string(player.Number)) +
               Element("th", "scope=\"row\" " + Classed("sticky name"), player.Name);
        for (int i = 0; i < count; ++i) {
            for (int g = 1; g <= qordeclar::GamesPerPair; ++g) {
                // On the diagonal, where a player meets himself, game 1 gets "first own" and the
                // others "own". Elsewhere game 1 gets "first" and the others no class attribute at
                // all.
                std::string classes = g == 1 ? "first" : "";
                if (i == r) {
                    classes += classes.empty() ? "own" : " own";
                }
                out += Element("td", classes.empty() ? "" : Classed(classes),
                               MatrixCell(league, r, i, g));
            }
        }
        out += Element("td", Classed("points"), player.Points) + "</tr>\n";
    }
    out += league.Players.empty() ? "" : "</tbody>\n";
    out += "</table>\n</div>\n";
    if (league.Players.empty()) {
        out += "<p>Nog geen spelers.</p>\n";
    }
    out += "</section>\n";
}

// Gives text such as "A 2× wit". The name is still raw here; the caller escapes the whole line in
// one go.
std::string Times(int count, const TShownPlayer& player) {
    return player.Name + " " + std::to_string(count) + "\u00D7 wit";
}

void ToPlaySection(std::string& out, const TShownLeague& league) {
    SectionStart(out, "toplay", "kop-te-spelen", "Nog te spelen");
    // Tested before the list of pairs: a league without players has no pairs to play either, and
    // would otherwise be reported as completely played.
    if (league.Players.empty()) {
        out += "<p>Nog geen spelers.</p>\n</section>\n";
        return;
    }
    if (league.ToPlay.empty()) {
        out += "<p>Alle partijen zijn gespeeld.</p>\n</section>\n";
        return;
    }
    out += "<ul id=\"te-spelen\" class=\"pairs\">\n";
    for (const TPairToPlay& pair : league.ToPlay) {
        // First and Second are positions in Players, counted from 0, and not the numbers shown
        // beside the names.
        const TShownPlayer& first = league.Players[static_cast<std::size_t>(pair.First)];
        const TShownPlayer& second = league.Players[static_cast<std::size_t>(pair.Second)];
        // A side with no games left as white is left out together with the comma. With 2 and 1 the
        // line reads "A – B: A 2× wit, B 1× wit"; with 0 and 1 it reads "A – B: B 1× wit".
        std::string games;
        if (pair.FirstWhite > 0) {
            games = Times(pair.FirstWhite, first);
        }
        if (pair.SecondWhite > 0) {
            games += (games.empty() ? "" : ", ") + Times(pair.SecondWhite, second);
        }
        out += Element("li", "", first.Name + " \u2013 " + second.Name + ": " + games) + "\n";
    }
    out += "</ul>\n</section>\n";
}

void LegendSection(std::string& out) {
    SectionStart(out, "legend", "kop-legenda", "Legenda");
    out += "<dl id=\"legenda\" class=\"legend\">\n";
    for (const TLegendEntry& entry : Legend) {
        out += Element("dt", "", entry.Term) + Element("dd", "", entry.Meaning) + "\n";
    }
    out += "</dl>\n</section>\n";
}

// The part that a fragment and a whole page share. The order of the sections matters in print: the
// games to play ask for no page break themselves and start on a new page because the cross table
// before them uses the landscape page.
void Content(std::string& out, const TShownLeague& league) {
    out += Element("h1", "", league.Title) + "\n";
    out += "<p id=\"bijgewerkt\" class=\"updated\"><time datetime=\"" + league.Updated.Iso + "\">" +
           Escaped(league.Updated.Text) + "</time></p>\n";
    out += Element("p", "id=\"gespeeld\" class=\"played\"", PlayedText(league)) + "\n";
    RankingSection(out, league);
    CrossTableSection(out, league);
    ToPlaySection(out, league);
    LegendSection(out);
}

// The address is escaped because a query in it may hold ampersands, and the tag closes itself to
// keep the page well-formed XML.
std::string StylesheetLink(const std::string& address) {
    return "<link rel=\"stylesheet\" href=\"" + Escaped(address) + "\" />\n";
}

} // namespace

// Wraps the same content in one of two ways: in a bare div for a fragment, or in a complete
// document. The div has the same id and class in both, so a stylesheet can address either form
// alike.
std::string HtmlPage(const TShownLeague& league, const THtmlLook& look) {
    std::string out;
    out.reserve(64 * 1024);
    if (look.Fragment) {
        out += "<div id=\"velkor-stand\" class=\"velkor-stand\">\n";
        // A fragment without a stylesheet address carries no style at all; its looks are then up
        // to the page around it.
        if (!look.Stylesheet.empty()) {
            out += StylesheetLink(look.Stylesheet);
        }
        Content(out, league);
        out += "</div>\n";
        return out;
    }
    out += "<!DOCTYPE html>\n<html lang=\"nl\">\n<head>\n<meta charset=\"utf-8\" />\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n";
    out += Element("title", "", league.Title) + "\n";
    // A named stylesheet replaces the built-in style and is not added to it. The built-in one goes
    // in unescaped, so it must stay free of ampersands and less-than signs, which would break the
    // XML.
    out += look.Stylesheet.empty() ? "<style>" + std::string(Style) + "</style>\n"
                                   : StylesheetLink(look.Stylesheet);
    out += "</head>\n<body>\n<div id=\"velkor-stand\" class=\"velkor-stand\">\n";
    Content(out, league);
    out += "</div>\n</body>\n</html>\n";
    return out;
}

} // namespace velkorexport
