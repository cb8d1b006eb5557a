// SPDX-License-Identifier: GPL-3.0-or-later
// Signals, the session manager and the exit handler, each ending the run once.
#include "endings.h"

#include "application.h"

#include "filesizelimit.h"
#include "qordeclar.h"
#include "runend.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace qordeclar;

namespace {

// The league of the running program, for the exit handler below.
const TLeague* Exiting = nullptr;

// Runs after the league's own exit handler has saved. Qt's exit(1) after a lost display
// would say "failed" whatever the save did: a league saved, or none held, ends with 0 as
// after a signal. A save that failed keeps the 1, and its line on standard error.
void ExitStatusAfterTheSave() {
    const TLeague* league = Exiting;
    Exiting = nullptr;
    if (league != nullptr && league->Storage.Ended &&
        !(league->Storage.HoldsLeague && league->HasUnsavedChanges())) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

bool SetExitStatusAfterTheSave(const TLeague& league) {
    static const bool registered = std::atexit(ExitStatusAfterTheSave) == 0;
    Exiting = &league;
    return registered;
}

} // namespace

TEndings::TEndings(TLeague& league, QObject* parent)
    : QObject(parent), League_(league), Signals_({SIGTERM, SIGHUP, SIGINT}),
      ExitStatusSet_(SetExitStatusAfterTheSave(league)), ExitSave_(league) {
    IgnoreFileSizeSignal();
    Signals_.OnSignal = [this](int signal) { EndOnSignal(signal); };
    // Through the dispatch point, as every entry from Qt: no exception leaves here.
    connect(
        qGuiApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) { Dispatch([this, &manager] { CommitData(manager); }); },
        Qt::DirectConnection);
}

TEndings::~TEndings() {
    // Returning from main is no ending of its own: its status stands.
    if (Exiting == &League_) {
        Exiting = nullptr;
    }
}

void TEndings::EndOnSignal(int) {
    // A second signal, or one after the close box, finds the run ended: nothing is saved
    // again, and the program ends as it already does.
    const TOutsideEnd end = EndFromOutside(League_);
    Application().Terminate(end == TOutsideEnd::SaveFailed ? 1 : 0);
}

void TEndings::CommitData(QSessionManager& manager) {
    // The league is in its file, and the file is all there is to come back to: a new
    // session starts the program again only when the user does.
    manager.setRestartHint(QSessionManager::RestartNever);
    if (League_.Storage.Ended) {
        return;
    }
    // Only a save: the session may still be cancelled, by us or by another program, and
    // the user then goes on typing. Whether and when the program ends is the session
    // manager's call (it closes the windows or ends the process).
    try {
        SaveRecord(League_);
    } catch (const EIOError& error) {
        if (manager.allowsErrorInteraction()) {
            Application().ShowError(QString::fromUtf8(error.what()));
            manager.cancel();
        } else {
            ReportNotSaved(error);
        }
    }
}
