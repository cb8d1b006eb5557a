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
    throw EUsageError("--paper neemt A4 of Letter, niet \"" + value + "\"");
}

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
    while ((at = command.find_first_not_of(" \t", at)) != std::string::npos) {
        const std::size_t end = command.find_first_of(" \t", at);
        words.push_back(command.substr(at, end - at));
        at = end;
    }
    return words;
}

void SetOnce(std::optional<std::string>& field, std::string_view option, const std::string& value) {
    if (field) {
        throw EUsageError(std::string(option) + " twee keer gegeven");
    }
    if (value.empty()) {
        throw EUsageError(std::string(option) + " heeft een bestandsnaam nodig");
    }
    field = value;
}

const TOptionRule Rules[] = {
    {"--html", true, [](TOptions& o, const std::string& v) { SetOnce(o.Html, "--html", v); }},
    {"--csv", true,
     [](TOptions& o, const std::string& v) {
         if (v == StandardOutput) {
             throw EUsageError("--csv schrijft twee bestanden in een map; \"-\" is geen map");
         }
         SetOnce(o.CsvFolder, "--csv", v);
     }},
    {"--pdf", true, [](TOptions& o, const std::string& v) { SetOnce(o.Pdf, "--pdf", v); }},
    {"--json", true, [](TOptions& o, const std::string& v) { SetOnce(o.Json, "--json", v); }},
    {"--xlsx", true, [](TOptions& o, const std::string& v) { SetOnce(o.Xlsx, "--xlsx", v); }},
    {"--fragment", false, [](TOptions& o, const std::string&) { o.Fragment = true; }},
    {"--stylesheet", true,
     [](TOptions& o, const std::string& v) {
         if (o.Stylesheet) {
             throw EUsageError("--stylesheet twee keer gegeven");
         }
         if (v.empty()) {
             throw EUsageError("--stylesheet heeft een adres nodig");
         }
         o.Stylesheet = v;
     }},
    {"--watch", false, [](TOptions& o, const std::string&) { o.Watch = true; }},
    {"--after", true,
     [](TOptions& o, const std::string& v) {
         if (!o.After.empty()) {
             throw EUsageError("--after twee keer gegeven");
         }
         o.After = SplitWords(v);
         if (o.After.empty()) {
             throw EUsageError("--after heeft een opdracht nodig");
         }
     }},
    {"--title", true,
     [](TOptions& o, const std::string& v) {
         // Every page and document has a title line; an empty one would leave a gap.
         if (v.find_first_not_of(" \t") == std::string::npos) {
             throw EUsageError("--title heeft een tekst nodig");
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
    for (const auto* output : {&options.Html, &options.Pdf, &options.Json, &options.Xlsx}) {
        if (*output) {
            paths.push_back(**output);
        }
    }
    std::sort(paths.begin(), paths.end());
    if (std::adjacent_find(paths.begin(), paths.end()) != paths.end()) {
        throw EUsageError("twee uitvoeren zouden op dezelfde plaats komen");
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
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const TOptionRule* rule = RuleNamed(name);
        if (rule == nullptr) {
            throw EUsageError("onbekende optie \"" + name + "\"");
        }
        std::string value;
        if (equals != std::string::npos) {
            if (!rule->TakesValue) {
                throw EUsageError(name + " neemt geen waarde");
            }
            value = argument.substr(equals + 1);
        } else if (rule->TakesValue) {
            if (i + 1 == arguments.size()) {
                throw EUsageError(name + " heeft een waarde nodig");
            }
            value = arguments[++i];
        }
        rule->Apply(options, value);
    }
    if (options.Help || options.Version) {
        return options;
    }
    if (!options.Html && !options.CsvFolder && !options.Pdf && !options.Json && !options.Xlsx) {
        throw EUsageError("niets te schrijven: geef --html, --csv, --xlsx, --pdf of --json");
    }
    if (options.Watch && (options.Html == StandardOutput || options.Pdf == StandardOutput ||
                          options.Json == StandardOutput || options.Xlsx == StandardOutput)) {
        throw EUsageError(
            "--watch schrijft bestanden; \"-\" zou elke stand achter de vorige zetten");
    }
    if (!options.After.empty() && !options.Watch) {
        throw EUsageError("--after hoort bij --watch");
    }
    CheckDistinctOutputs(options);
    return options;
}

std::string UsageText() {
    return "gebruik: velkor-export [--html BESTAND] [--csv MAP] [--xlsx BESTAND] [--pdf BESTAND]\n"
           "                      [--json BESTAND] [--title TEKST] [--separator ;|,]\n"
           "                      [--paper A4|Letter] [--fragment] [--stylesheet ADRES]\n"
           "                      [--watch [--after OPDRACHT]] [BESTAND]\n";
}

std::string HelpText() {
    return UsageText() +
           "\n"
           "Schrijft de ranglijst en de kruistabel van een velkor-competitiebestand\n"
           "(standaard: qordata.dat in de huidige map) voor een website, een rekenblad of\n"
           "een e-mail. Het competitiebestand wordt alleen gelezen, nooit veranderd, ook\n"
           "niet terwijl velkor het open heeft.\n"
           "\n"
           "  --html BESTAND       een webpagina die op zichzelf staat\n"
           "  --csv MAP            ranking.csv en matrix.csv in MAP (UTF-8 met BOM)\n"
           "  --xlsx BESTAND       een rekenblad met de ranglijst en de kruistabel op twee\n"
           "                       bladen\n"
           "  --pdf BESTAND        de ranglijst, en de kruistabel op een liggende pagina\n"
           "  --json BESTAND       de competitie en de stand als één JSON-document\n"
           "  --title TEKST        de titelregel (standaard \"Competitiestand\")\n"
           "  --separator ; of ,   het scheidingsteken van de CSV-velden (standaard ;)\n"
           "  --paper A4|Letter    het papier van de PDF (standaard A4)\n"
           "  --fragment           alleen de inhoud van de pagina, voor een sjabloon van de\n"
           "                       eigen site\n"
           "  --stylesheet ADRES   een stijlblad koppelen in plaats van de eigen stijl\n"
           "  --watch              blijven lopen en na elke wijziging van de competitie\n"
           "                       opnieuw schrijven; stopt op SIGTERM of SIGINT\n"
           "  --after OPDRACHT     na elke keer schrijven OPDRACHT uitvoeren (zonder shell,\n"
           "                       de woorden gescheiden door spaties)\n"
           "  --help, --version    deze tekst, of de versie\n"
           "\n"
           "BESTAND \"-\" schrijft die uitvoer naar de standaarduitvoer. Er mogen meer\n"
           "uitvoeren tegelijk gegeven worden. Afsluitstatus: 0 klaar (er kan een\n"
           "waarschuwing getoond zijn), 1 het competitiebestand kon niet gelezen of een\n"
           "uitvoer niet geschreven worden, 2 een verkeerde opdrachtregel of een uitvoer\n"
           "die het competitiebestand of een andere uitvoer zou overschrijven.\n";
}

} // namespace velkorexport
