// Bounding-volume hierarchy builder.
#include "ambrix/field/BvhMeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "vxgl/collision/MeshRayIndex.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/spatial/CollisionBox.h"

namespace ambrix {

namespace {

// Turns an indexed triangle list into one memory block that holds a header, a tree of boxes,
// 16-bit triangles, vertex positions and, when one was made, a ray index. buildBvhMesh checks the
// input and narrows the indices, then Builder splits the triangle range box by box and reorders
// the triangles in place, so that each node owns one unbroken range. The nodes and the triangle
// array therefore belong together and must be copied into the image only after build has finished.
// Vertices keep their order throughout. Nodes name their children by distance and their triangles
// by range, so the image needs no pointers.
uint32_t align16(uint64_t value) { return uint32_t((value + 15) & ~uint64_t(15)); }

class Builder {
public:
    // Keeps references to both vectors, so they must outlive the builder, and the caller's
    // triangle vector is the one that gets reordered.
    Builder(const std::vector<S_MESH_VERTEX>& vertices, std::vector<uint16_t>& triangles, uint32_t branching, bool adaptive)
        : m_vertices(vertices), m_triangles(triangles), m_branching(branching), m_adaptive(adaptive) {
        // Each list gets room for the whole mesh, because one box may take every triangle.
        // Clearing a list keeps that room, so partition can refill it at each node without
        // allocating.
        for (auto& list : m_childTriangles)
            list.reserve(triangles.size() / 3);
    }

    // The root has to exist before buildNode runs, as buildNode fills an entry that is already in
    // m_nodes. Needs at least one triangle: with none, the root box would keep its inverted
    // infinite bounds.
    void build() {
        m_nodes.push_back({});
        buildNode(0, 0, uint32_t(m_triangles.size() / 3));
    }

    const std::vector<vxgl::S_BVH_NODE>& nodes() const { return m_nodes; }

private:
    // Callers read the result as p[0] to p[2], so x, y and z must lie next to each other in the
    // vertex.
    const float* vertex(uint32_t triangle, int corner) const {
        return &m_vertices[m_triangles[triangle * 3 + corner]].x;
    }

    // Fills the node at index, then splits it and descends. All children of a node are appended
    // before the first of them is built, so siblings are adjacent and deeper nodes follow behind
    // them.
    void buildNode(uint32_t index, uint32_t first, uint32_t count) {
        m_nodes[index].firstTriangle = first;
        m_nodes[index].triangleCount = count;
        computeBox(m_nodes[index], first, count);
        // The node is set up as a leaf first, so both early returns below leave it complete.
        m_nodes[index].childCount = 0;
        m_nodes[index].childDistance = vxgl::S_BVH_NODE::kLeafDistance;
        if (count <= kBvhLeafTriangles)
            return;
        // Taken before partition appends anything, so it is the index of the first child.
        const uint32_t firstChild = uint32_t(m_nodes.size());
        const uint32_t children = partition(index, first, count);
        // All triangles fell into one box. The node stays a leaf even above kBvhLeafTriangles,
        // which also ends a recursion that would otherwise repeat the same range.
        if (children < 2)
            return;
        m_nodes[index].childCount = children;
        // Relative to the node itself: if node 2 is split while nine nodes exist, its children
        // start at 9 and the distance is 7.
        m_nodes[index].childDistance = firstChild - index;
        for (uint32_t c = 0; c < children; ++c) {
            // A copy, because the recursive call appends to m_nodes and may move its elements.
            const vxgl::S_BVH_NODE child = m_nodes[firstChild + c];
            buildNode(firstChild + c, child.firstTriangle, child.triangleCount);
        }
    }

