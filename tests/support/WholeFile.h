// SPDX-License-Identifier: GPL-3.0-or-later
// A file's whole content in and out, for tests that compare league files byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

// None when there is no regular file at `path` (a link is followed) or it cannot be read.
std::optional<TBytes> ReadWholeFile(const std::string& path);
// Replaces the file's content; false when it cannot be written whole.
bool WriteWholeFile(const std::string& path, const TBytes& bytes);
