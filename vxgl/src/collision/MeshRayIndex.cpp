// Making the ray index of a mesh hierarchy.
#include "vxgl/collision/MeshRayIndex.h"

#include "MeshRayRecords.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace vxgl {

namespace {

constexpr uint32_t kImageMaxChildren = 8;

uint64_t alignTo64(uint64_t value) {
    return (value + 63) / 64 * 64;
}

bool isSoundBox(const S_BVH_NODE& node) {
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(node.min[k]) || !std::isfinite(node.max[k]) || node.min[k] > node.max[k])
            return false;
    return true;
}

// The index's tables as they are made, before they are laid out one after the other.
class RayIndexBuilder {
public:
    explicit RayIndexBuilder(const uint8_t* image) : m_image(image) {
        std::memcpy(&m_header, image, sizeof m_header);
    }

    bool build() {
        // References keep leaf numbers complemented in 32 signed bits.
        if (m_header.nodeCount == 0 || m_header.nodeCount > uint32_t(INT32_MAX))
            return false;
        m_reached.assign(m_header.nodeCount, 0);
        m_reached[0] = 1;
        const S_BVH_NODE root = node(0);
        if (!isSoundBox(root))
            return false;
        std::memcpy(m_rootMin, root.min, sizeof m_rootMin);
        std::memcpy(m_rootMax, root.max, sizeof m_rootMax);
        if (root.childCount == 0) {
            if (!addLeaf(root, kMeshRayNoParent, 0))
                return false;
            m_root = addCluster({0});
            return true;
        }
        m_root = 0;
        m_children.emplace_back();
        if (!addInner(0, 0, kMeshRayNoParent, 0))
            return false;
        addWide(0);
        addLookAhead();
        // Clusters are referred to by their first group's number in 31 bits.
        return m_groups.size() <= uint64_t(INT32_MAX);
    }

    std::vector<uint8_t> bytes() const {
        S_MESH_RAY_INDEX index{};
        std::memcpy(index.rootMin, m_rootMin, sizeof m_rootMin);
        std::memcpy(index.rootMax, m_rootMax, sizeof m_rootMax);
        index.root = m_root;
        index.nodeCount = uint32_t(m_nodes.size());
        index.wideCount = uint32_t(m_wide.size());
        index.leafCount = uint32_t(m_leaves.size());
        index.groupCount = uint32_t(m_groups.size());
        index.gridSide = m_gridSide;
        std::memcpy(index.gridAxis, m_gridAxis, sizeof m_gridAxis);
        std::memcpy(index.gridMin, m_gridMin, sizeof m_gridMin);
        std::memcpy(index.gridScale, m_gridScale, sizeof m_gridScale);
        index.thinMiddle = m_thinMiddle;
        index.steepSlopeSq = m_steepSlopeSq;
        index.nodeOffset = alignTo64(sizeof index);
        index.wideOffset = alignTo64(index.nodeOffset + m_nodes.size() * sizeof(S_MESH_RAY_NODE));
        index.leafOffset = alignTo64(index.wideOffset + m_wide.size() * sizeof(S_MESH_RAY_WIDE_NODE));
        index.groupOffset = alignTo64(index.leafOffset + m_leaves.size() * sizeof(S_MESH_RAY_LEAF));
        index.lookAheadOffset = alignTo64(index.groupOffset + m_groups.size() * sizeof(S_MESH_RAY_TRIANGLES));
        std::vector<uint8_t> out(index.lookAheadOffset + m_lookAhead.size() * sizeof(S_MESH_RAY_LOOKAHEAD), 0);
        std::memcpy(out.data(), &index, sizeof index);
        copyTable(out, index.nodeOffset, m_nodes);
        copyTable(out, index.wideOffset, m_wide);
        copyTable(out, index.leafOffset, m_leaves);
        copyTable(out, index.groupOffset, m_groups);
        copyTable(out, index.lookAheadOffset, m_lookAhead);
        return out;
    }

private:
    template <class T> static void copyTable(std::vector<uint8_t>& out, uint64_t offset, const std::vector<T>& table) {
        if (!table.empty())
            std::memcpy(out.data() + offset, table.data(), table.size() * sizeof(T));
    }

