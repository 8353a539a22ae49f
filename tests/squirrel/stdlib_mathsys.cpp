// Math and system libraries: function results and argument order, the random source and its hook,
// the constants, date decomposition, and the functions deliberately left out of the system library.
#include "stdlib_fixture.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using StdlibMathTest = StdlibTest;

// A row passes when the script prints exactly the expected text, so a result of the wrong type
// shows up as well as a wrong value: abs(-3.7) has to print 3, not 3.0 or 3.7.
struct MathCase {
    const char* expression;
    const char* expected; // printed with format("%.4f") for floats, plain for integers
};

// The two-argument rows pin the argument order: pow(2, 10) gives 1024, while swapped arguments
// would give 100. The typeof rows pin result types, since floor(2) must stay a float for an
// integer argument and abs(-3.7) must become an integer. PI and RAND_MAX are read by name, so
// these rows also fail if the constants are not registered.
const MathCase kMathCases[] = {
    {"format(\"%.4f\", sqrt(16))", "4.0000"},
    {"format(\"%.4f\", sin(PI / 2))", "1.0000"},
    {"format(\"%.4f\", cos(0))", "1.0000"},
    {"format(\"%.4f\", tan(PI / 4))", "1.0000"},
    {"format(\"%.4f\", asin(1))", "1.5708"},
    {"format(\"%.4f\", acos(1))", "0.0000"},
    {"format(\"%.4f\", atan(1))", "0.7854"},
    // C runtime order: atan2(a, b) is the arctangent of a / b.
    {"format(\"%.4f\", atan2(1, 0))", "1.5708"},
    {"format(\"%.4f\", atan2(0, 1))", "0.0000"},
    {"format(\"%.4f\", pow(2, 10))", "1024.0000"},
    {"format(\"%.4f\", exp(0))", "1.0000"},
    {"format(\"%.4f\", log(1))", "0.0000"},
    {"format(\"%.4f\", log10(1000))", "3.0000"},
    {"format(\"%.4f\", floor(-1.5))", "-2.0000"},
    {"format(\"%.4f\", ceil(-1.5))", "-1.0000"},
    {"format(\"%.4f\", fabs(-3))", "3.0000"},
    {"abs(-5)", "5"},
    {"abs(-3.7)", "3"},
    {"typeof abs(-3.7)", "integer"},
    {"typeof floor(2)", "float"},
    {"RAND_MAX", "32767"},
    {"format(\"%.5f\", PI)", "3.14159"},
};

TEST_F(StdlibMathTest, FunctionsAndConstants)
{
    // The expression is pasted into a print call, so the row abs(-5) runs as print(abs(-5));.
    // EXPECT_EQ lets the loop go on after a failing row, and the streamed expression tells which
    // row it was.
    for (const MathCase& c : kMathCases) {
        EXPECT_EQ(eval(std::string("print(") + c.expression + ");"), c.expected) << c.expression;
    }
    // rfind with position 0 can match at index 0 only, which makes it a prefix test: 0 when the
    // text starts with the error mark, npos otherwise. The wording after the mark is left open.
    EXPECT_EQ(eval("sqrt(\"x\");").rfind("ERROR: ", 0), 0u);
    EXPECT_EQ(eval("pow(1);").rfind("ERROR: ", 0), 0u);
}

TEST_F(StdlibMathTest, RandStaysInRangeAndRepeatsForASeed)
{
    // One flag gathers both checks. The first loop draws 1000 numbers, each of which must lie from
    // 0 to RAND_MAX inclusive, and keeps the first five; after the same seed is set again, the
    // next five draws must equal those. Without the second srand the sequence would simply carry
    // on.
    EXPECT_EQ(eval(R"(
        srand(1234);
        local first = [];
        local ok = true;
        for (local i = 0; i < 1000; i++) { local r = rand(); if (r < 0 || r > RAND_MAX) ok = false; if (i < 5) first.push(r); }
        srand(1234);
        for (local i = 0; i < 5; i++) if (rand() != first[i]) ok = false;
        print(ok);
    )"),
              "true");
}

