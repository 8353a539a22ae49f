// The vertex buffer of one framework 2D primitive: a CPU copy the primitive writes its vertices
// into, and a dynamic vertex stream of the graphics device that the whole copy is uploaded to
// before a draw of a changed primitive.
#pragma once

#include <cstdint>

#include "ambrix/layout/AXPrimVertex2D.h"
#include "vxgl/dx11/GpuBuffers.h"

namespace ambrix {

class AXPrimVertexBuffer2D {
public:
    // How long an upload waits before locking a busy stream again, and how often it tries.
    static constexpr uint32_t kLockRetryMilliseconds = 1;
    static constexpr uint32_t kLockAttempts = 32;

    AXPrimVertexBuffer2D() = default;
    ~AXPrimVertexBuffer2D() { release(); }
    AXPrimVertexBuffer2D(const AXPrimVertexBuffer2D&) = delete;
    AXPrimVertexBuffer2D& operator=(const AXPrimVertexBuffer2D&) = delete;

    // Expects an empty buffer. Makes n zeroed vertices in heap kind 3 and a dynamic stream of the
    // same size. When either cannot be had the buffer is left empty and false answered.
    bool create(uint32_t n);
    // Frees both copies; a released buffer finds nothing to free.
    void release();
    // Copies the whole CPU copy into the stream, retrying a refused lock up to kLockAttempts times.
    // False (nothing copied) without a stream or when every lock was refused.
    bool upload();

    uint32_t getFirstVertex() const { return m_firstVertex; }
    uint32_t getVertexCount() const { return m_vertexCount; }
    vxgl::CDX11VertexStream* getGpuStream() const { return m_gpuStream; }
    AXPrimVertex2D* getVertices() { return m_cpuVertices; }
    // Vertex i of the CPU copy; null outside the buffer.
    AXPrimVertex2D* getVertex(uint32_t i) { return i < m_vertexCount ? m_cpuVertices + i : nullptr; }

private:
    uint32_t m_firstVertex = 0;
    uint32_t m_vertexCount = 0;
    vxgl::CDX11VertexStream* m_gpuStream = nullptr;
    AXPrimVertex2D* m_cpuVertices = nullptr;
};

} // namespace ambrix
