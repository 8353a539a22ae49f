// Upright prisms as convex hull resources: a regular polygon of sides corners at radius around the
// y axis, from -halfHeight to +halfHeight, closed by fan caps.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

class CPolytopeResource;

// Null for fewer than 3 sides, more corners than 16-bit indices address, or when the hull cannot be
// built or stored. Corner 2i is at (r cos t, h, r sin t), 2i + 1 below it, t = i * 2 pi / sides.
CPolytopeResource* buildPrism(uint32_t sides, float radius, float halfHeight, IMemoryAllocator* allocator,
                              bool withLists);

} // namespace vxgl
