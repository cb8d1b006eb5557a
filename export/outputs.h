// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs a command line asks for: each one made in memory, then all of them
// written, so that a run that fails on one output leaves every file as it was.
#pragma once

#include "options.h"
#include "shownleague.h"

#include <string>
#include <vector>

namespace velkorexport {

struct TOutput {
    std::string Path; // "-" for standard output
    std::string Content;
};

// Makes every output `options` asks for. Raises std::runtime_error.
std::vector<TOutput> MakeOutputs(const TOptions& options, const TShownLeague& league);

// Writes the files through temporary files renamed into place once all are written,
// then standard output. Raises std::runtime_error.
void WriteOutputs(const std::vector<TOutput>& outputs);

} // namespace velkorexport
