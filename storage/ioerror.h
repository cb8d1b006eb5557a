// SPDX-License-Identifier: GPL-3.0-or-later
// The error every failing operation on a league file raises: the Windows-numbered code
// and the message that goes with it.
#pragma once

#include <stdexcept>
#include <string>

namespace qordeclar {

// The error every failing file operation raises: the Windows-numbered code and the
// message that goes with it ("File access denied", "I/O error 1117", ...).
class EIOError : public std::runtime_error {
public:
    explicit EIOError(int code);
    // The code's message followed by what the user can do about it: "File access denied.
    // REASON".
    EIOError(int code, const std::string& reason);
    // A failure after the whole new image went into the file, told in words of its own.
    EIOError(int code, const std::string& message, bool fileHoldsNewLeague);
    int Code() const { return Code_; }
    // Whether the file holds the new league all the same (its flush failed, so a power
    // cut may still take it): ending without a save then keeps that one, not the last.
    bool FileHoldsNewLeague() const { return FileHoldsNewLeague_; }
    static std::string MessageFor(int code);
    // The code for a POSIX errno: the Windows number of the same failure, 1117 (a
    // device I/O error) for EIO and for every errno without a Windows counterpart.
    static int CodeForErrno(int err);

private:
    int Code_;
    bool FileHoldsNewLeague_ = false;
};

} // namespace qordeclar
