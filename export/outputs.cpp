// SPDX-License-Identifier: GPL-3.0-or-later
// Making and writing the outputs in three steps: every temporary file created, every
// one written, then every one renamed into place.
#include "outputs.h"

#include "atomicfile.h"
#include "csvtables.h"
#include "errortext.h"
#include "htmlpage.h"
#include "jsondocument.h"
#include "pdfdocument.h"
#include "unicodetext.h"
#include "xlsxworkbook.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace velkorexport {

namespace {

void WriteStandardOutput(const std::string& content) {
    // The flush belongs to the check: fwrite may only fill stdio's buffer, and a full disk or
    // closed pipe then shows up at fflush.
    if (std::fwrite(content.data(), 1, content.size(), stdout) != content.size() ||
        std::fflush(stdout) != 0) {
        throw EOutputError("kan niet naar de standaarduitvoer schrijven: " + ErrorText(errno));
    }
}

// Inode numbers are unique only within one device, so both have to match.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder and name catch two outputs that do not exist yet and so have no inode to compare. The
// second test catches one existing file reached under two names, such as hard links.
bool SamePlace(const TOutputPlace& a, const TOutputPlace& b) {
    return (a.FolderDevice == b.FolderDevice && a.FolderInode == b.FolderInode &&
            a.Name == b.Name) ||
           (a.Exists && b.Exists && SameFile(a.File, b.File));
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

void CheckPlaces(const std::vector<std::unique_ptr<TAtomicFile>>& files,
                 const std::string& leagueFile) {
    struct stat league {};
    // stat follows links, so a link to the league counts as the league. When the call fails, only
    // the comparison with the league is skipped; the outputs are still compared with each other.
    const bool haveLeague = ::stat(leagueFile.c_str(), &league) == 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const TOutputPlace& place = files[i]->Place();
        if (haveLeague && place.Exists && SameFile(place.File, league)) {
            throw EOutputClash(Quoted(files[i]->Path()) +
                               " is het competitiebestand zelf; dat wordt nooit overschreven");
        }
        // Comparing with earlier files only covers each pair once and never a file with itself.
        for (std::size_t j = 0; j < i; ++j) {
            if (SamePlace(place, files[j]->Place())) {
                throw EOutputClash(Quoted(files[j]->Path()) + " en " + Quoted(files[i]->Path()) +
                                   " zijn hetzelfde bestand");
            }
        }
    }
}

} // namespace

void Publish(const TOptions& options, const TLeagueInput& input) {
    // The program's own copy of the league in memory; the standings are computed in it.
    qordeclar::TLeague league;
    league.LeagueRecord = input.LeagueRecord;
    const TShownLeague shown = ShowLeague(league, CleanUtf8(options.Title), input.Modified);
    WriteOutputs(MakeOutputs(options, shown), options.LeagueFile);
}

std::vector<TOutput> MakeOutputs(const TOptions& options, const TShownLeague& league) {
    std::vector<TOutput> outputs;
    if (options.Html) {
        outputs.push_back(
            {*options.Html, HtmlPage(league, {options.Fragment, options.Stylesheet.value_or("")})});
    }
    if (options.CsvFolder) {
        const std::string folder = *options.CsvFolder;
        // Both "uit" and "uit/" give "uit/ranking.csv". Calling back() needs a folder that is not
        // empty, which ParseOptions sees to.
        const std::string prefix = folder.back() == '/' ? folder : folder + "/";
        outputs.push_back({prefix + RankingCsvName, RankingCsv(league, options.Separator)});
        outputs.push_back({prefix + MatrixCsvName, MatrixCsv(league, options.Separator)});
    }
    if (options.Xlsx) {
        outputs.push_back({*options.Xlsx, XlsxWorkbook(league)});
    }
    if (options.Pdf) {
        outputs.push_back({*options.Pdf, PdfDocument(league, options.Paper)});
    }
    if (options.Json) {
        outputs.push_back({*options.Json, JsonDocument(league)});
    }
    return outputs;
}

void WriteOutputs(const std::vector<TOutput>& outputs, const std::string& leagueFile) {
    std::vector<std::unique_ptr<TAtomicFile>> files;
    std::vector<const TOutput*> toFiles;
    // Holds one output only: a second "-" would replace the first unseen. ParseOptions refuses
    // such a command line, and another caller has to keep to the same rule.
    const TOutput* toStandardOutput = nullptr;
    for (const TOutput& output : outputs) {
        if (output.Path == StandardOutput) {
            toStandardOutput = &output;
        } else {
            files.push_back(std::make_unique<TAtomicFile>(output.Path));
            // Grows in step with `files`, leaving out standard output, so that index i means the
            // same output in both.
            toFiles.push_back(&output);
        }
    }
    // Needs the places of all files, so it follows the loop that creates them, and it comes before
    // the first Write so that a clash leaves no content written.
    CheckPlaces(files, leagueFile);
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i]->Write(toFiles[i]->Content);
    }
    // A loop of its own: were each file committed right after its Write, a failure on the second
    // would come when the first had already replaced its old version.
    for (const auto& file : files) {
        file->Commit();
    }
    // Comes last because what is sent to standard output cannot be taken back. A failure on any
    // file raises before this point and leaves it empty.
    if (toStandardOutput != nullptr) {
        WriteStandardOutput(toStandardOutput->Content);
    }
}

} // namespace velkorexport
