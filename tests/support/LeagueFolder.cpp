// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary working folders and file helpers for the league tests.
#include "LeagueFolder.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace leaguetest {

namespace fs = std::filesystem;

// PreviousFolder has to be read first, because making the TTemporaryFolder already moves the
// process into the new folder. A failed ASSERT here keeps the test body from running, so no test
// writes league files in the wrong place.
void LeagueFolder::SetUp() {
    PreviousFolder = fs::current_path();
    Temporary = std::make_unique<TTemporaryFolder>("velkor-league");
    ASSERT_TRUE(Temporary->Valid());
    Folder = Temporary->Path();
    // The last safeguard against touching a real league: work only in the new folder.
    ASSERT_EQ(fs::current_path(), fs::path(Folder));
    ASSERT_FALSE(Exists(qordeclar::DataFileName));
}

// The reset comes before the check because it is the destructor of TTemporaryFolder that changes
// back to the earlier folder.
void LeagueFolder::TearDown() {
    // Tests take write and search rights away; the folder gives them back as it goes.
    Temporary.reset();
    ASSERT_EQ(fs::current_path(), fs::path(PreviousFolder));
}

// A file that gives no bytes to read and an empty file both come back empty; a test that must tell
// them apart also asks Exists.
Bytes ReadBytes(const std::string& path) {
    return ReadWholeFile(path).value_or(Bytes());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    ASSERT_TRUE(WriteWholeFile(path, bytes)) << path;
}

Bytes ImageBytes(const qordeclar::TLeagueRecord& record) {
    return Bytes(record.image().begin(), record.image().end());
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> TempFiles() {
    std::vector<std::string> names;
    const std::string prefix = std::string(".") + qordeclar::DataFileName + ".";
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        // The dot in front and the dot behind keep the league file itself out of the list.
        if (name.starts_with(prefix)) {
            names.push_back(name);
        }
    }
    return names;
}

bool Have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Having strace is not enough, since a container or a kernel setting may forbid tracing; a trial
// run on `true` settles it.
bool CanTrace() {
    return Have("strace") && std::system("strace -qq -o /dev/null true 2>/dev/null") == 0;
}

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

// lchown changes a symbolic link itself and not its target.
void HandToUnprivileged(const std::string& path) {
    if (RunningAsRoot()) {
        ASSERT_EQ(::lchown(path.c_str(), Unprivileged, Unprivileged), 0) << path;
    }
}

// The child sends its text through a pipe and the parent reads to the end of it before waiting.
// Waiting first could hang: a child with more text than the pipe holds would block in write.
std::string RunForked(const std::function<std::string()>& body) {
    int report[2];
    if (::pipe(report) != 0) {
        return "child failed: pipe";
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        return "child failed: fork";
    }
    // The child leaves through _exit, so it runs no exit handlers and does not flush output
    // buffers copied from the test process.
    if (pid == 0) {
        ::close(report[0]);
        const std::string text = body();
        ssize_t ignored = ::write(report[1], text.data(), text.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(report[1]);
    // The read loop ends only when no write end is open, which is why the parent has closed its
    // own.
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(report[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The raw wait status is reported: an exit code of 3 shows as 768, a kill by signal 9 as 9.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "child failed: status " + std::to_string(status) + " after \"" + text + "\"";
    }
    return text;
}

std::string RunInChild(const std::function<std::string()>& body) {
    return RunForked([&body]() -> std::string {
        // The order matters: once setuid has given up root, the groups could no longer be changed.
        // This happens in the child, so the test process keeps its rights.
        if (RunningAsRoot() && (::setgroups(0, nullptr) != 0 || ::setgid(Unprivileged) != 0 ||
                                ::setuid(Unprivileged) != 0)) {
            return "child failed: cannot drop privileges";
        }
        return body();
    });
}

} // namespace leaguetest
