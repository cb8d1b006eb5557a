// SPDX-License-Identifier: GPL-3.0-or-later
// One exit handler for the life of the process, aimed at the league of the running
// program while there is one.
#include "saveatexit.h"

#include "runend.h"

#include <cstdlib>

namespace qordeclar {

namespace {

// The one global of the storage, kept on purpose: std::atexit takes a plain function
// without an argument, so the handler, registered once for the process, can find the
// league of the running program only here. Set and cleared by TSaveAtExit alone.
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
