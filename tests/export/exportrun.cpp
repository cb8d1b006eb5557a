// SPDX-License-Identifier: GPL-3.0-or-later
// fork and exec rather than posix_spawn, so that the child can take its umask and user
// before it starts; standard output and error are read together so that neither pipe
// fills up and stops the child. A failed exec sends its errno back through a pipe that
// closes by itself on a successful one.
#include "exportrun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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
constexpr int ExecFailed = 127;

// A copy of the program and its modules where any user may run them. The clone (and
// with it the build) may lie in a private folder, a home folder of mode 0700, which
// another user cannot enter.
class TProgramCopy {
public:
    TProgramCopy() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "velkor-export-program.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        Folder_ = pattern;
        const fs::path program = VELKOR_EXPORT_PROGRAM;
        std::error_code failed;
        for (const fs::path& file : {program, program.parent_path() / "velkor-export-pdf.so",
                                     program.parent_path() / "velkor-export-xlsx.so"}) {
            fs::copy_file(file, Folder_ / file.filename(), failed);
        }
        fs::permissions(Folder_,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        failed);
        Program_ = (Folder_ / program.filename()).string();
    }
    ~TProgramCopy() {
        std::error_code ignored;
        if (!Folder_.empty()) {
            std::filesystem::remove_all(Folder_, ignored);
        }
    }
    TProgramCopy(const TProgramCopy&) = delete;
    TProgramCopy& operator=(const TProgramCopy&) = delete;

    // The copy's path; the original's when no copy could be made.
    const std::string& Program() const { return Program_.empty() ? Original_ : Program_; }

private:
    std::filesystem::path Folder_;
    std::string Program_;
    std::string Original_ = VELKOR_EXPORT_PROGRAM;
};

const std::string& ProgramForOthers() {
    static const TProgramCopy copy;
    return copy.Program();
}

// Errors of exec that pass by themselves: a program file another process still holds
// open for writing (a forked child of a process that was writing it), or a machine short
// of memory for a moment.
bool PassesByItself(int err) {
    return err == ETXTBSY || err == EAGAIN || err == ENOMEM;
}

[[noreturn]] void StartChild(const TCommand& command, int out, int err, int report) {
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
    for (const std::string& variable : command.Environment) {
        ::putenv(const_cast<char*>(variable.c_str()));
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
    int failure = 0;
    for (int attempt = 0; attempt < 50; ++attempt) {
        ::execvp(argv[0], argv.data());
        failure = errno;
        if (!PassesByItself(failure)) {
            break;
        }
        const timespec pause{0, 20 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    (void)!::write(report, &failure, sizeof failure);
    ::_exit(ExecFailed);
}

// The errno of the child's failed exec; 0 when it ran.
int ExecError(int report) {
    int failure = 0;
    ssize_t got;
    while ((got = ::read(report, &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    ::close(report);
    return got == static_cast<ssize_t>(sizeof failure) ? failure : 0;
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
    int report[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 ||
        ::pipe2(report, O_CLOEXEC) != 0) {
        return {};
    }
    TCommand started = command;
    if (command.Unprivileged && RunningAsRoot() && command.Arguments.at(0) == ExportProgram()) {
        started.Arguments[0] = ProgramForOthers();
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        StartChild(started, out[1], err[1], report[1]);
    }
    ::close(out[1]);
    ::close(err[1]);
    ::close(report[1]);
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
    if (const int failure = ExecError(report[0]); failure != 0) {
        run.Err += "exec " + started.Arguments[0] + ": " + std::strerror(failure) + "\n";
    }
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
