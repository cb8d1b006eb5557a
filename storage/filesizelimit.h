// SPDX-License-Identifier: GPL-3.0-or-later
// A limit on the size of files a process may write (`ulimit -f`) must make a save fail
// as a full disk does, not end the program: by default the kernel kills a process whose
// write passes the limit (SIGXFSZ), losing everything typed since the last save.
#pragma once

namespace qordeclar {

// Ignores SIGXFSZ for the process, so that a write past the limit fails with EFBIG and
// the save reports it with the codes of a disk that refuses a write.
void IgnoreFileSizeSignal();

} // namespace qordeclar
