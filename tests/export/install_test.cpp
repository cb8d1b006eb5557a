// SPDX-License-Identifier: GPL-3.0-or-later
// The installed program finds its PDF and workbook writers where `cmake --install` put
// them, away from
// the build folder, and runs as an ordinary user's command would.
#include "exportrun.h"
#include "testleague.h"

#ifndef VELKOR_BINARY_DIR
#error "VELKOR_BINARY_DIR, VELKOR_CMAKE_COMMAND: the build folder and cmake"
#endif

namespace exporttest {
namespace {

TEST_F(ExportFolder, InstalledProgramWritesEveryOutput) {
    TCommand install;
    install.Arguments = {"env",       "DESTDIR=" + Path("root"), VELKOR_CMAKE_COMMAND,
                         "--install", VELKOR_BINARY_DIR,         "--prefix",
                         "/usr"};
    const TRun installed = RunCommand(install);
    ASSERT_EQ(installed.Status, 0) << installed.Out << installed.Err;

    WriteLeague(FullLeague());
    TCommand command;
    command.Arguments = {Path("root/usr/bin/velkor-export"),
                         "--pdf",
                         "standen.pdf",
                         "--html",
                         "standen.html",
                         "--csv",
                         ".",
                         "--xlsx",
                         "standen.xlsx"};
    command.Folder = Folder;
    const TRun run = RunCommand(command);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(ReadFile(Path("standen.pdf")).rfind("%PDF-", 0), 0u);
    EXPECT_TRUE(Exists(Path("standen.html")));
    EXPECT_TRUE(Exists(Path("ranking.csv")));
    EXPECT_EQ(ReadFile(Path("standen.xlsx")).rfind("PK\x03\x04", 0), 0u);
}

} // namespace
} // namespace exporttest
