// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the outputs back with readers that share nothing with the writers: an XML
// reader for the page, Python's csv module for the CSV files, Gnumeric's ssconvert for
// the CSV files and the workbook as a spreadsheet opens them, Qt's JSON parser, and
// poppler's pdftotext and pdfinfo for the PDF.
#pragma once

#include <QJsonDocument>
#include <map>
#include <string>
#include <vector>

namespace exporttest {

// A table as rows of cell texts, heading rows included.
using TTable = std::vector<std::vector<std::string>>;

struct TElement {
    std::string Name;
    std::map<std::string, std::string> Attributes;
};

struct TPage {
    std::string Error;                           // empty when the page is well-formed
    std::string Title;                           // of <title>
    std::string Heading;                         // of <h1>
    std::map<std::string, TTable> Tables;        // by the table's id
    std::map<std::string, std::string> Captions; // by the table's id: its heading's text
    std::vector<std::string> Headings2;          // the section headings, in order
    std::map<std::string, std::string> ById;     // the text of every element with an id
    std::vector<std::string> ToPlay;             // the items of the list of games still to play
    std::vector<TElement> Elements;              // every element, in document order
};

TPage ReadPage(const std::string& html);

// Parses `path` with `separator` through python3's csv module (strict, the byte-order
// mark taken off). Fails the test when it cannot.
TTable ReadCsv(const std::string& path, char separator);

QJsonDocument ReadJson(const std::string& text, std::string& error);

// One sheet as Gnumeric reads it.
struct TSheetCell {
    int Row = 0;
    int Column = 0;
    std::string Kind; // "text", "number", "formula", ...
    std::string Text;
};
struct TSheet {
    std::string Name;
    TTable Csv;                      // as ssconvert writes the sheet to CSV
    std::vector<TSheetCell> Cells;   // every cell with a value
    std::string Unfrozen;            // the first cell below and right of the frozen panes
    std::vector<std::string> Merged; // "C1:H1"
    double DefaultWidth = 0;         // points
    std::map<int, double> Widths;    // points, by column from 0
};

// Opens `path` (an XLSX file, or a CSV file as Gnumeric imports it) with ssconvert.
// Fails the test when it cannot.
std::vector<TSheet> ReadSheets(const std::string& path);

// The text of one page of a PDF, laid out as printed; and pdfinfo's fields for it.
std::string PdfText(const std::string& path, int page);
std::map<std::string, std::string> PdfInfo(const std::string& path);

// Validates the JSON document at `path` against the schema the package installs; returns
// the violations, empty when there are none.
std::string SchemaViolations(const std::string& path);

// Runs `tidy` on the file; returns its status and puts its report in `report`.
int Tidy(const std::string& path, std::string& report);

} // namespace exporttest
