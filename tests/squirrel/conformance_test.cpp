// Runs every script under conformance/ and compares what it prints with its .expected file, then every
// table of cases (<area>.cases): each case is a script with the output it must print and the compile or
// runtime error it must stop with, if any.
#include "sqstdaux.h"
#include "sqstdblob.h"
#include "sqstdio.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include "sqstdsystem.h"
#include "squirrel.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string g_output;

void captureConformancePrint(HSQUIRRELVM, const SQChar* fmt, ...)
{
    char buf[8192];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    if (n > 0) g_output.append(buf, (size_t)std::min<int>(n, (int)sizeof(buf) - 1));
}

std::string readFile(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Runs one script with the standard libraries registered; returns everything it printed.
std::string runScript(const std::string& source, const std::string& name)
{
    g_output.clear();
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, captureConformancePrint);
    sq_pushroottable(v);
    sqstd_register_iolib(v);
    sqstd_register_bloblib(v);
    sqstd_register_mathlib(v);
    sqstd_register_systemlib(v);
    sqstd_register_stringlib(v);
    sqstd_seterrorhandlers(v);
    sq_pop(v, 1);
    if (SQ_SUCCEEDED(sq_compilebuffer(v, source.c_str(), (SQInteger)source.size(), name.c_str(), SQTrue))) {
        sq_pushroottable(v);
        sq_call(v, 1, SQFalse, SQTrue);
        sq_pop(v, 1);
    }
    sq_collectgarbage(v);
    sq_close(v);
    return g_output;
}

// Compiles and runs one case; returns what it printed (without a final newline), then "compile error:
// <text>" or "runtime error: <text>" on a line of its own when it stopped with an error.
std::string runCase(const std::string& source)
{
    g_output.clear();
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, captureConformancePrint);
    sq_pushroottable(v);
    sqstd_register_iolib(v);
    sqstd_register_bloblib(v);
    sqstd_register_mathlib(v);
    sqstd_register_systemlib(v);
    sqstd_register_stringlib(v);
    sq_pop(v, 1);
    std::string error;
    if (SQ_FAILED(sq_compilebuffer(v, source.c_str(), (SQInteger)source.size(), "case", SQFalse))) {
        error = "compile error: ";
    } else {
        sq_pushroottable(v);
        if (SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse))) error = "runtime error: ";
        sq_pop(v, 1);
    }
    std::string result = g_output;
    if (!result.empty() && result.back() == '\n') result.pop_back();
    if (!error.empty()) {
        sq_getlasterror(v);
        const SQChar* text = nullptr;
        if (sq_gettype(v, -1) != OT_STRING) sq_tostring(v, -1);
        sq_getstring(v, -1, &text);
        result += (result.empty() ? "" : "\n") + error + (text ? text : "");
    }
    sq_collectgarbage(v);
    sq_close(v);
    return result;
}

struct Case {
    std::string title;
    std::string script;
    std::string expected;
    int line = 0;
};

// A .cases file: "== title" starts a case, the script follows; "-> text" lines are the expected output
// (joined by newlines), "!! compile error: text" or "!! runtime error: text" the error it must end with.
// Lines starting with "#" outside a script are comments.
std::vector<Case> readCases(const std::filesystem::path& p)
{
    std::vector<Case> cases;
    std::ifstream f(p);
    std::string line;
    std::vector<std::string> out;
    std::string err;
    int n = 0;
    auto finish = [&]() {
        if (cases.empty()) return;
        std::string e;
        for (size_t i = 0; i < out.size(); i++) e += (i ? "\n" : "") + out[i];
        if (!err.empty()) e += (e.empty() ? "" : "\n") + err;
        cases.back().expected = e;
        out.clear();
        err.clear();
    };
    while (std::getline(f, line)) {
        n++;
        if (line.rfind("== ", 0) == 0) {
            finish();
            cases.push_back({line.substr(3), "", "", n});
        } else if (line.rfind("-> ", 0) == 0 || line == "->") {
            out.push_back(line.size() > 3 ? line.substr(3) : "");
        } else if (line.rfind("!! ", 0) == 0) {
            err = line.substr(3);
        } else if (!cases.empty() && out.empty() && err.empty()) {
            cases.back().script += line + "\n";
        }
    }
    finish();
    return cases;
}

}  // namespace

TEST(SquirrelConformance, EveryTableCaseEndsAsExpected)
{
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(SQ_CONFORMANCE_DIR))
        if (e.is_regular_file() && e.path().extension() == ".cases") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no case tables under " << SQ_CONFORMANCE_DIR;
    for (const auto& file : files) {
        std::string rel = std::filesystem::relative(file, SQ_CONFORMANCE_DIR).string();
        std::vector<Case> cases = readCases(file);
        EXPECT_FALSE(cases.empty()) << rel;
        for (const Case& c : cases)
            EXPECT_EQ(runCase(c.script), c.expected) << rel << ":" << c.line << " " << c.title;
    }
}

TEST(SquirrelConformance, EveryCasePrintsItsExpectedOutput)
{
    std::vector<std::filesystem::path> cases;
    for (const auto& e : std::filesystem::recursive_directory_iterator(SQ_CONFORMANCE_DIR))
        if (e.is_regular_file() && e.path().extension() == ".nut") cases.push_back(e.path());
    std::sort(cases.begin(), cases.end());
    ASSERT_GT(cases.size(), 20u) << "conformance cases missing under " << SQ_CONFORMANCE_DIR;
    for (const auto& nut : cases) {
        std::filesystem::path expectedPath = nut;
        expectedPath.replace_extension(".expected");
        SCOPED_TRACE(nut.string());
        ASSERT_TRUE(std::filesystem::exists(expectedPath)) << "no .expected for " << nut;
        std::string rel = std::filesystem::relative(nut, SQ_CONFORMANCE_DIR).string();
        EXPECT_EQ(runScript(readFile(nut), rel), readFile(expectedPath)) << "case " << rel;
    }
}
