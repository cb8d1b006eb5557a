// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the storage holds a file descriptor: owned by one object, closed when that
// object goes, moved but never copied, so that no way out of a function leaves one open.
#pragma once

#include <unistd.h>

namespace qordeclar {

class TDescriptor {
public:
    TDescriptor() = default;
    // Takes over `fd`; -1 holds none.
    explicit TDescriptor(int fd) : Fd_(fd) {}
    ~TDescriptor() { Reset(); }
    TDescriptor(TDescriptor&& other) noexcept : Fd_(other.Release()) {}
    TDescriptor& operator=(TDescriptor&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    int Get() const { return Fd_; }
    bool IsOpen() const { return Fd_ >= 0; }
    // Hands the descriptor over to the caller, who closes it; this one holds none.
    int Release() {
        const int fd = Fd_;
        Fd_ = -1;
        return fd;
    }
    // Closes what is held and takes `fd` instead.
    void Reset(int fd = -1) {
        if (Fd_ >= 0) {
            // Linux releases the descriptor even when close reports EINTR: a retry could
            // close one that another thread has been handed meanwhile.
            ::close(Fd_);
        }
        Fd_ = fd;
    }

private:
    int Fd_ = -1;
};

} // namespace qordeclar
