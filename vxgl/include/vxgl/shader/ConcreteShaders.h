// The small material shader classes over the shader base: hair (two fixed specular rows), the
// energy blade (a pulsing vertex amplitude and a cull mode of its own), the normal-distribution
// shader (its layer count follows the material's textures) and the twinkle eyes (the camera's
// world-to-view matrix and a highlight limit).
#pragma once

#include <cstdint>

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"

namespace vxgl {

class CConstantColorShader : public CShader {};

// The entry of a material texture list whose usage code (its first code) is usageKind; null when
// the list has none. Only the list's counted entries are searched.
const S_MATERIAL_TEXTURE_LIST_ENTRY* findMaterialTexture(const S_MATERIAL_TEXTURE_LIST& list, uint32_t usageKind);

// Rows 0 "clSp2", 1 "spShif".
class CHairShader : public CShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getHairParameterDescription(); }
    // "spShif" (0.1, 0.7) as the exact words 0x3DCCCCD0 and 0x3F333334, "clSp2" (1, 1, 1, 5).
    bool prepareTextureSlots() override;
    // Word 0 alone picks the set.
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;
};

// Rows 0 "g_fAmplitude", 1 "alpha_offset", 2 "threshold", 3 "params", 4 "pulse".
class CEnergyBladeShader : public CShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getEnergyBladeParameterDescription(); }
    static constexpr uint32_t kRowAmplitude = 0;
    static constexpr uint32_t kRowParams = 3;
    static constexpr uint32_t kRowPulse = 4;

    bool prepareTextureSlots() override;
    // Switches to the blade's own cull mode; the context's mode is kept for end. A failed begin
    // leaves the cull mode alone.
    bool begin() override;
    void end() override;
    // amplitude = sin(fract(time) * pulse * pi) * params.y + params.x.
    void apply() override;

    // The animation clock the owner writes: whole hours and the seconds within them.
    void setTime(uint32_t hours, float seconds) {
        m_timeHours = hours;
        m_timeSeconds = seconds;
    }
    void setOwnCullMode(bool on, uint32_t cullMode) {
        m_useOwnCullMode = on;
        m_cullMode = cullMode;
    }
    uint32_t getCullMode() const { return m_cullMode; }

private:
    float m_timeSeconds = 0.0f;
    uint32_t m_timeHours = 0;
    bool m_useOwnCullMode = false;
    uint32_t m_cullMode = 0;
    uint32_t m_savedCullMode = 0;
    bool m_cullSwitched = false;
};

// Rows 0 "Nsc" (four float3 read from the shader's own scales), 1 "NDFNum". Set word 0 is the
// layer count, word 1 whether the material has a texture of usage kind 130.
class CNDFShader : public CShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getNDFParameterDescription(); }
    static constexpr uint32_t kRowScales = 0;
    static constexpr uint32_t kRowLayerCount = 1;
    static constexpr uint32_t kLayerKind = 129;
    static constexpr uint32_t kSecondKind = 130;

    bool prepareTextureSlots() override;
    // Without a usage-129 texture the layer count is forced to 0; word 1 follows the usage-130
    // texture.
    void apply() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

    // "NDFNum" and requested word 0.
    void setLayerCount(int32_t count);
    const float* getLayerScales() const { return m_scales; }
    float* layerScales() { return m_scales; }
    int32_t getRequestedWord(uint32_t n) const { return readParameterSetWord(m_liveSet, n); }
    int32_t getCurrentWord(uint32_t n) const { return readParameterSetWord(m_workingSet, n); }
    void requestWord(uint32_t n, int32_t value) { writeLiveParameterSetWord(n, value); }

protected:
    // Commits a pending request and resolves the technique of the selected set.
    void commitAndRefresh();
    // The usage-kind binding of the material's texture list; null when it has none.
    const S_MATERIAL_TEXTURE_LIST_ENTRY* findMaterialEntry(uint32_t usageKind) const;

private:
    float m_scales[12] = {};
};

class CStandardShader : public CShader {};

// Rows 0 "mTwinkleW2V" (read from the shader's own matrix), 1 "spMax", 2 "prvSpMax"; the
// translucent variant adds 3 "mTwinkleRGBScale" and 4 "mTwinkleAlphaScale".
class CTwinkleEyeShader : public CShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() { return getTwinkleEyeParameterDescription(); }
    static constexpr uint32_t kRowWorldToView = 0;
    static constexpr uint32_t kRowLimit = 1;
    static constexpr uint32_t kRowPixelLimit = 2;
    // The pixel limit that stands for "no limit".
    static constexpr float kNoLimit = 3.4028235e38f;

    bool prepareTextureSlots() override;
    void apply() override;
    const float* getWorldToView() const { return m_worldToView; }

private:
    float m_worldToView[16] = {};
};

class CTwinkleEyeTranslucenceShader : public CShader {
public:
    static const S_PARAM_SET_DESC* getParameterDescription() {
        return getTwinkleEyeTranslucenceParameterDescription();
    }
    static constexpr uint32_t kRowColorScale = 3;
    static constexpr uint32_t kRowAlphaScale = 4;

    // The plain eye's rows, then both scales 1.
    bool prepareTextureSlots() override;
    void apply() override;
    void setColorScale(float scale);
    void setAlphaScale(float scale);
    const float* getWorldToView() const { return m_worldToView; }

private:
    float m_worldToView[16] = {};
};

} // namespace vxgl
