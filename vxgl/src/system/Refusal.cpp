// The reason a file reader on this thread last refused its input.
#include "vxgl/system/Refusal.h"

#include <cstdint>
#include <mutex>

namespace vxgl {

namespace {
// Readers run on the loader threads and the game thread at once: each keeps its own reason.
thread_local std::string t_reason;

// The keys named so far, as 64-bit hashes in a fixed table (FNV-1a; 0 marks a free slot).
constexpr size_t kSaidCapacity = 512;
std::mutex g_saidLock;
uint64_t g_said[kSaidCapacity] = {};
size_t g_saidCount = 0;

uint64_t hashKey(const std::string& key) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : key)
        hash = (hash ^ uint8_t(c)) * 0x100000001B3ull;
    return hash != 0 ? hash : 1;
}
} // namespace

bool isFirstRefusalOf(const std::string& key) {
    const uint64_t hash = hashKey(key);
    std::lock_guard guard(g_saidLock);
    for (size_t i = 0; i < g_saidCount; ++i)
        if (g_said[i] == hash)
            return false;
    if (g_saidCount < kSaidCapacity)
        g_said[g_saidCount++] = hash;
    return true;
}

void noteRefusal(const char* reason) {
    if (t_reason.empty() && reason != nullptr)
        t_reason = reason;
}

void noteRefusal(const std::string& reason) {
    if (t_reason.empty())
        t_reason = reason;
}

std::string takeRefusal() {
    std::string reason;
    reason.swap(t_reason);
    return reason;
}

} // namespace vxgl
