// The field's fixed table of 128 path trackers, one for each NPC that walks by path. NPC brains
// take one when bound and give it back when they end; the set steps the path engine's request
// queue every frame and deletes a given-back tracker only once no request of it is pending.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace ambrix {
class AXPathTracker;
class FieldPathMap;
} // namespace ambrix
class FMICharacter;
class TrackingBase;

class FMPathTrackerSet {
public:
    static constexpr int32_t kSlotCount = 128;
    static constexpr int32_t kKindNormal = 0;
    // Engine work per wait while clearing.
    static constexpr float kClearBudgetSeconds = 0.01f;

    FMPathTrackerSet() = default;
    ~FMPathTrackerSet();
    FMPathTrackerSet(const FMPathTrackerSet&) = delete;
    FMPathTrackerSet& operator=(const FMPathTrackerSet&) = delete;

    // Clears the trackers of the previous map, then works on this one.
    void bind(ambrix::FieldPathMap* map);
    // Deletes every tracker, stepping the engine until each has no request pending.
    void clear();
    // Steps the engine for up to budget seconds, then deletes the released trackers that wait
    // for nothing.
    void update(float budget);
    // A tracker of kind 0 in the lowest free slot; null when the set is full, unbound or the
    // kind is unknown.
    TrackingBase* add(int32_t kind, FMICharacter* character, bool obstacleAware);
    // Marks the tracker whose path tracker this is for deletion at a later update.
    void remove(ambrix::AXPathTracker* pathTracker);

    ambrix::FieldPathMap* getMap() const { return m_map; }
    TrackingBase* getSlot(int32_t index) const;

private:
    void deleteSlot(int32_t index);

    ambrix::FieldPathMap* m_map = nullptr;
    std::array<TrackingBase*, kSlotCount> m_slots{};
    // NPC brains add and remove from the field's workers while the path-finder job updates.
    std::recursive_mutex m_lock;
};
