// The field's path-tracker set.
#include "field/movement/FMPathTrackerSet.h"

#include "ambrix/field/FieldPathMap.h"
#include "ambrix/memory/Memory.h"
#include "field/movement/TrackingNormal.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

const vxgl::S_ALLOC_TAG kTrackerTag{vxgl::ALLOC_CATEGORY_OBJECT, 0, nullptr};

// add creates trackers on this heap and deleteSlot destroys them on it; the two must keep using
// the same one.
vxgl::IMemoryAllocator* userHeap() {
    return getHeapByKind(ambrix::HEAP_KIND_USER);
}

} // namespace

FMPathTrackerSet::~FMPathTrackerSet() {
    // This has to run while m_map is still set, since clear does nothing without a map.
    clear();
    m_slots.fill(nullptr);
    m_map = nullptr;
}

void FMPathTrackerSet::bind(ambrix::FieldPathMap* map) {
    Guard guard(m_lock);
    // The old map must still be in m_map here, because clear drives that map to finish the old
    // trackers' requests. clear takes the lock a second time, which the recursive mutex allows.
    clear();
    m_map = map;
}

// Takes no lock and checks no range: the caller holds m_lock and passes an index from 0 to
// kSlotCount - 1.
void FMPathTrackerSet::deleteSlot(int32_t index) {
    destroyObject(m_slots[size_t(index)], userHeap());
    m_slots[size_t(index)] = nullptr;
}

void FMPathTrackerSet::clear() {
    Guard guard(m_lock);
    if (m_map == nullptr)
        return;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        TrackingBase* tracker = m_slots[size_t(i)];
        if (tracker == nullptr)
            continue;
        // A map whose engine is gone can finish nothing; the tracker then drops its request itself.
        while (!tracker->getPathTracker().isFinished() && m_map->getPathEngine() != nullptr)
            m_map->update(kClearBudgetSeconds);
        deleteSlot(i);
    }
}

void FMPathTrackerSet::update(float budget) {
    Guard guard(m_lock);
    if (m_map == nullptr)
        return;
    // The map runs first, so a request that finishes in this step can free its slot in the same
    // call.
    m_map->update(budget);
    for (int32_t i = 0; i < kSlotCount; ++i) {
        TrackingBase* tracker = m_slots[size_t(i)];
        if (tracker != nullptr && tracker->getPathTracker().isReleaseRequested() &&
            tracker->getPathTracker().isFinished())
            deleteSlot(i);
    }
}

// Fills the lowest free slot. The result is null for another kind, without a map, when creation
// fails or when all slots are taken.
TrackingBase* FMPathTrackerSet::add(int32_t kind, FMICharacter* character, bool obstacleAware) {
    Guard guard(m_lock);
    if (kind != kKindNormal || m_map == nullptr)
        return nullptr;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (m_slots[size_t(i)] != nullptr)
            continue;
        TrackingNormal* tracker =
            createObject<TrackingNormal>(userHeap(), kTrackerTag, m_map, character, obstacleAware);
        if (tracker == nullptr)
            return nullptr;
        // remove finds its way back to the slot through this index.
        tracker->getPathTracker().setSlotIndex(i);
        m_slots[size_t(i)] = tracker;
        return tracker;
    }
    return nullptr;
}

void FMPathTrackerSet::remove(ambrix::AXPathTracker* pathTracker) {
    Guard guard(m_lock);
    if (pathTracker == nullptr)
        return;
    const int32_t index = pathTracker->getSlotIndex();
    if (index < 0 || index >= kSlotCount)
        return;
    // The slot may hold a different tracker by now, so the address is compared as well as the
    // index. A match is only marked; update deletes it once its request has finished.
    TrackingBase* tracker = m_slots[size_t(index)];
    if (tracker != nullptr && &tracker->getPathTracker() == pathTracker)
        pathTracker->requestRelease();
}

TrackingBase* FMPathTrackerSet::getSlot(int32_t index) const {
    return index >= 0 && index < kSlotCount ? m_slots[size_t(index)] : nullptr;
}
