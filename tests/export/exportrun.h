// SPDX-License-Identifier: GPL-3.0-or-later
// Running velkor-export, and the tools that read its outputs back, as real processes.
#pragma once

#include "LeagueFolder.h"

#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace exporttest {

struct TRun {
    int Status = -1; // the exit status; -1 when the process did not end by itself
    std::string Out;
    std::string Err;
    // The lines of standard error, without their line ends.
    std::vector<std::string> ErrLines() const;
};

struct TCommand {
    std::vector<std::string> Arguments; // the program first
    std::string Folder = ".";
    std::optional<mode_t> Umask;
    std::optional<rlim_t> FileSizeLimit;  // bytes, as `ulimit -f` sets it
    bool Unprivileged = false;            // run as the shared tests' unprivileged user when root
    std::vector<std::string> Environment; // "NAME=value" set for the child
};

// Runs the command to its end (killing it after a minute) and collects its output.
TRun RunCommand(const TCommand& command);

// velkor-export with `arguments` in `folder`: the command, for a case that sets more of
// it, and its run.
TCommand ExportCommand(const std::vector<std::string>& arguments, const std::string& folder);
TRun RunExport(const std::vector<std::string>& arguments, const std::string& folder);

// The path of the built program.
std::string ExportProgram();

using leaguetest::RunningAsRoot;

} // namespace exporttest
