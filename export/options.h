// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of velkor-export: which outputs to write where, and how.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velkorexport {

enum class TPaper { A4, Letter };

// "-" as a path stands for standard output.
inline constexpr const char* StandardOutput = "-";

struct TOptions {
    std::string LeagueFile = "qordata.dat";
    std::optional<std::string> Html;
    std::optional<std::string> CsvFolder;
    std::optional<std::string> Pdf;
    std::optional<std::string> Json;
    std::optional<std::string> Xlsx;
    std::string Title = "Competitiestand";
    // The page's body only, for a site's own template; a stylesheet linked instead of the
    // page's own.
    bool Fragment = false;
    std::optional<std::string> Stylesheet;
    // Keep running and write the outputs again after each change of the league; run
    // `After` (a program and its arguments, no shell) after each time they are written.
    bool Watch = false;
    std::vector<std::string> After;
    char Separator = ';';
    TPaper Paper = TPaper::A4;
    bool Help = false;
    bool Version = false;
};

// A command line that cannot be carried out as given; the program shows usage with it.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The arguments after the program's name. Raises EUsageError.
TOptions ParseOptions(const std::vector<std::string>& arguments);

// The one-line synopsis, and the full text of --help.
std::string UsageText();
std::string HelpText();

} // namespace velkorexport
