// The registry of background units and the wait for all of them to rest.
#include "ambrix/core/BackgroundRest.h"

#include <atomic>
#include <mutex>

#include "platform/threads/Threads.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {

// Lets background units register an idle probe, and lets a caller wait until all of them rest.
// Units report each hand-over of work through a counter, which the wait compares around its sweep
// of the probes. The registry's mutex is held while probes run, so a probe must not add or remove
// probes itself.
struct ProbeSlot {
    BackgroundIdleProbe probe = nullptr;
    void* context = nullptr;
};

struct ProbeRegistry {
    std::mutex lock;
    ProbeSlot slots[kMaxBackgroundProbes];
    std::atomic<uint64_t> handOvers{0};
};

ProbeRegistry& registry() {
    static ProbeRegistry instance;
    return instance;
}

// One sweep over the units, under the registry's lock so none is removed while asked.
bool allUnitsIdle(ProbeRegistry& r) {
    std::lock_guard<std::mutex> guard(r.lock);
    for (const ProbeSlot& slot : r.slots)
        if (slot.probe != nullptr && !slot.probe(slot.context))
            return false;
    return true;
}

} // namespace

bool addBackgroundProbe(BackgroundIdleProbe probe, void* context) {
    if (probe == nullptr)
        return false;
    ProbeRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The first free slot is taken without a search for duplicates; removal clears every matching
    // slot.
    for (ProbeSlot& slot : r.slots) {
        if (slot.probe == nullptr) {
            slot = ProbeSlot{probe, context};
            return true;
        }
    }
    return false;
}

void removeBackgroundProbe(BackgroundIdleProbe probe, void* context) {
    ProbeRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (ProbeSlot& slot : r.slots)
        if (slot.probe == probe && slot.context == context)
            slot = ProbeSlot{};
}

void noteBackgroundWork() { registry().handOvers.fetch_add(1, std::memory_order_acq_rel); }

bool waitForBackgroundRest(uint32_t timeoutMs) {
    ProbeRegistry& r = registry();
    const int64_t frequency = vxgl::getTimerFrequency();
    const int64_t start = vxgl::getTimerCount();
    for (;;) {
        const uint64_t before = r.handOvers.load(std::memory_order_acquire);
        const bool idle = allUnitsIdle(r);
        // Work may pass from a unit not yet asked to one already found idle, so an idle sweep
        // counts only if the counter did not move meanwhile.
        if (idle && r.handOvers.load(std::memory_order_acquire) == before)
            return true;
        const int64_t elapsed = vxgl::getTimerCount() - start;
        // Ticks become milliseconds: 5000 ticks at 1000 per second give 5000. The check follows
        // the sweep, so a timeout of 0 still gets one try.
        if (frequency > 0 && elapsed * 1000 / frequency >= int64_t(timeoutMs))
            return false;
        // If only the counter spoiled the sweep, retry without a delay; a busy unit gets a
        // millisecond.
        platform::Sleep(idle ? 0 : 1);
    }
}

} // namespace ambrix
