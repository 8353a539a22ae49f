// The shared shadow resources: the cascade mapper with its eight targets, the single mapper of the
// light-propagation passes and the cascade rule that turns an environment's shadow block into
// splits and biases.
#include "ambrix/render/SharedRenderResources.h"

#include "SharedRenderRecords.h"

#include <algorithm>
#include <new>

#include "ambrix/env/EnvData.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shadow/CascadeLSPShadowMapper.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace sharedrenderrecords {

// One set for the process, not one for each SharedRenderResources object; finalize() empties both
// arrays.
vxgl::CDX11Texture* g_depthTargets[SharedRenderResources::kCascades] = {};
vxgl::CDX11Texture* g_colourTargets[SharedRenderResources::kCascades] = {};

} // namespace sharedrenderrecords

namespace {

using sharedrenderrecords::g_colourTargets;
using sharedrenderrecords::g_depthTargets;

SharedRenderResources* g_sharedResources = nullptr;
// Kept beside the instance so that destruction returns the storage to the heap it came from.
vxgl::IMemoryAllocator* g_sharedResourcesHeap = nullptr;

// Render states of the shadow pass.
constexpr uint32_t kLessEqual = 3;
constexpr uint32_t kStencilTestAlways = 7;
constexpr uint32_t kAllBits = 0xFFFFFFFFu;
constexpr uint32_t kSolidFill = 3;
constexpr uint32_t kAlphaBlend = 0x554400u;
constexpr uint32_t kAlphaGreater = 4;
constexpr uint32_t kCullBack = 2;
constexpr uint32_t kLinearFilter = 1;
// The three 2-bit address fields of a sampler word.
constexpr uint16_t kAddressFields = 0x3F;

// Falls back to the system's allocator when there is no heap of that kind, and gives null when
// there is no system either.
vxgl::IMemoryAllocator* systemHeap() {
    if (vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_VXGL_SYSTEM))
        return heap;
    return vxgl::getSystem() != nullptr ? vxgl::getSystem()->getAllocator() : nullptr;
}

// Takes the pointer by reference and nulls it, so a second call on the same variable does nothing.
template <class T>
void releaseObject(T*& object) {
    if (object != nullptr)
        object->release();
    object = nullptr;
}

// Clears the low six bits of the sampler word and keeps the rest: 0x1FF becomes 0x1C0.
void clearAddressFields(vxgl::CDX11Texture* target) {
    if (target != nullptr)
        target->getData().setSamplerWord(uint16_t(target->getData().getSamplerWord() & ~kAddressFields));
}

// One set of four targets; false at the first one that cannot be made.
bool createSet(vxgl::CDX11GraphicsDevice* device, vxgl::CDX11Texture* (&set)[SharedRenderResources::kCascades],
               const uint32_t* widths, const uint32_t* heights, int32_t format, bool unorderedAccess) {
    // A format code past the last one means the set is not wanted: success is reported and the
    // slots stay as they are.
    if (format > SharedRenderResources::kLastFormatCode)
        return true;
    for (uint32_t i = 0; i < SharedRenderResources::kCascades; ++i) {
        // A filled slot is kept, so a call after a partial failure makes just what is absent; new
        // sizes or formats take effect only after releaseTargets().
        if (set[i] == nullptr)
            set[i] = device->createRenderTargetEx(widths[i], heights[i], 1, format, 0, 0, unorderedAccess, 0, false);
        if (set[i] == nullptr)
            return false;
    }
    return true;
}

} // namespace

SharedRenderResources::~SharedRenderResources() { finalize(); }

// Makes only the parts that are absent, so it can be called again. Without a graphics device it
// can still succeed; a later call with one adds the state manager and the auxiliary texture.
bool SharedRenderResources::initialize() {
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    // One reference on the process's manager, which is made here when there is none yet.
    if (m_stateManager == nullptr && device != nullptr)
        m_stateManager = vxgl::CShaderStateManager::createOnProcessHeap(device);
    if (m_cascade == nullptr) {
        m_cascade = static_cast<vxgl::CCascadeLSPShadowMapper*>(
            vxgl::CCascadeLSPShadowMapper::create(systemHeap(), vxgl::getShadowMapParameterDescription()));
        if (m_cascade != nullptr) {
            m_cascade->setEnabled(true);
            m_cascade->setAlphaThreshold(kAlphaThreshold);
            // All cascades draw in one push, and the mapper has a size to work with before its
            // targets arrive.
            m_cascade->setSinglePush(true);
            m_cascade->setDefaultTargetSize(1, 1);
        }
    }
    if (m_single == nullptr)
        m_single = vxgl::CShadowMapper::create(systemHeap(), vxgl::getShadowMapParameterDescription());
    return m_cascade != nullptr && (device == nullptr || m_cascade->createAuxiliaryTexture(device));
}

