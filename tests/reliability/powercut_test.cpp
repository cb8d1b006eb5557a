// SPDX-License-Identifier: GPL-3.0-or-later
// Power cuts. A kill leaves the page cache to the disk; a power cut does not. The system
// calls of real saves are recorded with strace and replayed under a weak model of the
// disk: any write (page by page), size change, creation, rename, link or unlink not yet
// flushed may be lost, each on its own, and a folder's entries last only once that folder
// is flushed. Every state a cut after any call may leave must hold a whole league, the
// old or the new, or the old one whole in a backup the user can reach; every backup
// there is whole; and once the saver is done, the new league is the one on the disk.
// velkor-export's outputs are held to the same: each output old or new, whole, and a
// finished run's outputs on the disk.
#include "LeagueFolder.h"
#include "Leagues.h"

#include "backups.h"
#include "qordeclar.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using leaguetest::Bytes;
using leaguetest::ImageBytes;

constexpr std::size_t Page = 4096;      // what a cut may tear a write into
constexpr std::size_t MostPending = 20; // states at one cut: 2 to the power of this at most

// ---------------------------------------------------------------------------
// strace's lines (-y -xx): every string and every descriptor's path as \xNN

std::string Unhex(std::string_view text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\\' && k + 3 < text.size() && text[k + 1] == 'x') {
            out += static_cast<char>(std::stoi(std::string(text.substr(k + 2, 2)), nullptr, 16));
            k += 3;
        } else {
            out += text[k];
        }
    }
    return out;
}

struct TCall {
    std::string Name;
    std::vector<std::string> Args;
    long long Result = -1;
    std::string ResultText; // a descriptor's as its arguments show it ("3</\x74...>")
};

// One finished call, or nothing for a failed one, a signal, an exit.
std::optional<TCall> ParseCall(const std::string& line) {
    const auto open = line.find('(');
    const auto close = line.rfind(") = ");
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    TCall call;
    call.Name = line.substr(0, open);
    const std::string result = line.substr(close + 4);
    if (result.empty() || result[0] == '-' || result[0] == '?') {
        return std::nullopt;
    }
    call.Result = std::stoll(result, nullptr, 0);
    call.ResultText = result;
    const std::string args = line.substr(open + 1, close - open - 1);
    for (std::size_t at = 0; at <= args.size();) {
        std::size_t next = args.find(", ", at);
        if (next == std::string::npos) {
            next = args.size();
        }
        call.Args.push_back(args.substr(at, next - at));
        at = next + 2;
    }
    return call;
}

// The path of a descriptor argument ("5</\x74...>", "AT_FDCWD</\x74...>").
std::string PathArg(const std::string& arg) {
    const auto open = arg.find('<');
    const auto close = arg.rfind('>');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return {};
    }
    std::string path = Unhex(arg.substr(open + 1, close - open - 1));
    if (path.ends_with(" (deleted)")) {
        return {};
    }
    return path;
}

std::string StringArg(const std::string& arg) {
    if (arg.size() < 2 || arg.front() != '"') {
        return {};
    }
    return Unhex(arg.substr(1, arg.rfind('"') - 1));
}

std::string Join(const std::string& folder, const std::string& name) {
    return !name.empty() && name[0] == '/' ? name : folder + "/" + name;
}

std::string ParentOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// The lines of a recording, with the halves of a call that another thread interrupted
// joined ("<unfinished ...>", "<... NAME resumed>"), each without its pid.
std::vector<std::string> CallLines(const std::string& log) {
    std::ifstream in(log);
    std::vector<std::string> lines;
    std::map<std::string, std::string> unfinished;
    std::string line;
    while (std::getline(in, line)) {
        std::string pid;
        const auto space = line.find(' ');
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) &&
            space != std::string::npos) {
            pid = line.substr(0, space);
            line = line.substr(line.find_first_not_of(' ', space));
        }
        if (line.ends_with(" <unfinished ...>")) {
            unfinished[pid] = line.substr(0, line.size() - std::string(" <unfinished ...>").size());
            continue;
        }
        if (line.starts_with("<... ")) {
            const auto resumed = line.find(" resumed>");
            if (resumed == std::string::npos) {
                continue;
            }
            line = unfinished[pid] + line.substr(resumed + std::string(" resumed>").size());
            unfinished.erase(pid);
        }
        lines.push_back(line);
    }
    return lines;
}

