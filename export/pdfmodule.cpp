// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF through its module. Loaded only for a PDF, so that the other outputs start
// without Qt's GUI module: with it loaded, "--html" took 14.4 ms and 15.2 M instructions,
// against 5.0 ms and 3.6 M.
#include "moduleloader.h"
#include "pdfdocument.h"

#include <stdexcept>

namespace velkorexport {

namespace {

constexpr const char* PdfModule = "velkor-export-pdf.so";

} // namespace

std::string PdfDocument(const TShownLeague& league, TPaper paper) {
    const auto entry = reinterpret_cast<TPdfEntry>(ModuleEntry(PdfModule, PdfEntryPoint));
    std::string pdf;
    std::string error;
    if (!entry(league, paper, pdf, error)) {
        throw std::runtime_error("kan de PDF niet maken: " + error);
    }
    return pdf;
}

} // namespace velkorexport
