// A bounding-volume hierarchy image as an engine resource: the object and its image live in one
// 16-byte-aligned allocation. The header is the object's last 48 bytes; the node, triangle and
// vertex arrays follow it directly, at the offsets the header gives (counted from the header).
// The block may also hold a ray index behind the image (and plane table), made from the image when
// the resource is created.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/AlignedResource.h"

namespace vxgl {

struct S_BVH_HEADER {
    static constexpr uint32_t kMagic = 0x5F425648u; // "HVB_"
    static constexpr uint32_t kVersion = 50;

    uint32_t magic;
    uint32_t version;
    uint32_t zero0;
    // Offset of the end of the vertex array.
    uint32_t totalSize;
    uint32_t nodeCount;
    uint32_t nodeOffset;
    uint32_t triangleCount;
    uint32_t triangleOffset;
    uint32_t vertexCount;
    uint32_t vertexOffset;
    // Offset of one plane (a, b, c, d) per triangle, 0 when the resource has none; never stored.
    uint32_t planeOffset;
    uint32_t unused;
};
static_assert(sizeof(S_BVH_HEADER) == 48);

// One node (48 bytes); node 0 is the root and the children of a node are consecutive.
struct S_BVH_NODE {
    static constexpr uint32_t kLeafDistance = 0xFFFF;

    float max[4];
    float min[4];
    uint32_t childCount;
    // Distance in nodes from this node to its first child; 0xFFFF for a leaf.
    uint32_t childDistance;
    uint32_t triangleCount;
    uint32_t firstTriangle;
};
static_assert(sizeof(S_BVH_NODE) == 48);

class CBvhResource final : public rh::CAlignedResource {
public:
    // The header starts this many bytes into the object.
    static constexpr uint32_t kHeaderOffset = 48;

    // Constructs the object at the start of memory (from allocator, 16-byte aligned and large
    // enough for the object and its image).
    // size: the bytes of the whole allocation.
    static CBvhResource* constructAt(void* memory, IMemoryAllocator* allocator, uint64_t size);

    void destroySelf() override;
    uint64_t getAllocationSize() const { return m_allocationSize; }

    S_BVH_HEADER& header() { return m_header; }
    const S_BVH_HEADER& header() const { return m_header; }
    // The image: the header and the arrays behind it.
    const uint8_t* image() const { return reinterpret_cast<const uint8_t*>(&m_header); }
    uint8_t* image() { return reinterpret_cast<uint8_t*>(&m_header); }
    const S_BVH_NODE* nodes() const { return reinterpret_cast<const S_BVH_NODE*>(image() + m_header.nodeOffset); }
    const uint16_t* triangles() const { return reinterpret_cast<const uint16_t*>(image() + m_header.triangleOffset); }
    const float* vertices() const { return reinterpret_cast<const float*>(image() + m_header.vertexOffset); }
    // Null when the resource has no plane table.
    const float* planes() const {
        return m_header.planeOffset == 0 ? nullptr : reinterpret_cast<const float*>(image() + m_header.planeOffset);
    }
    // The ray index, null when the resource has none; it lies in the resource's own block.
    const void* rayIndex() const { return m_rayIndex; }
    void setRayIndex(const void* index) { m_rayIndex = index; }

private:
    CBvhResource(IMemoryAllocator* allocator, uint64_t size) : CAlignedResource(allocator), m_allocationSize(size) {}
    ~CBvhResource() override = default;

    uint64_t m_allocationSize;
    const void* m_rayIndex = nullptr;
    // Keeps the header, and so the image, 16-byte aligned.
    uint64_t m_reserved = 0;
    S_BVH_HEADER m_header{};
};
static_assert(sizeof(CBvhResource) == CBvhResource::kHeaderOffset + sizeof(S_BVH_HEADER));

} // namespace vxgl
