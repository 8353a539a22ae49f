// A ready-made quad: two triangles of six vertices in one vertex stream with its declaration,
// drawn with one command. A plane of 2 x 2 units spans -1 to 1 on both axes, which covers the whole
// screen in clip space: the screen passes draw their programs over it.
//
// Vertex (36 bytes): position x, y, z; normal x, y, z; colour; texture coordinate u, v.
#pragma once

#include <cstdint>

#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class IMemoryAllocator;

struct S_FIGURE_VERTEX {
    float position[3];
    float normal[3];
    uint32_t color;
    float uv[2];
};
static_assert(sizeof(S_FIGURE_VERTEX) == 36);

class CFigurePlane final : public CResource {
public:
    static constexpr uint32_t kVertices = 6;
    static constexpr uint32_t kTriangleList = 3;

    // A plane of width x height around the origin (z 0, normal (0, 0, 1)) whose every vertex has the
    // colour; it keeps a reference on the device. allocator null: the engine's. Null on failure.
    static CFigurePlane* create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, uint32_t color,
                                float width, float height);
    // The six vertices in buffer order.
    static void buildVertices(S_FIGURE_VERTEX out[kVertices], uint32_t color, float width, float height);

    // Binds the declaration (when it differs) and the stream (stride 36) and draws the six vertices
    // as a triangle list with the current programs.
    bool draw();
    uint32_t getTopology() const { return kTriangleList; }
    uint32_t getColor() const { return m_color; }
    CDX11VertexStream* getStream() const { return m_stream; }

    void destroySelf() override;

private:
    CFigurePlane() = default;
    ~CFigurePlane() override;

    CDX11GraphicsDevice* m_device = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11VertexStream* m_stream = nullptr;
    uint32_t m_color = 0xFF000000u;
};

} // namespace vxgl
