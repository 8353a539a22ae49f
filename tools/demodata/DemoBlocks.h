#pragma once
// The demo models are made of boxes: each block is a box on one bone, drawn with four vertices a
// face so that each face keeps its outward normal, and texture coordinates spanning each face,
// turned as it is seen from outside. Triangles wind counter-clockwise seen from outside: the front
// faces of the device's rasterizer states, so that passes culling back or front faces keep the
// outside or the inside of a block.
#include <cstdint>
#include <span>
#include <vector>

#include "ModelFileWriter.h"

namespace demodata {

// The primitive code of the demo models' draw ranges: a triangle list (the device's code 4 would
// read the indices as a strip).
inline constexpr uint32_t kTriangleList = 3;

struct DemoBlock {
    float min[3];
    float max[3];
    uint8_t bone = 0; // the one bone the block's vertices follow
};

struct DemoBlockVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t bone;
};

// Appends the blocks' faces: their vertices, and the indices of their triangles counted from
// vertices.size() on.
inline void appendBlockFaces(std::span<const DemoBlock> blocks, std::vector<DemoBlockVertex>& vertices,
                             std::vector<uint32_t>& indices) {
    for (const DemoBlock& block : blocks) {
        for (int axis = 0; axis < 3; ++axis) {
            for (int side = 0; side < 2; ++side) {
                const int u = (axis + 1) % 3;
                const int v = (axis + 2) % 3;
                const uint32_t first = uint32_t(vertices.size());
                for (int corner = 0; corner < 4; ++corner) {
                    const int cu = corner & 1;
                    const int cv = corner >> 1;
                    DemoBlockVertex vertex{};
                    vertex.position[axis] = side != 0 ? block.max[axis] : block.min[axis];
                    vertex.position[u] = cu != 0 ? block.max[u] : block.min[u];
                    vertex.position[v] = cv != 0 ? block.max[v] : block.min[v];
                    vertex.normal[axis] = side != 0 ? 1.0f : -1.0f;
                    vertex.uv[0] = float(side != 0 ? cu : 1 - cu);
                    vertex.uv[1] = float(1 - cv);
                    vertex.bone = block.bone;
                    vertices.push_back(vertex);
                }
                // (u, v) and the outward normal are right-handed on the far side of each axis, so
                // the corners go 0, 1, 2 there and 0, 2, 1 on the near side.
                if (side != 0)
                    indices.insert(indices.end(), {first, first + 1, first + 2, first + 1, first + 3, first + 2});
                else
                    indices.insert(indices.end(), {first, first + 2, first + 1, first + 1, first + 2, first + 3});
            }
        }
    }
}

// The 40-byte vertices of the demo models' layout: position, normal, texture coordinate, blend
// indices (the vertex's bone) and weights (all on the first).
inline modelfile::Bytes blockVertexBytes(const std::vector<DemoBlockVertex>& mesh) {
    modelfile::Bytes vertices;
    for (const DemoBlockVertex& vertex : mesh) {
        for (float value : vertex.position)
            vertices.f32(value);
        for (float value : vertex.normal)
            vertices.f32(value);
        vertices.f32(vertex.uv[0]).f32(vertex.uv[1]);
        vertices.u8(vertex.bone).u8(0).u8(0).u8(0);
        vertices.u8(255).u8(0).u8(0).u8(0);
    }
    return vertices;
}

// The emissive range of a material drawn with the character shader, (0, 0): unlit. The shader's
// emissive map accessory scales the material's glow by it, so every model on that shader carries
// one, and an event's emissive commands light it by writing the pair (first float, second float).
inline modelfile::Parameter emissiveRangeParameter() {
    modelfile::Parameter range;
    range.name = "emRange";
    range.type = 2; // two floats
    modelfile::Bytes zeros;
    zeros.f32(0.0f).f32(0.0f);
    range.value = zeros.data();
    return range;
}

} // namespace demodata
