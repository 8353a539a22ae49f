// The cloud display list: its buffers, the recording of particle objects and the draw.
#include "vxgl/sky/CloudDisplayList.h"

#include <new>
#include <vector>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/sky/CloudParticleObject.h"
#include "vxgl/sky/CloudParticleQuads.h"
#include "vxgl/sky/CloudParticleTexture.h"
#include "vxgl/sky/SkyShaders.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Collects cloud puffs as textured quads in a ring of vertex buffers and hands the finished batch
// to the renderer as a draw callback. A frame runs begin, then any mix of record and reserve with
// commit, then end, and only then fillDrawRecord, whose callback drawQuads issues the draw. The
// quad count is the shared cursor: it places the next write and later sizes the draw. All buffers
// share one index buffer, built once in create, and one batch can use only one atlas.
constexpr int32_t kListIndexFormat16 = 1;
constexpr int32_t kListIndexUsage = 0;
constexpr uint32_t kListVertexStride = sizeof(S_CLOUD_PARTICLE_VERTEX);
constexpr uint32_t kListQuadBytes = kListVertexStride * CCloudDisplayList::kVerticesPerQuad;

} // namespace

CCloudDisplayList* CCloudDisplayList::create(uint32_t capacity, uint32_t bufferCount, int32_t usage,
                                             CDX11GraphicsDevice* device, IMemoryAllocator* allocator) {
    if (capacity == 0 || capacity > kMaxCapacity || bufferCount == 0 || device == nullptr)
        return nullptr;
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    // One block holds the object and, right behind it, the array of stream pointers, so both are
    // freed together. The zero fill matters: destroySelf tells made streams from missing ones by
    // null.
    const uint64_t size = sizeof(CCloudDisplayList) + uint64_t(bufferCount) * sizeof(CDX11VertexStream*);
    void* block = allocator->allocateZero(size, S_ALLOC_TAG{kCloudAllocCategory, 0, nullptr});
    if (block == nullptr)
        return nullptr;
    auto* list = new (block) CCloudDisplayList();
    list->m_allocator = allocator;
    list->m_bufferCount = bufferCount;
    list->m_streams = reinterpret_cast<CDX11VertexStream**>(list + 1);
    list->addRef();

    list->m_declaration =
        device->getVertexDeclaration(kCloudParticleVertexElements, kCloudParticleVertexElementCount);
    // Quad q: vertices 4q to 4q + 3 as the triangles (0, 2, 1) and (1, 2, 3).
    std::vector<uint16_t> indices(size_t(capacity) * kIndicesPerQuad);
    for (uint32_t q = 0; q < capacity; ++q) {
        // Indices are 16-bit, so 4q + 3 must not pass 65535, which allows at most 16384 quads.
        // Quad 2 has base 8 and gets 8, 10, 9, 9, 10, 11.
        const uint16_t base = uint16_t(q * kVerticesPerQuad);
        const uint16_t quad[kIndicesPerQuad] = {base,
                                                uint16_t(base + 2),
                                                uint16_t(base + 1),
                                                uint16_t(base + 1),
                                                uint16_t(base + 2),
                                                uint16_t(base + 3)};
        for (uint32_t i = 0; i < kIndicesPerQuad; ++i)
            indices[size_t(q) * kIndicesPerQuad + i] = quad[i];
    }
    if (list->m_declaration != nullptr)
        list->m_indexStream = device->createIndexStream(
            indices.data(), uint32_t(indices.size() * sizeof(uint16_t)), kListIndexFormat16, kListIndexUsage);
    // A missing declaration also ends here, because the index stream is then not requested and
    // stays null.
    bool made = list->m_indexStream != nullptr;
    for (uint32_t i = 0; made && i < bufferCount; ++i) {
        list->m_streams[i] = device->createVertexStream(nullptr, capacity * kListQuadBytes, usage);
        made = list->m_streams[i] != nullptr;
    }
    if (!made) {
        list->release();
        return nullptr;
    }
    // Last: a list whose buffers are not all made never opens a recording.
    list->m_capacity = capacity;
    return list;
}

// Accepts a partly built list, since create releases one when a buffer fails. The stream array
// lies inside the block, so the streams go before the block is freed.
void CCloudDisplayList::destroySelf() {
    for (uint32_t i = 0; i < m_bufferCount; ++i)
        if (m_streams[i] != nullptr)
            m_streams[i]->release();
    if (m_indexStream != nullptr)
        m_indexStream->release();
    if (m_declaration != nullptr)
        m_declaration->release();
    dropAtlas();
    // Copied out first, because the member is gone once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CCloudDisplayList();
    allocator->free(this);
}

void CCloudDisplayList::dropAtlas() {
    if (m_atlas != nullptr) {
        m_atlas->release();
        m_atlas = nullptr;
    }
}

// The first non-null atlas of a recording wins and is held by a reference; a different one, or
// null after it, is refused. Null before that is accepted and leaves the choice open.
bool CCloudDisplayList::adoptAtlas(CCloudParticleTexture* atlas) {
    if (m_atlas == nullptr) {
        if (atlas != nullptr)
            atlas->addRef();
        m_atlas = atlas;
        return true;
    }
    return m_atlas == atlas;
}

