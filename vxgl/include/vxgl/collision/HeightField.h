// Terrain collision grids ("VHM_" height-field files) as reference-counted engine resources, and the
// placement operations of the height-field shape (kind 7). The resource is one block: the object's
// 56 bytes, then the file image copied whole. A world point maps to the field's frame by adding the
// offsets; in that frame grid point (x, z) lies at (x * cellSize, z * cellSize). Images from outside
// are checked once, when the resource is made: afterwards the queries index the samples freely.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

struct S_HEIGHT_FIELD_HEADER {
    static constexpr uint32_t kMagic = 0x56484D5Fu;   // "VHM_", stored as the bytes "_MHV"
    static constexpr uint32_t kVersion = 0x30313030u; // stored as the bytes "0100"
    static constexpr uint64_t kSize = 32;

    uint32_t magic;
    uint32_t version;
    uint32_t reserved;
    uint32_t fileSize;
    uint16_t cellsX;
    uint16_t cellsZ;
    float cellSize;
    float minHeight;
    float maxHeight;

    uint32_t getFileSize() const { return fileSize; }
    // 32 bytes of header and one 4-byte sample per grid point, computed in 64 bits.
    uint64_t expectedFileSize() const { return (uint64_t(cellsX) + 1) * (uint64_t(cellsZ) + 1) * 4 + kSize; }
};
static_assert(sizeof(S_HEIGHT_FIELD_HEADER) == 32);

// The float nearest to 1 / 16,777,215: the largest 24-bit height fraction gives maxHeight.
inline constexpr float kHeightFieldFractionScale = std::bit_cast<float>(0x33800001u);

class CHeightField final : public CResource {
public:
    // Bytes of the resource in front of the image.
    static constexpr uint64_t kObjectSize = 56;
    static constexpr int16_t kAllocCategory = 28;

    // Reads a file from a stream. allocator null takes the engine system's. Null when the header is
    // refused, the stream ends early or the allocation fails.
    static CHeightField* create(IInputStream& stream, IMemoryAllocator* allocator);
    // A copy of size bytes of a file image. Null when the header is refused, the file is longer than
    // the bytes given or the allocation fails.
    static CHeightField* createFromImage(const void* image, uint64_t size, IMemoryAllocator* allocator);
    // Reads the header and the samples into a new block with `gap` free bytes in front of the image;
    // null on a refused header, a short stream or a failed allocation (nothing is left allocated).
    static void* readFile(IInputStream& stream, IMemoryAllocator* allocator, uint64_t gap);
    // Magic, version and file size; and, unlike the plain size check, at least one cell along each
    // axis and a finite cell size above 0, which every query divides by.
    static bool isValidHeader(const S_HEIGHT_FIELD_HEADER& header);
    // Constructs the resource at the front of block (image behind it) with its first reference.
    static CHeightField* initialize(void* block, IMemoryAllocator* allocator);
    static constexpr uint64_t getObjectSize() { return kObjectSize; }

    void destroySelf() override;

    S_HEIGHT_FIELD_HEADER& getHeader() {
        return *reinterpret_cast<S_HEIGHT_FIELD_HEADER*>(reinterpret_cast<uint8_t*>(this) + kObjectSize);
    }
    const S_HEIGHT_FIELD_HEADER& getHeader() const {
        return *reinterpret_cast<const S_HEIGHT_FIELD_HEADER*>(reinterpret_cast<const uint8_t*>(this) + kObjectSize);
    }
    const uint32_t* getSamples() const {
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(this) + kObjectSize +
                                                 S_HEIGHT_FIELD_HEADER::kSize);
    }

    float getHeightRange() const { return m_heightRange; }
    float getHeightScale() const { return m_heightScale; }
    float getWidth() const { return m_width; }
    float getDepth() const { return m_depth; }
    float getOffsetX() const { return m_offsetX; }
    float getOffsetY() const { return m_offsetY; }
    float getOffsetZ() const { return m_offsetZ; }
    float getCellSize() const { return getHeader().cellSize; }
    float getMinHeight() const { return getHeader().minHeight; }
    float getMaxHeight() const { return getHeader().maxHeight; }
    uint32_t getCellsX() const { return getHeader().cellsX; }
    uint32_t getCellsZ() const { return getHeader().cellsZ; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }

    void setDimensions(float cellSize, float maxHeight, float minHeight);
    void updateDerived();
    void setOffsets(float x, float y, float z);
    // cellSize *= s.x, heights *= s.y, offsetX *= s.x, offsetZ *= s.z; offsetY unchanged.
    void multiplyScale(const CollVector& s);
    void worldToLocal(float& x, float& y, float& z) const;
    void localToWorld(float& x, float& y, float& z) const;
    void localToWorld(CollVector& v) const;

private:
    CHeightField() = default;
    ~CHeightField() override = default;

    float m_heightRange = 0.0f;
    float m_heightScale = 0.0f;
    float m_width = 0.0f;
    float m_depth = 0.0f;
    float m_offsetX = 0.0f;
    float m_offsetZ = 0.0f;
    float m_offsetY = 0.0f;
    IMemoryAllocator* m_allocator = nullptr;
};
static_assert(sizeof(CHeightField) <= CHeightField::kObjectSize);

// --- The kind-7 shape record ---

// A shape over the resource (which the record takes over one reference of), its copies refreshed.
void initHeightFieldShape(S_COLL_HEIGHT_FIELD& shape, const CHeightField* data);
// Copies the offsets, width, depth and height range from the resource into the record.
void refreshHeightFieldShape(S_COLL_HEIGHT_FIELD& shape);
// p becomes the centre of the grid's extent and of its height range.
void setHeightFieldPosition(S_COLL_HEIGHT_FIELD& shape, const CollVector& p);
// w = 1.
void getHeightFieldCentre(CollVector& out, const S_COLL_HEIGHT_FIELD& shape);
void getHeightFieldBounds(const S_COLL_HEIGHT_FIELD& shape, S_COLL_BOUNDS& out);
// (width / 2, height range / 2, depth / 2, 0).
void getHeightFieldScale(CollVector& out, const S_COLL_HEIGHT_FIELD& shape);
void multiplyHeightFieldScale(S_COLL_HEIGHT_FIELD& shape, const CollVector& s);

// --- What the process asked of height-field objects ---

// Counted where a collision object of kind 7 answers: rays cast at it (and those that hit it), the
// contacts a moving body gathered against it and the sweeps of a body's capsule across it, for a
// run's summary. They only grow.
struct S_HEIGHT_FIELD_USE {
    uint64_t rays = 0;
    uint64_t rayHits = 0;
    uint64_t bodyContacts = 0;
    uint64_t bodySweeps = 0;
};
enum class HeightFieldUse { Ray, RayHit, BodyContact, BodySweep };
void noteHeightFieldUse(HeightFieldUse use);
S_HEIGHT_FIELD_USE heightFieldUseInProcess();

} // namespace vxgl