// ---------------------------------------------------------------------------
// The disk: what it holds, and the calls that change it

enum class EOp {
    Create,
    Mkdir,
    Rename,
    Link,
    Unlink,
    Rmdir,
    Write,
    Truncate,
    SyncFolder,
    SyncFile
};

struct TOp {
    EOp Kind = EOp::SyncFile;
    std::string Path, To;
    int Node = -1;
    std::size_t Offset = 0;
    Bytes Data;
    std::size_t DurableAt = SIZE_MAX; // the flush that makes it last; SIZE_MAX: none
};

TOp Op(EOp kind, std::string path, std::string to = {}, int node = -1, std::size_t offset = 0,
       Bytes data = {}) {
    TOp op;
    op.Kind = kind;
    op.Path = std::move(path);
    op.To = std::move(to);
    op.Node = node;
    op.Offset = offset;
    op.Data = std::move(data);
    return op;
}

bool IsEntryOp(EOp kind) {
    return kind == EOp::Create || kind == EOp::Mkdir || kind == EOp::Rename || kind == EOp::Link ||
           kind == EOp::Unlink || kind == EOp::Rmdir;
}

struct TDisk {
    std::set<std::string> Folders;
    std::map<std::string, int> Entries; // path to node
    std::map<int, Bytes> Contents;

    bool Reachable(const std::string& path) const {
        return Entries.contains(path) && Folders.contains(ParentOf(path));
    }
    std::optional<Bytes> Read(const std::string& path) const {
        if (!Reachable(path)) {
            return std::nullopt;
        }
        const auto content = Contents.find(Entries.at(path));
        return content == Contents.end() ? Bytes() : content->second;
    }

    void Apply(const TOp& op) {
        switch (op.Kind) {
        case EOp::Create:
            Contents.try_emplace(op.Node);
            if (Folders.contains(ParentOf(op.Path))) {
                Entries[op.Path] = op.Node;
            }
            break;
        case EOp::Mkdir:
            if (Folders.contains(ParentOf(op.Path))) {
                Folders.insert(op.Path);
            }
            break;
        case EOp::Rename:
        case EOp::Link:
            // The entry names the file's inode: it may last though its creation did not.
            if (Folders.contains(ParentOf(op.To))) {
                Entries[op.To] = op.Node;
                const auto from = Entries.find(op.Path);
                if (op.Kind == EOp::Rename && from != Entries.end() && from->second == op.Node) {
                    Entries.erase(from);
                }
            }
            break;
        case EOp::Unlink:
            if (const auto entry = Entries.find(op.Path);
                entry != Entries.end() && entry->second == op.Node) {
                Entries.erase(entry);
            }
            break;
        case EOp::Rmdir:
            Folders.erase(op.Path);
            break;
        case EOp::Write: {
            Bytes& content = Contents[op.Node];
            content.resize(std::max(content.size(), op.Offset + op.Data.size()));
            std::copy(op.Data.begin(), op.Data.end(), content.begin() + op.Offset);
            break;
        }
        case EOp::Truncate:
            Contents[op.Node].resize(op.Offset);
            break;
        case EOp::SyncFolder:
        case EOp::SyncFile:
            break;
        }
    }
};

// The disk under `root` as it is now, all of it flushed.
TDisk Snapshot(const std::string& root, int& nextNode) {
    TDisk disk;
    for (fs::path up = root; !up.empty() && up != up.parent_path(); up = up.parent_path()) {
        disk.Folders.insert(up.string());
    }
    std::map<ino_t, int> nodes;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            disk.Folders.insert(path);
        } else if (S_ISREG(status.st_mode)) {
            const auto [node, fresh] = nodes.try_emplace(status.st_ino, nextNode);
            if (fresh) {
                disk.Contents[nextNode++] = leaguetest::ReadBytes(path);
            }
            disk.Entries[path] = node->second;
        }
    }
    return disk;
}

// The calls of a recording that change what lies under `root`, in their order, each
// with the flush that makes it last.
struct TRecording {
    TDisk Before;
    std::vector<TOp> Ops;
    std::vector<std::string> Unknown; // calls under root that the model does not know
};

