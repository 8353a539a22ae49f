// The texture side of the graphics device: the two replaceable creation hooks (format codes to GPU
// formats, and the creation of every 2D texture resource), texture sets and texture contexts with
// the device's list of sets, and the loading of texture files into a set. The graphics device
// derives from it; tests use it over a seam device alone.
#pragma once

#include "vxgl/dx11/Surface.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureFormats.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "platform/gpu/Gpu.h"

#include <cstdint>
#include <mutex>

namespace vxgl {

struct S_TEXTURE2D_REQUEST {
    platform::gpu::Device* device;
    platform::gpu::Texture2DDesc description;
    // One entry per subresource, or null.
    const platform::gpu::SubresourceData* initialData;
};

// Fills info for a format code; the result is ignored.
using FormatHook = void (*)(S_FORMAT_INFO& info, int32_t code, void* userData);
// Creates the 2D texture of a request into *texture; a negative answer is a failure.
using TextureCreateHook = int32_t (*)(platform::gpu::Texture2D** texture, const S_TEXTURE2D_REQUEST& request,
                                      void* userData);

// The fixed fields of a texture file header.
struct S_TEXTURE_FILE_HEADER {
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t unused = 0;
    uint32_t headerSize = 0;
    uint32_t textureCount = 0;
    uint32_t flags = 0;
    uint32_t attributeBytes = 0;
};

inline constexpr uint32_t kTextureFileMagic = 0x47315447;
// The first version with the 28-byte header and the attribute block, and the first with texture
// header extensions.
inline constexpr uint32_t kTextureFileVersionAttributes = 0x30303530;
inline constexpr uint32_t kTextureFileVersionExtensions = 0x30303630;
// Passes of the texture record reader.
inline constexpr uint32_t kTexturePassHeaders = 1;
inline constexpr uint32_t kTexturePassData = 2;

bool isTextureFileVersionAccepted(uint32_t version);
// Reads and checks the header and skips the surplus header bytes; false for a short read, a wrong
// magic or version, a flags word other than 0 or 10, or a header size below the fixed size.
bool readTextureFileHeader(IInputStream& stream, S_TEXTURE_FILE_HEADER& header);
// Drops up to `drop` top levels and then as many as bring the larger side down to 2^maxLog2,
// never the last level; word0 (a texture header's first word) changes in place. Answers the
// number of levels dropped.
uint32_t skipTextureMips(uint32_t& word0, uint32_t drop, uint32_t maxLog2);
// Bytes of one image of a level (w x h texels of a format code); block-compressed codes count
// whole 4 x 4 blocks, so levels under 4 pixels take one block row or column.
uint64_t getTextureImageBytes(int32_t code, uint32_t width, uint32_t height, uint32_t* rowPitch = nullptr);

class CDX11TextureFactory;

class CTextureContextScope {
public:
    explicit CTextureContextScope(CDX11TextureFactory& factory);
    ~CTextureContextScope();
    CTextureContextScope(const CTextureContextScope&) = delete;
    CTextureContextScope& operator=(const CTextureContextScope&) = delete;

private:
    CDX11TextureFactory& m_factory;
};

class CDX11TextureFactory {
public:
    // Bit 0 of viewFlags: every texture also gets its sRGB view. The staging allocator holds the
    // pixel data of a texture file while it is read (null: the factory's allocator).
    CDX11TextureFactory(IMemoryAllocator* allocator, platform::gpu::Device* device, uint32_t viewFlags = 1,
                        IMemoryAllocator* stagingAllocator = nullptr);
    virtual ~CDX11TextureFactory();
    CDX11TextureFactory(const CDX11TextureFactory&) = delete;
    CDX11TextureFactory& operator=(const CDX11TextureFactory&) = delete;

    // ---- creation hooks ----
    // Null restores the default (the format table; the device's own creation call).
    void setFormatHook(FormatHook hook, void* userData);
    void setTextureCreateHook(TextureCreateHook hook, void* userData);
    void resetCreationHooks();
    void getFormatInfo(S_FORMAT_INFO& info, int32_t code) const;
    // Hands a 2D texture description to the creation hook; a zero format refuses at once.
    platform::gpu::Result createTexture2DResource(platform::gpu::Texture2D** texture,
                                                  const platform::gpu::Texture2DDesc& description,
                                                  const platform::gpu::SubresourceData* initialData);
    bool hasDualViews() const { return (m_viewFlags & 1) != 0; }

