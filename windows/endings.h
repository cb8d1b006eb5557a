// SPDX-License-Identifier: GPL-3.0-or-later
// The endings that come from outside the program's own two (the close box and "Bewaar +
// stop"), made to lose nothing that a save could keep:
// - SIGTERM (logout, shutdown, kill), SIGHUP (the terminal that started the program
//   closes) and SIGINT (Ctrl+C there) end the run as the close box does, but a save that
//   fails is reported on standard error, since nobody may be there to answer a box; the
//   program then ends with exit status 1, the file as it was;
// - the end of the desktop session saves when the session manager asks the program to
//   commit its data, and the program asks not to be restarted in the next session;
// - a broken display connection, after which Qt ends the process through exit(1), saves
//   from the league's exit handler; the exit status then says, as after a signal, whether
//   the league was saved (0) or not (1).
// And a file-size limit no longer ends the program: the save fails and says so.
// One object for the run, made by start-up after the windows.
#pragma once

#include "saveatexit.h"
#include "signalnotifier.h"

#include <QObject>

class QSessionManager;

namespace qordeclar {
struct TLeague;
}

class TEndings : public QObject {
public:
    explicit TEndings(qordeclar::TLeague& league, QObject* parent = nullptr);
    ~TEndings() override;

private:
    void EndOnSignal(int signal);
    void CommitData(QSessionManager& manager);

    qordeclar::TLeague& League_;
    TSignalNotifier Signals_;
    // Before ExitSave_: the exit handler that sets the status is registered first, so it
    // runs after the one that saves.
    bool ExitStatusSet_;
    qordeclar::TSaveAtExit ExitSave_;
};
