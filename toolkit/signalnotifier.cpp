// SPDX-License-Identifier: GPL-3.0-or-later
// The signal handler, the socket pair and the reading end in the event loop.
#include "signalnotifier.h"

#include "application.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Read by the handler, which may interrupt anything: a plain int set before any handler
// is installed and cleared only after they are all gone.
volatile std::sig_atomic_t WriteSocket = -1;

void Handler(int signal) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full socket drops the byte; the loop still has the earlier ones to read.
    [[maybe_unused]] const ssize_t written = ::write(WriteSocket, &number, 1);
    errno = savedErrno;
}

} // namespace

TSignalNotifier::TSignalNotifier(std::initializer_list<int> caught, QObject* parent)
    : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, Sockets_) != 0) {
        qWarning("TSignalNotifier: no socket pair: %s", std::strerror(errno));
        return;
    }
    WriteSocket = Sockets_[0];
    Notifier_ = new QSocketNotifier(Sockets_[1], QSocketNotifier::Read, this);
    connect(Notifier_, &QSocketNotifier::activated, this, &TSignalNotifier::Drain);

    struct sigaction action {};
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls of the program carry on as if nothing happened.
    action.sa_flags = SA_RESTART;
    for (const int signal : caught) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
            continue;
        }
        if (::sigaction(signal, &action, nullptr) == 0) {
            Previous_.emplace_back(signal, previous);
        }
    }
}

TSignalNotifier::~TSignalNotifier() {
    for (const auto& [signal, previous] : Previous_) {
        ::sigaction(signal, &previous, nullptr);
    }
    WriteSocket = -1;
    for (int& socket : Sockets_) {
        if (socket >= 0) {
            ::close(socket);
            socket = -1;
        }
    }
}

void TSignalNotifier::Drain() {
    unsigned char numbers[64];
    for (;;) {
        const ssize_t n = ::read(Sockets_[1], numbers, sizeof numbers);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            // Through the dispatch point, as every entry from Qt: no exception leaves here.
            if (OnSignal) {
                Dispatch([this, signal = numbers[i]] { OnSignal(signal); });
            }
        }
    }
}
