// A ready-made quad: two triangles of six vertices in one vertex stream with its declaration,
// drawn with one command. A plane of 2 x 2 units spans -1 to 1 on both axes, which covers the whole
// screen in clip space: the screen passes draw their programs over it.
//
// Vertex (36 bytes): position x, y, z; normal x, y, z; colour; texture coordinate u, v.
#pragma once

#include <cstdint>

#include "vxgl/figure/FigureBase.h"

namespace vxgl {

struct S_FIGURE_VERTEX {
    float position[3];
    float normal[3];
    uint32_t color;
    float uv[2];
};
static_assert(sizeof(S_FIGURE_VERTEX) == 36);

class CFigurePlane final : public CFigureBase {
public:
    static constexpr uint32_t kVertices = 6;
    static constexpr uint32_t kTriangleList = 3;
    static constexpr uint32_t kAllocCategory = 13;

    // A plane of width x height around the origin (z 0, normal (0, 0, 1)) whose every vertex has the
    // colour; it keeps a reference on the device. allocator null: the engine's. With a staging
    // allocator the vertices are built in a block from it and handed to the device with the buffer;
    // without one the buffer is made empty and filled through a write lock. Null on any failure,
    // with nothing left behind.
    static CFigurePlane* create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, uint32_t color,
                                float width, float height, IMemoryAllocator* stagingAllocator = nullptr);
    // The six vertices in buffer order.
    static void buildVertices(S_FIGURE_VERTEX out[kVertices], uint32_t color, float width, float height);

    // Binds the declaration (when it differs) and the stream (stride 36) and draws the six vertices
    // as a triangle list with the current programs.
    bool draw() override;
    // The same binding, then instanceCount instances of the six vertices.
    bool drawInstanced(uint32_t instanceCount);
    uint32_t getTopology() const override { return kTriangleList; }

private:
    CFigurePlane() = default;
    ~CFigurePlane() override = default;
    bool buildStream(CDX11GraphicsDevice* device, float width, float height, IMemoryAllocator* stagingAllocator);
    bool bind();
};

} // namespace vxgl
