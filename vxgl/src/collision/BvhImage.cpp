// Checking hierarchy images and making resources of them.
#include "vxgl/collision/BvhImage.h"

#include <cstring>
#include <vector>

#include "vxgl/collision/MeshRayIndex.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

namespace {

// The ray index's triangle groups are read a cache line at a time, so the block and the index in
// it lie on 64-byte boundaries.
constexpr uint64_t kResourceAlignment = kMeshRayIndexAlignment;

// Returns false in every case, so a check can report and leave in one statement; a null error
// drops the text.
bool fail(std::string* error, const std::string& message) {
    if (error != nullptr)
        *error = "hierarchy image: " + message;
    return false;
}

// An empty table must still have an aligned offset between the header and the image's end.
bool tableInside(uint64_t offset, uint64_t count, uint64_t stride, uint64_t alignment, uint64_t imageSize) {
    return offset >= sizeof(S_BVH_HEADER) && offset % alignment == 0 && offset + count * stride <= imageSize;
}

} // namespace

bool checkBvhImage(const void* data, uint64_t size, std::string* error) {
    const auto* image = static_cast<const uint8_t*>(data);
    if (image == nullptr || size < sizeof(S_BVH_HEADER))
        return fail(error, "shorter than its 48-byte header");
    S_BVH_HEADER h;
    // The data may start at any address, so the header is copied out rather than read in place.
    std::memcpy(&h, image, sizeof h);
    if (h.magic != S_BVH_HEADER::kMagic)
        return fail(error, "wrong magic");
    if (h.version < S_BVH_HEADER::kVersion)
        return fail(error, "version below 50");
    // The image may be shorter than the data it came in, and the tables are held to the image's
    // own size. The multiple of 16 also keeps planes appended behind it on a 16-byte boundary.
    const uint64_t imageSize = h.totalSize;
    if (imageSize < sizeof h || imageSize > size || imageSize % 16 != 0)
        return fail(error, "size smaller than the header, larger than the data or not a multiple of 16");
    if (h.nodeCount == 0)
        return fail(error, "no root node");
    if (!tableInside(h.nodeOffset, h.nodeCount, sizeof(S_BVH_NODE), 16, imageSize))
        return fail(error, "node table outside the image");
    if (!tableInside(h.triangleOffset, h.triangleCount, 6, 2, imageSize))
        return fail(error, "triangle table outside the image");
    if (!tableInside(h.vertexOffset, h.vertexCount, 16, 16, imageSize))
        return fail(error, "vertex table outside the image");
    // Three 2-byte indices make up each triangle. The plane loop in createBvhResourceFromImage
    // reads vertices by these indices without another test.
    for (uint64_t i = 0; i < uint64_t(h.triangleCount) * 3; ++i) {
        uint16_t index;
        std::memcpy(&index, image + h.triangleOffset + i * 2, sizeof index);
        if (index >= h.vertexCount)
            return fail(error, "a triangle names a vertex beyond the vertex table");
    }
    const uint32_t nodeCount = h.nodeCount;
    std::vector<S_BVH_NODE> nodes(nodeCount);
    std::memcpy(nodes.data(), image + h.nodeOffset, uint64_t(nodeCount) * sizeof(S_BVH_NODE));
    std::vector<uint8_t> hasParent(nodeCount, 0);
    for (uint32_t i = 0; i < nodeCount; ++i) {
        const S_BVH_NODE& node = nodes[i];
        if (node.childCount == 0) {
            // Added in 64 bits so that a large first triangle cannot wrap round. First 10 with
            // count 3 ends at 13 and fails in a table of 12.
            if (uint64_t(node.firstTriangle) + node.triangleCount > h.triangleCount)
                return fail(error, "a leaf's triangles run past the triangle table");
            continue;
        }
        if (node.childCount > kBvhMaxChildCount)
            return fail(error, "a node with more than 8 children");
        // A first child at distance 0 is the node itself: a walk would never end.
        if (node.childDistance == 0 || uint64_t(i) + node.childDistance + node.childCount > nodeCount)
            return fail(error, "a node's children lie outside the node table");
        for (uint32_t c = 0; c < node.childCount; ++c) {
            uint8_t& mark = hasParent[i + node.childDistance + c];
            // A node shared by two parents would be walked once per path to it.
            if (mark != 0)
                return fail(error, "a node is the child of two nodes");
            mark = 1;
        }
    }
    // Children come after their parents, so one backward pass gives every subtree's height.
    std::vector<uint32_t> height(nodeCount, 1);
    // A leaf keeps height 1 and a parent takes its tallest child's height plus one, so a chain of
    // three nodes gives 1, 2, 3 from the back. The decrement in the condition lets the unsigned
    // counter reach node 0 and still stop.
    for (uint32_t i = nodeCount; i-- > 0;) {
        const S_BVH_NODE& node = nodes[i];
        for (uint32_t c = 0; c < node.childCount; ++c) {
            const uint32_t child = height[i + node.childDistance + c] + 1;
            if (child > height[i])
                height[i] = child;
        }
        if (height[i] > kBvhMaxDepth)
            return fail(error, "deeper than 128 levels");
    }
    return true;
}

