// The base of ready-made figures: a vertex buffer with its declaration that draws itself with
// one command through the device it was made on. The figure keeps a reference on the device and
// gives its own memory back to the allocator it came from.
#pragma once

#include <cstdint>

#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class IMemoryAllocator;

class CFigureBase : public CResource {
public:
    // Records the figure's draw; the base draws nothing.
    virtual bool draw() { return false; }
    // The topology code of the figure's draw (0 for the base).
    virtual uint32_t getTopology() const { return 0; }

    void destroySelf() override;

    CDX11GraphicsDevice* getDevice() const { return m_device; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }
    CDX11VertexDeclaration* getDeclaration() const { return m_declaration; }
    CDX11VertexStream* getStream() const { return m_stream; }
    uint32_t getColor() const { return m_color; }

protected:
    CFigureBase() = default;
    ~CFigureBase() override;

    CDX11GraphicsDevice* m_device = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11VertexStream* m_stream = nullptr;
    // A further GPU object a figure may keep (released with the figure).
    CResource* m_extra = nullptr;
    uint32_t m_color = 0xFF000000u;
};

} // namespace vxgl
