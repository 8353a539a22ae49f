// Writers of collision data images. A collision file ("OC1G", version 50) of primitive shape records
// or one embedded hierarchy or hull image. A hull image ("HLP_", version 51): the 80-byte header, the faces
// (three u16 vertex indices each), the vertices moved so that their mean is the origin, and with
// octant lists the eight per-octant lists of vertices that can be extreme and faces that can face a
// direction, found by sampling directions every 2.5 degrees. A hierarchy image ("HVB_", version 50)
// from nodes, triangles and vertices given as they are, so fixtures can hold any tree shape.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vxgl/spatial/BvhResource.h"

namespace nerithcollision {

struct HullPoint {
    float x, y, z;
};

// False (out unchanged) when an index names no point, there are more than 65,536 points, the index
// count is not a multiple of three, or the image would pass 0xFFFF bytes.
// An octahedron with each face cut into n x n triangles and its points pushed onto the unit sphere:
// a convex hull whose every face is a triangle of its own (a fixture for hulls and meshes). Points
// are appended once each; faces are index triples, counter-clockwise seen from outside.
void buildGeodesicSphere(int n, std::vector<HullPoint>& points, std::vector<uint16_t>& faces);

bool buildHullImage(const std::vector<HullPoint>& points, const std::vector<uint16_t>& indices,
                    bool withOctantLists, std::vector<uint8_t>& out);

// Nodes, triangles (three indices each) and vertices (x, y, z; the fourth float written 0) copied in
// that order behind the 48-byte header; offsets as the hierarchy builder writes them.
std::vector<uint8_t> buildBvhImage(const std::vector<vxgl::S_BVH_NODE>& nodes,
                                   const std::vector<uint16_t>& triangles,
                                   const std::vector<HullPoint>& vertices);

// The image of a resource (its header and tables, imageSize bytes).
std::vector<uint8_t> bvhImageOf(const vxgl::CBvhResource& resource);

// One primitive shape of a collision file: its type byte and its record bytes (empty for a type
// that has none).
struct CollisionFileShape {
    uint8_t type;
    std::vector<uint8_t> record;
};

// A collision file ("OC1G", version 50): the 16-byte header, extraBytes of zeros, then the type bytes
// and the records of shapes (content other than 1 and 2), or the embedded image (content 1: a
// hierarchy image, content 2: a hull image). The total size field is the file's length.
std::vector<uint8_t> buildCollisionFileImage(uint8_t content, const std::vector<CollisionFileShape>& shapes,
                                             const std::vector<uint8_t>& embedded, uint8_t extraBytes = 0);

// A node with its box; a leaf when childCount is 0.
vxgl::S_BVH_NODE makeBvhNode(std::array<float, 3> max, std::array<float, 3> min, uint32_t childCount,
                             uint32_t childDistance, uint32_t triangleCount, uint32_t firstTriangle);

} // namespace nerithcollision