bool SharedRenderResources::createTargets(int32_t) {
    const uint32_t sizes[kCascades] = {kTargetSize, kTargetSize, kTargetSize, kTargetSize};
    return createTargets(sizes, sizes, kDepthFormat, kColourFormat);
}

// Makes the depth set, then the colour set, and attaches them only when neither failed. Targets
// made before a failure stay in the global arrays for the next call or for finalize().
bool SharedRenderResources::createTargets(const uint32_t widths[kCascades], const uint32_t heights[kCascades],
                                          int32_t depthFormat, int32_t colourFormat) {
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    // The lighting programs read the cascades the mapper draws into (the first set) as storage
    // images, so those are made for unordered access.
    if (device == nullptr || !createSet(device, g_depthTargets, widths, heights, depthFormat, true))
        return false;
    for (vxgl::CDX11Texture* target : g_depthTargets)
        clearAddressFields(target);
    if (!createSet(device, g_colourTargets, widths, heights, colourFormat, false))
        return false;
    return attachTargets();
}

bool SharedRenderResources::attachTargets() {
    if (m_cascade == nullptr)
        return false;
    for (uint32_t i = 0; i < kCascades; ++i)
        if (g_depthTargets[i] == nullptr)
            return false;
    // A colour set that was skipped leaves the depth targets without companions.
    const bool companions = g_colourTargets[0] != nullptr;
    return m_cascade->setRenderTargets(g_depthTargets, companions ? g_colourTargets : nullptr, kCascades);
}

void SharedRenderResources::detachTargets() {
    if (m_cascade == nullptr)
        return;
    vxgl::CDX11Texture* none[kCascades] = {};
    m_cascade->setRenderTargets(none, nullptr, kCascades);
}

// The mapper is detached first so that it is not left with targets whose references are dropped
// below.
void SharedRenderResources::releaseTargets() {
    detachTargets();
    for (uint32_t i = 0; i < kCascades; ++i) {
        releaseObject(g_depthTargets[i]);
        releaseObject(g_colourTargets[i]);
    }
}

// Can run more than once, since each pointer is nulled on release. The loop over the targets
// serves the case of no mapper, in which releaseTargets() is not called; after releaseTargets() it
// finds null slots.
void SharedRenderResources::finalize() {
    if (m_cascade != nullptr)
        releaseTargets();
    releaseObject(m_cascade);
    releaseObject(m_single);
    for (uint32_t i = 0; i < kCascades; ++i) {
        releaseObject(g_depthTargets[i]);
        releaseObject(g_colourTargets[i]);
    }
    releaseObject(m_stateManager);
    m_settings = nullptr;
}

// Keeps a pointer into the environment for reapplyShadowParameters(), so the environment must stay
// alive until another one is set or finalize() runs. Null leaves the current settings in force.
void SharedRenderResources::setEnvironment(const EnvData* environment) {
    if (environment == nullptr)
        return;
    m_settings = &environment->shadowMap;
    applyShadowParameters(*m_settings, false);
}

void SharedRenderResources::reapplyShadowParameters(bool twoCascades) {
    if (m_settings != nullptr)
        applyShadowParameters(*m_settings, twoCascades);
}

