// SPDX-License-Identifier: GPL-3.0-or-later
// The text conversions of numbers: TextToInt reads what the user typed into a cell,
// IntToText and its padded forms write codes, counts and averages.
#include "qordeclar.h"

#include <cstdint>

namespace qordeclar {

namespace {

// Turns text into 32-bit integers and back. TextToInt skips leading blanks and picks the base from
// the prefix, then hands the rest to HexToInt or DecimalToInt, which give 0 at the first character
// that does not fit or once the value leaves its range. A result of 0 therefore does not tell a
// typed zero from a bad text. The other direction goes through PaddedText, which differs only in
// its minimum width.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The hexadecimal digits after a prefix, taken as 32 bits of two's complement.
std::int32_t HexToInt(std::string_view digits) {
    if (digits.empty()) {
        return 0;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = HexValue(c);
        if (digit < 0) {
            return 0;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        // "$FFFFFFFF" passes and becomes -1, "$100000000" gives 0.
        if (value > 0xFFFFFFFFu) {
            return 0;
        }
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::int32_t DecimalToInt(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return 0;
    }
    // The negative side reaches one further: "-2147483648" is read, "2147483648" gives 0.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) {
            return 0;
        }
        value = value * 10 + (c - '0');
        if (value > limit) {
            return 0;
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string PaddedText(std::int32_t value, std::size_t width) {
    std::string text = std::to_string(value);
    // The width is a minimum: -7 at width 4 gets two blanks, 12345 stays whole.
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

} // namespace

std::int32_t TextToInt(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return 0;
    }
    text.remove_prefix(start);
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') {
        return HexToInt(text.substr(1));
    }
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return HexToInt(text.substr(2));
    }
    // Signs belong to decimal only, so "-$1F" ends here and gives 0, as does "3 " with its
    // trailing blank.
    return DecimalToInt(text);
}

std::string IntToText(std::int32_t value) {
    return PaddedText(value, 0);
}
std::string IntToText2(std::int32_t value) {
    return PaddedText(value, 2);
}
std::string IntToText4(std::int32_t value) {
    return PaddedText(value, 4);
}

} // namespace qordeclar