// acos and asin are the single-precision routines: the argument is rounded to a float and the
// answer is the float one, so scripts and native code that calls floatAcos/floatAsin agree to the bit.
TEST_F(StdlibMathTest, ArcCosineAndSineAreSinglePrecisionAtTheBoundaries)
{
    // The arguments stay text so that the script and strtof start from the same spelling. The last
    // one rounds to the first float below -1, about -1.00000012, so it is outside the domain even
    // after rounding.
    const char* const kArguments[] = {"-1.0", "-0.5", "0.0", "0.3", "0.5", "1.0", "1.5", "-1.0000001"};
    // Seventeen significant digits tell any two finite doubles apart, and a float widens to double
    // exactly, so equal text means equal values. Comparing text also covers the out-of-range
    // arguments, where the result is NaN and a numeric comparison would fail against itself.
    const auto formatted = [](double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", value);
        return std::string(text);
    };
    for (const char* argument : kArguments) {
        const float x = std::strtof(argument, nullptr);
        EXPECT_EQ(eval(std::string("print(format(\"%.17g\", acos(") + argument + ")));"),
                  formatted(floatAcos(x)))
            << argument;
        EXPECT_EQ(eval(std::string("print(format(\"%.17g\", asin(") + argument + ")));"),
                  formatted(floatAsin(x)))
            << argument;
    }
    // These are exact comparisons without a tolerance; the literals are the floats nearest to pi
    // and to half of pi, with their sign.
    EXPECT_EQ(floatAcos(1.0f), 0.0f);
    EXPECT_EQ(floatAcos(-1.0f), 3.14159274f);
    EXPECT_EQ(floatAsin(1.0f), 1.57079637f);
    EXPECT_EQ(floatAsin(-1.0f), -1.57079637f);
    // NaN is unequal to everything, itself included, so it has to be asked for with isnan.
    EXPECT_TRUE(std::isnan(floatAcos(1.5f)));
    EXPECT_TRUE(std::isnan(floatAsin(-1.0000001f)));
    // Six times the arc sine of one half is the single-precision pi, not the double one.
    EXPECT_EQ(6.0f * floatAsin(0.5f), 3.14159274f);
    // Shows that the formatted digits can separate the single-precision answer from the double one
    // for 0.3; with a coarser format the loop above would accept either.
    EXPECT_NE(eval("print(format(\"%.17g\", acos(0.3)));"), formatted(std::acos(0.3)));
}

// The hook takes plain function pointers and fixedRand gets no argument, so the value to return
// and the seed received have to travel through globals. A test must set the value before it runs a
// script that calls rand().
SQInteger g_fixedRandValue = 0;
SQUnsignedInteger g_lastSeed = 0;
SQInteger fixedRand() { return g_fixedRandValue; }
void recordSeed(SQUnsignedInteger seed) { g_lastSeed = seed; }

TEST_F(StdlibMathTest, RandomSourceCanBeReplaced)
{
    g_fixedRandValue = 321;
    // The call names no VM, so the replacement is not bound to this fixture's m_vm and has to be
    // undone before the test ends.
    sqstd_setrandfuncs(fixedRand, recordSeed);
    // srand(77) ends up in recordSeed and rand() in fixedRand; the fixed value comes back whatever
    // the seed was.
    EXPECT_EQ(eval("srand(77); print(rand());"), "321");
    EXPECT_EQ(g_lastSeed, 77u);
    // Null pointers bring the library's own source back, which the next check observes through a
    // result other than 321.
    sqstd_setrandfuncs(nullptr, nullptr);
    EXPECT_NE(eval("print(rand());"), "321");
}

using StdlibSystemTest = StdlibTest;

// The expected text shows how the fields count. Months start at 0, so March prints as 2, while
// days of the month start at 1. Weekdays start at Sunday as 0, so Thursday is 4. The day of the
// year starts at 0: 68256000 seconds are 790 days, that is 365 + 365 + 60, and the 60 are January
// and February of a leap year, giving y60. The remaining 3723 seconds are 1 h 2 min 3 s.
TEST_F(StdlibSystemTest, DateSplitsAGivenTime)
{
    // 0 is Thursday 1 January 1970; 68256000 + 3723 is 1972-03-01 01:02:03 (a leap year), UTC.
    EXPECT_EQ(eval(R"(
        local d = date(0, 'u');
        print(d.year + "-" + d.month + "-" + d.day + " " + d.hour + ":" + d.min + ":" + d.sec + " w" + d.wday + " y" + d.yday + "|");
        d = date(68256000 + 3723, 'u');
        print(d.year + "-" + d.month + "-" + d.day + " " + d.hour + ":" + d.min + ":" + d.sec + " w" + d.wday + " y" + d.yday);
    )"),
              "1970-0-1 0:0:0 w4 y0|1972-2-1 1:2:3 w3 y60");
    // An unknown format letter raises an error instead of falling back to one of the known time
    // bases.
    EXPECT_EQ(eval("date(0, 'x');"), "ERROR: invalid format");
}

TEST_F(StdlibSystemTest, ClockTimeAndCurrentDate)
{
    // These values change from run to run, so only their types and lower bounds are checked.
    // time() must exceed 1000000000, which was reached in September 2001, so a count that starts
    // at process start would fail.
    EXPECT_EQ(eval(R"(
        local c = clock();
        local t = time();
        local d = date();
        print(typeof c + " " + (c >= 0) + " " + typeof t + " " + (t > 1000000000) + " " + (d.year >= 2024));
    )"),
              "float true integer true true");
}

