// The figure plane: its vertices, its creation on a device and its draw.
#include "vxgl/figure/FigurePlane.h"

#include <new>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Allocation category of figures.
constexpr uint32_t kFigureCategory = 13;
constexpr uint32_t kFigureStride = sizeof(S_FIGURE_VERTEX);

// Position, normal, colour (packed), texture coordinate.
constexpr S_VERTEX_ELEMENT kFigureElements[4] = {
    {0, 0, 2, 0, 0, 0},
    {0, 12, 2, 0, 3, 0},
    {0, 24, 13, 0, 10, 0},
    {0, 28, 1, 0, 5, 0},
};

} // namespace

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
                                   float width, float height) {
    if (device == nullptr)
        return nullptr;
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = kFigureCategory;
    void* memory = allocator->allocateZero(sizeof(CFigurePlane), tag);
    if (memory == nullptr)
        return nullptr;
    auto* plane = new (memory) CFigurePlane();
    plane->addRef();
    plane->m_allocator = allocator;
    plane->m_color = color;
    S_FIGURE_VERTEX vertices[kVertices];
    buildVertices(vertices, color, width, height);
    plane->m_stream = device->createVertexStream(vertices, sizeof(vertices), 0);
    plane->m_declaration = plane->m_stream != nullptr ? device->getVertexDeclaration(kFigureElements, 4) : nullptr;
    if (plane->m_declaration == nullptr) {
        plane->release();
        return nullptr;
    }
    device->addRef();
    plane->m_device = device;
    return plane;
}

CFigurePlane::~CFigurePlane() {
    if (m_stream != nullptr)
        m_stream->release();
    if (m_declaration != nullptr)
        m_declaration->release();
    if (m_device != nullptr)
        m_device->release();
}

void CFigurePlane::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CFigurePlane();
    if (allocator != nullptr)
        allocator->free(this);
}

bool CFigurePlane::draw() {
    if (m_device == nullptr)
        return false;
    m_device->setVertexDeclaration(m_declaration);
    m_device->setVertexStream(0, m_stream, kFigureStride, 0);
    m_device->drawPrimitive(kTriangleList, 0, kVertices);
    return true;
}

} // namespace vxgl
