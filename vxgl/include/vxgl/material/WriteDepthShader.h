// Depth-only forms of material shaders for depth pre-passes. The template keeps T's vertex path
// and picks between two variants of the file: a plain one that binds no textures at all and an
// alpha-tested one that binds the material textures and discards pixels below the threshold row.
// The variant follows the context's alpha test and target-0 blending at every pass count, so a
// caller never has to switch it. Word AlphaWord of the parameter set names the variant; only its
// truth matters.
#pragma once

#include <cstdint>
#include <cstring>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/material/MaterialShaders.h"
#include "vxgl/shader/ConcreteShaders.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

// The alpha-threshold row's declaration, chained behind T's rows.
const S_PARAM_ROW_DESC* getWriteDepthRows();

template <class T, uint32_t AlphaWord = 0> class CWriteDepthShaderTemplate : public T {
public:
    static constexpr float kDefaultThreshold = 0.9f;
    // The texture-step flags the template's own texture step leaves done.
    static constexpr uint32_t kTextureStepFlags = CShader::FLAG_TEXTURES | CShader::FLAG_LAYOUT_VARIANT |
                                                  CShader::FLAG_REGISTER_MAP | CShader::FLAG_COORDINATE_SETS;

    static const S_PARAM_SET_DESC* getParameterDescription() {
        static const S_PARAM_SET_DESC description = [] {
            const S_PARAM_SET_DESC* parent = T::getParameterDescription();
            return S_PARAM_SET_DESC{parent, parent != nullptr ? parent->firstRow + parent->rowCount : 0, 1,
                                    getWriteDepthRows()};
        }();
        return &description;
    }
    static uint32_t thresholdRow() { return getParameterDescription()->firstRow; }

    CWriteDepthShaderTemplate() { this->m_flags |= CShader::FLAG_LAYOUT_AWARE; }

    void setFollowAlphaState(bool on) { m_followAlphaState = on; }
    bool isFollowingAlphaState() const { return m_followAlphaState; }
    void setAlphaVariant(int32_t flag) {
        if ((flag != 0) != (this->readParameterSetWord(this->m_liveSet, AlphaWord) != 0))
            this->writeLiveParameterSetWord(AlphaWord, flag);
    }
    void setAlphaThreshold(float threshold) {
        if (hasThresholdRow())
            this->m_ownTable->setFloat(thresholdRow(), threshold);
    }
    bool isAlphaVariant() const { return this->readParameterSetWord(this->m_workingSet, AlphaWord) != 0; }

    uint32_t getPassCountCommitted() override {
        if (m_followAlphaState && this->m_context != nullptr) {
            const auto& cache = this->m_context->getRecordCache();
            setAlphaVariant(cache.alphaTest || cache.blendEnable[0] ? 1 : 0);
        }
        return T::getPassCountCommitted();
    }

    void apply() override {
        if ((this->m_flags & CShader::FLAG_PARAMETER_SET_EDITED) != 0)
            this->commitParameterSet();
        // Only the alpha-tested variant samples textures; the plain one never rebuilds its records.
        if (isAlphaVariant())
            this->updateTextureBindings();
        this->m_flags &= ~kTextureStepFlags;
        T::apply();
    }

    bool prepareTextureSlots() override {
        if (!T::prepareTextureSlots())
            return false;
        setAlphaThreshold(kDefaultThreshold);
        return true;
    }

    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override {
        if (!T::isParameterSetEqual(a, b))
            return false;
        if (4 * (AlphaWord + 1) > this->parameterSetBytes())
            return true;
        int32_t x;
        int32_t y;
        std::memcpy(&x, a + 4 * AlphaWord, 4);
        std::memcpy(&y, b + 4 * AlphaWord, 4);
        return (x != 0) == (y != 0);
    }

private:
    bool hasThresholdRow() const {
        return this->m_ownTable != nullptr && this->m_ownTable->rowCount > thresholdRow();
    }

    bool m_followAlphaState = true;
};

// The depth-only standard shader: row 0 "atest".
class CWriteDepthShader : public CWriteDepthShaderTemplate<CStandardShader> {};

// The depth-only pass of a waving shader: the waving rows 0-7 and "atest" as row 8. Words: 0 the
// animation mode (exact), 1 a switch, 2 the alpha variant. Its apply binds textures for the
// alpha variant only, then advances the shared time and derives the waving rows as the colour
// pass does.
class CWavingAnimationDepthShader : public CWriteDepthShaderTemplate<CWavingAnimationShader, 2> {};

} // namespace vxgl
