// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the JSON document: the title, the players with every game from their own side,
// and the ranking rows, figures as numbers.
#include "jsondocument.h"

#include <cstdio>

namespace velkorexport {

namespace {

using namespace qordeclar;

// A JSON string. Besides what JSON requires, <, > and & are escaped too, so that the
// document can be put inside a page's script as it is.
std::string Str(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // As a plain char, which may be signed, a UTF-8 byte of 0x80 or above could turn negative
        // and pass for a control character. Unsigned, it is copied as it is.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The ranking's texts are decimal numbers; an empty one never reaches here.
std::string Num(const std::string& text) {
    // Written without quotes, so the text must already be a JSON number, with a point and not a
    // comma for decimals.
    return text.empty() ? "0" : text;
}

// These names are part of the document's shape. A code outside the four becomes "unknown", and the
// caller writes the code itself beside the name, so the stored value is not lost.
const char* ResultName(ResultCode code) {
    switch (code) {
    case Lost:
        return "lost";
    case Drawn:
        return "drawn";
    case Won:
        return "won";
    case NotPlayed:
        return "not played";
    default:
        return "unknown";
    }
}

// Each player lists his games against all others, so a pair's games appear twice, once from either
// side. Two players give six games each.
void Players(std::string& out, const TShownLeague& league) {
    out += "  \"players\": [";
    const std::size_t count = league.Players.size();
    for (std::size_t r = 0; r < count; ++r) {
        const TShownPlayer& player = league.Players[r];
        out += r == 0 ? "\n" : ",\n";
        out += "    {\"number\": " + std::to_string(player.Number) +
               ", \"name\": " + Str(player.ExactName) + ", \"points\": " + Num(player.Points) +
               ", \"games\": [";
        bool first = true;
        for (std::size_t i = 0; i < count; ++i) {
            if (i == r) {
                continue;
            }
            for (int g = 1; g <= GamesPerPair; ++g) {
                // Games count from 1 in the document and from 0 in Codes.
                const ResultCode code = player.Codes[i][static_cast<std::size_t>(g - 1)];
                out += first ? "\n" : ",\n";
                first = false;
                out += "      {\"opponent\": " + std::to_string(league.Players[i].Number) +
                       ", \"game\": " + std::to_string(g) + ", \"colour\": \"" +
                       (g <= 3 ? "white" : "black") + "\", \"result\": \"" + ResultName(code) +
                       "\", \"code\": " + std::to_string(code) + "}";
            }
        }
        // Still true when no game was written, as for a league of one player; the array then
        // closes on the same line as an empty one.
        out += first ? "]}" : "\n    ]}";
    }
    out += count == 0 ? "],\n" : "\n  ],\n";
}

// The pairs hold positions in Players; they are turned into player numbers here, so that a reader
// can match them with "number" in the players' list.
void ToPlay(std::string& out, const TShownLeague& league) {
    out += "  \"toPlay\": [";
    for (std::size_t k = 0; k < league.ToPlay.size(); ++k) {
        const TPairToPlay& pair = league.ToPlay[k];
        out += k == 0 ? "\n" : ",\n";
        out += "    {\"first\": " +
               std::to_string(league.Players[static_cast<std::size_t>(pair.First)].Number) +
               ", \"second\": " +
               std::to_string(league.Players[static_cast<std::size_t>(pair.Second)].Number) +
               ", \"firstWhite\": " + std::to_string(pair.FirstWhite) +
               ", \"secondWhite\": " + std::to_string(pair.SecondWhite) + "}";
    }
    out += league.ToPlay.empty() ? "],\n" : "\n  ],\n";
}

void Ranking(std::string& out, const TShownLeague& league) {
    out += "  \"ranking\": [";
    for (std::size_t k = 0; k < league.Ranking.size(); ++k) {
        const TRankingRow& row = league.Ranking[k];
        out += k == 0 ? "\n" : ",\n";
        out += "    {\"place\": " + std::to_string(row.Place) +
               ", \"number\": " + std::to_string(row.Player) + ", \"name\": " + Str(row.ExactName) +
               ", \"games\": " + Num(row.Games) + ", \"white\": " + Num(row.White) +
               ", \"black\": " + Num(row.Black) + ", \"won\": " + Num(row.Won) +
               ", \"drawn\": " + Num(row.Drawn) + ", \"lost\": " + Num(row.Lost) +
               ", \"points\": " + Num(row.Points) + ", \"average\": " + Num(row.Average) + "}";
    }
    // No comma follows, unlike after the players and the games to play, because this is the
    // document's last field.
    out += league.Ranking.empty() ? "]\n" : "\n  ]\n";
}

} // namespace

// Writes the fields in a fixed order, with Ranking last because it ends without a comma. The games
// to play are not stored but worked out: 90 in total with 40 played gives 50.
std::string JsonDocument(const TShownLeague& league) {
    std::string out;
    out.reserve(160 * 1024);
    out += "{\n  \"format\": " + std::to_string(JsonFormat) + ",\n";
    out += "  \"title\": " + Str(league.Title) + ",\n";
    out += "  \"updated\": " + Str(league.Updated.Iso) + ",\n";
    out += "  \"games\": {\"played\": " + std::to_string(league.GamesPlayed) +
           ", \"total\": " + std::to_string(league.GamesTotal) +
           ", \"toPlay\": " + std::to_string(league.GamesTotal - league.GamesPlayed) + "},\n";
    Players(out, league);
    ToPlay(out, league);
    Ranking(out, league);
    out += "}\n";
    return out;
}

} // namespace velkorexport
