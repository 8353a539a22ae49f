// The height fog accessory, its global fog description and its creator.
#include "vxgl/accessory/HeightFogAccessory.h"

#include "HeightFogRecords.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl {

namespace heightfogrecords {

// Keeps one global fog description and copies it into the rows of each shader that has the
// accessory. The static setters change only this state; applyTextures carries it over later, for
// one, two or three layers depending on the implementation. Wave phases are worked out once per
// timer stamp and shared by all shaders. Size, row count and class are all derived from
// getLayerCount, so they agree for a given record.
S_HEIGHT_FOG_STATE g_heightFogState;

} // namespace heightfogrecords

namespace {

using heightfogrecords::g_heightFogState;

template <uint32_t N> struct HeightFogRowTable {
    // A single layer is declared as a plain row with count 0, several layers as an array of N. The
    // fluctuation row is an array in either case: 20 values for one layer, 40 for two, 60 for
    // three.
    static constexpr uint16_t kArray = N == 1 ? 0 : N;
    static constexpr S_PARAM_ROW_DESC rows[CHeightFogAccessory::kRows] = {
        {"hFogType", kRowPixel, PARAM_TYPE_INT, kArray, 0},
        {"cHFog", kRowPixel, PARAM_TYPE_FLOAT4, kArray, 0},
        {"hFogParam", kRowPixel, PARAM_TYPE_FLOAT4, kArray, 0},
        {"hFogFlucPrms", kRowPixel, PARAM_TYPE_FLOAT, uint16_t(CHeightFogAccessory::kWaveValues * N), 0},
    };
};

// The twenty values of one layer as the programs read them: per wave value 0, value 1, phase A,
// value 3, phase B.
void heightFogWaveValues(uint32_t layer, float* out) {
    // The destination needs room for kWaveValues floats. Frequencies are not copied, as the
    // programs receive finished phases.
    for (const S_HEIGHT_FOG_WAVE& wave : g_heightFogState.waves[layer]) {
        *out++ = wave.value0;
        *out++ = wave.value1;
        *out++ = wave.phaseA;
        *out++ = wave.value3;
        *out++ = wave.phaseB;
    }
}

} // namespace

// ---- the global description ----

const S_HEIGHT_FOG_STATE& CHeightFogAccessory::getState() { return g_heightFogState; }

void CHeightFogAccessory::setFogType(int32_t type, uint32_t layer) {
    // An unknown layer is ignored without a report; the other setters do the same.
    if (layer < S_HEIGHT_FOG_STATE::kLayers)
        g_heightFogState.fogType[layer] = type;
}

// Produces two scale and offset pairs, so that x * scale + offset is 0 at the start and 1 at the
// end. A range of 10 to 60 gives 0.02 and -0.2, so x = 35 yields 0.5. A reversed range also works:
// 60 to 10 gives -0.02 and 1.2.
void CHeightFogAccessory::makeRangeParameters(float out[4], float start, float end, bool useSecondRange,
                                              float secondStart, float secondEnd) {
    if (end != start) {
        out[0] = 1.0f / (end - start);
        out[1] = -start * out[0];
    } else {
        // Equal ends would divide by zero. Scale 0 with offset 1 makes the term 1 for any x.
        out[0] = 0.0f;
        out[1] = 1.0f;
    }
    if (useSecondRange && secondStart != secondEnd) {
        out[2] = 1.0f / (secondEnd - secondStart);
        out[3] = -secondStart * out[2];
    } else {
        // An unused second range becomes the constant 1 in the same way.
        out[2] = 0.0f;
        out[3] = 1.0f;
    }
}

void CHeightFogAccessory::setLayer(uint32_t layer, const float color[4], float start, float end,
                                   bool useSecondRange, float secondStart, float secondEnd) {
    if (layer >= S_HEIGHT_FOG_STATE::kLayers)
        return;
    // Until this flag is set, applyTextures passes on only the layer's fog type and skips its
    // colour, range and waves.
    g_heightFogState.enabled[layer] = true;
    std::copy_n(color, 4, g_heightFogState.color[layer]);
    makeRangeParameters(g_heightFogState.range[layer], start, end, useSecondRange, secondStart, secondEnd);
}

void CHeightFogAccessory::setFluctuationSpeed(uint32_t layer, float speed) {
    if (layer < S_HEIGHT_FOG_STATE::kLayers)
        g_heightFogState.speed[layer] = speed;
}

