// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the two CSV files: one record per line ending in CR LF, a field quoted when it
// holds the separator, a quote or a line break, with its quotes doubled.
#include "csvtables.h"

#include <string_view>
#include <vector>

namespace velkorexport {

namespace {

constexpr const char* ByteOrderMark = "\xEF\xBB\xBF";

// Spreadsheets run a cell that starts with one of these as a formula, and take a leading
// apostrophe as the mark that text follows, dropping it: "'t Hart" would come in as
// "t Hart".
bool NeedsTextMark(const std::string& text) {
    return !text.empty() && std::string_view("=+-@\t\r'").find(text[0]) != std::string_view::npos;
}

std::string Field(const std::string& text, char separator) {
    if (text.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

std::string NameField(const std::string& name) {
    return NeedsTextMark(name) ? "'" + name : name;
}

void AppendRecord(std::string& out, const std::vector<std::string>& fields, char separator) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += Field(fields[i], separator);
    }
    out += "\r\n";
}

} // namespace

std::string RankingCsv(const TShownLeague& league, char separator) {
    std::string out = ByteOrderMark;
    AppendRecord(out, {std::begin(RankingHeadings), std::end(RankingHeadings)}, separator);
    for (const TRankingRow& row : league.Ranking) {
        std::vector<std::string> fields{std::to_string(row.Place), NameField(row.Name)};
        for (const std::string* figure : Figures(row)) {
            fields.push_back(*figure);
        }
        AppendRecord(out, fields, separator);
    }
    return out;
}

std::string MatrixCsv(const TShownLeague& league, char separator) {
    std::string out = ByteOrderMark;
    // Two heading lines, as in the matrix window: each opponent over his six games, then
    // "w" and "z" over the games themselves.
    std::vector<std::string> opponents{"", ""};
    std::vector<std::string> games{RankingHeadings[0], RankingHeadings[1]};
    for (const TShownPlayer& opponent : league.Players) {
        opponents.push_back(NameField(std::to_string(opponent.Number) + " " + opponent.Name));
        opponents.resize(opponents.size() + qordeclar::GamesPerPair - 1);
        for (int g = 1; g <= qordeclar::GamesPerPair; ++g) {
            games.push_back(GameHeading(g));
        }
    }
    opponents.push_back("");
    games.push_back("Ptn");
    AppendRecord(out, opponents, separator);
    AppendRecord(out, games, separator);
    const int count = static_cast<int>(league.Players.size());
    for (int r = 0; r < count; ++r) {
        const TShownPlayer& player = league.Players[static_cast<std::size_t>(r)];
        std::vector<std::string> fields{std::to_string(player.Number), NameField(player.Name)};
        for (int i = 0; i < count; ++i) {
            for (int g = 1; g <= qordeclar::GamesPerPair; ++g) {
                fields.push_back(MatrixCell(league, r, i, g));
            }
        }
        fields.push_back(player.Points);
        AppendRecord(out, fields, separator);
    }
    return out;
}

} // namespace velkorexport
