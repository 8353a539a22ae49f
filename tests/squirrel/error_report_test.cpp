// How failures reach the one who runs a script: the place the compiler reports an error at, a script
// that exhausts the heap ending with an error it can catch, and sqrun run as a program on scripts that
// fail (its output, the closing line and its exit status).
#include "squirrel.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

// A named namespace: the test sources are compiled together in one unit.
namespace error_report {

std::string g_compileError;
SQInteger g_compileLine = 0;
SQInteger g_compileColumn = 0;

void recordCompileError(HSQUIRRELVM, const SQChar* desc, const SQChar*, SQInteger line, SQInteger column)
{
    g_compileError = desc;
    g_compileLine = line;
    g_compileColumn = column;
}

struct CompileCase {
    const char* source;
    SQInteger line;
    SQInteger column;
    const char* error;
};

// The position is where the reading stopped: on the first line the column before the next character
// read, on later lines its column; comments and strings that span lines keep counting the columns.
TEST(SquirrelCompileErrors, PositionIsWhereTheReadingStopped)
{
    const CompileCase cases[] = {
        {"break;", 1, 5, "'break' has to be in a loop block"},
        {"  break  ;", 1, 7, "'break' has to be in a loop block"},
        {"\nbreak;", 2, 6, "'break' has to be in a loop block"},
        {"local\n", 2, 1, "expected 'IDENTIFIER'"},
        {"\nlocal    1", 2, 11, "expected 'IDENTIFIER'"},
        {"local    \"abc\"", 1, 14, "expected 'IDENTIFIER'"},
        {"local a = 1    22222;", 1, 20, "end of statement expected (; or lf)"},
        {"print(\"\\q\");", 1, 8, "unrecognised escaper char"},
        {"local s = \"\\xZ\";", 1, 13, "hexadecimal number expected"},
        {"local s = \"abc\n", 1, 14, "newline in a constant"},
        {"local a = ..;", 1, 12, "invalid token '..'"},
        {"local a = 1.e;", 1, 13, "exponent expected"},
        {"local a = 0x1234567890123456789;", 1, 31, "too many digits for an Hex number"},
        {"/* abc\n", 2, 7, "missing \"*/\" in comment"},
        {"/* a\nb */ local 1", 2, 17, "expected 'IDENTIFIER'"},
        {"local s = @\"a\nb\nc\" 1", 3, 20, "end of statement expected (; or lf)"},
        {"function f(a = 1, ...) {}", 1, 21,
         "function with default parameters cannot have variable number of parameters"},
    };
    HSQUIRRELVM v = sq_open(256);
    sq_setcompilererrorhandler(v, recordCompileError);
    for (const CompileCase& c : cases) {
        g_compileError.clear();
        EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, c.source, (SQInteger)std::strlen(c.source), "case", SQTrue)))
            << c.source;
        EXPECT_EQ(g_compileError, c.error) << c.source;
        EXPECT_EQ(g_compileLine, c.line) << c.source;
        EXPECT_EQ(g_compileColumn, c.column) << c.source;
        sq_settop(v, 0);
    }
    sq_close(v);
}

// Allocation hooks with a budget: past it they return nothing, as a full heap does.
size_t g_budget = 0;
size_t g_live = 0;

SQUserPointer budgetAlloc(SQUnsignedInteger size)
{
    if (g_live + size > g_budget) return nullptr;
    g_live += size;
    return std::malloc(size);
}

SQUserPointer budgetRealloc(SQUserPointer p, SQUnsignedInteger oldSize, SQUnsignedInteger newSize)
{
    if (g_live - oldSize + newSize > g_budget) return nullptr;
    void* r = std::realloc(p, newSize);
    if (r) g_live = g_live - oldSize + newSize;
    return r;
}

void budgetFree(SQUserPointer p, SQUnsignedInteger size)
{
    g_live -= size;
    std::free(p);
}

// Runs source; returns the string it returns, or "ERROR: <message>" when it fails.
std::string runSource(HSQUIRRELVM v, const char* src)
{
    if (SQ_FAILED(sq_compilebuffer(v, src, (SQInteger)std::strlen(src), "grow", SQFalse))) return "compile error";
    sq_pushroottable(v);
    bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse));
    if (!ok) sq_getlasterror(v);
    const SQChar* text = nullptr;
    std::string result = SQ_SUCCEEDED(sq_getstring(v, -1, &text)) ? text : "no string";
    sq_settop(v, 0);
    return ok ? result : "ERROR: " + result;
}

TEST(SquirrelMemory, ExhaustedHeapIsAnErrorTheScriptCanCatch)
{
    g_budget = 8u << 20;
    g_live = 0;
    sq_setallocator(budgetAlloc, budgetRealloc, budgetFree);
    HSQUIRRELVM v = sq_open(256);
    // the table's slots and the distinct strings grow until an allocation is refused
    EXPECT_EQ(runSource(v, "local t = {}, i = 0, caught = null;\n"
                           "try { while (true) { t[i] <- \"s\" + i; i++; } } catch (e) caught = e;\n"
                           "t = null; return caught + \" \" + (i > 1000);"),
              "not enough memory true");

    // uncaught, it ends the call with that error, and the VM runs the next script as usual
    EXPECT_EQ(runSource(v, "local a = []; while (true) a.append(\"x\" + a.len());"), "ERROR: not enough memory");
    sq_collectgarbage(v);
    EXPECT_EQ(runSource(v, "return \"still \" + [1, 2, 3].len();"), "still 3");
    sq_close(v);
    sq_setallocator(nullptr, nullptr, nullptr);
    EXPECT_EQ(g_live, 0u) << "every block is given back";
}

// ------------------------------------------------------------ sqrun as a program
#ifdef SQRUN_TOOL