    // Fits the box to the triangles themselves. For a child this replaces the half box that
    // partition stored, which a triangle crossing the split can stick out of.
    void computeBox(vxgl::S_BVH_NODE& node, uint32_t first, uint32_t count) const {
        vxgl::CollisionBox box;
        for (int k = 0; k < 3; ++k) {
            // Inverted bounds, so the first corner sets both ends.
            box.max[k] = -INFINITY;
            box.min[k] = INFINITY;
        }
        for (uint32_t t = first; t < first + count; ++t) {
            for (int corner = 0; corner < 3; ++corner) {
                const float* p = vertex(t, corner);
                for (int k = 0; k < 3; ++k) {
                    box.max[k] = std::max(box.max[k], p[k]);
                    box.min[k] = std::min(box.min[k], p[k]);
                }
            }
        }
        float half[3];
        box.halfExtent(half);
        // A level floor or an axis-aligned wall has no thickness on one axis, and growing zero
        // gives zero; the lower limit gives such a box some depth.
        for (float& h : half)
            h = std::max(h * kBvhBoxGrowth, kBvhMinHalfExtent);
        box.setHalfExtent(half);
        std::memcpy(node.max, box.max, sizeof node.max);
        std::memcpy(node.min, box.min, sizeof node.min);
        node.max[3] = node.min[3] = 0.0f;
    }

    // The child boxes of a node box: the halved axes, every combination of low and high halves
    // (X varies fastest, then Y, then Z).
    uint32_t childBoxes(const vxgl::S_BVH_NODE& node, vxgl::CollisionBox* boxes) const {
        float extent[3];
        for (int k = 0; k < 3; ++k)
            extent[k] = node.max[k] - node.min[k];
        bool split[3] = {false, false, false};
        if (m_adaptive) {
            int longAxes = 0;
            for (int k = 0; k < 3; ++k) {
                // An axis counts as long when it exceeds twice any one other axis. Extents 10, 4
                // and 1 split X (10 > 8) and Y (4 > 2) but not Z, giving four boxes. The shortest
                // axis can never qualify.
                for (int o = 0; o < 3; ++o)
                    split[k] = split[k] || (o != k && extent[k] > 2.0f * extent[o]);
                longAxes += split[k] ? 1 : 0;
            }
            if (longAxes == 0) {
                if (m_branching == 4) {
                    // The two largest axes.
                    const int smallest = int(std::min_element(extent, extent + 3) - extent);
                    for (int k = 0; k < 3; ++k)
                        split[k] = k != smallest;
                } else {
                    split[0] = split[1] = split[2] = true;
                }
            }
        } else if (m_branching == 4) {
            // Without adaptation a four-way split leaves Y whole and divides X and Z.
            split[0] = split[2] = true;
        } else {
            split[0] = split[1] = split[2] = true;
        }
        uint32_t count = 0;
        // Bit k of the combination picks the high half of axis k. An axis that is not split has no
        // high half, so with X and Z split only 0, 1, 4 and 5 give boxes.
        for (uint32_t combination = 0; combination < 8; ++combination) {
            bool valid = true;
            vxgl::CollisionBox box;
            for (int k = 0; k < 3; ++k) {
                const bool high = (combination >> k) & 1;
                if (high && !split[k]) {
                    valid = false;
                    break;
                }
                // Both halves use this same value, so neighbouring boxes meet without a gap.
                const float middle = (node.max[k] + node.min[k]) * 0.5f;
                box.min[k] = split[k] && high ? middle : node.min[k];
                box.max[k] = split[k] && !high ? middle : node.max[k];
            }
            if (valid)
                boxes[count++] = box;
        }
        return count;
    }

