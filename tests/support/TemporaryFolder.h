// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh temporary working folder, since the program keeps its league file in the
// working directory: every test that touches a league file runs in one of these.
#pragma once

#include <string>
#include <sys/types.h>

class TTemporaryFolder {
public:
    // Makes the folder under the system's temporary folder and enters it; Path() stays
    // empty when either fails.
    explicit TTemporaryFolder(const std::string& prefix = "velkor");
    // Goes back to the folder the process was in, gives back any rights a test took
    // away inside, and removes the folder with everything in it. In a child process
    // forked meanwhile (which may run this as it exits) it does nothing: the folder
    // belongs to the process that made it.
    ~TTemporaryFolder();
    TTemporaryFolder(const TTemporaryFolder&) = delete;
    TTemporaryFolder& operator=(const TTemporaryFolder&) = delete;

    const std::string& Path() const { return Path_; }
    bool Valid() const { return !Path_.empty(); }

private:
    std::string Path_;
    std::string Previous_;
    pid_t Maker_;
};
