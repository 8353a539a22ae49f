// The one manager of the framework's 2D primitive buffers: it holds the vertex declaration every
// primitive shares and serialises the creation and release of buffers, so primitives can be made
// and dropped on any thread.
#pragma once

#include <cstdint>

#include "ambrix/layout/AXPrimVertexBuffer2D.h"
#include "vxgl/system/SpinLock.h"
#include "vxgl/dx11/VertexDeclaration.h"

namespace ambrix {

class AXPrimBufferManager2D {
public:
    static constexpr uint32_t kVertexCapacity = 100000;

    // Takes the shared declaration from the process's graphics device (none without a device).
    AXPrimBufferManager2D();
    ~AXPrimBufferManager2D();
    AXPrimBufferManager2D(const AXPrimBufferManager2D&) = delete;
    AXPrimBufferManager2D& operator=(const AXPrimBufferManager2D&) = delete;

    bool createBuffer(AXPrimVertexBuffer2D* buffer, uint32_t n);
    void releaseBuffer(AXPrimVertexBuffer2D* buffer);

    // Statistics; nothing changes them.
    uint32_t getCounterA();
    uint32_t getCapacity();
    uint32_t getCounterDifference();

    // Primitives use it without a reference of their own.
    vxgl::CDX11VertexDeclaration* getVertexDeclaration() const { return m_vertexDeclaration; }

private:
    SpinLock m_lock{-1, 0};
    vxgl::CDX11VertexDeclaration* m_vertexDeclaration = nullptr;
    uint32_t m_counterA = 0;
    uint32_t m_vertexCapacity = kVertexCapacity;
    uint32_t m_counterB = 0;
};

// The process's manager, made in heap kind 3 by init2DDrawing and gone after shutdown2DDrawing.
AXPrimBufferManager2D* getPrimBufferManager2D();
bool init2DDrawing();
void shutdown2DDrawing();

} // namespace ambrix
