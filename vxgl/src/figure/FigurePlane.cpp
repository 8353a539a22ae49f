// The figure plane: its vertices, its creation on a device and its draws.
#include "vxgl/figure/FigurePlane.h"

#include <cstring>
#include <new>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Builds a flat rectangle of two triangles, uploads it to a vertex stream and draws it singly or
// instanced. Creation fills the stream first, then fetches the declaration and takes the device
// reference last; a failure on the way releases the half-built plane and returns null. Both draws
// go through the same binding step, which refuses when there is no device.
constexpr uint32_t kFigureStride = sizeof(S_FIGURE_VERTEX);
constexpr uint32_t kFigureBytes = CFigurePlane::kVertices * kFigureStride;

// Position, normal, colour (packed), texture coordinate.
constexpr S_VERTEX_ELEMENT kFigureElements[4] = {
    {0, 0, VERTEX_TYPE_FLOAT3, 0, 0, 0},
    {0, 12, VERTEX_TYPE_FLOAT3, 0, 3, 0},
    {0, 24, VERTEX_TYPE_UBYTE4N, 0, 10, 0},
    {0, 28, VERTEX_TYPE_FLOAT2, 0, 5, 0},
};

} // namespace

// Centres the rectangle on the origin in the z = 0 plane: width 4 and height 2 give corners at x =
// ±2 and y = ±1. Both triangles wind counter-clockwise seen from +z, the way the normals point, so
// changing the corner order would flip a face. Texture v runs from 0 at the top edge to 1 at the
// bottom.
void CFigurePlane::buildVertices(S_FIGURE_VERTEX out[kVertices], uint32_t color, float width, float height) {
    const float x = width * 0.5f;
    const float y = height * 0.5f;
    const float corners[kVertices][4] = {
        {-x, y, 0.0f, 0.0f}, {-x, -y, 0.0f, 1.0f}, {x, -y, 1.0f, 1.0f},
        {x, y, 1.0f, 0.0f},  {-x, y, 0.0f, 0.0f},  {x, -y, 1.0f, 1.0f},
    };
    for (uint32_t i = 0; i < kVertices; ++i)
        out[i] = S_FIGURE_VERTEX{{corners[i][0], corners[i][1], 0.0f}, {0.0f, 0.0f, 1.0f}, color,
                                 {corners[i][2], corners[i][3]}};
}

CFigurePlane* CFigurePlane::create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, uint32_t color,
                                   float width, float height, IMemoryAllocator* stagingAllocator) {
    if (device == nullptr)
        return nullptr;
    // A null allocator falls back to the system's; if there is none either, creation fails.
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = kAllocCategory;
    void* memory = allocator->allocateZero(sizeof(CFigurePlane), tag);
    if (memory == nullptr)
        return nullptr;
    auto* plane = new (memory) CFigurePlane();
    plane->addRef();
    // Set before any step that can fail, because destroySelf returns the memory through this
    // pointer. The colour must also be in place before buildStream, which reads it.
    plane->m_allocator = allocator;
    plane->m_color = color;
    if (!plane->buildStream(device, width, height, stagingAllocator)) {
        plane->release();
        return nullptr;
    }
    plane->m_declaration = device->getVertexDeclaration(kFigureElements, 4);
    if (plane->m_declaration == nullptr) {
        plane->release();
        return nullptr;
    }
    // The reference is taken together with the assignment, to match the release in the base
    // destructor.
    device->addRef();
    plane->m_device = device;
    return plane;
}

bool CFigurePlane::buildStream(CDX11GraphicsDevice* device, float width, float height,
                               IMemoryAllocator* stagingAllocator) {
    if (stagingAllocator != nullptr) {
        S_ALLOC_TAG tag;
        tag.category = kAllocCategory;
        auto* staging = static_cast<S_FIGURE_VERTEX*>(stagingAllocator->allocate(kFigureBytes, tag));
        if (staging == nullptr)
            return false;
        buildVertices(staging, m_color, width, height);
        m_stream = device->createVertexStream(staging, kFigureBytes, 0);
        // The staging copy is freed whether or not the stream was created.
        stagingAllocator->free(staging);
        return m_stream != nullptr;
    }
    m_stream = device->createVertexStream(nullptr, kFigureBytes, 0);
    if (m_stream == nullptr)
        return false;
    // Without a staging allocator, the vertices are built on the stack and copied into the locked
    // stream in one go. If the lock yields no pointer, m_stream stays set and create's release of
    // the plane disposes of it.
    void* target = nullptr;
    m_stream->lock(&target, GPU_LOCK_WRITE);
    if (target == nullptr)
        return false;
    S_FIGURE_VERTEX vertices[kVertices];
    buildVertices(vertices, m_color, width, height);
    std::memcpy(target, vertices, kFigureBytes);
    m_stream->unlock();
    return true;
}

bool CFigurePlane::bind() {
    if (m_device == nullptr)
        return false;
    m_device->setVertexDeclaration(m_declaration);
    m_device->setVertexStream(0, m_stream, kFigureStride, 0);
    return true;
}

bool CFigurePlane::draw() {
    if (!bind())
        return false;
    m_device->drawPrimitive(kTriangleList, 0, kVertices);
    return true;
}

// Each instance repeats the same six vertices; nothing is drawn when binding fails.
bool CFigurePlane::drawInstanced(uint32_t instanceCount) {
    if (!bind())
        return false;
    m_device->drawInstancedPrimitive(kTriangleList, kVertices, instanceCount, 0, 0);
    return true;
}

} // namespace vxgl
