// SPDX-License-Identifier: GPL-3.0-or-later
// The league tests' face of the test support: a fresh temporary working folder per
// test (TemporaryFolder.h), since the league file lives in the working directory, and
// small helpers for the bytes and the faults of that file.
#pragma once

#include "Leagues.h"
#include "TemporaryFolder.h"
#include "WholeFile.h"

#include "qordeclar.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace leaguetest {

using Bytes = TBytes;

class LeagueFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Folder;

private:
    std::string PreviousFolder;
    std::unique_ptr<TTemporaryFolder> Temporary;
};

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ImageBytes(const qordeclar::TLeagueRecord& record);
bool Exists(const std::string& path);
// The folder of the automatic backups beside the league.
inline constexpr const char* BackupFolder = "qordata-backups";
// Names in the working folder that look like a save's temporary files.
std::vector<std::string> TempFiles();

// The uid and gid that a test running as root drops to, so permission bits bind.
inline constexpr unsigned Unprivileged = 65534;
bool RunningAsRoot();
// Whether the program `program` is on the PATH, for tests that need a system tool.
bool Have(const char* program);
// Whether strace is here and this machine lets it trace a process of this one.
bool CanTrace();

// Whether this build runs under AddressSanitizer, whose leak check at a process's end
// traces the process itself and so cannot run in one that strace traces.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool Sanitized = true;
#else
inline constexpr bool Sanitized = false;
#endif
#else
inline constexpr bool Sanitized = false;
#endif
// Gives the path to the unprivileged user when running as root.
void HandToUnprivileged(const std::string& path);

// Runs `body` in a forked child and returns the text it returned; "child failed: ..."
// when the child could not run or did not end normally.
std::string RunForked(const std::function<std::string()>& body);
// RunForked, unprivileged when the test runs as root.
std::string RunInChild(const std::function<std::string()>& body);

} // namespace leaguetest
