// The display list a terrain cull fills: the chunks to draw in front-to-back order, each with its
// distance range along the view direction in the ground plane, and the view it was culled for.
// Lists are sized once (the terrain's leaf count) and never grow: entries past the capacity are
// dropped.
#pragma once

#include <cstdint>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

struct S_TERRAIN_CHUNK;
struct S_TERRAIN_NODE;

struct S_TERRAIN_LIST_ENTRY {
    const S_TERRAIN_NODE* node;
    const S_TERRAIN_CHUNK* chunk;
    float nearDistance;
    float farDistance;
};
static_assert(sizeof(S_TERRAIN_LIST_ENTRY) == 24);

// A world-space oriented box: three half-axis vectors and a center.
struct S_TERRAIN_BOX {
    Vector4 axes[3];
    Vector4 center;
};

// The test of the filtered culls: a node's box in, a bit mask out (0 rejects the node); told of
// every leaf added.
class ITerrainCullFilter {
public:
    virtual ~ITerrainCullFilter() = default;
    virtual uint32_t test(const S_TERRAIN_BOX& box) = 0;
    virtual void leafAdded(const S_TERRAIN_NODE* node) {}
};

// Where collectBoxes puts the boxes of a list's entries.
struct S_TERRAIN_BOX_COLLECTOR {
    S_TERRAIN_BOX* boxes;
    uint32_t capacity;
    uint32_t count;
};

class CTerrainDisplayList final : public CResource {
public:
    static constexpr float kDefaultMorphRatio = 2.0f / 3.0f;
    // Flag: the world matrix is not the identity.
    static constexpr uint32_t kWorldTransformed = 0x1;

    void destroySelf() override;

    void clear() { m_count = 0; }
    void setMorphRatio(float ratio) { m_ratio = ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio); }
    float getMorphRatio() const { return m_ratio; }
    uint32_t getCapacity() const { return m_capacity; }
    uint32_t getCount() const { return m_count; }
    uint32_t getQuadrant() const { return m_quadrant; }
    float getRootThreshold() const { return m_rootThreshold; }
    uint32_t getFlags() const { return m_flags; }
    const S_CAMERA& getCamera() const { return m_camera; }
    const Matrix4& getWorldMatrix() const { return m_world; }
    // The ground-plane view direction (x, 0, z) and the plane distance d: dot(direction, p) + d is
    // the distance of p in front of the camera along it.
    const Vector4& getDirection() const { return m_direction; }
    const S_TERRAIN_LIST_ENTRY& entry(uint32_t i) const { return m_entries[i]; }
    const S_TERRAIN_NODE* entryNode(uint32_t i) const { return m_entries[i].node; }
    float entryNear(uint32_t i) const { return m_entries[i].nearDistance; }
    float entryFar(uint32_t i) const { return m_entries[i].farDistance; }

private:
    friend CTerrainDisplayList* createTerrainDisplayList(uint32_t capacity, IMemoryAllocator* allocator);
    friend class CTerrain;
    friend class CTerrainCuller;
    CTerrainDisplayList() = default;

    IMemoryAllocator* m_allocator = nullptr;
    S_CAMERA m_camera{};
    Matrix4 m_world = Matrix4::identity();
    Vector4 m_direction{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_absDirection{0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    uint32_t m_quadrant = 0;
    float m_rootThreshold = 0.0f;
    float m_ratio = kDefaultMorphRatio;
    uint32_t m_flags = 0;
    S_TERRAIN_LIST_ENTRY* m_entries = nullptr;
};

// A list for capacity entries in one allocation from allocator (the engine system's when null);
// null when the allocation fails.
CTerrainDisplayList* createTerrainDisplayList(uint32_t capacity, IMemoryAllocator* allocator);

} // namespace vxgl
