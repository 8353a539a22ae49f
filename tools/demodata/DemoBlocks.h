#pragma once
// The demo models are made of boxes: each block is a box on one bone, drawn with four vertices a
// face so that each face keeps its outward normal, and texture coordinates spanning each face,
// turned as it is seen from outside. Triangles wind counter-clockwise seen from outside: the front
// faces of the device's rasterizer states, so that passes culling back or front faces keep the
// outside or the inside of a block.
#include <array>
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
    // The rectangle of the texture each face spans (u0, v0, u1, v1): the whole texture, or the cell
    // of a texture atlas that colours the block.
    float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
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
                    vertex.uv[0] = block.uv[0] + (block.uv[2] - block.uv[0]) * float(side != 0 ? cu : 1 - cu);
                    vertex.uv[1] = block.uv[1] + (block.uv[3] - block.uv[1]) * float(1 - cv);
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

// The demo models' texture atlases are 64 x 64 texels of 4 x 4 cells, each cell one plain colour
// of the model (skin, cloth, horn...) with a faint grain. Cell i is column i % 4 of row i / 4; its
// rectangle stops a texel short of the cell's edges, so filtering never reaches the next cell.
inline constexpr uint32_t kDemoAtlasSize = 64;
inline constexpr uint32_t kDemoAtlasCells = 4;
inline constexpr uint32_t kDemoAtlasCellSize = kDemoAtlasSize / kDemoAtlasCells;

struct DemoAtlasRect {
    float uv[4];
};
constexpr DemoAtlasRect demoAtlasCell(uint32_t cell) {
    const float size = float(kDemoAtlasSize);
    const float u0 = float((cell % kDemoAtlasCells) * kDemoAtlasCellSize + 1) / size;
    const float v0 = float((cell / kDemoAtlasCells) * kDemoAtlasCellSize + 1) / size;
    const float span = float(kDemoAtlasCellSize - 2) / size;
    return {{u0, v0, u0 + span, v0 + span}};
}
// A block on one bone coloured by one cell of its model's atlas.
constexpr DemoBlock atlasBlock(std::array<float, 3> min, std::array<float, 3> max, uint8_t bone, uint32_t cell) {
    const DemoAtlasRect rect = demoAtlasCell(cell);
    return DemoBlock{{min[0], min[1], min[2]}, {max[0], max[1], max[2]}, bone,
                     {rect.uv[0], rect.uv[1], rect.uv[2], rect.uv[3]}};
}

// The RGBA texels of an atlas whose cell i has the colour 0xRRGGBB colours[i] (cells past the list
// are mid grey), each texel a few levels lighter or darker by a fixed hash of its place.
inline std::vector<uint8_t> demoAtlasTexels(std::span<const uint32_t> colours) {
    std::vector<uint8_t> rgba(size_t(kDemoAtlasSize) * kDemoAtlasSize * 4);
    for (uint32_t y = 0; y < kDemoAtlasSize; ++y)
        for (uint32_t x = 0; x < kDemoAtlasSize; ++x) {
            const uint32_t cell = (y / kDemoAtlasCellSize) * kDemoAtlasCells + x / kDemoAtlasCellSize;
            const uint32_t colour = cell < colours.size() ? colours[cell] : 0x808080u;
            const uint32_t hash = (x * 73856093u) ^ (y * 19349663u);
            const int grain = int((hash >> 7) % 9u) - 4;
            uint8_t* texel = &rgba[(size_t(y) * kDemoAtlasSize + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const int value = int((colour >> (16 - 8 * c)) & 0xFFu) + grain;
                texel[c] = uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
            }
            texel[3] = 255;
        }
    return rgba;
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

// The model colour every drawn model carries in its parameter sets, white and opaque. The colour
// moves and fades write it, and the outline shader draws its line in it: a draw hands the model's
// set to the outline shader as to any other, so a model without the colour would leave its line
// clear, or in the colour of the model outlined before it.
inline modelfile::Parameter modelColourParameter() {
    modelfile::Parameter colour;
    colour.name = "cvColor";
    colour.type = 4; // four floats
    modelfile::Bytes white;
    for (int c = 0; c < 4; ++c)
        white.f32(1.0f);
    colour.value = white.data();
    return colour;
}

} // namespace demodata
