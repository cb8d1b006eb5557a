// SPDX-License-Identifier: GPL-3.0-or-later
// The save for a process that ends through exit() while its run is still going. Qt ends
// the program that way when the connection to its display breaks (the X server went
// away, or the session ended under it): neither the event loop returns nor do the
// windows close, so only an exit handler still runs.
#pragma once

namespace qordeclar {

struct TLeague;

class TSaveAtExit {
public:
    // While this lives, exit() ends `league`'s run as an ending from outside does
    // (EndFromOutside): what was typed is saved, a failure reported on standard error.
    explicit TSaveAtExit(TLeague& league);
    // Returning from main is no ending of its own: the league is left alone from here.
    ~TSaveAtExit();
    TSaveAtExit(const TSaveAtExit&) = delete;
    TSaveAtExit& operator=(const TSaveAtExit&) = delete;

private:
    TLeague& League_;
};

} // namespace qordeclar