// Builds one block holding the resource header, a copy of the image, the optional planes and the
// ray index. The source is not needed after the call. Each failure returns null before the block
// exists, so there is nothing to release.
CBvhResource* createBvhResourceFromImage(const void* image, uint64_t size, IMemoryAllocator* allocator,
                                         bool computePlanes, std::string* error) {
    if (!checkBvhImage(image, size, error))
        return nullptr;
    if (allocator == nullptr) {
        fail(error, "no allocator");
        return nullptr;
    }
    S_BVH_HEADER h;
    std::memcpy(&h, image, sizeof h);
    const uint64_t planeBytes = computePlanes ? uint64_t(h.triangleCount) * 16 : 0;
    // The ray index goes behind the planes (both tables are whole multiples of 16 bytes). Without
    // one the ray casts walk the image itself.
    const std::vector<uint8_t> rayIndex = makeMeshRayIndex(static_cast<const uint8_t*>(image));
    // Offsets here count from the start of the image inside the block, not from the block itself;
    // kHeaderOffset is added for the allocation size alone.
    const uint64_t indexOffset = meshRayIndexOffset(uint64_t(h.totalSize) + planeBytes);
    const uint64_t allocation = CBvhResource::kHeaderOffset + indexOffset + rayIndex.size();
    void* memory =
        allocator->allocateAligned(allocation, kResourceAlignment, S_ALLOC_TAG{ALLOC_CATEGORY_SPATIAL});
    if (memory == nullptr) {
        fail(error, "out of memory");
        return nullptr;
    }
    CBvhResource* resource = CBvhResource::constructAt(memory, allocator, allocation);
    // Copies the image's own size, so bytes trailing it in the input are left behind.
    std::memcpy(resource->image(), image, h.totalSize);
    S_BVH_HEADER& header = resource->header();
    // The source's plane offset is not kept: it is cleared here and set again only when planes are
    // computed.
    header.planeOffset = 0;
    if (!rayIndex.empty()) {
        std::memcpy(resource->image() + indexOffset, rayIndex.data(), rayIndex.size());
        resource->setRayIndex(resource->image() + indexOffset);
    }
    if (!computePlanes)
        return resource;
    // The planes start where the image ends. totalSize itself is not raised and goes on describing
    // the image without them.
    header.planeOffset = header.totalSize;
    uint8_t* image8 = resource->image();
    const uint16_t* triangles = resource->triangles();
    for (uint32_t t = 0; t < header.triangleCount; ++t) {
        S_FLOAT_VECTOR4 corner[3];
        for (int k = 0; k < 3; ++k) {
            // Vertices are 16 bytes apart, and checkBvhImage has already bounded the index. The
            // fourth float is cleared afterwards so that it cannot enter the plane arithmetic.
            std::memcpy(&corner[k], image8 + header.vertexOffset + uint64_t(triangles[t * 3 + k]) * 16, 16);
            corner[k].w() = 0.0f;
        }
        float plane[4];
        planeFromPoints(plane, corner[0], corner[1], corner[2]);
        std::memcpy(image8 + header.planeOffset + uint64_t(t) * 16, plane, sizeof plane);
    }
    return resource;
}

} // namespace vxgl
