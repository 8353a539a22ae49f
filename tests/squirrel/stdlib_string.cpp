// String library: format conversions and their errors, strip/lstrip/rstrip, split, and sqstd_format.
#include "stdlib_fixture.h"

#include <string>

namespace {

using StdlibStringTest = StdlibTest;

struct FormatCase {
    // Pasted between the parentheses of the call as it stands, so string arguments carry their own
    // quotes.
    const char* arguments; // script text of the format() arguments
    const char* expected;
};

// Numbers are converted to the kind the format asks for: %d prints 2.9 as 2 and %f prints 2 as
// 2.000000. %c takes a character code, surplus arguments are ignored, and -1 in hex has eight
// digits, so integers are formatted as 32-bit values.
const FormatCase kFormatCases[] = {
    {R"("%s %d 0x%02X", "this is a test :", 123, 10)", "this is a test : 123 0x0A"},
    {R"("plain")", "plain"},
    {R"("100%%")", "100%"},
    {R"("%5d|%-5d|%05d|%+d", 42, 42, 42, 42)", "   42|42   |00042|+42"},
    {R"("%i %o %u %x %X", -7, 8, 7, 255, 255)", "-7 10 7 ff FF"},
    {R"("%c%c", 72, 105)", "Hi"},
    {R"("%.2f %8.3f %e %g", 3.14159, 2.5, 1000.0, 0.0001)", "3.14    2.500 1.000000e+03 0.0001"},
    {R"("%d %f", 2.9, 2)", "2 2.000000"},
    {R"("[%10s][%-4s][%.2s]", "right", "ab", "xyz")", "[     right][ab  ][xy]"},
    {R"("%s", "")", ""},
    {R"("%d %d", 1, 2, 3)", "1 2"},
    {R"("%x", -1)", "ffffffff"},
};

TEST_F(StdlibStringTest, FormatFollowsPrintfConversions)
{
    for (const FormatCase& c : kFormatCases) {
        EXPECT_EQ(eval(std::string("print(format(") + c.arguments + "));"), c.expected) << c.arguments;
    }
}

TEST_F(StdlibStringTest, FormatLongStringIsNotTruncated)
{
    // The argument is 1000 * 10 characters long and the angle brackets add two, which makes 10002.
    // Printing the length keeps a failure message short.
    EXPECT_EQ(eval("local s = \"\"; for (local i = 0; i < 1000; i++) s += \"abcdefghij\"; "
                   "print(format(\"<%s>\", s).len());"),
              "10002");
}

TEST_F(StdlibStringTest, FormatErrors)
{
    // The messages are compared to the letter, including their spelling. A missing argument is
    // noticed before the conversion is looked at: "abc%" alone lacks a parameter, while the same
    // format with an argument is an invalid format. A width given as * is not supported.
    EXPECT_EQ(eval("format(\"%d %d\", 1);"), "ERROR: not enough paramters for the given format string");
    EXPECT_EQ(eval("format(\"%d\", \"x\");"), "ERROR: integer expected for the specified format");
    EXPECT_EQ(eval("format(\"%f\", null);"), "ERROR: float expected for the specified format");
    EXPECT_EQ(eval("format(\"%s\", 1);"), "ERROR: string expected for the specified format");
    EXPECT_EQ(eval("format(\"%*d\", 5, 1);"), "ERROR: invalid format");
    EXPECT_EQ(eval("format(\"%q\", 1);"), "ERROR: invalid format");
    EXPECT_EQ(eval("format(\"abc%\");"), "ERROR: not enough paramters for the given format string");
    EXPECT_EQ(eval("format(\"abc%\", 1);"), "ERROR: invalid format");
    EXPECT_EQ(eval("format(\"%1000d\", 1);"), "ERROR: width format too long");
    EXPECT_EQ(eval("format(\"%.1000f\", 1.0);"), "ERROR: precision format too long");
}

TEST_F(StdlibStringTest, StripVariants)
{
    // Tabs and line breaks count as white space, the blank between a and b stays, and a string of
    // blanks alone becomes empty.
    EXPECT_EQ(eval(R"(print("[" + strip(" \t a b \n") + "][" + lstrip("  a ") + "][" + rstrip("  a ") + "][" + strip("   ") + "]");)"),
              "[a b][a ][  a][]");
}

TEST_F(StdlibStringTest, SplitAtEverySeparator)
{
    // Each character of the second argument is a separator of its own; the argument is not
    // searched for as a whole.
    EXPECT_EQ(eval(R"(foreach (s in split("1.2-3;4/5", ".-/;")) print(s + ","); )"), "1,2,3,4,5,");
    // empty fields are dropped, as strtok drops them
    EXPECT_EQ(eval(R"(foreach (s in split(",a,,b,", ",")) print("<" + s + ">"); )"), "<a><b>");
    // The error is raised inside split, so nothing of the print call appears.
    EXPECT_EQ(eval(R"(local r = split("abc", ""); print(r.len() + r[0]); )"), "ERROR: empty separators string");
    EXPECT_EQ(eval(R"(print(split("", ",").len() + " " + split(",,", ",").len()); )"), "0 0");
}

TEST_F(StdlibStringTest, CFormatWritesToTheScratchBuffer)
{
    sq_pushstring(m_vm, "%s=%03d", -1);
    sq_pushstring(m_vm, "n", -1);
    sq_pushinteger(m_vm, 7);
    SQInteger length = 0;
    SQChar* out = nullptr;
    // The format must lie below its arguments. Three values were pushed, so the top minus 2 is the
    // index of the format string, and sqstd_format takes n and 7 from the slots above it.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_format(m_vm, sq_gettop(m_vm) - 2, &length, &out)));
    // The result lies in the VM's shared scratch buffer, so it is copied at once, with the
    // returned length.
    EXPECT_EQ(std::string(out, static_cast<size_t>(length)), "n=007");
    sq_pop(m_vm, 3);
}

} // namespace
