// The vertex stage of every post-effect pass: a device vertex program drawing one screen quad,
// with constants that place the quad and its texture coordinates; sampling kinds add N tap
// offsets in M = ceil(N / 2) float4 registers. The cache shares one shader per kind and profile
// bank among all loaded post effects; kind 256 is a package's own shader and is never shared.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

struct VxglProbe;

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11HLVertexShader;
class CDX11SynergisticGraphicsContext;
class CDX11VertexDeclaration;
class CDX11VertexStream;

enum PostEffectVertexShaderKind : int32_t {
    PE_VS_SAMPLING_1 = 0,
    PE_VS_SAMPLING_4 = 1,
    PE_VS_SAMPLING_8 = 2,
    PE_VS_SAMPLING_16 = 3,
    PE_VS_SAMPLING_5 = 4,
    PE_VS_SAMPLING_7 = 5,
    PE_VS_SAMPLING_9 = 6,
    PE_VS_SAMPLING_11 = 7,
    PE_VS_SAMPLING_13 = 8,
    PE_VS_USER = 256,
};
inline constexpr int32_t kPostEffectSharedKinds = 9;
inline constexpr uint32_t kPostEffectQuadStride = 24;
inline constexpr uint32_t kPostEffectQuadVertices = 4;

class CPostEffectVertexShader : public CResource {
public:
    // A shader of kind (0-8 or 256) from bytecode, made from owner with one reference; null when
    // the kind is unknown or the device program cannot be made.
    static CPostEffectVertexShader* createOfKind(int32_t kind, IMemoryAllocator* owner, CDX11GraphicsDevice* device,
                                                 const void* bytecode, uint32_t length);

    void destroySelf() override;
    // Binds the program, the quad declaration and the quad stream in slot 0.
    virtual void apply(CDX11SynergisticGraphicsContext* context);
    // Sampling kinds keep the first M float4 offsets; the others ignore them.
    virtual void setSamplingOffsets(const float (*offsets)[4], uint32_t count) {}
    // Records the placing constants (and the tap offsets) that the program declares.
    virtual void commitParameters(CDX11SynergisticGraphicsContext* context);

    void setVertexStream(CDX11VertexStream* stream);
    void setVertexDeclaration(CDX11VertexDeclaration* declaration);
    void setTextureTransform(float scaleU, float scaleV, float offsetU, float offsetV);

    CDX11HLVertexShader* getDeviceShader() const { return m_shader; }
    CDX11VertexStream* getVertexStream() const { return m_stream; }
    CDX11VertexDeclaration* getVertexDeclaration() const { return m_declaration; }
    int32_t getKind() const { return m_kind; }
    uint32_t getVertexCount() const { return m_vertexCount; }
    uint32_t getPositionOffsetHandle() const { return m_positionOffsetHandle; }
    uint32_t getTextureParameterHandle() const { return m_textureParameterHandle; }

protected:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    explicit CPostEffectVertexShader(int32_t kind) : m_kind(kind) {}
    ~CPostEffectVertexShader() override;
    bool create(CDX11GraphicsDevice* device, const void* bytecode, uint32_t length);
    virtual bool resolveParameters() { return true; }
    // Looks each name up on the device program (0 when absent); always true.
    bool resolveHandles(uint32_t count, const char* const* names, uint32_t* handles);

    IMemoryAllocator* m_owner = nullptr;
    CDX11HLVertexShader* m_shader = nullptr;
    CDX11VertexStream* m_stream = nullptr;
    CDX11VertexDeclaration* m_declaration = nullptr;
    float m_textureTransform[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    // In pixels; (0, 0) from construction: nothing in the product moves a post-effect quad, so only
    // tests set it.
    float m_positionOffset[2] = {0.0f, 0.0f};
    int32_t m_kind;
    uint32_t m_vertexCount = kPostEffectQuadVertices;
    uint32_t m_positionOffsetHandle = 0;
    uint32_t m_textureParameterHandle = 0;
};

// The shared shaders of kinds 0-8 in two banks (profile 4, profiles 0-3), the quad stream and its
// declaration. Each filled entry holds one reference.
class PostEffectVertexShaderCache {
public:
    ~PostEffectVertexShaderCache() { clear(); }
    // The declaration and the 96-byte quad stream; false (no stream) without the declaration.
    bool createQuad(CDX11GraphicsDevice* device);
    // Kinds 0-8: the bank's shader (one more reference), made from bytecode when the entry is
    // empty. Kind 256: a new shader each time. Other kinds, a negative profile or a failed
    // creation: null.
    CPostEffectVertexShader* acquire(int32_t profile, int32_t kind, const void* bytecode, uint32_t length,
                                     CDX11GraphicsDevice* device, IMemoryAllocator* allocator);
    // Whether the bank entry of (profile, kind) is filled (the reader then skips the bytes).
    bool holds(int32_t profile, int32_t kind) const;
    void clear();

    CDX11VertexStream* getQuadStream() const { return m_quad; }
    CDX11VertexDeclaration* getDeclaration() const { return m_declaration; }

private:
    CPostEffectVertexShader*& entry(int32_t profile, int32_t kind) {
        return m_banks[profile < 4 ? 1 : 0][kind];
    }

    CPostEffectVertexShader* m_banks[2][kPostEffectSharedKinds] = {};
    CDX11VertexStream* m_quad = nullptr;
    CDX11VertexDeclaration* m_declaration = nullptr;
};

} // namespace vxgl
