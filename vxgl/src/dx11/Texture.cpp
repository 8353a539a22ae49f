// Texture objects: their records, per-subresource CPU locks through staging copies, surfaces and
// per-mip views, and their release.
#include "vxgl/dx11/Texture.h"

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/dx11/TextureFormats.h"

#include <algorithm>

namespace vxgl {

namespace {

// Map type and CPU access of a texture staging copy for each lock mode.
constexpr uint32_t kTextureLockMapTypes[4] = {platform::gpu::kMapRead, platform::gpu::kMapWrite,
                                              platform::gpu::kMapReadWrite, platform::gpu::kMapWrite};
// Indexed by the lock mode, which callers first check to be 0 to 3, and kept in step with the map
// types above. Mode 3 asks for plain write access because a staging resource cannot be mapped with
// discard.
constexpr uint32_t kTextureLockCpuAccess[4] = {
    platform::gpu::kCpuAccessRead, platform::gpu::kCpuAccessWrite,
    platform::gpu::kCpuAccessRead | platform::gpu::kCpuAccessWrite, platform::gpu::kCpuAccessWrite};

} // namespace

// Takes over the references in `parts` without adding its own, so a creation function must not
// release them once this has run.
CDX11TextureBase::CDX11TextureBase(CDX11TextureFactory* factory, const S_TEXTURE_PARTS& parts, uint32_t kind)
    : m_factory(factory), m_data{} {
    m_data.resource = parts.resource;
    m_data.linearView = parts.linearView;
    m_data.srgbView = parts.srgbView;
    m_data.unorderedView = parts.unorderedView;
    m_data.width = uint16_t(parts.width);
    m_data.height = uint16_t(parts.height);
    // One field serves as array size, cube count or volume depth. A count of 0, meaning not
    // arrayed, is stored as 1; the kind in the description tells a plain texture from an array of
    // one.
    m_data.depth = uint16_t(std::max(1u, parts.arraySize));
    m_data.description = packTextureDescription(uint32_t(parts.code), kind, parts.mips, parts.srgbSelected);
    m_data.samplerKey = getDefaultTextureSamplerKey(parts.mips);
    m_data.reinterpretFormat = kNoFormatCode;
}

// Derived destructors run first and still read the mip count from the record, so the record is
// released here, at the very end. A lock left open loses its staging copy without a copy back, so
// its writes are dropped.
CDX11TextureBase::~CDX11TextureBase() {
    for (uint32_t i = 0; i < m_lockCount; ++i)
        if (m_locks[i].staging != nullptr) {
            m_locks[i].staging->Release();
            m_locks[i] = S_TEXTURE_LOCK{nullptr, 0};
        }
    // Surfaces were built in place inside the texture's block, so their destructors are called by
    // hand. The count covers constructed surfaces, which lets a half-built render target be
    // destroyed too.
    for (uint32_t i = 0; i < m_surfaceCount; ++i)
        m_surfaces[i].~CDX11Surface();
    m_surfaceCount = 0;
    releaseTextureData(m_data);
}

void CDX11TextureBase::switchShaderView(uint32_t variant) { m_factory->switchShaderView(m_data, variant); }

bool CDX11TextureBase::restrictMipRange(uint32_t first, uint32_t last) {
    return m_factory->restrictMipRange(m_data, first, last);
}

// Returns the row pitch and sets `*out`, or returns 0 with a null pointer. A slot counts as taken
// if it has a staging copy or a nonzero mode: a mode 0 lock shows by its copy, a direct lock by
// its mode.
uint32_t CDX11TextureBase::lockIndex(void** out, uint32_t index, uint32_t mip, int32_t mode, bool direct) {
    *out = nullptr;
    platform::gpu::Texture2D* texture = resource();
    if (texture == nullptr || mode < 0 || mode > 3 || index >= m_lockCount || m_locks[index].mode != 0 ||
        m_locks[index].staging != nullptr)
        return 0;
    platform::gpu::DeviceContext* context = m_factory->getTextureContext();
    if (context == nullptr)
        return 0;
    platform::gpu::MappedSubresource mapped;
    // A direct lock maps the texture itself, so no staging copy is recorded and unlockIndex later
    // unmaps the texture at the same index.
    if (direct) {
        CTextureContextScope scope(*m_factory);
        if (!platform::gpu::succeeded(context->Map(texture, index, platform::gpu::kMapWriteDiscard, 0, &mapped)))
            return 0;
        m_locks[index] = S_TEXTURE_LOCK{nullptr, mode};
        *out = mapped.pData;
        return mapped.RowPitch;
    }
    const platform::gpu::Texture2DDesc& source = texture->GetDesc();
    platform::gpu::Texture2DDesc desc;
    // The staging copy is as large as the mip, never below one texel: a width of 256 at mip 3
    // gives 32, and a width of 4 at mip 4 shifts to 0 and becomes 1.
    desc.Width = std::max(1u, source.Width >> mip);
    desc.Height = std::max(1u, source.Height >> mip);
    desc.Format = source.Format;
    desc.SampleCount = source.SampleCount;
    desc.Usage = platform::gpu::kUsageStaging;
    desc.CPUAccessFlags = kTextureLockCpuAccess[mode];
    platform::gpu::Texture2D* staging = nullptr;
    if (!platform::gpu::succeeded(m_factory->getTextureGpuDevice()->CreateTexture2D(&desc, nullptr, &staging)))
        return 0;
    CTextureContextScope scope(*m_factory);
    // Write locks also fetch the current texels, because unlocking copies the whole subresource
    // back and texels the caller skipped must survive. A discard lock gives up the old content, so
    // the copy is saved.
    if (mode != GPU_LOCK_DISCARD)
        context->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, index, nullptr);
    if (!platform::gpu::succeeded(context->Map(staging, 0, kTextureLockMapTypes[mode], 0, &mapped))) {
        staging->Release();
        return 0;
    }
    // The slot is filled only after a successful map, so a failed lock leaves it free for another
    // try.
    m_locks[index] = S_TEXTURE_LOCK{staging, mode};
    *out = mapped.pData;
    return mapped.RowPitch;
}

