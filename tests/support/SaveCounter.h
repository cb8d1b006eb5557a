// SPDX-License-Identifier: GPL-3.0-or-later
// Saves of the league file seen as they happen, through inotify.
#pragma once

#include <QString>

// Counts the saves of "qordata.dat" in a folder as they happen: each save puts a new
// file in place under that name.
class TSaveCounter {
public:
    explicit TSaveCounter(const QString& folder);
    ~TSaveCounter();
    int Count();

private:
    int Fd;
    int Watch;
    int Seen = 0;
};
