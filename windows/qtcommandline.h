// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of velkor, read before the Qt application object exists, so that
// --help and --version need no display: the program's own options (a table read by the
// league's reader, commandline.h), --help and --version, and Qt's documented options,
// which go on to Qt. Any other argument is a misuse, so that a mistyped option never
// starts the program somewhere the user did not mean.
#pragma once

#include "commandline.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

struct TCommandLine {
    enum class TRequest { Run, Help, Version, Misuse };
    TRequest Request = TRequest::Run;
    // The program's options that were given, with their arguments (empty for an option
    // without one) as the bytes of argv, never decoded: a folder's name in any encoding
    // reaches the system as it came; an option given twice counts with its last argument.
    std::vector<std::pair<std::string, std::string>> Options;
    // The program's name and Qt's options in their order, followed by a null pointer: the
    // argv for QApplication, which keeps it, so it must outlive the application object.
    std::vector<char*> QtArguments;
    // For a misuse: which argument, and what is wrong with it.
    std::string Problem;

    // The argument of `name` when it was given, else nullptr.
    const std::string* Value(const std::string& name) const;
    // The argc that goes with QtArguments.
    int QtArgumentCount() const { return int(QtArguments.size()) - 1; }
};

TCommandLine ReadCommandLine(int argc, char** argv, std::span<const TProgramOption> options);

// The usage: a synopsis, then one line for each option, --help and --version among them,
// and one for Qt's options.
std::string Usage(const std::string& program, std::span<const TProgramOption> options);