TRecording Record(const std::string& root, const std::string& log, const TDisk& before,
                  int nextNode) {
    TRecording recording{before, {}, {}};
    TDisk now = before;
    const auto under = [&](const std::string& path) {
        return path == root || path.starts_with(root + "/");
    };
    const auto add = [&](TOp op) {
        now.Apply(op);
        recording.Ops.push_back(std::move(op));
    };
    // A write() lands where its descriptor stands: each descriptor, as strace shows it
    // (number and path), from its opening on; one opened for appending, or not seen
    // opened, is not known.
    std::map<std::string, std::size_t> positions;
    const auto written = [&](const std::string& path, std::size_t offset, const std::string& data) {
        // Page by page: a cut may keep any of them.
        for (std::size_t at = 0; at < data.size();) {
            const std::size_t end =
                std::min(data.size(), (offset + at) / Page * Page + Page - offset);
            add(Op(EOp::Write, path, {}, now.Entries.at(path), offset + at,
                   Bytes(data.begin() + static_cast<long>(at),
                         data.begin() + static_cast<long>(end))));
            at = end;
        }
    };
    for (const std::string& line : CallLines(log)) {
        const auto call = ParseCall(line);
        if (!call) {
            continue;
        }
        const auto& a = call->Args;
        const std::string& name = call->Name;
        if (name == "openat" && a.size() >= 3) {
            if (a[2].find("O_APPEND") == std::string::npos) {
                positions[call->ResultText] = 0;
            } else {
                positions.erase(call->ResultText);
            }
        }
        if (name == "openat" && a.size() >= 3 && a[2].find("O_TRUNC") != std::string::npos) {
            const std::string path = Join(PathArg(a[0]), StringArg(a[1]));
            if (under(path) && now.Entries.contains(path)) {
                add(Op(EOp::Truncate, path, {}, now.Entries.at(path), 0));
            }
        }
        if (name == "openat" && a.size() >= 3 && a[2].find("O_CREAT") != std::string::npos) {
            const std::string path = Join(PathArg(a[0]), StringArg(a[1]));
            if (under(path) && !now.Entries.contains(path)) {
                add(Op(EOp::Create, path, {}, nextNode++));
            }
        } else if ((name == "mkdirat" && a.size() >= 2) || (name == "mkdir" && !a.empty())) {
            const std::string path =
                name == "mkdir" ? StringArg(a[0]) : Join(PathArg(a[0]), StringArg(a[1]));
            if (under(path)) {
                add(Op(EOp::Mkdir, path));
            }
        } else if ((name == "renameat" || name == "renameat2" || name == "linkat") &&
                   a.size() >= 4) {
            const std::string from = Join(PathArg(a[0]), StringArg(a[1]));
            const std::string to = Join(PathArg(a[2]), StringArg(a[3]));
            if (under(from) || under(to)) {
                if (!now.Entries.contains(from)) {
                    recording.Unknown.push_back(line);
                    continue;
                }
                add(Op(name == "linkat" ? EOp::Link : EOp::Rename, from, to, now.Entries.at(from)));
            }
        } else if (name == "unlinkat" && a.size() >= 3) {
            const std::string path = Join(PathArg(a[0]), StringArg(a[1]));
            if (!under(path)) {
                continue;
            }
            if (a[2].find("AT_REMOVEDIR") != std::string::npos) {
                add(Op(EOp::Rmdir, path));
            } else if (now.Entries.contains(path)) {
                add(Op(EOp::Unlink, path, {}, now.Entries.at(path)));
            }
        } else if (name == "pwrite64" && a.size() >= 4) {
            const std::string path = PathArg(a[0]);
            if (!under(path) || !now.Entries.contains(path)) {
                continue;
            }
            written(path, std::stoull(a[3]), StringArg(a[1]));
        } else if (name == "write" && a.size() >= 3 && under(PathArg(a[0]))) {
            const std::string path = PathArg(a[0]);
            const auto position = positions.find(a[0]);
            if (position == positions.end() || !now.Entries.contains(path)) {
                recording.Unknown.push_back(line);
                continue;
            }
            std::string data = StringArg(a[1]);
            if (data.size() < static_cast<std::size_t>(call->Result)) {
                recording.Unknown.push_back(line); // longer than strace shows
                continue;
            }
            data.resize(static_cast<std::size_t>(call->Result)); // a short write's part
            written(path, position->second, data);
            position->second += data.size();
        } else if (name == "lseek" && !a.empty()) {
            if (const auto position = positions.find(a[0]); position != positions.end()) {
                position->second = static_cast<std::size_t>(call->Result);
            }
        } else if (name == "ftruncate" && a.size() >= 2) {
            const std::string path = PathArg(a[0]);
            if (under(path) && now.Entries.contains(path)) {
                add(Op(EOp::Truncate, path, {}, now.Entries.at(path), std::stoull(a[1])));
            }
        } else if ((name == "fsync" || name == "fdatasync") && !a.empty()) {
            const std::string path = PathArg(a[0]);
            if (now.Folders.contains(path)) {
                add(Op(EOp::SyncFolder, path));
            } else if (now.Entries.contains(path)) {
                add(Op(EOp::SyncFile, path, {}, now.Entries.at(path)));
            }
        } else if ((name == "write" || name == "writev" || name == "pwritev" ||
                    name == "pwritev2" || name == "rename" || name == "link" || name == "unlink" ||
                    name == "rmdir" || name == "truncate") &&
                   !a.empty() && (under(PathArg(a[0])) || under(StringArg(a[0])))) {
            recording.Unknown.push_back(line);
        }
    }
    // Which flush makes each change last: its folder's (both folders' for a rename), or
    // its file's.
    for (std::size_t i = 0; i < recording.Ops.size(); ++i) {
        TOp& op = recording.Ops[i];
        const auto flushed = [&](EOp kind, const std::string& path, int node) {
            for (std::size_t j = i + 1; j < recording.Ops.size(); ++j) {
                const TOp& sync = recording.Ops[j];
                if (sync.Kind == kind &&
                    (kind == EOp::SyncFolder ? sync.Path == path : sync.Node == node)) {
                    return j;
                }
            }
            return SIZE_MAX;
        };
        if (IsEntryOp(op.Kind)) {
            op.DurableAt = flushed(EOp::SyncFolder, ParentOf(op.Path), -1);
            if (!op.To.empty()) {
                op.DurableAt =
                    std::max(op.DurableAt, flushed(EOp::SyncFolder, ParentOf(op.To), -1));
            }
        } else if (op.Kind == EOp::Write || op.Kind == EOp::Truncate) {
            op.DurableAt = flushed(EOp::SyncFile, {}, op.Node);
        } else {
            op.DurableAt = i;
        }
    }
    return recording;
}

