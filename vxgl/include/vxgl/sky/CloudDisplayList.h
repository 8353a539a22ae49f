// The cloud display list: turns the visible puffs of cloud particle objects into quads once per
// frame and draws them later as one indexed triangle list. It owns a ring of equally sized vertex
// buffers, one shared index buffer of quads and the declaration of the cloud particle vertex; each
// frame maps the next buffer of the ring, so the buffer drawn in the previous frame is not written
// while the device may still read it. It also carries what the particle shader needs: the atlas,
// the colour vectors with the variant word and the texture-binding block.
//
// Idle -> begin (recording) -> record any number of objects -> end (the buffer becomes the one to
// draw) -> draw through the cloud particle shader's draw record any number of times until the next
// begin. Recording and drawing are ordered by the
// owner; nothing inside locks.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CCloudParticleObject;
class CCloudParticleTexture;
class CDX11GraphicsDevice;
class CDX11IndexStream;
class CDX11SynergisticGraphicsContext;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class IMemoryAllocator;
struct S_CAMERA;
struct S_CLOUD_PARTICLE_DRAW;
struct S_CLOUD_PARTICLE_VERTEX;

class CCloudDisplayList final : public CResource {
public:
    static constexpr uint32_t kVerticesPerQuad = 4;
    static constexpr uint32_t kIndicesPerQuad = 6;
    // 16-bit indices reach 65536 vertices: 16384 quads.
    static constexpr uint32_t kMaxCapacity = 16384;
    static constexpr uint32_t kPrimitiveTriangleList = 3;

    // capacity quads per buffer, bufferCount buffers of the usage (1: dynamic, writable by the
    // processor). Null for a capacity of 0 or above 16384, no buffers, no device or allocator, or
    // a buffer or the declaration that cannot be made (nothing of the list is kept).
    static CCloudDisplayList* create(uint32_t capacity, uint32_t bufferCount, int32_t usage,
                                     CDX11GraphicsDevice* device, IMemoryAllocator* allocator = nullptr);

    // Opens a recording for the camera: maps the next buffer of the ring and drops the atlas. False
    // while a recording is open, without a camera or capacity, and when the buffer cannot be mapped
    // (the camera is then stored and the atlas dropped).
    bool begin(const S_CAMERA* camera);
    // Writes the object's visible puffs, highest index first. The first object after begin gives
    // the list its atlas; an object of another atlas is skipped, and so is one with more live puffs
    // than the room left.
    void record(const CCloudParticleObject& object, bool facing);
    // Room for quads more quads (the atlas rule of record applies); null when there is none. The
    // caller writes them and commits.
    S_CLOUD_PARTICLE_VERTEX* reserve(uint32_t quads, CCloudParticleTexture* atlas);
    // Counts quads written through reserve; ignored past the capacity or outside a recording.
    void commit(uint32_t quads);
    // Closes the recording: the buffer written becomes the one to draw.
    void end();
    // The last closed buffer as the cloud particle shader's draw record: one particle per quad,
    // the variant word as the format mask with the colour vectors, and a draw that records the
    // quads on the context as one triangle list (nothing when there are none). The record points
    // at the list without a reference: it is drawn before the list changes or goes.
    void fillDrawRecord(S_CLOUD_PARTICLE_DRAW& out);

    bool isRecording() const { return m_writePosition != nullptr; }
    uint32_t getQuadCount() const { return m_quadCount; }
    uint32_t getCapacity() const { return m_capacity; }
    uint32_t getBufferCount() const { return m_bufferCount; }
    uint32_t getWriteIndex() const { return m_writeIndex; }
    uint32_t getDrawIndex() const { return m_drawIndex; }
    CCloudParticleTexture* getTexture() const { return m_atlas; }
    const Vector4* getColours() const { return m_colours; }
    uint32_t getShaderVariant() const { return m_variant; }
    const S_MATERIAL_TEXTURE_LIST& getBindingBlock() const { return m_binding; }
    CDX11VertexDeclaration* getVertexDeclaration() const { return m_declaration; }
    CDX11IndexStream* getIndexStream() const { return m_indexStream; }
    CDX11VertexStream* getVertexStream(uint32_t index) const {
        return index < m_bufferCount ? m_streams[index] : nullptr;
    }

    void destroySelf() override;

private:
    CCloudDisplayList() = default;
    ~CCloudDisplayList() override = default;
    // False when the list holds another atlas; otherwise takes the given one when it holds none.
    bool adoptAtlas(CCloudParticleTexture* atlas);
    void dropAtlas();
    // The record's draw: the list's quads on the context.
    static void drawQuads(void* list, CDX11SynergisticGraphicsContext* context);

    IMemoryAllocator* m_allocator = nullptr;
    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11IndexStream* m_indexStream = nullptr;
    const S_CAMERA* m_camera = nullptr;
    S_CLOUD_PARTICLE_VERTEX* m_writePosition = nullptr;
    uint32_t m_quadCount = 0;
    uint32_t m_writeIndex = 0;
    uint32_t m_drawIndex = 0;
    CCloudParticleTexture* m_atlas = nullptr;
    Vector4 m_colours[4] = {Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 0.0f),
                            Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 0.0f)};
    uint32_t m_variant = 0;
    S_MATERIAL_TEXTURE_LIST m_binding{};
    uint32_t m_capacity = 0;
    uint32_t m_bufferCount = 0;
    CDX11VertexStream** m_streams = nullptr;
};

} // namespace vxgl
