// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic backups of the league file and the kept seasons: naming, who may read
// them, writing each under a temporary name that becomes its own only when it is whole
// and flushed, and the retention rule that prunes the folder at every backup.
#include "backups.h"

#include "fileattributes.h"
#include "fileio.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace qordeclar::backups {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int MaxAttempts = 999;                   // names tried before giving up
constexpr std::uint32_t MaxSequence = 99999999;    // eight digits
constexpr const char* TempBase = "qordata-backup"; // ".qordata-backup.XXXXXXXXXXXX.tmp"
constexpr const char* AccessAcl = "system.posix_acl_access";

// The value of `count` decimal digits at the start of `text`, or nothing.
std::optional<std::uint32_t> Digits(std::string_view& text, std::size_t count) {
    if (text.size() < count) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (text[k] < '0' || text[k] > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint32_t>(text[k] - '0');
    }
    text.remove_prefix(count);
    return value;
}

bool Skip(std::string_view& text, std::string_view expected) {
    if (!text.starts_with(expected)) {
        return false;
    }
    text.remove_prefix(expected.size());
    return true;
}

// "-N" with N from 2 and of at most three digits, or nothing at all (0).
std::optional<int> Suffix(std::string_view& text) {
    if (!Skip(text, "-")) {
        return 0;
    }
    std::size_t length = 0;
    while (length < text.size() && length < 3 && text[length] >= '0' && text[length] <= '9') {
        ++length;
    }
    const auto number = Digits(text, length);
    if (length == 0 || !number || *number < 2) {
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

// "YYYYMMDD" into `stamp`'s date.
bool Date(std::string_view& text, TStamp& stamp) {
    const auto date = Digits(text, 8);
    if (!date) {
        return false;
    }
    stamp.Year = static_cast<int>(*date / 10000);
    stamp.Month = static_cast<int>(*date / 100 % 100);
    stamp.Day = static_cast<int>(*date % 100);
    return true;
}

long DayOf(const TStamp& s) {
    return DaysFromCivil(s.Year, s.Month, s.Day);
}

long SecondOf(const TStamp& s) {
    return s.Hour * 3600L + s.Minute * 60L + s.Second;
}

TStamp Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return TStamp{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

// Makes the entry of a folder just made in `parentFd` durable: until its parent is
// flushed, a power cut may take the new folder, and all that was kept in it, away.
int MakeDurable(int parentFd, const TOptions& options) {
    return options.SyncNewFolders ? fileio::Sync(parentFd) : 0;
}

// Opens the folder `name` under `parentFd` into `folder`, creating it with `mode` when it
// is not there; refuses a link, and a folder of another user. Returns 0 or the errno;
// `created` says whether it made the folder.
int OpenOwnFolder(int parentFd, const char* name, mode_t mode, const TOptions& options,
                  TDescriptor& folder, bool* created = nullptr) {
    if (::mkdirat(parentFd, name, mode) == 0) {
        if (created != nullptr) {
            *created = true;
        }
        if (const int err = MakeDurable(parentFd, options); err != 0) {
            return err;
        }
    } else if (errno != EEXIST) {
        return errno;
    }
    TDescriptor fd = fileio::OpenAt(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (!fd.IsOpen()) {
        return errno == ELOOP || errno == ENOTDIR ? EACCES : errno;
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0 || status.st_uid != ::geteuid()) {
        return EACCES;
    }
    folder = std::move(fd);
    return 0;
}

// Opens the folder `name` under `parentFd` into `folder`, whoever's it is, creating it as
// this user's private one when it is not there. Returns 0 or the errno.
int OpenFolder(int parentFd, const char* name, const TOptions& options, TDescriptor& folder) {
    if (::mkdirat(parentFd, name, 0700) == 0) {
        if (const int err = MakeDurable(parentFd, options); err != 0) {
            return err;
        }
    } else if (errno != EEXIST) {
        return errno;
    }
    folder = fileio::OpenAt(parentFd, name, O_RDONLY | O_DIRECTORY);
    return folder.IsOpen() ? 0 : errno;
}

// The folder's permission for a league's permission `perm` (read, write, execute as 4, 2,
// 1): who may read the league may list and enter the folder; nobody else may even look.
unsigned FolderPermission(unsigned perm) {
    return (perm & 4) != 0 ? 5 : 0;
}

// The league's access ACL turned into the folder's, in the kernel's format of the
// attribute (a version word, then entries of tag, permission and id, little-endian), or
// nothing where the league has none or it cannot be read as such. The owner keeps all;
// the owning group class counts only where the folder has the league's group.
std::optional<std::vector<char>> FolderAcl(int leagueFd, bool sameGroup) {
    constexpr std::size_t Header = 4, Entry = 8;
    constexpr unsigned UserObj = 0x01, GroupObj = 0x04;
    std::vector<char> acl(Header + 64 * Entry);
    const ssize_t size = ::fgetxattr(leagueFd, AccessAcl, acl.data(), acl.size());
    if (size < static_cast<ssize_t>(Header) || (size - Header) % Entry != 0) {
        return std::nullopt;
    }
    acl.resize(static_cast<std::size_t>(size));
    for (std::size_t at = Header; at < acl.size(); at += Entry) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(acl[at + k]); };
        const unsigned tag = byte(0) | byte(1) << 8;
        unsigned perm = FolderPermission(byte(2) | byte(3) << 8);
        if (tag == UserObj) {
            perm = 7;
        } else if (tag == GroupObj && !sameGroup) {
            perm = 0;
        }
        acl[at + 2] = static_cast<char>(perm);
        acl[at + 3] = 0;
    }
    return acl;
}

// Gives the backup folder the league's group where it can, and an access derived from
// the league's: its mode, or its ACL turned into a folder's. Where that cannot be done,
// the folder becomes this user's alone.
void ShareLikeTheLeague(int folderFd, int leagueFd) {
    struct stat league {
    }, folder{};
    if (::fstat(leagueFd, &league) != 0) {
        (void)::fchmod(folderFd, 0700);
        return;
    }
    std::ignore = ::fchown(folderFd, static_cast<uid_t>(-1), league.st_gid);
    const bool sameGroup = ::fstat(folderFd, &folder) == 0 && folder.st_gid == league.st_gid;
    if (const auto acl = FolderAcl(leagueFd, sameGroup)) {
        if (::fsetxattr(folderFd, AccessAcl, acl->data(), acl->size(), 0) == 0) {
            return;
        }
    } else if (::fremovexattr(folderFd, AccessAcl) == 0 || errno == ENODATA || errno == ENOTSUP) {
        const mode_t mode = 0700 |
                            (sameGroup ? FolderPermission(league.st_mode >> 3 & 7) << 3 : 0) |
                            FolderPermission(league.st_mode & 7);
        if (::fchmod(folderFd, mode) == 0) {
            return;
        }
    }
    (void)::fremovexattr(folderFd, AccessAcl);
    (void)::fchmod(folderFd, 0700);
}

// The highest sequence among the backups in `names`.
std::uint32_t HighestSequence(const std::vector<std::string>& names) {
    std::uint32_t highest = 0;
    for (const std::string& name : names) {
        if (const auto parsed = ParseBackupName(name)) {
            highest = std::max(highest, parsed->Sequence);
        }
    }
    return highest;
}

// Gives the file `fromFd` the name `name` in `folderFd` unless that name is taken: EEXIST
// then. Where the file system knows no exclusive rename, by a second link and removing
// the temporary one.
int RenameNoReplace(int folderFd, const std::string& from, const std::string& name) {
    if (::renameat2(folderFd, from.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    if (::linkat(folderFd, from.c_str(), folderFd, name.c_str(), 0) != 0) {
        return errno;
    }
    ::unlinkat(folderFd, from.c_str(), 0);
    return 0;
}

// Writes `bytes` into a temporary file in `folderFd` with the league's attributes (and,
// where `mtime` is given, that modification time), flushes it, and gives it the first
// free name of `nameFor(0)`, `nameFor(1)`, ...; `kept` gets that name.
template <class NameFor>
int WriteWhole(int folderFd, const Bytes& bytes, int leagueFd, const struct timespec* mtime,
               NameFor nameFor, const TOptions& options, std::string& kept) {
    fileio::RemoveStaleTempFiles(folderFd, TempBase);
    fileio::TTemp temp;
    if (const int err = fileio::CreateTemp(folderFd, TempBase, temp); err != 0) {
        return err;
    }
    int err = CopyFileAttributes(leagueFd, temp.Fd.Get());
    if (err == 0) {
        err = fileio::WriteAt(temp.Fd.Get(), bytes.data(), bytes.size(), 0).Error;
    }
    if (err == 0 && mtime != nullptr) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, *mtime};
        err = ::futimens(temp.Fd.Get(), times) == 0 ? 0 : errno;
    }
    if (err == 0 && options.Sync) {
        err = fileio::Sync(temp.Fd.Get());
    }
    for (int attempt = 0; err == 0 && attempt < MaxAttempts; ++attempt) {
        const std::string name = nameFor(attempt);
        err = RenameNoReplace(folderFd, temp.Name, name);
        if (err == 0) {
            kept = name;
            temp.Fd.Reset();
            return MakeDurable(folderFd, options);
        }
        err = err == EEXIST ? 0 : err;
    }
    fileio::Discard(folderFd, temp);
    return err != 0 ? err : EEXIST;
}

// Removes from `folderFd` what the retention rule names among `names`, but never `kept`.
void Prune(int folderFd, const std::vector<std::string>& names, long today,
           const std::string& kept) {
    for (const std::string& name : BackupsToRemove(names, today)) {
        if (name != kept) {
            ::unlinkat(folderFd, name.c_str(), 0);
        }
    }
}

enum class EKind { Backup, Season };

// The folder is listed once: the names choose the new backup's sequence and, with that
// backup added, what the rule prunes. A backup another save writes meanwhile is only left
// for the next save to prune, since a rule that knows fewer names removes no more.
int KeepIn(int folderFd, EKind kind, const Bytes& bytes, int leagueFd, const TOptions& options,
           std::string& kept) {
    const TStamp now = Now();
    std::vector<std::string> names = fileio::NamesIn(folderFd);
    if (kind == EKind::Season) {
        const TStamp day{now.Year, now.Month, now.Day};
        return WriteWhole(
            folderFd, bytes, leagueFd, nullptr,
            [&](int attempt) { return SeasonName(day, attempt + 1); }, options, kept);
    }
    struct stat league {};
    if (::fstat(leagueFd, &league) != 0) {
        return errno;
    }
    const std::uint32_t first = HighestSequence(names) + 1;
    if (first > MaxSequence - MaxAttempts) {
        return EOVERFLOW;
    }
    const int err = WriteWhole(
        folderFd, bytes, leagueFd, &league.st_mtim,
        [&](int attempt) { return BackupName(first + static_cast<std::uint32_t>(attempt), now); },
        options, kept);
    if (!kept.empty()) {
        names.push_back(kept);
    }
    Prune(folderFd, names, DayOf(now), kept);
    return err;
}

TKept KeepBeside(int besideFd, EKind kind, const Bytes& bytes, int leagueFd,
                 const TOptions& options) {
    bool created = false;
    TDescriptor folder;
    if (const int err = OpenOwnFolder(besideFd, FolderName, 0700, options, folder, &created);
        err != 0) {
        return {err, {}};
    }
    ShareLikeTheLeague(folder.Get(), leagueFd);
    std::string kept;
    const int err = KeepIn(folder.Get(), kind, bytes, leagueFd, options, kept);
    folder.Reset();
    if (created && kept.empty()) {
        // Nothing came of it: the folder made for it goes again, while it is empty.
        ::unlinkat(besideFd, FolderName, AT_REMOVEDIR);
    }
    return {err, kept.empty() ? std::string() : std::string(FolderName) + "/" + kept};
}

// The user's state folder: $XDG_STATE_HOME, or $HOME/.local/state without it; none, with
// errno set, without either.
std::optional<std::string> StateRoot() {
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg);
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/state";
    }
    errno = ENOENT;
    return std::nullopt;
}

