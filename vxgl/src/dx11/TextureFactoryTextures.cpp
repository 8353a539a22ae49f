// The device's texture creation: 2D textures, render targets, cube and volume textures, cube targets,
// free-standing and depth surfaces, their views, clones and the format queries. Each texture is
// one block from the factory's allocator: the object, its lock records, its surfaces and its
// per-mip unordered-access views.
#include "vxgl/dx11/TextureFactory.h"

#include "platform/display/GpuDisplay.h"

#include <algorithm>
#include <new>

namespace vxgl {

namespace {

namespace gpu = platform::gpu;

// Indexed by the multisample setting, so 0, 1 and 2 stand for 1, 2 and 4 samples. Users either
// reject or clamp other values before indexing.
constexpr uint32_t kTextureSampleCounts[3] = {1, 2, 4};
// Largest edge and mip count a texture object records (16-bit sizes, 5-bit mip count).
constexpr uint32_t kTextureMaxEdge = 0xFFFF;
// Fifteen levels are the full chain of a 16384 texel edge. The constant also sizes the local view
// arrays in createVolumeTexture, so textureSizeAccepted must run before those are indexed by mip.
constexpr uint32_t kTextureMaxMips = 15;

uint64_t alignTextureBlock(uint64_t value) { return (value + 15) & ~uint64_t(15); }

// Offsets of the parts of one texture block.
struct S_TEXTURE_BLOCK_LAYOUT {
    uint64_t locks;
    uint64_t surfaces;
    uint64_t views;
    uint64_t total;
};

// Each part starts at the next multiple of 16 after the previous one. With a 200-byte object, five
// 16-byte locks, no surfaces and five 8-byte views, locks start at 208, surfaces and views at 288,
// and the total is 336. An empty part shares its offset with the next, so its pointer must not be
// set.
S_TEXTURE_BLOCK_LAYOUT layoutTextureBlock(uint64_t objectSize, uint64_t lockCount, uint64_t surfaceCount,
                                          uint64_t viewCount) {
    S_TEXTURE_BLOCK_LAYOUT layout{};
    layout.locks = alignTextureBlock(objectSize);
    layout.surfaces = alignTextureBlock(layout.locks + lockCount * sizeof(S_TEXTURE_LOCK));
    layout.views = alignTextureBlock(layout.surfaces + surfaceCount * sizeof(CDX11Surface));
    layout.total = alignTextureBlock(layout.views + viewCount * sizeof(gpu::View*));
    return layout;
}

// Volume lock records take the place of 2D ones in the block layout.
static_assert(sizeof(S_VOLUME_LOCK) == sizeof(S_TEXTURE_LOCK));

// Computes an address and constructs nothing. Lock records and view pointers are used as zeroed
// memory, while surfaces need a placement new before use.
template <typename T>
T* textureBlockPart(void* block, uint64_t offset) {
    return reinterpret_cast<T*>(static_cast<uint8_t*>(block) + offset);
}

void dropTextureObject(gpu::Object* object) {
    if (object != nullptr)
        object->Release();
}

// Keeps sizes within the 16-bit fields of the texture record. Whether the mip count suits the
// edges is left to the resource creation.
bool textureSizeAccepted(uint32_t width, uint32_t height, uint32_t mips) {
    return width != 0 && height != 0 && width <= kTextureMaxEdge && height <= kTextureMaxEdge && mips != 0 &&
           mips <= kTextureMaxMips;
}

} // namespace

// Holds the factory's context lock for the life of the scope, so every early return in a lock or
// unlock method gives it back.
CTextureContextScope::CTextureContextScope(CDX11TextureFactory& factory) : m_factory(factory) {
    m_factory.lockTextureContext();
}

CTextureContextScope::~CTextureContextScope() { m_factory.unlockTextureContext(); }

// Returns a borrowed pointer that callers must not release: the reference added by
// GetImmediateContext is dropped at once. The result is null without a device.
gpu::DeviceContext* CDX11TextureFactory::getTextureContext() {
    if (m_textureDevice == nullptr)
        return nullptr;
    gpu::DeviceContext* context = nullptr;
    m_textureDevice->GetImmediateContext(&context);
    // The device keeps its immediate context alive.
    if (context != nullptr)
        context->Release();
    return context;
}

// Shared by the 2D and cube paths. An array size of 0, meaning not arrayed, becomes the single
// slice the description needs, and a multisample setting outside 0 to 2 is clamped.
gpu::Texture2D* CDX11TextureFactory::makeTextureResource(uint32_t width, uint32_t height, uint32_t mips,
                                                         uint32_t arraySize, uint32_t format, int32_t msaa,
                                                         uint32_t usage, uint32_t bind, uint32_t cpuAccess,
                                                         uint32_t misc) {
    gpu::Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = mips;
    desc.ArraySize = std::max(1u, arraySize);
    desc.Format = format;
    desc.SampleCount = kTextureSampleCounts[std::clamp(msaa, 0, 2)];
    desc.Usage = usage;
    desc.BindFlags = bind;
    desc.CPUAccessFlags = cpuAccess;
    desc.MiscFlags = misc;
    gpu::Texture2D* texture = nullptr;
    if (!gpu::succeeded(createTexture2DResource(&texture, desc, nullptr)))
        return nullptr;
    return texture;
}

// Returns null for an unknown format, which callers take as a failure or, for an optional sRGB
// view, as simply not present.
gpu::View* CDX11TextureFactory::makeShaderView(gpu::Texture2D* texture, uint32_t format, uint32_t firstMip,
                                               uint32_t mips, bool arrayed) {
    if (format == gpu::kFormatUnknown)
        return nullptr;
    const gpu::Texture2DDesc& source = texture->GetDesc();
    const bool multisampled = source.SampleCount > 1;
    gpu::ViewDesc desc;
    desc.Format = format;
    // The caller's flag decides, not the slice count, so an array texture with one slice still
    // gets an array view and matches an array declaration in a shader.
    if (arrayed) {
        desc.Dimension = multisampled ? gpu::kViewTexture2DMSArray : gpu::kViewTexture2DArray;
        desc.ArraySize = source.ArraySize;
    } else {
        desc.Dimension = multisampled ? gpu::kViewTexture2DMS : gpu::kViewTexture2D;
    }
    // Multisampled textures have a single level, so the requested mip range is ignored for them.
    desc.MostDetailedMip = multisampled ? 0 : firstMip;
    desc.MipLevels = multisampled ? 1 : mips;
    gpu::View* view = nullptr;
    if (!gpu::succeeded(m_textureDevice->CreateShaderResourceView(texture, &desc, &view)))
        return nullptr;
    return view;
}

// Takes a format code instead of a finished format and chooses the linear or sRGB view format
// itself. The slice count comes from the texture and counts faces, so three cubes give 18.
gpu::View* CDX11TextureFactory::makeCubeShaderView(gpu::Texture2D* texture, int32_t code, int32_t srgb,
                                                   uint32_t mips, bool arrayed) {
    S_FORMAT_INFO info;
    getFormatInfo(info, code);
    gpu::ViewDesc desc;
    desc.Format = srgb == 1 ? info.shaderViewFormatSrgb : info.shaderViewFormat;
    if (desc.Format == gpu::kFormatUnknown)
        return nullptr;
    desc.Dimension = arrayed ? gpu::kViewTextureCubeArray : gpu::kViewTextureCube;
    desc.MipLevels = mips;
    desc.ArraySize = texture->GetDesc().ArraySize;
    gpu::View* view = nullptr;
    if (!gpu::succeeded(m_textureDevice->CreateShaderResourceView(texture, &desc, &view)))
        return nullptr;
    return view;
}

// Makes a render target or depth-stencil view of one mip. The format code, not the view format,
// decides which of the two it is.
gpu::View* CDX11TextureFactory::makeTargetView(gpu::Texture2D* texture, uint32_t format, int32_t code,
                                               uint32_t mipSlice, uint32_t firstSlice, uint32_t count) {
    const gpu::Texture2DDesc& source = texture->GetDesc();
    const bool multisampled = source.SampleCount > 1;
    // A multisampled resource has only mip 0.
    if ((multisampled && mipSlice != 0) || format == gpu::kFormatUnknown)
        return nullptr;
    const bool depth = isDepthFormatCode(code);
    gpu::ViewDesc desc;
    desc.Format = format;
    desc.MostDetailedMip = mipSlice;
    // Here the resource's own slice count decides, unlike in makeShaderView. A one-slice array
    // gets a plain view, and the slice range passed in is not used.
    if (source.ArraySize == 1) {
        desc.Dimension = depth ? uint32_t(multisampled ? gpu::kDsvTexture2DMS : gpu::kDsvTexture2D)
                               : uint32_t(multisampled ? gpu::kViewTexture2DMS : gpu::kViewTexture2D);
    } else {
        desc.Dimension = depth ? uint32_t(multisampled ? gpu::kDsvTexture2DMSArray : gpu::kDsvTexture2DArray)
                               : uint32_t(multisampled ? gpu::kViewTexture2DMSArray : gpu::kViewTexture2DArray);
        desc.FirstArraySlice = firstSlice;
        desc.ArraySize = count;
    }
    gpu::View* view = nullptr;
    const gpu::Result made = depth ? m_textureDevice->CreateDepthStencilView(texture, &desc, &view)
                                   : m_textureDevice->CreateRenderTargetView(texture, &desc, &view);
    return gpu::succeeded(made) ? view : nullptr;
}

// Fills the per-mip view array. On failure it has already released the texture, which destroys it,
// so the caller must return null without touching it or its parts again.
bool CDX11TextureFactory::attachMipViews(CDX11Texture* texture, gpu::View** views, gpu::View* first,
                                         gpu::Texture2D* resource, uint32_t format, uint32_t mipLevels,
                                         uint32_t arraySize) {
    // Set before any view is made, so that the texture's destructor finds and releases those
    // created before a failure; later entries are still null in the zeroed block.
    texture->m_mipViews = views;
    views[0] = first;
    // The mip 0 view is held twice, by the texture's record and by this array, and each holder
    // releases it once.
    first->AddRef();
    for (uint32_t mip = 1; mip < mipLevels; ++mip) {
        views[mip] = makeUnorderedView(resource, format, mip, arraySize);
        if (views[mip] == nullptr) {
            texture->release();
            return false;
        }
    }
    return true;
}

// The view covers one mip across all slices. With an array size of 0 the description keeps its
// default dimension.
gpu::View* CDX11TextureFactory::makeUnorderedView(gpu::Texture2D* texture, uint32_t format, uint32_t mipSlice,
                                                  uint32_t arraySize) {
    if (format == gpu::kFormatUnknown)
        return nullptr;
    gpu::ViewDesc desc;
    desc.Format = format;
    desc.MostDetailedMip = mipSlice;
    if (arraySize != 0) {
        desc.Dimension = gpu::kViewTexture2DArray;
        desc.ArraySize = arraySize;
    }
    gpu::View* view = nullptr;
    if (!gpu::succeeded(m_textureDevice->CreateUnorderedAccessView(texture, &desc, &view)))
        return nullptr;
    return view;
}

// Builds a surface in place inside a texture block. The surface takes its own reference on the
// view, so the caller releases the one it got from creation. Width and height are those of the
// mip, not of the texture.
void CDX11TextureFactory::initSurface(CDX11Surface* surface, gpu::Texture2D* texture, gpu::View* view, int32_t code,
                                      int32_t msaa, int32_t srgb, uint32_t width, uint32_t height, int32_t index,
                                      uint32_t firstSlice, uint32_t arraySize) {
    new (surface) CDX11Surface(texture, view, code, int32_t(width), int32_t(height));
    // An embedded surface keeps a count of 1 for its texture's life.
    surface->addRef();
    surface->m_embedded = true;
    surface->m_subresource = index;
    surface->m_multisampleIndex = std::clamp(msaa, 0, 2);
    surface->m_arraySlice = int32_t(firstSlice);
    surface->m_arraySize = int32_t(std::max(1u, arraySize));
    surface->m_viewVariant = srgb == 1 ? 1 : 0;
}

// Creates a sampled texture, dynamic for usage 1. The array size keeps its 0 for a plain texture,
// since that decides the kind, the view dimension and the shape of the unordered views.
CDX11Texture* CDX11TextureFactory::createTextureEx(uint32_t width, uint32_t height, uint32_t mipLevels, int32_t code,
                                                   int32_t usage, bool withUav, uint32_t arraySize) {
    if (m_textureDevice == nullptr || !textureSizeAccepted(width, height, mipLevels))
        return nullptr;
    S_FORMAT_INFO info;
    getFormatInfo(info, code);
    const bool dynamic = usage == 1;
    const uint32_t bind = gpu::kBindShaderResource | (withUav ? uint32_t(gpu::kBindUnorderedAccess) : 0u);
    gpu::Texture2D* resource =
        makeTextureResource(width, height, mipLevels, arraySize, info.resourceFormat, 0,
                            dynamic ? gpu::kUsageDynamic : gpu::kUsageDefault, bind,
                            dynamic ? uint32_t(gpu::kCpuAccessWrite) : 0u, 0);
    if (resource == nullptr)
        return nullptr;
    const bool arrayed = arraySize != 0;
    S_TEXTURE_PARTS parts{resource, nullptr, nullptr, nullptr, width, height, code, mipLevels, arraySize, false};
    // Reads `parts` by reference, so it drops whatever exists at the moment of failure. It must
    // not be called once the texture object has been constructed, because the texture then owns
    // these references.
    auto fail = [&]() -> CDX11Texture* {
        for (gpu::Object* object : {static_cast<gpu::Object*>(parts.unorderedView),
                                    static_cast<gpu::Object*>(parts.srgbView),
                                    static_cast<gpu::Object*>(parts.linearView), static_cast<gpu::Object*>(resource)})
            dropTextureObject(object);
        return nullptr;
    };
    parts.linearView = makeShaderView(resource, info.shaderViewFormat, 0, mipLevels, arrayed);
    if (parts.linearView == nullptr)
        return fail();
    // The sRGB view is optional: its absence is no failure, as many formats have no sRGB twin.
    if (hasDualViews())
        parts.srgbView = makeShaderView(resource, info.shaderViewFormatSrgb, 0, mipLevels, arrayed);
    if (withUav) {
        parts.unorderedView = makeUnorderedView(resource, info.uavFormat, 0, arraySize);
        if (parts.unorderedView == nullptr)
            return fail();
    }
    // There is one lock record for each subresource, so 5 mips and 3 slices need 15.
    const uint32_t slices = std::max(1u, arraySize);
    const S_TEXTURE_BLOCK_LAYOUT layout =
        layoutTextureBlock(sizeof(CDX11Texture), uint64_t(mipLevels) * slices, 0, withUav ? mipLevels : 0);
    void* block = allocateBlock(layout.total);
    if (block == nullptr)
        return fail();
    auto* texture = new (block) CDX11Texture(this, parts, dynamic);
    texture->m_locks = textureBlockPart<S_TEXTURE_LOCK>(block, layout.locks);
    texture->m_lockCount = mipLevels * slices;
    // The first reference has to be in place before attachMipViews, whose failure path destroys
    // the texture by releasing it.
    texture->addRef();
    if (withUav && !attachMipViews(texture, textureBlockPart<gpu::View*>(block, layout.views), parts.unorderedView,
                                   resource, info.uavFormat, mipLevels, arraySize))
        return nullptr;
    return texture;
}

// Creates a texture with a surface for every mip and, with `sliceSurfaces`, another for every mip
// of every slice. Three stages handle failure differently: `fail` before the texture exists,
// `failMade` while surfaces are added, and attachMipViews at the end.
CDX11Texture* CDX11TextureFactory::createRenderTargetEx(uint32_t width, uint32_t height, uint32_t mipLevels,
                                                        int32_t code, int32_t msaa, int32_t srgb, bool withUav,
                                                        uint32_t arraySize, bool sliceSurfaces) {
    if (m_textureDevice == nullptr || !textureSizeAccepted(width, height, mipLevels) || msaa < 0 || msaa > 2)
        return nullptr;
    S_FORMAT_INFO info;
    getFormatInfo(info, code);
    const uint32_t targetFormat = srgb == 1 ? info.targetFormatSrgb : info.targetFormat;
    const bool depth = isDepthFormatCode(code);
    const uint32_t bind = gpu::kBindShaderResource | (depth ? gpu::kBindDepthStencil : gpu::kBindRenderTarget) |
                          (withUav ? uint32_t(gpu::kBindUnorderedAccess) : 0u);
    gpu::Texture2D* readable =
        makeTextureResource(width, height, mipLevels, arraySize, info.resourceFormat, msaa, gpu::kUsageDefault, bind, 0, 0);
    if (readable == nullptr)
        return nullptr;
    // A depth target draws into a second resource of the same shape; the first is the one shaders
    // read (the renderer copies into it).
    gpu::Texture2D* drawn = readable;
    if (depth) {
        drawn = makeTextureResource(width, height, mipLevels, arraySize, info.resourceFormat, msaa, gpu::kUsageDefault,
                                    bind, 0, 0);
        if (drawn == nullptr) {
            readable->Release();
            return nullptr;
        }
    } else {
        // For colour both names mean one resource. The extra reference lets the code below release
        // `drawn` the same way in both cases.
        drawn->AddRef();
    }
    const bool arrayed = arraySize != 0;
    S_TEXTURE_PARTS parts{readable, nullptr, nullptr, nullptr, width, height, code, mipLevels, arraySize, srgb == 1};
    auto fail = [&]() -> CDX11Texture* {
        for (gpu::Object* object :
             {static_cast<gpu::Object*>(parts.unorderedView), static_cast<gpu::Object*>(parts.srgbView),
              static_cast<gpu::Object*>(parts.linearView), static_cast<gpu::Object*>(readable),
              static_cast<gpu::Object*>(drawn)})
            dropTextureObject(object);
        return nullptr;
    };
    // Without dual views just the variant chosen by `srgb` is made. With them both are tried, and
    // a missing sRGB view matters only if it is the selected one.
    if (hasDualViews() || srgb != 1) {
        parts.linearView = makeShaderView(readable, info.shaderViewFormat, 0, mipLevels, arrayed);
        if (parts.linearView == nullptr)
            return fail();
    }
    if (hasDualViews() || srgb == 1) {
        parts.srgbView = makeShaderView(readable, info.shaderViewFormatSrgb, 0, mipLevels, arrayed);
        // The selected view must exist.
        if (parts.srgbView == nullptr && srgb == 1)
            return fail();
    }
    if (withUav) {
        parts.unorderedView = makeUnorderedView(readable, info.uavFormat, 0, arraySize);
        if (parts.unorderedView == nullptr)
            return fail();
    }
    const uint32_t slices = std::max(1u, arraySize);
    // One surface per mip covers the whole array, then one follows per mip and slice. With 4 mips
    // and 3 slices that is 4 * (3 + 1) = 16 surfaces, or 4 without slice surfaces.
    const uint32_t surfaceCount = sliceSurfaces ? mipLevels * (slices + 1) : mipLevels;
    const S_TEXTURE_BLOCK_LAYOUT layout = layoutTextureBlock(sizeof(CDX11Texture), uint64_t(mipLevels) * slices,
                                                             surfaceCount, withUav ? mipLevels : 0);
    void* block = allocateBlock(layout.total);
    if (block == nullptr)
        return fail();
    auto* texture = new (block) CDX11Texture(this, parts, false);
    texture->m_locks = textureBlockPart<S_TEXTURE_LOCK>(block, layout.locks);
    texture->m_lockCount = mipLevels * slices;
    texture->m_surfaces = textureBlockPart<CDX11Surface>(block, layout.surfaces);
    texture->m_sliceSurfaces = sliceSurfaces;
    texture->addRef();
    // From here the texture owns the readable resource and the views; `drawn` keeps its creation
    // reference until the surfaces hold their own.
    auto failMade = [&]() -> CDX11Texture* {
        texture->release();
        drawn->Release();
        return nullptr;
    };
    const uint32_t stencilFormat = getStencilReadFormat(code);
    // Builds the surface at `index`. Indices have to be filled upwards without gaps, because the
    // texture's destructor destroys every surface below the count.
    auto addSurface = [&](uint32_t index, uint32_t mip, uint32_t firstSlice, uint32_t count, uint32_t arrayCount) {
        const uint32_t levelWidth = std::max(1u, width >> mip);
        const uint32_t levelHeight = std::max(1u, height >> mip);
        gpu::View* stencil = nullptr;
        // Formats with a stencil part get an extra view of this mip for reading stencil. It is
        // taken from the readable resource, not from the one drawn into.
        if (stencilFormat != 0) {
            stencil = makeShaderView(readable, stencilFormat, mip, 1, arrayed);
            if (stencil == nullptr)
                return false;
        }
        gpu::View* view = makeTargetView(drawn, targetFormat, code, mip, firstSlice, count);
        if (view == nullptr) {
            dropTextureObject(stencil);
            return false;
        }
        CDX11Surface* surface = &texture->m_surfaces[index];
        initSurface(surface, drawn, view, code, msaa, srgb, levelWidth, levelHeight, int32_t(index), firstSlice,
                    arrayCount);
        // The surface holds its own reference on the target view, so this one is surplus. The
        // stencil view is handed over as it is, without another reference.
        view->Release();
        texture->m_surfaceCount = std::max(texture->m_surfaceCount, index + 1);
        surface->m_stencilView = stencil;
        if (readable != drawn) {
            // For depth, the surface also holds the resource that shaders read, beside the one it
            // draws into.
            readable->AddRef();
            surface->m_secondResource = readable;
        }
        return true;
    };
    // The whole-array surfaces come first, so the surface index equals the mip for them.
    for (uint32_t mip = 0; mip < mipLevels; ++mip)
        if (!addSurface(mip, mip, 0, slices, slices))
            return failMade();
    // A plain texture with a single mip lets its surface share the selected shader view, with a
    // reference of its own.
    if (mipLevels == 1 && !arrayed) {
        CDX11Surface& surface = texture->m_surfaces[0];
        surface.m_shaderView = srgb == 1 ? parts.srgbView : parts.linearView;
        if (surface.m_shaderView != nullptr)
            surface.m_shaderView->AddRef();
        surface.m_shaderViewVariant = uint8_t(srgb == 1 ? 1 : 0);
    }
    // Slice surfaces follow the whole-array ones. With 4 mips, slice 2 and mip 1 lie at index 4 +
    // 8 + 1 = 13, while their subresource, set below, is 9.
    if (sliceSurfaces)
        for (uint32_t slice = 0; slice < slices; ++slice)
            for (uint32_t mip = 0; mip < mipLevels; ++mip)
                if (!addSurface(mipLevels + slice * mipLevels + mip, mip, slice, 1, 1))
                    return failMade();
    // Slice surfaces address their subresource (mip + slice x mips), as locks and read-backs do.
    if (sliceSurfaces)
        for (uint32_t slice = 0; slice < slices; ++slice)
            for (uint32_t mip = 0; mip < mipLevels; ++mip)
                texture->m_surfaces[mipLevels + slice * mipLevels + mip].m_subresource =
                    int32_t(mip + slice * mipLevels);
    // The surfaces now hold their own references, so the creation reference can go. From here
    // `failMade` must not be used, since it would release `drawn` a second time.
    drawn->Release();
    if (withUav && !attachMipViews(texture, textureBlockPart<gpu::View*>(block, layout.views), parts.unorderedView,
                                   readable, info.uavFormat, mipLevels, arraySize))
        return nullptr;
    return texture;
}

// A cube count of 0 makes a plain cube; any other value, 1 included, makes a cube array.
CDX11CubeTexture* CDX11TextureFactory::createCubeTexture(uint32_t size, uint32_t cubeCount, uint32_t mipLevels,
                                                         int32_t code) {
    if (m_textureDevice == nullptr || !textureSizeAccepted(size, size, mipLevels))
        return nullptr;
    S_FORMAT_INFO info;
    getFormatInfo(info, code);
    const uint32_t cubes = std::max(1u, cubeCount);
    // Cubes are 2D arrays with six slices each, marked by the cube flag so that cube views can be
    // made of them.
    gpu::Texture2D* resource = makeTextureResource(size, size, mipLevels, 6 * cubes, info.resourceFormat, 0,
                                                   gpu::kUsageDefault, gpu::kBindShaderResource, 0,
                                                   gpu::kMiscTextureCube);
    if (resource == nullptr)
        return nullptr;
    S_TEXTURE_PARTS parts{resource, nullptr, nullptr, nullptr, size, size, code, mipLevels, cubeCount, false};
    parts.linearView = makeCubeShaderView(resource, code, 0, mipLevels, cubeCount != 0);
    if (parts.linearView == nullptr) {
        resource->Release();
        return nullptr;
    }
    // The sRGB view may be null without failing the creation, so the clean-up below has to allow
    // for that.
    if (hasDualViews())
        parts.srgbView = makeCubeShaderView(resource, code, 1, mipLevels, cubeCount != 0);
    const S_TEXTURE_BLOCK_LAYOUT layout = layoutTextureBlock(sizeof(CDX11CubeTexture), uint64_t(mipLevels) * 6 * cubes, 0, 0);
    void* block = allocateBlock(layout.total);
    if (block == nullptr) {
        dropTextureObject(parts.srgbView);
        parts.linearView->Release();
        resource->Release();
        return nullptr;
    }
    auto* texture = new (block) CDX11CubeTexture(this, parts);
    texture->m_locks = textureBlockPart<S_TEXTURE_LOCK>(block, layout.locks);
    // One lock record per mip of every face: 2 cubes with 4 mips need 48.
    texture->m_lockCount = mipLevels * 6 * cubes;
    texture->addRef();
    return texture;
}

gpu::View* CDX11TextureFactory::makeVolumeShaderView(gpu::Resource* volume, uint32_t format, uint32_t mips) {
    if (format == gpu::kFormatUnknown)
        return nullptr;
    gpu::ViewDesc desc;
    desc.Format = format;
    desc.Dimension = gpu::kViewTexture3D;
    desc.MipLevels = mips;
    gpu::View* view = nullptr;
    if (!gpu::succeeded(m_textureDevice->CreateShaderResourceView(volume, &desc, &view)))
        return nullptr;
    return view;
}

// Collects every view in local arrays before allocating the block, so that nothing after the
// construction of the texture can fail.
CDX11VolumeTexture* CDX11TextureFactory::createVolumeTexture(uint32_t width, uint32_t height, uint32_t depth,
                                                             uint32_t mipLevels, int32_t code, bool withUav,
                                                             bool renderTarget) {
    if (m_textureDevice == nullptr || !textureSizeAccepted(width, height, mipLevels) || depth == 0 ||
        depth > kTextureMaxEdge)
        return nullptr;
    S_FORMAT_INFO info;
    getFormatInfo(info, code);
    // Volume textures do not pass through createTexture2DResource, so the unknown format is
    // refused here.
    if (info.resourceFormat == gpu::kFormatUnknown)
        return nullptr;
    gpu::Texture3DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.Depth = depth;
    desc.MipLevels = mipLevels;
    desc.Format = info.resourceFormat;
    desc.BindFlags = gpu::kBindShaderResource | (withUav ? gpu::kBindUnorderedAccess : 0u) |
                     (renderTarget ? gpu::kBindRenderTarget : 0u);
    gpu::Texture3D* resource = nullptr;
    if (!gpu::succeeded(m_textureDevice->CreateTexture3D(&desc, nullptr, &resource)) || resource == nullptr)
        return nullptr;
    // The array size slot carries the depth, which the texture records in its depth field.
    S_TEXTURE_PARTS parts{resource, nullptr, nullptr, nullptr, width, height, code, mipLevels, depth, false};
    gpu::View* mipViews[kTextureMaxMips] = {};
    // Does not cover `parts.unorderedView`. That is still null in the first failures; the later
    // ones release it themselves before calling this.
    auto fail = [&]() -> CDX11VolumeTexture* {
        for (gpu::View* view : mipViews)
            dropTextureObject(view);
        dropTextureObject(parts.srgbView);
        dropTextureObject(parts.linearView);
        resource->Release();
        return nullptr;
    };
    parts.linearView = makeVolumeShaderView(resource, info.shaderViewFormat, mipLevels);
    if (parts.linearView == nullptr)
        return fail();
    if (hasDualViews())
        parts.srgbView = makeVolumeShaderView(resource, info.shaderViewFormatSrgb, mipLevels);
    if (withUav)
        for (uint32_t mip = 0; mip < mipLevels; ++mip) {
            // Each view spans all depth slices of its mip, and their number halves with each
            // level: depth 16 has 4 slices at mip 2.
            gpu::ViewDesc view;
            view.Format = info.shaderViewFormat;
            view.Dimension = gpu::kViewTexture3D;
            view.MostDetailedMip = mip;
            view.ArraySize = std::max(1u, depth >> mip);
            if (!gpu::succeeded(m_textureDevice->CreateUnorderedAccessView(resource, &view, &mipViews[mip])) ||
                mipViews[mip] == nullptr)
                return fail();
        }
    if (withUav) {
        // The record's view is the mip-0 view, with its own reference.
        mipViews[0]->AddRef();
        parts.unorderedView = mipViews[0];
    }
    gpu::View* targetViews[kTextureMaxMips] = {};
    auto dropTargetViews = [&]() {
        for (gpu::View* view : targetViews)
            dropTextureObject(view);
    };
    // Render targets likewise get one view per mip over all its depth slices. They are kept apart
    // from the unordered views because the surfaces take them over, not the texture.
    if (renderTarget)
        for (uint32_t mip = 0; mip < mipLevels; ++mip) {
            gpu::ViewDesc view;
            view.Format = info.targetFormat;
            view.Dimension = gpu::kViewTexture3D;
            view.MostDetailedMip = mip;
            view.ArraySize = std::max(1u, depth >> mip);
            if (!gpu::succeeded(m_textureDevice->CreateRenderTargetView(resource, &view, &targetViews[mip])) ||
                targetViews[mip] == nullptr) {
                // Target views made so far and the extra mip 0 reference go first, then `fail`
                // drops the rest.
                dropTargetViews();
                dropTextureObject(parts.unorderedView);
                return fail();
            }
        }
    // A volume has no slices to lock separately, so there is one lock record per mip.
    const S_TEXTURE_BLOCK_LAYOUT layout = layoutTextureBlock(sizeof(CDX11VolumeTexture), mipLevels,
                                                             renderTarget ? mipLevels : 0, withUav ? mipLevels : 0);
    void* block = allocateBlock(layout.total);
    if (block == nullptr) {
        dropTargetViews();
        dropTextureObject(parts.unorderedView);
        return fail();
    }
    auto* texture = new (block) CDX11VolumeTexture(this, parts);
    texture->m_volumeLocks = textureBlockPart<S_VOLUME_LOCK>(block, layout.locks);
    // The references move from the local array into the block without being counted again, so
    // `mipViews` must not be released after this.
    if (withUav) {
        texture->m_mipViews = textureBlockPart<gpu::View*>(block, layout.views);
        for (uint32_t mip = 0; mip < mipLevels; ++mip)
            texture->m_mipViews[mip] = mipViews[mip];
    }
    if (renderTarget) {
        texture->m_surfaces = textureBlockPart<CDX11Surface>(block, layout.surfaces);
        for (uint32_t mip = 0; mip < mipLevels; ++mip) {
            const uint32_t slices = std::max(1u, depth >> mip);
            // Volume surfaces have a view but no 2D texture, which is why recreateSurfaceView
            // refuses them. Their array size is the number of depth slices in the mip.
            initSurface(&texture->m_surfaces[mip], nullptr, targetViews[mip], code, 0, 0, std::max(1u, width >> mip),
                        std::max(1u, height >> mip), int32_t(mip), 0, slices);
            targetViews[mip]->Release();
            texture->m_surfaceCount = mip + 1;
        }
    }
    texture->addRef();
    return texture;
}

// Unlike createRenderTargetEx, this draws into the very resource that shaders read, for depth
// formats too.
CDX11CubeTexture* CDX11TextureFactory::createCubeRenderTarget(uint32_t size, uint32_t cubeCount, uint32_t mipLevels,
                                                              int32_t code, int32_t msaa, int32_t srgb) {
    if (m_textureDevice == nullptr || !textureSizeAccepted(size, size, mipLevels) || msaa < 0 || msaa > 2)
        return nullptr;
    S_FORMAT_INFO info;
    getFormatInfo(info, code);
    const uint32_t targetFormat = srgb == 1 ? info.targetFormatSrgb : info.targetFormat;
    const bool depth = isDepthFormatCode(code);
    const uint32_t cubes = std::max(1u, cubeCount);
    const uint32_t bind = gpu::kBindShaderResource | (depth ? gpu::kBindDepthStencil : gpu::kBindRenderTarget);
    gpu::Texture2D* resource = makeTextureResource(size, size, mipLevels, 6 * cubes, info.resourceFormat, msaa,
                                                   gpu::kUsageDefault, bind, 0, gpu::kMiscTextureCube);
    if (resource == nullptr)
        return nullptr;
    const bool arrayed = cubeCount != 0;
    S_TEXTURE_PARTS parts{resource, nullptr, nullptr, nullptr, size, size, code, mipLevels, cubeCount, srgb == 1};
    auto fail = [&]() -> CDX11CubeTexture* {
        dropTextureObject(parts.srgbView);
        dropTextureObject(parts.linearView);
        resource->Release();
        return nullptr;
    };
    if (hasDualViews() || srgb != 1) {
        parts.linearView = makeCubeShaderView(resource, code, 0, mipLevels, arrayed);
        if (parts.linearView == nullptr)
            return fail();
    }
    if (hasDualViews() || srgb == 1) {
        parts.srgbView = makeCubeShaderView(resource, code, 1, mipLevels, arrayed);
        if (parts.srgbView == nullptr && srgb == 1)
            return fail();
    }
    // Each mip of each cube has seven surfaces: six for the faces and one for the whole cube.
    const uint32_t surfaceCount = cubes * mipLevels * 7;
    const S_TEXTURE_BLOCK_LAYOUT layout =
        layoutTextureBlock(sizeof(CDX11CubeTexture), uint64_t(mipLevels) * 6 * cubes, surfaceCount, 0);
    void* block = allocateBlock(layout.total);
    if (block == nullptr)
        return fail();
    auto* texture = new (block) CDX11CubeTexture(this, parts);
    texture->m_locks = textureBlockPart<S_TEXTURE_LOCK>(block, layout.locks);
    texture->m_lockCount = mipLevels * 6 * cubes;
    texture->m_surfaces = textureBlockPart<CDX11Surface>(block, layout.surfaces);
    // Counted before the surfaces are built, so that a release in the loop destroys the texture
    // along with the surfaces and views made up to then.
    texture->addRef();
    for (uint32_t cube = 0; cube < cubes; ++cube)
        for (uint32_t mip = 0; mip < mipLevels; ++mip) {
            const uint32_t edge = std::max(1u, size >> mip);
            for (uint32_t face = 0; face <= 6; ++face) {
                // Face 6 is the whole cube: six slices from the cube's first.
                const uint32_t first = cube * 6 + (face == 6 ? 0 : face);
                const uint32_t count = face == 6 ? 6 : 1;
                gpu::View* view = makeTargetView(resource, targetFormat, code, mip, first, count);
                if (view == nullptr) {
                    // `fail` would be wrong here, as the texture already owns the resource and the
                    // shader views.
                    texture->release();
                    return nullptr;
                }
                // Surfaces are ordered by cube, then mip, then face. With 3 mips, cube 1, mip 2
                // and face 4 give index (3 + 2) * 7 + 4 = 39, first slice 10 and subresource 2 +
                // 10 * 3 = 32.
                const uint32_t index = (cube * mipLevels + mip) * 7 + face;
                // The whole-cube surface has no subresource of its own and names that of the
                // cube's first face.
                const uint32_t subresource = mip + (face == 6 ? cube * 6 : first) * mipLevels;
                initSurface(&texture->m_surfaces[index], resource, view, code, msaa, srgb, edge, edge,
                            int32_t(subresource), first, count);
                view->Release();
                texture->m_surfaceCount = index + 1;
            }
        }
    return texture;
}

// Wraps mip 0 of the first slice of a given texture in a free-standing surface. The caller keeps
// its reference on the texture, and the width and height are recorded as passed, without being
// compared with the texture.
CDX11Surface* CDX11TextureFactory::createSurface(uint32_t width, uint32_t height, int32_t code, int32_t msaa,
                                                 int32_t srgb, gpu::Texture2D* texture) {
    if (m_textureDevice == nullptr || texture == nullptr || msaa < 0 || msaa > 2)
        return nullptr;
    S_FORMAT_INFO info;
    getFormatInfo(info, code);
    gpu::View* view = makeTargetView(texture, srgb == 1 ? info.targetFormatSrgb : info.targetFormat, code, 0, 0, 1);
    if (view == nullptr)
        return nullptr;
    void* block = allocateBlock(sizeof(CDX11Surface));
    if (block == nullptr) {
        view->Release();
        return nullptr;
    }
    auto* surface = new (block) CDX11Surface(texture, view, code, int32_t(width), int32_t(height));
    view->Release();
    surface->m_multisampleIndex = msaa;
    surface->m_viewVariant = srgb == 1 ? 1 : 0;
    // Set for free-standing surfaces, which have a block of their own. Surfaces embedded in a
    // texture do not get it here, as their memory belongs to the texture's block.
    surface->m_factory = this;
    surface->addRef();
    return surface;
}

// Also accepts colour codes, which give a render target instead. The resource is not bound for
// shaders, so it can be drawn to but not sampled.
CDX11Surface* CDX11TextureFactory::createDepthSurface(uint32_t width, uint32_t height, int32_t code, int32_t msaa,
                                                      int32_t srgb) {
    if (m_textureDevice == nullptr || !textureSizeAccepted(width, height, 1) || msaa < 0 || msaa > 2)
        return nullptr;
    S_FORMAT_INFO info;
    getFormatInfo(info, code);
    const uint32_t bind = isDepthFormatCode(code) ? gpu::kBindDepthStencil : gpu::kBindRenderTarget;
    gpu::Texture2D* resource =
        makeTextureResource(width, height, 1, 1, info.resourceFormat, msaa, gpu::kUsageDefault, bind, 0, 0);
    if (resource == nullptr)
        return nullptr;
    CDX11Surface* surface = createSurface(width, height, code, msaa, srgb, resource);
    // Right whether or not the surface was made: on success the surface keeps the resource alive,
    // otherwise this frees it.
    resource->Release();
    return surface;
}

// Switches a surface between its linear and sRGB target view. Asking for the variant already in
// place succeeds without any work, and if the new view cannot be made the old one stays.
bool CDX11TextureFactory::recreateSurfaceView(CDX11Surface* surface, int32_t srgb) {
    if (surface == nullptr || surface->m_texture == nullptr)
        return false;
    const int32_t variant = srgb == 1 ? 1 : 0;
    if (surface->m_viewVariant == variant)
        return true;
    S_FORMAT_INFO info;
    getFormatInfo(info, surface->m_formatCode);
    const uint32_t format = variant == 1 ? info.targetFormatSrgb : info.targetFormat;
    const gpu::Texture2DDesc& desc = surface->m_texture->GetDesc();
    // Subresources are numbered mip first within a slice, so the remainder is the mip: subresource
    // 32 with 3 mips is mip 2. At least 1 is used so that the division is always defined.
    const uint32_t mips = std::max(1u, desc.MipLevels);
    // Cube faces and array slices keep their slice range; the mip follows from the subresource.
    const uint32_t mip = uint32_t(surface->m_subresource) % mips;
    gpu::View* view = makeTargetView(surface->m_texture, format, surface->m_formatCode, mip,
                                     uint32_t(surface->m_arraySlice), uint32_t(surface->m_arraySize));
    if (view == nullptr)
        return false;
    if (surface->m_view != nullptr)
        surface->m_view->Release();
    surface->m_view = view;
    surface->m_viewVariant = variant;
    return true;
}

namespace {

// Adds a reference and passes the pointer through, so an optional object can be shared within an
// initialiser; null stays null.
template <typename T>
T* holdTextureObject(T* object) {
    if (object != nullptr)
        object->AddRef();
    return object;
}

// Copies a surface into place with its own references on the GPU objects it names.
void cloneTextureSurface(CDX11Surface* destination, const CDX11Surface& source) {
    // The constructor takes its own references on the texture and the view. The other objects are
    // assigned directly to members, so each needs one added by hand.
    new (destination) CDX11Surface(source.m_texture, source.m_view, source.m_formatCode, source.m_width,
                                   source.m_height);
    destination->m_secondResource = holdTextureObject(source.m_secondResource);
    destination->m_furtherView = holdTextureObject(source.m_furtherView);
    destination->m_stencilView = holdTextureObject(source.m_stencilView);
    destination->m_shaderView = holdTextureObject(source.m_shaderView);
    destination->m_shaderViewVariant = source.m_shaderViewVariant;
    destination->m_shaderViewMip = source.m_shaderViewMip;
    destination->m_shaderViewArray = source.m_shaderViewArray;
    destination->addRef();
    destination->m_embedded = true;
    destination->m_subresource = source.m_subresource;
    destination->m_multisampleIndex = source.m_multisampleIndex;
    destination->m_arraySlice = source.m_arraySlice;
    destination->m_arraySize = source.m_arraySize;
    destination->m_viewVariant = source.m_viewVariant;
    // Scissors and viewports are copied by value, so the clone's can change later without
    // affecting the source.
    std::copy(std::begin(source.m_scissors), std::end(source.m_scissors), std::begin(destination->m_scissors));
    std::copy(std::begin(source.m_viewports), std::end(source.m_viewports), std::begin(destination->m_viewports));
}

// Shares the GPU objects by adding references; no texels are copied. The array size is passed as 0
// only as a placeholder, and callers must afterwards restore the depth and the description from
// the source.
S_TEXTURE_PARTS cloneTextureParts(const S_TEXTURE_DATA& data) {
    return S_TEXTURE_PARTS{static_cast<gpu::Texture2D*>(holdTextureObject(data.resource)),
                           holdTextureObject(data.linearView),
                           holdTextureObject(data.srgbView),
                           holdTextureObject(data.unorderedView),
                           data.width,
                           data.height,
                           int32_t(data.getFormatCode()),
                           getTextureMipCount(data),
                           0,
                           (data.description & kTextureSrgbSelected) != 0};
}

} // namespace

// Makes a second texture object over the same GPU resource, so a write through either one shows in
// both. Lock records start empty: a lock held on the source is not held on the clone.
CDX11Texture* CDX11TextureFactory::cloneTexture(const CDX11Texture* source) {
    if (source == nullptr)
        return nullptr;
    const uint32_t mips = source->getMipCount();
    const uint32_t slices = source->getArraySize();
    const S_TEXTURE_BLOCK_LAYOUT layout = layoutTextureBlock(sizeof(CDX11Texture), uint64_t(mips) * slices,
                                                             source->m_surfaceCount, source->m_mipViews ? mips : 0);
    // Allocated before any reference is taken, so a failure here has nothing to undo.
    void* block = allocateBlock(layout.total);
    if (block == nullptr)
        return nullptr;
    S_TEXTURE_PARTS parts = cloneTextureParts(source->m_data);
    auto* texture = new (block) CDX11Texture(this, parts, source->m_dynamic);
    // Every field of the record, including the array size, kind, sampler key and attributes.
    const S_TEXTURE_DATA& data = source->m_data;
    // The constructor saw an array size of 0 and recorded a plain 2D texture of depth 1. Without
    // these two assignments a cloned array would lose its slices and its kind.
    texture->m_data.depth = data.depth;
    texture->m_data.description = data.description;
    texture->m_data.samplerKey = data.samplerKey;
    texture->m_data.attributes = data.attributes;
    texture->m_data.reserved = data.reserved;
    texture->m_locks = textureBlockPart<S_TEXTURE_LOCK>(block, layout.locks);
    texture->m_lockCount = mips * slices;
    texture->m_sliceSurfaces = source->m_sliceSurfaces;
    if (source->m_surfaceCount != 0) {
        texture->m_surfaces = textureBlockPart<CDX11Surface>(block, layout.surfaces);
        for (uint32_t i = 0; i < source->m_surfaceCount; ++i)
            cloneTextureSurface(&texture->m_surfaces[i], source->m_surfaces[i]);
        texture->m_surfaceCount = source->m_surfaceCount;
    }
    if (source->m_mipViews != nullptr) {
        texture->m_mipViews = textureBlockPart<gpu::View*>(block, layout.views);
        // Every mip entry gets its own reference, since both textures release their arrays on
        // destruction.
        for (uint32_t mip = 0; mip < mips; ++mip)
            texture->m_mipViews[mip] = holdTextureObject(source->m_mipViews[mip]);
    }
    texture->addRef();
    return texture;
}

// Works like cloneTexture, but takes the lock count from the source, where faces and cubes are
// already multiplied in. Cube textures have no per-mip views to share.
CDX11CubeTexture* CDX11TextureFactory::cloneCubeTexture(const CDX11CubeTexture* source) {
    if (source == nullptr)
        return nullptr;
    const uint32_t lockCount = source->m_lockCount;
    const S_TEXTURE_BLOCK_LAYOUT layout =
        layoutTextureBlock(sizeof(CDX11CubeTexture), lockCount, source->m_surfaceCount, 0);
    void* block = allocateBlock(layout.total);
    if (block == nullptr)
        return nullptr;
    S_TEXTURE_PARTS parts = cloneTextureParts(source->m_data);
    auto* texture = new (block) CDX11CubeTexture(this, parts);
    const S_TEXTURE_DATA& data = source->m_data;
    // Replaces the plain cube defaults from the constructor, so that a cube array keeps its cube
    // count and kind.
    texture->m_data.depth = data.depth;
    texture->m_data.description = data.description;
    texture->m_data.samplerKey = data.samplerKey;
    texture->m_data.attributes = data.attributes;
    texture->m_data.reserved = data.reserved;
    texture->m_locks = textureBlockPart<S_TEXTURE_LOCK>(block, layout.locks);
    texture->m_lockCount = lockCount;
    if (source->m_surfaceCount != 0) {
        texture->m_surfaces = textureBlockPart<CDX11Surface>(block, layout.surfaces);
        for (uint32_t i = 0; i < source->m_surfaceCount; ++i)
            cloneTextureSurface(&texture->m_surfaces[i], source->m_surfaces[i]);
        texture->m_surfaceCount = source->m_surfaceCount;
    }
    texture->addRef();
    return texture;
}

// Finds out by trying: it creates a small texture in the first code's resource format and asks for
// a view in the second's linear shader format. This costs a resource creation on each call, and
// nothing is kept.
bool CDX11TextureFactory::canReinterpretFormat(int32_t code, int32_t otherCode) {
    if (m_textureDevice == nullptr)
        return false;
    S_FORMAT_INFO info;
    S_FORMAT_INFO other;
    getFormatInfo(info, code);
    getFormatInfo(other, otherCode);
    if (info.resourceFormat == gpu::kFormatUnknown || other.shaderViewFormat == gpu::kFormatUnknown)
        return false;
    gpu::Texture2D* texture =
        makeTextureResource(32, 32, 1, 0, info.resourceFormat, 0, gpu::kUsageDefault, gpu::kBindShaderResource, 0, 0);
    if (texture == nullptr)
        return false;
    gpu::View* view = makeShaderView(texture, other.shaderViewFormat, 0, 1, false);
    const bool made = view != nullptr;
    if (view != nullptr)
        view->Release();
    texture->Release();
    return made;
}

// Creates a new view over the record's full mip chain in the format of another code. The caller
// owns it, and the record is not changed. Buffers are refused because the record's kind and mips
// describe textures.
gpu::View* CDX11TextureFactory::makeReinterpretView(const S_TEXTURE_DATA& record, int32_t code) {
    if (m_textureDevice == nullptr || record.resource == nullptr || record.resource->isBuffer())
        return nullptr;
    auto* texture = static_cast<gpu::Texture2D*>(record.resource);
    // The kind sits in bits 7 to 9 and the mip count in bits 10 to 14. A description of 5524 has
    // 43 after the first shift, whose low three bits give kind 3, and 5 after the second, so 5
    // mips.
    const uint32_t kind = record.description >> 7 & 7;
    const uint32_t mips = record.description >> 10 & 31;
    switch (kind) {
    // Kinds 0 and 3 are the plain and the arrayed 2D texture, 1 and 4 the same for cubes, and 2 is
    // the volume. Each case asks for the linear format, whatever variant the record has selected.
    case 0:
    case 3: {
        S_FORMAT_INFO info;
        getFormatInfo(info, code);
        return makeShaderView(texture, info.shaderViewFormat, 0, mips, kind == 3);
    }
    case 1:
    case 4:
        return makeCubeShaderView(texture, code, 0, mips, kind == 4);
    case 2: {
        S_FORMAT_INFO info;
        getFormatInfo(info, code);
        return makeVolumeShaderView(record.resource, info.shaderViewFormat, mips);
    }
    default:
        return nullptr;
    }
}

// Asks about the linear shader view format, not the resource format. Arrayed kinds are judged by
// the same capability as their plain forms, and an unknown kind is unsupported.
bool CDX11TextureFactory::isFormatSupported(int32_t kind, int32_t code) {
    if (m_textureDevice == nullptr)
        return false;
    S_FORMAT_INFO info;
    getFormatInfo(info, code);
    uint32_t support = 0;
    if (!gpu::succeeded(gpu::CheckFormatSupport(m_textureDevice, info.shaderViewFormat, &support)))
        return false;
    switch (kind) {
    case 0:
    case 3:
        return (support & gpu::kFormatSupportTexture2D) != 0;
    case 1:
    case 4:
        return (support & gpu::kFormatSupportTextureCube) != 0;
    case 2:
        return (support & gpu::kFormatSupportTexture3D) != 0;
    default:
        return false;
    }
}

// The device reports zero quality levels for a sample count it cannot do, so at least one is
// needed. A setting of 2 asks about 4 samples in the linear or sRGB target format.
bool CDX11TextureFactory::isMultisampleSupported(int32_t code, int32_t msaa, int32_t srgb) {
    if (m_textureDevice == nullptr || msaa < 0 || msaa > 2)
        return false;
    S_FORMAT_INFO info;
    getFormatInfo(info, code);
    uint32_t levels = 0;
    const uint32_t format = srgb == 1 ? info.targetFormatSrgb : info.targetFormat;
    return gpu::succeeded(gpu::CheckMultisampleQualityLevels(m_textureDevice, format, kTextureSampleCounts[msaa],
                                                             &levels)) &&
           levels >= 1;
}

// Both the texture kind and the target format must be supported. A cube or volume with setting 0
// still goes through both queries, the second of them with one sample.
bool CDX11TextureFactory::isMultisampleSupported(int32_t kind, int32_t code, int32_t msaa, int32_t srgb) {
    // Cube and volume textures have one sample.
    if ((kind == 1 || kind == 2 || kind == 4) && msaa != 0)
        return false;
    return isFormatSupported(kind, code) && isMultisampleSupported(code, msaa, srgb);
}

} // namespace vxgl
