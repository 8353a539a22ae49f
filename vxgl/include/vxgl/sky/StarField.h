// The stars over a field: a point set read from a star file into a vertex buffer, with the texture
// each point is drawn with, the orientation of the sky and the twinkle phase. The star shader
// draws one point per star.
//
// Star file (little-endian): magic "_DVS", version "1000" (each compared as one 32-bit word), the
// star count (u32), 4 unread bytes, then count 20-byte vertices: direction x, y, z (f32), point
// size (f32), colour (4 bytes).
#pragma once

#include <atomic>
#include <cstdint>

#include "vxgl/math/Matrix4.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11TexContext;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class IInputStream;
class IMemoryAllocator;

struct S_STAR_VERTEX {
    float position[3];
    float size;
    uint8_t color[4];
};
static_assert(sizeof(S_STAR_VERTEX) == 20);

struct S_STAR_FILE_HEADER {
    uint32_t magic;
    uint32_t version;
    uint32_t starCount;
    uint32_t unused;
};
static_assert(sizeof(S_STAR_FILE_HEADER) == 16);

class CStarField {
public:
    // The file's tags as little-endian words.
    static constexpr uint32_t kMagic = 0x5356445Fu;   // "_DVS"
    static constexpr uint32_t kVersion = 0x30303031u; // "1000"
    static constexpr uint32_t kVertexBytes = sizeof(S_STAR_VERTEX);
    static constexpr uint32_t kAllocCategory = 27;

    // Reads the star file from the stream onto the device and keeps a reference on the texture
    // (which may be null). Null without a stream, device or allocator, or when the file is refused;
    // nothing made on the way is left behind. The orientation starts as the identity.
    static CStarField* create(IInputStream* stream, CDX11TexContext* texture, CDX11GraphicsDevice* device,
                              IMemoryAllocator* allocator);

    uint32_t addRef() { return uint32_t(m_refCount.fetch_add(1) + 1); }
    // Destroys the field and gives its memory back when the last reference goes.
    uint32_t release();

    // Advances the phase by dt x phaseSpeed, wrapping it once when it reaches 1.
    void animate(float dt);

    void setOrientation(const Matrix4& orientation) { m_orientation = orientation; }
    const Matrix4& getOrientation() const { return m_orientation; }
    void setPhaseScale(float scale) { m_phaseScale = scale; }
    float getPhaseScale() const { return m_phaseScale; }
    void setIntensity(float intensity) { m_intensity = intensity; }
    float getIntensity() const { return m_intensity; }
    void setPhase(float phase) { m_phase = phase; }
    float getPhase() const { return m_phase; }
    float getPhaseSpeed() const { return m_phaseSpeed; }
    uint32_t getStarCount() const { return m_starCount; }
    CDX11TexContext* getTexture() const { return m_texture; }
    CDX11VertexDeclaration* getDeclaration() const { return m_declaration; }
    CDX11VertexStream* getVertexStream() const { return m_vertices; }

private:
    CStarField() = default;
    ~CStarField() = default;
    bool load(IInputStream* stream, CDX11TexContext* texture, CDX11GraphicsDevice* device);
    bool readStarFile(CDX11GraphicsDevice* device, IInputStream* stream);
    void destroy();

    Matrix4 m_orientation = Matrix4::identity();
    IMemoryAllocator* m_allocator = nullptr;
    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11VertexStream* m_vertices = nullptr;
    CDX11TexContext* m_texture = nullptr;
    uint32_t m_starCount = 0;
    float m_phaseScale = 1.0f;
    float m_phase = 0.0f;
    float m_phaseSpeed = 0.5f;
    float m_intensity = 1.0f;
    std::atomic<int32_t> m_refCount{1};
};

} // namespace vxgl
