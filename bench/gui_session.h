// SPDX-License-Identifier: GPL-3.0-or-later
// The in-process figures of the GUI benchmark: velkor started by its own start-up
// (StartProgram), on the offscreen platform, in a folder holding a full league, and driven
// by real key and mouse events. Each figure is the time from the event until every
// repaint it caused has been done.
#pragma once

#include <string>
#include <vector>

struct SessionFigure {
    std::string name;
    std::vector<double> milliseconds;      // one per repetition
    std::string note;                      // why it was not measured, or what it covers
    std::vector<double> floorMilliseconds; // the same on a bare Qt table, where there is one
};

struct SessionOptions {
    int keystrokes = 3000;
    int spinnerSteps = 1000;
    int commandRuns = 100;
    int prints = 5;
    bool printerReady = false; // a default printer of the benchmark's own scheduler
    // How long the session waits after the main window's first frame before its first
    // command, as a user looks at the window first (the program may use that time).
    int pauseMs = 300;
    // Only the figure of this name (for a profile of one figure); empty: all of them.
    std::string only;
};

// Needs the QApplication to exist and the current folder to hold the league. `jobs`
// is asked for the number of print jobs the scheduler has taken.
std::vector<SessionFigure> MeasureSession(const SessionOptions& options, int (*jobs)());
