// SPDX-License-Identifier: GPL-3.0-or-later
// Dropping to the unprivileged user in a child process.
#include "Unprivileged.h"

#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

int RunUnprivilegedWhenRoot(const std::function<int()>& body) {
    if (::geteuid() != 0) {
        return body();
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(UnprivilegedId) != 0 ||
            ::setuid(UnprivilegedId) != 0 || ::geteuid() == 0) {
            std::fprintf(stderr, "cannot drop to uid %u\n", UnprivilegedId);
            ::_exit(1);
        }
        // exit(), not _exit(): the leak check of the sanitizer pass runs at exit.
        std::exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        std::fprintf(stderr, "the unprivileged test process did not exit (status %d)\n", status);
        return 1;
    }
    return WEXITSTATUS(status);
}
