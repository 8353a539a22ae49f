// The texture objects the device creates: 2D textures and 2D texture arrays (CDX11Texture), cube
// textures and cube arrays (CDX11CubeTexture) and volume textures (CDX11VolumeTexture). Each embeds the texture record every texture
// user passes around and lives in one block from the device's allocator together with its lock
// records (one per subresource), its surfaces (render targets) and its per-mip unordered-access
// views. CPU access goes through lockSubresource/unlockSubresource: a dynamic texture locked in
// discard mode is mapped itself, everything else through a staging copy of that one subresource.
#pragma once

#include "vxgl/dx11/Surface.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/system/Resource.h"

#include "platform/gpu/Gpu.h"

#include <cstdint>
#include <cstring>

namespace vxgl {

class CDX11TextureFactory;

// The CPU lock of one subresource: the staging copy held between lock and unlock (null for a
// direct map) and the lock mode (GpuLockMode numbers; 0 when not locked).
struct S_TEXTURE_LOCK {
    platform::gpu::Texture2D* staging;
    int32_t mode;
};

// The CPU lock of one volume mip: its staging copy and lock mode (0 when not locked).
struct S_VOLUME_LOCK {
    platform::gpu::Texture3D* staging;
    int32_t mode;
};

// Where a volume lock starts, and the pitches it answers (bytes between rows and depth slices).
struct S_VOLUME_ORIGIN {
    uint32_t x, y, z;
};
struct S_VOLUME_PITCHES {
    uint32_t rowPitch;
    uint32_t depthPitch;
};

// What the factory hands a texture object at construction.
struct S_TEXTURE_PARTS {
    platform::gpu::Resource* resource;
    platform::gpu::View* linearView;
    platform::gpu::View* srgbView;
    platform::gpu::View* unorderedView;
    uint32_t width;
    uint32_t height;
    int32_t code;
    uint32_t mips;
    // Array slices (2D) or cubes (cube textures); 0 = not an array. The depth of a volume.
    uint32_t arraySize;
    bool srgbSelected;
};

// The sampler-key views shared by both texture classes: bits 0-15 and 16-31 of the record's
// default sampler key are the two state words, the high 32 bits the LOD bias.
class CDX11TextureBase : public CResource {
public:
    S_TEXTURE_DATA& getData() { return m_data; }
    const S_TEXTURE_DATA& getData() const { return m_data; }
    uint16_t getWidth() const { return m_data.width; }
    uint16_t getHeight() const { return m_data.height; }
    uint32_t getFormatCode() const { return m_data.getFormatCode(); }
    uint32_t getMipCount() const { return getTextureMipCount(m_data); }
    uint32_t getMaxMipLevel() const { return getMipCount() - 1; }
    uint32_t getKind() const { return getTextureKind(m_data); }

    uint16_t getStateWord(int index) const { return uint16_t(m_data.samplerKey >> ((index & 1) * 16)); }
    void setStateWord(int index, uint16_t value) {
        const int shift = (index & 1) * 16;
        m_data.samplerKey = (m_data.samplerKey & ~(uint64_t(0xFFFF) << shift)) | uint64_t(value) << shift;
    }
    // The low three bits of the second state word.
    void setSecondStateLow(uint16_t value) { setStateWord(1, uint16_t((getStateWord(1) & ~7u) | (value & 7u))); }
    float getLodBias() const {
        const uint32_t bits = uint32_t(m_data.samplerKey >> 32);
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    void setLodBias(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        m_data.samplerKey = (m_data.samplerKey & 0xFFFFFFFFu) | uint64_t(bits) << 32;
    }

    // The texture's sampler word (TextureData.h) and its setters.
    uint16_t getSamplerWord() const { return m_data.getSamplerWord(); }
    void setAddressModes(uint32_t u, uint32_t v) { m_data.setAddressModes(u, v); }
    void setFilters(uint32_t magnification, uint32_t minification, uint32_t mip) {
        m_data.setFilters(magnification, minification, mip);
    }

    bool findAttribute(uint16_t id, const void** data, uint32_t* size) const {
        return findTextureAttribute(m_data, id, data, size);
    }
    const void* findAttributeData(uint16_t id) const { return findTextureAttributeData(m_data, id); }
    // Selects the linear (0) or sRGB (1) shader view (see CDX11TextureFactory::switchShaderView).
    void switchShaderView(uint32_t variant);
    bool restrictMipRange(uint32_t first, uint32_t last);

    CDX11TextureFactory* getFactory() const { return m_factory; }

    // The name a graphics debugger shows for the texture; longer names are cut to
    // kDebugNameLength - 1 bytes, null clears it.
    static constexpr size_t kDebugNameLength = 48;
    void setDebugName(const char* name) {
        const size_t length = name != nullptr ? strnlen(name, kDebugNameLength - 1) : 0;
        if (length != 0)
            std::memcpy(m_debugName, name, length);
        m_debugName[length] = '\0';
    }
    const char* getDebugName() const { return m_debugName; }

protected:
    CDX11TextureBase(CDX11TextureFactory* factory, const S_TEXTURE_PARTS& parts, uint32_t kind);
    ~CDX11TextureBase() override;

    // Locks subresource `index` of the resource (a 2D slice of max(width >> mip, 1) by
    // max(height >> mip, 1)); direct: map the resource itself with discard.
    uint32_t lockIndex(void** out, uint32_t index, uint32_t mip, int32_t mode, bool direct);
    void unlockIndex(uint32_t index, bool copyDiscard);
    platform::gpu::Texture2D* resource() const { return static_cast<platform::gpu::Texture2D*>(m_data.resource); }

    CDX11TextureFactory* m_factory;
    S_TEXTURE_DATA m_data;
    S_TEXTURE_LOCK* m_locks = nullptr;
    uint32_t m_lockCount = 0;
    CDX11Surface* m_surfaces = nullptr;
    uint32_t m_surfaceCount = 0;
    char m_debugName[kDebugNameLength] = {};
};

class CDX11Texture final : public CDX11TextureBase {
public:
    CDX11Texture(CDX11TextureFactory* factory, const S_TEXTURE_PARTS& parts, bool dynamic);
    ~CDX11Texture() override;
    // Frees the block through the factory.
    void destroySelf() override;

