// SPDX-License-Identifier: GPL-3.0-or-later
// A program that saves a league in its working folder, for the tests that need a save in
// a process of its own: one traced and killed at a chosen system call, one in a PID
// namespace of its own, one run as another user.
//
//   league_saver once SEED     open, load, store PatternedLeague(SEED), save, close
//   league_saver loop SEED N   the same N times over
//   league_saver hold SEED     lock the league, save once, then wait for stdin to close
//   league_saver clear         open, load, clear all results ("Wis alle uitslagen"), close
//
// Exits 0 when every save succeeded; otherwise prints the error's code, its message on
// standard error, and exits 1.
#include "LeagueFolder.h"
#include "leaguelock.h"
#include "qordeclar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace qordeclar;

namespace {

void SaveOnce(TLeague& league, int seed) {
    OpenDataFile(league);
    LoadRecord(league);
    league.LeagueRecord = PatternedLeague(seed);
    SaveRecord(league);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc < 3 && std::strcmp(argv[1], "clear") != 0)) {
        std::fprintf(stderr, "usage: league_saver once|loop|hold SEED [N] | clear\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int seed = argc > 2 ? std::atoi(argv[2]) : 0;
    TLeague league;
    try {
        if (mode == "once") {
            SaveOnce(league, seed);
        } else if (mode == "loop") {
            const int count = argc > 3 ? std::atoi(argv[3]) : 1;
            for (int n = 0; n < count; ++n) {
                SaveOnce(league, seed + n % 2);
            }
        } else if (mode == "clear") {
            OpenDataFile(league);
            LoadRecord(league);
            ClearResults(league);
        } else if (mode == "hold") {
            if (LockLeague(league) == ELeagueLock::HeldElsewhere) {
                std::printf("held elsewhere\n");
                return 3;
            }
            SaveOnce(league, seed);
            std::printf("holding\n");
            std::fflush(stdout);
            char byte;
            while (::read(0, &byte, 1) > 0) {
            }
        } else {
            return 2;
        }
        CloseDataFile(league);
    } catch (const EIOError& e) {
        std::printf("%d\n", e.Code());
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
