// SPDX-License-Identifier: GPL-3.0-or-later
// One exit handler for the life of the process, aimed at the league of the running
// program while there is one.
#include "saveatexit.h"

#include "runend.h"

#include <cstdlib>

namespace qordeclar {

namespace {

TLeague* Running = nullptr;

void SaveRunningLeague() {
    if (TLeague* league = Running) {
        Running = nullptr;
        EndFromOutside(*league);
    }
}

} // namespace

TSaveAtExit::TSaveAtExit(TLeague& league) : League_(league) {
    static const bool registered = std::atexit(SaveRunningLeague) == 0;
    (void)registered;
    Running = &league;
}

TSaveAtExit::~TSaveAtExit() {
    if (Running == &League_) {
        Running = nullptr;
    }
}

} // namespace qordeclar