TEST_F(StdlibSystemTest, EnvironmentCommandsAndFileRemovalAreNotOffered)
{
    // The in operator answers whether a slot exists without reading it; reading a missing slot
    // would raise an error and end the script.
    EXPECT_EQ(eval(R"(
        local root = getroottable();
        print(("getenv" in root) + " " + ("system" in root) + " " + ("remove" in root) + " " + ("rename" in root));
    )"),
              "false false false false");
}

// An embedder that allows the host functions gets getenv, remove and rename in the libraries it
// registers from then on; system stays out.
TEST_F(StdlibSystemTest, HostFunctionsOnlyWhenTheEmbedderAllowsThem)
{
    namespace fs = std::filesystem;
    // The test seed and the address of the fixture object go into the folder name to keep it apart
    // from folders of other runs.
    fs::path dir = fs::temp_directory_path() / ("sq_system_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(dir);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the script renames it.
    std::ofstream(dir / "a.txt") << "x";
    // The switch is read at registration, so it has to be on before sqstd_register_systemlib.
    // Turning it off afterwards leaves the functions just registered usable, as the script calls
    // below show.
    sqstd_setsystemaccess(SQTrue);
    // Registration adds its functions to the table on top of the stack, so the root table is
    // pushed first and popped afterwards to leave the stack as it was.
    sq_pushroottable(m_vm);
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_register_systemlib(m_vm)));
    sq_poptop(m_vm);
    sqstd_setsystemaccess(SQFalse);
    std::string a = (dir / "a.txt").string(), b = (dir / "b.txt").string();
    const char* path = std::getenv("PATH");
    // The comparison happens inside the script. With PATH set to /bin the first part becomes
    // getenv("PATH") == "/bin"; with PATH unset it compares with null. A variable that does not
    // exist gives null, which prints as the word null.
    EXPECT_EQ(eval("print((getenv(\"PATH\") == " + std::string(path ? "\"" + std::string(path) + "\"" : "null") +
                   ") + \" \" + getenv(\"SQ_SURELY_UNSET_VARIABLE\") + \" \" + (\"system\" in getroottable()));"),
              "true null false");
    // The printed word proves that the call returned without raising an error; the two checks on
    // the file system prove that the file really moved.
    EXPECT_EQ(eval("rename(\"" + a + "\", \"" + b + "\"); print(\"renamed\");"), "renamed");
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_EQ(eval("remove(\"" + b + "\"); print(\"removed\");"), "removed");
    EXPECT_FALSE(fs::exists(b));
    // Both names are gone by now, so removing b again and renaming it back must each fail, and the
    // failure reaches the script as an error rather than as a return code.
    EXPECT_EQ(eval("remove(\"" + b + "\");"), "ERROR: remove() failed");
    EXPECT_EQ(eval("rename(\"" + b + "\", \"" + a + "\");"), "ERROR: rename() failed");
    // The file is made anew because the rename above moved it away; without it the later exists
    // check could not show that it survived.
    std::ofstream(a) << "x";
    // The doubled backslash hands the escape to the script compiler, which puts the zero byte into
    // the script string. A C file call would stop reading there and see the path of a.txt, the
    // file that must still exist afterwards.
    EXPECT_EQ(eval("remove(\"" + a + "\\x00.tmp\");"), "ERROR: invalid path") << "a zero byte cannot cut a path short";
    EXPECT_TRUE(fs::exists(a));
    fs::remove_all(dir);
}

using StdlibAuxTest = StdlibTest;

TEST_F(StdlibAuxTest, RuntimeErrorReportsMessageAndCallStack)
{
    ASSERT_FALSE(run("function inner(x) { local y = x * 2; throw \"boom\"; }\nfunction outer() { inner(5); }\nouter();"));
    EXPECT_NE(m_output.find("AN ERROR HAS OCCURED [boom]"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find("CALLSTACK"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find("*FUNCTION [inner()] test line [1]"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find("*FUNCTION [outer()] test line [2]"), std::string::npos) << m_output;
    // x is the argument 5 and y is 5 * 2, so the report has to show the values of the failing call
    // and not just the names.
    EXPECT_NE(m_output.find("[x] 5"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find("[y] 10"), std::string::npos) << m_output;
}

TEST_F(StdlibAuxTest, CompileErrorReportsSourceLineAndColumn)
{
    // The second line lacks a name after local, so compilation fails there and the valid first
    // line is not run either.
    EXPECT_FALSE(run("local a = 1;\nlocal = 2;"));
    EXPECT_NE(m_output.find("test line = (2)"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find(": error "), std::string::npos) << m_output;
}

TEST_F(StdlibAuxTest, NothingIsPrintedWithoutAPrintFunction)
{
    // The print function is removed before the buffer is cleared, so whatever the buffer holds at
    // the end was written by the failing script. The run must still report failure, just without
    // text.
    sq_setprintfunc(m_vm, nullptr);
    m_output.clear();
    EXPECT_FALSE(run("throw \"quiet\";"));
    EXPECT_TRUE(m_output.empty());
}

} // namespace