    // Both answer the row pitch, 0 on failure (*out null): no resource, a mip or slice outside
    // the texture, a subresource already locked, an unknown mode, a failed staging copy or map.
    uint32_t lock(void** out, uint32_t mip, int32_t mode) { return lockSubresource(out, 0, mip, mode); }
    uint32_t lockSubresource(void** out, uint32_t slice, uint32_t mip, int32_t mode);
    void unlock(uint32_t mip) { unlockSubresource(0, mip); }
    void unlockSubresource(uint32_t slice, uint32_t mip);

    uint32_t getArraySize() const { return m_data.depth; }
    uint32_t getSubresourceIndex(uint32_t slice, uint32_t mip) const { return mip + slice * getMipCount(); }
    bool isDynamic() const { return m_dynamic; }
    bool hasSliceSurfaces() const { return m_sliceSurfaces; }
    // Surfaces of a render target: one per mip (whole array), then with slice surfaces one per
    // slice and mip (index slice x mips + mip after the first group). Null outside.
    CDX11Surface* getSurface(uint32_t index) const { return index < m_surfaceCount ? &m_surfaces[index] : nullptr; }
    uint32_t getSurfaceCount() const { return m_surfaceCount; }
    // The unordered-access view of a mip (null without unordered access).
    platform::gpu::View* getMipUnorderedView(uint32_t mip) const {
        return m_mipViews != nullptr && mip < getMipCount() ? m_mipViews[mip] : nullptr;
    }

private:
    friend class CDX11TextureFactory;
    platform::gpu::View** m_mipViews = nullptr;
    bool m_dynamic;
    bool m_sliceSurfaces = false;
};

class CDX11CubeTexture final : public CDX11TextureBase {
public:
    CDX11CubeTexture(CDX11TextureFactory* factory, const S_TEXTURE_PARTS& parts);
    ~CDX11CubeTexture() override;
    void destroySelf() override;

    // Always through a staging copy of one face; modes 1-3 copy it back on unlock (a discard
    // write would otherwise be lost).
    uint32_t lock(void** out, uint32_t mip, uint32_t face, int32_t mode) {
        return lockSubresource(out, 0, mip, face, mode);
    }
    uint32_t lockSubresource(void** out, uint32_t slice, uint32_t mip, uint32_t face, int32_t mode);
    void unlock(uint32_t mip, uint32_t face) { unlockSubresource(0, mip, face); }
    void unlockSubresource(uint32_t slice, uint32_t mip, uint32_t face);

    // Cubes in the texture (1 when not an array).
    uint32_t getCubeCount() const { return m_data.depth; }
    uint32_t getSubresourceIndex(uint32_t slice, uint32_t mip, uint32_t face) const {
        return mip + (face + slice * 6) * getMipCount();
    }
    // Surfaces: for cube c and mip l, faces 0-5 then the whole cube: index (c x mips + l) x 7 + f
    // (f = 6 for the whole cube).
    CDX11Surface* getSurface(uint32_t cube, uint32_t mip, uint32_t face) const {
        const uint32_t index = (cube * getMipCount() + mip) * 7 + face;
        return face <= 6 && index < m_surfaceCount ? &m_surfaces[index] : nullptr;
    }
    uint32_t getSurfaceCount() const { return m_surfaceCount; }

private:
    friend class CDX11TextureFactory;
};

class CDX11VolumeTexture final : public CDX11TextureBase {
public:
    CDX11VolumeTexture(CDX11TextureFactory* factory, const S_TEXTURE_PARTS& parts);
    ~CDX11VolumeTexture() override;
    void destroySelf() override;

    // Maps one mip through a staging copy of it (its content always copied in); *out addresses
    // texel (x, y, z) of the mip. On failure *out is null and the pitches are 0: no resource, a mip
    // or origin outside the texture, the mip already locked, an unknown mode, a failed copy or map.
    void lock(S_VOLUME_PITCHES& pitches, void** out, uint32_t mip, const S_VOLUME_ORIGIN& origin, int32_t mode);
    // Modes 1-3 copy the mip back (a discard write would otherwise be lost).
    void unlock(uint32_t mip);

    uint32_t getDepth() const { return m_data.depth; }
    // The render-target surface of a mip over all its depth slices (null unless made as a target).
    CDX11Surface* getSurface(uint32_t mip) const { return mip < m_surfaceCount ? &m_surfaces[mip] : nullptr; }
    // The unordered-access view of a mip over all its depth slices (null without unordered access).
    platform::gpu::View* getMipUnorderedView(uint32_t mip) const {
        return m_mipViews != nullptr && mip < getMipCount() ? m_mipViews[mip] : nullptr;
    }

private:
    friend class CDX11TextureFactory;
    S_VOLUME_LOCK* m_volumeLocks = nullptr;
    platform::gpu::View** m_mipViews = nullptr;
};

} // namespace vxgl
