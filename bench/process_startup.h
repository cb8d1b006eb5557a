// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-process start-up of one program of the start-up benchmark: from just before it
// is executed until it reports its first frame and then until its event loop is idle
// (see first_frame.cpp), and its peak resident memory until then.
#pragma once

#include <string>

struct StartupRun {
    bool ok = false;
    double milliseconds = 0;     // exec to the first frame
    double idleMilliseconds = 0; // exec to the event loop's first idle moment after it
    double peakMiB = 0;          // maximum resident set, until idle
    std::string error;
};

// Runs `program` in `folder` until it is idle after its first frame, and waits for its
// end; on the Qt platform of QT_QPA_PLATFORM.
StartupRun RunStartup(const std::string& program, const std::string& folder);
