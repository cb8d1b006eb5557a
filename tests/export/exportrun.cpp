// SPDX-License-Identifier: GPL-3.0-or-later
// fork and exec rather than posix_spawn, so that the child can take its umask and user
// before it starts; standard output and error are read together so that neither pipe
// fills up and stops the child.
#include "exportrun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VELKOR_EXPORT_PROGRAM
#error "VELKOR_EXPORT_PROGRAM: the path of the built velkor-export"
#endif

namespace exporttest {

namespace {

constexpr auto TimeLimit = std::chrono::seconds(60);

[[noreturn]] void StartChild(const TCommand& command, int out, int err) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    const int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(nothing, STDIN_FILENO);
    if (::chdir(command.Folder.c_str()) != 0) {
        ::_exit(126);
    }
    if (command.Umask) {
        ::umask(*command.Umask);
    }
    if (command.FileSizeLimit) {
        const rlimit limit{*command.FileSizeLimit, *command.FileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (command.Unprivileged && RunningAsRoot()) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(leaguetest::Unprivileged) != 0 ||
            ::setuid(leaguetest::Unprivileged) != 0) {
            ::_exit(126);
        }
    }
    std::vector<char*> argv;
    for (const std::string& argument : command.Arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

} // namespace

std::vector<std::string> TRun::ErrLines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < Err.size()) {
        const std::size_t end = Err.find('\n', start);
        lines.push_back(Err.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

TRun RunCommand(const TCommand& command) {
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        StartChild(command, out[1], err[1]);
    }
    ::close(out[1]);
    ::close(err[1]);
    TRun run;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&run.Out, &run.Err};
    int open = 2;
    const auto deadline = std::chrono::steady_clock::now() + TimeLimit;
    bool killed = false;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            break;
        }
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd >= 0 && (fds[k].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[65536];
                const ssize_t got = ::read(fds[k].fd, buffer, sizeof buffer);
                if (got > 0) {
                    into[k]->append(buffer, static_cast<std::size_t>(got));
                } else if (got == 0 || errno != EINTR) {
                    ::close(fds[k].fd);
                    fds[k].fd = -1;
                    --open;
                }
            }
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) {
            ::close(fd.fd);
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.Status = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TCommand ExportCommand(const std::vector<std::string>& arguments, const std::string& folder) {
    TCommand command;
    command.Arguments = {ExportProgram()};
    command.Arguments.insert(command.Arguments.end(), arguments.begin(), arguments.end());
    command.Folder = folder;
    return command;
}

TRun RunExport(const std::vector<std::string>& arguments, const std::string& folder) {
    return RunCommand(ExportCommand(arguments, folder));
}

std::string ExportProgram() {
    return VELKOR_EXPORT_PROGRAM;
}

} // namespace exporttest
