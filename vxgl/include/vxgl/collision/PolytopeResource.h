// A convex-hull ("HLP_") image as an engine resource: the object and its image in one 16-byte-aligned
// allocation, the 80-byte header 32 bytes into the object and every offset counted from the header.
// Images from outside are checked once, when the resource is made: afterwards the hull queries read
// the tables without further tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

struct S_POLYTOPE_OCTANT_LIST {
    uint16_t offset;
    uint16_t count;
};

struct S_POLYTOPE_HEADER {
    static constexpr uint32_t kMagic = 0x5F504C48u; // "HLP_"
    static constexpr uint32_t kVersion = 51;
    // Images are addressed by 16-bit offsets.
    static constexpr uint32_t kMaxImageSize = 0xFFFF;

    uint32_t magic;
    uint32_t version;
    uint8_t reserved[4];
    uint32_t imageSize;
    uint32_t faceCount;
    // Per face three u16 vertex indices, packed.
    uint32_t faceOffset;
    uint32_t vertexCount;
    // Per vertex four floats.
    uint16_t vertexOffset;
    // 0 = none; else a table of eight {u16 offset from the table's start, u16 count} face-index lists.
    uint16_t octantFaceOffset;
    // Per octant: offset from the header and count of a list of u16 vertex indices; used when the
    // list of octant 0 is not empty.
    S_POLYTOPE_OCTANT_LIST octantVertexLists[8];
    // The mean of the input points, which the vertices were moved by.
    float centre[4];
};
static_assert(sizeof(S_POLYTOPE_HEADER) == 80);

// Octant of a vector: bit 0 when x > 0, bit 1 when y > 0, bit 2 when z > 0.
inline uint32_t getOctantIndex(float x, float y, float z) {
    return (x > 0.0f ? 1u : 0u) | (y > 0.0f ? 2u : 0u) | (z > 0.0f ? 4u : 0u);
}
inline uint32_t getOctantIndex(const S_FLOAT_VECTOR4& v) {
    return getOctantIndex(v.x(), v.y(), v.z());
}

// Kept beside the image, in the same allocation, by createPolytopeFromImage: the vertex bounds and
// the vertex coordinates as three arrays (all x, then all y, then all z), each padded with NaN to a
// multiple of sixteen entries, so the support scan reads them sixteen at a time. The image is
// read-only once made, so the copy never goes stale.
struct alignas(32) S_POLYTOPE_SEARCH_TABLES {
    static constexpr uint32_t kLaneWidth = 16;
    // Bounds as computeHullVertexBounds gives them: maximum x, y, z, w, then minimum x, y, z, w.
    float bounds[8];
    // Entries in each coordinate array: the vertex count rounded up to kLaneWidth.
    uint32_t laneCount;
    uint32_t reserved[7];

    const float* xs() const { return reinterpret_cast<const float*>(this + 1); }
    const float* ys() const { return xs() + laneCount; }
    const float* zs() const { return ys() + laneCount; }
};
static_assert(sizeof(S_POLYTOPE_SEARCH_TABLES) == 64);

class CPolytopeResource final : public CResource {
public:
    static constexpr uint32_t kHeaderOffset = 32;
    // Offset of the search tables from the object's start for an image of imageSize bytes.
    static uint64_t searchTablesOffset(uint64_t imageSize) { return (kHeaderOffset + imageSize + 31) / 32 * 32; }
    // Entries in each coordinate array of the search tables: the vertex count rounded up to a
    // whole number of lanes.
    static uint64_t searchLaneCount(uint32_t vertexCount) {
        constexpr uint64_t width = S_POLYTOPE_SEARCH_TABLES::kLaneWidth;
        return (uint64_t(vertexCount) + width - 1) / width * width;
    }
    static uint64_t searchTablesSize(uint32_t vertexCount) {
        return sizeof(S_POLYTOPE_SEARCH_TABLES) + searchLaneCount(vertexCount) * 3 * sizeof(float);
    }

    // Constructs the object at the start of memory (from allocator, 16-byte aligned, large enough for
    // the object's head and imageSize bytes); the count starts at 1.
    static CPolytopeResource* constructAt(void* memory, IMemoryAllocator* allocator, uint64_t size);

    void destroySelf() override;
    uint64_t getAllocationSize() const { return m_allocationSize; }

