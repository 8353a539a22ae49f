// The framework's post-effect set-up and its release.
#include "ambrix/render/FrameworkPostEffects.h"

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/render/EffectRenderTargets.h"
#include "ambrix/render/ForWrenFunctors.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectSystem.h"
#include "vxgl/posteffect/PostEffectTextureCreator.h"
#include "vxgl/shader/ToneMapParameter.h"

namespace ambrix {

namespace {

// Format codes of the device.
constexpr int32_t kSceneColorFormat = 107;
constexpr int32_t kSceneDepthFormat = 108;
constexpr int32_t kEffectBufferFormat = 12;
// The first tone-map value the framework starts with.
constexpr float kInitialExposure = 10.0f;

// Scene target formats (-1: the back buffer's) and the value their filter bits are packed with.
struct SceneTargetKind {
    int32_t format;
    uint32_t filterBits;
};
constexpr SceneTargetKind kSceneTargetKinds[kSceneRenderTargets] = {
    {kSceneColorFormat, 0}, {-1, 1}, {-1, 1}, {kSceneColorFormat, 0}, {kSceneColorFormat, 0}, {-1, 0}, {-1, 0},
};

struct FrameworkPostEffectState {
    vxgl::CPostEffectSystem* system = nullptr;
    vxgl::CPostEffectTextureCreator* creator = nullptr;
    vxgl::CDX11Texture* secondDepth = nullptr;
    // The effect buffers are game objects on the User heap.
    EffectHalfSurface* halfSurface = nullptr;
    EffectSurface* fullSurface = nullptr;
    int32_t sceneHeight = 0;
};

FrameworkPostEffectState g_state;
PostEffectSetupSummary g_summary;

void drop(vxgl::CDX11Texture*& texture) {
    if (texture != nullptr)
        texture->release();
    texture = nullptr;
}

int32_t countCreators(const vxgl::CPostEffectSystem* system) {
    int32_t count = 0;
    for (vxgl::IPostEffectFunctorCreator* walk = system->getHead(); walk != nullptr; walk = walk->getNext())
        ++count;
    return count;
}

} // namespace

void initializeFrameworkPostEffects() {
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_VXGL_SYSTEM);
    if (device == nullptr || heap == nullptr)
        return;
    const int32_t width = getScreenWidth();
    const int32_t height = getScreenHeight();
    g_state.sceneHeight = height;

    g_state.system = vxgl::CPostEffectSystem::create(heap, device);
    if (g_state.system == nullptr)
        return;
    vxgl::IPostEffectFunctorCreator* const* creators = getForWrenFunctorCreators();
    for (int i = 0; i < kForWrenCreatorCount; ++i)
        g_state.system->registerFunctorCreator(creators[i]);
    g_summary = {true, countCreators(g_state.system), 0, width, height};

    g_state.creator = vxgl::CPostEffectTextureCreator::create(heap, device, kPostEffectTextureCapacity);
    if (g_state.creator == nullptr)
        return;

    const vxgl::CDX11Surface* backBuffer = device->getBackBuffer();
    const int32_t samples = backBuffer != nullptr ? backBuffer->m_multisampleIndex : 0;
    vxgl::CDX11Texture* targets[kSceneRenderTargets] = {};
    for (int32_t i = 0; i < kSceneRenderTargets; ++i) {
        const SceneTargetKind& kind = kSceneTargetKinds[i];
        const int32_t format = kind.format >= 0 ? kind.format : device->getBackBufferFormat();
        // The lit scene's target (0, packed 11-11-10 float) is made for unordered access: the
        // passes that read a pixel's own texel of it (the height fog, the texel copy before the
        // reflection, the final composite) load it as a storage image, which the software rasterizer does far more
        // cheaply than a texture fetch of that format. A multisampled target is not read so.
        const bool unorderedAccess = i == 0 && kind.format == kSceneColorFormat && samples == 0;
        targets[i] = device->createRenderTargetEx(uint32_t(width), uint32_t(height), 1, format, samples, 0,
                                                  unorderedAccess, 0, false);
        if (targets[i] == nullptr)
            continue;
        targets[i]->switchShaderView(0);
        targets[i]->setFilters(kind.filterBits, kind.filterBits, 0);
        ++g_summary.sceneTargets;
    }
    vxgl::CDX11Texture* depth =
        device->createRenderTarget(uint32_t(width), uint32_t(height), 1, kSceneDepthFormat, 0, 0);
    g_state.secondDepth = device->createRenderTarget(uint32_t(width), uint32_t(height), 1, kSceneDepthFormat, 0, 0);
    if (depth != nullptr)
        depth->setFilters(0, 0, 0);
    // The table holds its own references.
    setSceneRenderTargets(targets, kSceneRenderTargets, depth);
    for (vxgl::CDX11Texture*& target : targets)
        drop(target);
    if (depth == nullptr)
        return;
    drop(depth);