// Turns the block into strictly rising splits with a pair of biases each. Starts of 5, 10 and 20
// and an erase end of 50 give candidates 10, 20, 40 and 100, hence four cascades. With twoCascades
// the candidates are 20, 20, 20 and 100, and the repeated ones drop out, leaving 20 and 100.
void SharedRenderResources::applyShadowParameters(const EnvShadowMap& block, bool twoCascades) {
    if (m_stateManager != nullptr)
        m_stateManager->setShadowEraseRange(block.eraseFarStart, block.eraseFarEnd);
    const float second = 2.0f * block.cascade2Start;
    const float candidates[kCascades] = {twoCascades ? second : 2.0f * block.cascadeStart, second,
                                         twoCascades ? second : 2.0f * block.cascade3Start, 2.0f * block.eraseFarEnd};
    const float slopes[kCascades] = {block.slopeBias, block.cascade1SlopeBias, block.cascade2SlopeBias,
                                     block.cascade3SlopeBias};
    const float accessories[kCascades] = {block.biasForShadowBiasAccessory, block.biasForCascade1BiasAccessory,
                                          block.biasForCascade2BiasAccessory, block.biasForCascade3BiasAccessory};
    float splits[kCascades] = {};
    uint32_t count = 0;
    for (uint32_t k = 0; k < kCascades; ++k) {
        // The first candidate is accepted whatever its value, so at least one cascade results. The
        // negated test also drops a later candidate that is NaN.
        if (count > 0 && !(candidates[k] > splits[count - 1]))
            continue;
        // Biases move down with their split: for the splits 20 and 100, the second entry takes the
        // biases of cascade 3.
        splits[count] = candidates[k];
        m_slopeBiases[count] = slopes[k];
        m_accessoryBiases[count] = accessories[k];
        ++count;
    }
    // Entries past the count are zeroed so that none survives from an earlier block with more
    // cascades.
    std::fill(m_slopeBiases + count, m_slopeBiases + kCascades, 0.0f);
    std::fill(m_accessoryBiases + count, m_accessoryBiases + kCascades, 0.0f);
    m_cascadeCount = count;
    // The count and biases above are kept even without a mapper; only the calls below need one.
    if (m_cascade == nullptr)
        return;
    m_cascade->setCascades(count, splits);
    m_cascade->setLightSize(block.lightSize);
    m_cascade->setMaxSampleRadius(std::max(block.maxSampleRadius, 0.0f));
    m_cascade->setSampleCount(int32_t(block.sampleNum));
}

// With a null context the states go to the graphics device, which is itself such a context.
void SharedRenderResources::setShadowPassStates(int32_t, vxgl::CDX11SynergisticGraphicsContext* context) {
    if (context == nullptr)
        context = vxgl::getGraphicsDevice();
    if (context == nullptr)
        return;
    // The reset comes first, since it would undo states set before it.
    context->resetRenderStates();
    context->setDepthFunc(kLessEqual);
    context->setRenderState26(kStencilTestAlways, 0, kAllBits);
    context->setBlendEnable(0, false);
    context->setAlphaTestEnable(false);
    context->setSamplerStageFilter(0, kLinearFilter, kLinearFilter);
    context->setDepthWriteEnable(true);
    context->setDepthTestEnable(true);
    context->setScissorEnable(false);
    context->setRenderState25(false);
    context->setRenderState12(kSolidFill);
    context->setBlendMode(kAlphaBlend);
    context->setAlphaTestFunc(kAlphaGreater, 0);
    // The context records every state at once and keeps no pending-state flag, so there is none
    // to clear at this point of the sequence.
    context->setRenderState27(0, 0, 0);
    context->setRenderState28(kAllBits);
    context->setCullMode(kCullBack);
}

void SharedRenderResources::clearTargets(bool skip) {
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (skip || device == nullptr)
        return;
    constexpr uint32_t kClearDepth = 16;
    for (vxgl::CDX11Texture* target : g_depthTargets) {
        if (target == nullptr || target->getSurface(0) == nullptr)
            continue;
        // The push carries the clear flag and depth 1.0, so nothing is drawn before the pop, which
        // runs only after a push that succeeded, to keep the two paired.
        if (device->pushDepthTarget(target->getSurface(0), true, kClearDepth, 1.0f, 0))
            device->popRenderTargets(0);
    }
}

// Returns false when an instance already exists, as well as when none can be made. It does not
// call initialize().
bool createSharedRenderResources() {
    if (g_sharedResources != nullptr)
        return false;
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_USER);
    if (heap == nullptr && vxgl::getSystem() != nullptr)
        heap = vxgl::getSystem()->getAllocator();
    g_sharedResources = createObject<SharedRenderResources>(
        heap, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT, __LINE__, __FILE__});
    g_sharedResourcesHeap = g_sharedResources != nullptr ? heap : nullptr;
    return g_sharedResources != nullptr;
}

void destroySharedRenderResources() {
    SharedRenderResources* instance = g_sharedResources;
    // Nulled before destruction, so getSharedRenderResources() already returns null while the
    // destructor runs.
    g_sharedResources = nullptr;
    destroyObject(instance, g_sharedResourcesHeap);
    g_sharedResourcesHeap = nullptr;
}

SharedRenderResources* getSharedRenderResources() { return g_sharedResources; }

} // namespace ambrix
