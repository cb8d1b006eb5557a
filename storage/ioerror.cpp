// SPDX-License-Identifier: GPL-3.0-or-later
// The error of the data file and its codes: POSIX errno values mapped, in one table,
// onto the Windows numbers the messages are keyed by.
#include "ioerror.h"

#include <cerrno>
#include <utility>

namespace qordeclar {

namespace {

constexpr int DeviceIOError = 1117; // the Windows number for a device I/O error

constexpr std::pair<int, int> ErrnoCodes[] = {
    {ENOENT, 2},   {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {EMFILE, 4},  {ENFILE, 4},
    {EACCES, 5},   {EPERM, 5},    {EROFS, 5},        {EISDIR, 5},  {EBUSY, 32},
    {ETXTBSY, 32}, {ENOSPC, 112}, {EDQUOT, 112},     {EFBIG, 112},
};

constexpr std::pair<int, const char*> Messages[] = {
    {2, "File not found"},     {3, "Invalid filename"},          {4, "Too many open files"},
    {5, "File access denied"}, {100, "Read beyond end of file"}, {101, "Disk full"},
};

} // namespace

EIOError::EIOError(int code) : std::runtime_error(MessageFor(code)), Code_(code) {}

EIOError::EIOError(int code, const std::string& reason)
    : std::runtime_error(MessageFor(code) + ". " + reason), Code_(code) {}
EIOError::EIOError(int code, const std::string& message, bool fileHoldsNewLeague)
    : std::runtime_error(message), Code_(code), FileHoldsNewLeague_(fileHoldsNewLeague) {}

std::string EIOError::MessageFor(int code) {
    for (const auto& [known, message] : Messages) {
        if (known == code) {
            return message;
        }
    }
    return "I/O error " + std::to_string(code);
}

int EIOError::CodeForErrno(int err) {
    for (const auto& [errnoValue, code] : ErrnoCodes) {
        if (errnoValue == err) {
            return code;
        }
    }
    return DeviceIOError;
}

} // namespace qordeclar