// The camera is kept by pointer until end, so it must outlive the recording. If the lock yields no
// memory the count is already 0, and a later draw does nothing.
bool CCloudDisplayList::begin(const S_CAMERA* camera) {
    if (isRecording() || m_capacity == 0 || camera == nullptr)
        return false;
    m_camera = camera;
    m_quadCount = 0;
    void* mapped = nullptr;
    m_streams[m_writeIndex]->lock(&mapped, GPU_LOCK_DISCARD);
    m_writePosition = static_cast<S_CLOUD_PARTICLE_VERTEX*>(mapped);
    // The previous atlas is held until here because fillDrawRecord still needs it after end.
    dropAtlas();
    return m_writePosition != nullptr;
}

void CCloudDisplayList::record(const CCloudParticleObject& object, bool facing) {
    if (!adoptAtlas(object.getTexture()))
        return;
    // An object is taken whole or not at all: with room for 1000 quads and 900 used, one with 150
    // live puffs is skipped. The 64-bit sum cannot wrap.
    if (!isRecording() || uint64_t(m_quadCount) + object.getLiveCount() > m_capacity)
        return;
    const S_CLOUD_PARTICLE* particles = object.getParticles();
    const CCloudParticleTexture* atlas = object.getTexture();
    uint32_t written = 0;
    // The live count bounds what is written as long as nothing touched the opacities since the
    // object's update; the room left bounds it whatever happened.
    for (uint32_t i = object.getCount(); i-- > 0 && m_quadCount + written < m_capacity;) {
        const S_CLOUD_PARTICLE& particle = particles[i];
        if (!(particle.opacity > 0.0f) || atlas == nullptr)
            continue;
        S_CLOUD_PARTICLE_VERTEX* at = m_writePosition + size_t(m_quadCount + written) * kVerticesPerQuad;
        // A puff for which no quad is built does not advance the cursor, so the next puff
        // overwrites its slot.
        if (buildQuad(particle, at, m_camera->viewProjection, m_camera->eye, object.getField(), *atlas,
                      object.getThickness(), facing))
            ++written;
    }
    // Colours, variant and binding exist once per list, so the last object recorded sets them for
    // the whole batch.
    for (int i = 0; i < 4; ++i)
        m_colours[i] = object.getColours()[i];
    m_variant = object.getShaderVariant();
    m_binding = object.getBindingBlock();
    m_quadCount += written;
}

// Returns the place of the next free quad without moving the cursor. Until commit is called, a
// second reserve returns the same place and record writes over it.
S_CLOUD_PARTICLE_VERTEX* CCloudDisplayList::reserve(uint32_t quads, CCloudParticleTexture* atlas) {
    if (!adoptAtlas(atlas) || !isRecording() || uint64_t(m_quadCount) + quads > m_capacity)
        return nullptr;
    return m_writePosition + size_t(m_quadCount) * kVerticesPerQuad;
}

void CCloudDisplayList::commit(uint32_t quads) {
    if (isRecording() && uint64_t(m_quadCount) + quads <= m_capacity)
        m_quadCount += quads;
}

// Also call this after a failed begin, as it drops the camera pointer even when nothing is being
// recorded.
void CCloudDisplayList::end() {
    m_camera = nullptr;
    if (!isRecording())
        return;
    m_streams[m_writeIndex]->unlock();
    m_writePosition = nullptr;
    // The buffer just filled becomes the one to draw and writing moves on: with three buffers the
    // write index runs 0, 1, 2, 0.
    m_drawIndex = m_writeIndex;
    m_writeIndex = (m_writeIndex + 1) % m_bufferCount;
}

void CCloudDisplayList::fillDrawRecord(S_CLOUD_PARTICLE_DRAW& out) {
    out.particleCount = m_quadCount;
    out.formatMask = m_variant;
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            out.colors[i][c] = m_colours[i][c];
    // The record points into this list, so the list must stay alive, and not be recorded again,
    // until the draw has run.
    out.binding = &m_binding;
    out.textures = m_atlas != nullptr ? m_atlas->getTexContext() : nullptr;
    out.draw = &CCloudDisplayList::drawQuads;
    out.object = this;
}

// Count and buffer are read when the callback runs, not when the record was filled.
void CCloudDisplayList::drawQuads(void* object, CDX11SynergisticGraphicsContext* context) {
    const auto* list = static_cast<const CCloudDisplayList*>(object);
    if (list == nullptr || list->m_quadCount == 0 || context == nullptr)
        return;
    context->setVertexStream(0, list->m_streams[list->m_drawIndex], kListVertexStride, 0);
    context->setVertexDeclaration(list->m_declaration);
    context->setIndexStream(list->m_indexStream);
    // The draw counts down the context's pending draws and posts the segment at zero.
    context->drawIndexedPrimitive(kPrimitiveTriangleList, 0, list->m_quadCount * kIndicesPerQuad);
}

} // namespace vxgl
