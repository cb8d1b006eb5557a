// SPDX-License-Identifier: GPL-3.0-or-later
// TWorkAside: one piece of blocking work (a call into the print service) on a thread of
// its own, which the GUI thread looks in on without ever waiting for it. Given up, the
// thread is left to end alone, so the work must own what it uses.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

template <class Result> class TWorkAside {
public:
    // `done` runs on the work's thread once its result is there, to tell the GUI thread
    // without that thread having to look in first.
    template <class Work, class Done>
    TWorkAside(Work work, Done done) : Shared_(std::make_shared<TShared>()) {
        Thread_ = std::thread(
            [shared = Shared_, work = std::move(work), done = std::move(done)]() mutable {
                Result value = work();
                {
                    const std::lock_guard<std::mutex> hold(shared->Lock);
                    shared->Value = std::move(value);
                }
                done();
            });
    }
    // A thread whose work is done is joined, so that it has ended before the caller goes
    // on: a thread still ending while the process exits makes the leak checker, which
    // stops every thread at exit, crash. A thread still working is left to end alone.
    ~TWorkAside() {
        if (!Thread_.joinable()) {
            return;
        }
        if (Done()) {
            Thread_.join();
        } else {
            Thread_.detach();
        }
    }
    TWorkAside(const TWorkAside&) = delete;
    TWorkAside& operator=(const TWorkAside&) = delete;

    bool Done() const {
        const std::lock_guard<std::mutex> hold(Shared_->Lock);
        return Shared_->Value.has_value();
    }
    // The result, once Done().
    Result Take() {
        Thread_.join();
        return std::move(*Shared_->Value);
    }

private:
    struct TShared {
        std::mutex Lock;
        std::optional<Result> Value;
    };
    std::shared_ptr<TShared> Shared_;
    std::thread Thread_;
};
