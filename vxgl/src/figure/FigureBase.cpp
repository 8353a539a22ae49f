// The figure base: what a figure releases and where its memory goes.
#include "vxgl/figure/FigureBase.h"

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

CFigureBase::~CFigureBase() {
    if (m_stream != nullptr)
        m_stream->release();
    if (m_extra != nullptr)
        m_extra->release();
    if (m_declaration != nullptr)
        m_declaration->release();
    if (m_device != nullptr)
        m_device->release();
}

void CFigureBase::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CFigureBase();
    if (allocator != nullptr)
        allocator->free(this);
}

} // namespace vxgl
