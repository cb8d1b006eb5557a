// SPDX-License-Identifier: GPL-3.0-or-later
// TPrintWait: the program while a page is handed to the print service. The windows keep
// being painted (Idle processes their events) under the busy cursor, but they take no
// input: a click or key that would press a button answers "Printing in progress" in the
// error box, every other key, click or close of a program window is dropped. Message
// boxes take their input as usual.
#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

class TPrintWait : public QObject {
public:
    TPrintWait();
    ~TPrintWait() override;
    TPrintWait(const TPrintWait&) = delete;
    TPrintWait& operator=(const TPrintWait&) = delete;

    // Whether a print is being handed over now.
    static bool Active();
    // Handles the events that have come in.
    static void Idle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

inline constexpr const char* PrintingInProgressMessage = "Printing in progress";

// Runs `work` on a thread of its own and handles the window events meanwhile, until it
// is done or `overdue()` says the wait has gone on too long; returns its result, or none
// when overdue. An overdue thread is left to end alone: `work` must own what it uses.
// For the waits on the print service, which must not stop the windows from being painted.
template <class Result, class Work, class Overdue>
std::optional<Result> RunWhileWaiting(Work work, Overdue overdue) {
    struct TShared {
        std::mutex Lock;
        std::condition_variable Done;
        std::optional<Result> Value;
    };
    // A thread whose work is done is joined, so that it has ended before the caller goes
    // on: a thread still ending while the process exits makes the leak checker, which
    // stops every thread at exit, crash. Any other way out leaves it to end alone.
    struct TWorker {
        std::thread Thread;
        ~TWorker() {
            if (Thread.joinable()) {
                Thread.detach();
            }
        }
    };
    auto shared = std::make_shared<TShared>();
    TWorker worker{std::thread([shared, work = std::move(work)]() mutable {
        Result value = work();
        const std::lock_guard<std::mutex> hold(shared->Lock);
        shared->Value = std::move(value);
        shared->Done.notify_one();
    })};
    std::unique_lock<std::mutex> hold(shared->Lock);
    for (;;) {
        if (shared->Value) {
            hold.unlock();
            worker.Thread.join();
            return shared->Value;
        }
        hold.unlock();
        if (overdue()) {
            return std::nullopt;
        }
        TPrintWait::Idle();
        hold.lock();
        // Back as soon as the work is done; the windows' events are handled at least
        // every 10 ms meanwhile.
        shared->Done.wait_for(hold, std::chrono::milliseconds(10),
                              [&shared] { return shared->Value.has_value(); });
    }
}
