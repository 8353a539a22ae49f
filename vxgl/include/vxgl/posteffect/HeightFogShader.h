// Screen-space height fog over a finished scene image: for each pixel the programs rebuild the
// world position from the depth input and blend up to four fog layers (the height-fog pass uses
// two), each a colour over a height range, optionally faded in by distance from the eye.
//
// Parameter-set words (compared over 32 bytes): 0-3 the fog kind of layers 0-3 (0 off), 4 a flag
// of its own, 5 fade-in on, 6 colour source present, 7 background variant (0 scene pixels,
// 1 background pixels). A word that changes marks the set edited, so the matching variant is
// selected at the next apply.
#pragma once

#include <cstdint>

#include "vxgl/shader/Shader.h"

namespace vxgl {

class CDX11TextureBase;

class CHeightFogShader : public CShader {
public:
    static constexpr uint32_t kLayers = 4;
    // Usage kinds of the two inputs.
    static constexpr uint32_t kUsageDepth = 8;
    static constexpr uint32_t kUsageColor = 128;
    enum Row : uint32_t {
        ROW_FOG_START = 0,
        ROW_PROJECTION_TO_VIEW = 1,
        ROW_VIEW_TO_WORLD = 2,
        ROW_FADE_IN = 3,
        ROW_LAYER_PARAMS = 4,
        ROW_LAYER_COLORS = 5,
        ROW_UV_OFFSET = 6,
    };
    enum Word : uint32_t {
        WORD_FLAG = 4,
        WORD_FADE_IN = 5,
        WORD_COLOR_SOURCE = 6,
        WORD_BACKGROUND = 7,
    };
    static constexpr uint32_t kKeyBytes = 32;
    static const S_PARAM_SET_DESC* getParameterDescription();

    CHeightFogShader() = default;
    ~CHeightFogShader() override;

    // Layer 0-3 (others ignored): a kind other than 0 stores the colour and the height mapping
    // (k, -k start) with k = 1 / (end - start), which takes start to 0 and end to 1; an empty
    // range (end = start) stores (0, 1) instead of dividing by zero. Kind 0 clears the layer's
    // colour and keeps its mapping. Word [layer] follows the kind.
    void setFogLayer(uint32_t layer, int32_t kind, float start, float end, const float color[4]);
    // Word 7.
    void setFogOption7(int32_t value);
    // The depth input alone (word 6 unchanged).
    void setFogTexture(CDX11TextureBase* depth);
    // The colour source, then the depth input; word 6 = colour source present.
    void setFogTextures(CDX11TextureBase* colorSource, CDX11TextureBase* depth);
    // The same setters under the names the height-fog pass uses.
    void setLayer(uint32_t layer, int32_t kind, float start, float end, const float color[4]) {
        setFogLayer(layer, kind, start, end, color);
    }
    void setInputs(CDX11TextureBase* colorSource, CDX11TextureBase* depth) { setFogTextures(colorSource, depth); }
    void setBackgroundVariant(int32_t value) { setFogOption7(value); }

    // On: fog starts at start and fades in to end, with the mapping (k, -k start), k = 1 /
    // (end - start), or (1, 0) when start >= end; off: start 0 and (1, 0). Word 5 follows; answers
    // its previous value.
    bool setFadeIn(bool on, float start, float end);
    // Word 4; answers its previous value.
    bool setKeyFlag16(bool on);

    // Whether the last apply left every pixel nearer than the fog's start as the scene has it: the
    // fade-in is on with start < end (the fade is 0 up to the start distance) and the camera's
    // depth is ordinary, so "hfogStart" is the start's depth and a less-or-equal depth test of
    // the plane the vertex program places there passes exactly the pixels the fog may change.
    bool startPlaneBoundsFog() const { return m_startPlaneBoundsFog; }

    // ---- observers ----
    int32_t getWord(uint32_t index) const { return readParameterSetWord(m_liveSet, index); }
    float getFogStart() const { return m_fogStart; }
    const float* getFadeIn() const { return m_fadeIn; }
    const float* getLayerParams(uint32_t layer) const { return m_layerParams[layer & 3]; }
    const float* getLayerColor(uint32_t layer) const { return m_layerColors[layer & 3]; }
    CDX11TextureBase* getColorSource() const { return m_colorSource; }
    CDX11TextureBase* getDepthInput() const { return m_depth; }

    // ---- shader operations ----
    bool begin() override;
    void apply() override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    CDX11TextureBase* m_depth = nullptr;
    CDX11TextureBase* m_colorSource = nullptr;
    float m_fogStart = 0.0f;
    bool m_fadesFromStart = false;
    bool m_startPlaneBoundsFog = false;
    float m_viewToWorld[16] = {};
    float m_fadeIn[2] = {1.0f, 0.0f};
    float m_layerParams[kLayers][2] = {};
    float m_layerColors[kLayers][4] = {};
};

} // namespace vxgl
