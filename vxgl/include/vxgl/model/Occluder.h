// Occlusion quads of a field map: large flat four-cornered shapes (walls, building faces) that hide
// what lies behind them. The quads live in a fixed pool of slots threaded into a used and a free
// list; a file loads as one group, a quad added alone is a group of its own. Once per view
// updateView turns the quads in view into occlusion volumes (four side planes through the eye and
// the quad's edges, and the quad's own plane), sorted near to far with quads hidden by nearer ones
// dropped; isBoxOccluded then asks whether a box lies entirely inside one of them. Every change of
// the quads invalidates the volumes: until the next updateView nothing counts as occluded.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/collision/Frustum.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class IInputStream;
class IMemoryAllocator;
struct S_CAMERA;

// One slot of the pool. next and prev are distances in slots to the neighbours in the slot's list
// (0 ends the list, or marks the head for prev).
struct S_OCCLUDER_QUAD {
    CollVector corners[4];
    // The group the slot belongs to; -1 while the slot is free.
    int32_t group;
    uint8_t fromFile;
    uint8_t enabled;
    int32_t next;
    int32_t prev;
};

// The occlusion volume of one quad in view. A plane with a zero normal and d = FLT_MAX is the null
// plane: everything lies on its positive (hidden) side.
struct S_OCCLUDER_VOLUME {
    S_COLL_PLANE sidePlanes[4];
    // Faces away from the eye.
    S_COLL_PLANE quadPlane;
    const S_OCCLUDER_QUAD* source;
    // Smallest depth of the quad's corners beyond the near plane.
    float nearestDepth;
    // Corner indices, two bits each: u (bits 0-1), w (2-3), v (4-5), r (6-7). Side plane 0 runs
    // through corners u and v, 1 through w and r, 2 through u and w, 3 through v and r.
    uint8_t edgeCorners;
    uint8_t removed;
};

class COccluder : public CResource {
public:
    // File header words as read little-endian: the bytes "_QOV" and "0100".
    static constexpr uint32_t kMagic = 0x564F515Fu;
    static constexpr uint32_t kVersion = 0x30303130u;
    static constexpr uint32_t kHeaderBytes = 16;
    static constexpr uint32_t kQuadBytes = 64;
    // What a field map's occluder is made for.
    static constexpr int32_t kFieldCapacity = 1024;
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

    // One block from the allocator (null: the engine's) holds the object, its slots and its
    // volumes. Null when capacity is not positive or the allocation fails. The answer holds one
    // reference.
    static COccluder* create(int32_t capacity, IMemoryAllocator* allocator);
    void destroySelf() override;

    // Reads an occluder file as one group; answers the group id (the slot of its last quad), or -1
    // with the occluder as it was when the header is wrong, the count is 0 or does not fit, or a
    // record is cut short.
    int32_t load(IInputStream& stream);
    // A single quad as a group of its own (corners copied as given, w included); kNoSlot when full.
    uint32_t addQuad(const CollVector corners[4]);
    // Only for a quad added alone; the volumes stay valid when the corners do not change.
    bool updateQuad(uint32_t index, const CollVector corners[4]);
    // A quad added alone, by its index; null otherwise.
    const S_OCCLUDER_QUAD* findQuad(uint32_t index) const;
    // Both address a group by its head slot (a load's answer, or addQuad's); false for anything else.
    bool removeGroup(uint32_t index);
    bool setGroupEnabled(uint32_t index, bool enabled);
    void clear();

    // Rebuilds the volumes for the view unless the view and the quads are unchanged. Answers 1.
    int32_t updateView(const S_CAMERA& view);
    bool isBoxOccluded(const S_COLL_OBB& box) const;

    int32_t getCapacity() const { return m_capacity; }
    int32_t getUsedCount() const { return m_used; }
    int32_t getVolumeCount() const { return m_workCount; }
    bool isValid() const { return m_valid != 0; }
    const S_OCCLUDER_VOLUME& getVolume(int32_t i) const { return m_work[i]; }
    const S_OCCLUDER_QUAD& getSlot(int32_t i) const { return m_slots[i]; }
    // How many times updateView rebuilt the volumes (not counting the calls that found nothing
    // changed).
    uint32_t getRebuildCount() const { return m_rebuilds; }

private:
    COccluder(IMemoryAllocator* allocator, int32_t capacity, S_OCCLUDER_QUAD* slots, S_OCCLUDER_VOLUME* work);
    void resetSlots();
    int32_t takeSlot();
    // Answers the slot that followed it in the used list, or -1.
    int32_t freeSlot(int32_t index);
    bool isGroupHead(uint32_t index) const;
    void buildVolume(S_OCCLUDER_VOLUME& entry, const CollVector& eye) const;

    IMemoryAllocator* m_allocator;
    S_OCCLUDER_QUAD* m_slots;
    int32_t m_usedHead = -1;
    int32_t m_freeHead = -1;
    S_OCCLUDER_VOLUME* m_work;
    S_COLL_FRUSTUM m_frustum{};
    int32_t m_capacity;
    int32_t m_used = 0;
    int32_t m_workCount = 0;
    uint8_t m_valid = 0;
    uint32_t m_rebuilds = 0;
};

} // namespace vxgl
