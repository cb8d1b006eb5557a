// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-process start-up of one program of the start-up benchmark: from just before it
// is executed until it reports its first frame (see first_frame.cpp), and its peak
// resident memory.
#pragma once

#include <string>

struct StartupRun {
    bool ok = false;
    double milliseconds = 0; // exec to the first frame
    double peakMiB = 0;      // maximum resident set
    std::string error;
};

// Runs `program` in `folder` on the offscreen platform and waits for its end.
StartupRun RunStartup(const std::string& program, const std::string& folder);
