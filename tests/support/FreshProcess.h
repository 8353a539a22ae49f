// Checks that must see the process as it starts, before any other test has run in it: a record
// a library fills once per process, a message it gives once per process, a step the process can
// take only once. They run in a new run of the test program (GoogleTest's "threadsafe" death-test
// style starts the program anew and runs only the current test, up to the checks), so they hold
// whatever order the tests run in and however often they are repeated. The new run prints the
// checks' failed expectations, and the test fails here with them.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace nerith_test {

// In the new run: the checks, their failed expectations printed, and the exit status 0 when none
// failed.
template <class Checks>
[[noreturn]] void runChecksAndExit(Checks& checks) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        checks();
    }
    int failed = 0;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& result = results.GetTestPartResult(i);
        if (!result.failed())
            continue;
        ++failed;
        std::fprintf(stderr, "%s:%d: %s\n", result.file_name() != nullptr ? result.file_name() : "?",
                     result.line_number(), result.message());
    }
    std::fflush(stderr);
    std::_Exit(failed == 0 ? 0 : 1);
}

template <class Checks>
void expectInAFreshProcess(Checks checks) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runChecksAndExit(checks), ::testing::ExitedWithCode(0), "")
        << "the checks failed in a fresh run of the program";
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace nerith_test
