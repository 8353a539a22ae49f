// The global UI switch byte.
#include "core/dialog/GlobalUiSwitch.h"

#include <atomic>

namespace {
// Keeps one process-wide byte, initially 1, whose relaxed accesses are atomic but order no other
// memory.
std::atomic<uint8_t> g_globalUiSwitch{1};
}

uint8_t getGlobalUiSwitch() {
    return g_globalUiSwitch.load(std::memory_order_relaxed);
}

void setGlobalUiSwitch(uint8_t value) {
    g_globalUiSwitch.store(value, std::memory_order_relaxed);
}
