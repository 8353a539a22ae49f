// The runtime library's linear congruential generator: state * 214013 + 2531011, answering bits
// 16 to 30 of the new state.
#include "platform/system/Crt.h"

#include <atomic>

namespace platform {
namespace {

constexpr uint32_t kMultiplier = 214013u;
constexpr uint32_t kIncrement = 2531011u;
std::atomic<uint32_t> g_state{1};
std::atomic<uint32_t> g_seed{1};
std::atomic<bool> g_seedLocked{false};
std::atomic<uint32_t> g_lockedSeed{1};
std::atomic<RandSource> g_randSource{nullptr};
thread_local uint32_t* t_scopedState = nullptr;

} // namespace

void srand(uint32_t seed) {
    if (g_seedLocked.load())
        seed = g_lockedSeed.load();
    g_seed.store(seed);
    g_state.store(seed);
}

void lockSeed(uint32_t seed) {
    g_lockedSeed.store(seed);
    g_seedLocked.store(true);
    srand(seed);
}

void unlockSeed() { g_seedLocked.store(false); }

bool seedLocked() { return g_seedLocked.load(); }

uint32_t getSeed() { return g_seed.load(); }

ThreadRandScope::ThreadRandScope(uint32_t& state) : m_previous(t_scopedState) { t_scopedState = &state; }

ThreadRandScope::~ThreadRandScope() { t_scopedState = m_previous; }

void setRandSource(RandSource source) { g_randSource.store(source); }

int rand() {
    if (RandSource source = g_randSource.load(std::memory_order_relaxed))
        return source() & kRandMax;
    if (uint32_t* scoped = t_scopedState) {
        *scoped = *scoped * kMultiplier + kIncrement;
        return int((*scoped >> 16) & kRandMax);
    }
    uint32_t state = g_state.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state * kMultiplier + kIncrement;
    } while (!g_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return int((next >> 16) & kRandMax);
}

} // namespace platform