    // Moves each triangle of the range into a child box; answers the number of children made.
    uint32_t partition(uint32_t index, uint32_t first, uint32_t count) {
        vxgl::CollisionBox boxes[kBvhMaxChildren];
        const uint32_t boxCount = childBoxes(m_nodes[index], boxes);
        // The lists are shared by all levels of the recursion. That works because partition is
        // done with them before buildNode descends.
        for (uint32_t b = 0; b < boxCount; ++b)
            m_childTriangles[b].clear();
        for (uint32_t t = first; t < first + count; ++t)
            m_childTriangles[chooseBox(t, boxes, boxCount)].push_back(t);
        uint32_t used = 0;
        for (uint32_t b = 0; b < boxCount; ++b)
            used += m_childTriangles[b].empty() ? 0 : 1;
        // Decided before any node or triangle is changed, so the caller can keep the node as a
        // leaf.
        if (used < 2)
            return 0;
        // Collected apart from m_triangles, since the lists still refer to triangles by their old
        // places; the range is overwritten only once all are gathered.
        std::vector<uint16_t> rewritten;
        rewritten.reserve(size_t(count) * 3);
        uint32_t at = first;
        for (uint32_t b = 0; b < boxCount; ++b) {
            // An empty box makes no node, so a node can have fewer children than boxes.
            if (m_childTriangles[b].empty())
                continue;
            vxgl::S_BVH_NODE child{};
            std::memcpy(child.max, boxes[b].max, sizeof child.max);
            std::memcpy(child.min, boxes[b].min, sizeof child.min);
            // Ranges follow one another: lists of 3, 0 and 5 triangles in a range starting at 10
            // give children at 10 and 13.
            child.firstTriangle = at;
            child.triangleCount = uint32_t(m_childTriangles[b].size());
            for (uint32_t t : m_childTriangles[b])
                rewritten.insert(rewritten.end(), &m_triangles[t * 3], &m_triangles[t * 3] + 3);
            at += child.triangleCount;
            if (m_nodes.size() == m_nodes.capacity())
                m_nodes.reserve(m_nodes.size() + kBvhNodeGrowth);
            m_nodes.push_back(child);
        }
        // Every triangle went into exactly one list, so this refills the parent's range exactly
        // and touches nothing outside it.
        std::copy(rewritten.begin(), rewritten.end(), m_triangles.begin() + ptrdiff_t(first) * 3);
        return used;
    }

    // Picks one box per triangle: the first that holds all three corners, else the one with the
    // largest clipped part, else the one with the centre. A triangle is never divided or stored
    // twice.
    uint32_t chooseBox(uint32_t t, const vxgl::CollisionBox* boxes, uint32_t boxCount) const {
        const float* a = vertex(t, 0);
        const float* b = vertex(t, 1);
        const float* c = vertex(t, 2);
        for (uint32_t i = 0; i < boxCount; ++i) {
            if (boxes[i].containsPoint(a) && boxes[i].containsPoint(b) && boxes[i].containsPoint(c))
                return i;
        }
        uint32_t best = boxCount;
        // Below zero, so a box that the triangle merely touches at a point, with a diagonal of 0,
        // still counts as a find.
        float bestDiagonal = -1.0f;
        for (uint32_t i = 0; i < boxCount; ++i) {
            vxgl::CollisionBox clipped;
            if (!boxes[i].clipTriangle(a, b, c, clipped))
                continue;
            float d2 = 0.0f;
            for (int k = 0; k < 3; ++k)
                d2 += (clipped.max[k] - clipped.min[k]) * (clipped.max[k] - clipped.min[k]);
            // Squared lengths order the same as lengths. On a tie the earlier box stays.
            if (d2 > bestDiagonal) {
                bestDiagonal = d2;
                best = i;
            }
        }
        if (best != boxCount)
            return best;
        // The child boxes tile the node's box, which holds every triangle; rounding may still leave
        // one touching none. It goes to the box holding its centre rather than being lost.
        float centre[3];
        for (int k = 0; k < 3; ++k)
            centre[k] = (a[k] + b[k] + c[k]) / 3.0f;
        for (uint32_t i = 0; i < boxCount; ++i) {
            if (boxes[i].containsPoint(centre))
                return i;
        }
        return 0;
    }

