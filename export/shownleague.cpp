// SPDX-License-Identifier: GPL-3.0-or-later
// Gathering what is shown: the league library computes and orders the standings; this
// only picks the rows, players and games to show.
#include "shownleague.h"

#include "unicodetext.h"

#include <algorithm>

namespace velkorexport {

namespace {

using namespace qordeclar;

// Looks at both directions of each pair, so a result stored only on the opponent's side still
// makes the player count. What a player holds against himself is skipped and so cannot make him
// shown.
bool HasAnyCode(const TLeagueRecord& record, int p) {
    for (int o = 1; o <= MaxPlayers; ++o) {
        if (o == p) {
            continue;
        }
        for (int g = 1; g <= GamesPerPair; ++g) {
            if (record.Result(p, o, g) != NotPlayed || record.Result(o, p, g) != NotPlayed) {
                return true;
            }
        }
    }
    return false;
}

// A player without a name goes by his number, in every table and list.
std::string ShownName(const std::string& win1252, int player) {
    // The test is on the stored bytes: a name of blanks alone is not empty and is shown as it is,
    // without the number.
    return win1252.empty() ? UnnamedPlayer(player) : ShownUtf8(win1252);
}

// Takes off leading blanks only, so "  12" becomes "12"; a text of nothing but blanks becomes
// empty.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// Changes `league` itself: the figures are computed and sorted in its own RankingTable and copied
// from there. After the sort a row's index is the place, so Place is the row number even though
// empty rows are skipped.
std::vector<TRankingRow> RankingRows(TLeague& league) {
    CalculateStandings(league);
    SortRanking(league);
    const TRankingTable& t = league.RankingTable;
    std::vector<TRankingRow> rows;
    for (int row = 1; row <= MaxPlayers; ++row) {
        // A player without a counted game has an empty row, which sorts last.
        if (t.RankAverage[row].empty()) {
            continue;
        }
        TRankingRow shown;
        shown.Place = row;
        shown.Player = t.RankPlayer[row];
        shown.Name = ShownName(t.RankName[row], shown.Player);
        // Stays empty for a player without a name, where Name holds the text with his number.
        shown.ExactName = ExactUtf8(t.RankName[row]);
        shown.Games = Trimmed(t.RankGames[row]);
        shown.White = Trimmed(t.RankWhite[row]);
        shown.Black = Trimmed(t.RankBlack[row]);
        shown.Won = Trimmed(t.RankWon[row]);
        shown.Drawn = Trimmed(t.RankDrawn[row]);
        shown.Lost = Trimmed(t.RankLost[row]);
        shown.Points = Trimmed(t.RankPoints[row]);
        shown.Average = Trimmed(t.RankAverage[row]);
        rows.push_back(std::move(shown));
    }
    return rows;
}

// A player without a counted game has no ranking row, and no points.
std::string PointsOf(const std::vector<TRankingRow>& ranking, int player) {
    // Searched by player number, since the ranking is in order of place and the number is no index
    // into it.
    const auto found =
        std::find_if(ranking.begin(), ranking.end(),
                     [player](const TRankingRow& row) { return row.Player == player; });
    return found == ranking.end() ? std::string(1, '0') : found->Points;
}

// The numbers are gathered first because every player's Codes run over the same list. With players
// 2, 5 and 9 shown, Codes[1] is against player 5 for each of them, just as Players[1] is player 5.
std::vector<TShownPlayer> ShownPlayers(const TLeagueRecord& record,
                                       const std::vector<TRankingRow>& ranking) {
    std::vector<int> numbers;
    for (int p = 1; p <= MaxPlayers; ++p) {
        // Either is enough: a named player without games is shown, and so is a nameless one with a
        // code on either side.
        if (!record.Name(p).empty() || HasAnyCode(record, p)) {
            numbers.push_back(p);
        }
    }
    std::vector<TShownPlayer> players;
    for (int p : numbers) {
        TShownPlayer player;
        player.Number = p;
        player.Name = ShownName(record.Name(p), p);
        player.ExactName = ExactUtf8(record.Name(p));
        player.Points = PointsOf(ranking, p);
        // The player himself is not skipped here; leaving him out would shift the later opponents,
        // and positions in Codes would no longer match those in Players.
        for (int o : numbers) {
            TGameCodes codes{};
            for (int g = 1; g <= GamesPerPair; ++g) {
                codes[g - 1] = record.Result(p, o, g);
            }
            player.Codes.push_back(codes);
        }
        players.push_back(std::move(player));
    }
    return players;
}

std::vector<TPairToPlay> PairsToPlay(const TLeagueRecord& record,
                                     const std::vector<TShownPlayer>& players) {
    std::vector<TPairToPlay> pairs;
    const int count = static_cast<int>(players.size());
    for (int a = 0; a < count; ++a) {
        // Starting after `a` takes each pair once and keeps First below Second.
        for (int b = a + 1; b < count; ++b) {
            const int p = players[a].Number;
            const int o = players[b].Number;
            TPairToPlay pair{a, b, 0, 0};
            for (int g = 1; g <= GamesPerPair; ++g) {
                // The same game has one number for `p` and another, given by MirrorGame, for `o`.
                // A code on either side is enough to take it off the list.
                if (record.Result(p, o, g) == NotPlayed &&
                    record.Result(o, p, MirrorGame(g)) == NotPlayed) {
                    // Games are numbered from the side of `p`, who has White in 1 to 3, so 4 to 6
                    // count as White for `o`.
                    ++(g <= 3 ? pair.FirstWhite : pair.SecondWhite);
                }
            }
            if (pair.FirstWhite + pair.SecondWhite > 0) {
                pairs.push_back(pair);
            }
        }
    }
    return pairs;
}

// Indexed by tm_wday, which starts at 0 for Sunday; the order must stay so. Months likewise
// follows tm_mon, 0 for January.
constexpr const char* Weekdays[] = {"zondag",    "maandag", "dinsdag", "woensdag",
                                    "donderdag", "vrijdag", "zaterdag"};
constexpr const char* Months[] = {"januari",   "februari", "maart",    "april",
                                  "mei",       "juni",     "juli",     "augustus",
                                  "september", "oktober",  "november", "december"};

} // namespace

TUpdated UpdatedAt(std::time_t modified) {
    std::tm local{};
    ::localtime_r(&modified, &local);
    char clock[8];
    std::strftime(clock, sizeof clock, "%H:%M", &local);
    char iso[40];
    std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string isoText = iso;
    // strftime gives +0200; ISO 8601's extended form, as JSON readers expect, is +02:00.
    isoText.insert(isoText.size() - 2, ":");
    // tm_year counts from 1900, so 125 gives 2025, while tm_mday is already the day as written.
    return {"Stand van " + std::string(Weekdays[local.tm_wday]) + " " +
                std::to_string(local.tm_mday) + " " + Months[local.tm_mon] + " " +
                std::to_string(local.tm_year + 1900) + ", " + clock,
            isoText, modified};
}

std::string PlayedText(const TShownLeague& league) {
    if (league.Players.empty()) {
        return "Nog geen spelers";
    }
    return std::to_string(league.GamesPlayed) + " van " + std::to_string(league.GamesTotal) +
           " partijen gespeeld";
}

// The pointers lead into `row` and are good only while it lives and stays in place.
std::array<const std::string*, 8> Figures(const TRankingRow& row) {
    return {&row.Games, &row.White, &row.Black,  &row.Won,
            &row.Drawn, &row.Lost,  &row.Points, &row.Average};
}

// Both indexes are positions in Players, not player numbers, and `game` counts from 1. None is
// checked, so the caller must keep them in range.
std::string MatrixCell(const TShownLeague& league, int playerIndex, int opponentIndex, int game) {
    if (playerIndex == opponentIndex) {
        return OwnGroupCell;
    }
    const ResultCode code =
        league.Players[static_cast<std::size_t>(playerIndex)]
            .Codes[static_cast<std::size_t>(opponentIndex)][static_cast<std::size_t>(game - 1)];
    return ResultCodeText(code);
}

// The order of the steps matters: the players take their points from the ranking, the pairs hold
// indexes into Players, and the totals are counted from both.
TShownLeague ShowLeague(TLeague& league, std::string title, std::time_t modified) {
    TShownLeague shown;
    shown.Title = std::move(title);
    shown.Updated = UpdatedAt(modified);
    shown.Ranking = RankingRows(league);
    shown.Players = ShownPlayers(league.LeagueRecord, shown.Ranking);
    shown.ToPlay = PairsToPlay(league.LeagueRecord, shown.Players);
    const int count = static_cast<int>(shown.Players.size());
    // Of two successive numbers one is even, so the halving is exact: 15 players make 105 pairs
    // and 630 games. None or one gives 0.
    shown.GamesTotal = count * (count - 1) / 2 * GamesPerPair;
    // Counted down from the total, so a game is played once either side holds any code but
    // NotPlayed. Pairs left out of ToPlay have nothing to subtract.
    shown.GamesPlayed = shown.GamesTotal;
    for (const TPairToPlay& pair : shown.ToPlay) {
        shown.GamesPlayed -= pair.FirstWhite + pair.SecondWhite;
    }
    return shown;
}

} // namespace velkorexport
