// Building a convex hull's data from its vertices and triangles: the vertices are moved so that their
// mean is the origin, the eight per-octant lists of vertices that can be extreme and of faces that
// can face a direction are found (optionally) by sampling directions every 2.5 degrees, and the
// "HLP_" image is written. The tools write hull files with the same builder.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/collision/CollisionMath.h"
#include "vxgl/collision/PolytopeResource.h"

namespace vxgl {

// False (out unchanged) when there are no vertices or more than 65,536, an index names no vertex,
// the index count is not a multiple of three, or the image would pass 0xFFFF bytes. Only x, y and z
// of the vertices are read.
bool buildHullImage(const CollVector* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                    bool withOctantLists, std::vector<uint8_t>& out);

// A hull resource (count 1, allocation tag category 28) built from copies of the vertices and
// indices; null when the input cannot make a hull or storage cannot be had. The copies are freed
// before the answer.
CPolytopeResource* buildConvexHullResource(IMemoryAllocator* allocator, const CollVector* vertices,
                                           uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                           bool buildOctantLists);

} // namespace vxgl
