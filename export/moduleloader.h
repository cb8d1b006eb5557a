// SPDX-License-Identifier: GPL-3.0-or-later
// velkor-export's modules: the writers whose libraries cost more to load than every other
// output takes, opened only when their output is asked for.
#pragma once

#include <string>

namespace velkorexport {

// The entry point `entryPoint` of the module file `module`, found beside the program (the
// build folder) or where it is installed. Raises std::runtime_error when neither loads.
void* ModuleEntry(const std::string& module, const char* entryPoint);

} // namespace velkorexport
