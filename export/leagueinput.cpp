// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the league file as velkor loads it, through no link another user may have
// planted; what is wrong with one, in words, and what is odd about one that loads.
#include "leagueinput.h"

#include "fileio.h"
#include "leaguefile.h"
#include "trustedlinks.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace velkorexport {

namespace {

using namespace qordeclar;

constexpr int FileNotFound = 2;
constexpr int InvalidFilename = 3;
constexpr int AccessDenied = 5;
constexpr int ReadBeyondEnd = 100;

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::string Reason(const std::string& path, const EIOError& error) {
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    struct stat link {};
    if (!exists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        return "het is een koppeling naar niets";
    }
    switch (error.Code()) {
    case FileNotFound:
        return "het bestaat niet";
    case InvalidFilename:
        return "de map bestaat niet";
    case AccessDenied:
        if (exists && S_ISDIR(info.st_mode)) {
            return "het is een map, geen competitiebestand";
        }
        if (exists && !S_ISREG(info.st_mode)) {
            return "het is geen gewoon bestand";
        }
        return "lezen is niet toegestaan";
    case ReadBeyondEnd:
        return "het is " + std::to_string(exists ? info.st_size : 0) +
               " bytes lang, korter dan een competitiebestand (" + std::to_string(RecordSize) +
               " bytes)";
    default:
        return error.what();
    }
}

bool IsCounted(ResultCode code) {
    return code == Lost || code == Drawn || code == Won;
}

std::string Oddities(const TLeagueFileContent& content) {
    std::string found;
    const auto add = [&found](const std::string& what) {
        found += (found.empty() ? "" : "; ") + what;
    };
    if (content.FileSize > RecordSize) {
        add(std::to_string(content.FileSize) + " bytes lang, waarvan de eerste " +
            std::to_string(RecordSize) + " de competitie zijn");
    }
    int oddCodes = 0;
    for (int p = 1; p <= MaxPlayers; ++p) {
        for (int o = 1; o <= MaxPlayers; ++o) {
            if (o == p) {
                continue; // a player's games against himself are never read
            }
            for (int g = 1; g <= GamesPerPair; ++g) {
                const ResultCode code = content.LeagueRecord.Result(p, o, g);
                oddCodes += !IsCounted(code) && code != NotPlayed;
            }
        }
    }
    if (oddCodes > 0) {
        add(std::to_string(oddCodes) +
            " uitslagcodes anders dan 0, 1, 3 en 9, getoond zoals opgeslagen en niet meegeteld");
    }
    int longNames = 0;
    for (int p = 1; p <= MaxPlayers; ++p) {
        longNames +=
            content.LeagueRecord.image()[(p - 1) * TLeagueRecord::NameSlotSize] > MaxNameLength;
    }
    if (longNames > 0) {
        add(std::to_string(longNames) + " namen langer dan " + std::to_string(MaxNameLength) +
            " tekens, ingekort tot " + std::to_string(MaxNameLength));
    }
    return found;
}

std::string Failure(const std::string& path, const std::string& reason) {
    return "kan het competitiebestand " + Quoted(path) + " niet lezen: " + reason;
}

// Reads the league as velkor loads it, through the links velkor would follow: another
// user's link at its name could lead to a private file of the user's that loads as a
// league, and publish it. Opened beside the entry checked, without following a link put
// there since. Raises EIOError as velkor's load does, or ELinkError.
TLeagueFileContent ReadTrusted(const std::string& path, struct stat& info) {
    const TLinkEnd end = FollowTrustedLinks(path);
    // Non-blocking, so that a named pipe in place of the file is refused rather than
    // waited on; no controlling terminal from a device either.
    const TDescriptor file = fileio::OpenAt(end.FolderFd.Get(), end.Name.c_str(),
                                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (!file.IsOpen() && errno == ELOOP) {
        throw ELinkError("het werd tijdens het lezen een koppeling");
    }
    if (!file.IsOpen()) {
        fileio::RaiseErrno(errno);
    }
    return ReadLeagueFrom(file, info);
}

} // namespace

TLeagueInput ReadLeagueInput(const std::string& path) {
    TLeagueFileContent content;
    struct stat info {};
    try {
        content = ReadTrusted(path, info);
    } catch (const EIOError& error) {
        throw EInputError(Failure(path, Reason(path, error)));
    } catch (const ELinkError& error) {
        throw EInputError(Failure(path, error.what()));
    }
    // The file read is the one described, whatever the name leads to by now; a watcher
    // compares two reads, so that a league replaced in between never goes out.
    TLeagueInput input{content.LeagueRecord, {}};
    input.Modified = info.st_mtim.tv_sec;
    input.Device = info.st_dev;
    input.Inode = info.st_ino;
    if (const std::string odd = Oddities(content); !odd.empty()) {
        input.Warning = "waarschuwing: " + Quoted(path) + " is ongewoon: " + odd +
                        "; geëxporteerd zoals velkor het toont";
    }
    return input;
}

} // namespace velkorexport
