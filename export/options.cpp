// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the command line: one table of the options, read by the league's reader
// (commandline.h), and what each sets.
#include "options.h"

#include "commandline.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

namespace velkorexport {

namespace {

// Matches without regard to case, so "A4", "a4" and "LETTER" all pass. The comparison uses a
// lower-cased copy, which leaves `value` as typed for the error message.
TPaper PaperNamed(const std::string& value) {
    std::string lower = value;
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes outside ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "a4") {
        return TPaper::A4;
    }
    if (lower == "letter") {
        return TPaper::Letter;
    }
    throw EUsageError("--paper neemt A4 of Letter, niet \"" + value + "\"");
}

// Takes exactly one of two one-character strings. An empty value or ";;" raises, so value[0] is
// the whole value.
char SeparatorNamed(const std::string& value) {
    if (value != ";" && value != ",") {
        throw EUsageError("--separator neemt ; of , niet \"" + value + "\"");
    }
    return value[0];
}

// The words of --after, split at blanks; no shell sees them, so nothing in them is
// expanded or quoted.
std::vector<std::string> SplitWords(const std::string& command) {
    std::vector<std::string> words;
    std::size_t at = 0;
    // Skips any run of blanks, so no empty words arise and a command of blanks only gives an empty
    // list. For "sh  run.sh" the first word spans 0 to 2 and the second starts at 4.
    while ((at = command.find_first_not_of(" \t", at)) != std::string::npos) {
        const std::size_t end = command.find_first_of(" \t", at);
        // For the last word `end` is npos, and the huge count makes substr take the rest of the
        // string. The next search then starts at npos, finds nothing and ends the loop.
        words.push_back(command.substr(at, end - at));
        at = end;
    }
    return words;
}

// Fills a file or folder option that may be given once. A field that is set therefore never holds
// an empty string, and MakeOutputs relies on that when it looks at the last character of the CSV
// folder.
void SetOnce(std::optional<std::string>& field, std::string_view option, const std::string& value) {
    if (field) {
        throw EUsageError(std::string(option) + " twee keer gegeven");
    }
    if (value.empty()) {
        throw EUsageError(std::string(option) + " heeft een bestandsnaam nodig");
    }
    field = value;
}

// The options in the order of the help.
const TProgramOption Table[] = {
    {"--html", "BESTAND", "een webpagina die op zichzelf staat"},
    {"--csv", "MAP", "ranking.csv en matrix.csv in MAP (UTF-8 met BOM)"},
    {"--xlsx", "BESTAND", "een rekenblad met de ranglijst en de kruistabel op twee\nbladen"},
    {"--pdf", "BESTAND", "de ranglijst, en de kruistabel op een liggende pagina"},
    {"--json", "BESTAND", "de competitie en de stand als één JSON-document"},
    {"--title", "TEKST", "de titelregel (standaard \"Competitiestand\")"},
    {"--separator", "; of ,", "het scheidingsteken van de CSV-velden (standaard ;)"},
    {"--paper", "A4|Letter", "het papier van de PDF (standaard A4)"},
    {"--fragment", nullptr, "alleen de inhoud van de pagina, voor een sjabloon van de\neigen site"},
    {"--stylesheet", "ADRES", "een stijlblad koppelen in plaats van de eigen stijl"},
    {"--watch", nullptr,
     "blijven lopen en na elke wijziging van de competitie\nopnieuw schrijven; stopt op SIGTERM "
     "of SIGINT"},
    {"--after", "OPDRACHT",
     "na elke keer schrijven OPDRACHT uitvoeren (zonder shell,\nde woorden gescheiden door "
     "spaties)"},
    {"--help", nullptr, nullptr},
    {"--version", nullptr, "deze tekst, of de versie"},
    {"-h", nullptr, nullptr},
};

// The column where the help's texts begin.
constexpr std::size_t HelpColumn = 23;

using TApply = void (*)(TOptions&, const std::string&);

// What each option of the table sets, in the table's order.
const TApply Applied[] = {
    [](TOptions& o, const std::string& v) { SetOnce(o.Html, "--html", v); },
    [](TOptions& o, const std::string& v) {
        // Refused here because MakeOutputs would turn "-" into "-/ranking.csv", a path that no
        // longer equals StandardOutput. A folder really called "-" can still be given as "./-".
        if (v == StandardOutput) {
            throw EUsageError("--csv schrijft twee bestanden in een map; \"-\" is geen map");
        }
        SetOnce(o.CsvFolder, "--csv", v);
    },
    [](TOptions& o, const std::string& v) { SetOnce(o.Xlsx, "--xlsx", v); },
    [](TOptions& o, const std::string& v) { SetOnce(o.Pdf, "--pdf", v); },
    [](TOptions& o, const std::string& v) { SetOnce(o.Json, "--json", v); },
    [](TOptions& o, const std::string& v) {
        // Every page and document has a title line; an empty one would leave a gap.
        if (v.find_first_not_of(" \t") == std::string::npos) {
            throw EUsageError("--title heeft een tekst nodig");
        }
        // Unlike the outputs, a title may be repeated: the last one given counts. It is kept with
        // any blanks around it.
        o.Title = v;
    },
    [](TOptions& o, const std::string& v) { o.Separator = SeparatorNamed(v); },
    [](TOptions& o, const std::string& v) { o.Paper = PaperNamed(v); },
    [](TOptions& o, const std::string&) { o.Fragment = true; },
    [](TOptions& o, const std::string& v) {
        // The same two checks as SetOnce, written out because its message asks for a file name and
        // this value is an address.
        if (o.Stylesheet) {
            throw EUsageError("--stylesheet twee keer gegeven");
        }
        if (v.empty()) {
            throw EUsageError("--stylesheet heeft een adres nodig");
        }
        o.Stylesheet = v;
    },
    [](TOptions& o, const std::string&) { o.Watch = true; },
    [](TOptions& o, const std::string& v) {
        // An empty `After` means the option was not given. This holds because a command without
        // words raises below instead of leaving the list empty.
        if (!o.After.empty()) {
            throw EUsageError("--after twee keer gegeven");
        }
        o.After = SplitWords(v);
        if (o.After.empty()) {
            throw EUsageError("--after heeft een opdracht nodig");
        }
    },
    [](TOptions& o, const std::string&) { o.Help = true; },
    [](TOptions& o, const std::string&) { o.Version = true; },
    [](TOptions& o, const std::string&) { o.Help = true; },
};
// Only the lengths are compared. The order is not checked, so a row moved in Table must move in
// Applied too, or an option would set another one's field.
static_assert(std::size(Applied) == std::size(Table), "one action for each option");

// Two outputs on one path would leave only the last one written; two on standard
// output would run together.
void CheckDistinctOutputs(const TOptions& options) {
    std::vector<std::string> paths;
    // The CSV folder is left out, since it is not itself a file. Paths are compared as text:
    // "a.html" and "./a.html" pass here, and CheckPlaces in outputs.cpp compares them as files
    // later.
    for (const auto* output : {&options.Html, &options.Pdf, &options.Json, &options.Xlsx}) {
        if (*output) {
            paths.push_back(**output);
        }
    }
    // Sorting puts equal paths next to each other, which is what adjacent_find needs.
    std::sort(paths.begin(), paths.end());
    if (std::adjacent_find(paths.begin(), paths.end()) != paths.end()) {
        throw EUsageError("twee uitvoeren zouden op dezelfde plaats komen");
    }
}

} // namespace

