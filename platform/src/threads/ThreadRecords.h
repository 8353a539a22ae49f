// Full thread names by thread id, under their lock (Threads.cpp); the host keeps only 15 bytes of
// a name. Private to the platform: SetThreadName writes them, and the tests' reader
// (tests/support/platform) reads them back.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace platform {

extern std::mutex g_namesMutex;
std::map<uint32_t, std::string>& threadNames();

} // namespace platform
