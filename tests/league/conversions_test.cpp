// SPDX-License-Identifier: GPL-3.0-or-later
// The number texts and the code page of names.
#include "qordeclar.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <set>

namespace {

using namespace qordeclar;

// An expected 0 stands both for a text that means zero and for one that is refused, since
// TextToInt gives no other sign of failure.
struct TextCase {
    const char* Text;
    std::int32_t Value;
};

class TextToIntTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextToIntTest, ReadsTheValueOrZero) {
    // The quotes in the message make leading and trailing spaces of a failing text visible.
    EXPECT_EQ(TextToInt(GetParam().Text), GetParam().Value) << '"' << GetParam().Text << '"';
}

// Hexadecimal texts fill all 32 bits, so "$FFFFFFFF" is -1 and "$80000000" the lowest value.
// Leading zeros do not count towards the length: "$000000001" has nine digits and still gives 1.
// The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int before the
// minus is applied.
INSTANTIATE_TEST_SUITE_P(
    Valid, TextToIntTest,
    ::testing::Values(TextCase{"3", 3}, TextCase{" 3", 3}, TextCase{"+3", 3}, TextCase{"03", 3},
                      TextCase{"$3", 3}, TextCase{"x3", 3}, TextCase{"0x3", 3}, TextCase{"X3", 3},
                      TextCase{"0X3", 3}, TextCase{"-1", -1}, TextCase{"x1F", 31},
                      TextCase{"0X1f", 31}, TextCase{"$1f", 31}, TextCase{"0", 0},
                      TextCase{"-0", 0}, TextCase{"$0", 0}, TextCase{"007", 7},
                      TextCase{"   42", 42}, TextCase{"2147483647", 2147483647},
                      TextCase{"-2147483648", -2147483647 - 1}, TextCase{"$FFFFFFFF", -1},
                      TextCase{"$80000000", -2147483647 - 1}, TextCase{"$000000001", 1},
                      TextCase{"0x7fffffff", 2147483647}, TextCase{"+0000000000012", 12}));

// Spaces may only lead; a tab, a no-break space or a trailing space makes the text invalid, and a
// sign may not stand before a hexadecimal prefix. Decimal stops at 2147483647 while hexadecimal
// goes on to $FFFFFFFF. The literal "\xA0" is kept apart from "3" because a hexadecimal escape
// would otherwise take the 3 as one more digit.
INSTANTIATE_TEST_SUITE_P(Invalid, TextToIntTest,
                         ::testing::Values(TextCase{"", 0}, TextCase{" ", 0}, TextCase{"  ", 0},
                                           TextCase{"X", 0}, TextCase{"3 ", 0}, TextCase{"\t3", 0},
                                           TextCase{"- 5", 0}, TextCase{"1a", 0}, TextCase{"+", 0},
                                           TextCase{"-", 0}, TextCase{"$", 0}, TextCase{"0x", 0},
                                           TextCase{"2147483648", 0}, TextCase{"-2147483649", 0},
                                           TextCase{"$100000000", 0}, TextCase{"-$5", 0},
                                           TextCase{"+x5", 0}, TextCase{"$ 5", 0},
                                           TextCase{"x1g", 0}, TextCase{"99999999999999999999", 0},
                                           TextCase{"3.0", 0},
                                           TextCase{"\xA0"
                                                    "3",
                                                    0},
                                           TextCase{"--3", 0}));

// The widths are minimums: shorter numbers get spaces on the left and longer ones are never cut.
// The sign counts as a character, so -5 fills width 2 and gets two spaces at width 4.
struct IntCase {
    std::int32_t Value;
    const char* Plain;
    const char* Width2;
    const char* Width4;
};

class IntToTextTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntToTextTest, WritesDecimalWithMinimumWidth) {
    const IntCase& c = GetParam();
    EXPECT_EQ(IntToText(c.Value), c.Plain);
    EXPECT_EQ(IntToText2(c.Value), c.Width2);
    EXPECT_EQ(IntToText4(c.Value), c.Width4);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, IntToTextTest,
    ::testing::Values(IntCase{0, "0", " 0", "   0"}, IntCase{5, "5", " 5", "   5"},
                      IntCase{12, "12", "12", "  12"}, IntCase{-5, "-5", "-5", "  -5"},
                      IntCase{-1, "-1", "-1", "  -1"}, IntCase{100, "100", "100", " 100"},
                      IntCase{123, "123", "123", " 123"}, IntCase{500, "500", "500", " 500"},
                      IntCase{3000, "3000", "3000", "3000"},
                      IntCase{12345, "12345", "12345", "12345"},
                      IntCase{-2147483647 - 1, "-2147483648", "-2147483648", "-2147483648"},
                      IntCase{2147483647, "2147483647", "2147483647", "2147483647"}));

// glibc's converter, an independent account of the 27 characters Windows-1252 defines
// in 0x80..0x9F; it knows nothing of the five undefined bytes.
char32_t SystemCp1252(std::uint8_t byte) {
    // The byte order is part of the encoding's name so that no byte order mark is written, which
    // would take up the four bytes of the output.
    iconv_t cd = iconv_open("UTF-32LE", "CP1252");
    // iconv_open reports failure as -1 cast to its handle type, not as null.
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = 4;
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) {
        // This lies above U+10FFFF, the last code point, so it cannot be mistaken for a converted
        // character.
        return 0xFFFFFFFF;
    }
    // The lowest byte comes first: 0x80 gives AC 20 00 00, which makes 0x20AC. The top byte is
    // cast before its shift so that it cannot run into the sign bit of an int.
    return out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
}

TEST(Win1252Test, EveryByteConvertsAsTheCodePageDefinesIt) {
    const std::set<int> undefined = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (int byte = 0; byte < 256; ++byte) {
        // The count of 1 makes byte 0 a string of one character; as a C string it would be empty.
        const std::u32string text = Win1252ToUnicode(std::string(1, static_cast<char>(byte)));
        ASSERT_EQ(text.size(), 1u);
        if (undefined.contains(byte)) {
            // An undefined byte becomes the character of the same number, 0x81 for instance
            // U+0081, so it is not lost on the way back.
            EXPECT_EQ(text[0], static_cast<char32_t>(byte)) << "byte " << byte;
            EXPECT_EQ(SystemCp1252(static_cast<std::uint8_t>(byte)), 0xFFFFFFFF);
        } else {
            EXPECT_EQ(text[0], SystemCp1252(static_cast<std::uint8_t>(byte))) << "byte " << byte;
        }
    }
    // Two fixed values near the ends of the special range, which hold without the system's
    // converter.
    EXPECT_EQ(Win1252ToUnicode("\x80"), U"\u20AC");
    EXPECT_EQ(Win1252ToUnicode("\x9F"), U"\u0178");
}

TEST(Win1252Test, AllBytesComeBackUnchanged) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(UnicodeToWin1252(Win1252ToUnicode(all)), all);
}

TEST(Win1252Test, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // The last two characters have numbers above 0xFF but bytes in the code page: U+20AC becomes
    // 0x80 and U+0152 becomes 0x8C.
    EXPECT_EQ(UnicodeToWin1252(U"J\u00F6rg \u20AC\u0152"), "J\xF6rg \x80\x8C");
    // C1 controls that Windows-1252 uses for printable characters, and characters
    // beyond it, have no byte of their own.
    EXPECT_EQ(UnicodeToWin1252(U"\u0080\u0082\u009F"), "???");
    // Each character gives one question mark, also the one beyond U+FFFF, and U+0100 is not
    // replaced by a plain A.
    EXPECT_EQ(UnicodeToWin1252(U"\u0100\u4E2D\U0001F600"), "???");
    // These two numbers belong to undefined bytes, so unlike U+0080 above they do have a byte to
    // return to.
    EXPECT_EQ(UnicodeToWin1252(U"\u008D\u0081"), "\x8D\x81");
}

} // namespace