// Ends either form of lock. A slot that holds nothing causes no GPU call and is merely cleared;
// without a context the staging copy is still released, but nothing is written back.
void CDX11TextureBase::unlockIndex(uint32_t index, bool copyDiscard) {
    if (index >= m_lockCount)
        return;
    S_TEXTURE_LOCK& lock = m_locks[index];
    platform::gpu::DeviceContext* context = m_factory->getTextureContext();
    if (context != nullptr && (lock.staging != nullptr || lock.mode == GPU_LOCK_DISCARD)) {
        CTextureContextScope scope(*m_factory);
        if (lock.staging != nullptr) {
            context->Unmap(lock.staging, 0);
            // Read locks are never copied back. A discard lock made through a staging copy reaches
            // the texture only if `copyDiscard` is set.
            const bool copyBack = lock.mode == GPU_LOCK_WRITE || lock.mode == GPU_LOCK_READ_WRITE ||
                                  (copyDiscard && lock.mode == GPU_LOCK_DISCARD);
            if (copyBack)
                context->CopySubresourceRegion(resource(), index, 0, 0, 0, lock.staging, 0, nullptr);
        } else {
            context->Unmap(resource(), index);
        }
    }
    if (lock.staging != nullptr)
        lock.staging->Release();
    lock = S_TEXTURE_LOCK{nullptr, 0};
}

// Any nonzero array size selects the array kind, so a size of 1 makes an array with one slice, not
// a plain 2D texture.
CDX11Texture::CDX11Texture(CDX11TextureFactory* factory, const S_TEXTURE_PARTS& parts, bool dynamic)
    : CDX11TextureBase(factory, parts, parts.arraySize != 0 ? TEXTURE_KIND_2D_ARRAY : TEXTURE_KIND_2D),
      m_dynamic(dynamic) {}

