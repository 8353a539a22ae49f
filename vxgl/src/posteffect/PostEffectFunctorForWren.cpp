// The framework's depth-of-field and star functors.
#include "vxgl/posteffect/PostEffectFunctorForWren.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "vxgl/posteffect/PostEffectShader.h"
#include "vxgl/posteffect/PostEffectTechnique.h"
#include "vxgl/posteffect/PostEffectTextureCreator.h"

namespace vxgl {

namespace {

// Format codes of group 1: the floating-point colour and the depth formats.
constexpr uint32_t kGroupOneFormats[] = {101, 94, 109, 108, 107, 106, 105, 79, 78, 77,
                                         76,  14, 31,  4,   3,   2,   32,  13, 12, 11};
constexpr float kDepthBias = 0.00001f;
constexpr float kCircleBias = 0.00001f;
constexpr const char* kWrenWeightTexture = "texWeight";
constexpr float kDistantDofType = 2.0f;

// The texture must not be null. One without a surface counts as kind 0.
uint32_t surfaceKindOf(const CDX11Texture* texture) {
    const CDX11Surface* surface = texture->getSurface(0);
    return surface != nullptr ? uint32_t(surface->m_multisampleIndex) : 0;
}

} // namespace

// ---- intermediates ----

uint32_t CForWrenIntermediates::groupOf(uint32_t format) {
    // The result is the first index into m_slots, so it must stay 0 or 1. Formats outside the list
    // fall into group 0.
    return std::find(std::begin(kGroupOneFormats), std::end(kGroupOneFormats), format) != std::end(kGroupOneFormats)
               ? 1u
               : 0u;
}

// A null texture gives the slots of group 0, so the result is never null, though the slots in it
// may be.
CDX11Texture* const* CForWrenIntermediates::groupFor(const CDX11Texture* texture) const {
    return m_slots[texture != nullptr ? groupOf(texture->getFormatCode()) : 0];
}

bool CForWrenIntermediates::fill(uint32_t slot, const CDX11Texture* source, CPostEffectTextureCreator* creator,
                                 CDX11GraphicsDevice* device) {
    if (source == nullptr || slot >= kGroupSlots)
        return false;
    // The reference lets the assignments below write straight into the slot. A slot already filled
    // is kept whatever size the source has now; release must empty it before it can be made anew.
    CDX11Texture*& entry = m_slots[groupOf(source->getFormatCode())][slot];
    if (entry != nullptr)
        return true;
    const uint32_t width = source->getWidth(), height = source->getHeight(), format = source->getFormatCode();
    const uint32_t kind = surfaceKindOf(source);
    // The creator is preferred and the device is the fallback. With neither, the slot stays null
    // and the result is false.
    if (creator != nullptr)
        entry = creator->acquire(width, height, format, kind, true, false, CPostEffectTextureCreator::kSharedUsage);
    else if (device != nullptr)
        entry = device->createRenderTarget(width, height, 1, int32_t(format), int32_t(kind), 0);
    return entry != nullptr;
}

// Empties both format groups and clears the pointers, so that fill makes new textures and a second
// release does nothing.
void CForWrenIntermediates::release() {
    for (auto& group : m_slots) {
        for (CDX11Texture*& texture : group) {
            if (texture != nullptr)
                texture->release();
            texture = nullptr;
        }
    }
}

// ---- depth-of-field merge ----

uint8_t computeDofWeightByte(float a, float focus, float fov, float aperture, float nearPlane, float farPlane,
                             float depthMin, float depthMax, float screenHeight) {
    // The arithmetic has no guards of its own: the focus, the near and far planes and the depth
    // range must be nonzero. updateWeights checks the focus and the range before calling.
    const float n = nearPlane, f = farPlane, range = depthMax - depthMin;
    // With a depth range of 0 to 1, near 2 and far 10, a = 0 gives 2, a = 0.5 gives 1 / (0.5 -
    // 0.2), about 3.33, and a = 1 gives 10.
    const float z = 1.0f / ((1.0f / n) * (1.0f + depthMin * (f - n) / (f * range)) + a * (n - f) / (n * f * range)) +
                    kDepthBias;
    // Aperture 0.1, height 1080, focus 10 and a 90 degree field of view in radians give k = 108 /
    // 20 = 5.4. At z = 20 the circle is 2.7 and w about 0.37, so the byte is 207. At z = 6.67 the
    // circle is the same but the side is negative, and the byte is 47.
    const float k = aperture * screenHeight / (2.0f * focus * std::tan(fov * 0.5f));
    const float c = k * std::fabs(1.0f - focus / z) + kCircleBias;
    // A circle of one or less clamps to 1, which cancels the side below and gives the in-focus
    // byte 127.
    const float w = std::clamp(1.0f / c, 0.0f, 1.0f);
    const float side = z > focus ? 1.0f : -1.0f;
    const float weight = (1.0f - w) * 0.5f * side + 0.5f;
    return uint8_t(std::clamp(weight * 255.0f, 0.0f, 255.0f));
}

bool CPostEffectFunctorDOFMergeForWren::updateWeights(CPostEffectParamContainer* container,
                                                      CDX11SynergisticGraphicsContext* context,
                                                      CPostEffectShader* package) {
    CDX11Texture* weights = m_weights[m_bufferIndex];
    // No table is not an error: execute goes on to draw without filling one.
    if (weights == nullptr)
        return true;
    float focus = 0.0f, fov = 0.0f, aperture = 0.0f, n = 0.0f, f = 0.0f;
    // A missing camera value fails the whole update before the table is locked.
    if (!readFloatParameter(container, "CAMERA_PARAM_EYE_TO_AT_LENGTH", &focus) ||
        !readFloatParameter(container, "CAMERA_PARAM_FOV", &fov) ||
        !readFloatParameter(container, "CAMERA_PARAM_APERTURE", &aperture) ||
        !readFloatParameter(container, "CAMERA_PARAM_NEAR", &n) || !readFloatParameter(container, "CAMERA_PARAM_FAR", &f))
        return false;
    if (context == nullptr || package == nullptr)
        return false;
    const S_VIEWPORT viewport = context->getViewport();
    const uint32_t texels = weights->getWidth();
    // The ramp divides by its width less one, the depth range and the focus distance.
    if (texels < 2 || viewport.maxDepth == viewport.minDepth || focus == 0.0f)
        return false;
    // The height stays 0 if neither the device nor the override supplies one; the circle then
    // shrinks to the bias alone and each texel gets 127.
    int32_t width = 0, height = 0;
    if (package->getDevice() != nullptr)
        height = int32_t(package->getDevice()->getBackBufferHeight());
    package->getSizeOverride(&width, &height);

    void* bits = nullptr;
    const uint32_t bytes = weights->lock(&bits, 0, GPU_LOCK_WRITE);
    if (bytes == 0 || bits == nullptr)
        return false;
    const uint32_t format = weights->getFormatCode();
    // Formats 15 and 24 take one byte per texel and others are written as four; the memset below
    // repeats the weight across them.
    const uint32_t texelBytes = format == 15 || format == 24 ? 1 : 4;
    // The texels run on from the start of the mapped level, inside what was mapped.
    const uint32_t written = std::min(texels, bytes / texelBytes);
    auto* out = static_cast<uint8_t*>(bits);
    for (uint32_t i = 0; i < written; ++i) {
        // The first texel gets exactly 0 and the last exactly 1: a table of 5 steps through 0,
        // 0.25, 0.5, 0.75 and 1. The width test above keeps the divisor from being 0.
        const float a = float(i) / float(texels - 1);
        std::memset(out + size_t(i) * texelBytes,
                    computeDofWeightByte(a, focus, fov, aperture, n, f, viewport.minDepth, viewport.maxDepth,
                                         float(height)),
                    texelBytes);
    }
    weights->unlock(0);
    return container->setTexture(kWrenWeightTexture, weights);
}

bool CPostEffectFunctorDOFMergeForWren::execute(CPostEffectParamContainer* container,
                                                CDX11SynergisticGraphicsContext* context, CPostEffectShader* package) {
    if (!updateWeights(container, context, package))
        return false;
    // Calls the default render directly, so preRender and postRender take no part in this
    // functor's run.
    if (!CPostEffectFunctorDefault::render(container, context, package))
        return false;
    // The index moves on only after a finished draw; after a failure the next run writes the same
    // table again.
    m_bufferIndex = 1 - m_bufferIndex;
    return true;
}

// ---- hexagonal blur, distant blur, star ----

bool CPostEffectFunctorRenderHexDOFForWren::initialize(CPostEffect*, CPostEffectShader*,
                                                       CPostEffectTextureCreator* creator,
                                                       CDX11GraphicsDevice* device) {
    // The texture list and the source key must be set before this runs. A key that finds nothing
    // gives a null source, which makes fill return false.
    const CDX11Texture* source = findListTexture(m_textureList, m_firstSourceKey);
    return m_intermediates.fill(0, source, creator, device) && m_intermediates.fill(1, source, creator, device);
}

bool CPostEffectFunctorRenderDistantDOFForWren::preRender(CPostEffectParamContainer* container,
                                                          CDX11SynergisticGraphicsContext*, CPostEffectShader*) {
    // An absent parameter still reads as true but leaves this at 0, which differs from 2, so the
    // pass is refused. It runs only when the container holds a float of exactly 2.
    float type = 0.0f;
    return readTypedParameter(container, "WREN_DOF_TYPE", kPostEffectTypeFloat, &type) && type == kDistantDofType;
}

bool CPostEffectFunctorRenderStarForWren::initialize(CPostEffect*, CPostEffectShader*,
                                                     CPostEffectTextureCreator* creator, CDX11GraphicsDevice* device) {
    const CDX11Texture* source = findListTexture(m_textureList, m_sourceKey);
    // Both slots are modelled on one source and so land in the same format group. If the first
    // cannot be made, the second is not tried.
    return m_intermediates.fill(0, source, creator, device) && m_intermediates.fill(1, source, creator, device);
}

} // namespace vxgl
