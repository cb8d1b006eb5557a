// SPDX-License-Identifier: GPL-3.0-or-later
// Reading arguments against a table of options, and listing the table for the help.
#include "commandline.h"

#include <algorithm>

// Splits an argument at its first "=", looks the left part up in the caller's table and takes a
// value from the right part or the next argument. The help is built from the same table, in its
// order. Lookup is a linear scan in which the first of two equal names wins; the pointer returned
// points into the table, which must outlive it.
const TProgramOption* FindOption(std::span<const TProgramOption> table, std::string_view name) {
    const auto found =
        std::find_if(table.begin(), table.end(),
                     [name](const TProgramOption& option) { return name == option.Name; });
    return found == table.end() ? nullptr : &*found;
}

TArgumentRead ReadArgument(std::span<const std::string_view> arguments, std::size_t& at,
                           std::span<const TProgramOption> table) {
    using TKind = TArgumentRead::TKind;
    const std::string_view argument = arguments[at];
    const std::size_t equals = argument.find('=');
    TArgumentRead read;
    read.Name = argument.substr(0, equals);
    read.Joined = equals != std::string_view::npos;
    read.Option = FindOption(table, read.Name);
    if (!read.Option) {
        return read;
    }
    if (!read.Option->Argument) {
        read.Kind = read.Joined ? TKind::ValueNotTaken : TKind::Option;
    } else if (read.Joined) {
        read.Value = argument.substr(equals + 1);
        read.Kind = TKind::Option;
    } else if (at + 1 < arguments.size()) {
        // Taken whatever it looks like: after an option that needs a value, "--help" becomes that
        // value. Moving `at` keeps the caller's loop from reading it again.
        read.Value = arguments[++at];
        read.Kind = TKind::Option;
    } else {
        read.Kind = TKind::ValueMissing;
    }
    return read;
}

std::string ShownOption(const TProgramOption& option) {
    return std::string(option.Name) + (option.Argument ? std::string(" ") + option.Argument : "");
}

std::string OptionLines(std::span<const TProgramOption> table, std::size_t column) {
    std::string lines;
    std::string left; // the options that share the next line with a text
    for (const TProgramOption& option : table) {
        left += (left.empty() ? "" : ", ") + ShownOption(option);
        if (!option.Help) {
            continue;
        }
        const std::string indent(column, ' ');
        // `column` must be at least 2, as the subtraction is unsigned. With column 20 and 6
        // characters in `left`, 12 blanks follow; the min stops a longer `left` from wrapping the
        // count.
        lines += "  " + left + std::string(column - 2 - std::min(column - 2, left.size()), ' ');
        for (const char* text = option.Help; *text; ++text) {
            lines += *text;
            if (*text == '\n') {
                lines += indent;
            }
        }
        lines += '\n';
        left.clear();
    }
    return lines;
}
