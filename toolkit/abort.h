// SPDX-License-Identifier: GPL-3.0-or-later
// The silent exception: it ends the running event handler like any error, but the
// application shows no box for it. For a handler that has told the user already.
#pragma once

#include <exception>

class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort() {
    throw EAbort();
}
