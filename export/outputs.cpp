// SPDX-License-Identifier: GPL-3.0-or-later
// Making and writing the outputs in three steps: every temporary file created, every
// one written, then every one renamed into place.
#include "outputs.h"

#include "atomicfile.h"
#include "csvtables.h"
#include "htmlpage.h"
#include "jsondocument.h"
#include "pdfdocument.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace velkorexport {

namespace {

void WriteStandardOutput(const std::string& content) {
    if (std::fwrite(content.data(), 1, content.size(), stdout) != content.size() ||
        std::fflush(stdout) != 0) {
        throw EOutputError(std::string("cannot write to standard output: ") + std::strerror(errno));
    }
}

} // namespace

std::vector<TOutput> MakeOutputs(const TOptions& options, const TShownLeague& league) {
    std::vector<TOutput> outputs;
    if (options.Html) {
        outputs.push_back({*options.Html, HtmlPage(league)});
    }
    if (options.CsvFolder) {
        const std::string folder = *options.CsvFolder;
        const std::string prefix = folder.back() == '/' ? folder : folder + "/";
        outputs.push_back({prefix + RankingCsvName, RankingCsv(league, options.Separator)});
        outputs.push_back({prefix + MatrixCsvName, MatrixCsv(league, options.Separator)});
    }
    if (options.Pdf) {
        outputs.push_back({*options.Pdf, PdfDocument(league, options.Paper)});
    }
    if (options.Json) {
        outputs.push_back({*options.Json, JsonDocument(league)});
    }
    return outputs;
}

void WriteOutputs(const std::vector<TOutput>& outputs) {
    std::vector<std::unique_ptr<TAtomicFile>> files;
    std::vector<const TOutput*> toFiles;
    const TOutput* toStandardOutput = nullptr;
    for (const TOutput& output : outputs) {
        if (output.Path == StandardOutput) {
            toStandardOutput = &output;
        } else {
            files.push_back(std::make_unique<TAtomicFile>(output.Path));
            toFiles.push_back(&output);
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i]->Write(toFiles[i]->Content);
    }
    for (const auto& file : files) {
        file->Commit();
    }
    if (toStandardOutput != nullptr) {
        WriteStandardOutput(toStandardOutput->Content);
    }
}

} // namespace velkorexport
