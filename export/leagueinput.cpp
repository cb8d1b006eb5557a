// SPDX-License-Identifier: GPL-3.0-or-later
// What is wrong with a league file, in words, and what is odd about one that loads.
#include "leagueinput.h"

#include "leaguefile.h"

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

} // namespace

TLeagueInput ReadLeagueInput(const std::string& path) {
    TLeagueFileContent content;
    try {
        content = ReadLeagueFile(path);
    } catch (const EIOError& error) {
        throw EInputError("kan het competitiebestand " + Quoted(path) +
                          " niet lezen: " + Reason(path, error));
    }
    TLeagueInput input{content.LeagueRecord, {}};
    // The file read is the one the name leads to now, unless it was replaced in between;
    // a watcher compares two reads, so such a mix never goes out.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        input.Modified = info.st_mtim.tv_sec;
        input.Device = info.st_dev;
        input.Inode = info.st_ino;
    }
    if (const std::string odd = Oddities(content); !odd.empty()) {
        input.Warning = "waarschuwing: " + Quoted(path) + " is ongewoon: " + odd +
                        "; geëxporteerd zoals velkor het toont";
    }
    return input;
}

} // namespace velkorexport