    // ---- textures, render targets and surfaces ----
    // A 2D texture (usage 1: dynamic, CPU-writable) with its shader view(s), and with withUav an
    // unordered-access view per mip; arraySize 0 is a single texture, above 0 an array. Null on
    // any failure, nothing left behind.
    CDX11Texture* createTextureEx(uint32_t width, uint32_t height, uint32_t mipLevels, int32_t code, int32_t usage,
                                  bool withUav, uint32_t arraySize);
    CDX11Texture* createTexture(uint32_t width, uint32_t height, uint32_t mipLevels, int32_t code, int32_t usage) {
        return createTextureEx(width, height, mipLevels, code, usage, false, 0);
    }
    // A render target with one surface per mip (and per slice and mip with sliceSurfaces). A depth
    // code makes two resources: the surfaces target the second and the shader views read the
    // first. msaa 0, 1, 2: one, two, four samples; srgb selects the sRGB target and shader view.
    CDX11Texture* createRenderTargetEx(uint32_t width, uint32_t height, uint32_t mipLevels, int32_t code,
                                       int32_t msaa, int32_t srgb, bool withUav, uint32_t arraySize,
                                       bool sliceSurfaces);
    CDX11Texture* createRenderTarget(uint32_t width, uint32_t height, uint32_t mipLevels, int32_t code, int32_t msaa,
                                     int32_t srgb) {
        return createRenderTargetEx(width, height, mipLevels, code, msaa, srgb, false, 0, false);
    }
    // Cube textures; cubeCount 0 is a single cube, above 0 a cube array.
    CDX11CubeTexture* createCubeTexture(uint32_t size, uint32_t cubeCount, uint32_t mipLevels, int32_t code);
    // A cube target with 7 surfaces per cube and mip: the six faces, then the whole cube.
    CDX11CubeTexture* createCubeRenderTarget(uint32_t size, uint32_t cubeCount, uint32_t mipLevels, int32_t code,
                                             int32_t msaa, int32_t srgb);
    // A volume texture (not through the creation hook) with its shader view(s), and with withUav an
    // unordered-access view per mip over all its depth slices. With renderTarget every mip also
    // gets a surface whose target view covers all its depth slices (the surface names no 2D
    // texture). Null on any failure.
    CDX11VolumeTexture* createVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels,
                                            int32_t code, bool withUav, bool renderTarget = false);
    // A free-standing surface over mip 0 of a texture (one reference taken on it).
    CDX11Surface* createSurface(uint32_t width, uint32_t height, int32_t code, int32_t msaa, int32_t srgb,
                                platform::gpu::Texture2D* texture);
    // A depth-stencil surface (a render-target surface for a non-depth code) of its own resource.
    CDX11Surface* createDepthSurface(uint32_t width, uint32_t height, int32_t code, int32_t msaa, int32_t srgb);
    // Re-makes the surface's target view for the other sRGB selection; false (surface unchanged)
    // when the view cannot be made.
    bool recreateSurfaceView(CDX11Surface* surface, int32_t srgb);
    // New objects sharing the source's GPU objects (one more reference on each).
    CDX11Texture* cloneTexture(const CDX11Texture* source);
    CDX11CubeTexture* cloneCubeTexture(const CDX11CubeTexture* source);
    // kind: 0 2D, 1 cube, 2 volume, 3 2D array, 4 cube array.
    bool isFormatSupported(int32_t kind, int32_t code);
    bool isMultisampleSupported(int32_t kind, int32_t code, int32_t msaa, int32_t srgb);
    // Without the kind rule and the format-support test.
    bool isMultisampleSupported(int32_t code, int32_t msaa, int32_t srgb);
    // Whether a texture of `code` can be read through a shader view of otherCode's format (tried on
    // a 32 x 32 texture made and released for the question).
    bool canReinterpretFormat(int32_t code, int32_t otherCode);
    // A shader view of the record's resource in the linear view format of `code`, by the record's
    // kind (2D, cube, volume, 2D array, cube array); null when it cannot be made.
    platform::gpu::View* makeReinterpretView(const S_TEXTURE_DATA& record, int32_t code);
    // Frees a texture object's block (its destructor has run).
    void freeTextureBlock(void* block) { freeBlock(block); }
    // The immediate context CPU locks go through (null before there is a GPU device).
    virtual platform::gpu::DeviceContext* getTextureContext();
    // Held around immediate-context calls of texture locks; the device locks its context here
    // when it is asked to.
    virtual void lockTextureContext() {}
    virtual void unlockTextureContext() {}

    // ---- texture records ----
    // Selects the linear (0) or sRGB (1) view; in single-view mode the missing view is made from
    // the selected one first (a failure changes nothing). The reinterpreting view goes.
    void switchShaderView(S_TEXTURE_DATA& record, uint32_t variant);
    // Replaces the shader views by views of mips first to last; false (views kept) when a view
    // cannot be made or the range lies outside the texture.
    bool restrictMipRange(S_TEXTURE_DATA& record, uint32_t first, uint32_t last);