void CHeightFogAccessory::setFluctuationWave(uint32_t layer, uint32_t wave, float value0, float value1,
                                             float frequencyA, float value3, float frequencyB) {
    if (layer >= S_HEIGHT_FOG_STATE::kLayers || wave >= S_HEIGHT_FOG_STATE::kWaves)
        return;
    // Stores frequencies only; the phases follow at the next update that brings a different timer
    // stamp.
    S_HEIGHT_FOG_WAVE& w = g_heightFogState.waves[layer][wave];
    w.value0 = value0;
    w.value1 = value1;
    w.frequencyA = frequencyA;
    w.value3 = value3;
    w.frequencyB = frequencyB;
}

void CHeightFogAccessory::updateFluctuationPhases(const float timer[4]) {
    // Several shaders can ask within one frame. An unchanged stamp means the phases are already
    // current, so only the first request does the work.
    if (std::equal(timer, timer + 4, g_heightFogState.timeStamp))
        return;
    std::copy_n(timer, 4, g_heightFogState.timeStamp);
    // Converting a negative float to an unsigned integer is undefined, so anything not above zero
    // becomes 0.
    const uint32_t periods = timer[1] > 0.0f ? uint32_t(timer[1]) : 0u;
    for (uint32_t i = 0; i < S_HEIGHT_FOG_STATE::kLayers; ++i) {
        for (S_HEIGHT_FOG_WAVE& wave : g_heightFogState.waves[i]) {
            // The layer's speed multiplies the wave's frequency: speed 2 with frequency 0.5 runs
            // at rate 1. Slot 0 of the timer is the time, slot 1 the wrap count and slot 2 the
            // period.
            wave.phaseA = timerFraction(g_heightFogState.speed[i] * wave.frequencyA, timer[0], periods, timer[2]);
            wave.phaseB = timerFraction(g_heightFogState.speed[i] * wave.frequencyB, timer[0], periods, timer[2]);
        }
    }
}

// A missing LayerNum means one layer, values below 1 mean none, and larger values are capped, so 5
// becomes 3.
uint32_t CHeightFogAccessory::getLayerCount(const S_SHADER_ACCESSORY_RECORD* options) {
    const int32_t* entry = options != nullptr ? findShaderParameter(options, "LayerNum") : nullptr;
    if (entry == nullptr)
        return 1;
    return entry[1] < 1 ? 0u : uint32_t(std::min(entry[1], 3));
}

bool CHeightFogAccessory::readFluctuationOption(CHeightFogAccessory* accessory,
                                                const S_SHADER_ACCESSORY_RECORD* options) {
    const int32_t* entry = options != nullptr ? findShaderParameter(options, "Fluctuation") : nullptr;
    // Needs a value above zero; a missing key counts as off. The accessory may be null if only the
    // answer is wanted.
    const bool on = entry != nullptr && entry[1] > 0;
    if (accessory != nullptr)
        accessory->setFluctuation(on);
    return on;
}

void CHeightFogAccessory::updatePhases(CShader* shader) const {
    const CShaderStateManager* manager = shader != nullptr ? shader->getStateManager() : nullptr;
    if (!m_fluctuation || manager == nullptr)
        return;
    // The slot order is the one updateFluctuationPhases expects. The fourth value is constant and
    // only takes part in the stamp comparison.
    const float timer[4] = {manager->getTime(), float(manager->getTimerWraps()), manager->getTimerPeriod(), 0.0f};
    updateFluctuationPhases(timer);
}

// ---- the implementations ----

template <uint32_t N>
const S_PARAM_SET_DESC* CHeightFogAccessoryImplement<N>::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, kRows, HeightFogRowTable<N>::rows);
}

// Seeds the fog type with -1 and binds the member arrays as row sources, so later updates only
// fill the arrays and mark them. With one layer, colour and range are written by value and only
// the wave array is bound. Unlike the other accessories here, it fails when there is no table.
template <uint32_t N> bool CHeightFogAccessoryImplement<N>::onAttach(CShader* shader) {
    CShaderParamBlock* table = accessoryTable(shader);
    if (table == nullptr)
        return false;
    const uint32_t f = m_declaration.firstRow;
    std::fill_n(m_fluctuationValues, kWaveValues * N, 0.0f);
    if constexpr (N == 1) {
        table->setInt(f + ROW_TYPE, -1);
        return table->bindArraySource(f + ROW_FLUCTUATION, m_fluctuationValues, sizeof(m_fluctuationValues));
    } else {
        int32_t types[N];
        std::fill_n(types, N, -1);
        table->setIntArray(f + ROW_TYPE, 0, N, types);
        for (uint32_t j = 0; j < N; ++j) {
            std::fill_n(m_colors[j], 4, 0.0f);
            std::fill_n(m_ranges[j], 4, 0.0f);
        }
        const bool colors = table->bindArraySource(f + ROW_COLOR, m_colors, sizeof(m_colors));
        // Each binding is tried only if the earlier ones succeeded, and a single failure makes the
        // attach fail.
        const bool ranges = colors && table->bindArraySource(f + ROW_PARAM, m_ranges, sizeof(m_ranges));
        const bool waves =
            colors && ranges &&
            table->bindArraySource(f + ROW_FLUCTUATION, m_fluctuationValues, sizeof(m_fluctuationValues));
        return colors && ranges && waves;
    }
}

