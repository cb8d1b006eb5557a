// SPDX-License-Identifier: GPL-3.0-or-later
// What is wrong with a league file, in words, and what is odd about one that loads.
#include "leagueinput.h"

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
        return "it is a link to no file";
    }
    switch (error.Code()) {
    case FileNotFound:
        return "there is no such file";
    case InvalidFilename:
        return "its folder does not exist";
    case AccessDenied:
        if (exists && S_ISDIR(info.st_mode)) {
            return "it is a folder, not a league file";
        }
        if (exists && !S_ISREG(info.st_mode)) {
            return "it is not a regular file";
        }
        return "reading it is not permitted";
    case ReadBeyondEnd:
        return "it is " + std::to_string(exists ? info.st_size : 0) +
               " bytes long, shorter than a league file (" + std::to_string(RecordSize) + " bytes)";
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
        add(std::to_string(content.FileSize) + " bytes long, of which the first " +
            std::to_string(RecordSize) + " are the league");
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
            " result codes other than 0, 1, 3 and 9, shown as stored and not counted");
    }
    int longNames = 0;
    for (int p = 1; p <= MaxPlayers; ++p) {
        longNames +=
            content.LeagueRecord.image()[(p - 1) * TLeagueRecord::NameSlotSize] > MaxNameLength;
    }
    if (longNames > 0) {
        add(std::to_string(longNames) + " names longer than " + std::to_string(MaxNameLength) +
            " characters, cut to " + std::to_string(MaxNameLength));
    }
    return found;
}

} // namespace

TLeagueInput ReadLeagueInput(const std::string& path) {
    TLeagueFileContent content;
    try {
        content = ReadLeagueFile(path);
    } catch (const EIOError& error) {
        throw EInputError("cannot read the league file " + Quoted(path) + ": " +
                          Reason(path, error));
    }
    TLeagueInput input{content.LeagueRecord, {}};
    if (const std::string odd = Oddities(content); !odd.empty()) {
        input.Warning =
            "warning: " + Quoted(path) + " is odd: " + odd + "; exported as velkor shows it";
    }
    return input;
}

} // namespace velkorexport