// Opens into `folder`, creating each missing step as the user's own private folder and
// making it durable, velkor's folder in the state folder for the league in `leagueFolder`,
// and gives its path. Returns 0 or the errno.
int OpenStateFolder(const std::string& leagueFolder, const TOptions& options, TDescriptor& folder,
                    std::string& folderPath) {
    const std::optional<std::string> state = StateRoot();
    const std::optional<std::string> full = StateFolderPath(leagueFolder);
    if (!state || !full) {
        return errno;
    }
    const std::string path = full->substr(1);
    TDescriptor fd = fileio::Open("/", O_RDONLY | O_DIRECTORY);
    if (!fd.IsOpen()) {
        return errno;
    }
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty()) {
            continue;
        }
        // Folders above velkor's own may belong to others (a home under /home); only
        // velkor's own must be the user's.
        TDescriptor next;
        const int err = start > state->size()
                            ? OpenOwnFolder(fd.Get(), part.c_str(), 0700, options, next)
                            : OpenFolder(fd.Get(), part.c_str(), options, next);
        if (err != 0) {
            return err;
        }
        fd = std::move(next);
    }
    folder = std::move(fd);
    folderPath = "/" + path;
    return 0;
}

TKept KeepInStateFolder(EKind kind, const Bytes& bytes, int leagueFd,
                        const std::string& leagueFolder, const TOptions& options) {
    TDescriptor folder;
    std::string path;
    if (const int err = OpenStateFolder(leagueFolder, options, folder, path); err != 0) {
        return {err, {}};
    }
    std::string kept;
    const int err = KeepIn(folder.Get(), kind, bytes, leagueFd, options, kept);
    return {err, kept.empty() ? std::string() : path + "/" + kept};
}

} // namespace

