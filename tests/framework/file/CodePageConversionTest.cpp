// The framework's Shift-JIS and UTF-8 conversions and the fixed-buffer string formatting.
#include "ambrix/file/CodePageConversion.h"
#include "ambrix/core/FormatString.h"

#include <gtest/gtest.h>

#include <string>

using namespace ambrix;

// Compares both converters with a byte table in each direction, then shows what they put in place
// of input they cannot convert, and finally the formatter that cuts its result.
TEST(CodePageConversion, ShiftJisAndUtf8RoundTrip) {
    const std::pair<std::string, std::string> table[] = {
        {"", ""},
        {"plain", "plain"},
        {"\x83\x65\x83\x58\x83\x67", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},        // katakana
        {"\x93\xFA\x96\x7B\x8C\xEA", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},        // kanji
        {"HP\x81\x40" "100\xB1", "HP\xE3\x80\x80" "100\xEF\xBD\xB1"},               // mixed widths
    };
    for (const auto& [shiftJis, utf8] : table) {
        EXPECT_EQ(shiftJisToUtf8(shiftJis), utf8);
        EXPECT_EQ(utf8ToShiftJis(utf8), shiftJis);
        EXPECT_EQ(utf8ToShiftJis(shiftJisToUtf8(shiftJis)), shiftJis);
    }
}

TEST(CodePageConversion, UnconvertibleCharactersAreReplaced) {
    // The four bytes F0 9F 98 80 are one character, so they yield one question mark, not four.
    EXPECT_EQ(utf8ToShiftJis("a\xF0\x9F\x98\x80z"), "a?z");
    // 0x82 opens a two-byte character whose second byte is absent; the result is U+FFFD, which
    // takes three bytes in UTF-8.
    EXPECT_EQ(shiftJisToUtf8("a\x82"), "a\xEF\xBF\xBD");
}

TEST(FormatString, FormatsAndCutsAt511Characters) {
    std::string text = "old";
    EXPECT_EQ(&formatString(text, "%s-%03d", "id", 7), &text);
    EXPECT_EQ(text, "id-007");
    formatString(text, "%s", std::string(600, 'q').c_str());
    EXPECT_EQ(text, std::string(511, 'q'));
}
