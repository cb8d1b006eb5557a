// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX signals delivered into the event loop. A signal handler may do almost nothing
// safely, so it only writes the signal's number into a socket pair; a QSocketNotifier on
// the other end reads it in the event loop and calls OnSignal there, where any work of the
// program may run. A signal that arrives before the loop runs waits in the socket.
#pragma once

#include <QObject>

#include <csignal>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QSocketNotifier;

class TSignalNotifier : public QObject {
public:
    // Catches the signals `caught` from now on; one that the process was started with ignored (as
    // nohup does with SIGHUP) stays ignored. There is one notifier at a time.
    explicit TSignalNotifier(std::initializer_list<int> caught, QObject* parent = nullptr);
    // Gives the signals their previous handling back.
    ~TSignalNotifier() override;
    TSignalNotifier(const TSignalNotifier&) = delete;
    TSignalNotifier& operator=(const TSignalNotifier&) = delete;

    // Runs in the event loop, once for every signal caught.
    std::function<void(int signal)> OnSignal;

private:
    void Drain();

    int Sockets_[2] = {-1, -1}; // the handler writes into [0], the loop reads [1]
    QSocketNotifier* Notifier_ = nullptr;
    std::vector<std::pair<int, struct sigaction>> Previous_;
};
