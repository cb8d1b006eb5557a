// SPDX-License-Identifier: GPL-3.0-or-later
// --watch: the outputs written at once and again after every change of the league, each
// time from a whole league file, until SIGTERM or SIGINT.
#pragma once

#include "options.h"

namespace velkorexport {

// Watches the league's folder with inotify (velkor replaces the file by rename, which a
// watch on the file itself would miss) and writes the outputs after each close-write,
// rename into place, change or change of rights of the league, once the file has been
// quiet for a moment and two reads in a row give the same league. A league that cannot
// be read is reported once and the outputs are left as they are until it can be read
// again. After each writing, `options.After` runs, without a shell. Returns 0 on SIGTERM
// or SIGINT. Raises EOutputClash for outputs that would land on the league or on each
// other, std::runtime_error when the folder cannot be watched.
int WatchLeague(const TOptions& options);

} // namespace velkorexport