std::optional<TBackupName> ParseBackupName(std::string_view name) {
    std::string_view rest = name;
    TBackupName parsed;
    if (!Skip(rest, "qordata-")) {
        return std::nullopt;
    }
    // A sequence is followed by a date, a date by a time.
    std::string_view probe = rest;
    if (const auto sequence = Digits(probe, 8);
        sequence && Skip(probe, "-") && probe.size() > 8 && probe[8] == '-') {
        if (*sequence == 0) {
            return std::nullopt;
        }
        parsed.Sequence = *sequence;
        rest = probe;
    }
    if (!Date(rest, parsed.Stamp) || !Skip(rest, "-")) {
        return std::nullopt;
    }
    const auto time = Digits(rest, 6);
    if (!time) {
        return std::nullopt;
    }
    parsed.Stamp.Hour = static_cast<int>(*time / 10000);
    parsed.Stamp.Minute = static_cast<int>(*time / 100 % 100);
    parsed.Stamp.Second = static_cast<int>(*time % 100);
    if (parsed.Sequence == 0) {
        const auto suffix = Suffix(rest);
        if (!suffix) {
            return std::nullopt;
        }
        parsed.Suffix = *suffix;
    }
    if (rest != ".dat") {
        return std::nullopt;
    }
    return parsed;
}

