// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs a command line asks for: each one made in memory, then all of them
// written, so that a run that fails on one output leaves every file as it was.
#pragma once

#include "leagueinput.h"
#include "options.h"
#include "shownleague.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace velkorexport {

struct TOutput {
    std::string Path; // "-" for standard output
    std::string Content;
};

// Shows the league read and writes every output `options` asks for from it. Raises as
// WriteOutputs.
void Publish(const TOptions& options, const TLeagueInput& input);

// Makes every output `options` asks for. Raises std::runtime_error.
std::vector<TOutput> MakeOutputs(const TOptions& options, const TShownLeague& league);

// An output that is the league file, or two outputs that are one file: a command line
// that cannot be meant as it stands. Compared as files, whatever the spelling or the
// links on the way.
class EOutputClash : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the files through temporary files renamed into place once all are written,
// then standard output. Raises EOutputClash before anything is written, otherwise
// std::runtime_error.
void WriteOutputs(const std::vector<TOutput>& outputs, const std::string& leagueFile);

} // namespace velkorexport
