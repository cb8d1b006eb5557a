// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the command line: the program's options, --help, --version and Qt's own.
#include "commandline.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// How a Qt option takes its value: not at all, as the next argument, only joined by "="
// or either way; each as Qt's documentation lists it.
enum class TQtForm { Flag, Next, Joined, NextOrJoined };

struct TQtOption {
    std::string_view Name; // with one dash
    TQtForm Form;
};

// Names must stand here with one dash, since the lookup strips the second dash of "--style" before
// it compares.
const TQtOption QtOptions[] = {
    {"-platform", TQtForm::Next},        {"-platformpluginpath", TQtForm::Next},
    {"-platformtheme", TQtForm::Next},   {"-plugin", TQtForm::Next},
    {"-display", TQtForm::Next},         {"-geometry", TQtForm::Next},
    {"-qwindowgeometry", TQtForm::Next}, {"-qwindowicon", TQtForm::Next},
    {"-qwindowtitle", TQtForm::Next},    {"-session", TQtForm::Next},
    {"-style", TQtForm::NextOrJoined},   {"-stylesheet", TQtForm::NextOrJoined},
    {"-qmljsdebugger", TQtForm::Joined}, {"-reverse", TQtForm::Flag},
    {"-widgetcount", TQtForm::Flag},
};

const TProgramOption HelpOption{"--help", nullptr, "print this help and end"};
const TProgramOption VersionOption{"--version", nullptr, "print the version and end"};

const TQtOption* FindQtOption(std::string_view name) {
    for (const TQtOption& option : QtOptions) {
        if (option.Name == name) {
            return &option;
        }
    }
    return nullptr;
}

// Compares whole names, so abbreviations do not match. The result points into the caller's array;
// null means no such option.
const TProgramOption* FindProgramOption(std::span<const TProgramOption> options,
                                        std::string_view name) {
    for (const TProgramOption& option : options) {
        if (name == option.Name) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

// The last occurrence wins: after "--x=1 --x=2" this gives "2". Null means the option was not
// given, while one that takes no argument yields a pointer to an empty string. The pointer holds
// only as long as Options is unchanged.
const std::string* TCommandLine::Value(const std::string& name) const {
    const std::string* found = nullptr;
    for (const auto& [option, value] : Options) {
        if (option == name) {
            found = &value;
        }
    }
    return found;
}

// Sorts each argument into the program's options or Qt's and stops at the first misuse.
// QtArguments holds pointers into argv, not copies, so argv's strings must outlive the result.
TCommandLine ReadCommandLine(int argc, char** argv, std::span<const TProgramOption> options) {
    TCommandLine line;
    line.QtArguments.push_back(argv[0]);
    bool help = false;
    bool version = false;
    // Drops whatever was gathered so far: only the program name and the closing null remain, so a
    // misuse never comes with half-read options.
    auto misuse = [&line](std::string problem) {
        line.Request = TCommandLine::TRequest::Misuse;
        line.Problem = std::move(problem);
        line.Options.clear();
        line.QtArguments.resize(1);
        line.QtArguments.push_back(nullptr);
        return line;
    };

    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const bool joined = equals != std::string_view::npos;

        // Only noted here, so that the rest of the line is still checked and a later mistake is
        // reported instead of the help.
        if (name == HelpOption.Name || name == VersionOption.Name) {
            if (joined) {
                return misuse(std::string(name) + " takes no argument");
            }
            (name == HelpOption.Name ? help : version) = true;
            continue;
        }
        // The program's options are looked up before Qt's, so a name in both goes to the program.
        if (const TProgramOption* option = FindProgramOption(options, name)) {
            std::string value;
            if (!option->Argument) {
                if (joined) {
                    return misuse(std::string(name) + " takes no argument");
                }
            } else if (joined) {
                // Only the first "=" separates: "--x=a=b" gives the value "a=b".
                value = argument.substr(equals + 1);
            } else if (i + 1 < argc) {
                // The next argument is taken whatever it looks like, even when it begins with a
                // dash.
                value = argv[++i];
            }
            // Catches three cases alike: nothing after the option, "--x=" and an empty next
            // argument.
            if (option->Argument && value.empty()) {
                return misuse(std::string(name) + " needs " + option->Argument);
            }
            line.Options.emplace_back(option->Name, std::move(value));
            continue;
        }

        // Qt reads its options with one dash or two; it is handed the one-dash form.
        const bool twoDashes = name.starts_with("--");
        const TQtOption* qt = FindQtOption(twoDashes ? name.substr(1) : name);
        if (!qt) {
            return misuse(argument.starts_with('-')
                              ? "unknown option " + std::string(argument)
                              : "unexpected argument " + std::string(argument));
        }
        const bool takesJoined = qt->Form == TQtForm::Joined || qt->Form == TQtForm::NextOrJoined;
        const bool takesNext = qt->Form == TQtForm::Next || qt->Form == TQtForm::NextOrJoined;
        if (joined && !takesJoined) {
            return misuse(std::string(name) + " takes no \"=\"");
        }
        if (!joined && qt->Form == TQtForm::Joined) {
            return misuse(std::string(name) + " needs \"=\" and a value");
        }
        // Skipping one character turns "--style=fusion" into "-style=fusion" without a copy.
        line.QtArguments.push_back(twoDashes ? argv[i] + 1 : argv[i]);
        // Both parts are passed on as separate entries: "--platform xcb" becomes "-platform",
        // "xcb".
        if (!joined && takesNext) {
            if (i + 1 >= argc) {
                return misuse(std::string(name) + " needs a value");
            }
            line.QtArguments.push_back(argv[++i]);
        }
    }
    // Ends the list with a null as argv does, so the argument count is the size less one.
    line.QtArguments.push_back(nullptr);
    // Help wins when both were asked for, in whatever order.
    if (help) {
        line.Request = TCommandLine::TRequest::Help;
    } else if (version) {
        line.Request = TCommandLine::TRequest::Version;
    }
    return line;
}

std::string Usage(const std::string& program, std::span<const TProgramOption> options) {
    std::vector<TProgramOption> all(options.begin(), options.end());
    all.push_back(HelpOption);
    all.push_back(VersionOption);
    auto shown = [](const TProgramOption& option) {
        return std::string(option.Name) +
               (option.Argument ? std::string(" ") + option.Argument : "");
    };
    std::size_t width = 0;
    std::string synopsis;
    // Runs over the caller's options only; --help and --version appear just in the list below.
    for (const TProgramOption& option : options) {
        synopsis += " [" + shown(option) + "]";
    }
    for (const TProgramOption& option : all) {
        width = std::max(width, shown(option).size());
    }
    std::string usage = "usage: " + program + synopsis + " [Qt option]...\n";
    for (const TProgramOption& option : all) {
        const std::string left = shown(option);
        // Pads to the widest entry plus two: with "--version" (9) the widest, "--help" (6) gets 9
        // - 6 + 2 = 5 spaces.
        usage += "  " + left + std::string(width - left.size() + 2, ' ') + option.Help + "\n";
    }
    usage += "  Qt's options (-platform, -display, -style, -session and the others) go to Qt\n";
    return usage;
}
