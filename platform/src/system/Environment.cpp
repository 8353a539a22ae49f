// Environment variables through the C library.
#include "platform/system/Environment.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "EnvironmentRecords.h"
#include "platform/system/Debug.h"

namespace platform {

std::string GetEnvironmentVariableA(const char* name) {
    const char* value = name ? std::getenv(name) : nullptr;
    return value ? value : "";
}

std::mutex g_reportedLock;
size_t g_reportedCount = 0;

namespace {

// The variables already reported, by their names' literals: no allocation, so a report made
// while the framework's heaps serve operator new leaves nothing in them.
constexpr size_t kReportedCapacity = 32;
const char* g_reported[kReportedCapacity] = {};

} // namespace

void reportReplacedSetting(const char* name, const std::string& value, const std::string& expected,
                           const std::string& used) {
    {
        std::lock_guard guard(g_reportedLock);
        for (size_t i = 0; i < g_reportedCount; ++i)
            if (std::strcmp(g_reported[i], name) == 0)
                return;
        if (g_reportedCount < kReportedCapacity)
            g_reported[g_reportedCount++] = name;
    }
    noticeUser(std::string(name) + "=" + value + " is not " + expected + "; using " + used);
}

std::vector<uint64_t> presentListSetting(const char* name, const std::string& otherwise) {
    const std::string text = GetEnvironmentVariableA(name);
    std::vector<uint64_t> frames;
    const char* at = text.c_str();
    while (*at != 0) {
        char* end = nullptr;
        const unsigned long long value = std::strtoull(at, &end, 10);
        if (end == at || *at == '-' || value == 0 || (*end != ',' && *end != 0)) {
            reportReplacedSetting(name, text, "present numbers from 1, separated by commas", otherwise);
            return {};
        }
        frames.push_back(value);
        at = *end == ',' ? end + 1 : end;
    }
    std::sort(frames.begin(), frames.end());
    return frames;
}

} // namespace platform