// ---------------------------------------------------------------------------
// What every state must hold

struct TExpectation {
    std::string League;        // its path
    std::set<Bytes> Whole;     // a league that holds one of these is whole
    std::set<Bytes> Old;       // a torn league is saved by a backup of one of these
    bool MayBeMissing = false; // before the first save there is no league to lose
    Bytes Final;               // what the league holds once the saver is done
};

bool IsBackupName(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    return qordeclar::backups::ParseBackupName(name) || qordeclar::backups::ParseSeasonName(name);
}

// What is wrong with `disk`, or nothing.
std::optional<std::string> Fault(const TDisk& disk, const TExpectation& e, bool done) {
    std::set<Bytes> images = e.Whole;
    images.insert(e.Old.begin(), e.Old.end());
    bool backedUp = false;
    for (const auto& [path, node] : disk.Entries) {
        if (!IsBackupName(path) || !disk.Reachable(path)) {
            continue;
        }
        const Bytes content = *disk.Read(path);
        if (!images.contains(content)) {
            return "a torn backup " + path + " of " + std::to_string(content.size()) + " bytes";
        }
        backedUp = backedUp || e.Old.contains(content);
    }
    const std::optional<Bytes> league = disk.Read(e.League);
    if (done && league != e.Final) {
        return std::string("the finished save is not on the disk: the league ") +
               (league ? "holds " + std::to_string(league->size()) + " other bytes" : "is missing");
    }
    if (!league) {
        return e.MayBeMissing || backedUp ? std::nullopt
                                          : std::optional<std::string>("the league is missing");
    }
    if (!e.Whole.contains(*league) && !backedUp) {
        return "the league is torn (" + std::to_string(league->size()) +
               " bytes) and no reachable backup holds the old one";
    }
    return std::nullopt;
}