    S_BVH_NODE node(uint64_t i) const {
        S_BVH_NODE n;
        std::memcpy(&n, m_image + m_header.nodeOffset + i * sizeof n, sizeof n);
        return n;
    }

    // Image node `image` (its box in lane `slot` of index node `parent`) at `depth` below the root,
    // as the next index node: its leaf children are numbered first, in child
    // order, then its inner children's subtrees are made in child order, as the per-node walk
    // meets them.
    bool addInner(uint32_t image, uint32_t depth, uint32_t parent, uint32_t slot) {
        if (depth >= kMeshRayIndexDepth)
            return false;
        const S_BVH_NODE self = node(image);
        // The walks read the first eight children alone.
        const uint32_t count = self.childCount < kImageMaxChildren ? self.childCount : kImageMaxChildren;
        const uint64_t first = uint64_t(image) + self.childDistance;
        if (self.childDistance == 0 || first + count > m_header.nodeCount)
            return false;
        const uint32_t number = uint32_t(m_nodes.size());
        S_MESH_RAY_NODE out;
        std::memset(&out, 0, sizeof out);
        out.childCount = count;
        out.parent = parent;
        out.slot = slot;
        S_BVH_NODE children[kImageMaxChildren];
        for (uint32_t c = 0; c < count; ++c) {
            children[c] = node(first + c);
            // A node reached twice would be walked once per path to it.
            if (m_reached[first + c] != 0 || !isSoundBox(children[c]))
                return false;
            m_reached[first + c] = 1;
            out.minX[c] = children[c].min[0];
            out.minY[c] = children[c].min[1];
            out.minZ[c] = children[c].min[2];
            out.maxX[c] = children[c].max[0];
            out.maxY[c] = children[c].max[1];
            out.maxZ[c] = children[c].max[2];
        }
        m_nodes.push_back(out);
        for (uint32_t c = 0; c < count; ++c) {
            if (children[c].childCount != 0)
                continue;
            m_children[number].push_back(~int32_t(m_leaves.size()));
            if (!addLeaf(children[c], number, c))
                return false;
        }
        for (uint32_t c = 0; c < count; ++c) {
            if (children[c].childCount == 0)
                continue;
            m_children[number].push_back(int32_t(m_nodes.size()));
            m_children.emplace_back();
            if (!addInner(uint32_t(first + c), depth + 1, number, c))
                return false;
        }
        return true;
    }

    bool addLeaf(const S_BVH_NODE& leaf, uint32_t parent, uint32_t slot) {
        const uint64_t end = uint64_t(leaf.firstTriangle) + leaf.triangleCount;
        if (end > m_header.triangleCount)
            return false;
        // Leaves may share triangles, but not so many that the index grows past twice the table.
        if (m_listed + leaf.triangleCount > 2 * uint64_t(m_header.triangleCount))
            return false;
        for (uint64_t t = leaf.firstTriangle; t < end; ++t) {
            uint16_t index[3];
            std::memcpy(index, m_image + m_header.triangleOffset + t * 6, sizeof index);
            if (index[0] >= m_header.vertexCount || index[1] >= m_header.vertexCount ||
                index[2] >= m_header.vertexCount)
                return false;
        }
        S_MESH_RAY_LEAF out{};
        out.parent = parent;
        out.slot = slot;
        for (int k = 0; k < 3; ++k) {
            out.common[k] = -FLT_MAX;
            out.common[3 + k] = FLT_MAX;
        }
        for (uint32_t node = parent, lane = slot; node != kMeshRayNoParent;) {
            const S_MESH_RAY_NODE& n = m_nodes[node];
            const float lo[3] = {n.minX[lane], n.minY[lane], n.minZ[lane]};
            const float hi[3] = {n.maxX[lane], n.maxY[lane], n.maxZ[lane]};
            for (int k = 0; k < 3; ++k) {
                out.common[k] = std::max(out.common[k], lo[k]);
                out.common[3 + k] = std::min(out.common[3 + k], hi[k]);
            }
            lane = n.slot;
            node = n.parent;
        }
        m_leaves.push_back(out);
        m_ranges.push_back(LeafRange{leaf.firstTriangle, leaf.triangleCount, uint32_t(m_listed)});
        m_listed += leaf.triangleCount;
        return true;
    }

