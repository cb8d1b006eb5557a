// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-process start-up of one run; see process_startup.h.
#include "process_startup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs one program as a child with its standard output on a pipe, reads that pipe to its end, then
// reaps the child. The two clock readings the child prints become durations by subtracting the
// moment just before the spawn, so both processes must read the same monotonic clock.
extern char** environ;

namespace {

long long MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

} // namespace

StartupRun RunStartup(const std::string& program, const std::string& folder) {
    StartupRun run;
    int out[2];
    // Both ends close at the exec; only the copy made on standard output stays open in the child.
    if (pipe2(out, O_CLOEXEC) != 0) {
        run.error = std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Qt's remarks on the offscreen platform would bury the table; a failed run says so.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Done before the exec, so a relative program path is resolved from this folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    std::vector<char*> environment;
    char untilIdle[] = "FIRST_FRAME_UNTIL=idle";
    environment.push_back(untilIdle);
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "FIRST_FRAME_UNTIL=", 18) != 0)
            environment.push_back(*variable);
    }
    environment.push_back(nullptr);

    const long long start = MonotonicNow();
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this copy stays open, the read loop below never sees end of file.
    close(out[1]);
    // posix_spawn returns the error number instead of setting errno.
    if (spawned != 0) {
        close(out[0]);
        run.error = program + ": " + std::strerror(spawned);
        return run;
    }

    std::string report;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, std::size_t(n));
    close(out[0]);

    int status = 0;
    rusage usage{};
    // Gives the usage of this child alone, not the maximum over earlier runs.
    wait4(pid, &status, 0, &usage);
    long long frame = 0;
    long long idle = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(report.c_str(), "frame %lld idle %lld", &frame, &idle) != 2) {
        run.error = program + " ended without reporting its first frame and idle moment";
        return run;
    }
    run.ok = true;
    // Nanoseconds to milliseconds: a difference of 120000000 gives 120.
    run.milliseconds = double(frame - start) / 1e6;
    run.idleMilliseconds = double(idle - start) / 1e6;
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    return run;
}
