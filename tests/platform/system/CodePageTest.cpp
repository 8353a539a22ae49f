// Conversions between code page 932 and UTF-8, strict and with replacement characters.
#include "platform/system/CodePage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using platform::convertCodePage;
using platform::kCodePageShiftJis;
using platform::kCodePageUtf8;
using platform::Unconvertible;

namespace {

// Both members are zero-terminated and measured with strlen, so a pair cannot hold a zero byte.
// Literals are split before a following hex digit, as in "\xA0" "cd", because a hex escape would
// otherwise swallow the c and d.
struct Pair {
    const char* shiftJis;
    const char* utf8;
};

// Plain ASCII, hiragana, kanji, half-width katakana, the wave dash and backslash as this page
// maps them, a circled number of the vendor extensions.
const Pair kPairs[] = {
    {"A", "A"},
    {"\x82\xA0", "\xE3\x81\x82"},
    {"\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"\xB1", "\xEF\xBD\xB1"},
    {"\x81\x60", "\xEF\xBD\x9E"},
    {"\x5C", "\x5C"},
    {"\x87\x40", "\xE2\x91\xA0"},
    {"ab\x82\xA0" "cd", "ab\xE3\x81\x82" "cd"},
};

} // namespace

// Each pair must convert exactly in both directions, so a character that maps one way only does
// not belong in the table. Using fail keeps a replacement character from standing in for a missing
// mapping.
TEST(CodePage, ConvertsBothWaysByTable) {
    for (const Pair& pair : kPairs) {
        std::string out;
        ASSERT_TRUE(convertCodePage(kCodePageShiftJis, kCodePageUtf8, pair.shiftJis, std::strlen(pair.shiftJis), out,
                                    Unconvertible::fail));
        EXPECT_EQ(out, pair.utf8);
        // The output string still holds the UTF-8 result here, so this also needs the call to
        // replace old content instead of appending to it.
        ASSERT_TRUE(convertCodePage(kCodePageUtf8, kCodePageShiftJis, pair.utf8, std::strlen(pair.utf8), out,
                                    Unconvertible::fail));
        EXPECT_EQ(out, pair.shiftJis);
    }
}

TEST(CodePage, ZeroBytesAndEmptyTextPassThrough) {
    std::string out = "stale";
    ASSERT_TRUE(convertCodePage(kCodePageShiftJis, kCodePageUtf8, "", 0, out, Unconvertible::fail));
    EXPECT_EQ(out, "");
    // The explicit length keeps all three bytes; built from the literal alone, the string would
    // end after "a". The conversion must likewise go by the size it is given and not stop at the
    // zero.
    const std::string withZero("a\0b", 3);
    ASSERT_TRUE(convertCodePage(kCodePageShiftJis, kCodePageUtf8, withZero.data(), withZero.size(), out,
                                Unconvertible::fail));
    EXPECT_EQ(out, withZero);
}

TEST(CodePage, LongTextCrossesTheConversionChunk) {
    std::string shiftJis;
    std::string utf8;
    // 2000 bytes go in and 3000 come out, so a character cut, lost or doubled where one chunk
    // meets the next shows up in the comparison.
    for (int i = 0; i < 1000; ++i) {
        shiftJis += "\x82\xA0";
        utf8 += "\xE3\x81\x82";
    }
    std::string out;
    ASSERT_TRUE(convertCodePage(kCodePageShiftJis, kCodePageUtf8, shiftJis.data(), shiftJis.size(), out,
                                Unconvertible::fail));
    EXPECT_EQ(out, utf8);
}

// Every case runs twice: under fail the call returns false, under substitute the same input
// succeeds. The replacement is U+FFFD (EF BF BD) towards UTF-8 and a question mark towards page
// 932. In "a\x82\x20b" only the lead byte is replaced and the space survives, while the two bytes
// of the cut-off "\xE3\x81" give two question marks.
TEST(CodePage, UnconvertibleInputFailsOrIsReplaced) {
    struct Case {
        uint32_t from;
        uint32_t to;
        std::string input;
        std::string replaced;
    };
    const Case cases[] = {
        // A lead byte at the end, a lead byte with an invalid trail byte.
        {kCodePageShiftJis, kCodePageUtf8, "a\x82", "a\xEF\xBF\xBD"},
        {kCodePageShiftJis, kCodePageUtf8, "a\x82\x20" "b", "a\xEF\xBF\xBD b"},
        // A character the page has no code for is replaced whole; broken UTF-8 byte by byte.
        {kCodePageUtf8, kCodePageShiftJis, "a\xF0\x9F\x98\x80" "b", "a?b"},
        {kCodePageUtf8, kCodePageShiftJis, "a\xC3\x28", "a?("},
        {kCodePageUtf8, kCodePageShiftJis, "\xE3\x81", "??"},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        EXPECT_FALSE(convertCodePage(c.from, c.to, c.input.data(), c.input.size(), out, Unconvertible::fail))
            << c.input;
        // The leading "a" of some inputs converts well, yet a failed call must leave neither that
        // partial result nor the old text.
        EXPECT_EQ(out, "");
        ASSERT_TRUE(convertCodePage(c.from, c.to, c.input.data(), c.input.size(), out, Unconvertible::substitute));
        EXPECT_EQ(out, c.replaced) << c.input;
    }
}

TEST(CodePage, UnknownPagesAreRefused) {
    std::string out;
    EXPECT_FALSE(convertCodePage(1252, kCodePageUtf8, "a", 1, out, Unconvertible::substitute));
    EXPECT_FALSE(convertCodePage(kCodePageUtf8, 0, "a", 1, out, Unconvertible::substitute));
    // Equal pages skip validation: 0xFF can never occur in UTF-8, but it passes even under fail.
    ASSERT_TRUE(convertCodePage(kCodePageUtf8, kCodePageUtf8, "\xFF", 1, out, Unconvertible::fail));
    EXPECT_EQ(out, "\xFF") << "the same page copies unchanged";
}
