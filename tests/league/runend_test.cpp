// SPDX-License-Identifier: GPL-3.0-or-later
// The run's one ending: whichever ending comes first saves (or, when the user chose so,
// ends without a save), and every later one, the exit handler included, writes nothing.
// A save that fails at an ending from outside leaves the file as it was, still ends the
// run and says why on the error stream.
#include "LeagueFolder.h"
#include "filesizelimit.h"
#include "qordeclar.h"
#include "runend.h"
#include "saveatexit.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace qordeclar;
using leaguetest::ReadBytes;

enum class Step {
    Close,       // the close box or "Bewaar + stop": SaveAndEnd
    EndUnsaved,  // "Ja" to ending without saving
    Outside,     // a signal: EndFromOutside
    ArmedExit,   // exit() while the exit save is armed, as Qt does when the display goes
    DisarmedExit // exit() after main's start-up has returned, guard gone
};

struct EndingCase {
    const char* Name;
    std::vector<Step> Steps;
    // Per step: "+" when it wrote the file, "-" when not; an outside ending also gives
    // its outcome (S saved, A already ended, F failed).
    std::string Trace;
    bool TypingOnDisk;
    bool FullDisk = false;
};

const char* const Typed = "Ingrid";

// The file's identity: every save by rename puts a new file in place.
ino_t Inode() {
    struct stat status {};
    return ::stat(DataFileName, &status) == 0 ? status.st_ino : 0;
}

// Runs the steps in a child process, since one of them ends it, and returns the trace.
std::string RunSteps(const EndingCase& c, std::string* errors) {
    int report[2];
    if (::pipe(report) != 0) {
        return "pipe failed";
    }
    std::FILE* errorFile = std::tmpfile();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        TLeague league;
        OpenDataFile(league);
        LoadRecord(league);
        league.LeagueRecord.SetName(1, Typed);
        std::optional<TSaveAtExit> exitSave(league);
        if (c.FullDisk) {
            IgnoreFileSizeSignal();
            const rlimit limit{4096, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::string trace;
        const auto say = [&](const std::string& text) {
            trace += text;
            (void)!::write(report[1], text.data(), text.size());
        };
        for (const Step step : c.Steps) {
            const ino_t before = Inode();
            switch (step) {
            case Step::Close:
                try {
                    SaveAndEnd(league);
                } catch (const EIOError&) {
                    say("F");
                }
                break;
            case Step::EndUnsaved:
                EndWithoutSaving(league);
                break;
            case Step::Outside: {
                const TOutsideEnd end = EndFromOutside(league, errorFile);
                say(end == TOutsideEnd::Saved ? "S" : end == TOutsideEnd::AlreadyEnded ? "A" : "F");
                break;
            }
            case Step::DisarmedExit:
                exitSave.reset();
                [[fallthrough]];
            case Step::ArmedExit:
                // What the exit handler wrote shows in the parent.
                std::exit(0);
            }
            say(Inode() != before ? "+" : "-");
        }
        std::exit(0);
    }
    ::close(report[1]);
    std::string trace;
    char buffer[64];
    ssize_t n;
    while ((n = ::read(report[0], buffer, sizeof buffer)) > 0) {
        trace.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        trace += " (child status " + std::to_string(status) + ")";
    }
    std::rewind(errorFile);
    while (std::fgets(buffer, sizeof buffer, errorFile)) {
        *errors += buffer;
    }
    std::fclose(errorFile);
    return trace;
}

class RunEndTest : public leaguetest::LeagueFolder,
                   public ::testing::WithParamInterface<EndingCase> {};

TEST_P(RunEndTest, FirstEndingSavesLaterOnesAddNothing) {
    const EndingCase& c = GetParam();
    {
        TLeague league;
        OpenDataFile(league); // a new league, saved
    }
    const leaguetest::Bytes before = ReadBytes(DataFileName);
    const ino_t inodeBefore = Inode();
    std::string errors;
    EXPECT_EQ(RunSteps(c, &errors), c.Trace);

    TLeagueRecord onDisk;
    const leaguetest::Bytes after = ReadBytes(DataFileName);
    ASSERT_EQ(after.size(), std::size_t(RecordSize));
    std::copy(after.begin(), after.end(), onDisk.image().begin());
    EXPECT_EQ(onDisk.Name(1) == Typed, c.TypingOnDisk);
    if (!c.TypingOnDisk) {
        EXPECT_EQ(after, before);
        // Not even the same bytes written again: the exit handler adds nothing.
        EXPECT_EQ(Inode(), inodeBefore);
    }
    EXPECT_TRUE(leaguetest::TempFiles().empty());
    if (c.Trace.find('F') != std::string::npos && c.Steps.back() != Step::Close) {
        EXPECT_TRUE(
            errors == "league_runend_tests: de competitie is niet opgeslagen: Disk full.\n" ||
            errors == "league_runend_tests: de competitie is niet opgeslagen: I/O error 112.\n")
            << errors;
    } else {
        EXPECT_EQ(errors, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, RunEndTest,
    ::testing::Values(
        EndingCase{"Signal", {Step::Outside}, "S+", true},
        EndingCase{"SignalThenSignal", {Step::Outside, Step::Outside}, "S+A-", true},
        EndingCase{"CloseThenSignal", {Step::Close, Step::Outside}, "+A-", true},
        EndingCase{"CloseThenClose", {Step::Close, Step::Close}, "+-", true},
        EndingCase{"EndUnsavedThenSignal", {Step::EndUnsaved, Step::Outside}, "-A-", false},
        EndingCase{"EndUnsavedThenExit", {Step::EndUnsaved, Step::ArmedExit}, "-", false},
        EndingCase{"LostDisplay", {Step::ArmedExit}, "", true},
        EndingCase{"SignalThenExit", {Step::Outside, Step::ArmedExit}, "S+", true},
        EndingCase{"ReturnFromMain", {Step::DisarmedExit}, "", false},
        EndingCase{"SignalOnFullDisk", {Step::Outside, Step::ArmedExit}, "F-", false, true},
        EndingCase{"LostDisplayOnFullDisk", {Step::ArmedExit}, "", false, true},
        EndingCase{"FailedCloseThenSignal", {Step::Close, Step::Outside}, "F-F-", false, true}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.Name; });

} // namespace
