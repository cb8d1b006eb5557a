// SPDX-License-Identifier: GPL-3.0-or-later
// Reading velkor's command line: the program's options, --help, --version and Qt's own.
#include "qtcommandline.h"

#include <algorithm>
#include <string_view>

namespace {

// How a Qt option takes its value: not at all, as the next argument, only joined by "="
// or either way; each as Qt's documentation lists it.
enum class TQtForm { Flag, Next, Joined, NextOrJoined };

struct TQtOption {
    std::string_view Name; // with one dash
    TQtForm Form;
};

// The form decides whether the argument after an option belongs to it, so a wrong form here would
// make a value be read as an argument of its own. An option not listed is refused as a misuse.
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

// A null Argument marks an option without a value; ReadCommandLine tests for that before it asks
// for one.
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

} // namespace

// The search runs on to the end so that the last of several wins: after "--x a --x b" the result
// is b. An option without an argument gives a pointer to an empty string, which differs from
// nullptr for one not given. The pointer is into Options.
const std::string* TCommandLine::Value(const std::string& name) const {
    const std::string* found = nullptr;
    for (const auto& [option, value] : Options) {
        if (option == name) {
            found = &value;
        }
    }
    return found;
}

// Needs argc of at least 1, since argv[0] is taken unchecked. The program's own table is tried
// first and Qt's options after it. The first misuse ends the reading, even when --help came before
// it.
TCommandLine ReadCommandLine(int argc, char** argv, std::span<const TProgramOption> options) {
    TCommandLine line;
    line.QtArguments.push_back(argv[0]);
    bool help = false;
    bool version = false;
    // Drops what was gathered so far, leaving the program's name and the closing null, so
    // QtArgumentCount() gives 1 after a misuse too.
    auto misuse = [&line](std::string problem) {
        line.Request = TCommandLine::TRequest::Misuse;
        line.Problem = std::move(problem);
        line.Options.clear();
        line.QtArguments.resize(1);
        line.QtArguments.push_back(nullptr);
        return line;
    };

    std::vector<TProgramOption> table(options.begin(), options.end());
    table.push_back(HelpOption);
    table.push_back(VersionOption);
    const std::vector<std::string_view> arguments(argv, argv + argc);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const TArgumentRead read = ReadArgument(arguments, i, table);
        const std::string name(read.Name);
        switch (read.Kind) {
        case TArgumentRead::TKind::ValueNotTaken:
            return misuse(name + " takes no argument");
        case TArgumentRead::TKind::ValueMissing:
            return misuse(name + " needs " + read.Option->Argument);
        case TArgumentRead::TKind::Option:
            // A value that is present but empty counts as missing.
            if (read.Option->Argument && read.Value.empty()) {
                return misuse(name + " needs " + read.Option->Argument);
            }
            // Help and version are just noted here, so the arguments after them are still checked.
            if (read.Option->Name == HelpOption.Name) {
                help = true;
            } else if (read.Option->Name == VersionOption.Name) {
                version = true;
            } else {
                line.Options.emplace_back(read.Option->Name, read.Value);
            }
            continue;
        case TArgumentRead::TKind::NotInTable:
            break;
        }

        // Qt reads its options with one dash or two; it is handed the one-dash form.
        const std::string_view argument = arguments[i];
        // "--platform" is looked up as "-platform"; the messages keep the name as it was typed.
        const bool twoDashes = read.Name.starts_with("--");
        const TQtOption* qt = FindQtOption(twoDashes ? read.Name.substr(1) : read.Name);
        if (!qt) {
            return misuse(argument.starts_with('-')
                              ? "unknown option " + std::string(argument)
                              : "unexpected argument " + std::string(argument));
        }
        const bool takesJoined = qt->Form == TQtForm::Joined || qt->Form == TQtForm::NextOrJoined;
        const bool takesNext = qt->Form == TQtForm::Next || qt->Form == TQtForm::NextOrJoined;
        if (read.Joined && !takesJoined) {
            return misuse(name + " takes no \"=\"");
        }
        if (!read.Joined && qt->Form == TQtForm::Joined) {
            return misuse(name + " needs \"=\" and a value");
        }
        // The pointers lead into argv itself, without a copy, so argv must stay alive as long as
        // they are used. Adding 1 skips the first dash: "--style=fusion" is passed on as
        // "-style=fusion".
        line.QtArguments.push_back(twoDashes ? argv[i] + 1 : argv[i]);
        // The value is passed on unexamined, even when it starts with a dash, and ++i keeps the
        // loop from reading it as an argument of its own. A joined value already went along with
        // its option.
        if (!read.Joined && takesNext) {
            if (i + 1 >= arguments.size()) {
                return misuse(name + " needs a value");
            }
            line.QtArguments.push_back(argv[++i]);
        }
    }
    line.QtArguments.push_back(nullptr);
    // With both given, help wins over version; with neither, Request keeps its default, Run.
    if (help) {
        line.Request = TCommandLine::TRequest::Help;
    } else if (version) {
        line.Request = TCommandLine::TRequest::Version;
    }
    return line;
}

// The synopsis names the options passed in, while the lines below it also list --help and
// --version.
std::string Usage(const std::string& program, std::span<const TProgramOption> options) {
    std::vector<TProgramOption> all(options.begin(), options.end());
    all.push_back(HelpOption);
    all.push_back(VersionOption);
    std::string synopsis;
    std::size_t width = 0;
    for (const TProgramOption& option : options) {
        synopsis += " [" + ShownOption(option) + "]";
    }
    // The width is taken over the full list, so that --help and --version fit the same column; a
    // longest entry of 20 gives 24.
    for (const TProgramOption& option : all) {
        width = std::max(width, ShownOption(option).size());
    }
    return "usage: " + program + synopsis + " [Qt option]...\n" + OptionLines(all, width + 4) +
           "  Qt's options (-platform, -display, -style, -session and the others) go to Qt\n";
}
