// The process's 2D primitive buffer manager: the shared declaration and locked buffer creation.
#include "ambrix/layout/AXPrimBufferManager2D.h"

#include "ambrix/memory/Memory.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace ambrix {

namespace {

// Null before init2DDrawing and after shutdown2DDrawing, so users of getPrimBufferManager2D have
// to test the pointer.
AXPrimBufferManager2D* g_primBufferManager = nullptr;
const vxgl::S_ALLOC_TAG kManagerTag{vxgl::ALLOC_CATEGORY_OBJECT};

} // namespace

AXPrimBufferManager2D::AXPrimBufferManager2D() {
    // Without a device the declaration is not fetched here, and the destructor tests for that
    // before releasing it.
    if (vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice())
        m_vertexDeclaration = device->getVertexDeclaration(primVertexElements2D, kPrimVertexElementCount2D);
}

AXPrimBufferManager2D::~AXPrimBufferManager2D() {
    if (m_vertexDeclaration != nullptr) {
        m_vertexDeclaration->release();
        m_vertexDeclaration = nullptr;
    }
}

bool AXPrimBufferManager2D::createBuffer(AXPrimVertexBuffer2D* buffer, uint32_t n) {
    // The guard holds the lock until the return, so creating and releasing blocks through the
    // manager exclude each other across threads.
    SpinLockGuard guard(&m_lock);
    return buffer->create(n);
}

void AXPrimBufferManager2D::releaseBuffer(AXPrimVertexBuffer2D* buffer) {
    SpinLockGuard guard(&m_lock);
    buffer->release();
}

uint32_t AXPrimBufferManager2D::getCounterA() {
    SpinLockGuard guard(&m_lock);
    return m_counterA;
}

uint32_t AXPrimBufferManager2D::getCapacity() {
    SpinLockGuard guard(&m_lock);
    return m_vertexCapacity;
}

uint32_t AXPrimBufferManager2D::getCounterDifference() {
    // Both counters are read under one lock, so the difference belongs to a single moment.
    SpinLockGuard guard(&m_lock);
    return m_counterA - m_counterB;
}

AXPrimBufferManager2D* getPrimBufferManager2D() {
    return g_primBufferManager;
}

bool init2DDrawing() {
    // A repeated call keeps the existing manager and returns true.
    if (g_primBufferManager == nullptr)
        g_primBufferManager = createObject<AXPrimBufferManager2D>(getHeapByKind(HEAP_KIND_USER), kManagerTag);
    return g_primBufferManager != nullptr;
}

void shutdown2DDrawing() {
    AXPrimBufferManager2D* manager = g_primBufferManager;
    // Cleared before the manager is destroyed, so a primitive released later finds null and frees
    // its block itself. The heap must be the one init2DDrawing allocated from.
    g_primBufferManager = nullptr;
    destroyObject(manager, getHeapByKind(HEAP_KIND_USER));
}

} // namespace ambrix