struct ToolRun {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

std::string readAll(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class SqrunTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("sqrun_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void write(const std::string& name, const std::string& text) { std::ofstream(m_dir / name) << text; }

    // Runs sqrun in the folder on a script named relative to it; `prefix` goes ahead of the command.
    ToolRun run(const std::string& script, const std::string& prefix = "")
    {
        std::string command = "cd '" + m_dir.string() + "' && " + prefix + "exec '" SQRUN_TOOL "' " + script +
                              " 2>stderr.txt </dev/null";
        ToolRun r;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return r;
        std::array<char, 4096> chunk;
        size_t got = 0;
        while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) r.out.append(chunk.data(), got);
        int raw = pclose(pipe);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.err = readAll(m_dir / "stderr.txt");
        return r;
    }

    std::filesystem::path m_dir;
};

TEST_F(SqrunTool, UncaughtErrorPrintsStackAndLocalsThenClosingLine)
{
    write("fail.nut",
          "print(\"before\\n\");\n"
          "function inner(p, ...) {\n"
          "  local x = 1.5;\n"
          "  { local gone = 2; }\n"
          "  foreach (v in [\"a\"]) {\n"
          "    local t = {}, s = \"text\", n = null;\n"
          "    return p < s;\n"
          "  }\n"
          "}\n"
          "function outer() {\n"
          "  local a = [1];\n"
          "  local r = inner(3, 4);\n"
          "  return r;\n"
          "}\n"
          "outer();\n");
    ToolRun r = run("fail.nut");
    EXPECT_EQ(r.out, "before\n"
                     "\n"
                     "AN ERROR HAS OCCURED [comparsion between '3' and 'text']\n"
                     "\n"
                     "CALLSTACK\n"
                     "*FUNCTION [inner()] fail.nut line [7]\n"
                     "*FUNCTION [outer()] fail.nut line [12]\n"
                     "*FUNCTION [main()] fail.nut line [15]\n"
                     "\n"
                     "LOCALS\n"
                     "[n] NULL\n"
                     "[s] \"text\"\n"
                     "[t] TABLE\n"
                     "[@ITERATOR@] 1\n"
                     "[v] \"a\"\n"
                     "[@INDEX@] 0\n"
                     "[x] 1.5\n"
                     "[p] 3\n"
                     "[this] TABLE\n"
                     "[a] ARRAY\n"
                     "[this] TABLE\n"
                     "[this] TABLE\n"
                     "Error [comparsion between '3' and 'text']\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1) << "a failed script is no success";
}

TEST_F(SqrunTool, DeepStackListsEveryFrameAndTheLocalsOfNine)
{
    write("deep.nut", "function f(n) { local a = n; if (n == 40) throw \"deep\"; return 1 + f(n + 1); }\nf(0);\n");
    ToolRun r = run("deep.nut");
    size_t frames = 0, locals = 0;
    for (size_t at = 0; (at = r.out.find("*FUNCTION [", at)) != std::string::npos; ++at) ++frames;
    for (size_t at = 0; (at = r.out.find("\n[a] ", at)) != std::string::npos; ++at) ++locals;
    EXPECT_EQ(frames, 42u);
    EXPECT_EQ(locals, 9u);
    EXPECT_NE(r.out.find("LOCALS\n[a] 40\n[n] 40\n[this] TABLE\n[a] 39\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 1);

    // recursion without end: the report still comes, though the stack is full when the handler runs
    write("endless.nut", "function f(n) { local a = n; return 1 + f(n + 1); }\nf(0);\n");
    ToolRun endless = run("endless.nut");
    EXPECT_EQ(endless.out.rfind("\nAN ERROR HAS OCCURED [stack overflow]\n\nCALLSTACK\n*FUNCTION [f()]", 0), 0u)
        << endless.out.substr(0, 200);
    EXPECT_NE(endless.out.find("[this] TABLE\nError [stack overflow]\n"), std::string::npos);
    EXPECT_EQ(endless.status, 1);
}

TEST_F(SqrunTool, CompileErrorThrownTableAndMissingFile)
{
    write("bad.nut", "local ok = 1;\n  local = 2;\n");
    write("table.nut", "throw { code = 1 };\n");
    write("fine.nut", "print(\"fine\\n\");\n");
    const std::string compileError = "bad.nut line = (2) column = (10) : error expected 'IDENTIFIER'\n"
                                     "Error [expected 'IDENTIFIER']\n";
    struct Case {
        const char* arguments;
        std::string out;
        int status;
    };
    const Case cases[] = {
        {"bad.nut", compileError, 1},
        {"-c bad.cnut bad.nut", compileError, 1},
        // a thrown value that is no string has no text to show, and no closing line
        {"table.nut",
         "\nAN ERROR HAS OCCURED [unknown]\n\nCALLSTACK\n*FUNCTION [main()] table.nut line [1]\n\nLOCALS\n[this] TABLE\n",
         1},
        {"missing.nut", "Error [cannot open the file]\n", 1},
        {"fine.nut", "fine\n", 0},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.arguments);
        EXPECT_EQ(r.out, c.out) << c.arguments;
        EXPECT_EQ(r.err, "") << c.arguments;
        EXPECT_EQ(r.status, c.status) << c.arguments;
    }
}

TEST_F(SqrunTool, ScriptThatExhaustsMemoryEndsWithAnError)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#endif
#endif
    write("grow.nut", "local t = {}, i = 0;\nwhile (true) { t[i] <- array(100, i); i++; }\n");
    ToolRun r = run("grow.nut", "ulimit -v 262144 && ");
    EXPECT_NE(r.out.find("AN ERROR HAS OCCURED [not enough memory]\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nError [not enough memory]\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
}
#endif  // SQRUN_TOOL

}  // namespace error_report
