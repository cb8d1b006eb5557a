// SPDX-License-Identifier: GPL-3.0-or-later
// The program: its command line, the Qt application object, start-up (startup.h) and
// the event loop. Started without arguments it works in the folder it was started in.
#include "leaguefolder.h"
#include "qtcommandline.h"
#include "startup.h"

#include "qordeclar.h"

#include <QApplication>

#include <cstdio>

namespace {

const TProgramOption Options[] = {
    {"--league-folder", "FOLDER", "keep the league in FOLDER, which is made when missing"},
    {"--history", nullptr, "open the window \"Eerdere versies\" in front of the main window"},
};

} // namespace

int main(int argc, char** argv) {
    // Before the application object, so that --help and --version need no display.
    TCommandLine line = ReadCommandLine(argc, argv, Options);
    switch (line.Request) {
    case TCommandLine::TRequest::Help:
        std::fputs(Usage("velkor", Options).c_str(), stdout);
        return 0;
    case TCommandLine::TRequest::Version:
        std::fputs("velkor " VELKOR_VERSION "\n", stdout);
        return 0;
    case TCommandLine::TRequest::Misuse:
        std::fprintf(stderr, "velkor: %s\n%s", line.Problem.c_str(),
                     Usage("velkor", Options).c_str());
        return 2;
    case TCommandLine::TRequest::Run:
        break;
    }

    // Qt is given its own options only.
    int qtArgc = line.QtArgumentCount();
    QApplication qt(qtArgc, line.QtArguments.data());

    if (const std::string* folder = line.Value("--league-folder")) {
        const QString problem = EnterLeagueFolder(*folder);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "velkor: %s\n", problem.toLocal8Bit().constData());
            ShowStartError(problem);
            return 1;
        }
    }

    qordeclar::TLeague league;
    TStartup program =
        StartProgram(league, line.Value("--history") ? EFirstWindow::History : EFirstWindow::Main);
    if (program.HeldElsewhere) {
        // A copy that came forward in its place has done what this start was for.
        return program.BroughtForward ? 0 : 1;
    }
    return program.Application->Run();
}
