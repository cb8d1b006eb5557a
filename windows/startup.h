// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start: what happens between the Qt application object and the event
// loop. main, the test program fixture and the GUI benchmark all start the program
// through StartProgram, so what the tests drive is what users run.
//
// A start-time step goes into StartProgram (startup.cpp), at its place in the order
// written there. Whatever a step must keep until the program ends becomes a member of
// TStartup; members are destroyed in the reverse order of their declaration, so one
// declared above Application outlives the windows. Reading the command line is no
// start-time step: main does it before the Qt application object exists.
#pragma once

#include "application.h"
#include "endings.h"
#include "singleinstance.h"

#include <QTranslator>

#include <memory>

namespace qordeclar {
struct TLeague;
}

class TForm1;
class TForm2;
class TForm3;

struct TStartup {
    // Signals, the session's end and a lost display end the run as closing does; kept
    // until the windows are gone, so that no ending reaches a window that no longer is.
    std::unique_ptr<TEndings> Endings;
    // Qt's own texts in Dutch, as long as there are windows to show them.
    std::unique_ptr<QTranslator> QtTexts;
    // Owns the three windows; closing the main window ends it.
    std::unique_ptr<TApplication> Application;
    TForm1* Form1 = nullptr;
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    // Where a later start on this league asks this one to come forward; gone before the
    // windows it brings forward.
    std::unique_ptr<TSingleInstance> Channel;
    // Another velkor holds this league: the program ends without windows (Application is
    // null). BroughtForward when that one, on this machine and of this user, took the
    // request and came forward; otherwise the user was told in the error box.
    bool HeldElsewhere = false;
    bool BroughtForward = false;
};

// The window in front when the program has started: the main window, or "Eerdere versies"
// above it (velkor --history).
enum class EFirstWindow { Main, History };

// Needs the QApplication. Loads the pictures, sets the program icon, puts Qt's own texts
// into Dutch whatever the desktop's language (English when the translation is missing), makes the
// application object and the windows: Form1 first, which makes it the main window, then
// the hidden report windows Form2 and Form3, which Form1 is given. Nothing is shown yet:
// Application->Run() shows the main window and runs the loop. Before any of that, takes
// the league's lock: where another velkor holds the league, shows the error box that
// says so and returns with HeldElsewhere set and nothing else made; unless that velkor
// runs on this machine for this user, which is then asked to come forward (and to show
// `first`) and the program ends with BroughtForward set and no box.
TStartup StartProgram(qordeclar::TLeague& league, EFirstWindow first = EFirstWindow::Main);