// Reads the arguments one by one, each option checking its own value as it is applied. Rules that
// concern several options wait until the loop is done, so the order on the command line does not
// matter to them.
TOptions ParseOptions(const std::vector<std::string>& arguments) {
    TOptions options;
    bool haveFile = false;
    bool optionsEnded = false;
    // Views into `arguments`, index for index, so `i` serves both vectors. They stay valid because
    // `arguments` outlives them.
    const std::vector<std::string_view> words(arguments.begin(), arguments.end());
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument count as the league file, not as options. After "--"
        // everything does, so "-- -x" reads a league file named "-x".
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            // LeagueFile starts with a default name, so its content cannot tell whether a file was
            // given; `haveFile` does.
            if (haveFile) {
                throw EUsageError("maar één competitiebestand, niet ook \"" + argument + "\"");
            }
            options.LeagueFile = argument;
            haveFile = true;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const TArgumentRead read = ReadArgument(words, i, Table);
        const std::string name(read.Name);
        switch (read.Kind) {
        case TArgumentRead::TKind::NotInTable:
            throw EUsageError("onbekende optie \"" + name + "\"");
        case TArgumentRead::TKind::ValueNotTaken:
            throw EUsageError(name + " neemt geen waarde");
        case TArgumentRead::TKind::ValueMissing:
            throw EUsageError(name + " heeft een waarde nodig");
        case TArgumentRead::TKind::Option:
            // The distance from the start of Table is the row number, which is also the index of
            // the action: "--xlsx" is row 2 and runs Applied[2]. The entry must therefore point
            // into Table itself, not to a copy.
            Applied[read.Option - std::begin(Table)](options, read.Value);
            break;
        }
    }
    // Help and version need no output, so they return before the checks on combinations. Faults
    // found in the loop still raise: "--paper B5 --help" ends in a usage error.
    if (options.Help || options.Version) {
        return options;
    }
    if (!options.Html && !options.CsvFolder && !options.Pdf && !options.Json && !options.Xlsx) {
        throw EUsageError("niets te schrijven: geef --html, --csv, --xlsx, --pdf of --json");
    }
    // An output that was not asked for is an empty optional, which never equals "-". The CSV
    // folder needs no test, as "-" was already refused for it.
    if (options.Watch && (options.Html == StandardOutput || options.Pdf == StandardOutput ||
                          options.Json == StandardOutput || options.Xlsx == StandardOutput)) {
        throw EUsageError(
            "--watch schrijft bestanden; \"-\" zou elke stand achter de vorige zetten");
    }
    // Tested after the loop, so "--after" may come before "--watch".
    if (!options.After.empty() && !options.Watch) {
        throw EUsageError("--after hoort bij --watch");
    }
    CheckDistinctOutputs(options);
    return options;
}

