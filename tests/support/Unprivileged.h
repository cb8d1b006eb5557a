// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a test program as an unprivileged user when it was started as root, so that
// the permission bits it relies on (a folder that cannot be written, a read-only file)
// bind it as they bind a club's user. CI runs the tests as root.
#pragma once

#include <functional>

inline constexpr unsigned UnprivilegedId = 65534;

// As root: forks, drops the child to uid and gid 65534 and runs `body` there; returns the
// child's exit status (1 when it could not drop its rights or did not exit). Otherwise
// runs `body` in this process. Call it before any thread or window exists.
int RunUnprivilegedWhenRoot(const std::function<int()>& body);
