// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a command line against a program's table of options, shared by velkor and
// velkor-export: where an option's name ends and its value begins, which option of the
// table an argument names, and the help's lines of the table. What an option does, which
// other arguments a program accepts and how it words a misuse stay with the program.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// One option of a program, such as "--league-folder FOLDER".
struct TProgramOption {
    const char* Name;     // with its dashes
    const char* Argument; // the name of its argument in the help, or nullptr for none
    // What it does, for the help; a "\n" continues it on a further line. An option
    // without one shares the line of the next option that has one ("--help, --version"),
    // or, with none after it, is not listed (a short form).
    const char* Help;
};

// One argument read against the table.
struct TArgumentRead {
    enum class TKind {
        Option,        // an option of the table, with its value when it takes one
        NotInTable,    // no option of the table: the program decides what it is
        ValueNotTaken, // "=" after an option that takes no value
        ValueMissing,  // an option that takes a value at the end of the line
    };
    TKind Kind = TKind::NotInTable;
    const TProgramOption* Option = nullptr; // for every kind but NotInTable
    std::string_view Name;                  // the argument up to any "="
    bool Joined = false;                    // the argument holds "="
    // The value as the bytes of the argument, never decoded: a folder's name in any
    // encoding reaches the system as it came. Given joined ("--title=x") or as the next
    // argument; it may be empty.
    std::string Value;
};

// Reads arguments[at], and the next argument as its value when its option takes one and
// none is joined; `at` then stands on the last argument read.
TArgumentRead ReadArgument(std::span<const std::string_view> arguments, std::size_t& at,
                           std::span<const TProgramOption> table);

// The option of the table named `name`, or nullptr.
const TProgramOption* FindOption(std::span<const TProgramOption> table, std::string_view name);

// An option as the usage shows it: its name and its argument.
std::string ShownOption(const TProgramOption& option);

// The help's lines of the table: two blanks, the option, blanks up to `column`, the text.
std::string OptionLines(std::span<const TProgramOption> table, std::size_t column);
