// SPDX-License-Identifier: GPL-3.0-or-later
// Names are stored as Windows-1252 bytes; the windows show Unicode. Both directions
// are exact for every byte, so a name read from a file converts back unchanged.
#include "qordeclar.h"

#include <algorithm>
#include <array>

namespace qordeclar {

namespace {

// Bytes 0x80 to 0x9F. The five bytes Windows-1252 leaves undefined keep the C1 control
// character of their own number, which is what makes the round trip exact.
constexpr std::array<char32_t, 32> HighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

char32_t ByteToUnicode(std::uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return HighControlRange[byte - 0x80];
    }
    return byte;
}

char UnicodeToByte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<char>(c);
    }
    const auto found = std::find(HighControlRange.begin(), HighControlRange.end(), c);
    if (found == HighControlRange.end()) {
        return '?';
    }
    return static_cast<char>(0x80 + (found - HighControlRange.begin()));
}

} // namespace

std::u32string Win1252ToUnicode(std::string_view bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        text.push_back(ByteToUnicode(static_cast<std::uint8_t>(byte)));
    }
    return text;
}

std::string UnicodeToWin1252(std::u32string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : text) {
        bytes.push_back(UnicodeToByte(c));
    }
    return bytes;
}

} // namespace qordeclar
