// The prism's corners and faces, handed to the hull builder.
#include "vxgl/spatial/PrismBuilder.h"

#include <vector>

#include "vxgl/collision/HullBuilder.h"
#include "vxgl/math/ScalarMath.h"

namespace vxgl {

CPolytopeResource* buildPrism(uint32_t sides, float radius, float halfHeight, IMemoryAllocator* allocator,
                              bool withLists) {
    // Below 3 sides the cap fans would count negative triangles; two corners per side share 16 bits.
    if (sides < 3 || sides > 32768)
        return nullptr;
    std::vector<CollVector> corners;
    corners.reserve(2 * sides);
    const float step = 6.2831855f / float(sides);
    for (uint32_t i = 0; i < sides; ++i) {
        // The engine's polynomial sine and cosine, as for every shape the collision code builds.
        const float x = radius * fastCos(float(i) * step);
        const float z = radius * fastSin(float(i) * step);
        corners.emplace_back(x, halfHeight, z, 0.0f);
        corners.emplace_back(x, -halfHeight, z, 0.0f);
    }
    std::vector<uint16_t> indices;
    indices.reserve(12 * size_t(sides) - 12);
    const auto triangle = [&indices](uint32_t a, uint32_t b, uint32_t c) {
        indices.push_back(uint16_t(a));
        indices.push_back(uint16_t(b));
        indices.push_back(uint16_t(c));
    };
    for (uint32_t i = 0; i < sides; ++i) {
        const uint32_t j = (i + 1) % sides;
        triangle(2 * i, 2 * j + 1, 2 * i + 1);
        triangle(2 * j + 1, 2 * i, 2 * j);
    }
    for (uint32_t k = 1; k + 1 < sides; ++k)
        triangle(0, 2 * k + 2, 2 * k);
    for (uint32_t k = 1; k + 1 < sides; ++k)
        triangle(1, 2 * k + 1, 2 * k + 3);
    return buildConvexHullResource(allocator, corners.data(), uint32_t(corners.size()), indices.data(),
                                   uint32_t(indices.size()), withLists);
}

} // namespace vxgl
