// SPDX-License-Identifier: GPL-3.0-or-later
// The kept versions: their names and order, reading them without writing or locking,
// their differences from the league of now, their ranking, and restoring one.
#include "versions.h"

#include "backups.h"
#include "fileio.h"
#include "trust.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace qordeclar::versions {

namespace {

constexpr int AccessDenied = 5;
constexpr int ReadBeyondEnd = 100;

// A name's place in its folder's order: the save sequence (0 without one), then the
// time its name spells and its suffix.
using TOrder = std::tuple<long, long, long, int>;

struct TNamed {
    EVersionKind Kind;
    TOrder Order;
};

long DateOf(const backups::TStamp& s) {
    return s.Year * 10000L + s.Month * 100L + s.Day;
}

long TimeOf(const backups::TStamp& s) {
    return s.Hour * 10000L + s.Minute * 100L + s.Second;
}

std::optional<TNamed> Parse(std::string_view name) {
    if (const auto season = backups::ParseSeasonName(name)) {
        return TNamed{EVersionKind::Season, {0, DateOf(season->Day), 0, season->Number}};
    }
    if (const auto backup = backups::ParseBackupName(name)) {
        return TNamed{
            EVersionKind::Backup,
            {backup->Sequence, DateOf(backup->Stamp), TimeOf(backup->Stamp), backup->Suffix}};
    }
    return std::nullopt;
}

// Opens `name` under `folderFd`: an entry that is no link as it is, a link only where
// nobody but the user or root can have made it. None, with errno set, otherwise.
TDescriptor OpenTrusted(int folderFd, const char* name, int flags) {
    TDescriptor fd = fileio::OpenAt(folderFd, name, flags | O_NOFOLLOW);
    if (fd.IsOpen() || errno != ELOOP) {
        return fd;
    }
    struct stat link {};
    if (::fstatat(folderFd, name, &link, AT_SYMLINK_NOFOLLOW) != 0) {
        return {};
    }
    if (!S_ISLNK(link.st_mode) || !trust::MayFollowLink(link)) {
        errno = EACCES;
        return {};
    }
    return fileio::OpenAt(folderFd, name, flags);
}

std::string ProblemOf(int code) {
    return EIOError::MessageFor(code);
}

// Reads one version once, as velkor-export reads a league: for reading only, no lock,
// regular files only.
TVersion ReadVersion(int folderFd, const std::string& name, EVersionKind kind, bool inState) {
    TVersion version;
    version.Name = name;
    version.Kind = kind;
    version.InStateFolder = inState;
    const TDescriptor file = OpenTrusted(folderFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (!file.IsOpen()) {
        version.Problem = ProblemOf(EIOError::CodeForErrno(errno));
        return version;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        version.Problem = ProblemOf(EIOError::CodeForErrno(errno));
        return version;
    }
    version.SavedSeconds = info.st_mtim.tv_sec;
    version.SavedNanoseconds = static_cast<std::int32_t>(info.st_mtim.tv_nsec);
    if (!S_ISREG(info.st_mode)) {
        version.Problem = ProblemOf(AccessDenied);
        return version;
    }
    TLeagueRecord::Image& image = version.LeagueRecord.image();
    if (fileio::ReadFromStart(file.Get(), image.data(), image.size()) < image.size()) {
        version.Problem = ProblemOf(ReadBeyondEnd);
        return version;
    }
    version.Readable = true;
    return version;
}

// One folder's versions of one kind, in its save order, newest first.
using TRun = std::vector<TVersion>;

void ReadFolder(int folderFd, bool inState, TRun& backups, TRun& seasons) {
    std::vector<std::pair<TOrder, std::string>> named[2];
    for (const std::string& name : fileio::NamesIn(folderFd)) {
        if (const auto parsed = Parse(name)) {
            named[parsed->Kind == EVersionKind::Season].emplace_back(parsed->Order, name);
        }
    }
    for (int k = 0; k < 2; ++k) {
        std::sort(named[k].begin(), named[k].end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        TRun& run = k == 0 ? backups : seasons;
        for (const auto& [order, name] : named[k]) {
            run.push_back(ReadVersion(
                folderFd, name, k == 0 ? EVersionKind::Backup : EVersionKind::Season, inState));
        }
    }
}

// The time by which the runs are merged.
std::pair<std::int64_t, std::int32_t> SaveTime(const TVersion& version) {
    return {version.SavedSeconds, version.SavedNanoseconds};
}

} // namespace

std::vector<TVersion> ListVersions() {
    TRun runs[4];
    struct stat besideStatus {};
    bool beside = false;
    if (const TDescriptor folder =
            OpenTrusted(AT_FDCWD, backups::FolderName, O_RDONLY | O_DIRECTORY);
        folder.IsOpen()) {
        beside = ::fstat(folder.Get(), &besideStatus) == 0;
        ReadFolder(folder.Get(), false, runs[0], runs[1]);
    }
    // The working folder's path names its versions in the state folder; a reader opens it
    // for that once, and writes nothing.
    const TDescriptor here = fileio::Open(".", O_RDONLY | O_DIRECTORY);
    if (const auto path =
            backups::StateFolderPath(here.IsOpen() ? fileio::FolderPathOf(here.Get()) : "")) {
        const TDescriptor folder = fileio::Open(path->c_str(), O_RDONLY | O_DIRECTORY);
        struct stat status {};
        // Never the same folder twice, should the state folder lead to the league's own.
        if (folder.IsOpen() && ::fstat(folder.Get(), &status) == 0 &&
            !(beside && fileio::SameFile(status, besideStatus))) {
            ReadFolder(folder.Get(), true, runs[2], runs[3]);
        }
    }
    // Each run is newest first by its names; a version whose file could not be read has no
    // time of its own and takes that of the version after it in its run.
    for (TRun& run : runs) {
        for (std::size_t k = run.size(); k-- > 0;) {
            if (run[k].SavedSeconds == 0 && run[k].SavedNanoseconds == 0 && k + 1 < run.size()) {
                run[k].SavedSeconds = run[k + 1].SavedSeconds;
                run[k].SavedNanoseconds = run[k + 1].SavedNanoseconds;
            }
        }
    }
    std::vector<TVersion> merged;
    std::size_t next[4] = {0, 0, 0, 0};
    for (;;) {
        int newest = -1;
        for (int r = 0; r < 4; ++r) {
            if (next[r] < runs[r].size() &&
                (newest < 0 || SaveTime(runs[r][next[r]]) > SaveTime(runs[newest][next[newest]]))) {
                newest = r;
            }
        }
        if (newest < 0) {
            return merged;
        }
        merged.push_back(std::move(runs[newest][next[newest]++]));
    }
}

std::vector<std::string> Differences(const TLeagueRecord& version, const TLeagueRecord& now) {
    int fewer = 0;
    int more = 0;
    int changed = 0;
    for (int p = 1; p <= MaxPlayers; ++p) {
        for (int o = p + 1; o <= MaxPlayers; ++o) {
            for (int g = 1; g <= GamesPerPair; ++g) {
                const auto sides = [p, o, g](const TLeagueRecord& record) {
                    return std::pair(record.Result(p, o, g), record.Result(o, p, MirrorGame(g)));
                };
                const auto then = sides(version);
                const auto here = sides(now);
                const bool playedThen = then.first != NotPlayed || then.second != NotPlayed;
                const bool playedNow = here.first != NotPlayed || here.second != NotPlayed;
                if (playedNow && !playedThen) {
                    ++fewer;
                } else if (playedThen && !playedNow) {
                    ++more;
                } else if (then != here) {
                    ++changed;
                }
            }
        }
    }
    std::vector<std::string> differences;
    const auto count = [&differences](int n, const char* what) {
        if (n > 0) {
            differences.push_back(std::to_string(n) + (n == 1 ? " uitslag " : " uitslagen ") +
                                  what);
        }
    };
    count(fewer, "minder");
    count(more, "meer");
    count(changed, "anders");
    for (int p = 1; p <= MaxPlayers; ++p) {
        if (version.Name(p) != now.Name(p)) {
            differences.push_back("naam van speler " + std::to_string(p) + " anders");
        }
    }
    return differences;
}

std::string DifferenceText(const TLeagueRecord& version, const TLeagueRecord& now) {
    constexpr std::size_t Shown = 3;
    const std::vector<std::string> differences = Differences(version, now);
    if (differences.empty()) {
        return "gelijk aan nu";
    }
    std::string text;
    for (std::size_t k = 0; k < differences.size() && k < Shown; ++k) {
        text += (k == 0 ? "" : ", ") + differences[k];
    }
    if (differences.size() > Shown) {
        text += " en " + std::to_string(differences.size() - Shown) + " meer";
    }
    return text;
}

TRankingTable RankingOf(const TLeagueRecord& record) {
    TLeague league;
    league.LeagueRecord = record;
    CalculateStandings(league);
    SortRanking(league);
    return league.RankingTable;
}

namespace {

// Gives the league back what it held when restoring failed: the record of now, and no
// league held where none was.
class TUndoUnlessSaved {
public:
    explicit TUndoUnlessSaved(TLeague& league)
        : League_(league), Record_(league.LeagueRecord), Held_(league.Storage.HoldsLeague) {}
    ~TUndoUnlessSaved() {
        if (!Saved_) {
            League_.LeagueRecord = Record_;
            League_.Storage.HoldsLeague = Held_;
        }
    }
    TUndoUnlessSaved(const TUndoUnlessSaved&) = delete;
    TUndoUnlessSaved& operator=(const TUndoUnlessSaved&) = delete;
    void Saved() { Saved_ = true; }

private:
    TLeague& League_;
    const TLeagueRecord Record_;
    const bool Held_;
    bool Saved_ = false;
};

} // namespace

void RestoreVersion(TLeague& league, const TLeagueRecord& record) {
    if (league.Storage.HoldsLeague && league.HasUnsavedChanges()) {
        SaveRecord(league);
    }
    TUndoUnlessSaved undo(league);
    league.LeagueRecord = record;
    // The user chose this version over whatever "qordata.dat" holds, a file that could not
    // be read included; the save keeps that file as a backup first.
    league.Storage.HoldsLeague = true;
    SaveRecord(league);
    undo.Saved();
}

} // namespace qordeclar::versions