// Entries can be null when creation stopped between two mips. The pointer array itself is part of
// the texture's block and is not freed here.
CDX11Texture::~CDX11Texture() {
    if (m_mipViews != nullptr)
        for (uint32_t mip = 0; mip < getMipCount(); ++mip)
            if (m_mipViews[mip] != nullptr) {
                m_mipViews[mip]->Release();
                m_mipViews[mip] = nullptr;
            }
}

// The object sits in a factory block, so its destructor is run by hand. The factory pointer is
// read beforehand because members may not be used after the destructor.
void CDX11Texture::destroySelf() {
    CDX11TextureFactory* factory = m_factory;
    this->~CDX11Texture();
    factory->freeTextureBlock(this);
}

// Only a dynamic texture locked for discard is mapped directly; other combinations go through a
// staging copy.
uint32_t CDX11Texture::lockSubresource(void** out, uint32_t slice, uint32_t mip, int32_t mode) {
    *out = nullptr;
    if (mip >= getMipCount() || slice >= getArraySize())
        return 0;
    return lockIndex(out, getSubresourceIndex(slice, mip), mip, mode, m_dynamic && mode == GPU_LOCK_DISCARD);
}

void CDX11Texture::unlockSubresource(uint32_t slice, uint32_t mip) {
    if (mip < getMipCount() && slice < getArraySize())
        unlockIndex(getSubresourceIndex(slice, mip), true);
}

CDX11CubeTexture::CDX11CubeTexture(CDX11TextureFactory* factory, const S_TEXTURE_PARTS& parts)
    : CDX11TextureBase(factory, parts, parts.arraySize != 0 ? TEXTURE_KIND_CUBE_ARRAY : TEXTURE_KIND_CUBE) {}

CDX11CubeTexture::~CDX11CubeTexture() = default;

void CDX11CubeTexture::destroySelf() {
    CDX11TextureFactory* factory = m_factory;
    this->~CDX11CubeTexture();
    factory->freeTextureBlock(this);
}

// `slice` counts whole cubes and `face` runs from 0 to 5. Cube textures are never mapped directly,
// so discard locks use a staging copy here as well.
uint32_t CDX11CubeTexture::lockSubresource(void** out, uint32_t slice, uint32_t mip, uint32_t face, int32_t mode) {
    *out = nullptr;
    if (mip >= getMipCount() || face >= 6 || slice >= getCubeCount())
        return 0;
    return lockIndex(out, getSubresourceIndex(slice, mip, face), mip, mode, false);
}

void CDX11CubeTexture::unlockSubresource(uint32_t slice, uint32_t mip, uint32_t face) {
    if (mip < getMipCount() && face < 6 && slice < getCubeCount())
        unlockIndex(getSubresourceIndex(slice, mip, face), true);
}

// For a volume `parts.arraySize` carries the depth, so it has no say in the kind.
CDX11VolumeTexture::CDX11VolumeTexture(CDX11TextureFactory* factory, const S_TEXTURE_PARTS& parts)
    : CDX11TextureBase(factory, parts, TEXTURE_KIND_VOLUME) {}

CDX11VolumeTexture::~CDX11VolumeTexture() {
    for (uint32_t mip = 0; m_volumeLocks != nullptr && mip < getMipCount(); ++mip)
        if (m_volumeLocks[mip].staging != nullptr) {
            m_volumeLocks[mip].staging->Release();
            m_volumeLocks[mip] = S_VOLUME_LOCK{nullptr, 0};
        }
    for (uint32_t mip = 0; m_mipViews != nullptr && mip < getMipCount(); ++mip)
        if (m_mipViews[mip] != nullptr) {
            m_mipViews[mip]->Release();
            m_mipViews[mip] = nullptr;
        }
}

