// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: TextToInt over arbitrary bytes against a plain reading of the integer
// syntax written here on its own, and the IntToText conversions read back.
#include "qordeclar.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Digits after a hexadecimal prefix: at least one, all hexadecimal, at most 32 bits
// once the leading zeros are dropped; the bits are a two's-complement number.
std::optional<std::int32_t> ReadHex(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int v = HexValue(c);
        if (v < 0)
            return std::nullopt;
        if (significant > 0 || v != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(v);
    }
    return static_cast<std::int32_t>(value);
}

// An optional sign, at least one digit, nothing else, within the 32-bit range.
std::optional<std::int32_t> ReadDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483648LL)
            return std::nullopt;
    }
    if (!negative && magnitude > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t ReferenceTextToInt(std::string_view text) {
    while (!text.empty() && text[0] == ' ')
        text.remove_prefix(1);
    // No decimal text begins with a prefix, so the first prefix that matches decides;
    // "0x" is tried before the bare digit "0" could be read as decimal.
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.substr(0, prefix.size()) == prefix)
            return ReadHex(text.substr(prefix.size())).value_or(0);
    }
    return ReadDecimal(text).value_or(0);
}

[[noreturn]] void Fail(const char* what, std::string_view text, long long got, long long want) {
    std::fprintf(stderr, "%s: text of %zu bytes \"", what, text.size());
    for (unsigned char c : text)
        std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\" gave %lld, expected %lld\n", got, want);
    std::abort();
}

// IntToText2/4: the plain decimal text, with blanks before it up to the width.
void CheckPadded(const std::string& padded, const std::string& plain, std::size_t width,
                 std::int32_t value) {
    const std::size_t blanks = plain.size() < width ? width - plain.size() : 0;
    if (padded != std::string(blanks, ' ') + plain)
        Fail("IntToText padding", padded, static_cast<long long>(padded.size()),
             static_cast<long long>(plain.size() + blanks));
    const std::int32_t back = qordeclar::TextToInt(padded);
    if (back != value)
        Fail("padded text read back", padded, back, value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::int32_t got = qordeclar::TextToInt(text);
    const std::int32_t want = ReferenceTextToInt(text);
    if (got != want)
        Fail("TextToInt", text, got, want);

    // The first four bytes, when there are four, also serve as a number to write out.
    if (size >= 4) {
        std::int32_t value;
        std::memcpy(&value, data, sizeof value);
        const std::string plain = qordeclar::IntToText(value);
        if (plain != std::to_string(value))
            Fail("IntToText", plain, value, value);
        if (qordeclar::TextToInt(plain) != value)
            Fail("IntToText read back", plain, qordeclar::TextToInt(plain), value);
        CheckPadded(qordeclar::IntToText2(value), plain, 2, value);
        CheckPadded(qordeclar::IntToText4(value), plain, 4, value);
    }
    return 0;
}
