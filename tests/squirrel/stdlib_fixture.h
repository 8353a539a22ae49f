// Test fixture for the standard libraries: a VM with every library registered on the root table, the
// standard error handlers installed and printing captured into a string.
#pragma once

#include "squirrel.h"
#include "sqstdaux.h"
#include "sqstdblob.h"
#include "sqstdio.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include "sqstdsystem.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

class StdlibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_output = &m_output;
        m_vm = sq_open(1024);
        ASSERT_NE(m_vm, nullptr);
        sq_setprintfunc(m_vm, capturePrint);
        sq_pushroottable(m_vm);
        ASSERT_TRUE(SQ_SUCCEEDED(sqstd_register_iolib(m_vm)));
        ASSERT_TRUE(SQ_SUCCEEDED(sqstd_register_bloblib(m_vm)));
        ASSERT_TRUE(SQ_SUCCEEDED(sqstd_register_mathlib(m_vm)));
        ASSERT_TRUE(SQ_SUCCEEDED(sqstd_register_systemlib(m_vm)));
        ASSERT_TRUE(SQ_SUCCEEDED(sqstd_register_stringlib(m_vm)));
        sqstd_seterrorhandlers(m_vm);
        sq_poptop(m_vm);
        m_baseTop = sq_gettop(m_vm);
    }

    void TearDown() override
    {
        if (m_vm) {
            EXPECT_EQ(sq_gettop(m_vm), m_baseTop) << "stack left unbalanced";
            sq_close(m_vm);
        }
        sqstd_setfilehooks(nullptr);
        sqstd_setfilewriteaccess(SQFalse);
        sqstd_setrandfuncs(nullptr, nullptr);
        s_output = nullptr;
    }

    // Compiles and runs source with the root table as 'this'; true when both succeed.
    bool run(const std::string& source)
    {
        SQInteger top = sq_gettop(m_vm);
        if (SQ_FAILED(sq_compilebuffer(m_vm, source.c_str(), static_cast<SQInteger>(source.size()), "test", SQTrue))) {
            return false;
        }
        sq_pushroottable(m_vm);
        bool ok = SQ_SUCCEEDED(sq_call(m_vm, 1, SQFalse, SQTrue));
        sq_settop(m_vm, top);
        return ok;
    }

    // Runs source that prints one result; returns what it printed, or "ERROR: <message>".
    std::string eval(const std::string& source)
    {
        m_output.clear();
        if (!run(source)) {
            return "ERROR: " + lastError();
        }
        return m_output;
    }

    std::string lastError()
    {
        sq_getlasterror(m_vm);
        std::string text;
        const SQChar* s = nullptr;
        if (SQ_SUCCEEDED(sq_getstring(m_vm, -1, &s)) && s) {
            text = s;
        }
        sq_poptop(m_vm);
        return text;
    }

    static void capturePrint(HSQUIRRELVM, const SQChar* format, ...)
    {
        char buffer[4096];
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        if (s_output && n > 0) {
            s_output->append(buffer, static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1);
        }
    }

    HSQUIRRELVM m_vm = nullptr;
    SQInteger m_baseTop = 0;
    std::string m_output;
    static inline std::string* s_output = nullptr;
};