struct TCutResult {
    std::size_t States = 0;
    std::size_t Violations = 0;
    std::string First; // the first violation, told
};

using TFaultCheck = std::function<std::optional<std::string>(const TDisk&, bool done)>;

// Every state that a cut after each call of `recording` may leave.
TCutResult CheckEveryCut(const TRecording& recording, const TFaultCheck& fault) {
    TCutResult result;
    const std::vector<TOp>& ops = recording.Ops;
    for (std::size_t cut = 0; cut <= ops.size(); ++cut) {
        std::vector<std::size_t> pending;
        for (std::size_t i = 0; i < cut; ++i) {
            if (ops[i].DurableAt >= cut && ops[i].Kind != EOp::SyncFile &&
                ops[i].Kind != EOp::SyncFolder) {
                pending.push_back(i);
            }
        }
        if (pending.size() > MostPending) {
            result.First = "too many changes pending at one cut: " + std::to_string(pending.size());
            ++result.Violations;
            return result;
        }
        for (std::size_t mask = 0; mask < (std::size_t{1} << pending.size()); ++mask) {
            TDisk disk = recording.Before;
            for (std::size_t i = 0, p = 0; i < cut; ++i) {
                const bool isPending = p < pending.size() && pending[p] == i;
                if (!isPending || (mask >> p & 1) != 0) {
                    disk.Apply(ops[i]);
                }
                p += isPending;
            }
            ++result.States;
            if (const auto told = fault(disk, cut == ops.size())) {
                if (result.Violations++ == 0) {
                    result.First = "cut after call " + std::to_string(cut) + " of " +
                                   std::to_string(ops.size()) + ": " + *told;
                }
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// The save paths

const char* const Traced =
    "openat,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,unlink,unlinkat,rmdir,"
    "truncate,ftruncate,write,writev,pwrite64,pwritev,pwritev2,lseek,fsync,fdatasync";

std::string StraceLine(const std::string& log) {
    return "strace -f -qq -y -s 1048576 -xx -o " + log + " -e trace=" + Traced + " ";
}

void Plain() {
    leaguetest::WriteBytes(qordeclar::DataFileName, ImageBytes(PatternedLeague(1)));
}
void SecondLink() {
    Plain();
    fs::create_hard_link(qordeclar::DataFileName, "second");
}
void ExistingBackups() {
    ASSERT_EQ(::mkdir(qordeclar::backups::FolderName, 0700), 0);
    for (std::uint32_t k = 1; k <= 2; ++k) {
        leaguetest::WriteBytes(std::string(qordeclar::backups::FolderName) + "/" +
                                   qordeclar::backups::BackupName(k, {2026, 12, 1, 20, 0, 0}),
                               ImageBytes(PatternedLeague(6 + static_cast<int>(k))));
    }
}

struct TPath {
    const char* Name;
    void (*Prepare)();
};

const TPath Paths[] = {
    {"FirstSave", [] {}},
    {"RenameNewBackupFolder", Plain},
    {"RenameExistingBackupFolder",
     [] {
         Plain();
         ExistingBackups();
     }},
    {"InPlaceNewBackupFolder", SecondLink},
    {"InPlaceExistingBackupFolder",
     [] {
         SecondLink();
         ExistingBackups();
     }},
    // The folder beside the league takes no backup: the user's state folder, made anew.
    {"InPlaceStateFolder",
     [] {
         SecondLink();
         leaguetest::WriteBytes(qordeclar::backups::FolderName, Bytes(3, 3));
     }},
};

class PowerCutTest : public leaguetest::LeagueFolder,
                     public ::testing::WithParamInterface<TPath> {};

// strace, where it may trace; not under the sanitizers, whose leak check traces the
// process itself at its end.
bool HaveStrace() {
    return !leaguetest::Sanitized && leaguetest::CanTrace();
}

TEST_P(PowerCutTest, EveryStateHoldsAWholeLeagueOrAReachableBackupOfTheOld) {
    if (!HaveStrace()) {
        GTEST_SKIP() << "needs strace, a machine that lets it trace, and no sanitizer";
    }
    const TPath& path = GetParam();
    path.Prepare();
    const std::string root = Folder;
    const std::string league = root + "/" + qordeclar::DataFileName;
    const bool existed = leaguetest::Exists(league);
    int nextNode = 0;
    const TDisk before = Snapshot(root, nextNode);
    const std::string log = root + "/../" + fs::path(root).filename().string() + ".calls";
    const std::string line = "XDG_STATE_HOME=" + root + "/state " + StraceLine(log) + LEAGUE_SAVER +
                             " once 2 >/dev/null";
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
    const TRecording recording = Record(root, log, before, nextNode);
    fs::remove(log);
    EXPECT_TRUE(recording.Unknown.empty()) << recording.Unknown.front();

    TExpectation e;
    e.League = league;
    e.Final = ImageBytes(PatternedLeague(2));
    e.Whole = {e.Final, FirstStartImage()};
    e.Old = {FirstStartImage()};
    if (existed) {
        e.Whole.insert(ImageBytes(PatternedLeague(1)));
        e.Old.insert(ImageBytes(PatternedLeague(1)));
    }
    for (int seed = 7; seed <= 8; ++seed) {
        e.Old.insert(ImageBytes(PatternedLeague(seed))); // the backups already there
    }
    e.MayBeMissing = !existed;
    const TCutResult result = CheckEveryCut(
        recording, [&](const TDisk& disk, bool done) { return Fault(disk, e, done); });
    EXPECT_EQ(result.Violations, 0u) << result.First;
    std::cout << "[ states  ] " << path.Name << ": " << recording.Ops.size() << " changes, "
              << result.States << " states, " << result.Violations << " violations\n";
}

INSTANTIATE_TEST_SUITE_P(Saves, PowerCutTest, ::testing::ValuesIn(Paths),
                         [](const ::testing::TestParamInfo<TPath>& info) {
                             return info.param.Name;
                         });

// The first start in a league folder that velkor makes (--league-folder, as velkor-start
// gives it): the folders and the new league last once velkor has ended.
TEST_F(PowerCutTest, AFirstStartInANewLeagueFolderLasts) {
    if (!HaveStrace()) {
        GTEST_SKIP() << "needs strace, a machine that lets it trace, and no sanitizer";
    }
    const std::string root = Folder;
    const std::string leagueFolder = root + "/club/league";
    int nextNode = 0;
    const TDisk before = Snapshot(root, nextNode);
    const std::string log = root + "/../" + fs::path(root).filename().string() + ".calls";
    const pid_t tracer = ::fork();
    ASSERT_GE(tracer, 0);
    if (tracer == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const std::string line = "exec " + StraceLine(log) + VELKOR + " --league-folder " +
                                 leagueFolder + " >/dev/null 2>&1";
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Ended as a logout ends it, once it has made its league.
    const std::string made = leagueFolder + "/" + qordeclar::DataFileName;
    pid_t velkor = -1;
    for (int wait = 0; wait < 60000 && velkor < 0; ++wait) {
        std::ifstream children("/proc/" + std::to_string(tracer) + "/task/" +
                               std::to_string(tracer) + "/children");
        pid_t child = -1;
        if (leaguetest::Exists(made) && (children >> child) && child > 0) {
            velkor = child;
        } else {
            ::usleep(1000);
        }
    }
    ASSERT_GT(velkor, 0) << "velkor made no league";
    ::kill(velkor, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(tracer, &status, 0), tracer);
    const TRecording recording = Record(root, log, before, nextNode);
    fs::remove(log);
    EXPECT_TRUE(recording.Unknown.empty()) << recording.Unknown.front();

    TExpectation e;
    e.League = made;
    e.Final = FirstStartImage();
    e.Whole = {e.Final};
    e.MayBeMissing = true;
    const TCutResult result = CheckEveryCut(
        recording, [&](const TDisk& disk, bool done) { return Fault(disk, e, done); });
    EXPECT_EQ(result.Violations, 0u) << result.First;
    std::cout << "[ states  ] FirstStartInANewLeagueFolder: " << recording.Ops.size()
              << " changes, " << result.States << " states, " << result.Violations
              << " violations\n";
}

// ---------------------------------------------------------------------------
// velkor-export's outputs: a page, the two CSV tables and the JSON document in a folder
// that is there, written for the first time or over the outputs of an earlier league.

const char* const OutputFolder = "www";
const char* const Outputs[] = {"www/stand.html", "www/ranking.csv", "www/matrix.csv",
                               "www/stand.json"};

std::string ExportLine() {
    return std::string(VELKOR_EXPORT) + " --html www/stand.html --csv www --json www/stand.json";
}

struct TExportPath {
    const char* Name;
    bool Replacing; // outputs of another league are there already
};

const TExportPath ExportPaths[] = {
    {"FirstWrite", false},
    {"Replacement", true},
};

struct TOutputExpectation {
    std::string Path;
    std::optional<Bytes> Old; // nothing: there was none, and it may be missing until the end
    Bytes New;
};

// Each output old or new and whole, and all of them new once the program has ended.
std::optional<std::string> OutputFault(const TDisk& disk, const std::vector<TOutputExpectation>& e,
                                       bool done) {
    for (const TOutputExpectation& output : e) {
        const std::optional<Bytes> content = disk.Read(output.Path);
        if (content == output.New || (!done && content == output.Old)) {
            continue;
        }
        if (!content) {
            return (done ? "the finished run's " : "the old ") + output.Path + " is missing";
        }
        return output.Path + (done && content == output.Old
                                  ? " is still the old one"
                                  : " is torn (" + std::to_string(content->size()) + " bytes)");
    }
    return std::nullopt;
}

class ExportPowerCutTest : public leaguetest::LeagueFolder,
                           public ::testing::WithParamInterface<TExportPath> {};

TEST_P(ExportPowerCutTest, EveryStateHoldsEachOutputOldOrNewAndWhole) {
    if (!HaveStrace()) {
        GTEST_SKIP() << "needs strace, a machine that lets it trace, and no sanitizer";
    }
    const TExportPath& path = GetParam();
    ASSERT_EQ(::mkdir(OutputFolder, 0755), 0);
    const std::string quiet = " >/dev/null 2>&1";
    if (path.Replacing) {
        leaguetest::WriteBytes(qordeclar::DataFileName, ImageBytes(TwoPlayersNothingPlayed()));
        ASSERT_EQ(std::system((ExportLine() + quiet).c_str()), 0) << ExportLine();
    }
    // A small league: every page of an output still unflushed doubles the states at a cut.
    const Bytes league = ImageBytes(ThreePlayers());
    leaguetest::WriteBytes(qordeclar::DataFileName, league);
    const std::string root = Folder;
    std::vector<TOutputExpectation> e;
    // velkor-export only reads the league: it stays as it is in every state.
    e.push_back({root + "/" + qordeclar::DataFileName, league, league});
    for (const char* output : Outputs) {
        e.push_back({root + "/" + output, std::nullopt, {}});
        if (path.Replacing) {
            e.back().Old = leaguetest::ReadBytes(output);
        }
    }
    int nextNode = 0;
    const TDisk before = Snapshot(root, nextNode);
    const std::string log = root + "/../" + fs::path(root).filename().string() + ".calls";
    const std::string line = StraceLine(log) + ExportLine() + quiet;
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
    const TRecording recording = Record(root, log, before, nextNode);
    fs::remove(log);
    EXPECT_TRUE(recording.Unknown.empty()) << recording.Unknown.front();
    for (std::size_t k = 1; k < e.size(); ++k) {
        e[k].New = leaguetest::ReadBytes(e[k].Path);
        ASSERT_FALSE(e[k].New.empty()) << e[k].Path;
        // Otherwise a lost replacement would pass for a finished one.
        ASSERT_NE(e[k].Old, e[k].New) << e[k].Path << " is the same for both leagues";
    }

    const TCutResult result = CheckEveryCut(
        recording, [&](const TDisk& disk, bool done) { return OutputFault(disk, e, done); });
    EXPECT_EQ(result.Violations, 0u) << result.First;
    std::cout << "[ states  ] Export" << path.Name << ": " << recording.Ops.size() << " changes, "
              << result.States << " states, " << result.Violations << " violations\n";
}

INSTANTIATE_TEST_SUITE_P(Outputs, ExportPowerCutTest, ::testing::ValuesIn(ExportPaths),
                         [](const ::testing::TestParamInfo<TExportPath>& info) {
                             return info.param.Name;
                         });

} // namespace