void CDX11VolumeTexture::destroySelf() {
    CDX11TextureFactory* factory = m_factory;
    this->~CDX11VolumeTexture();
    factory->freeTextureBlock(this);
}

// Returns nothing: failure shows as a null `*out` and zero pitches. Volumes keep one lock record
// per mip, and each lock has a staging copy, so testing that pointer is enough to find a mip
// already locked.
void CDX11VolumeTexture::lock(S_VOLUME_PITCHES& pitches, void** out, uint32_t mip, const S_VOLUME_ORIGIN& origin,
                              int32_t mode) {
    pitches = S_VOLUME_PITCHES{0, 0};
    *out = nullptr;
    auto* volume = static_cast<platform::gpu::Texture3D*>(m_data.resource);
    if (volume == nullptr || mode < 0 || mode > 3 || mip >= getMipCount() || m_volumeLocks[mip].staging != nullptr)
        return;
    platform::gpu::Texture3DDesc desc;
    desc.Width = volume->mipWidth(mip);
    desc.Height = volume->mipHeight(mip);
    desc.Depth = volume->mipDepth(mip);
    // An origin outside the mip would hand out memory outside the staging copy.
    if (origin.x >= desc.Width || origin.y >= desc.Height || origin.z >= desc.Depth)
        return;
    platform::gpu::DeviceContext* context = m_factory->getTextureContext();
    if (context == nullptr)
        return;
    desc.Format = volume->GetDesc().Format;
    desc.Usage = platform::gpu::kUsageStaging;
    desc.CPUAccessFlags = kTextureLockCpuAccess[mode];
    platform::gpu::Texture3D* staging = nullptr;
    if (!platform::gpu::succeeded(m_factory->getTextureGpuDevice()->CreateTexture3D(&desc, nullptr, &staging)))
        return;
    platform::gpu::MappedSubresource mapped;
    {
        CTextureContextScope scope(*m_factory);
        // The mip is copied in for every mode, discard included, since unlock writes the whole mip
        // back for anything but a read.
        context->CopySubresourceRegion(staging, 0, 0, 0, 0, volume, mip, nullptr);
        if (!platform::gpu::succeeded(context->Map(staging, 0, kTextureLockMapTypes[mode], 0, &mapped))) {
            staging->Release();
            return;
        }
    }
    m_volumeLocks[mip] = S_VOLUME_LOCK{staging, mode};
    pitches = S_VOLUME_PITCHES{mapped.RowPitch, mapped.DepthPitch};
    // Steps from the start of the mapping to the origin. With 32 bits per pixel, a row pitch of
    // 256, a depth pitch of 4096 and origin (4, 2, 1), the offset is 512 + 16 + 4096 = 4624 bytes.
    const uint64_t bits = uint64_t(getFormatCodeBitsPerPixel(int32_t(getFormatCode())));
    *out = static_cast<uint8_t*>(mapped.pData) + uint64_t(mapped.RowPitch) * origin.y + bits * origin.x / 8 +
           uint64_t(mapped.DepthPitch) * origin.z;
}

// Unmaps before copying, because a mapped resource cannot take part in a GPU copy. The record is
// cleared even without a context, so the mip can be locked again.
void CDX11VolumeTexture::unlock(uint32_t mip) {
    if (mip >= getMipCount() || m_volumeLocks[mip].staging == nullptr)
        return;
    S_VOLUME_LOCK& lock = m_volumeLocks[mip];
    if (platform::gpu::DeviceContext* context = m_factory->getTextureContext(); context != nullptr) {
        CTextureContextScope scope(*m_factory);
        context->Unmap(lock.staging, 0);
        if (lock.mode != GPU_LOCK_READ)
            context->CopySubresourceRegion(m_data.resource, mip, 0, 0, 0, lock.staging, 0, nullptr);
    }
    lock.staging->Release();
    lock = S_VOLUME_LOCK{nullptr, 0};
}

} // namespace vxgl
