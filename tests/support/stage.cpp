// SPDX-License-Identifier: GPL-3.0-or-later
// The test support for scripts that run the real program (scripts/screenshot):
//   velkor_stage league FILE    writes the sample league of the pictures into FILE
//   velkor_stage printer QUEUE  starts a private CUPS scheduler whose default
//                               destination is QUEUE, a raw queue that keeps every
//                               page; once it answers, writes CUPS_SERVER=SOCKET and
//                               SPOOL=FOLDER lines, then runs until SIGTERM, SIGINT or
//                               SIGHUP, stops the scheduler and removes its folder.
#include "CupsScheduler.h"
#include "Leagues.h"
#include "WholeFile.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace qordeclar;

namespace {

// Eight named players with results for most of their games.
int WriteLeague(const char* file) {
    const TLeagueRecord league =
        LeagueOf({"Anna de Vries", "Bram Jansen", "Chantal Bakker", "Dirk Visser", "Els Smit",
                  "Frans Meijer", "Greet de Boer", "Hans Mulder"},
                 ScatteredGames(8, {Lost, Drawn, Won, NotPlayed}, 5));
    const auto& image = league.image();
    if (!WriteWholeFile(file, TBytes(image.begin(), image.end()))) {
        std::fprintf(stderr, "velkor_stage: cannot write %s\n", file);
        return 1;
    }
    return 0;
}

// The ending signals are written into a pipe that the main thread waits on: a handler
// may run on any thread, Qt's included.
int EndingPipe[2] = {-1, -1};

void NoteEnding(int) {
    const char byte = 0;
    (void)!::write(EndingPipe[1], &byte, 1);
}

int RunPrinter(const char* queue) {
    if (::pipe(EndingPipe) != 0) {
        std::perror("velkor_stage: pipe");
        return 1;
    }
    struct sigaction ending {};
    ending.sa_handler = NoteEnding;
    sigemptyset(&ending.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signal, &ending, nullptr);
    }
    printtest::CupsScheduler scheduler;
    if (!scheduler.Start() || !scheduler.EnsureDefaultQueue(QString::fromLocal8Bit(queue))) {
        std::fprintf(stderr, "velkor_stage: %s\n", qPrintable(scheduler.Error()));
        return 1;
    }
    std::printf("CUPS_SERVER=%s\nSPOOL=%s\n", qPrintable(scheduler.SocketPath()),
                qPrintable(scheduler.SpoolFolder()));
    std::fflush(stdout);
    char byte;
    while (::read(EndingPipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    return 0; // the scheduler stops, and its folder goes, as it is destroyed
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "league") == 0) {
        return WriteLeague(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "printer") == 0) {
        return RunPrinter(argv[2]);
    }
    std::fprintf(stderr, "usage: velkor_stage league FILE | printer QUEUE\n");
    return 2;
}
