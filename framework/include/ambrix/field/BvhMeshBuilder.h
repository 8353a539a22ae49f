// Packs a triangle list into a bounding-volume hierarchy resource: nodes of up to eight children
// whose triangles form one consecutive range each, leaves of at most eight triangles, children
// chosen by halving the long axes of the node's box.
#pragma once

#include <cstdint>

#include "vxgl/spatial/BvhResource.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace ambrix {

// A mesh vertex: x, y, z and a fourth word.
struct S_MESH_VERTEX {
    float x, y, z, w;
};

inline constexpr uint32_t kBvhLeafTriangles = 8;
inline constexpr uint32_t kBvhMaxChildren = 8;
inline constexpr uint32_t kBvhNodeGrowth = 64;
// Vertex numbers are stored in 16 bits.
inline constexpr uint32_t kBvhMaxVertices = 65536;
// Node boxes are widened by this factor about their centre, with at least this half extent.
inline constexpr float kBvhBoxGrowth = 1.001f;
inline constexpr float kBvhMinHalfExtent = 0.01f;

// The hierarchy over indexCount / 3 triangles, in one 16-byte-aligned allocation from allocator
// (allocation tag 28). branching 8 or 4; adaptive halves only the long axes. Null when an
// allocation fails, when there are more vertices than 16-bit numbers can name, when the index
// count is not a multiple of three or an index names no vertex.
vxgl::CBvhResource* buildBvhMesh(vxgl::IMemoryAllocator* allocator, const S_MESH_VERTEX* vertices, uint32_t vertexCount,
                                 const uint32_t* indices, uint32_t indexCount, uint32_t branching, bool adaptive);

} // namespace ambrix
