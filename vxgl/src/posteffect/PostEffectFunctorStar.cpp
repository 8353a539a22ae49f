// The star and anamorphic streak functors.
#include "vxgl/posteffect/PostEffectFunctorStar.h"

#include <cmath>
#include <numbers>

#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectShader.h"
#include "vxgl/posteffect/PostEffectTechnique.h"

namespace vxgl {

namespace {

// This is tied to the rows of kStarColors and to the packing of two offsets per row, so it cannot
// change alone.
constexpr uint32_t kStreakSamples = 8;
// Two work targets are enough for three passes, since the last one writes the output.
constexpr uint32_t kStreakPasses = 3;
// Offsets this far from the centre fall outside the source: those samples weigh nothing.
constexpr float kOffsetLimit = 0.9f;
// The first pass's step in source widths for a length of 1.
constexpr float kStepScale = 0.3f;
// The growth equals the sample count, so the passes fit together without gaps: steps of 1 reach 0
// to 7, steps of 8 reach 0 to 56, and steps of 64 reach 0 to 448. Their sums cover 0 to 511 once
// each.
constexpr float kStepGrowth = 8.0f;
constexpr float kStreakWeight = 0.63f;

// One tint per sample along the line; starColor mixes it with kStreakWeight by pass.
const float kStarColors[kStreakSamples][3] = {
    {0.5f, 0.5f, 0.5f}, {0.8f, 0.3f, 0.3f}, {1.0f, 0.2f, 0.2f}, {0.5f, 0.2f, 0.6f},
    {0.2f, 0.2f, 1.0f}, {0.2f, 0.3f, 0.7f}, {0.2f, 0.6f, 0.2f}, {0.3f, 0.5f, 0.3f},
};

// The exponent growth of the attenuation per sample in the first pass.
float firstStepPower() { return std::atan(std::numbers::pi_v<float> / 8.0f) + 0.1f; }

// What differs between the star's and the streak's passes.
struct StreakStyle {
    // weights[s] for pass j with exponent step k.
    virtual void weights(uint32_t pass, float k, float (*out)[4]) const = 0;
    // The factor given to the shader with the weights. Both styles return 1 until the last pass,
    // where the lines share the output between them.
    virtual float merge(uint32_t pass) const = 0;
};

// One line: three passes from the source through the work targets into the output; the output
// is cleared (when its record asks) only when clearOutput.
bool drawLine(CPostEffectFunctor* functor, CPostEffectParamContainer* container,
              CDX11SynergisticGraphicsContext* context, CPostEffectShader* package, CDX11Texture* source,
              int32_t sourceKey, CDX11Texture* const* work, CDX11Texture* output, float u, float v, bool clearOutput,
              const StreakStyle& style, int32_t& pingPong) {
    // The caller's index is restarted, so a line begins with work[0] whatever the previous line
    // left behind.
    pingPong = 0;
    float k = firstStepPower();
    for (uint32_t j = 0; j < kStreakPasses; ++j) {
        // The passes write work[0], then work[1], then the output, each later pass reading the
        // target before it.
        CDX11Texture* target = j == kStreakPasses - 1 ? output : work[pingPong];
        float weights[kStreakSamples][4];
        // The weights have to be filled before the offset loop, which sets the rows of samples
        // that fall outside to zero.
        style.weights(j, k, weights);
        float offsets[kStreakSamples / 2][4];
        for (uint32_t s = 0; s < kStreakSamples; ++s) {
            float x = float(s) * u, y = float(s) * v;
            // With a first step of 0.02 the second pass steps by 0.16: sample 5 at 0.8 stays and
            // sample 6 at 0.96 is dropped. In the third pass the step is 1.28, so only sample 0 is
            // left. That one has offset 0 and always stays.
            if (std::fabs(x) >= kOffsetLimit || std::fabs(y) >= kOffsetLimit) {
                x = y = 0.0f;
                for (float& w : weights[s])
                    w = 0.0f;
            }
            // Sample 5 goes to row 2, columns 2 and 3.
            offsets[s / 2][(s % 2) * 2] = x;
            offsets[s / 2][(s % 2) * 2 + 1] = y;
        }
        package->setBlendOverride(1, kPostEffectAddBlend);
        // The work targets hold the previous line's picture and are always cleared. The output is
        // cleared for the first line alone, so that later lines add to it.
        const bool clear = j != kStreakPasses - 1 || clearOutput;
        if (!package->beginPassWithTarget(context, functor, functor->getTechniqueIndex(), functor->getPassIndex(),
                                          target, clear))
            return false;
        package->setSamplingOffsets(offsets, kStreakSamples / 2);
        const float merge = style.merge(j);
        if (!package->setParameterByName("g_vStarWeight", weights, sizeof weights) ||
            !package->setParameterByName("g_fStarMergeWeight", &merge, sizeof merge)) {
            // The pass was opened: close it so its target does not stay pushed.
            package->endPass();
            return false;
        }
        package->uploadParameters(container);
        // The key stays that of the original source while the texture changes from pass to pass,
        // so the work targets are bound at the same index.
        if (sourceKey >= 0 && uint32_t(sourceKey) < package->getTextureCount())
            package->setBoundTexture(uint32_t(sourceKey), source);
        package->setDrawRectangles(nullptr, nullptr);
        package->commitPass();
        package->drawPass();
        package->endPass();
        // The exponent step grows along with the offsets, so the fall-off follows the distance
        // along the line across all three passes.
        source = target;
        u *= kStepGrowth;
        v *= kStepGrowth;
        k *= kStepGrowth;
        pingPong = 1 - pingPong;
    }
    return true;
}

struct StarStyle final : StreakStyle {
    float attenuation;
    uint32_t lines;
    void weights(uint32_t pass, float k, float (*out)[4]) const override {
        for (uint32_t s = 0; s < kStreakSamples; ++s) {
            // Sample 0 has exponent 0 and so a factor of 1, even with an attenuation of 0, where
            // the other samples vanish.
            const float q = std::pow(attenuation, float(s) * k);
            for (uint32_t c = 0; c < 4; ++c)
                out[s][c] = CPostEffectFunctorRenderStarBase::starColor(pass, s, c) * q * float(pass + 1) * 0.5f;
        }
    }
    // Lines are added together, so four lines enter at 0.25 each. The count must not be 0, which
    // execute has checked.
    float merge(uint32_t pass) const override { return pass == kStreakPasses - 1 ? 1.0f / float(lines) : 1.0f; }
};

// Holds a pointer to the functor's own attenuation values, not a copy. The weights do not depend
// on the pass number, and the fourth one is always 0.
struct AnamorphicStyle final : StreakStyle {
    const float* attenuation;
    void weights(uint32_t, float k, float (*out)[4]) const override {
        for (uint32_t s = 0; s < kStreakSamples; ++s) {
            for (uint32_t c = 0; c < 3; ++c)
                out[s][c] = std::pow(attenuation[c], float(s) * k) * kStreakWeight;
            out[s][3] = 0.0f;
        }
    }
    // Two opposite lines are added into the output, each at half weight.
    float merge(uint32_t pass) const override { return pass == kStreakPasses - 1 ? 0.5f : 1.0f; }
};

} // namespace

// ---- star ----

float CPostEffectFunctorRenderStarBase::starColor(uint32_t pass, uint32_t sample, uint32_t channel) {
    // The fourth channel gives 0, so the fourth column of the star's weights is 0 as well.
    if (channel >= 3 || sample >= kStreakSamples)
        return 0.0f;
    // The share of the plain weight falls from 1 to 2/3 to 1/3, so the tint grows with the pass.
    // Pass 0 gives 0.63 throughout; in pass 2 the red of sample 2 is (2/3 * 1.0 + 1/3 * 0.63) *
    // 0.5 + 0.315, about 0.753.
    const float r = float(kStreakPasses - pass) / float(kStreakPasses);
    return ((1.0f - r) * kStarColors[sample][channel] + r * kStreakWeight) * 0.5f + kStreakWeight * 0.5f;
}

CPostEffectFunctorRenderStarBase::~CPostEffectFunctorRenderStarBase() { releaseWorkTargets(m_work, kWorkSlots); }

void CPostEffectFunctorRenderStarBase::setArguments(const void* arguments) {
    if (arguments == nullptr)
        return;
    const int32_t lines = getFunctorArgumentKey(arguments, 0);
    // A count outside 1 to kLineLimit is ignored and the earlier one stays. An accepted one also
    // becomes the upper limit for the count that execute reads later.
    if (lines > 0 && uint32_t(lines) <= kLineLimit)
        m_lineCount = m_maxLineCount = uint32_t(lines);
    m_sourceKey = getFunctorArgumentKey(arguments, 1);
}

bool CPostEffectFunctorRenderStarBase::initialize(CPostEffect*, CPostEffectShader*, CPostEffectTextureCreator* creator,
                                                  CDX11GraphicsDevice*) {
    return requestWorkTargets(creator, findListTexture(m_textureList, m_sourceKey), m_work, getWorkTargetCount());
}

// The index is ignored here, so the lines add up in a single target.
CDX11Texture* CPostEffectFunctorRenderStarBase::getOutputTarget(uint32_t, CPostEffectShader* package) {
    return findListTexture(m_textureList, package->getTargetKey(m_techniqueIndex, m_passIndex));
}

void CPostEffectFunctorRenderStarBase::setBlendOverride(CPostEffectShader* package, uint8_t enable, uint32_t word) {
    package->setBlendOverride(enable, word);
}

bool CPostEffectFunctorRenderStarBase::execute(CPostEffectParamContainer* container,
                                               CDX11SynergisticGraphicsContext* context, CPostEffectShader* package) {
    // Read into a local, so m_lineCount takes a new value only after it has passed the checks
    // below. The other parameters are read straight into their members.
    int32_t lines = int32_t(m_lineCount);
    if (!readTypedParameter(container, "STAR_PARAM_LINE_NUM", kPostEffectTypeInteger, &lines) ||
        !readTypedParameter(container, "STAR_PARAM_LENGTH", kPostEffectTypeFloat, &m_length) ||
        !readTypedParameter(container, "STAR_PARAM_ATTENUATION", kPostEffectTypeFloat, &m_attenuation) ||
        !readTypedParameter(container, "STAR_PARAM_INCLINATION", kPostEffectTypeFloat, &m_inclination))
        return false;
    // A count of 0 would divide the circle by zero; a negative one is no count at all.
    if (lines <= 0 || uint32_t(lines) > m_maxLineCount || !(m_length >= 0.0f) ||
        !(m_attenuation >= 0.0f && m_attenuation <= 1.0f))
        return false;
    m_lineCount = uint32_t(lines);
    if (context == nullptr || package == nullptr)
        return false;
    CDX11Texture* source = findListTexture(m_textureList, m_sourceKey);
    CDX11Texture* output = getOutputTarget(0, package);
    // Null without a source. The next test looks at source before it indexes work, so the order of
    // its conditions matters.
    CDX11Texture* const* work = source != nullptr ? getWorkTargetsFor(source) : nullptr;
    if (source == nullptr || output == nullptr || work[0] == nullptr || work[1] == nullptr)
        return false;
    const float w = float(source->getWidth()), h = float(source->getHeight());
    const float theta = m_inclination * std::numbers::pi_v<float> / 180.0f;
    StarStyle style;
    style.attenuation = m_attenuation;
    style.lines = m_lineCount;
    for (uint32_t d = 0; d < m_lineCount; ++d) {
        // The lines are spread evenly over the full circle: four of them lie at 0, 90, 180 and 270
        // degrees plus the inclination.
        const float phi = float(d) * 2.0f * std::numbers::pi_v<float> / float(m_lineCount) + theta;
        // At 90 degrees, with a width of 1920 and a length of 10, u is 0.0015625. The third pass
        // steps 64 times as far, 0.1, so its sample 7 lies at 0.7, still inside the limit.
        const float u = std::sin(phi) * kStepScale / w * m_length;
        const float v = std::cos(phi) * kStepScale / h * m_length;
        // Each line starts from the original source, since drawLine changes only its own copies of
        // the pointer and the steps.
        if (!drawLine(this, container, context, package, source, m_sourceKey, work, getOutputTarget(d, package), u, v,
                      d == 0, style, m_pingPong))
            return false;
    }
    return finish();
}

// ---- anamorphic streak ----

CPostEffectFunctorRenderAnamorphicStarBase::~CPostEffectFunctorRenderAnamorphicStarBase() {
    releaseWorkTargets(m_work, kWorkSlots);
}

void CPostEffectFunctorRenderAnamorphicStarBase::setArguments(const void* arguments) {
    if (arguments != nullptr)
        m_sourceKey = getFunctorArgumentKey(arguments, 0);
}

bool CPostEffectFunctorRenderAnamorphicStarBase::initialize(CPostEffect*, CPostEffectShader*,
                                                            CPostEffectTextureCreator* creator, CDX11GraphicsDevice*) {
    // Fills m_work, which execute uses directly, so without this call execute finds no work
    // targets and returns false.
    return requestWorkTargets(creator, findListTexture(m_textureList, m_sourceKey), m_work, getWorkTargetCount());
}

CDX11Texture* CPostEffectFunctorRenderAnamorphicStarBase::getOutputTarget(uint32_t, CPostEffectShader* package) {
    return findListTexture(m_textureList, package->getTargetKey(m_techniqueIndex, m_passIndex));
}

void CPostEffectFunctorRenderAnamorphicStarBase::setBlendOverride(CPostEffectShader* package, uint8_t enable,
                                                                  uint32_t word) {
    package->setBlendOverride(enable, word);
}

bool CPostEffectFunctorRenderAnamorphicStarBase::execute(CPostEffectParamContainer* container,
                                                         CDX11SynergisticGraphicsContext* context,
                                                         CPostEffectShader* package) {
    if (!readTypedParameter(container, "STAR_PARAM_ANAMORPHIC_LENGTH", kPostEffectTypeFloat, &m_length) ||
        !readTypedParameter(container, "STAR_PARAM_ANAMORPHIC_ATTENUATION", kPostEffectTypeFloat4, m_attenuation))
        return false;
    // Written as a negated comparison so that a NaN is refused along with negative lengths.
    if (!(m_length >= 0.0f))
        return false;
    // Above 1 the powers would grow with distance instead of fading. All four values are checked,
    // though the weights use the first three.
    for (float a : m_attenuation)
        if (!(a >= 0.0f && a <= 1.0f))
            return false;
    if (context == nullptr || package == nullptr)
        return false;
    CDX11Texture* source = findListTexture(m_textureList, m_sourceKey);
    CDX11Texture* output = getOutputTarget(0, package);
    if (source == nullptr || output == nullptr || m_work[0] == nullptr || m_work[1] == nullptr)
        return false;
    AnamorphicStyle style;
    style.attenuation = m_attenuation;
    // The streak is horizontal, so only the width matters and the second step is 0.
    const float step = kStepScale / float(source->getWidth()) * m_length;
    for (uint32_t line = 0; line < 2; ++line) {
        // The second line runs the opposite way with the step negated, and leaves the output
        // uncleared to join the first.
        if (!drawLine(this, container, context, package, source, m_sourceKey, m_work, getOutputTarget(line, package),
                      line == 0 ? step : -step, 0.0f, line == 0, style, m_pingPong))
            return false;
    }
    return finish();
}

} // namespace vxgl
