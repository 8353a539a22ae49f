// Creation, release and upload of a 2D primitive's vertex buffer.
#include "ambrix/layout/AXPrimVertexBuffer2D.h"

#include <cstring>

#include "ambrix/memory/Memory.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/system/ThreadUtil.h"

namespace ambrix {

namespace {

// Holds a primitive's vertices twice: a zeroed CPU copy for writers to fill and a GPU stream that
// upload() copies it into. create() ends with both or fails, and release() drops both. The order
// is create, write, upload, and the last two can be repeated.
const vxgl::S_ALLOC_TAG kVertexTag{vxgl::ALLOC_CATEGORY_OBJECT};

// Allocation and freeing have to name the same heap, so both ask here.
vxgl::IMemoryAllocator* vertexHeap() {
    return getHeapByKind(HEAP_KIND_USER);
}

} // namespace

// Offsets are in bytes: a 16-byte position, 4 colour bytes, then two floats ending at byte 28.
// AXPrimVertex2D has to match this layout.
const vxgl::S_VERTEX_ELEMENT primVertexElements2D[kPrimVertexElementCount2D] = {
    {0, 0, vxgl::VERTEX_TYPE_FLOAT4, 0, vxgl::VERTEX_USAGE_POSITION, 0},
    {0, 16, vxgl::VERTEX_TYPE_UBYTE4N, 0, vxgl::VERTEX_USAGE_COLOR, 0},
    {0, 20, vxgl::VERTEX_TYPE_FLOAT2, 0, vxgl::VERTEX_USAGE_TEXCOORD, 0},
};

// The pointers are overwritten without freeing what they held, so an object in use needs release()
// first.
bool AXPrimVertexBuffer2D::create(uint32_t n) {
    m_firstVertex = 0;
    m_vertexCount = n;
    const uint64_t bytes = uint64_t(n) * kPrimVertexSize2D;
    // A stream length is 32 bits; a count that does not fit cannot be drawn.
    if (n == 0 || bytes > UINT32_MAX) {
        m_vertexCount = 0;
        return false;
    }
    m_cpuVertices = static_cast<AXPrimVertex2D*>(allocateMemory(bytes, vertexHeap(), kVertexTag));
    if (m_cpuVertices != nullptr) {
        std::memset(m_cpuVertices, 0, size_t(bytes));
        if (vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice())
            m_gpuStream =
                device->createVertexStream(nullptr, uint32_t(bytes), 1);
    }
    // Writers index the CPU copy by vertexCount and uploads lock the stream: half a buffer is
    // worse than none.
    if (m_cpuVertices == nullptr || m_gpuStream == nullptr) {
        release();
        return false;
    }
    return true;
}

void AXPrimVertexBuffer2D::release() {
    m_firstVertex = 0;
    m_vertexCount = 0;
    if (m_cpuVertices != nullptr) {
        freeMemory(m_cpuVertices, vertexHeap());
        m_cpuVertices = nullptr;
    }
    if (m_gpuStream != nullptr) {
        m_gpuStream->release();
        m_gpuStream = nullptr;
    }
}

bool AXPrimVertexBuffer2D::upload() {
    if (m_gpuStream == nullptr || m_cpuVertices == nullptr)
        return false;
    void* memory = nullptr;
    m_gpuStream->lock(&memory, vxgl::GPU_LOCK_READ_WRITE);
    // The first lock counts as attempt 1, so at most kLockAttempts - 1 retries follow, each after
    // the calling thread has slept.
    for (uint32_t attempt = 1; memory == nullptr && attempt < kLockAttempts; ++attempt) {
        sleepMs(kLockRetryMilliseconds);
        m_gpuStream->lock(&memory, vxgl::GPU_LOCK_READ_WRITE);
    }
    if (memory == nullptr)
        return false;
    // m_firstVertex shifts only the destination; the CPU copy is read from its start.
    std::memcpy(static_cast<uint8_t*>(memory) + size_t(m_firstVertex) * kPrimVertexSize2D, m_cpuVertices,
                size_t(m_vertexCount) * kPrimVertexSize2D);
    m_gpuStream->unlock();
    return true;
}

} // namespace ambrix
