// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the command line: one table of the options and what each sets.
#include "options.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>

namespace velkorexport {

namespace {

struct TOptionRule {
    std::string_view Name;
    bool TakesValue;
    std::function<void(TOptions&, const std::string&)> Apply;
};

TPaper PaperNamed(const std::string& value) {
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "a4") {
        return TPaper::A4;
    }
    if (lower == "letter") {
        return TPaper::Letter;
    }
    throw EUsageError("--paper takes A4 or Letter, not \"" + value + "\"");
}

char SeparatorNamed(const std::string& value) {
    if (value != ";" && value != ",") {
        throw EUsageError("--separator takes ; or , not \"" + value + "\"");
    }
    return value[0];
}

void SetOnce(std::optional<std::string>& field, std::string_view option, const std::string& value) {
    if (field) {
        throw EUsageError(std::string(option) + " given twice");
    }
    if (value.empty()) {
        throw EUsageError(std::string(option) + " needs a file name");
    }
    field = value;
}

const TOptionRule Rules[] = {
    {"--html", true, [](TOptions& o, const std::string& v) { SetOnce(o.Html, "--html", v); }},
    {"--csv", true,
     [](TOptions& o, const std::string& v) {
         if (v == StandardOutput) {
             throw EUsageError("--csv writes two files into a folder; \"-\" is no folder");
         }
         SetOnce(o.CsvFolder, "--csv", v);
     }},
    {"--pdf", true, [](TOptions& o, const std::string& v) { SetOnce(o.Pdf, "--pdf", v); }},
    {"--json", true, [](TOptions& o, const std::string& v) { SetOnce(o.Json, "--json", v); }},
    {"--title", true,
     [](TOptions& o, const std::string& v) {
         // Every page and document has a title line; an empty one would leave a gap.
         if (v.find_first_not_of(" \t") == std::string::npos) {
             throw EUsageError("--title needs a text");
         }
         o.Title = v;
     }},
    {"--separator", true,
     [](TOptions& o, const std::string& v) { o.Separator = SeparatorNamed(v); }},
    {"--paper", true, [](TOptions& o, const std::string& v) { o.Paper = PaperNamed(v); }},
    {"--help", false, [](TOptions& o, const std::string&) { o.Help = true; }},
    {"-h", false, [](TOptions& o, const std::string&) { o.Help = true; }},
    {"--version", false, [](TOptions& o, const std::string&) { o.Version = true; }},
};

const TOptionRule* RuleNamed(std::string_view name) {
    const auto found = std::find_if(std::begin(Rules), std::end(Rules),
                                    [&](const TOptionRule& rule) { return rule.Name == name; });
    return found == std::end(Rules) ? nullptr : found;
}

// Two outputs on one path would leave only the last one written; two on standard
// output would run together.
void CheckDistinctOutputs(const TOptions& options) {
    std::vector<std::string> paths;
    for (const auto* output : {&options.Html, &options.Pdf, &options.Json}) {
        if (*output) {
            paths.push_back(**output);
        }
    }
    std::sort(paths.begin(), paths.end());
    if (std::adjacent_find(paths.begin(), paths.end()) != paths.end()) {
        throw EUsageError("two outputs are to be written to the same place");
    }
}

} // namespace

TOptions ParseOptions(const std::vector<std::string>& arguments) {
    TOptions options;
    bool haveFile = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            if (haveFile) {
                throw EUsageError("only one league file, not also \"" + argument + "\"");
            }
            options.LeagueFile = argument;
            haveFile = true;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const TOptionRule* rule = RuleNamed(name);
        if (rule == nullptr) {
            throw EUsageError("unknown option \"" + name + "\"");
        }
        std::string value;
        if (equals != std::string::npos) {
            if (!rule->TakesValue) {
                throw EUsageError(name + " takes no value");
            }
            value = argument.substr(equals + 1);
        } else if (rule->TakesValue) {
            if (i + 1 == arguments.size()) {
                throw EUsageError(name + " needs a value");
            }
            value = arguments[++i];
        }
        rule->Apply(options, value);
    }
    if (options.Help || options.Version) {
        return options;
    }
    if (!options.Html && !options.CsvFolder && !options.Pdf && !options.Json) {
        throw EUsageError("nothing to write: give --html, --csv, --pdf or --json");
    }
    CheckDistinctOutputs(options);
    return options;
}

std::string UsageText() {
    return "usage: velkor-export [--html FILE] [--csv FOLDER] [--pdf FILE] [--json FILE]\n"
           "                     [--title TEXT] [--separator ;|,] [--paper A4|Letter] [FILE]\n";
}

std::string HelpText() {
    return UsageText() +
           "\n"
           "Writes the ranking and the cross table of a velkor league file (default:\n"
           "qordata.dat in the current folder) for a website, a spreadsheet or mail.\n"
           "The league file is only read, never changed, also while velkor has it open.\n"
           "\n"
           "  --html FILE        one self-contained web page\n"
           "  --csv FOLDER       ranking.csv and matrix.csv in FOLDER (UTF-8 with BOM)\n"
           "  --pdf FILE         the ranking, and the cross table on a landscape page\n"
           "  --json FILE        the league and the standings as one JSON document\n"
           "  --title TEXT       the title line (default \"Competitiestand\")\n"
           "  --separator ; or , the CSV field separator (default ;)\n"
           "  --paper A4|Letter  the PDF's paper (default A4)\n"
           "  --help, --version  this text, or the version\n"
           "\n"
           "FILE \"-\" writes that output to standard output. Several outputs may be given\n"
           "at once. Exit status: 0 done (a warning may have been shown), 1 the league\n"
           "file could not be read or an output not written, 2 a wrong command line.\n";
}

} // namespace velkorexport
