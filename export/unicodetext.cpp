// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion to UTF-8 through the league's own Windows-1252 table.
#include "unicodetext.h"

#include "qordeclar.h"

namespace velkorexport {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// The range below 0x20 takes in tab and line breaks; the second runs from DEL through 0x9F.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Encodes `c` unchecked; surrogates and values above 0x10FFFF have to be kept out beforehand, as
// DecodeOne does.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // For example U+00E9 gives 0xC3 0xA9: the upper bits go in the lead byte, the low six in
        // the next.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Utf8(std::u32string_view text, bool replaceControls) {
    std::string out;
    // Only a first guess at the size; the string grows where characters need three or four bytes.
    out.reserve(text.size() * 2);
    for (char32_t c : text) {
        AppendUtf8(out, replaceControls && IsControl(c) ? Replacement : c);
    }
    return out;
}

// The code point of the UTF-8 sequence at `at`, advancing `at`; U+FFFD for an invalid,
// overlong or cut-off sequence, of which one byte is consumed.
char32_t DecodeOne(std::string_view text, std::size_t& at) {
    // `at` must lie inside the text. It moves past the lead byte at once, so every early return
    // consumes exactly that byte and the caller's loop always gets on.
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) {
        return lead;
    }
    int extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        // `least` is the smallest code point that needs this length. 0xC0 0xAF decodes to 0x2F,
        // below 0x80, and is refused as overlong.
        extra = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, least = 0x10000;
    } else {
        return Replacement;
    }
    if (at + static_cast<std::size_t>(extra) > text.size()) {
        return Replacement;
    }
    for (int k = 0; k < extra; ++k) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
        // The offending byte is left for the next call: 0xC3 followed by "A" gives U+FFFD and then
        // the "A".
        if ((next & 0xC0) != 0x80) {
            return Replacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return Replacement;
    }
    // The continuation bytes are passed over only once the whole sequence has proved valid.
    at += static_cast<std::size_t>(extra);
    return c;
}

} // namespace

std::string ExactUtf8(std::string_view win1252) {
    return Utf8(qordeclar::Win1252ToUnicode(win1252), false);
}

std::string ShownUtf8(std::string_view win1252) {
    return Utf8(qordeclar::Win1252ToUnicode(win1252), true);
}

// Decodes and encodes again, so valid text without control characters comes out byte for byte the
// same.
std::string CleanUtf8(std::string_view utf8) {
    std::u32string text;
    for (std::size_t at = 0; at < utf8.size();) {
        text.push_back(DecodeOne(utf8, at));
    }
    return Utf8(text, true);
}

} // namespace velkorexport
