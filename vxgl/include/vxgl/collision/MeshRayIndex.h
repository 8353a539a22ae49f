// The ray index of a mesh hierarchy, made once from the image when the resource is created and kept
// in the resource's block behind the image. It holds the hierarchy twice:
//
// - the image's own tree, each inner node with the boxes of its up to eight children side by side
//   (all min x, then all min y, ...) and a link to its parent. The boxes are the image's, so the
//   ray casts can test a leaf's boxes, from the leaf up to the root, exactly as the per-node walk
//   tests them;
// - a wide tree for the walk itself: a node takes its inner children's children in place of the
//   children while it has room for sixteen, so the walk descends about half as many levels, and
//   sibling leaves of few triangles are put together into clusters of up to four triangles, so
//   that one test of four triangles covers them.
//
// - a look-ahead grid over the root box's two longest axes, naming for each cell the wide nodes
//   above the cell down to a few levels, where the walk starts.
//
// The clusters' triangles are stored in groups of four, corner 0, the two edges from it and their
// cross product side by side. These are the values the triangle test forms itself, so a test on a group does
// the same arithmetic on the same values as one on the image. Leaves are numbered in the order the
// per-node walk meets them (at a node its leaf children in child order, then its inner children's
// subtrees in child order), which is the order that decides between two hits at the same distance.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/spatial/BvhResource.h"

namespace vxgl {

// Levels an inner node may lie below the root for the index to be made; the walk's stack is sized
// for them.
inline constexpr uint32_t kMeshRayIndexDepth = 64;
inline constexpr uint32_t kMeshRayWideChildren = 16;
// A parent number for the root.
inline constexpr uint32_t kMeshRayNoParent = 0xFFFFFFFFu;
// Triangles a cluster of several image leaves holds at most.
inline constexpr uint32_t kMeshRayClusterTriangles = 4;

// A child reference: a node's number, or the bitwise complement of a leaf's number (in the wide
// tree, of a cluster's first group).
inline bool isMeshRayLeaf(int32_t ref) {
    return ref < 0;
}
inline uint32_t meshRayLeafOf(int32_t ref) {
    return ~uint32_t(ref);
}

// An inner node of the image's tree: child c's box in lane c (lanes from childCount on are zero),
// and where the node's own box lies (lane `slot` of node `parent`).
struct alignas(16) S_MESH_RAY_NODE {
    float minX[8], minY[8], minZ[8];
    float maxX[8], maxY[8], maxZ[8];
    uint32_t childCount;
    uint32_t parent;
    uint32_t slot;
    uint32_t unused;
};

// A node of the wide tree: the boxes of up to sixteen children (table t, lane c at box[t][c] with
// t = min x, min y, min z, max x, max y, max z; lanes from childCount on are zero) and the children.
// A node fills eight whole cache lines, so that a node never straddles a ninth and the child's
// address is a shift away from its number.
struct alignas(64) S_MESH_RAY_WIDE_NODE {
    float box[6][kMeshRayWideChildren];
    int32_t child[kMeshRayWideChildren];
    uint32_t childCount;
    uint32_t unused[15];
};
static_assert(sizeof(S_MESH_RAY_WIDE_NODE) == 512);

// A leaf of the image's tree.
struct alignas(16) S_MESH_RAY_LEAF {
    // Where the leaf's box and the boxes of every inner node above it (the root's excepted)
    // overlap: min x, y, z, then max x, y, z (a minimum may lie above its maximum).
    float common[6];
    // The image node holding the leaf's box in lane `slot`; kMeshRayNoParent for a root leaf.
    uint32_t parent;
    uint32_t slot;
};

// A leaf of the wide tree (a cluster) holds the triangles of one or more leaves of the image's tree
// (sibling leaves of a few triangles share one) as consecutive groups of four, the last of them
// marked; its reference in the wide node is the complement of its first group's number, so the walk
// goes from the node straight to the triangles. Its box in the wide node holds the boxes of its image
// leaves.
//
// Four triangles of a cluster: corner 0, the edges e1 = corner 1 - corner 0 and e2 = corner 2 -
// corner 0 and their cross product e1 x e2 (x, y, z of the image, flip not applied), then the
// triangle numbers, the image leaf each came from and its place in the per-node walk's order (leaf
// by leaf, each leaf's triangles in index order). The lanes of a cluster's last group past its
// triangles repeat its last triangle. The triangle test reads the first three cache lines; the
// fourth, with the numbers, is read for hits alone.
struct alignas(64) S_MESH_RAY_TRIANGLES {
    float px[4], py[4], pz[4];
    float e1x[4], e1y[4], e1z[4];
    float e2x[4], e2y[4], e2z[4];
    float nx[4], ny[4], nz[4];
    uint32_t triangle[4];
    uint32_t leaf[4];
    uint32_t order[4];
    // Nonzero on a cluster's last group.
    uint32_t last;
    uint32_t unused[3];
};
static_assert(sizeof(S_MESH_RAY_TRIANGLES) == 256);

// Cells a side of the look-ahead grid at most, and wide tree levels below the root a cell names.
inline constexpr uint32_t kMeshRayLookAheadCells = 32;
inline constexpr uint32_t kMeshRayLookAheadDepth = 3;

// A cell of the look-ahead grid: the path down the wide tree from the root, level after level, each
// step the first lane whose box holds the cell's centre on the grid's two axes, to at most
// kMeshRayLookAheadDepth levels or a cluster. The walk enters the tree at the path's end (see
// MeshRayWalk.h); the path is a guess, and the walk's answers never depend on it.
struct S_MESH_RAY_LOOKAHEAD {
    // ref[k] is lane lane[k] of the root (k = 0) or of wide node ref[k - 1]; the first `levels`
    // are the path (none when no lane of the root holds the centre), the others repeat the last
    // (the root where there is none).
    int32_t ref[kMeshRayLookAheadDepth];
    uint8_t lane[kMeshRayLookAheadDepth];
    uint8_t levels;
};
static_assert(sizeof(S_MESH_RAY_LOOKAHEAD) == 16);

// The index's first record; the tables follow at the offsets given (bytes from the record, each a
// multiple of 64). The record itself lies on a 64-byte boundary.
struct alignas(64) S_MESH_RAY_INDEX {
    float rootMin[4];
    float rootMax[4];
    // The wide tree's root: wide node 0, or the only cluster (none when groupCount is 0).
    int32_t root;
    uint32_t nodeCount;
    uint32_t wideCount;
    uint32_t leafCount;
    uint32_t groupCount;
    // The look-ahead grid, gridSide squared cells row by row (none when 0: a root without wide
    // children, or a mesh not thin on any axis), spans the root box on axes gridAxis[0] (rows) and
    // gridAxis[1]; a ray is placed on it where it reaches the middle of the root box on the
    // thinnest axis, gridAxis[2], at thinMiddle. A cell is (coordinate - gridMin) * gridScale.
    uint32_t gridSide;
    uint32_t gridAxis[3];
    float gridMin[2];
    float gridScale[2];
    float thinMiddle;
    // The walk is entered below the root only for rays whose squared slope off the thin axis
    // (the other two components' squares over the thin one's) is at most this: those cross half
    // the thin extent within about two cells, so the cell found halfway is near where they meet
    // the surface. Flatter rays walk from the root.
    float steepSlopeSq;
    uint64_t nodeOffset;
    uint64_t wideOffset;
    uint64_t leafOffset;
    uint64_t groupOffset;
    uint64_t lookAheadOffset;