    // The cluster of the given image leaves' triangles, in order; answers its reference (that of
    // its first group).
    int32_t addCluster(const std::vector<uint32_t>& leaves) {
        struct Entry {
            uint32_t triangle, leaf, order;
        };
        std::vector<Entry> entries;
        for (uint32_t leaf : leaves) {
            const LeafRange& range = m_ranges[leaf];
            for (uint32_t i = 0; i < range.count; ++i)
                entries.push_back(Entry{range.first + i, leaf, range.order + i});
        }
        const uint32_t firstGroup = uint32_t(m_groups.size());
        for (size_t base = 0; base < entries.size(); base += 4) {
            S_MESH_RAY_TRIANGLES group{};
            for (uint32_t j = 0; j < 4; ++j) {
                const Entry& e = entries[base + j < entries.size() ? base + j : entries.size() - 1];
                uint16_t index[3];
                std::memcpy(index, m_image + m_header.triangleOffset + uint64_t(e.triangle) * 6, sizeof index);
                float corner[3][4];
                for (int k = 0; k < 3; ++k)
                    std::memcpy(corner[k], m_image + m_header.vertexOffset + uint64_t(index[k]) * 16, 16);
                group.px[j] = corner[0][0];
                group.py[j] = corner[0][1];
                group.pz[j] = corner[0][2];
                group.e1x[j] = corner[1][0] - corner[0][0];
                group.e1y[j] = corner[1][1] - corner[0][1];
                group.e1z[j] = corner[1][2] - corner[0][2];
                group.e2x[j] = corner[2][0] - corner[0][0];
                group.e2y[j] = corner[2][1] - corner[0][1];
                group.e2z[j] = corner[2][2] - corner[0][2];
                // As the triangle test forms the normal, operation for operation.
                group.nx[j] = group.e1y[j] * group.e2z[j] - group.e1z[j] * group.e2y[j];
                group.ny[j] = group.e1z[j] * group.e2x[j] - group.e1x[j] * group.e2z[j];
                group.nz[j] = group.e1x[j] * group.e2y[j] - group.e1y[j] * group.e2x[j];
                group.triangle[j] = e.triangle;
                group.leaf[j] = e.leaf;
                group.order[j] = e.order;
            }
            m_groups.push_back(group);
        }
        if (!m_groups.empty() && m_groups.size() > firstGroup)
            m_groups.back().last = 1;
        return ~int32_t(firstGroup);
    }

    // The box of image leaf `leaf` or of index node `node` as it lies in its parent.
    void boxOf(uint32_t parent, uint32_t slot, float lo[3], float hi[3]) const {
        if (parent == kMeshRayNoParent) {
            std::memcpy(lo, m_rootMin, 3 * sizeof(float));
            std::memcpy(hi, m_rootMax, 3 * sizeof(float));
            return;
        }
        const S_MESH_RAY_NODE& p = m_nodes[parent];
        lo[0] = p.minX[slot];
        lo[1] = p.minY[slot];
        lo[2] = p.minZ[slot];
        hi[0] = p.maxX[slot];
        hi[1] = p.maxY[slot];
        hi[2] = p.maxZ[slot];
    }

    static void setLane(S_MESH_RAY_WIDE_NODE& out, uint32_t lane, const float lo[3], const float hi[3], int32_t ref) {
        for (int k = 0; k < 3; ++k) {
            out.box[k][lane] = lo[k];
            out.box[3 + k][lane] = hi[k];
        }
        out.child[lane] = ref;
    }

