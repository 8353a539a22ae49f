// The runtime library's linear congruential generator: state * 214013 + 2531011, answering bits
// 16 to 30 of the new state.
#include "platform/Crt.h"

#include <atomic>

namespace platform {
namespace {

constexpr uint32_t kMultiplier = 214013u;
constexpr uint32_t kIncrement = 2531011u;
std::atomic<uint32_t> g_state{1};
std::atomic<RandSource> g_source{nullptr};

} // namespace

void srand(uint32_t seed) { g_state.store(seed); }

void setRandSource(RandSource source) { g_source.store(source); }

int rand() {
    if (RandSource source = g_source.load(std::memory_order_relaxed))
        return source() & kRandMax;
    uint32_t state = g_state.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state * kMultiplier + kIncrement;
    } while (!g_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return int((next >> 16) & kRandMax);
}

} // namespace platform