template <uint32_t N> void CHeightFogAccessoryImplement<N>::applyTextures(CShader* shader) {
    CShaderParamBlock* table = accessoryTable(shader);
    if (table == nullptr)
        return;
    const uint32_t f = m_declaration.firstRow;
    if constexpr (N == 1) {
        // Written before the enabled test, so a type change reaches the program even for a layer
        // that setLayer has never touched.
        table->setInt(f + ROW_TYPE, g_heightFogState.fogType[0]);
        if (!g_heightFogState.enabled[0])
            return;
        table->setVector4(f + ROW_COLOR, g_heightFogState.color[0]);
        table->setVector4(f + ROW_PARAM, g_heightFogState.range[0]);
        if (m_fluctuation) {
            // Phases must be brought up to date before they are copied, or the row would carry
            // those of the previous stamp.
            updatePhases(shader);
            heightFogWaveValues(0, m_fluctuationValues);
            table->markRangeDirty(f + ROW_FLUCTUATION, 0, kWaveValues);
        }
    } else {
        // Needs no test here, because updatePhases returns at once when fluctuation is off.
        updatePhases(shader);
        table->setIntArray(f + ROW_TYPE, 0, N, g_heightFogState.fogType);
        for (uint32_t j = 0; j < N; ++j) {
            // Skips just this layer, so a later enabled layer is still sent.
            if (!g_heightFogState.enabled[j])
                continue;
            std::copy_n(g_heightFogState.color[j], 4, m_colors[j]);
            // The table cannot see the write into the bound array, so the changed element has to
            // be marked.
            table->markRangeDirty(f + ROW_COLOR, j, 1);
            std::copy_n(g_heightFogState.range[j], 4, m_ranges[j]);
            table->markRangeDirty(f + ROW_PARAM, j, 1);
            if (m_fluctuation) {
                // Layers lie one after another in the array: layer 1 starts at value 20 and layer
                // 2 at value 40.
                heightFogWaveValues(j, m_fluctuationValues + kWaveValues * j);
                table->markRangeDirty(f + ROW_FLUCTUATION, kWaveValues * j, kWaveValues);
            }
        }
    }
}

// The member templates are defined in this source file, so other files can link only against the
// counts instantiated here. These are the ones getLayerCount can return, apart from 0.
template class CHeightFogAccessoryImplement<1>;
template class CHeightFogAccessoryImplement<2>;
template class CHeightFogAccessoryImplement<3>;

// ---- the creator ----

uint32_t CHeightFogAccessoryCreator::getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const {
    // With no layers, no rows are reserved, matching the size of 0 and the null result of
    // construct.
    return CHeightFogAccessory::getLayerCount(record) == 0 ? 0 : CHeightFogAccessory::kRows;
}

// Must name the same class per layer count as construct, which builds into memory of this size.
uint32_t CHeightFogAccessoryCreator::getAccessorySize(const S_SHADER_ACCESSORY_RECORD* record) const {
    switch (CHeightFogAccessory::getLayerCount(record)) {
    case 1: return sizeof(CHeightFogAccessory1Implement);
    case 2: return sizeof(CHeightFogAccessory2Implement);
    case 3: return sizeof(CHeightFogAccessory3Implement);
    default: return 0;
    }
}

CShaderAccessory* CHeightFogAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                        const CShaderFile*) {
    if (memory == nullptr)
        return nullptr;
    CHeightFogAccessory* accessory = nullptr;
    switch (CHeightFogAccessory::getLayerCount(record)) {
    case 1: accessory = new (memory) CHeightFogAccessory1Implement(); break;
    case 2: accessory = new (memory) CHeightFogAccessory2Implement(); break;
    case 3: accessory = new (memory) CHeightFogAccessory3Implement(); break;
    default: return nullptr;
    }
    // Has to run before the first applyTextures, which uses the flag to decide whether wave values
    // are sent.
    CHeightFogAccessory::readFluctuationOption(accessory, record);
    return accessory;
}

void CHeightFogAccessory::registerCreator() {
    static CHeightFogAccessoryCreator creator;
    (void)creator;
}

} // namespace vxgl
