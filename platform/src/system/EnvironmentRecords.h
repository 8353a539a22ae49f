// How many replaced settings were reported so far, under its lock (Environment.cpp): a variable is
// reported once. Private to the platform: the report counts up, and the tests' reset
// (tests/support/platform) sets it back so each fixture sees its own reports.
#pragma once

#include <cstddef>
#include <mutex>

namespace platform {

extern std::mutex g_reportedLock;
extern size_t g_reportedCount;

} // namespace platform
