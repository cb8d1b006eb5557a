// SPDX-License-Identifier: GPL-3.0-or-later
// --watch against velkor's own save path: the outputs written at start, again after a save
// by rename and after one in place, left alone (and the fault told once) while the league
// cannot be read, the --after command run after each writing, and SIGTERM or SIGINT
// ending the watcher with status 0 and nothing left behind.
#include "Patience.h"
#include "exportrun.h"
#include "qordeclar.h"
#include "readback.h"
#include "testleague.h"

#include <QJsonArray>
#include <QJsonObject>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace exporttest {
namespace {

// A watcher running in the background, its standard error in a file of the folder.
class TWatcher {
public:
    TWatcher(const std::vector<std::string>& arguments, const std::string& errFile) {
        std::vector<std::string> command{ExportProgram(), "--watch"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        Pid_ = ::fork();
        if (Pid_ == 0) {
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& word : command) {
                argv.push_back(word.data());
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~TWatcher() {
        if (Pid_ > 0) {
            ::kill(Pid_, SIGKILL);
            ::waitpid(Pid_, nullptr, 0);
        }
    }
    TWatcher(const TWatcher&) = delete;
    TWatcher& operator=(const TWatcher&) = delete;

    // Sends `signal` and returns the exit status, -1 when it did not end by itself.
    int End(int signal) {
        ::kill(Pid_, signal);
        int status = 0;
        ::waitpid(Pid_, &status, 0);
        Pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t Pid_ = -1;
};

// Waits, as QTRY_VERIFY does, until `done` holds or patience runs out.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Patience);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string FirstName(const std::string& json) {
    std::string error;
    const QJsonObject document = ReadJson(json, error).object();
    const QJsonArray players = document["players"].toArray();
    return error.empty() && !players.isEmpty()
               ? players[0].toObject()["name"].toString().toStdString()
               : std::string();
}

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class WatchTest : public ExportFolder, public ::testing::WithParamInterface<int> {};

TEST_P(WatchTest, FollowsVelkorsSavesUntilSignalled) {
    // velkor's own save path writes the league in this folder, the working directory.
    qordeclar::TLeague league;
    qordeclar::OpenDataFile(league);
    SetName(league.LeagueRecord, 1, "Anna");
    Play(league.LeagueRecord, 1, 2, 1, qordeclar::Won);
    qordeclar::SaveRecord(league);

    TWatcher watcher(
        {"--html", "stand.html", "--json", "stand.json", "--after", "cp stand.json na.json"},
        Path("watch.err"));
    const auto nameIs = [&](const std::string& file, const std::string& name) {
        return [this, file, name] { return FirstName(ReadFile(Path(file))) == name; };
    };
    ASSERT_TRUE(WaitFor(nameIs("na.json", "Anna"))) << "written at once at the start";
    EXPECT_EQ(ReadPage(ReadFile(Path("stand.html"))).Error, "");

    // A save by rename, velkor's usual one.
    SetName(league.LeagueRecord, 1, "Bert");
    qordeclar::SaveRecord(league);
    ASSERT_TRUE(WaitFor(nameIs("na.json", "Bert")));
    EXPECT_EQ(FirstName(ReadFile(Path("stand.json"))), "Bert");

    // A second name of the file makes velkor write in place, in a folder that only the user
    // may write (elsewhere such a file is one another user may have placed, and refused).
    std::filesystem::permissions(Folder, std::filesystem::perms::owner_all);
    std::filesystem::create_hard_link(Path("qordata.dat"), Path("tweede-naam.dat"));
    SetName(league.LeagueRecord, 1, "Chloë");
    qordeclar::SaveRecord(league);
    ASSERT_TRUE(WaitFor(nameIs("na.json", "Chloë")));
    qordeclar::CloseDataFile(league);

    // A league that cannot be loaded is told once; the outputs stay as they are.
    const std::string page = ReadFile(Path("stand.html"));
    WriteFile(Path("kort.dat"), "kort");
    std::filesystem::rename(Path("kort.dat"), Path("qordata.dat"));
    ASSERT_TRUE(WaitFor([&] { return Count(ReadFile(Path("watch.err")), "korter") == 1; }));
    WriteFile(Path("kort.dat"), "nog korter");
    std::filesystem::rename(Path("kort.dat"), Path("qordata.dat"));
    // Readable again: written at once, and only then is the failure's count final.
    TLeagueRecord again = NewRecord();
    SetName(again, 1, "Dirk");
    Play(again, 1, 3, 2, qordeclar::Drawn);
    WriteFile(Path("nieuw.dat"), Bytes(again));
    std::filesystem::rename(Path("nieuw.dat"), Path("qordata.dat"));
    EXPECT_EQ(ReadFile(Path("stand.html")), page);
    ASSERT_TRUE(WaitFor(nameIs("stand.json", "Dirk")));
    EXPECT_EQ(Count(ReadFile(Path("watch.err")), "korter"), 1) << ReadFile(Path("watch.err"));

    EXPECT_EQ(watcher.End(GetParam()), 0);
    // The in-place save kept a backup; the watcher left nothing of its own.
    EXPECT_EQ(FolderEntries(Folder),
              (std::vector<std::string>{"na.json", "qordata-backups", "qordata.dat", "stand.html",
                                        "stand.json", "tweede-naam.dat", "watch.err"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, WatchTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(strsignal(info.param)); });

} // namespace
} // namespace exporttest