    // The wide node over index node `number`: its children, each inner one replaced by its own
    // children while the node has room, with sibling leaves of few triangles put together; answers
    // the wide node's number.
    int32_t addWide(uint32_t number) {
        std::vector<int32_t> refs = m_children[number];
        for (size_t i = 0; i < refs.size(); ++i) {
            if (isMeshRayLeaf(refs[i]))
                continue;
            const std::vector<int32_t>& grand = m_children[uint32_t(refs[i])];
            if (refs.size() - 1 + grand.size() > kMeshRayWideChildren)
                continue;
            const std::vector<int32_t> expanded = grand;
            refs.erase(refs.begin() + ptrdiff_t(i));
            refs.insert(refs.begin() + ptrdiff_t(i), expanded.begin(), expanded.end());
            i += expanded.size() - 1;
        }
        const uint32_t wide = uint32_t(m_wide.size());
        m_wide.emplace_back();
        std::memset(&m_wide[wide], 0, sizeof(S_MESH_RAY_WIDE_NODE));
        uint32_t lane = 0;
        std::vector<uint32_t> pending;
        uint32_t pendingTriangles = 0;
        float pendingLo[3], pendingHi[3];
        const auto flush = [&] {
            if (pending.empty())
                return;
            const int32_t cluster = addCluster(pending);
            setLane(m_wide[wide], lane++, pendingLo, pendingHi, cluster);
            pending.clear();
            pendingTriangles = 0;
        };
        for (const int32_t ref : refs) {
            float lo[3], hi[3];
            if (!isMeshRayLeaf(ref)) {
                boxOf(m_nodes[uint32_t(ref)].parent, m_nodes[uint32_t(ref)].slot, lo, hi);
                const int32_t child = addWide(uint32_t(ref));
                setLane(m_wide[wide], lane++, lo, hi, child);
                continue;
            }
            const uint32_t leaf = meshRayLeafOf(ref);
            const uint32_t count = m_ranges[leaf].count;
            // A leaf without triangles gives no hit.
            if (count == 0)
                continue;
            if (pendingTriangles + count > kMeshRayClusterTriangles)
                flush();
            boxOf(m_leaves[leaf].parent, m_leaves[leaf].slot, lo, hi);
            if (pending.empty()) {
                std::memcpy(pendingLo, lo, sizeof lo);
                std::memcpy(pendingHi, hi, sizeof hi);
            }
            for (int k = 0; k < 3; ++k) {
                pendingLo[k] = std::min(pendingLo[k], lo[k]);
                pendingHi[k] = std::max(pendingHi[k], hi[k]);
            }
            pending.push_back(leaf);
            pendingTriangles += count;
        }
        flush();
        m_wide[wide].childCount = lane;
        return int32_t(wide);
    }

