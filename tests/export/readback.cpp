// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of the outputs.
#include "readback.h"

#include "exportrun.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

#ifndef VELKOR_SOURCE_DIR
#error "VELKOR_SOURCE_DIR"
#endif

namespace exporttest {

namespace {

// The text comes out as UTF-8, so it compares equal to the names the tests write as UTF-8
// literals.
std::string Std(const QString& text) {
    return text.toStdString();
}

// Collects a page in one forward pass: ReadPage hands each start and end tag to Start and End.
// TableId and InToPlay remember whether the reader is inside a table with an id or inside the list
// "te-spelen". Text() moves the same Xml reader on, so tags inside an element it reads reach
// neither method and are not in Page.Elements.
struct TPageReader {
    QXmlStreamReader Xml;
    TPage Page;
    std::string TableId;
    bool InToPlay = false;
    std::map<std::string, std::string> Labels; // table id to the id of its heading

    void Start() {
        TElement element{Std(Xml.name().toString()), {}};
        for (const QXmlStreamAttribute& attribute : Xml.attributes()) {
            element.Attributes[Std(attribute.name().toString())] =
                Std(attribute.value().toString());
        }
        // Stored before the branches below, whose operator[] lookups add an empty id to the local
        // copy when there is none; the stored copy keeps just the attributes the page has.
        Page.Elements.push_back(element);
        const std::string& name = element.Name;
        if (name == "table") {
            TableId = element.Attributes["id"];
            // The bare lookup creates the entry, so a table without rows still counts as present.
            // Rows and cells of a table without an id are skipped, since TableId is then empty.
            Page.Tables[TableId];
            Labels[TableId] = element.Attributes["aria-labelledby"];
        } else if (name == "ul") {
            InToPlay = element.Attributes["id"] == "te-spelen";
        } else if (name == "tr" && !TableId.empty()) {
            Page.Tables[TableId].emplace_back();
        } else if ((name == "th" || name == "td") && !TableId.empty()) {
            TTable& table = Page.Tables[TableId];
            // A cell may come before any tr; it needs a row to go into, as back() on an empty
            // table is undefined.
            if (table.empty()) {
                table.emplace_back();
            }
            table.back().push_back(Text());
        } else if (name == "h2") {
            const std::string text = Text();
            Page.Headings2.push_back(text);
            Page.ById[element.Attributes["id"]] = text;
        } else if (element.Attributes.count("id") && name != "html" && name != "div" &&
                   name != "ul" && name != "dl") {
            // The containers excluded above must stay out: Text() would swallow all they hold, and
            // the headings, tables and items inside would not reach Start. Cells in a table with
            // an id are taken by an earlier branch, so their own ids do not get into ById.
            Page.ById[element.Attributes["id"]] = Text();
        } else if (name == "li" && InToPlay) {
            Page.ToPlay.push_back(Text());
        } else if (name == "title") {
            Page.Title = Text();
        } else if (name == "h1") {
            Page.Heading = Text();
        }
    }
    // The element's whole text; the reader then stands on its end.
    std::string Text() { return Std(Xml.readElementText(QXmlStreamReader::IncludeChildElements)); }
    // The end tag on which Text() stops does not come here, because the next readNext() in
    // ReadPage steps past it. The table and ul branches of Start do not call Text(), so their ends
    // do arrive.
    void End() {
        const QString name = Xml.name().toString();
        if (name == "table") {
            TableId.clear();
        } else if (name == "ul") {
            InToPlay = false;
        }
    }
};

} // namespace

// atEnd() also turns true on a parse error, so a malformed page returns what was read up to that
// point, with Error set.
TPage ReadPage(const std::string& html) {
    TPageReader reader;
    reader.Xml.addData(QByteArray::fromStdString(html));
    while (!reader.Xml.atEnd()) {
        const auto token = reader.Xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            reader.Start();
        } else if (token == QXmlStreamReader::EndElement) {
            reader.End();
        }
    }
    // Labels are matched after the whole page is read, since a heading may follow the table that
    // refers to it. A label that matches no id leaves the table without a caption.
    for (const auto& [table, heading] : reader.Labels) {
        if (reader.Page.ById.count(heading)) {
            reader.Page.Captions[table] = reader.Page.ById.at(heading);
        }
    }
    if (reader.Xml.hasError()) {
        reader.Page.Error =
            Std(reader.Xml.errorString()) + " at line " + std::to_string(reader.Xml.lineNumber());
    }
    return reader.Page;
}

// The status is put in front of the output, so a validator that fails without printing anything
// still gives a non-empty result.
std::string SchemaViolations(const std::string& path) {
    TCommand command;
    const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    command.Arguments = {
        python, std::string(VELKOR_SOURCE_DIR) + "/tests/export/validatejson.py",
        std::string(VELKOR_SOURCE_DIR) + "/resources/export/velkor-export.schema.json", path};
    const TRun run = RunCommand(command);
    return run.Status == 0 ? std::string()
                           : "status " + std::to_string(run.Status) + ": " + run.Out + run.Err;
}

