// Convex-hull image resources and the check of images from outside.
#include "vxgl/collision/PolytopeResource.h"

#include <limits>
#include <new>

#include "vxgl/collision/ConvexHull.h"

#include "vxgl/memory/AllocCategory.h"

namespace vxgl {

namespace {

// Checks a flat hull image against its stated size and tables, then copies it into one allocation
// that holds the resource object, the image and the tables for vertex scans. The check reads the
// bytes alone and can be called by itself; creation repeats it before allocating, so no failure
// path has a block to release. After that the order is fixed: construct, copy the image, build the
// tables from the copied vertices. Since everything shares one block, destruction ends in a single
// free. Failures return false or null, with a message in the optional error string.
constexpr uint64_t kPolytopeAlignment = 16;

// Returns false in every case, so a check can report and fail in one return statement. A null
// error drops only the message.
bool polytopeFail(std::string* error, const std::string& message) {
    if (error != nullptr)
        *error = "hull image: " + message;
    return false;
}

// Copies the two bytes rather than casting the pointer, since an image offset may be odd. There is
// no bounds check here: callers test the whole table first.
uint16_t readU16(const uint8_t* image, uint64_t offset) {
    uint16_t value;
    std::memcpy(&value, image + offset, sizeof value);
    return value;
}

// A list of count u16 indices at offset, inside size bytes, each below limit.
bool checkIndexList(const uint8_t* image, uint64_t size, uint64_t offset, uint64_t count, uint64_t limit,
                    const char* what, std::string* error) {
    // Testing the end first keeps the loop's reads inside the image. For example, 12 indices at
    // offset 280 need 304 bytes, so an image of 303 fails.
    if (offset + count * 2 > size)
        return polytopeFail(error, std::string(what) + " list runs past the image");
    for (uint64_t i = 0; i < count; ++i)
        if (readU16(image, offset + i * 2) >= limit)
            return polytopeFail(error, std::string(what) + " list names an index beyond its table");
    return true;
}

} // namespace

// The reference added here belongs to the caller. The image bytes and search tables are still
// unfilled on return.
CPolytopeResource* CPolytopeResource::constructAt(void* memory, IMemoryAllocator* allocator, uint64_t size) {
    auto* resource = new (memory) CPolytopeResource(allocator, size);
    resource->addRef();
    return resource;
}

// Needs the image in place: its header locates the tables and its vertices fill them. Three float
// arrays of laneCount entries follow the table header, all x, then all y, then all z. With 6
// vertices in 8 lanes, y would start at float 8 and z at float 16, and entries 6 and 7 of each
// would be padding.
void CPolytopeResource::buildSearchTables() {
    auto* tables = reinterpret_cast<S_POLYTOPE_SEARCH_TABLES*>(reinterpret_cast<uint8_t*>(this) +
                                                               searchTablesOffset(m_header.imageSize));
    const uint32_t count = m_header.vertexCount;
    const uint32_t lanes = uint32_t(searchLaneCount(count));
    tables->laneCount = lanes;
    std::memset(tables->reserved, 0, sizeof tables->reserved);
    auto* xs = reinterpret_cast<float*>(tables + 1);
    float* ys = xs + lanes;
    float* zs = ys + lanes;
    // A NaN never compares greater, so padding entries never win a scan.
    const float padding = std::numeric_limits<float>::quiet_NaN();
    for (uint32_t i = 0; i < lanes; ++i) {
        if (i < count) {
            const S_FLOAT_VECTOR4 v = vertex(i);
            xs[i] = v.x();
            ys[i] = v.y();
            zs[i] = v.z();
        } else {
            xs[i] = ys[i] = zs[i] = padding;
        }
    }
    S_COLL_BOUNDS bounds;
    computeHullVertexBoundsByScan(*this, bounds);
    // The maximum is stored first and the minimum after it, 16 bytes each.
    std::memcpy(tables->bounds, &bounds.max, 16);
    std::memcpy(tables->bounds + 4, &bounds.min, 16);
}

void CPolytopeResource::destroySelf() {
    // Saved first, because m_allocator cannot be read once the destructor has run. Without an
    // allocator the object is destroyed but its memory is not freed.
    IMemoryAllocator* allocator = m_allocator;
    this->~CPolytopeResource();
    if (allocator != nullptr)
        allocator->free(this);
}

bool checkPolytopeImage(const void* data, uint64_t size, std::string* error) {
    const auto* image = static_cast<const uint8_t*>(data);
    if (image == nullptr || size < sizeof(S_POLYTOPE_HEADER))
        return polytopeFail(error, "shorter than its 80-byte header");
    S_POLYTOPE_HEADER h;
    std::memcpy(&h, image, sizeof h);
    // The size limit is tested before the magic, as the loaders of stored files do.
    if (h.imageSize > S_POLYTOPE_HEADER::kMaxImageSize)
        return polytopeFail(error, "size above 0xFFFF");
    if (h.magic != S_POLYTOPE_HEADER::kMagic)
        return polytopeFail(error, "wrong magic");
    // Newer versions pass; createPolytopeFromImage stamps its copy with kVersion.
    if (h.version < S_POLYTOPE_HEADER::kVersion)
        return polytopeFail(error, "version below 51");
    // The data may be longer than the image. Later tests use imageSize, not size, because only
    // that many bytes are copied into the resource.
    if (h.imageSize < sizeof(S_POLYTOPE_HEADER) || h.imageSize > size)
        return polytopeFail(error, "size smaller than the header or larger than the data");
    const uint64_t imageSize = h.imageSize;
    if (h.vertexCount == 0 || h.faceCount == 0)
        return polytopeFail(error, "no vertices or no faces");
    // Vertices take 16 bytes each, so 8 of them at offset 80 end at 208. The 64-bit sum keeps a
    // huge offset from wrapping round to a small one.
    if (uint64_t(h.vertexOffset) + uint64_t(h.vertexCount) * 16 > imageSize || h.vertexOffset < sizeof h)
        return polytopeFail(error, "vertex table outside the image");
    if (uint64_t(h.faceOffset) + uint64_t(h.faceCount) * 6 > imageSize || h.faceOffset < sizeof h)
        return polytopeFail(error, "face table outside the image");
    // A face is three u16 indices, hence 6 bytes. With 8 vertices the highest index accepted is 7.
    for (uint64_t i = 0; i < uint64_t(h.faceCount) * 3; ++i)
        if (readU16(image, h.faceOffset + i * 2) >= h.vertexCount)
            return polytopeFail(error, "a face names a vertex beyond the vertex table");
    // The count of the first list tells whether the image has octant vertex lists at all.
    if (h.octantVertexLists[0].count != 0) {
        for (const S_POLYTOPE_OCTANT_LIST& list : h.octantVertexLists) {
            // With lists present, the support scan reads only the list of the direction's octant:
            // an empty one would leave it with no vertex at all.
            if (list.count == 0)
                return polytopeFail(error, "an octant vertex list is empty");
            if (!checkIndexList(image, imageSize, list.offset, list.count, h.vertexCount, "octant vertex",
                                error))
                return false;
        }
    }
    if (h.octantFaceOffset != 0) {
        const uint64_t table = h.octantFaceOffset;
        if (table < sizeof h || table + 8 * sizeof(S_POLYTOPE_OCTANT_LIST) > imageSize)
            return polytopeFail(error, "octant face table outside the image");
        for (uint32_t octant = 0; octant < 8; ++octant) {
            S_POLYTOPE_OCTANT_LIST list;
            std::memcpy(&list, image + table + octant * sizeof list, sizeof list);
            // Every direction meets some face of a closed hull: an empty list would let every point
            // of that octant count as inside.
            if (list.count == 0)
                return polytopeFail(error, "an octant face list is empty");
            // Face list offsets count from the start of the octant table, while the vertex list
            // offsets above count from the start of the image.
            if (!checkIndexList(image, imageSize, table + list.offset, list.count, h.faceCount, "octant face",
                                error))
                return false;
        }
    }
    return true;
}

CPolytopeResource* createPolytopeFromImage(const void* image, uint64_t size, IMemoryAllocator* allocator,
                                           std::string* error) {
    if (!checkPolytopeImage(image, size, error))
        return nullptr;
    if (allocator == nullptr) {
        polytopeFail(error, "no allocator");
        return nullptr;
    }
    S_POLYTOPE_HEADER h;
    std::memcpy(&h, image, sizeof h);
    const uint64_t allocation =
        CPolytopeResource::searchTablesOffset(h.imageSize) + CPolytopeResource::searchTablesSize(h.vertexCount);
    void* memory =
        allocator->allocateAligned(allocation, kPolytopeAlignment, S_ALLOC_TAG{ALLOC_CATEGORY_SPATIAL});
    if (memory == nullptr) {
        polytopeFail(error, "out of memory");
        return nullptr;
    }
    CPolytopeResource* resource = CPolytopeResource::constructAt(memory, allocator, allocation);
    // Must come before buildSearchTables, which reads the header and vertices from this copy.
    std::memcpy(resource->image(), image, h.imageSize);
    resource->header().magic = S_POLYTOPE_HEADER::kMagic;
    resource->header().version = S_POLYTOPE_HEADER::kVersion;
    resource->buildSearchTables();
    return resource;
}

} // namespace vxgl
