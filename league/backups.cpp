// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic backups of the league file: naming, writing through the backup folder's
// descriptor, and the retention rule that prunes the folder at every backup.
#include "backups.h"

#include "fileio.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <set>
#include <tuple>
#include <unistd.h>

namespace qordeclar::backups {

namespace {

constexpr int MaxSuffix = 999; // backups of one second before giving up

struct TParsed {
    std::string Name;
    long Day;    // days since 1970-01-01
    long Second; // of that day
    int Suffix;  // 0 for the first of its second
};

// The value of `count` decimal digits at the start of `text`, or nothing.
std::optional<int> Digits(std::string_view& text, std::size_t count) {
    if (text.size() < count) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (text[k] < '0' || text[k] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[k] - '0');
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

std::optional<TParsed> Parse(std::string_view name) {
    std::string_view rest = name;
    if (!Skip(rest, "qordata-")) {
        return std::nullopt;
    }
    const auto date = Digits(rest, 8);
    if (!date || !Skip(rest, "-")) {
        return std::nullopt;
    }
    const auto time = Digits(rest, 6);
    if (!time) {
        return std::nullopt;
    }
    int suffix = 0;
    if (Skip(rest, "-")) {
        std::size_t length = 0;
        while (length < rest.size() && length < 3 && rest[length] >= '0' && rest[length] <= '9') {
            ++length;
        }
        const auto number = Digits(rest, length);
        if (length == 0 || !number || *number < 2) {
            return std::nullopt;
        }
        suffix = *number;
    }
    if (rest != ".dat") {
        return std::nullopt;
    }
    const long day = DaysFromCivil(*date / 10000, *date / 100 % 100, *date % 100);
    const long second = *time / 10000 * 3600L + *time / 100 % 100 * 60L + *time % 100;
    return TParsed{std::string(name), day, second, suffix};
}

bool Newer(const TParsed& a, const TParsed& b) {
    if (a.Day != b.Day) {
        return a.Day > b.Day;
    }
    if (a.Second != b.Second) {
        return a.Second > b.Second;
    }
    return a.Suffix > b.Suffix;
}

TStamp Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return TStamp{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

long Today(const TStamp& now) {
    return DaysFromCivil(now.Year, now.Month, now.Day);
}

// Opens the folder `name` under `parentFd`, creating it with `mode` when it is not there;
// refuses a link, and a folder of another user. Returns the descriptor or -errno.
int OpenOwnFolder(int parentFd, const char* name, mode_t mode) {
    if (::mkdirat(parentFd, name, mode) != 0 && errno != EEXIST) {
        return -errno;
    }
    const int fd = fileio::OpenAt(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) {
        return -(errno == ELOOP || errno == ENOTDIR ? EACCES : errno);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid()) {
        ::close(fd);
        return -EACCES;
    }
    return fd;
}

// The folder's mode for a league of mode `fileMode`: whoever may read the league may read
// its backups.
mode_t FolderMode(mode_t fileMode) {
    mode_t mode = 0700;
    if (fileMode & 0040) {
        mode |= 0050;
    }
    if (fileMode & 0004) {
        mode |= 0005;
    }
    return mode;
}

// The suffix after the highest that a backup of `stamp` among `names` already has, so that
// a later backup of the same second always sorts as the newer one.
int NextSuffix(const std::vector<std::string>& names, const TStamp& stamp) {
    std::string stem = BackupName(stamp, 0);
    stem.resize(stem.size() - std::string_view(".dat").size());
    int next = 0;
    for (const std::string& name : names) {
        const auto parsed = Parse(name);
        if (parsed && name.starts_with(stem)) {
            next = std::max(next, parsed->Suffix == 0 ? 2 : parsed->Suffix + 1);
        }
    }
    return next;
}

// Writes one backup file into `folderFd`, which holds `names`, under the next name of
// `stamp`; `written` gets that name.
int WriteBackup(int folderFd, const std::vector<std::string>& names, const TStamp& stamp,
                const std::vector<std::uint8_t>& bytes, const struct stat& league,
                std::string& written) {
    for (int suffix = NextSuffix(names, stamp); suffix <= MaxSuffix;
         suffix == 0 ? suffix = 2 : ++suffix) {
        const std::string name = BackupName(stamp, suffix);
        int fd = fileio::OpenAt(folderFd, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return errno;
        }
        // A member of a shared league cannot give the file away; it keeps the mode.
        if (::fchown(fd, league.st_uid, league.st_gid) != 0) {
            std::ignore = ::fchown(fd, static_cast<uid_t>(-1), league.st_gid);
        }
        int err = ::fchmod(fd, league.st_mode & 0777) == 0 ? 0 : errno;
        if (err == 0) {
            const fileio::TWritten written = fileio::WriteAt(fd, bytes.data(), bytes.size(), 0);
            err = written.Error;
        }
        if (err == 0 && Options().Sync) {
            err = fileio::Sync(fd);
        }
        fileio::Close(fd);
        if (err != 0) {
            ::unlinkat(folderFd, name.c_str(), 0);
            return err;
        }
        if (Options().Sync) {
            fileio::Sync(folderFd);
        }
        written = name;
        return 0;
    }
    return EEXIST;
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

// The folder is listed once: the names choose the new backup's suffix and, with that
// backup added, what the rule prunes. A backup another save writes meanwhile is only left
// for the next save to prune, since a rule that knows fewer names removes no more.
int KeepIn(int folderFd, const std::vector<std::uint8_t>& bytes, const struct stat& league) {
    const TStamp now = Now();
    std::vector<std::string> names = fileio::NamesIn(folderFd);
    std::string written;
    const int err = WriteBackup(folderFd, names, now, bytes, league, written);
    if (!written.empty()) {
        names.push_back(written);
    }
    Prune(folderFd, names, Today(now), written);
    return err;
}

} // namespace

TOptions& Options() {
    static TOptions options;
    return options;
}

std::string BackupName(const TStamp& s, int suffix) {
    char name[64];
    if (suffix >= 2) {
        std::snprintf(name, sizeof name, "qordata-%04d%02d%02d-%02d%02d%02d-%d.dat", s.Year,
                      s.Month, s.Day, s.Hour, s.Minute, s.Second, suffix);
    } else {
        std::snprintf(name, sizeof name, "qordata-%04d%02d%02d-%02d%02d%02d.dat", s.Year, s.Month,
                      s.Day, s.Hour, s.Minute, s.Second);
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
    std::vector<TParsed> backups;
    for (const std::string& name : names) {
        if (auto parsed = Parse(name)) {
            backups.push_back(std::move(*parsed));
        }
    }
    std::sort(backups.begin(), backups.end(), Newer);
    std::vector<std::string> removed;
    std::set<long> daysSeen;
    for (std::size_t k = 0; k < backups.size(); ++k) {
        const TParsed& b = backups[k];
        const bool newestOfItsDay = daysSeen.insert(b.Day).second;
        const bool recentDay = today - b.Day < KeptDays;
        if (k >= KeptNewest && !(newestOfItsDay && recentDay)) {
            removed.push_back(b.Name);
        }
    }
    return removed;
}

void PruneBackups(int folderFd, long today, const std::string& kept) {
    Prune(folderFd, fileio::NamesIn(folderFd), today, kept);
}

int KeepBackup(int besideFd, const std::vector<std::uint8_t>& bytes, const struct stat& league) {
    const int folderFd = OpenOwnFolder(besideFd, FolderName, FolderMode(league.st_mode));
    if (folderFd < 0) {
        return -folderFd;
    }
    // The folder gets the league's group, so that the club's members can read it.
    std::ignore = ::fchown(folderFd, static_cast<uid_t>(-1), league.st_gid);
    (void)::fchmod(folderFd, FolderMode(league.st_mode));
    const int err = KeepIn(folderFd, bytes, league);
    ::close(folderFd);
    return err;
}

int KeepBackupInStateFolder(const std::vector<std::uint8_t>& bytes, const struct stat& league) {
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
        state = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        state = std::string(home) + "/.local/state";
    } else {
        return ENOENT;
    }
    // Every step of the path is created as the user's own, private folder.
    int fd = fileio::Open("/", O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return errno;
    }
    // Each league keeps, and prunes, backups of its own: below velkor's folder the path of
    // the folder that holds the league's name, so /home/jan/club's go to
    // velkor/backups/home/jan/club.
    std::vector<char> here(PATH_MAX);
    if (::getcwd(here.data(), here.size()) == nullptr) {
        return errno;
    }
    std::string path = state.substr(1) + "/velkor/backups" + here.data();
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
        const bool own = start > state.size();
        int next;
        if (own) {
            next = OpenOwnFolder(fd, part.c_str(), 0700);
            if (next < 0) {
                ::close(fd);
                return -next;
            }
        } else {
            if (::mkdirat(fd, part.c_str(), 0700) != 0 && errno != EEXIST) {
                const int err = errno;
                ::close(fd);
                return err;
            }
            next = fileio::OpenAt(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
            if (next < 0) {
                const int err = errno;
                ::close(fd);
                return err;
            }
        }
        ::close(fd);
        fd = next;
    }
    const int err = KeepIn(fd, bytes, league);
    ::close(fd);
    return err;
}

} // namespace qordeclar::backups