    g_state.creator->store(getSceneRenderTarget(2), 0);
    g_state.creator->store(getSharedDepthTarget(), 1);
    g_state.system->setTextureCreator(g_state.creator);

    if (vxgl::CToneMapParameter* toneMap = vxgl::CToneMapParameter::create(heap)) {
        toneMap->setExposure(kInitialExposure);
        vxgl::setToneMapParameter(toneMap);
        toneMap->release();
    }

    const uint32_t halfWidth = uint32_t(width) / 2, halfHeight = uint32_t(height) / 2;
    const int32_t depthFormat = int32_t(getSharedDepthTarget()->getFormatCode());
    vxgl::IMemoryAllocator* userHeap = getHeapByKind(HEAP_KIND_USER);
    const vxgl::S_ALLOC_TAG tag{vxgl::ALLOC_CATEGORY_OBJECT, __LINE__, __FILE__};
    g_state.halfSurface = createObject<EffectHalfSurface>(userHeap, tag);
    g_state.fullSurface = createObject<EffectSurface>(userHeap, tag);
    // The full-size surface is made for unordered access (four half floats, single-sampled): the tone
    // map loads each pixel's texel of it as a storage image, which the software rasterizer does far
    // more cheaply than a filtered read of that format. A surface that cannot be made is left out: the effect step then draws through the other one,
    // or not at all.
    const bool half = g_state.halfSurface != nullptr &&
                      g_state.halfSurface->create(device, halfWidth, halfHeight, kEffectBufferFormat, depthFormat, 0, 0);
    const bool full = g_state.fullSurface != nullptr &&
                      g_state.fullSurface->create(device, uint32_t(width), uint32_t(height), kEffectBufferFormat, 0, 0, true);
    setEffectSurfaces(full ? g_state.fullSurface : nullptr, half ? g_state.halfSurface : nullptr);
}

void terminateFrameworkPostEffects() {
    setEffectSurfaces(nullptr, nullptr);
    vxgl::IMemoryAllocator* userHeap = getHeapByKind(HEAP_KIND_USER);
    if (g_state.halfSurface != nullptr)
        g_state.halfSurface->release();
    destroyObject(g_state.halfSurface, userHeap);
    g_state.halfSurface = nullptr;
    if (g_state.fullSurface != nullptr)
        g_state.fullSurface->release();
    destroyObject(g_state.fullSurface, userHeap);
    g_state.fullSurface = nullptr;
    if (vxgl::getToneMapParameter() != nullptr)
        vxgl::setToneMapParameter(nullptr);
    if (g_state.system != nullptr)
        g_state.system->release();
    g_state.system = nullptr;
    if (g_state.creator != nullptr)
        g_state.creator->release();
    g_state.creator = nullptr;
    drop(g_state.secondDepth);
    setSceneRenderTargets(nullptr, 0, nullptr);
    g_state.sceneHeight = 0;
}

vxgl::CPostEffectSystem* getFrameworkPostEffects() { return g_state.system; }
vxgl::CPostEffectTextureCreator* getPostEffectTextureCreator() { return g_state.creator; }
vxgl::CDX11Texture* getSecondDepthTarget() { return g_state.secondDepth; }
vxgl::CDX11Texture* getHalfEffectBuffer() {
    return g_state.halfSurface != nullptr ? g_state.halfSurface->colour() : nullptr;
}
vxgl::CDX11Texture* getFullEffectBuffer() {
    return g_state.fullSurface != nullptr ? g_state.fullSurface->target() : nullptr;
}
int32_t getSceneHeight() { return g_state.sceneHeight; }
const PostEffectSetupSummary& getPostEffectSetupSummary() { return g_summary; }

} // namespace ambrix
