// SPDX-License-Identifier: GPL-3.0-or-later
// The system's error codes in the Dutch of the program's messages.
#pragma once

#include <string>

namespace velkorexport {

// What errno `err` means, in Dutch for the errors a file can meet, in the system's words
// for the rest.
std::string ErrorText(int err);

} // namespace velkorexport