bool InSaveOrder(const TBackupName& a, const TBackupName& b) {
    if (a.Sequence != b.Sequence) {
        return a.Sequence < b.Sequence;
    }
    if (DayOf(a.Stamp) != DayOf(b.Stamp)) {
        return DayOf(a.Stamp) < DayOf(b.Stamp);
    }
    if (SecondOf(a.Stamp) != SecondOf(b.Stamp)) {
        return SecondOf(a.Stamp) < SecondOf(b.Stamp);
    }
    return a.Suffix < b.Suffix;
}

std::string BackupName(std::uint32_t sequence, const TStamp& s) {
    char name[80];
    std::snprintf(name, sizeof name, "qordata-%08u-%04d%02d%02d-%02d%02d%02d.dat", sequence, s.Year,
                  s.Month, s.Day, s.Hour, s.Minute, s.Second);
    return name;
}

std::optional<TSeasonName> ParseSeasonName(std::string_view name) {
    std::string_view rest = name;
    TSeasonName parsed;
    if (!Skip(rest, "seizoen-tot-") || !Date(rest, parsed.Day)) {
        return std::nullopt;
    }
    const auto suffix = Suffix(rest);
    if (!suffix || rest != ".dat") {
        return std::nullopt;
    }
    parsed.Number = *suffix == 0 ? 1 : *suffix;
    return parsed;
}

