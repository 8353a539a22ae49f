// Regular expressions of the string library: pattern/input/match tables through the C interface,
// compile errors, capture groups, and the regexp class as scripts use it.
#include "stdlib_fixture.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// unique_ptr does not call its deleter for a null pointer, and it frees the expression too when an
// ASSERT leaves a test early.
struct RexDeleter {
    void operator()(SQRex* r) const { sqstd_rex_free(r); }
};
using RexPtr = std::unique_ptr<SQRex, RexDeleter>;

// A failed compile is recorded as a test failure but still returns an empty pointer, because
// ASSERT macros cannot be used in a function that returns a value. Callers therefore have to check
// the result before they use it.
RexPtr compile(const char* pattern)
{
    const SQChar* error = nullptr;
    RexPtr rex(sqstd_rex_compile(pattern, &error));
    EXPECT_TRUE(rex) << pattern << ": " << (error ? error : "");
    return rex;
}

struct SearchCase {
    const char* pattern;
    const char* text;
    // Offsets count characters from the start of the text.
    int begin; // -1: no match
    // One past the last matched character, so an empty match has end equal to begin: a* on "bbb"
    // gives 0 and 0.
    int end;
};

// The first alternative that lets the whole pattern succeed wins, not the longest: a|ab on "ab"
// ends at 1. In (a|ab)(c|bcd) on "abc", a is tried first, but neither c nor bcd fits at offset 1,
// so ab is taken and c completes the match at 3. The range in [\--a] runs from '-' (45) to 'a'
// (97) and so includes 'A' (65). The literal "\x01" "ab\x02" is split because the hex escape would
// otherwise swallow a and b as digits.
const SearchCase kSearchCases[] = {
    {"abc", "xxabcxx", 2, 5},
    {"a|ab", "ab", 0, 1},
    {"[a-zA-Z]+", "123 Test;", 4, 8},
    {"\\d+", "ab 123 4", 3, 6},
    {"^abc", "xabc", -1, -1},
    {"^abc", "abcd", 0, 3},
    {"abc$", "abcabc", 3, 6},
    {"a*", "bbb", 0, 0},
    {"a{2,3}", "aaaa", 0, 3},
    {"a{2}", "a", -1, -1},
    {"a{2,}", "baaaa", 1, 5},
    {"ba{0,1}c", "bc", 0, 2},
    {"(?:ab)+", "xababab", 1, 7},
    {"\\bfoo\\b", "afoo foo", 5, 8},
    {"\\Bfoo", "foo afoo", 5, 8},
    {"[^0-9]+", "123abc456", 3, 6},
    {"\\s\\S", "a  b", 2, 4},
    {"x.z", "xaz", 0, 3},
    {"\\.", "a.b", 1, 2},
    {"[\\d_]+", "ab1_2c", 2, 5},
    {"\\p+", "ab;;,c", 2, 5},
    {"\\x+", "zz0aFg", 2, 5},
    {"\\X", "0aFg", 3, 4},
    {"\\l+", "ABcdE", 2, 4},
    {"\\u+", "abCDe", 2, 4},
    {"\\a+", "12ab3", 2, 4},
    {"\\A+", "ab12c", 2, 4},
    {"\\w+", "--a_1--", 2, 5},
    {"\\W+", "ab--c", 2, 4},
    {"\\D+", "12ab3", 2, 4},
    {"\\c", "ab\x01", 2, 3},
    {"\\C+", "\x01" "ab\x02", 1, 3},
    {"\\P+", ";ab;", 1, 3},
    {"\\t\\n\\r\\f", "a\t\n\r\fb", 1, 5},
    {"(a|b)*c", "xababc", 1, 6},
    {"(a*)*b", "aaab", 0, 4},
    {"(a*)+$", "aaa", 0, 3},
    // Classes: '-' first or after a range stands for itself; a backwards range matches nothing; the
    // end of a range may be an escape, which then stands for its letter (\d is 'd' there).
    {"[-a]+", "x-a-", 1, 4},
    {"[a-b-]+", "x-a-", 1, 4},
    {"[a-b-d]+", "c-ad", 1, 4},
    {"[z-a]", "zam", -1, -1},
    {"[a-\\d]+", "xabcde", 1, 5},
    {"[\\--a]", "A", 0, 1},
    {"[a\\]]+", "x]a", 1, 3},
    {"[\\t-\\n]", "a\n", 1, 2},
    {"[\\b\\B]+", "abBc", 1, 3},
    {"\\v[\\v]", "a\v\vb", 1, 3},
    {"\\[\\]", "a[]", 1, 3},
    {"a\\*", "aa*", 1, 3},
    {"colou?r", "my color", 3, 8},
    // Backtracking out of a greedy loop to let the rest match.
    {"a.*b", "xaxxbxxbx", 1, 8},
    {"(a|ab)(c|bcd)", "abcd", 0, 4},
    {"(a|ab)(c|bcd)", "abc", 0, 3},
    // Pathological for plain backtracking: must answer (no match) without exploring every split.
    {"(a*)*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", -1, -1},
    {"(a|aa)+c", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", -1, -1},
};

TEST(StdlibRex, SearchFindsLeftmostFirstMatch)
{
    for (const SearchCase& c : kSearchCases) {
        RexPtr rex = compile(c.pattern);
        // compile has already reported the failure, so the row is skipped and the others still
        // run.
        if (!rex) {
            continue;
        }
        // The search hands back pointers into c.text, and subtracting the start of the text turns
        // them into the offsets of the table.
        const SQChar* begin = nullptr;
        const SQChar* end = nullptr;
        SQBool found = sqstd_rex_search(rex.get(), c.text, &begin, &end);
        if (c.begin < 0) {
            EXPECT_FALSE(found) << c.pattern << " on " << c.text;
            continue;
        }
        // This has to be an ASSERT: without a match begin and end may still be null, and
        // subtracting the text from them would mean nothing. It ends the whole test, so later rows
        // are not tried.
        ASSERT_TRUE(found) << c.pattern << " on " << c.text;
        EXPECT_EQ(begin - c.text, c.begin) << c.pattern << " on " << c.text;
        EXPECT_EQ(end - c.text, c.end) << c.pattern << " on " << c.text;
    }
}

struct MatchCase {
    const char* pattern;
    const char* text;
    bool matches;
};

// Rows that differ by one character show the rule: [a-c]{3} accepts "cab" and refuses "cabc",
// although a search would find its first three letters. The empty pattern accepts the empty text
// and nothing longer.
const MatchCase kMatchCases[] = {
    {"\\d+", "123", true},
    {"\\d+", "123a", false},
    {"\\d+", "a123", false},
    {"a|ab", "ab", true}, // needs the second alternative to cover the whole text
    {"(a|ab)(c|bcd)", "abcd", true},
    {"", "", true},
    {"", "a", false},
    {"a*", "", true},
    {"[a-c]{3}", "cab", true},
    {"[a-c]{3}", "cabc", false},
    {"(\\w+)@(\\w+)\\.com", "me@site.com", true},
    {"^$", "", true},
};

TEST(StdlibRex, MatchRequiresTheWholeText)
{
    for (const MatchCase& c : kMatchCases) {
        RexPtr rex = compile(c.pattern);
        if (rex) {
            // The library's SQBool is turned into a bool first, so that any nonzero answer
            // compares equal to true.
            EXPECT_EQ(sqstd_rex_match(rex.get(), c.text) != SQFalse, c.matches) << c.pattern << " on " << c.text;
        }
    }
}

TEST(StdlibRex, InvalidPatternsReportAnError)
{
    // The list mixes unclosed and unopened groups, repeats with nothing to repeat, a second repeat
    // on the same item, a trailing backslash and bad counts. In a{3,2} the maximum is below the
    // minimum. a{1001} is refused for its count, whereas counts of 1000 in the expansion test
    // below get as far as the size check.
    const char* bad[] = {"(",      "a)",     "[abc",  "*a",    "a{",     "a{3,2}", "a**",     "\\",
                         "a{1001}", "(?:a", "a{x}",  "+",      "a|*",    "((a)"};
    for (const char* pattern : bad) {
        const SQChar* error = nullptr;
        SQRex* rex = sqstd_rex_compile(pattern, &error);
        EXPECT_EQ(rex, nullptr) << pattern;
        EXPECT_NE(error, nullptr) << pattern;
        // Matters when a pattern compiled against expectation, as the expression would otherwise
        // leak; in the expected case rex is null here.
        sqstd_rex_free(rex);
    }
}

TEST(StdlibRex, MalformedClassesNameTheirFault)
{
    // A closing bracket right after the opening one, or after ^, ends the class instead of
    // standing for itself, so []a] is an empty class. A '-' may come first, as in [-a], but after
    // a single letter it starts a range that needs an end, so [a-] fails. A class such as \d or \w
    // cannot be the start of a range.
    const struct {
        const char* pattern;
        const char* error;
    } cases[] = {
        {"[]a]", "empty class"},       {"[^]", "empty class"},
        {"[a-]", "letter expected"},   {"[", "letter expected"},
        {"[ab", "letter expected"},    {"[a-\\", "letter expected"},
        {"[ab-", "invalid range"},     {"[\\d-z]", "cannot use character classes in ranges"},
        {"[\\w-]", "cannot use character classes in ranges"},
    };
    for (const auto& c : cases) {
        const SQChar* error = nullptr;
        SQRex* rex = sqstd_rex_compile(c.pattern, &error);
        EXPECT_EQ(rex, nullptr) << c.pattern;
        EXPECT_STREQ(error ? error : "", c.error) << c.pattern;
        sqstd_rex_free(rex);
    }
}

TEST(StdlibRex, HugeExpansionIsRefusedNotBuilt)
{
    const SQChar* error = nullptr;
    // Nested counts multiply: 1000 * 1000 * 1000 is a billion copies of a, although each count
    // alone is accepted. The size therefore has to be checked during expansion, before memory is
    // spent on the copies.
    SQRex* rex = sqstd_rex_compile("((a{1000}){1000}){1000}", &error);
    EXPECT_EQ(rex, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, "pattern too large");
}

TEST(StdlibRex, SubExpressionsOfLastMatch)
{
    // The count is 4 for three groups, because index 0 is the whole match. In the text, "123"
    // covers 6 to 9, "Test" 10 to 14 and the semicolon 14 to 15, so the whole match runs from 6 to
    // 15.
    RexPtr rex = compile("(\\d+) ([a-zA-Z]+)(\\p)");
    ASSERT_TRUE(rex);
    const char* text = "stuff 123 Test;";
    // Null may be passed for both results when the range is not wanted. The groups are kept in the
    // expression itself, which is where sqstd_rex_getsubexp reads them afterwards, and they point
    // into text.
    ASSERT_TRUE(sqstd_rex_search(rex.get(), text, nullptr, nullptr));
    ASSERT_EQ(sqstd_rex_getsubexpcount(rex.get()), 4);
    const int expected[4][2] = {{6, 15}, {6, 9}, {10, 14}, {14, 15}};
    for (int i = 0; i < 4; ++i) {
        SQRexMatch m;
        ASSERT_TRUE(sqstd_rex_getsubexp(rex.get(), i, &m));
        EXPECT_EQ(m.begin - text, expected[i][0]) << i;
        EXPECT_EQ(m.len, expected[i][1] - expected[i][0]) << i;
    }
    SQRexMatch m;
    // Valid indexes run from 0 to the count minus one, so 4 and -1 are both refused.
    EXPECT_FALSE(sqstd_rex_getsubexp(rex.get(), 4, &m));
    EXPECT_FALSE(sqstd_rex_getsubexp(rex.get(), -1, &m));
}

TEST(StdlibRex, GroupOutsideTheMatchHasNoRange)
{
    // On "b" only the second alternative matches. Asking for group 1 still succeeds, since the
    // group exists in the pattern, and a null begin with length 0 marks that it took no part;
    // callers have to test begin before using it.
    RexPtr rex = compile("(a)|(b)");
    ASSERT_TRUE(rex);
    ASSERT_TRUE(sqstd_rex_search(rex.get(), "b", nullptr, nullptr));
    SQRexMatch first;
    SQRexMatch second;
    ASSERT_TRUE(sqstd_rex_getsubexp(rex.get(), 1, &first));
    ASSERT_TRUE(sqstd_rex_getsubexp(rex.get(), 2, &second));
    EXPECT_EQ(first.begin, nullptr);
    EXPECT_EQ(first.len, 0);
    ASSERT_NE(second.begin, nullptr);
    EXPECT_EQ(second.len, 1);
}

TEST(StdlibRex, SearchRangeStopsAtTheGivenEnd)
{
    RexPtr rex = compile("c$");
    ASSERT_TRUE(rex);
    const char* text = "abcabd";
    const SQChar* begin = nullptr;
    const SQChar* end = nullptr;
    // The range covers "abc", so $ has to hold at the end passed in, although the string itself
    // goes on. Over the whole text the only c is followed by an a, and the same pattern finds
    // nothing.
    ASSERT_TRUE(sqstd_rex_searchrange(rex.get(), text, text + 3, &begin, &end));
    EXPECT_EQ(begin - text, 2);
    EXPECT_FALSE(sqstd_rex_search(rex.get(), text, &begin, &end));
}

TEST(StdlibRex, LongTextIsSearchedToTheEnd)
{
    RexPtr rex = compile("x+y");
    ASSERT_TRUE(rex);
    // x+ has to run over 200000 characters before it meets the y. A matcher that used a stack
    // frame for each repetition would need as many frames here.
    std::string text(200000, 'x');
    text += 'y';
    const SQChar* begin = nullptr;
    const SQChar* end = nullptr;
    ASSERT_TRUE(sqstd_rex_search(rex.get(), text.c_str(), &begin, &end));
    EXPECT_EQ(begin - text.c_str(), 0);
    EXPECT_EQ(end - text.c_str(), static_cast<ptrdiff_t>(text.size()));
}

using StdlibRexScript = StdlibTest;

TEST_F(StdlibRexScript, CaptureSearchAndMatchFromScripts)
{
    // The SQ delimiter is needed because the script contains a parenthesis followed by a quote,
    // which would end a plain raw string. The @ string keeps the backslashes for the pattern. The
    // array from capture has the whole match in slot 0 and the groups after it.
    EXPECT_EQ(eval(R"SQ(
        local ex = regexp(@"(\d+) ([a-zA-Z]+)(\p)");
        local s = "stuff 123 Test;";
        foreach (i, val in ex.capture(s)) print(format("[%02d] %s\n", i, s.slice(val.begin, val.end)));
    )SQ"),
              "[00] 123 Test;\n[01] 123\n[02] Test\n[03] ;\n");
    // Offset 8 is the semicolon after Test, so the second search finds "more". Its begin and end
    // still count from the start of s, not from offset 8, or the slice would cut the wrong text. A
    // search without a match gives null.
    EXPECT_EQ(eval(R"SQ(
        local ex = regexp("[a-zA-Z]+");
        local s = "123 Test; more";
        local r = ex.search(s);
        print(s.slice(r.begin, r.end));
        r = ex.search(s, 8);
        print("|" + s.slice(r.begin, r.end));
        print("|" + (ex.search("123") == null));
        print("|" + ex.match("abc") + ex.match("ab1"));
        print("|" + typeof ex);
    )SQ"),
              "Test|more|true|truefalse|regexp");
    // A group that took no part appears in scripts as -1 for both begin and end; the b of "xb" is
    // at 1 to 2.
    EXPECT_EQ(eval(R"SQ(
        local r = regexp("(a)|(b)").capture("xb");
        print(r[1].begin + "," + r[1].end + " " + r[2].begin + "," + r[2].end);
    )SQ"),
              "-1,-1 1,2");
}

TEST_F(StdlibRexScript, BadPatternOrStartRaisesAnError)
{
    // The text from the pattern compiler becomes the script error. A start position is refused
    // when it lies past the end, as 4 is for three characters, or below zero.
    EXPECT_EQ(eval("regexp(\"(ab\");"), "ERROR: expected paren");
    EXPECT_EQ(eval("regexp(\"a\").search(\"abc\", 4);"), "ERROR: invalid starting position");
    EXPECT_EQ(eval("regexp(\"a\").capture(\"abc\", -1);"), "ERROR: invalid starting position");
}

} // namespace
