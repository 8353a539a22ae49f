// The shared render resources, the light list and the full-screen copies.
#include "ambrix/shader/RenderResources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/Surface.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureMipView.h"
#include "vxgl/material/ClusterLightCulling.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/shadow/CascadeLSPShadowMapper.h"
#include "vxgl/shadow/ShadowMapper.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/Refusal.h"

namespace ambrix {

namespace {

// Buffer format indices and bind flags of the graphics device.
constexpr int32_t kFormatFloat4 = 0;
constexpr int32_t kFormatR8Uint = 36;
constexpr uint32_t kBindBoth = 8 | 0x80;
constexpr uint32_t kPositionBytes = 16;
constexpr uint32_t kAttributeBytes = 32;
// Texture format codes of the graphics device used by the tables.
constexpr int32_t kFormatR32Float = 2;
constexpr int32_t kFormatHalf4 = 3;
constexpr int32_t kFormatBgra8 = 1;
constexpr int32_t kFormat65 = 65;
constexpr int32_t kFormat107 = 107;
constexpr int32_t kFormat0 = 0;
constexpr uint32_t kHalfMipLevels = 6;
// The camera's near distance is moved out by this much for the first slice.
constexpr float kSliceNearOffset = 1.1920929e-05f;
constexpr float kFarthestSlice = 1.0e9f;
constexpr uint8_t kCurveByte = 2;
// The output record the effect lights are written with: {output mask, pass flags}, the colour
// slot only (mask bit 0) of pass flags 0.
constexpr uint32_t kEffectLightOutput[2] = {1, 0};
constexpr uint32_t kProgramKindGiven = 5;
constexpr uint32_t kProgramKindDefault = 3;
constexpr uint32_t kCompareAlways = 7;

struct Resources {
    bool created = false;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::CDX11Texture* tableA[kRenderTargetTableA] = {};
    vxgl::CResource* tableB[kRenderTargetTableB] = {};
    float* sliceDistances = nullptr;
    vxgl::CDX11Buffer* clusterIndex = nullptr;
    vxgl::CDX11Buffer* lights[3] = {};
    int32_t lightCount = 0;
    RenderResourceSummary summary;
};
Resources g_resources;

struct LightList {
    bool open = false;
    int32_t count = 0;
    float* positions = nullptr;
    float* attributes = nullptr;
    uint8_t* extra = nullptr;
    int32_t extraSize = 0;
};
LightList g_lightList;

struct StencilState {
    bool enable = false;
    uint32_t b = 7;
    uint32_t c = 0;
    uint32_t d = 0;
    uint32_t e = 0;
};
StencilState g_stencil;

EffectLightHandOver g_effectLights = nullptr;

// The three 2-bit sampling fields of a texture's sampler word in bits 10-11, 12-13 and 14-15:
// its magnification, minification and mip filters (0 point, 1 linear).
void packStateBits(vxgl::CDX11TextureBase* texture, uint32_t a, uint32_t b, uint32_t c) {
    if (texture != nullptr)
        texture->getData().setFilters(a, b, c);
}

void releaseObject(vxgl::CResource*& object) {
    if (object != nullptr)
        object->release();
    object = nullptr;
}

template <class T> void releaseTyped(T*& object) {
    if (object != nullptr)
        object->release();
    object = nullptr;
}

int32_t extraAttributeSize() { return vxgl::getExAttributeSize(kFrameworkLightCurve, false); }

// The colour targets of tables A and B, in creation order.
void createTargets(vxgl::CDX11GraphicsDevice* device, uint32_t width, uint32_t height) {
    Resources& r = g_resources;
    const int32_t colour = device->getDisplayMode().colorFormat;
    const uint32_t halfWidth = std::max(1u, width / 2);
    const uint32_t halfHeight = std::max(1u, height / 2);
    const int32_t formatsA[8] = {colour, colour, kFormat65, kFormatHalf4, kFormatBgra8, colour, colour, kFormat65};
    // 1 to 4 allow unordered access as 0 does: the lighting programs load them as storage images (no sampler).
    for (int32_t i = 0; i < 8; ++i) {
        const bool unorderedAccess = i <= 4;
        r.tableA[i] = device->createRenderTargetEx(width, height, 1, formatsA[i], 0, 0, unorderedAccess, 0, false);
    }
    r.tableA[kSceneDepthEntry] = getSharedDepthTarget();
    // The half-size depth the reflection's march reads as a storage image is made for unordered
    // access too.
    r.tableA[9] = device->createRenderTargetEx(halfWidth, halfHeight, 1, kFormatR32Float, 0, 0, true, 0, false);
    if (r.tableA[9] != nullptr)
        r.tableA[9]->switchShaderView(0);
    // The reflection is made for unordered access: the merge's stencil mark loads its first level
    // as a storage image, and each pass of its mip chain the level above the one it draws.
    r.tableA[10] = device->createRenderTargetEx(halfWidth, halfHeight, kHalfMipLevels, kFormatHalf4, 0, 0, true, 0, false);
    r.tableA[11] = device->createTexture(1, 1, 1, kFormatBgra8, 0);
    if (r.tableA[11] != nullptr) {
        void* texels = nullptr;
        if (r.tableA[11]->lock(&texels, 0, vxgl::GPU_LOCK_WRITE) >= 1 && texels != nullptr) {
            std::memset(texels, 0, 4);
            r.tableA[11]->unlock(0);
        }
    }
    r.tableB[9] = device->createRenderTarget(width, height, 1, kFormat107, 0, 0);
    vxgl::CDX11Texture* depthColour = device->createRenderTarget(width, height, 1, kFormatR32Float, 0, 0);
    if (depthColour != nullptr)
        depthColour->switchShaderView(0);
    r.tableB[10] = depthColour;
    r.tableB[11] = device->createRenderTarget(width, height, 1, kFormat0, 0, 0);
    // Before the mip views, which take the reflection's sampler word and lod bias as they are.
    setRenderTargetSampling();
    for (uint32_t mip = 0; mip < kHalfMipLevels; ++mip)
        r.tableB[mip] = vxgl::CTextureMipView::create(r.tableA[10], mip);
    // The indirect light is made for unordered access: the lighting programs load it as a storage
    // image.
    r.tableB[12] = device->createRenderTargetEx(width, height, 1, kFormatHalf4, 0, 0, true, 0, false);
}

} // namespace

void setRenderTargetSampling() {
    Resources& r = g_resources;
    for (int32_t i = 0; i < 8; ++i)
        packStateBits(r.tableA[i], 0, 0, 0);
    packStateBits(r.tableA[9], 0, 0, 0);
    if (r.tableA[10] != nullptr) {
        packStateBits(r.tableA[10], 1, 1, 2);
        r.tableA[10]->setLodBias(-16.0f);
    }
    if (auto* depthColour = dynamic_cast<vxgl::CDX11Texture*>(r.tableB[10])) {
        packStateBits(depthColour, 0, 0, 0);
        depthColour->setAddressModes(1, 1);
    }
}

namespace {

int32_t countTargets() {
    int32_t count = 0;
    for (int32_t i = 0; i < kRenderTargetTableA; ++i)
        count += i != kSceneDepthEntry && g_resources.tableA[i] != nullptr ? 1 : 0;
    for (int32_t i : {9, 10, 11, 12})
        count += g_resources.tableB[i] != nullptr ? 1 : 0;
    return count;
}

vxgl::CDX11SynergisticGraphicsContext* copyContext() { return g_resources.device; }

// The two textures of a copy and the views it reads and writes through; false where either end is
// not a 2D texture with a view, or both are the same texture.
struct CopyEnds {
    const platform::gpu::Texture2DDesc* from = nullptr;
    const platform::gpu::Texture2DDesc* to = nullptr;
    const platform::gpu::View* read = nullptr;
    const platform::gpu::View* written = nullptr;
};

bool copyEnds(const vxgl::S_TEXTURE_DATA& source, const vxgl::CDX11Surface& target, CopyEnds& ends) {
    using platform::gpu::Texture2D;
    const Texture2D* from = dynamic_cast<const Texture2D*>(source.resource);
    const Texture2D* to = target.getTexture();
    ends.read = source.getSelectedView();
    ends.written = target.getView();
    if (from == nullptr || to == nullptr || ends.read == nullptr || ends.written == nullptr || from == to)
        return false;
    ends.from = &from->GetDesc();
    ends.to = &to->GetDesc();
    return true;
}

// Whether drawing the source over the whole target with the copy program writes every texel of
// the target's one level unchanged: textures of the same size, storage format and sample count,
// one level and one layer each, read and written through views of one format. Each pixel then
// reads its own texel at the texel's centre, which a copy of the bytes gives exactly.
bool copiesUnchanged(const vxgl::S_TEXTURE_DATA& source, const vxgl::CDX11Surface& target) {
    CopyEnds ends;
    if (!copyEnds(source, target, ends))
        return false;
    const platform::gpu::Texture2DDesc& a = *ends.from;
    const platform::gpu::Texture2DDesc& b = *ends.to;
    const platform::gpu::View* read = ends.read;
    const platform::gpu::View* written = ends.written;
    auto viewFormat = [](const platform::gpu::View& view, uint32_t storage) {
        return view.desc().Format == platform::gpu::kFormatUnknown ? storage : view.desc().Format;
    };
    return a.Width == b.Width && a.Height == b.Height && a.Format == b.Format && a.SampleCount == b.SampleCount &&
           a.MipLevels == 1 && b.MipLevels == 1 && a.ArraySize == 1 && b.ArraySize == 1 &&
           read->desc().MostDetailedMip == 0 && written->desc().MostDetailedMip == 0 &&
           viewFormat(*read, a.Format) == viewFormat(*written, b.Format);
}

// Whether drawing the source over the whole target puts each pixel on the middle of its own texel
// of the source's first level: single-sampled textures of one layer whose first levels (the ones
// both views start at) are of one size. The copy then reads each texel as it is, whatever the two
// formats.
bool copiesTexelForTexel(const vxgl::S_TEXTURE_DATA& source, const vxgl::CDX11Surface& target) {
    CopyEnds ends;
    if (!copyEnds(source, target, ends))
        return false;
    const platform::gpu::Texture2DDesc& a = *ends.from;
    const platform::gpu::Texture2DDesc& b = *ends.to;
    const platform::gpu::View* read = ends.read;
    const platform::gpu::View* written = ends.written;
    return a.Width == b.Width && a.Height == b.Height && a.SampleCount <= 1 && b.SampleCount <= 1 &&
           a.ArraySize == 1 && b.ArraySize == 1 && read->desc().MostDetailedMip == 0 &&
           written->desc().MostDetailedMip == 0 && int32_t(b.Width) == target.getWidth() &&
           int32_t(b.Height) == target.getHeight();
}

// Whether the copy role's read of a depth source is the filter the filtered depth copy does by
// hand: a single-sampled depth of one level and one layer read from that level, through its
// sampler word clamping U and V to the edges and magnifying and minifying linearly, without a
// comparison, at twice the target's size (the half-size depth). Each pixel then blends the four
// texels about its place as the sampler would, from texels loaded where they lie, to the bit.
bool copiesDepthFiltered(const vxgl::S_TEXTURE_DATA& source, const vxgl::CDX11Surface& target) {
    CopyEnds ends;
    if (!copyEnds(source, target, ends))
        return false;
    const auto* texture = static_cast<const platform::gpu::Texture2D*>(source.resource);
    const platform::gpu::Texture2DDesc& a = *ends.from;
    const auto word = uint32_t(source.samplerKey & 0xFFFFu);
    const bool linearClamped = (word & 3) == 1 && (word >> 2 & 3) == 1 && (word >> 10 & 3) == 1 &&
                               (word >> 12 & 3) == 1 && (source.samplerKey >> 19 & 1) == 0;
    const bool halfSize = a.Width == 2 * uint32_t(target.getWidth()) && a.Height == 2 * uint32_t(target.getHeight()) &&
                          ends.to->Width == uint32_t(target.getWidth()) && ends.to->Height == uint32_t(target.getHeight());
    return halfSize && (texture->bindFlags() & platform::gpu::kBindDepthStencil) != 0 && a.SampleCount <= 1 &&
           a.MipLevels == 1 && a.ArraySize == 1 && ends.read->desc().MostDetailedMip == 0 && linearClamped;
}

// Steps shared by the colour copies: the destination pushed, states set, the program chosen, the
// source drawn over the whole target, everything put back. A plain copy that would write the
// source unchanged copies the resource on the device instead of drawing it; one between textures
// of one size (another format) draws with the texel copy, which loads each pixel's own texel where
// the copy role would filter it from its neighbours at weights of nothing; one of a depth at
// twice the size draws with the filtered depth copy, the sampler's filter done on loaded texels
// (the device need not then make a filterable copy of the depth first), for a depth of twice the
// target's size.
void copyIntoColour(const vxgl::S_TEXTURE_DATA* source, vxgl::CDX11Surface* target, vxgl::CResource* program) {
    vxgl::CDX11SynergisticGraphicsContext* context = copyContext();
    if (context == nullptr || target == nullptr)
        return;
    context->resetRenderStates();
    if (program == nullptr && source != nullptr && copiesUnchanged(*source, *target)) {
        context->copyResource(target->getTexture(), source->resource);
        return;
    }
    vxgl::CDX11Surface* colours[1] = {target};
    if (!context->pushColorTargets(colours, 1, true, 0, 0))
        return;
    context->pushRenderState();
    context->setBlendEnable(0, false);
    context->setAlphaTestEnable(false);
    // The texel copy of a packed-float scene target made for unordered access loads its texels as
    // a storage image (the services choose it by the source).
    const auto* sourceTexture =
        source != nullptr ? dynamic_cast<const platform::gpu::Texture2D*>(source->resource) : nullptr;
    vxgl::CDX11HLPixelShader* texelCopy =
        program == nullptr && sourceTexture != nullptr && context->getServices() != nullptr &&
                copiesTexelForTexel(*source, *target)
            ? context->getServices()->texelCopyPixelShaderFor(*sourceTexture, source->getSelectedView())
            : nullptr;
    if (program == nullptr && texelCopy == nullptr && sourceTexture != nullptr && context->getServices() != nullptr &&
        copiesDepthFiltered(*source, *target))
        texelCopy = context->getServices()->get2DDepthFilteredCopyPixelShader();
    if (program != nullptr)
        context->setShaderProgram(kProgramKindGiven, static_cast<const vxgl::CDX11HLPixelShader*>(program));
    else if (texelCopy != nullptr)
        context->setShaderProgram(kProgramKindGiven, texelCopy);
    else
        context->setShaderProgram(kProgramKindDefault, nullptr);
    context->setPixelTexture(0, source);
    const int32_t rectangle[4] = {0, 0, target->getWidth(), target->getHeight()};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    context->fillRectFromRect(rectangle, uv, 0xFFFFFFFFu, 0.0f);
    context->setPixelTexture(0, nullptr);
    context->popRenderState();
    context->popRenderTargets(1);
}

} // namespace

vxgl::CDX11HLPixelShader* loadPixelProgramFile(vxgl::CDX11GraphicsDevice* device, const char* path, bool* found) {
    AXBufferedFileInputStreamMemory file;
    *found = file.open(path);
    if (!*found)
        return nullptr;
    vxgl::takeRefusal();
    vxgl::CDX11HLPixelShader* program = vxgl::createPixelShader(device, file.getData(), size_t(file.getSize()));
    if (program == nullptr) {
        const std::string why = vxgl::takeRefusal();
        debugPrintf("resource: %s is refused: %s\n", path, why.empty() ? "the device did not make its program" : why.c_str());
    }
    return program;
}

bool initRenderResources(vxgl::CDX11GraphicsDevice* device) {
    if (device == nullptr)
        device = vxgl::getGraphicsDevice();
    Resources& r = g_resources;
    if (device == nullptr || r.created)
        return false;
    r.device = device;
    device->addRef();
    r.sliceDistances = new float[kClusterSliceCount + 1]();
    r.lightCount = 512;
    r.lights[0] = device->createTypedBuffer(nullptr, kLightBufferLights * kPositionBytes, kFormatFloat4, 0, kBindBoth, false);
    r.lights[1] = device->createTypedBuffer(nullptr, kLightBufferLights * kAttributeBytes, kFormatFloat4, 0, kBindBoth, false);
    if (const int32_t size = extraAttributeSize(); size > 0)
        r.lights[2] = device->createTypedBuffer(nullptr, uint32_t(size) * kLightBufferLights, kFormatR8Uint, 0, kBindBoth, false);

    const uint32_t width = uint32_t(std::max(getScreenWidth(), 1));
    const uint32_t height = uint32_t(std::max(getScreenHeight(), 1));
    const uint32_t tilesX = (width + kClusterTileSize - 1) / kClusterTileSize;
    const uint32_t tilesY = (height + kClusterTileSize - 1) / kClusterTileSize;
    r.clusterIndex = vxgl::createClusterIndexBuffer(device, tilesX, tilesY, kClusterSliceCount, false,
                                                    kClusterPoolIndices, false);
    vxgl::setClusterLightIndexBuffer(r.clusterIndex);
    vxgl::setClusterLightPositionBuffer(r.lights[0]);
    vxgl::setClusterLightAttributeBuffer(r.lights[1]);
    vxgl::setClusterLightExAttributeBuffer(r.lights[2]);

    int32_t programs = 0;
    for (int32_t i = 0; i < 3; ++i) {
        bool found = false;
        r.tableB[6 + i] = loadPixelProgramFile(device, kUtilityProgramPaths[i], &found);
        // A missing program ends the reads; the targets below are made all the same.
        if (!found)
            break;
        programs += r.tableB[6 + i] != nullptr ? 1 : 0;
    }
    createTargets(device, width, height);

    r.created = true;
    RenderResourceSummary& s = r.summary;
    s.created = true;
    s.targets = countTargets();
    s.width = int32_t(width);
    s.height = int32_t(height);
    s.mipViews = 0;
    for (int32_t i = 0; i < 6; ++i)
        s.mipViews += r.tableB[i] != nullptr ? 1 : 0;
    s.utilityPrograms = programs;
    s.tilesX = tilesX;
    s.tilesY = tilesY;
    s.slices = kClusterSliceCount;
    return true;
}

void releaseRenderResources() {
    Resources& r = g_resources;
    // The remembered stencil state belongs to the resources' lifetime: the next one starts from
    // the defaults.
    g_stencil = StencilState{};
    if (g_lightList.open)
        endLightList();
    vxgl::setClusterLightIndexBuffer(nullptr);
    vxgl::setClusterLightPositionBuffer(nullptr);
    vxgl::setClusterLightAttributeBuffer(nullptr);
    vxgl::setClusterLightExAttributeBuffer(nullptr);
    for (int32_t i = 6; i <= 8; ++i)
        releaseObject(r.tableB[i]);
    releaseTyped(r.clusterIndex);
    for (vxgl::CDX11Buffer*& buffer : r.lights)
        releaseTyped(buffer);
    delete[] r.sliceDistances;
    r.sliceDistances = nullptr;
    for (int32_t i = 0; i < 8; ++i)
        releaseTyped(r.tableA[i]);
    for (int32_t i = 0; i < 6; ++i)
        releaseObject(r.tableB[i]);
    // Entry 8 is borrowed from the post-effect set-up.
    r.tableA[kSceneDepthEntry] = nullptr;
    for (int32_t i = 9; i <= 11; ++i)
        releaseTyped(r.tableA[i]);
    for (int32_t i = 9; i <= 14; ++i)
        releaseObject(r.tableB[i]);
    if (r.device != nullptr)
        r.device->release();
    r.device = nullptr;
    r.created = false;
    r.lightCount = 0;
    r.summary = RenderResourceSummary{};
}

bool areRenderResourcesCreated() { return g_resources.created; }
const RenderResourceSummary& getRenderResourceSummary() { return g_resources.summary; }

vxgl::CDX11Texture* getRenderTargetA(int32_t entry) {
    return entry >= 0 && entry < kRenderTargetTableA ? g_resources.tableA[entry] : nullptr;
}

vxgl::CResource* getRenderTargetB(int32_t entry) {
    return entry >= 0 && entry < kRenderTargetTableB ? g_resources.tableB[entry] : nullptr;
}

vxgl::CResource* getUtilityProgram(int32_t index) { return index >= 0 && index < 3 ? g_resources.tableB[6 + index] : nullptr; }
vxgl::CDX11Texture* getSceneDepthTarget() { return g_resources.tableA[kSceneDepthEntry]; }

// ---- cluster lighting ----

int32_t getClusterSliceCount() { return kClusterSliceCount; }
float* getClusterSliceDistances() { return g_resources.sliceDistances; }
vxgl::CDX11Buffer* getClusterIndexBuffer() { return g_resources.clusterIndex; }
vxgl::CDX11Buffer* getLightPositionBuffer() { return g_resources.lights[0]; }
vxgl::CDX11Buffer* getLightAttributeBuffer() { return g_resources.lights[1]; }
vxgl::CDX11Buffer* getLightExAttributeBuffer() { return g_resources.lights[2]; }
int32_t getLightListCount() { return g_resources.lightCount; }

float updateClusterDepthRange(const vxgl::S_CAMERA& camera) {
    const float cameraNear = camera.nearPlane;
    float nearSlice = cameraNear + kSliceNearOffset;
    if (nearSlice < 0.0f)
        nearSlice = 0.0f;
    const float farSlice = camera.farPlane <= kFarthestSlice ? camera.farPlane : std::max(nearSlice, kFarthestSlice);
    if (g_resources.sliceDistances != nullptr)
        vxgl::computeSliceDistances(g_resources.sliceDistances, kClusterSliceCount, cameraNear, nearSlice, farSlice);
    vxgl::setClusterLightDepthRange(nearSlice, farSlice);
    vxgl::setClusterDecalDepthRange(nearSlice, farSlice);
    return nearSlice;
}

void prepareLightCount() {
    Resources& r = g_resources;
    r.lightCount = kListedPointLights;
    // The effects write their lights on the graphics processor, through the buffers' unordered
    // views, so they take the buffers themselves; buffers the list holds mapped are not handed out.
    if (g_effectLights != nullptr && r.lights[0] != nullptr && r.lights[1] != nullptr && !g_lightList.open)
        r.lightCount +=
            g_effectLights(r.lights[0], r.lights[1], r.lights[2], kEffectLightOutput, kListedPointLights);
}

void setEffectLightHandOver(EffectLightHandOver handOver) { g_effectLights = handOver; }

// ---- light list ----

bool beginLightList() {
    LightList& list = g_lightList;
    vxgl::CDX11Buffer** lights = g_resources.lights;
    if (list.open || lights[0] == nullptr || lights[1] == nullptr)
        return false;
    list.extraSize = lights[2] != nullptr ? extraAttributeSize() : 0;
    void* positions = nullptr;
    void* attributes = nullptr;
    void* extra = nullptr;
    const bool mapped =
        lights[0]->lockRange(&positions, vxgl::GPU_LOCK_DISCARD, 0, kListedPointLights * kPositionBytes) != 0 &&
        lights[1]->lockRange(&attributes, vxgl::GPU_LOCK_DISCARD, 0, kListedPointLights * kAttributeBytes) != 0 &&
        (list.extraSize == 0 ||
         lights[2]->lockRange(&extra, vxgl::GPU_LOCK_DISCARD, 0, uint64_t(kListedPointLights) * uint32_t(list.extraSize)) != 0);
    if (!mapped) {
        // What was mapped goes back unchanged.
        if (positions != nullptr)
            lights[0]->unlock();
        if (attributes != nullptr)
            lights[1]->unlock();
        if (extra != nullptr)
            lights[2]->unlock();
        return false;
    }
    list.positions = static_cast<float*>(positions);
    list.attributes = static_cast<float*>(attributes);
    list.extra = static_cast<uint8_t*>(extra);
    list.count = 0;
    list.open = true;
    return true;
}

void endLightList() {
    LightList& list = g_lightList;
    if (!list.open)
        return;
    g_resources.lights[0]->unlock();
    g_resources.lights[1]->unlock();
    if (list.extra != nullptr)
        g_resources.lights[2]->unlock();
    list.positions = list.attributes = nullptr;
    list.extra = nullptr;
    list.open = false;
}

bool isLightListOpen() { return g_lightList.open; }

void clearLightList() {
    LightList& list = g_lightList;
    if (!list.open)
        return;
    std::memset(list.positions, 0, kListedPointLights * kPositionBytes);
    std::memset(list.attributes, 0, kListedPointLights * kAttributeBytes);
    if (list.extra != nullptr)
        std::memset(list.extra, 0, size_t(kListedPointLights) * uint32_t(list.extraSize));
}

bool addPointLight(const Vector3& position, float radius, const Vector3& colour, float exponent, float scale) {
    LightList& list = g_lightList;
    if (!list.open || list.count >= kListedPointLights)
        return false;
    float* p = list.positions + 4 * list.count;
    p[0] = position[0];
    p[1] = position[1];
    p[2] = position[2];
    p[3] = radius;
    float* a = list.attributes + 8 * list.count;
    a[0] = colour[0];
    a[1] = colour[1];
    a[2] = colour[2];
    a[3] = 0.0f;
    computeLightAttenuation(2, radius, &a[4], &a[5], &a[6], exponent, scale);
    const int32_t curve = vxgl::getExAttributeCurveOffset(kFrameworkLightCurve);
    if (list.extra != nullptr && curve >= 0)
        list.extra[list.count * list.extraSize + curve] = kCurveByte;
    ++list.count;
    return true;
}

int32_t getListedLightCount() { return g_lightList.count; }

bool computeLightAttenuation(int32_t kind, float radius, float* a, float* b, float* c, float exponent, float scale) {
    switch (kind) {
    case 1:
        *a = 1.0f;
        *b = 0.001f;
        *c = (1.0f - *a * 0.5f) / (radius * radius * 0.5f);
        return true;
    case 2: {
        if (scale < 0.0f)
            scale = std::sqrt(1.0f / 6.0f);
        const float reach = scale * radius;
        *a = 1.0f / (reach * reach);
        *b = (exponent >= 0.0f ? exponent : 3.0f) + 1.0f;
        *c = 0.0f;
        return true;
    }
    case 3:
        *a = *b = *c = 0.0f;
        return true;
    default:
        return false;
    }
}

// ---- conventions ----

bool isDeferredRendering() { return getRenderPathSwitch() != 0; }

void setStencilState(vxgl::CDX11SynergisticGraphicsContext* context, bool enable, uint32_t b, uint32_t c, uint32_t d,
                     uint32_t e) {
    g_stencil = StencilState{enable, b, c, d, e};
    if (context == nullptr)
        return;
    if (enable) {
        context->setRenderState25(true);
        context->setRenderState28(255);
        context->setRenderState26(b, c, d);
        context->setRenderState27(0, 0, e);
    } else {
        context->setRenderState25(false);
        context->setRenderState28(255);
    }
}

void reapplyStencilState(vxgl::CDX11SynergisticGraphicsContext* context) {
    const StencilState s = g_stencil;
    setStencilState(context, s.enable, s.b, s.c, s.d, s.e);
}

bool getStencilEnable() { return g_stencil.enable; }
uint32_t getStencilValueB() { return g_stencil.b; }
uint32_t getStencilValueC() { return g_stencil.c; }
uint32_t getStencilValueD() { return g_stencil.d; }
uint32_t getStencilValueE() { return g_stencil.e; }

bool pushTargets(vxgl::CDX11SynergisticGraphicsContext* context, vxgl::CDX11Surface* const* colours,
                 vxgl::CDX11Surface* depth, uint32_t count, uint32_t clearColour, float clearDepth, uint32_t stencil) {
    return context != nullptr && context->pushRenderTargets(colours, depth, count, true, 1, clearColour, clearDepth, stencil);
}

void popTargets(vxgl::CDX11SynergisticGraphicsContext* context, uint32_t flags) {
    if (context != nullptr)
        context->popRenderTargets(flags);
}

// ---- copies ----

void copyDepthToColor(vxgl::CDX11Surface* target) {
    vxgl::CDX11Texture* depth = getSceneDepthTarget();
    copyIntoColour(depth != nullptr ? &depth->getData() : nullptr, target, getUtilityProgram(0));
}

void copyDepthToColorFrom(vxgl::CDX11TextureBase* source, vxgl::CDX11Surface* target) {
    copyIntoColour(source != nullptr ? &source->getData() : nullptr, target, getUtilityProgram(0));
}

void copyTexture(vxgl::CDX11TextureBase* texture, vxgl::CDX11Surface* surface) {
    copyIntoColour(texture != nullptr ? &texture->getData() : nullptr, surface, nullptr);
}

void copyDepthToDepthSurface(vxgl::CDX11Surface* surface) {
    vxgl::CDX11SynergisticGraphicsContext* context = copyContext();
    if (context == nullptr || surface == nullptr)
        return;
    context->resetRenderStates();
    context->beginEventf("copyDepthToDepthSurface");
    if (!context->pushDepthTarget(surface, true, 0, 1.0f, 0)) {
        context->endEvent();
        return;
    }
    context->pushRenderState();
    context->setBlendEnable(0, false);
    context->setAlphaTestEnable(false);
    context->setDepthTestEnable(true);
    context->setDepthWriteEnable(true);
    context->setDepthFunc(kCompareAlways);
    vxgl::CResource* program = getUtilityProgram(1);
    if (program != nullptr)
        context->setShaderProgram(kProgramKindGiven, static_cast<const vxgl::CDX11HLPixelShader*>(program));
    else
        context->setShaderProgram(kProgramKindDefault, nullptr);
    vxgl::CDX11Texture* depth = getSceneDepthTarget();
    context->setPixelTexture(0, depth != nullptr ? &depth->getData() : nullptr);
    const int32_t rectangle[4] = {0, 0, surface->getWidth(), surface->getHeight()};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    context->fillRectFromRect(rectangle, uv, 0xFFFFFFFFu, 0.0f);
    context->setPixelTexture(0, nullptr);
    context->popRenderState();
    context->popRenderTargets(0x40000000u);
    context->endEvent();
}

int32_t applyDeferredEnvironment(vxgl::CDX11TextureBase* cube, vxgl::CDX11TextureBase* lightProbe,
                                 vxgl::CResource* extra) {
    static constexpr WellKnownShader kPublished[6] = {kShaderDsCll,   kShaderDsCharaCll, kShaderDsCharaS4Cll,
                                                      kShaderDsCllRr, kShaderMrlr,       kShaderWid};
    int32_t count = 0;
    for (WellKnownShader slot : kPublished) {
        auto* shader = dynamic_cast<vxgl::CPhysicallyBasedStandardShader*>(getWellKnownShader(slot));
        if (shader == nullptr)
            continue;
        shader->setTexture(vxgl::kUsageAmbientSpecularMap, cube != nullptr ? &cube->getData() : nullptr, cube);
        shader->setMultiAmbientSpecularMapView(0, lightProbe != nullptr ? &lightProbe->getData() : nullptr,
                                               lightProbe, 1.0f);
        shader->setExtraEnvironment(extra);
        ++count;
    }
    return count;
}


} // namespace ambrix