std::string SeasonName(const TStamp& d, int number) {
    char name[64];
    if (number >= 2) {
        std::snprintf(name, sizeof name, "seizoen-tot-%04d%02d%02d-%d.dat", d.Year, d.Month, d.Day,
                      number);
    } else {
        std::snprintf(name, sizeof name, "seizoen-tot-%04d%02d%02d.dat", d.Year, d.Month, d.Day);
    }
    return name;
}

long DaysFromCivil(int year, int month, int day) {
    // Howard Hinnant's days_from_civil.
    year -= month <= 2 ? 1 : 0;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yoe = year - era * 400;
    const long doy = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::vector<std::string> BackupsToRemove(const std::vector<std::string>& names, long today) {
    std::vector<std::pair<TBackupName, std::string>> backups;
    for (const std::string& name : names) {
        if (auto parsed = ParseBackupName(name)) {
            backups.emplace_back(*parsed, name);
        }
    }
    // Newest first, in the order of the saves.
    std::sort(backups.begin(), backups.end(),
              [](const auto& a, const auto& b) { return InSaveOrder(b.first, a.first); });
    std::vector<std::string> removed;
    std::set<long> daysSeen;
    for (std::size_t k = 0; k < backups.size(); ++k) {
        const long day = DayOf(backups[k].first.Stamp);
        const bool newestOfItsDay = daysSeen.insert(day).second;
        const bool recentDay = today - day < KeptDays;
        if (k >= KeptNewest && !(newestOfItsDay && recentDay)) {
            removed.push_back(backups[k].second);
        }
    }
    return removed;
}

void PruneBackups(int folderFd, long today, const std::string& kept) {
    Prune(folderFd, fileio::NamesIn(folderFd), today, kept);
}

TKept KeepBackup(int besideFd, const std::vector<std::uint8_t>& bytes, int leagueFd,
                 const TOptions& options) {
    return KeepBeside(besideFd, EKind::Backup, bytes, leagueFd, options);
}

std::optional<std::string> StateFolderPath(const std::string& leagueFolder) {
    const std::optional<std::string> state = StateRoot();
    if (!state) {
        return std::nullopt;
    }
    if (leagueFolder.empty() || leagueFolder[0] != '/') {
        errno = ENOENT;
        return std::nullopt;
    }
    // Each league keeps, and prunes, backups of its own: below velkor's folder the path of
    // the folder that holds the league's name, so /home/jan/club's go to
    // velkor/backups/home/jan/club.
    return *state + "/velkor/backups" + leagueFolder;
}

TKept KeepBackupInStateFolder(const std::vector<std::uint8_t>& bytes, int leagueFd,
                              const std::string& leagueFolder, const TOptions& options) {
    return KeepInStateFolder(EKind::Backup, bytes, leagueFd, leagueFolder, options);
}

TKept KeepSeason(int besideFd, const std::vector<std::uint8_t>& bytes, int leagueFd,
                 const std::string& leagueFolder, const TOptions& options) {
    const TKept beside = KeepBeside(besideFd, EKind::Season, bytes, leagueFd, options);
    if (beside.Error == 0) {
        return beside;
    }
    const TKept own = KeepInStateFolder(EKind::Season, bytes, leagueFd, leagueFolder, options);
    return own.Error == 0 ? own : beside;
}

} // namespace qordeclar::backups
