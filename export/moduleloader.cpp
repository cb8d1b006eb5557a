// SPDX-License-Identifier: GPL-3.0-or-later
// First beside the program, then in the library folder where the modules are installed,
// relative to the program's own folder.
#include "moduleloader.h"

#include <climits>
#include <dlfcn.h>
#include <stdexcept>
#include <unistd.h>

#ifndef VELKOR_EXPORT_PDF_MODULE_DIR
#error "VELKOR_EXPORT_PDF_MODULE_DIR: the modules' folder relative to the program's"
#endif

namespace velkorexport {

namespace {

std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/'));
}

} // namespace

void* ModuleEntry(const std::string& module, const char* entryPoint) {
    const std::string folder = ProgramFolder();
    std::string tried;
    for (const std::string& candidate :
         {folder + "/" + module, folder + "/" + VELKOR_EXPORT_PDF_MODULE_DIR + "/" + module}) {
        // Never unloaded: a library may keep state of its own until the process ends.
        void* loaded = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (loaded == nullptr) {
            tried += (tried.empty() ? "" : "; ") + std::string(::dlerror());
            continue;
        }
        if (void* entry = ::dlsym(loaded, entryPoint)) {
            return entry;
        }
        tried += "; " + candidate + ": geen " + entryPoint;
    }
    throw std::runtime_error("kan " + module + " niet laden: " + tried);
}

} // namespace velkorexport
