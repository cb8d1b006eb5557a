// SPDX-License-Identifier: GPL-3.0-or-later
// The test support for scripts that run the real program (scripts/screenshot):
//   velkor_stage league FILE    writes the sample league of the pictures into FILE
//   velkor_stage versions DIR   keeps earlier versions of it in DIR/qordata-backups: last
//                               season's end and three earlier evenings
//   velkor_stage printer QUEUE  starts a private CUPS scheduler whose default
//                               destination is QUEUE, a raw queue that keeps every
//                               page; once it answers, writes CUPS_SERVER=SOCKET and
//                               SPOOL=FOLDER lines, then runs until SIGTERM, SIGINT or
//                               SIGHUP, stops the scheduler and removes its folder.
#include "CupsScheduler.h"
#include "Leagues.h"
#include "WholeFile.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qordeclar;

namespace {

// The sample league's games, the first `count` of them only when count is given.
std::vector<TGame> Games(std::size_t count = std::size_t(-1)) {
    std::vector<TGame> games = EightPlayerGames();
    games.resize(std::min(count, games.size()));
    return games;
}

bool Write(const std::string& file, const TLeagueRecord& league) {
    const auto& image = league.image();
    if (!WriteWholeFile(file, TBytes(image.begin(), image.end()))) {
        std::fprintf(stderr, "velkor_stage: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

// Eight named players with results for most of their games.
int WriteLeague(const char* file) {
    return Write(file, EightPlayers()) ? 0 : 1;
}

// Kept as the save at that local time wrote it.
bool Keep(const std::string& file, const TLeagueRecord& league, int year, int month, int day,
          int hour, int minute) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    const timespec times[2] = {{when, 0}, {when, 0}};
    return Write(file, league) && ::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

int WriteVersions(const std::string& folder) {
    const std::string kept = folder + "/qordata-backups/";
    ::mkdir(kept.c_str(), 0700);
    const std::vector<std::string> names = EightPlayerNames();
    std::vector<std::string> before = names;
    before[5] = "Frans Meyer";
    const std::size_t all = Games().size();
    const bool written =
        Keep(kept + "seizoen-tot-20260528.dat",
             LeagueOf(names, ScatteredGames(8, {Won, Lost, Drawn}, 3)), 2026, 5, 28, 22, 40) &&
        Keep(kept + "qordata-00000001-20261203-223100.dat", LeagueOf(before, Games(all - 30)), 2026,
             12, 3, 22, 31) &&
        Keep(kept + "qordata-00000002-20261210-224500.dat", LeagueOf(names, Games(all - 14)), 2026,
             12, 10, 22, 45) &&
        Keep(kept + "qordata-00000003-20261217-221200.dat", LeagueOf(names, Games(all - 2)), 2026,
             12, 17, 22, 12);
    return written ? 0 : 1;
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
    if (argc == 3 && std::strcmp(argv[1], "versions") == 0) {
        return WriteVersions(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "printer") == 0) {
        return RunPrinter(argv[2]);
    }
    std::fprintf(stderr, "usage: velkor_stage league FILE | versions DIR | printer QUEUE\n");
    return 2;
}