    const std::vector<S_MESH_VERTEX>& m_vertices;
    std::vector<uint16_t>& m_triangles;
    // Only the value 4 is told apart; any other asks for all three axes wherever the branching
    // decides the split.
    uint32_t m_branching;
    bool m_adaptive;
    std::vector<vxgl::S_BVH_NODE> m_nodes;
    std::vector<uint32_t> m_childTriangles[kBvhMaxChildren];
};

} // namespace

vxgl::CBvhResource* buildBvhMesh(vxgl::IMemoryAllocator* allocator, const S_MESH_VERTEX* vertices, uint32_t vertexCount,
                                 const uint32_t* indices, uint32_t indexCount, uint32_t branching, bool adaptive) {
    if (allocator == nullptr || vertices == nullptr || indices == nullptr || vertexCount > kBvhMaxVertices ||
        indexCount % 3 != 0)
        return nullptr;
    std::vector<S_MESH_VERTEX> vertexCopy(vertices, vertices + vertexCount);
    std::vector<uint16_t> triangles(indexCount);
    for (uint32_t i = 0; i < indexCount; ++i) {
        // Checked before narrowing, as 65536 would otherwise turn into vertex 0.
        if (indices[i] >= vertexCount)
            return nullptr;
        triangles[i] = uint16_t(indices[i]);
    }
    Builder builder(vertexCopy, triangles, branching, adaptive);
    // An empty index list still gives a resource, with no nodes and no triangles.
    if (indexCount != 0)
        builder.build();
    const auto& nodes = builder.nodes();

    const uint32_t triangleCount = indexCount / 3;
    const uint64_t nodeOffset = sizeof(vxgl::S_BVH_HEADER);
    const uint64_t triangleOffset = nodeOffset + uint64_t(nodes.size()) * sizeof(vxgl::S_BVH_NODE);
    // Three 16-bit indices take 6 bytes per triangle. Six triangles at byte 64 end at 100, so the
    // vertices start at 112.
    const uint64_t vertexOffset = align16(triangleOffset + uint64_t(triangleCount) * 6);
    const uint64_t totalSize = vertexOffset + uint64_t(vertexCount) * 16;
    if (totalSize > UINT32_MAX)
        return nullptr;
    // The image is laid out first so that the ray index can be made from it; the index goes behind
    // the image in the same block. Without one the ray casts walk the image itself.
    std::vector<uint8_t> image(totalSize, 0);
    vxgl::S_BVH_HEADER header{};
    header.magic = vxgl::S_BVH_HEADER::kMagic;
    header.version = vxgl::S_BVH_HEADER::kVersion;
    header.totalSize = uint32_t(totalSize);
    header.nodeCount = uint32_t(nodes.size());
    header.nodeOffset = uint32_t(nodeOffset);
    header.triangleCount = triangleCount;
    header.triangleOffset = uint32_t(triangleOffset);
    header.vertexCount = vertexCount;
    header.vertexOffset = uint32_t(vertexOffset);
    std::memcpy(image.data(), &header, sizeof header);
    if (!nodes.empty())
        std::memcpy(image.data() + nodeOffset, nodes.data(), nodes.size() * sizeof(vxgl::S_BVH_NODE));
    // Copied after the build, so this is the reordered list that the node ranges refer to.
    if (!triangles.empty())
        std::memcpy(image.data() + triangleOffset, triangles.data(), triangles.size() * sizeof(uint16_t));
    for (uint32_t v = 0; v < vertexCount; ++v) {
        // The fourth word of a vertex is not carried into the image.
        const float xyz[3] = {vertexCopy[v].x, vertexCopy[v].y, vertexCopy[v].z};
        std::memcpy(image.data() + vertexOffset + uint64_t(v) * 16, xyz, sizeof xyz);
    }
    const std::vector<uint8_t> rayIndex = vxgl::makeMeshRayIndex(image.data());

    // The index lies on a 64-byte boundary of a 64-byte-aligned block.
    const uint64_t indexOffset = vxgl::meshRayIndexOffset(totalSize);
    const uint64_t allocation = vxgl::CBvhResource::kHeaderOffset + indexOffset + rayIndex.size();
    void* memory = allocator->allocateAlignedZero(allocation, vxgl::kMeshRayIndexAlignment,
                                                  vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_SPATIAL});
    if (memory == nullptr)
        return nullptr;
    vxgl::CBvhResource* resource = vxgl::CBvhResource::constructAt(memory, allocator, allocation);
    std::memcpy(resource->image(), image.data(), totalSize);
    // The index pointer leads into the resource's own block, so it lives exactly as long as the
    // resource.
    if (!rayIndex.empty()) {
        std::memcpy(resource->image() + indexOffset, rayIndex.data(), rayIndex.size());
        resource->setRayIndex(resource->image() + indexOffset);
    }
    return resource;
}

} // namespace ambrix
