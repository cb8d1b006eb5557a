// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-export as a whole process against its floors: each output of a full league
// (15 players, every game played) against a bare QCoreApplication program, and the PDF
// against a minimal one-page QPdfWriter program on the offscreen platform. Runs alternate
// program and floor; the table gives the median and the first to third quartile, and,
// where valgrind is there, the instructions of one run of each under callgrind, steadier
// than wall time on a shared machine. Then --watch: from the rename that puts a new
// league in place to the rename that puts the page written from it in place.
#include "sample_league.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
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

// The instructions one run executes, counted by callgrind; 0 without valgrind.
double Instructions(const std::vector<std::string>& arguments, const std::string& folder) {
    std::string command = "cd '" + folder +
                          "' && valgrind --tool=callgrind "
                          "--callgrind-out-file=/dev/null";
    for (const std::string& argument : arguments) {
        command += " '" + argument + "'";
    }
    command += " 2>&1 >/dev/null";
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        return 0;
    }
    char line[512];
    double count = 0;
    while (std::fgets(line, sizeof line, output) != nullptr) {
        if (const char* at = std::strstr(line, "Collected : ")) {
            count = std::atof(at + std::strlen("Collected : "));
        }
    }
    pclose(output);
    return count;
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
    const double instructions = Instructions(program, folder) / 1e6;
    const double floorInstructions = Instructions(floor, folder) / 1e6;
    std::printf("| %-19s | %-22s | %-22s | %5.2f | %5.1f / %5.1f | %6.2f / %6.2f | %5.2f |\n", name,
                Text(t).c_str(), Text(f).c_str(), t.Median / f.Median, m.Median, fm.Median,
                instructions, floorInstructions,
                floorInstructions > 0 ? instructions / floorInstructions : 0.0);
}

// Waits for `name` to be renamed into the folder watched by `inotify`; false after five
// seconds.
bool RenamedInto(int inotify, const char* name) {
    alignas(inotify_event) char buffer[4096];
    const long long until = Now() + 5000000000LL;
    while (Now() < until) {
        pollfd ready{inotify, POLLIN, 0};
        if (poll(&ready, 1, int((until - Now()) / 1000000) + 1) <= 0) {
            continue;
        }
        const ssize_t got = read(inotify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_MOVED_TO) && event->len > 0 &&
                std::strcmp(event->name, name) == 0) {
                return true;
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

// --watch writing the page: a new league renamed into place, as velkor saves it, then the
// time until the page written from it is renamed into place.
void WatchLatency(const std::string& program, const std::string& folder) {
    const std::string page = folder + "/watched.html";
    const int inotify = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(inotify, folder.c_str(), IN_MOVED_TO);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const char* argv[] = {program.c_str(), "--watch", "--html", "watched.html", nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (!RenamedInto(inotify, "watched.html")) {
        std::fprintf(stderr, "--watch wrote no page at its start\n");
        std::exit(1);
    }
    const std::string league = folder + "/qordata.dat";
    std::vector<double> latencies;
    for (int k = 0; k < Runs; ++k) {
        // A copy of the league with another first letter, renamed over it.
        std::string bytes;
        {
            FILE* in = std::fopen(league.c_str(), "rb");
            char chunk[8192];
            for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
                bytes.append(chunk, got);
            }
            std::fclose(in);
        }
        bytes[1] = char('A' + k % 26);
        const std::string next = folder + "/qordata.next";
        FILE* out = std::fopen(next.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fflush(out);
        fsync(fileno(out));
        std::fclose(out);
        const long long start = Now();
        std::rename(next.c_str(), league.c_str());
        if (!RenamedInto(inotify, "watched.html")) {
            std::fprintf(stderr, "--watch wrote no page after a change\n");
            std::exit(1);
        }
        latencies.push_back(double(Now() - start) / 1e6);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(inotify);
    std::printf("\n--watch, from the league's rename to the page's (%d changes): %s ms\n", Runs,
                Text(Of(latencies)).c_str());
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
    std::printf("| %-19s | %-22s | %-22s | %-5s | %-13s | %-17s | %-5s |\n", "output (30 runs)",
                "velkor-export ms", "floor ms", "ratio", "peak MiB", "M instructions", "ratio");
    std::printf("|%s|%s|%s|-------|---------------|-------------------|-------|\n",
                std::string(21, '-').c_str(), std::string(24, '-').c_str(),
                std::string(24, '-').c_str());
    Compare("--html", {program, "--html", "standen.html"}, core, folder);
    Compare("--csv", {program, "--csv", "."}, core, folder);
    Compare("--json", {program, "--json", "standen.json"}, core, folder);
    Compare("--xlsx", {program, "--xlsx", "standen.xlsx"}, core, folder);
    Compare("--html --csv --json", {program, "--html", "a.html", "--csv", ".", "--json", "a.json"},
            core, folder);
    Compare("--pdf", {program, "--pdf", "standen.pdf"}, pdf, folder);
    WatchLatency(program, folder);
    std::filesystem::remove_all(folder);
    return 0;
}
