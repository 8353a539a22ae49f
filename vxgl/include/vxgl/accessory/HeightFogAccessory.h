// The height fog accessory ("HeightFog"): gives a material shader the parameters of up to three
// height-fog layers so that its own pixel programs can fog it. The fog description is global: the
// height-fog pass writes each layer's kind, colour, height ranges and fluctuation waves through
// the static setters every time it runs, and each accessory copies that state into its shader's
// rows before the shader's apply. The option "LayerNum" picks the implementation for one, two or
// three layers; "Fluctuation" > 0 turns on the wave phases, which move with the shader timer.
#pragma once

#include <cstdint>

#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

// One fluctuation wave of a layer: value 0, value 1, phase A, frequency A, value 3, phase B,
// frequency B.
struct S_HEIGHT_FOG_WAVE {
    float value0 = 0.0f;
    float value1 = 0.0f;
    float phaseA = 0.0f;
    float frequencyA = 0.0f;
    float value3 = 0.0f;
    float phaseB = 0.0f;
    float frequencyB = 0.0f;
};

// The description every height fog accessory copies. It lives for the whole process and is never
// reset: a layer once enabled keeps its last colour and ranges until they are set again.
struct S_HEIGHT_FOG_STATE {
    static constexpr uint32_t kLayers = 3;
    static constexpr uint32_t kWaves = 4;
    int32_t fogType[kLayers] = {-1, -1, -1};
    bool enabled[kLayers] = {};
    float color[kLayers][4] = {};
    float range[kLayers][4] = {};
    float speed[kLayers] = {1.0f, 1.0f, 1.0f};
    S_HEIGHT_FOG_WAVE waves[kLayers][kWaves] = {};
    float timeStamp[4] = {};
};

class CHeightFogAccessory : public CShaderAccessory {
public:
    static constexpr uint32_t kRows = 4;
    // Values of one layer in "hFogFlucPrms": four waves of five values.
    static constexpr uint32_t kWaveValues = 20;
    enum Row : uint32_t { ROW_TYPE = 0, ROW_COLOR = 1, ROW_PARAM = 2, ROW_FLUCTUATION = 3 };

    bool hasFluctuation() const { return m_fluctuation; }
    void setFluctuation(bool on) { m_fluctuation = on; }
    uint32_t getFirstRow() const { return m_declaration.firstRow; }

    // ---- the global description (layers above 2 are ignored) ----
    static const S_HEIGHT_FOG_STATE& getState();
    static void setFogType(int32_t type, uint32_t layer);
    // Enables the layer, stores the colour and the ranges (s1, o1, s2, o2): s1 = 1 / (end - start),
    // o1 = -start s1; with the second range in use and not empty s2 = 1 / (secondEnd -
    // secondStart), o2 = -secondStart s2, else (0, 1). An empty first range takes the same (0, 1)
    // instead of dividing by zero.
    static void setLayer(uint32_t layer, const float color[4], float start, float end, bool useSecondRange,
                         float secondStart, float secondEnd);
    static void setLayer0(const float color[4], float start, float end, bool useSecondRange, float secondStart,
                          float secondEnd) {
        setLayer(0, color, start, end, useSecondRange, secondStart, secondEnd);
    }
    static void makeRangeParameters(float out[4], float start, float end, bool useSecondRange, float secondStart,
                                    float secondEnd);
    static void setFluctuationSpeed(uint32_t layer, float speed);
    // Waves above 3 are ignored.
    static void setFluctuationWave(uint32_t layer, uint32_t wave, float value0, float value1, float frequencyA,
                                   float value3, float frequencyB);
    // Recomputes every phase from the timer (x seconds in the period, y whole periods, z period
    // length) unless it equals the stamp of the last computation.
    static void updateFluctuationPhases(const float timer[4]);
    // The "LayerNum" rule: absent 1, above 3 counts as 3, below 1 answers 0 (no accessory).
    static uint32_t getLayerCount(const S_SHADER_ACCESSORY_RECORD* options);
    // "Fluctuation" > 0.
    static bool readFluctuationOption(CHeightFogAccessory* accessory, const S_SHADER_ACCESSORY_RECORD* options);
    static void registerCreator();
    // The state before any pass ran (for tests that need a clean description).
    static void resetStateForTests();

protected:
    CHeightFogAccessory() = default;
    // Runs the phase update from the shader's timer when fluctuation is on.
    void updatePhases(CShader* shader) const;

    S_PARAM_SET_DESC m_declaration{};
    bool m_fluctuation = false;
};

// The implementation for N layers (1 to 3): rows of single values for one layer, arrays of N
// elements otherwise, with the colours, ranges and wave values in storage of its own.
template <uint32_t N> class CHeightFogAccessoryImplement final : public CHeightFogAccessory {
public:
    static_assert(N >= 1 && N <= 3);
    static constexpr uint32_t kLayerCount = N;

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    void applyTextures(CShader* shader) override;

    const float* getFluctuationValues() const { return m_fluctuationValues; }

private:
    float m_colors[N][4] = {};
    float m_ranges[N][4] = {};
    float m_fluctuationValues[kWaveValues * N] = {};
};

using CHeightFogAccessory1Implement = CHeightFogAccessoryImplement<1>;
using CHeightFogAccessory2Implement = CHeightFogAccessoryImplement<2>;
using CHeightFogAccessory3Implement = CHeightFogAccessoryImplement<3>;

class CHeightFogAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CHeightFogAccessoryCreator() : CShaderAccessoryCreator("HeightFog") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const override;
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD* record) const override;
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                const CShaderFile* file) override;
};

} // namespace vxgl
