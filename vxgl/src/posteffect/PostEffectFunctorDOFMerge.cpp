// The depth-of-field merge functor.
#include "vxgl/posteffect/PostEffectFunctorDOFMerge.h"

#include <algorithm>
#include <cmath>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureFormats.h"
#include "vxgl/posteffect/PostEffectFile.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "vxgl/posteffect/PostEffectShader.h"
#include "vxgl/posteffect/PostEffectSystem.h"
#include "vxgl/posteffect/PostEffectTechnique.h"

namespace vxgl {

namespace {

constexpr const char* kWeightTexture = "texWeight";
// Formats the weight table is made in: the package's single-channel codes map to the device's.
uint32_t weightFormat(uint32_t described) {
    // A described 24 makes a table of format 15, which fillWeights writes with one byte per texel.
    // A described 9 becomes 0, which takes four bytes. Codes not listed pass through unchanged.
    switch (described) {
    case 9: return 0;
    case 10: return 1;
    case 24: return 15;
    default: return described;
    }
}
constexpr float kDistanceBias = 0.00001f;
// At the focus distance the blur diameter is 0. This keeps its reciprocal finite: 1 / 0.00001 is
// 100000, which the clamp then brings down to 1.
constexpr float kDiameterBias = 0.00001f;

} // namespace

// Each table holds the reference that initialize received from createTexture.
CPostEffectFunctorDOFMerge::~CPostEffectFunctorDOFMerge() {
    for (CDX11Texture*& weights : m_weights) {
        if (weights != nullptr)
            weights->release();
        weights = nullptr;
    }
}

bool CPostEffectFunctorDOFMerge::initialize(CPostEffect*, CPostEffectShader* package, CPostEffectTextureCreator*,
                                            CDX11GraphicsDevice* device) {
    S_PE_RENDER_TARGET_DESC desc{};
    // The weight table is optional: a package that does not describe it initialises successfully
    // with no tables made, and prepare then skips the filling.
    if (package == nullptr || !package->findRenderTargetDesc(kWeightTexture, &desc))
        return true;
    if (device == nullptr || desc.width == 0 || desc.height == 0 || desc.width > 0xFFFF || desc.height > 0xFFFF)
        return false;
    for (CDX11Texture*& weights : m_weights) {
        CDX11Texture* made =
            device->createTexture(desc.width, desc.height, 1, int32_t(weightFormat(desc.format)), 1);
        // A table is replaced only once its successor exists, so a failed creation leaves the
        // current entry valid.
        if (made == nullptr)
            return false;
        if (weights != nullptr)
            weights->release();
        weights = made;
    }
    return true;
}

bool CPostEffectFunctorDOFMerge::fillWeights(CPostEffectParamContainer* container,
                                             CDX11SynergisticGraphicsContext* context, CPostEffectShader* package,
                                             CDX11Texture* weights) {
    float focus = 0.0f, fov = 0.0f, aperture = 0.0f, n = 0.0f, f = 0.0f;
    // All five camera values are required, and they are read before the lock, so a missing one
    // returns with the texture neither mapped nor changed.
    if (!readFloatParameter(container, "CAMERA_PARAM_EYE_TO_AT_LENGTH", &focus) ||
        !readFloatParameter(container, "CAMERA_PARAM_FOV", &fov) ||
        !readFloatParameter(container, "CAMERA_PARAM_APERTURE", &aperture) ||
        !readFloatParameter(container, "CAMERA_PARAM_NEAR", &n) || !readFloatParameter(container, "CAMERA_PARAM_FAR", &f))
        return false;
    const float t = std::tan(fov * 0.5f);
    // Only the height enters the blur diameter; the width is there because getSizeOverride takes
    // both.
    int32_t width = 0, height = 0;
    if (package->getDevice() != nullptr)
        height = int32_t(package->getDevice()->getBackBufferHeight());
    package->getSizeOverride(&width, &height);
    const float screenHeight = float(height);

    const uint32_t texels = m_weights[0]->getWidth();
    void* bits = nullptr;
    const uint32_t pitch = weights->lock(&bits, 0, GPU_LOCK_WRITE);
    if (pitch == 0 || bits == nullptr)
        return false;
    const uint32_t format = weights->getFormatCode();
    const uint32_t texelBytes = format == 15 || format == 24 ? 1 : 4;
    const S_VIEWPORT viewport = context->getViewport();
    const float depthMin = viewport.minDepth, depthMax = viewport.maxDepth;
    // A one-texel table has no depth steps: its texel stands for depth 0.
    const float step = texels > 1 ? 1.0f / float(texels - 1) : 0.0f;
    auto* out = static_cast<uint8_t*>(bits);
    // Writing stops at the mapped row: a pitch of 256 with four-byte texels allows 64 texels even
    // if the table is wider.
    const uint32_t written = std::min(texels, pitch / texelBytes);
    for (uint32_t i = 0; i < written; ++i) {
        const float s = float(i) * step;
        const float g = 1.0f / (depthMax - depthMin);
        // Turns the depth value s back into a view distance; 1 / z is linear in s. With a viewport
        // range of 0 to 1, near 1 and far 5, s = 0 gives 1, s = 0.5 gives about 1.67 and s = 1
        // gives 5.
        const float z = 1.0f / ((n - f) / (f * n) * g * s + ((f - n) * (g * depthMin) / f + 1.0f) * (1.0f / n)) +
                        kDistanceBias;
        const float diameter = screenHeight * aperture / (focus * 2.0f * t) * std::fabs(1.0f - focus / z);
        const float w = std::clamp(1.0f / (diameter + kDiameterBias), 0.0f, 1.0f);
        const float side = z - focus > 0.0f ? 1.0f : -1.0f;
        // The middle of the byte range means in focus: w = 1 gives 127 on either side. As the blur
        // grows w falls towards 0, and the value moves to 0 in front of the focus and to 255
        // behind it.
        const float value = std::clamp(((1.0f - w) * 0.5f * side + 0.5f) * 255.0f, 0.0f, 255.0f);
        // The weight is repeated in each byte of the texel, so the four channels of a four-byte
        // format hold the same value.
        std::fill_n(out, texelBytes, uint8_t(value));
        out += texelBytes;
    }
    weights->unlock(0);
    return container->setTexture(kWeightTexture, weights);
}

bool CPostEffectFunctorDOFMerge::prepare(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                         CPostEffectShader* package) {
    if (context == nullptr || package == nullptr)
        return false;
    CDX11Texture* weights = m_weights[m_bufferIndex];
    if (weights != nullptr && !fillWeights(container, context, package, weights))
        return false;
    // The mask is saved only after the table has been filled, so a failure above leaves the
    // context's mask alone. execute later puts this saved mask back.
    getTrackedWriteMask(context, 0, m_savedMask);
    // Colour off and alpha on: the pass draws into the scene itself, whose colour must survive.
    const uint8_t alphaOnly[2] = {0, 1};
    putWriteMask(context, 0, alphaOnly);
    return true;
}

CDX11Texture* CPostEffectFunctorDOFMerge::sceneInput() const {
    // The hash is computed on the first call and kept for later ones.
    static const uint32_t inputScene = postEffectNameHash("INPUT_SCENE");
    const TextureListEntry* entry = m_textureList != nullptr ? m_textureList->findEntryBySemanticHash(inputScene) : nullptr;
    return entry != nullptr ? entry->texture : nullptr;
}

bool CPostEffectFunctorDOFMerge::renderInput(CPostEffectParamContainer* container,
                                             CDX11SynergisticGraphicsContext* context, CPostEffectShader* package) {
    // The scene input is the pass's target here, in place of the one named by the pass's key.
    if (!package->beginPassWithTarget(context, this, m_techniqueIndex, m_passIndex, sceneInput(), false))
        return false;
    return renderOpenPass(container, context, package);
}

bool CPostEffectFunctorDOFMerge::execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                         CPostEffectShader* package) {
    if (!prepare(container, context, package))
        return false;
    // The pass writes the scene input's alpha only: a scene without an alpha channel (the field's
    // 11-11-10 float scene) keeps nothing of it, so only the weight table is made, which the later
    // passes then read by the depth themselves.
    const CDX11Texture* input = sceneInput();
    const bool drawn = input == nullptr || formatCodeKeepsAlpha(int32_t(input->getFormatCode()));
    // Skipping the draw counts as success, so the mask is still restored and the table index still
    // advances.
    const bool rendered = drawn ? renderInput(container, context, package) : true;
    if (rendered) {
        // The two tables take turns: the next run fills the one that was not just handed to the
        // container.
        m_bufferIndex = 1 - m_bufferIndex;
        putWriteMask(context, 0, m_savedMask);
    }
    return rendered;
}

} // namespace vxgl
