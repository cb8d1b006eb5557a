// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-export as a whole process against its floors: each output of a full league
// (15 players, every game played) against a bare QCoreApplication program, and the PDF
// against a minimal one-page QPdfWriter program on the offscreen platform. Runs alternate
// program and floor; the table gives the median and the first to third quartile.
#include "sample_league.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef VELKOR_EXPORT_PROGRAM
#error "VELKOR_EXPORT_PROGRAM, EXPORT_FLOOR_CORE, EXPORT_FLOOR_PDF: the programs compared"
#endif

extern char** environ;

namespace {

constexpr int Runs = 30;

long long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

struct Run {
    double Milliseconds = 0;
    double PeakMiB = 0;
};

// exec to exit, with the process's peak resident set.
Run RunOnce(const std::vector<std::string>& arguments, const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const long long start = Now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(errno));
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const long long end = Now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return {double(end - start) / 1e6, double(usage.ru_maxrss) / 1024.0};
}

struct Quartiles {
    double Low, Median, High;
};

Quartiles Of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    auto at = [&](double q) { return values[std::size_t(q * double(values.size() - 1) + 0.5)]; };
    return {at(0.25), at(0.5), at(0.75)};
}

std::string Text(const Quartiles& q) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", q.Median, q.Low, q.High);
    return text;
}

void Compare(const char* name, const std::vector<std::string>& program,
             const std::vector<std::string>& floor, const std::string& folder) {
    RunOnce(program, folder); // warm-up, of the caches and of the files written
    RunOnce(floor, folder);
    std::vector<double> times, floorTimes, memory, floorMemory;
    for (int k = 0; k < Runs; ++k) {
        const Run run = RunOnce(program, folder);
        const Run floorRun = RunOnce(floor, folder);
        times.push_back(run.Milliseconds);
        floorTimes.push_back(floorRun.Milliseconds);
        memory.push_back(run.PeakMiB);
        floorMemory.push_back(floorRun.PeakMiB);
    }
    const Quartiles t = Of(times), f = Of(floorTimes);
    const Quartiles m = Of(memory), fm = Of(floorMemory);
    std::printf("| %-19s | %-22s | %-22s | %5.2f | %5.1f / %5.1f |\n", name, Text(t).c_str(),
                Text(f).c_str(), t.Median / f.Median, m.Median, fm.Median);
}

} // namespace

int main() {
    char pattern[] = "/tmp/velkor-export-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = pattern;
    if (!WriteSampleLeague(folder)) {
        std::fprintf(stderr, "cannot write the sample league\n");
        return 1;
    }
    const std::string program = VELKOR_EXPORT_PROGRAM;
    const std::vector<std::string> core{EXPORT_FLOOR_CORE};
    const std::vector<std::string> pdf{EXPORT_FLOOR_PDF, "floor.pdf"};
    std::printf("| %-19s | %-22s | %-22s | %-5s | %-13s |\n", "output (30 runs)",
                "velkor-export ms", "floor ms", "ratio", "peak MiB");
    std::printf("|%s|%s|%s|-------|---------------|\n", std::string(21, '-').c_str(),
                std::string(24, '-').c_str(), std::string(24, '-').c_str());
    Compare("--html", {program, "--html", "standen.html"}, core, folder);
    Compare("--csv", {program, "--csv", "."}, core, folder);
    Compare("--json", {program, "--json", "standen.json"}, core, folder);
    Compare("--html --csv --json", {program, "--html", "a.html", "--csv", ".", "--json", "a.json"},
            core, folder);
    Compare("--pdf", {program, "--pdf", "standen.pdf"}, pdf, folder);
    std::filesystem::remove_all(folder);
    return 0;
}
