// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and loading the PDF module: first beside the program (the build folder), then
// in the library folder where it is installed, relative to the program's own folder.
// Loaded only for a PDF, so that the other outputs start without Qt's GUI module: with it
// loaded, "--html" took 14.4 ms and 15.2 M instructions, against 5.0 ms and 3.6 M.
#include "pdfdocument.h"

#include <climits>
#include <dlfcn.h>
#include <stdexcept>
#include <unistd.h>

#ifndef VELKOR_EXPORT_PDF_MODULE_DIR
#error "VELKOR_EXPORT_PDF_MODULE_DIR: the module's folder relative to the program's"
#endif

namespace velkorexport {

namespace {

constexpr const char* ModuleName = "velkor-export-pdf.so";

std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/'));
}

TPdfEntry LoadEntry() {
    const std::string folder = ProgramFolder();
    std::string tried;
    for (const std::string& candidate :
         {folder + "/" + ModuleName,
          folder + "/" + VELKOR_EXPORT_PDF_MODULE_DIR + "/" + ModuleName}) {
        // Never unloaded: Qt keeps state of its own until the process ends.
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (module == nullptr) {
            tried += (tried.empty() ? "" : "; ") + std::string(::dlerror());
            continue;
        }
        if (auto* entry = reinterpret_cast<TPdfEntry>(::dlsym(module, PdfEntryPoint))) {
            return entry;
        }
        tried += "; " + candidate + ": no entry point";
    }
    throw std::runtime_error("cannot load the PDF writer: " + tried);
}

} // namespace

std::string PdfDocument(const TShownLeague& league, TPaper paper) {
    const TPdfEntry entry = LoadEntry();
    std::string pdf;
    std::string error;
    if (!entry(league, paper, pdf, error)) {
        throw std::runtime_error("cannot make the PDF: " + error);
    }
    return pdf;
}

} // namespace velkorexport
