// The hexagonal depth-of-field functor.
#include "vxgl/posteffect/PostEffectFunctorHexDOF.h"

#include <cmath>
#include <numbers>

#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectShader.h"
#include "vxgl/posteffect/PostEffectTechnique.h"

namespace vxgl {

namespace {

// Two samples share one row of four floats, so the offset array has kHexSamples / 2 rows and this
// count has to stay even.
constexpr uint32_t kHexSamples = 8;
// Three directions are added into the same outputs, and three times this weight makes 1.
constexpr float kThird = 0.33333334f;

} // namespace

CPostEffectFunctorRenderHexDOFBase::~CPostEffectFunctorRenderHexDOFBase() { releaseWorkTargets(m_work, kWorkSlots); }

// A null argument block leaves the keys as they were. The first output is not among the arguments:
// it is looked up through the package's target key instead.
void CPostEffectFunctorRenderHexDOFBase::setArguments(const void* arguments) {
    if (arguments == nullptr)
        return;
    m_secondOutputKey = getFunctorArgumentKey(arguments, 0);
    m_firstSourceKey = getFunctorArgumentKey(arguments, 1);
    m_secondSourceKey = getFunctorArgumentKey(arguments, 2);
}

// The work targets are requested with the first source as the texture passed along, so
// setArguments has to have set that key before this runs.
bool CPostEffectFunctorRenderHexDOFBase::initialize(CPostEffect*, CPostEffectShader*, CPostEffectTextureCreator* creator,
                                                    CDX11GraphicsDevice*) {
    return requestWorkTargets(creator, findListTexture(m_textureList, m_firstSourceKey), m_work, getWorkTargetCount());
}

// The index is ignored here, as it is for the second output, so the three directions land on the
// same pair of targets and add up there.
CDX11Texture* CPostEffectFunctorRenderHexDOFBase::getOutputTarget(uint32_t, CPostEffectShader* package) {
    return findListTexture(m_textureList, package->getTargetKey(m_techniqueIndex, m_passIndex));
}

CDX11Texture* CPostEffectFunctorRenderHexDOFBase::getSecondOutputTarget(uint32_t, CPostEffectShader*) {
    return findListTexture(m_textureList, m_secondOutputKey);
}

void CPostEffectFunctorRenderHexDOFBase::setBlendOverride(CPostEffectShader* package, uint8_t enable, uint32_t word) {
    package->setBlendOverride(enable, word);
}

bool CPostEffectFunctorRenderHexDOFBase::preRender(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext* context,
                                                   CPostEffectShader*) {
    if (context == nullptr)
        return false;
    // Target 1 borrows the write mask of target 0 while the passes run, so both outputs take the
    // same channels. Its own mask is kept in m_savedMasks[1] for postRender; target 0 is never
    // changed and needs no restoring.
    getTrackedWriteMask(context, 0, m_savedMasks[0]);
    getTrackedWriteMask(context, 1, m_savedMasks[1]);
    putWriteMask(context, 1, m_savedMasks[0]);
    return true;
}

bool CPostEffectFunctorRenderHexDOFBase::postRender(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext* context,
                                                    CPostEffectShader*) {
    putWriteMask(context, 1, m_savedMasks[1]);
    return true;
}

// Draws three directions of two passes. The first pass of a direction goes from the sources into
// the work targets, the second from there into the outputs. Parameters and textures are checked
// before the first pass opens, so those failures leave nothing to undo.
bool CPostEffectFunctorRenderHexDOFBase::render(CPostEffectParamContainer* container,
                                                CDX11SynergisticGraphicsContext* context, CPostEffectShader* package) {
    if (!readTypedParameter(container, "HEX_DOF_PARAM_INCLINATION", kPostEffectTypeFloat, &m_inclination) ||
        !readTypedParameter(container, "HEX_DOF_PARAM_SCALE", kPostEffectTypeFloat, &m_scale))
        return false;
    if (package == nullptr)
        return false;
    CDX11Texture* firstSource = findListTexture(m_textureList, m_firstSourceKey);
    CDX11Texture* secondSource = findListTexture(m_textureList, m_secondSourceKey);
    CDX11Texture* outputs[2] = {getOutputTarget(0, package), getSecondOutputTarget(0, package)};
    // Stays null when the first output is missing. The test below checks outputs[0] before it
    // indexes work, and that order keeps a null pointer from being read.
    CDX11Texture* const* work = outputs[0] != nullptr ? getWorkTargetsFor(outputs[0]) : nullptr;
    // Every pass writes two targets: all of them must exist before the first pass opens.
    if (firstSource == nullptr || secondSource == nullptr || outputs[0] == nullptr || outputs[1] == nullptr ||
        work[0] == nullptr || work[1] == nullptr)
        return false;
    const float w = float(firstSource->getWidth()), h = float(firstSource->getHeight());
    // The inclination is in degrees: 90 becomes about 1.571 radians.
    const float theta = m_inclination * std::numbers::pi_v<float> / 180.0f;
    const uint32_t textureCount = package->getTextureCount();
    for (uint32_t i = 0; i < 3; ++i) {
        // A new direction starts again from the original sources, because the end of the inner
        // loop has replaced them with the last targets.
        CDX11Texture* sources[2] = {firstSource, secondSource};
        for (uint32_t j = 0; j < 2; ++j) {
            // The second pass is turned 120 degrees from the first. With no inclination the pairs
            // are 0 and 120, 120 and 240, 240 and 360 degrees.
            const float phi = float(i) * 2.0f * std::numbers::pi_v<float> / 3.0f + theta + float(j) * 2.0f * std::numbers::pi_v<float> / 3.0f;
            // Dividing by the source size turns a step in texels into texture coordinates. Angle 0
            // points along the second axis, as sine drives the first.
            const float sx = std::sin(phi) / w, sy = std::cos(phi) / h;
            CDX11Texture* targets[2] = {j == 0 ? work[0] : getOutputTarget(i, package),
                                        j == 0 ? work[1] : getSecondOutputTarget(i, package)};
            float offsets[kHexSamples / 2][4];
            for (uint32_t t = 0; t < kHexSamples; ++t) {
                // Samples lie on one side of the centre, from 0.5 to 7.5 steps. Sample 3 goes to
                // row 1, columns 2 and 3, at 3.5 steps times the scale.
                offsets[t / 2][(t % 2) * 2] = (float(t) + 0.5f) * sx * m_scale;
                offsets[t / 2][(t % 2) * 2 + 1] = (float(t) + 0.5f) * sy * m_scale;
            }
            setBlendOverride(package, 1, kPostEffectAddBlend);
            // The last argument is false for the output passes of the second and third directions,
            // which must add to what the first one drew. Work targets start afresh in each
            // direction.
            if (!package->beginPass(context, this, m_techniqueIndex, m_passIndex, targets, 2, !(j == 1 && i > 0)))
                return false;
            package->setSamplingOffsets(offsets, kHexSamples / 2);
            const float weight = j == 0 ? 1.0f : kThird;
            if (!package->setParameterBySemantic("HEX_DOF_PARAM_RENDER_WEIGHT", &weight, sizeof weight)) {
                // The opened pass has pushed its two targets: end it before answering, or the
                // caller's target stack would stay one set deeper.
                package->endPass();
                return false;
            }
            package->uploadParameters(container);
            // The keys double as texture indexes of the package, so the second pass gets its work
            // targets at the same places as the original sources. A key outside the texture count
            // is skipped.
            if (m_firstSourceKey >= 0 && uint32_t(m_firstSourceKey) < textureCount)
                package->setBoundTexture(uint32_t(m_firstSourceKey), sources[0]);
            if (m_secondSourceKey >= 0 && uint32_t(m_secondSourceKey) < textureCount)
                package->setBoundTexture(uint32_t(m_secondSourceKey), sources[1]);
            package->setDrawRectangles(nullptr, nullptr);
            package->commitPass();
            package->drawPass();
            package->endPass();
            // What this pass wrote is what the next pass of the same direction reads.
            sources[0] = targets[0];
            sources[1] = targets[1];
        }
    }
    return finish();
}

} // namespace vxgl
