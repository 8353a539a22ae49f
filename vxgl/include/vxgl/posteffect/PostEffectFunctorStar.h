// The star and anamorphic streak functors: light streaks from a bright-pass source. Each line
// grows in three passes of an 8-tap directional blur whose step is multiplied by 8 after every
// pass, ping-ponging between two work targets and adding its last pass into the output target.
// The star draws several evenly spaced lines with a chromatic weight table; the anamorphic streak
// draws one horizontal line in both directions with per-channel attenuation.
#pragma once

#include <cstdint>

#include "vxgl/posteffect/PostEffectFunctor.h"

namespace vxgl {

class CDX11Texture;

class CPostEffectFunctorRenderStarBase : public CPostEffectFunctor {
public:
    static constexpr int kWorkSlots = 8;
    // Lines one star may draw: a larger line count from a package is refused.
    static constexpr uint32_t kLineLimit = 64;

    ~CPostEffectFunctorRenderStarBase() override;
    // Argument 0: a line count above 0 sets the count and its maximum; argument 1: the source key.
    void setArguments(const void* arguments) override;
    // Two shared work targets of the source's size, format and sample count; false without them.
    bool initialize(CPostEffect* effect, CPostEffectShader* package, CPostEffectTextureCreator* creator,
                    CDX11GraphicsDevice* device) override;
    // Reads "STAR_PARAM_LINE_NUM", "STAR_PARAM_LENGTH", "STAR_PARAM_ATTENUATION" and
    // "STAR_PARAM_INCLINATION" (degrees), then draws every line; false for a mistyped or invalid
    // set (line count 0 or above the maximum, negative length, attenuation outside 0-1), missing
    // targets, a pass that cannot open or a missing weight parameter.
    bool execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* package) override;

    virtual bool finish() { return true; }
    virtual CDX11Texture* getOutputTarget(uint32_t line, CPostEffectShader* package);
    virtual uint32_t getWorkTargetCount() const { return 2; }
    virtual void setBlendOverride(CPostEffectShader* package, uint8_t enable, uint32_t word);

    uint32_t getLineCount() const { return m_lineCount; }
    uint32_t getMaxLineCount() const { return m_maxLineCount; }
    int32_t getSourceKey() const { return m_sourceKey; }
    CDX11Texture* getWorkTarget(int i) const { return i >= 0 && i < kWorkSlots ? m_work[i] : nullptr; }
    // The two work targets the passes of a source alternate between.
    virtual CDX11Texture* const* getWorkTargetsFor(const CDX11Texture* source) const { return m_work; }

    // The star's weight colour of sample s (0-7) in pass j (0-2), channel c (0-3).
    static float starColor(uint32_t pass, uint32_t sample, uint32_t channel);

protected:
    CDX11Texture* m_work[kWorkSlots] = {};
    uint32_t m_maxLineCount = 4;
    uint32_t m_lineCount = 4;
    float m_length = 1.0f;
    float m_attenuation = 0.95f;
    float m_inclination = 25.0f;
    int32_t m_sourceKey = 0;
    int32_t m_pingPong = 0;
};

class CPostEffectFunctorRenderAnamorphicStarBase : public CPostEffectFunctor {
public:
    static constexpr int kWorkSlots = 4;

    ~CPostEffectFunctorRenderAnamorphicStarBase() override;
    // Argument 0: the source key.
    void setArguments(const void* arguments) override;
    bool initialize(CPostEffect* effect, CPostEffectShader* package, CPostEffectTextureCreator* creator,
                    CDX11GraphicsDevice* device) override;
    // Reads "STAR_PARAM_ANAMORPHIC_LENGTH" and "STAR_PARAM_ANAMORPHIC_ATTENUATION" (four floats,
    // each in 0-1) and draws the two half-lines.
    bool execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* package) override;

    virtual bool finish() { return true; }
    virtual CDX11Texture* getOutputTarget(uint32_t line, CPostEffectShader* package);
    virtual uint32_t getWorkTargetCount() const { return 2; }
    virtual void setBlendOverride(CPostEffectShader* package, uint8_t enable, uint32_t word);

    int32_t getSourceKey() const { return m_sourceKey; }

protected:
    CDX11Texture* m_work[kWorkSlots] = {};
    float m_length = 1.0f;
    float m_attenuation[4] = {0.95f, 0.95f, 0.95f, 1.0f};
    int32_t m_sourceKey = 0;
    int32_t m_pingPong = 0;
};

} // namespace vxgl