// Written by hand apart from Table, so a new option has to be added here as well.
std::string UsageText() {
    return "gebruik: velkor-export [--html BESTAND] [--csv MAP] [--xlsx BESTAND] [--pdf BESTAND]\n"
           "                      [--json BESTAND] [--title TEKST] [--separator ;|,]\n"
           "                      [--paper A4|Letter] [--fragment] [--stylesheet ADRES]\n"
           "                      [--watch [--after OPDRACHT]] [BESTAND]\n";
}

// The option lines are made from Table; the text on exit statuses is fixed and has to follow the
// program's behaviour by hand.
std::string HelpText() {
    return UsageText() +
           "\n"
           "Schrijft de ranglijst en de kruistabel van een velkor-competitiebestand\n"
           "(standaard: qordata.dat in de huidige map) voor een website, een rekenblad of\n"
           "een e-mail. Het competitiebestand wordt alleen gelezen, nooit veranderd, ook\n"
           "niet terwijl velkor het open heeft.\n"
           "\n" +
           OptionLines(Table, HelpColumn) +
           "\n"
           "BESTAND \"-\" schrijft die uitvoer naar de standaarduitvoer. Er mogen meer\n"
           "uitvoeren tegelijk gegeven worden. Afsluitstatus: 0 klaar (er kan een\n"
           "waarschuwing getoond zijn), 1 het competitiebestand kon niet gelezen of een\n"
           "uitvoer niet geschreven worden, 2 een verkeerde opdrachtregel of een uitvoer\n"
           "die het competitiebestand of een andere uitvoer zou overschrijven.\n";
}

} // namespace velkorexport
