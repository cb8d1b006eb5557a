// SPDX-License-Identifier: GPL-3.0-or-later
// Counting saves: each save puts a new file in place under the league file's name.
#include "SaveCounter.h"

#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

// Only what happens after construction is seen. The descriptor is non-blocking so that Count can
// return when nothing waits.
TSaveCounter::TSaveCounter(const QString& folder)
    : Fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      Watch(inotify_add_watch(Fd, folder.toLocal8Bit().constData(), IN_MOVED_TO | IN_CLOSE_WRITE)) {
}

TSaveCounter::~TSaveCounter() {
    // Closing the descriptor also removes its watch.
    close(Fd);
}

// Empties the event queue and returns the total since construction, not since the last call.
int TSaveCounter::Count() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(Fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::strcmp(event->name, "qordata.dat") == 0 &&
                (event->mask & IN_MOVED_TO)) {
                ++Seen;
            }
            // Events vary in length: the padded name follows the fixed part.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return Seen;
}
