// SPDX-License-Identifier: GPL-3.0-or-later
// The module's side: the workbook laid out first as plain grids of cells, then written
// by libxlsxwriter. The library writes its file by name only: it writes into an
// anonymous file in memory, whose bytes then go out through the same replacement as
// every other output.
#include "xlsxworkbook.h"

#include "descriptor.h"
#include "errortext.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <numeric>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <xlsxwriter.h>

namespace velkorexport {

namespace {

// A name is text whatever it looks like; a figure is a number when it is one ("X" and
// a game not played are not).
enum class TKind { Heading, Name, Figure };

// Text is what the cell shows, and WriteSheet leaves out a cell whose Text is empty. Kind decides
// whether that text may become a number.
struct TCell {
    std::string Text;
    TKind Kind = TKind::Figure;
};

// A heading over several columns: an opponent over his six games.
struct TSpan {
    // Row and columns count from zero, and Last is itself part of the span: six games from column
    // 2 give First 2 and Last 7.
    int Row = 0;
    int First = 0;
    int Last = 0;
};

// Rows may differ in length, and the place of a cell in its row is its column. The heading of a
// span stands in the cell at its First; the cells under the rest of it are empty.
struct TSheet {
    const char* Name;
    std::vector<std::vector<TCell>> Rows;
    int FrozenRows = 0;
    int FrozenColumns = 0;
    std::vector<TSpan> Spans;
};

TSheet RankingSheet(const TShownLeague& league) {
    TSheet sheet{RankingSheetName, {}, 1, 2, {}};
    // This reference points into sheet.Rows, so the headings must be complete before the next row
    // is pushed, which may move them.
    std::vector<TCell>& headings = sheet.Rows.emplace_back();
    for (const char* heading : RankingHeadings) {
        headings.push_back({heading, TKind::Heading});
    }
    for (const TRankingRow& row : league.Ranking) {
        std::vector<TCell> cells{{std::to_string(row.Place), TKind::Figure},
                                 {row.Name, TKind::Name}};
        for (const std::string* figure : Figures(row)) {
            cells.push_back({*figure, TKind::Figure});
        }
        sheet.Rows.push_back(std::move(cells));
    }
    return sheet;
}

// One row and one group of columns per player, both in the order of league.Players. Headings,
// spans and cells must count their columns alike, since nothing but position ties them together.
TSheet MatrixSheet(const TShownLeague& league) {
    TSheet sheet{MatrixSheetName, {}, 2, 2, {}};
    // Two heading rows, as in the matrix window: each opponent over his six games, then
    // "w" and "z" over the games themselves.
    std::vector<TCell> opponents(2, {"", TKind::Heading});
    std::vector<TCell> games{{RankingHeadings[0], TKind::Heading},
                             {RankingHeadings[1], TKind::Heading}};
    for (const TShownPlayer& opponent : league.Players) {
        // The size before the push is the opponent's first column. With six games the first
        // opponent gets columns 2 to 7 and the second 8 to 13.
        const int first = static_cast<int>(opponents.size());
        opponents.push_back(
            {std::to_string(opponent.Number) + " " + opponent.Name, TKind::Heading});
        // Empty cells under the rest of the span keep size() equal to the next free column for the
        // next opponent.
        opponents.resize(opponents.size() + qordeclar::GamesPerPair - 1, {"", TKind::Heading});
        sheet.Spans.push_back({0, first, first + qordeclar::GamesPerPair - 1});
        for (int g = 1; g <= qordeclar::GamesPerPair; ++g) {
            games.push_back({GameHeading(g), TKind::Heading});
        }
    }
    // The points have a heading in the second row only, so the first heading row is one cell
    // shorter than the others.
    games.push_back({"Ptn", TKind::Heading});
    sheet.Rows.push_back(std::move(opponents));
    sheet.Rows.push_back(std::move(games));
    const int count = static_cast<int>(league.Players.size());
    for (int r = 0; r < count; ++r) {
        const TShownPlayer& player = league.Players[static_cast<std::size_t>(r)];
        std::vector<TCell> cells{{std::to_string(player.Number), TKind::Figure},
                                 {player.Name, TKind::Name}};
        // The same order as the headings: game g against opponent i lands in column 2 + i *
        // GamesPerPair + g - 1, so with six games i = 1 and g = 3 give column 10. The player's own
        // columns are filled too, which keeps the later ones in place.
        for (int i = 0; i < count; ++i) {
            for (int g = 1; g <= qordeclar::GamesPerPair; ++g) {
                cells.push_back({MatrixCell(league, r, i, g), TKind::Figure});
            }
        }
        cells.push_back({player.Points, TKind::Figure});
        sheet.Rows.push_back(std::move(cells));
    }
    return sheet;
}

// True only when the whole text is one number that fits a long: "12" and "-3" pass, while "X",
// "12a", "+3", " 3" and an empty text do not. `value` counts only on true, as "12a" leaves 12 in
// it.
bool IsWholeNumber(const std::string& text, long& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

// Characters, not bytes: a column as wide as its text looks in the spreadsheet.
double Characters(const std::string& text) {
    // Counts the bytes that do not continue a UTF-8 character, those not of the form 10xxxxxx:
    // "José" is five bytes and gives 4.
    return static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Each column as wide as its widest cell, a heading over several columns shared out
// among them, with room for the cell's margins and a bold heading.
std::vector<double> ColumnWidths(const TSheet& sheet) {
    constexpr double Margin = 2;
    std::vector<double> widths;
    const auto spanned = [&sheet](std::size_t r, std::size_t c) {
        return std::any_of(sheet.Spans.begin(), sheet.Spans.end(), [&](const TSpan& s) {
            return static_cast<std::size_t>(s.Row) == r && c >= static_cast<std::size_t>(s.First) &&
                   c <= static_cast<std::size_t>(s.Last);
        });
    };
    for (std::size_t r = 0; r < sheet.Rows.size(); ++r) {
        const std::vector<TCell>& row = sheet.Rows[r];
        // Only columns new to `widths` get the starting width of 3, and the maximum keeps a
        // shorter row from cutting off columns already measured.
        widths.resize(std::max(widths.size(), row.size()), Margin + 1);
        for (std::size_t c = 0; c < row.size(); ++c) {
            // A spanned heading would otherwise widen its first column alone; it is weighed below
            // against all its columns together.
            if (!spanned(r, c)) {
                widths[c] = std::max(widths[c], Characters(row[c].Text) + Margin);
            }
        }
    }
    // Runs after all rows are measured, because a heading only adds what its columns still lack.
    for (const TSpan& span : sheet.Spans) {
        const auto first = widths.begin() + span.First;
        const auto last = widths.begin() + span.Last + 1;
        const double needed =
            Characters(
                sheet.Rows[static_cast<std::size_t>(span.Row)][static_cast<std::size_t>(span.First)]
                    .Text) +
            Margin;
        const double have = std::accumulate(first, last, 0.0);
        // A heading of 22 characters needs 24; six columns of 3 have 18, so each grows by 1 to 4.
        if (needed > have) {
            const double more = (needed - have) / static_cast<double>(last - first);
            std::for_each(first, last, [more](double& w) { w += more; });
        }
    }
    return widths;
}

// Both formats belong to the workbook and are gone after workbook_close.
struct TFormats {
    lxw_format* Heading;
    lxw_format* Spanning;
};

// Keeps the first error of the calls that give one.
void Keep(lxw_error& first, lxw_error result) {
    if (first == LXW_NO_ERROR) {
        first = result;
    }
}

// Library errors are gathered in `error` rather than thrown, so that the caller still reaches
// workbook_close, which frees everything.
void WriteSheet(lxw_workbook* workbook, const TSheet& sheet, const TFormats& formats,
                lxw_error& error) {
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.Name);
    if (worksheet == nullptr) {
        Keep(error, LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
    }
    for (std::size_t r = 0; r < sheet.Rows.size(); ++r) {
        const auto row = static_cast<lxw_row_t>(r);
        for (std::size_t c = 0; c < sheet.Rows[r].size(); ++c) {
            const TCell& cell = sheet.Rows[r][c];
            const auto column = static_cast<lxw_col_t>(c);
            long number = 0;
            if (cell.Text.empty()) {
                continue;
            }
            // The kind is tested first, so a player named "1234" stays text. A figure that is no
            // whole number, such as "X", is written as text as well.
            if (cell.Kind == TKind::Figure && IsWholeNumber(cell.Text, number)) {
                Keep(error, worksheet_write_number(worksheet, row, column,
                                                   static_cast<double>(number), nullptr));
            } else {
                Keep(error, worksheet_write_string(worksheet, row, column, cell.Text.c_str(),
                                                   cell.Kind == TKind::Heading ? formats.Heading
                                                                               : nullptr));
            }
        }
    }
    // Must follow the cells: the merge writes the heading again in its first cell, replacing the
    // merely bold one with the centred one. The library refuses to merge a single cell, so a span
    // needs at least two columns.
    for (const TSpan& span : sheet.Spans) {
        const auto row = static_cast<lxw_row_t>(span.Row);
        Keep(
            error,
            worksheet_merge_range(
                worksheet, row, static_cast<lxw_col_t>(span.First), row,
                static_cast<lxw_col_t>(span.Last),
                sheet.Rows[static_cast<std::size_t>(span.Row)][static_cast<std::size_t>(span.First)]
                    .Text.c_str(),
                formats.Spanning));
    }
    const std::vector<double> widths = ColumnWidths(sheet);
    for (std::size_t c = 0; c < widths.size(); ++c) {
        const auto column = static_cast<lxw_col_t>(c);
        Keep(error, worksheet_set_column(worksheet, column, column, widths[c], nullptr));
    }
    // The library takes the first row and column that scroll, which, counted from zero, equal the
    // numbers of frozen ones.
    worksheet_freeze_panes(worksheet, static_cast<lxw_row_t>(sheet.FrozenRows),
                           static_cast<lxw_col_t>(sheet.FrozenColumns));
}

[[noreturn]] void Fail(const std::string& why) {
    throw std::runtime_error(why);
}

// Reads from offset 0 whatever the descriptor's own position, until a read gives nothing. `at`
// advances only by what was got, so short and interrupted reads lose no bytes.
std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[64 * 1024];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            Fail(ErrorText(errno));
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
}

std::string Workbook(const TShownLeague& league) {
    // Both grids are built before the library is called, so an exception here leaves no workbook
    // to free.
    const TSheet sheets[] = {RankingSheet(league), MatrixSheet(league)};
    // The anonymous file lives as long as a descriptor to it is open, so `memory` has to outlast
    // ReadAll.
    const qordeclar::TDescriptor memory(::memfd_create("velkor-export.xlsx", MFD_CLOEXEC));
    if (!memory.IsOpen()) {
        Fail(ErrorText(errno));
    }
    // Opening this path opens the same memory file anew, so the library can close its own handle
    // while ours stays open.
    const std::string path = "/proc/self/fd/" + std::to_string(memory.Get());
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (workbook == nullptr) {
        Fail("libxlsxwriter kan \"" + path + "\" niet openen");
    }
    // The file's own time, not the clock's: the same league gives the same workbook.
    std::string title = league.Title;
    lxw_doc_properties properties{};
    // The library's field is a char*, which the const league cannot give; hence the copy in
    // `title`.
    properties.title = title.data();
    properties.created = league.Updated.Time;
    lxw_error error = workbook_set_properties(workbook, &properties);
    TFormats formats{workbook_add_format(workbook), workbook_add_format(workbook)};
    // Setting properties on a null format would crash. The error is kept and the work goes on to
    // workbook_close.
    if (formats.Heading == nullptr || formats.Spanning == nullptr) {
        Keep(error, LXW_ERROR_MEMORY_MALLOC_FAILED);
    } else {
        format_set_bold(formats.Heading);
        format_set_bold(formats.Spanning);
        format_set_align(formats.Spanning, LXW_ALIGN_CENTER);
    }
    for (const TSheet& sheet : sheets) {
        WriteSheet(workbook, sheet, formats, error);
    }
    // Frees the workbook, whatever it returns.
    Keep(error, workbook_close(workbook));
    if (error != LXW_NO_ERROR) {
        Fail(std::string("libxlsxwriter: ") + lxw_strerror(error));
    }
    // The library packs the XLSX file in workbook_close, so the bytes can be read only after it.
    return ReadAll(memory.Get());
}

} // namespace

} // namespace velkorexport

// extern "C" keeps the name unmangled, so that it can be looked up as XlsxEntryPoint. The
// signature must match TXlsxEntry by hand, because the loading side casts the pointer unchecked.
// Failures derived from std::exception return as false with their text in `error`, and `xlsx` is
// assigned only once Workbook has succeeded.
extern "C" __attribute__((visibility("default"))) bool
velkor_export_xlsx(const velkorexport::TShownLeague& league, std::string& xlsx,
                   std::string& error) {
    try {
        xlsx = velkorexport::Workbook(league);
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}