    const S_MESH_RAY_NODE* nodes() const { return at<S_MESH_RAY_NODE>(nodeOffset); }
    const S_MESH_RAY_WIDE_NODE* wideNodes() const { return at<S_MESH_RAY_WIDE_NODE>(wideOffset); }
    const S_MESH_RAY_LEAF* leaves() const { return at<S_MESH_RAY_LEAF>(leafOffset); }
    const S_MESH_RAY_TRIANGLES* groups() const { return at<S_MESH_RAY_TRIANGLES>(groupOffset); }
    const S_MESH_RAY_LOOKAHEAD* lookAhead() const { return at<S_MESH_RAY_LOOKAHEAD>(lookAheadOffset); }

private:
    template <class T> const T* at(uint64_t offset) const {
        return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(this) + offset);
    }
};

// The ray index of a hierarchy image (its header at image[0], its tables at the header's offsets,
// read without alignment), to be copied to a 64-byte-aligned place. Empty when the hierarchy does
// not suit the index, and the ray casts then walk the image itself: no nodes, a child or triangle
// range outside its table, a vertex number beyond the vertex table, a node reached twice, an inner
// node deeper than kMeshRayIndexDepth, a box that is not finite or has a minimum above its maximum,
// or leaves naming more than twice the triangle table between them.
std::vector<uint8_t> makeMeshRayIndex(const uint8_t* image);

// Whether the ray casts may walk the index with the build for processors with 256-bit vectors
// where the processor has them (the default). With false every processor runs the baseline build;
// the two give the same answers, and tests compare them.
void allowMeshRayEightLanes(bool allow);
bool meshRayEightLanesAllowed();

// The alignment of a resource block holding a ray index, and where in it the index goes when it
// follows image bytes up to imageEnd (counted from the header): the next 64-byte boundary of the
// block, as an offset from the header.
inline constexpr uint64_t kMeshRayIndexAlignment = 64;
inline uint64_t meshRayIndexOffset(uint64_t imageEnd) {
    const uint64_t block = CBvhResource::kHeaderOffset + imageEnd;
    return (block + kMeshRayIndexAlignment - 1) / kMeshRayIndexAlignment * kMeshRayIndexAlignment -
           CBvhResource::kHeaderOffset;
}

inline const S_MESH_RAY_INDEX* getMeshRayIndex(const CBvhResource& resource) {
    return static_cast<const S_MESH_RAY_INDEX*>(resource.rayIndex());
}

} // namespace vxgl