    // The look-ahead grid over the root box's two longest axes: each cell's path down the wide
    // tree, taking at each level the first lane whose box holds the cell's centre on those axes.
    // Only a mesh thin on one axis (a ground, walls standing on one) gets one: there a ray's point
    // halfway through the thin axis lies near where it meets the surface. The grid is coarser for
    // smaller trees, so that it stays small beside them.
    void addLookAhead() {
        const float extent[3] = {m_rootMax[0] - m_rootMin[0], m_rootMax[1] - m_rootMin[1], m_rootMax[2] - m_rootMin[2]};
        uint32_t thin = 0;
        for (uint32_t k = 1; k < 3; ++k)
            if (extent[k] < extent[thin])
                thin = k;
        m_gridAxis[0] = thin == 0 ? 1 : 0;
        m_gridAxis[1] = thin == 2 ? 1 : 2;
        m_gridAxis[2] = thin;
        const float across = std::min(extent[m_gridAxis[0]], extent[m_gridAxis[1]]);
        if (m_wide.size() < 2 || !(extent[thin] * kThinRatio <= across))
            return;
        m_gridSide = m_wide.size() >= 64 ? kMeshRayLookAheadCells : m_wide.size() >= 16 ? 16 : 8;
        m_thinMiddle = m_rootMin[thin] + extent[thin] * 0.5f;
        const float cells = float(m_gridSide);
        for (int g = 0; g < 2; ++g) {
            m_gridMin[g] = m_rootMin[m_gridAxis[g]];
            const float e = extent[m_gridAxis[g]];
            // A box too wide for its extent to be a float puts every ray in cell 0.
            m_gridScale[g] = e > 0.0f && e <= FLT_MAX ? cells / e : 0.0f;
        }
        // Two cells of the finer grid axis over half the thin extent (a zero extent takes every
        // ray that is not level).
        const float cell = std::min(extent[m_gridAxis[0]], extent[m_gridAxis[1]]) / cells;
        const float slope = extent[thin] > 0.0f ? 2.0f * cell / (0.5f * extent[thin]) : FLT_MAX;
        m_steepSlopeSq = slope < 1e18f ? slope * slope : FLT_MAX;
        m_lookAhead.resize(size_t(m_gridSide) * m_gridSide);
        for (uint32_t i = 0; i < m_gridSide; ++i)
            for (uint32_t j = 0; j < m_gridSide; ++j) {
                const float centre[2] = {m_rootMin[m_gridAxis[0]] + extent[m_gridAxis[0]] * ((float(i) + 0.5f) / cells),
                                         m_rootMin[m_gridAxis[1]] + extent[m_gridAxis[1]] * ((float(j) + 0.5f) / cells)};
                S_MESH_RAY_LOOKAHEAD& cell = m_lookAhead[size_t(i) * m_gridSide + j];
                cell = S_MESH_RAY_LOOKAHEAD{};
                int32_t ref = 0;
                uint32_t level = 0;
                for (; level < kMeshRayLookAheadDepth && !isMeshRayLeaf(ref); ++level) {
                    const S_MESH_RAY_WIDE_NODE& node = m_wide[uint32_t(ref)];
                    uint32_t lane = 0;
                    for (; lane < node.childCount; ++lane) {
                        bool holds = true;
                        for (int g = 0; g < 2; ++g) {
                            const uint32_t k = m_gridAxis[g];
                            holds = holds && node.box[k][lane] <= centre[g] && centre[g] <= node.box[3 + k][lane];
                        }
                        if (holds)
                            break;
                    }
                    if (lane == node.childCount)
                        break;
                    ref = node.child[lane];
                    cell.ref[level] = ref;
                    cell.lane[level] = uint8_t(lane);
                    cell.levels = uint8_t(level + 1);
                }
                for (; level < kMeshRayLookAheadDepth; ++level)
                    cell.ref[level] = level == 0 ? 0 : cell.ref[level - 1];
            }
    }

    // How many times thinner than the narrower of the other two its thinnest axis a mesh must be
    // for a look-ahead grid.
    static constexpr float kThinRatio = 4.0f;

    const uint8_t* m_image;
    S_BVH_HEADER m_header;
    std::vector<S_MESH_RAY_LOOKAHEAD> m_lookAhead;
    uint32_t m_gridSide = 0;
    uint32_t m_gridAxis[3] = {0, 2, 1};
    float m_gridMin[2] = {0.0f, 0.0f};
    float m_gridScale[2] = {0.0f, 0.0f};
    float m_thinMiddle = 0.0f;
    float m_steepSlopeSq = 0.0f;
    std::vector<uint8_t> m_reached;
    float m_rootMin[4];
    float m_rootMax[4];
    int32_t m_root = 0;
    uint64_t m_listed = 0;
    std::vector<S_MESH_RAY_NODE> m_nodes;
    // Per index node, its children as references to index nodes and leaves, in walk order.
    std::vector<std::vector<int32_t>> m_children;
    std::vector<S_MESH_RAY_WIDE_NODE> m_wide;
    std::vector<S_MESH_RAY_LEAF> m_leaves;
    struct LeafRange {
        uint32_t first, count;
        // The first triangle's place in the per-node walk's order.
        uint32_t order;
    };
    std::vector<LeafRange> m_ranges;
    std::vector<S_MESH_RAY_TRIANGLES> m_groups;
};

} // namespace

namespace meshrayrecords {
std::atomic<bool> g_eightLanesAllowed{true};
} // namespace meshrayrecords

bool meshRayEightLanesAllowed() {
    return meshrayrecords::g_eightLanesAllowed.load(std::memory_order_relaxed);
}

std::vector<uint8_t> makeMeshRayIndex(const uint8_t* image) {
    RayIndexBuilder builder(image);
    if (!builder.build())
        return {};
    return builder.bytes();
}

} // namespace vxgl
