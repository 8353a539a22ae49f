// Runs every script under conformance/ and compares what it prints with its .expected file.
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

}  // namespace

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
