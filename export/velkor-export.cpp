// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-export: publishes a velkor league as a web page, CSV files, a PDF
// document or JSON, once or after every change of the league. It reads the league file
// and never writes it, so it can run beside velkor, and it needs no display.
#include "filesizelimit.h"
#include "leagueinput.h"
#include "options.h"
#include "outputs.h"
#include "watcher.h"

#include <csignal>
#include <iostream>

#ifndef VELKOR_VERSION
#error "VELKOR_VERSION: the project's version"
#endif

namespace {

constexpr const char* Program = "velkor-export";
constexpr int Failed = 1;
constexpr int WrongUsage = 2;

int ExportOnce(const velkorexport::TOptions& options) {
    using namespace velkorexport;
    const TLeagueInput input = ReadLeagueInput(options.LeagueFile);
    if (!input.Warning.empty()) {
        std::cerr << Program << ": " << input.Warning << "\n";
    }
    Publish(options, input);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace velkorexport;
    TOptions options;
    try {
        options = ParseOptions({argv + 1, argv + argc});
    } catch (const EUsageError& error) {
        std::cerr << Program << ": " << error.what() << "\n"
                  << UsageText() << "Meer met \"" << Program << " --help\".\n";
        return WrongUsage;
    }
    if (options.Help) {
        std::cout << HelpText();
        return 0;
    }
    if (options.Version) {
        std::cout << Program << " " << VELKOR_VERSION << "\n";
        return 0;
    }
    // A closed pipe on standard output, or a file size limit (ulimit -f) reached, is
    // reported as a failed write, with the temporary file cleared away, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    qordeclar::IgnoreFileSizeSignal();
    try {
        return options.Watch ? WatchLeague(options) : ExportOnce(options);
    } catch (const EOutputClash& error) {
        std::cerr << Program << ": " << error.what() << "\n";
        return WrongUsage;
    } catch (const std::exception& error) {
        std::cerr << Program << ": " << error.what() << "\n";
        return Failed;
    }
}