    // ---- texture sets and contexts ----
    // A set of count zero-filled records with attributeBytes of loader storage behind them, linked
    // into the list; null when count is negative or the allocation fails.
    CDX11TexContextMaster* createTexContextMaster(int32_t count, uint64_t attributeBytes);
    // A context of count null entries without a set.
    CDX11TexContext* createTexContext(int32_t count);
    // A context of count entries bound to the set (one more reference on the set).
    CDX11TexContext* createBoundTexContext(CDX11TexContextMaster* master, int32_t count);
    // A new context of the same count on the same set, bound to its records.
    CDX11TexContext* copyTexContext(CDX11TexContext* context);
    // The same as copyTexContext (the texture-set side's name for it).
    CDX11TexContext* cloneTexContext(CDX11TexContext* context) { return copyTexContext(context); }
    // A new context of the same count on the same set whose entries are the context's own (which
    // may lead elsewhere than the set's records).
    CDX11TexContext* duplicateTexContext(CDX11TexContext* context);
    // A zero-filled texture record from the factory's allocator, or null; and its release (null is
    // ignored). The record's GPU objects are its holder's to release first.
    S_TEXTURE_DATA* createTextureData();
    void freeTextureData(S_TEXTURE_DATA* record);
    int32_t getTexContextMasterCount();
    // Called by a set or context whose last reference went.
    void destroyTexContextMaster(CDX11TexContextMaster* master);
    // Takes a set out of the list (nothing when it is not in it).
    void unlinkTexContextMaster(CDX11TexContextMaster* master);
    void destroyTexContext(CDX11TexContext* context);

    // ---- texture files ----
    CDX11TexContext* createTextureFromFile(IInputStream* stream);
    // Drops `drop` top levels of every texture, then levels larger than 2^maxLog2.
    CDX11TexContext* createTextureFromFileEx(IInputStream* stream, uint32_t drop, uint32_t maxLog2);
    // The first of two passes: the records' sizes, formats and sampler keys, no GPU objects.
    CDX11TexContext* loadTextureFileHeaders(IInputStream* stream, uint32_t drop, uint32_t maxLog2);
    // The second pass over the same file: creates the textures into the records the first filled.
    // Any failure releases the context and answers null.
    CDX11TexContext* loadTextureFileData(CDX11TexContext* context, IInputStream* stream);

    IMemoryAllocator* getTextureAllocator() const { return m_textureAllocator; }
    platform::gpu::Device* getTextureGpuDevice() const { return m_textureDevice; }

protected:
    void setTextureGpuDevice(platform::gpu::Device* device) { m_textureDevice = device; }
    void setTextureViewFlags(uint32_t flags) { m_viewFlags = flags; }
    void setStagingAllocator(IMemoryAllocator* allocator) { m_stagingAllocator = allocator; }

private:
    friend class CTextureFileReader;
    IMemoryAllocator* stagingAllocator() const {
        return m_stagingAllocator != nullptr ? m_stagingAllocator : m_textureAllocator;
    }
    void* allocateBlock(uint64_t size);
    void freeBlock(void* block);
    // View builders; each answers null when the view cannot be made.
    platform::gpu::View* makeShaderView(platform::gpu::Texture2D* texture, uint32_t format, uint32_t firstMip,
                                        uint32_t mips, bool arrayed);
    platform::gpu::View* makeCubeShaderView(platform::gpu::Texture2D* texture, int32_t code, int32_t srgb,
                                            uint32_t mips, bool arrayed);
    platform::gpu::View* makeTargetView(platform::gpu::Texture2D* texture, uint32_t format, int32_t code,
                                        uint32_t mipSlice, uint32_t firstSlice, uint32_t count);
    platform::gpu::View* makeVolumeShaderView(platform::gpu::Resource* volume, uint32_t format, uint32_t mips);
    platform::gpu::View* makeUnorderedView(platform::gpu::Texture2D* texture, uint32_t format, uint32_t mipSlice,
                                           uint32_t arraySize);
    // Gives the texture one unordered-access view per mip in the block's view array: the first is
    // the one made with the resource, the others are made here. False, with the texture released,
    // when one cannot be made.
    bool attachMipViews(CDX11Texture* texture, platform::gpu::View** views, platform::gpu::View* first,
                        platform::gpu::Texture2D* resource, uint32_t format, uint32_t mipLevels,
                        uint32_t arraySize);
    platform::gpu::Texture2D* makeTextureResource(uint32_t width, uint32_t height, uint32_t mips, uint32_t arraySize,
                                                  uint32_t format, int32_t msaa, uint32_t usage, uint32_t bind,
                                                  uint32_t cpuAccess, uint32_t misc);
    void initSurface(CDX11Surface* surface, platform::gpu::Texture2D* texture, platform::gpu::View* view,
                     int32_t code, int32_t msaa, int32_t srgb, uint32_t width, uint32_t height, int32_t index,
                     uint32_t firstSlice, uint32_t arraySize);

    IMemoryAllocator* m_textureAllocator;
    platform::gpu::Device* m_textureDevice;
    uint32_t m_viewFlags;
    IMemoryAllocator* m_stagingAllocator;
    FormatHook m_formatHook = nullptr;
    void* m_formatHookData = nullptr;
    TextureCreateHook m_createHook = nullptr;
    void* m_createHookData = nullptr;
    // Loader threads create and release sets at once: the list has its own lock.
    std::mutex m_masterLock;
    CDX11TexContextMaster* m_masters = nullptr;
};

} // namespace vxgl
