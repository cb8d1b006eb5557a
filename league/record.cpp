// SPDX-License-Identifier: GPL-3.0-or-later
// Access to the names and result codes inside the record's file image.
#include "qordeclar.h"

#include <algorithm>

namespace qordeclar {

namespace {

constexpr int NameOffset(int p) {
    return (p - 1) * TLeagueRecord::NameSlotSize;
}

} // namespace

std::string TLeagueRecord::Name(int p) const {
    const int offset = NameOffset(p);
    // The program never writes a length above 25; a file may hold one all the same.
    const int length = std::min<int>(Image_[offset], MaxNameLength);
    const auto first = Image_.begin() + offset + 1;
    return std::string(first, first + length);
}

void TLeagueRecord::SetName(int p, std::string_view name) {
    name = name.substr(0, MaxNameLength);
    // Showing a player stores the name field back; an unchanged name must leave every
    // byte alone, an over-long length byte from a file included.
    if (name == Name(p)) {
        return;
    }
    const int offset = NameOffset(p);
    Image_[offset] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), Image_.begin() + offset + 1);
}

ResultCode TLeagueRecord::Result(int p, int o, int g) const {
    const int offset = ResultOffset(p, o, g);
    const std::uint32_t bits =
        std::uint32_t{Image_[offset]} | std::uint32_t{Image_[offset + 1]} << 8 |
        std::uint32_t{Image_[offset + 2]} << 16 | std::uint32_t{Image_[offset + 3]} << 24;
    return static_cast<ResultCode>(bits);
}

void TLeagueRecord::SetResult(int p, int o, int g, ResultCode code) {
    const int offset = ResultOffset(p, o, g);
    const auto bits = static_cast<std::uint32_t>(code);
    for (int k = 0; k < 4; ++k) {
        Image_[offset + k] = static_cast<std::uint8_t>(bits >> (8 * k));
    }
}

} // namespace qordeclar
