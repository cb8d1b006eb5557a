// SPDX-License-Identifier: GPL-3.0-or-later
// One poll loop over an inotify descriptor and a signalfd: the signals are blocked and
// read as data, so that an end asked for while outputs are written waits for them to be
// whole.
#include "watcher.h"

#include "descriptor.h"
#include "errortext.h"
#include "fileio.h"
#include "leagueinput.h"
#include "outputs.h"
#include "trustedlinks.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velkorexport {

namespace {

using TClock = std::chrono::steady_clock;

// How long the league must be quiet before it is read: velkor's save is over in far
// less, and a page within two seconds of a change leaves room for a slow disk.
constexpr auto Quiet = std::chrono::milliseconds(50);
// How long to wait when two reads in a row differed, the file being written meanwhile.
constexpr auto Again = std::chrono::milliseconds(200);
constexpr uint32_t Events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_CREATE;

void Say(const std::string& line) {
    std::cerr << "velkor-export: " << line << std::endl;
}

// A name in a watched folder whose events mean a change of the league.
struct TWatched {
    int Watch;
    std::string Name;
};

// The league's own name, and, for the user's link to a league elsewhere, the name it
// leads to in its folder.
std::vector<TWatched> WatchNames(int inotify, const std::string& league) {
    std::vector<std::string> paths{league};
    struct stat link {};
    char resolved[PATH_MAX];
    if (::lstat(league.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        ::realpath(league.c_str(), resolved) != nullptr) {
        paths.emplace_back(resolved);
    }
    std::vector<TWatched> watched;
    for (const std::string& path : paths) {
        const std::string folder = qordeclar::fileio::FolderOf(path);
        const int watch = ::inotify_add_watch(inotify, folder.c_str(), Events);
        if (watch < 0) {
            throw std::runtime_error("kan de map \"" + folder +
                                     "\" niet volgen: " + ErrorText(errno));
        }
        watched.push_back({watch, qordeclar::fileio::BaseOf(path)});
    }
    return watched;
}

// Whether the events waiting on `inotify` touch the league.
bool LeagueTouched(int inotify, const std::vector<TWatched>& watched) {
    alignas(inotify_event) char buffer[16 * 1024];
    bool touched = false;
    for (;;) {
        const ssize_t got = ::read(inotify, buffer, sizeof buffer);
        if (got <= 0) {
            return touched;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW) {
                touched = true;
            }
            for (const TWatched& w : watched) {
                touched =
                    touched || (event->wd == w.Watch && event->len > 0 && w.Name == event->name);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

bool SameInput(const TLeagueInput& a, const TLeagueInput& b) {
    return a.LeagueRecord.image() == b.LeagueRecord.image() && a.Modified == b.Modified &&
           a.Device == b.Device && a.Inode == b.Inode;
}

// Runs the command after a writing, as its own process with the signals this one blocks
// open to it, and waits for it.
void RunAfter(const std::vector<std::string>& command, const sigset_t& unblocked) {
    if (command.empty()) {
        return;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        Say("kan \"" + command[0] + "\" niet starten: " + ErrorText(errno));
        return;
    }
    if (pid == 0) {
        ::sigprocmask(SIG_SETMASK, &unblocked, nullptr);
        std::vector<char*> argv;
        for (const std::string& word : command) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        Say("kan \"" + command[0] + "\" niet starten: " + ErrorText(errno));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 127) {
        Say("\"" + command[0] + "\" eindigde met status " + std::to_string(WEXITSTATUS(status)));
    } else if (WIFSIGNALED(status)) {
        Say("\"" + command[0] + "\" werd gestopt door signaal " + std::to_string(WTERMSIG(status)));
    }
}

enum class TRound { Written, ReadAgain, Failed };

// What was last reported, so that a lasting problem is reported once. A league that stays
// unloadable is one problem, whatever it holds meanwhile: a file being copied in may be
// four bytes short at one look and ten at the next.
struct TReported {
    std::optional<std::string> Problem; // an output's message, or Unloadable
    std::string Warning;
};

// An unloadable league's key; no output's message is empty.
constexpr const char* Unloadable = "";

void ReportOnce(TReported& reported, const std::string& problem, const std::string& kind) {
    if (reported.Problem != kind) {
        Say(problem);
        reported.Problem = kind;
    }
}

TRound PublishRound(const TOptions& options, TReported& reported, const sigset_t& unblocked) {
    TLeagueInput input;
    try {
        input = ReadLeagueInput(options.LeagueFile);
        if (!SameInput(input, ReadLeagueInput(options.LeagueFile))) {
            return TRound::ReadAgain;
        }
    } catch (const EInputError& error) {
        ReportOnce(reported, error.what(), Unloadable);
        return TRound::Failed;
    }
    if (!input.Warning.empty() && input.Warning != reported.Warning) {
        Say(input.Warning);
    }
    reported.Warning = input.Warning;
    try {
        Publish(options, input);
    } catch (const EOutputClash&) {
        throw;
    } catch (const std::exception& error) {
        ReportOnce(reported, error.what(), error.what());
        return TRound::Failed;
    }
    if (reported.Problem) {
        Say("weer geschreven");
        reported.Problem.reset();
    }
    RunAfter(options.After, unblocked);
    return TRound::Written;
}

} // namespace

int WatchLeague(const TOptions& options) {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigset_t unblocked;
    ::sigprocmask(SIG_BLOCK, &ending, &unblocked);
    const qordeclar::TDescriptor signals(::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK));
    const qordeclar::TDescriptor inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!signals.IsOpen() || !inotify.IsOpen()) {
        throw std::runtime_error("kan de competitie niet volgen: " + ErrorText(errno));
    }
    // Watched before the first read, so that no change after it goes unseen.
    const std::vector<TWatched> watched = WatchNames(inotify.Get(), options.LeagueFile);
    TReported reported;
    bool pending = true;
    auto due = TClock::now();
    for (;;) {
        int timeout = -1;
        if (pending) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(due - TClock::now());
            timeout = static_cast<int>(std::max<long>(0, left.count()));
        }
        pollfd fds[2] = {{signals.Get(), POLLIN, 0}, {inotify.Get(), POLLIN, 0}};
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) {
            throw std::runtime_error("kan de competitie niet volgen: " + ErrorText(errno));
        }
        if (fds[0].revents & POLLIN) {
            return 0;
        }
        if ((fds[1].revents & POLLIN) && LeagueTouched(inotify.Get(), watched)) {
            pending = true;
            due = TClock::now() + Quiet;
        }
        if (pending && TClock::now() >= due) {
            pending = PublishRound(options, reported, unblocked) == TRound::ReadAgain;
            due = TClock::now() + Again;
        }
    }
}

} // namespace velkorexport