    S_POLYTOPE_HEADER& header() { return m_header; }
    const S_POLYTOPE_HEADER& header() const { return m_header; }
    const uint8_t* image() const { return reinterpret_cast<const uint8_t*>(&m_header); }
    uint8_t* image() { return reinterpret_cast<uint8_t*>(&m_header); }

    uint32_t vertexCount() const { return m_header.vertexCount; }
    uint32_t faceCount() const { return m_header.faceCount; }
    // Vertex i, all four floats.
    S_FLOAT_VECTOR4 vertex(uint32_t i) const {
        S_FLOAT_VECTOR4 v;
        std::memcpy(&v, image() + m_header.vertexOffset + uint64_t(i) * 16, 16);
        return v;
    }
    // The three vertex indices of face i.
    void face(uint32_t i, uint16_t out[3]) const {
        std::memcpy(out, image() + m_header.faceOffset + uint64_t(i) * 6, 6);
    }
    const uint8_t* vertexTable() const { return image() + m_header.vertexOffset; }
    // The tables beside the image, or null for a resource made without them.
    const S_POLYTOPE_SEARCH_TABLES* searchTables() const {
        const uint64_t offset = searchTablesOffset(m_header.imageSize);
        if (offset + searchTablesSize(m_header.vertexCount) > m_allocationSize)
            return nullptr;
        return reinterpret_cast<const S_POLYTOPE_SEARCH_TABLES*>(reinterpret_cast<const uint8_t*>(this) + offset);
    }
    // Fills the tables from the image; the allocation must hold them (createPolytopeFromImage).
    void buildSearchTables();
    const uint8_t* faceTable() const { return image() + m_header.faceOffset; }
    bool hasOctantVertexLists() const { return m_header.octantVertexLists[0].count != 0; }
    // Entry i of an octant's vertex list.
    uint16_t octantVertex(uint32_t octant, uint32_t i) const {
        return readU16(m_header.octantVertexLists[octant].offset + uint64_t(i) * 2);
    }
    uint32_t octantVertexCount(uint32_t octant) const { return m_header.octantVertexLists[octant].count; }
    const uint8_t* octantVertexList(uint32_t octant) const {
        return image() + m_header.octantVertexLists[octant].offset;
    }
    // The face table, or null when the image has none.
    const uint8_t* octantFaceTable() const {
        return m_header.octantFaceOffset == 0 ? nullptr : image() + m_header.octantFaceOffset;
    }
    uint32_t octantFaceCount(uint32_t octant) const { return octantFaceEntry(octant).count; }
    uint16_t octantFace(uint32_t octant, uint32_t i) const {
        return readU16(m_header.octantFaceOffset + uint64_t(octantFaceEntry(octant).offset) +
                       uint64_t(i) * 2);
    }

private:
    CPolytopeResource(IMemoryAllocator* allocator, uint64_t size)
        : m_allocator(allocator), m_allocationSize(size) {}
    ~CPolytopeResource() override = default;

    uint16_t readU16(uint64_t offset) const {
        uint16_t value;
        std::memcpy(&value, image() + offset, sizeof value);
        return value;
    }
    S_POLYTOPE_OCTANT_LIST octantFaceEntry(uint32_t octant) const {
        S_POLYTOPE_OCTANT_LIST entry;
        std::memcpy(&entry, image() + m_header.octantFaceOffset + uint64_t(octant) * 4, sizeof entry);
        return entry;
    }

    IMemoryAllocator* m_allocator;
    uint64_t m_allocationSize;
    S_POLYTOPE_HEADER m_header{};
};
static_assert(sizeof(CPolytopeResource) == CPolytopeResource::kHeaderOffset + sizeof(S_POLYTOPE_HEADER));

// True when size bytes at image hold a hull image the queries can read safely: the header, a size
// within 80..0xFFFF and the bytes given, magic and version (51 or above), at least one face and one
// vertex, every table inside the image, every index below its count, and either no octant vertex
// lists or a non-empty one for every octant (likewise for the face lists). On false, error (when
// given) says what is wrong.
bool checkPolytopeImage(const void* image, uint64_t size, std::string* error = nullptr);

// A resource (count 1) holding a copy of a checked image, its magic and version rewritten to 51;
// allocation tag category 28. Null when the check fails (error says why) or the allocation fails.
CPolytopeResource* createPolytopeFromImage(const void* image, uint64_t size, IMemoryAllocator* allocator,
                                           std::string* error = nullptr);

} // namespace vxgl