// The helper script prints the rows as a JSON array of arrays of strings. Failures are recorded
// with EXPECT, which does not stop the function: output that is no JSON gives an empty table, so
// callers check for that before they use front().
TTable ReadCsv(const std::string& path, char separator) {
    TCommand command;
    // Debian's own interpreter where it is there: a python3 found first on the path may be
    // a version manager's stand-in that takes ten times as long to start.
    const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    command.Arguments = {python, std::string(VELKOR_SOURCE_DIR) + "/tests/export/readcsv.py", path,
                         std::string(1, separator)};
    const TRun run = RunCommand(command);
    EXPECT_EQ(run.Status, 0) << "the CSV reader refused " << path << ": " << run.Err;
    std::string error;
    const QJsonDocument json = ReadJson(run.Out, error);
    EXPECT_EQ(error, "");
    TTable table;
    for (const QJsonValue& row : json.array()) {
        table.emplace_back();
        for (const QJsonValue& cell : row.toArray()) {
            table.back().push_back(Std(cell.toString()));
        }
    }
    return table;
}

std::vector<TSheet> ReadSheets(const std::string& path) {
    TCommand command;
    const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    command.Arguments = {python, std::string(VELKOR_SOURCE_DIR) + "/tests/export/readsheet.py",
                         path};
    const TRun run = RunCommand(command);
    EXPECT_EQ(run.Status, 0) << "ssconvert refused " << path << ": " << run.Err;
    std::string error;
    const QJsonDocument json = ReadJson(run.Out, error);
    EXPECT_EQ(error, "");
    std::vector<TSheet> sheets;
    for (const QJsonValue& value : json.array()) {
        const QJsonObject object = value.toObject();
        // This reference holds until the next emplace_back, which may move the sheets, so each
        // pass takes a new one.
        TSheet& sheet = sheets.emplace_back();
        sheet.Name = Std(object["name"].toString());
        for (const QJsonValue& row : object["csv"].toArray()) {
            sheet.Csv.emplace_back();
            for (const QJsonValue& cell : row.toArray()) {
                sheet.Csv.back().push_back(Std(cell.toString()));
            }
        }
        for (const QJsonValue& cell : object["cells"].toArray()) {
            const QJsonArray fields = cell.toArray();
            // The fields come in the order of TSheetCell's members: row, column, kind, text. Rows
            // and columns count from 0, so A1 is 0,0.
            sheet.Cells.push_back({fields[0].toInt(), fields[1].toInt(), Std(fields[2].toString()),
                                   Std(fields[3].toString())});
        }
        sheet.Unfrozen = Std(object["unfrozen"].toString());
        for (const QJsonValue& range : object["merged"].toArray()) {
            sheet.Merged.push_back(Std(range.toString()));
        }
        sheet.DefaultWidth = object["defaultWidth"].toDouble();
        const QJsonObject widths = object["widths"].toObject();
        for (auto it = widths.begin(); it != widths.end(); ++it) {
            // JSON keys are text; turned into numbers, column 2 sorts before column 10.
            sheet.Widths[it.key().toInt()] = it.value().toDouble();
        }
    }
    return sheets;
}

// Sets `error` in either case, to empty on success. After a failure the document is null, and its
// array() and object() are empty, so loops over them do nothing.
QJsonDocument ReadJson(const std::string& text, std::string& error) {
    QJsonParseError parseError{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(text), &parseError);
    error = parseError.error == QJsonParseError::NoError ? "" : Std(parseError.errorString());
    return document;
}

// Pages count from 1. The same number as first and last page limits the output to that page, and
// the final "-" sends it to standard output, where run.Out picks it up.
std::string PdfText(const std::string& path, int page) {
    const std::string number = std::to_string(page);
    TCommand command;
    command.Arguments = {"pdftotext", "-layout", "-enc", "UTF-8", "-f",
                         number,      "-l",      number, path,    "-"};
    const TRun run = RunCommand(command);
    EXPECT_EQ(run.Status, 0) << run.Err;
    return run.Out;
}

// With a page range pdfinfo lists the size of each page in it, here up to page 99, beside the
// fields of the whole document.
std::map<std::string, std::string> PdfInfo(const std::string& path) {
    TCommand command;
    command.Arguments = {"pdfinfo", "-f", "1", "-l", "99", path};
    const TRun run = RunCommand(command);
    EXPECT_EQ(run.Status, 0) << run.Err;
    std::map<std::string, std::string> fields;
    std::istringstream lines(run.Out);
    for (std::string line; std::getline(lines, line);) {
        // Splitting at the first colon keeps a value such as a time of day whole.
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        // Skips the padding after the colon: "Pages:      2" gives "2" under "Pages". A field with
        // nothing but spaces gives an empty value.
        const std::size_t value = line.find_first_not_of(' ', colon + 1);
        fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return fields;
}

// Unlike the other readers this records no test failure; the caller judges the status, which for
// tidy is 0 when there is nothing to report, 1 for warnings and 2 for errors.
int Tidy(const std::string& path, std::string& report) {
    TCommand command;
    command.Arguments = {"tidy", "-q", "-e", "--show-warnings", "yes", path};
    const TRun run = RunCommand(command);
    report = run.Err + run.Out;
    return run.Status;
}

} // namespace exporttest
