// The emissive map accessory and its creator.
#include "vxgl/accessory/EmissiveMapAccessory.h"

#include <cmath>
#include <new>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/math/ScalarMath.h"
#include "vxgl/shader/Shader.h"

namespace vxgl {

namespace {

// Makes an emissive scale pulse between two values over time. Attaching seeds the rows with
// neutral values; applyTextures then reads range, frequency, start and global scale back from the
// shader's parameter table, so whatever was last written to those rows steers the pulse. Rows are
// addressed as m_declaration.firstRow plus a ROW_ index, so the row table and those indexes must
// stay in the same order.
constexpr float kTwoPi = 6.2831853f;

const S_PARAM_ROW_DESC kEmissiveRows[] = {
    {"emScl", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
    {"emFrq", 0, PARAM_TYPE_FLOAT, 0, 0},
    {"emRange", 0, PARAM_TYPE_FLOAT2, 0, 0},
    {"emStart", 0, PARAM_TYPE_FLOAT, 0, 0},
    {"emGScl", 0, PARAM_TYPE_FLOAT, 0, 0},
};

} // namespace

const S_PARAM_SET_DESC* CEmissiveMapAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 5, kEmissiveRows);
}

bool CEmissiveMapAccessory::onAttach(CShader* shader) {
    if (CShaderParamBlock* table = shader != nullptr ? shader->getParamTable() : nullptr) {
        const uint32_t f = m_declaration.firstRow;
        table->setFloat(f + ROW_SCALE, 1.0f);
        table->setFloat(f + ROW_FREQUENCY, 1.0f);
        table->setFloat2(f + ROW_RANGE, 1.0f, 1.0f);
        table->setFloat(f + ROW_START, 0.0f);
        table->setFloat(f + ROW_GLOBAL_SCALE, 1.0f);
    }
    return true;
}

// Cosine blend: phase 0 gives k = 1 and returns second, phase 0.5 gives k = 0 and returns first.
// With first 1 and second 3, phases 0, 0.25 and 0.5 give about 3, 2 and 1.
float CEmissiveMapAccessory::pulse(float phase, float first, float second) {
    const float k = (fastCos(kTwoPi * phase) + 1.0f) * 0.5f;
    return (1.0f - k) * first + k * second;
}

void CEmissiveMapAccessory::applyTextures(CShader* shader) {
    CShaderParamBlock* table = shader != nullptr ? shader->getParamTable() : nullptr;
    if (table == nullptr)
        return;
    const uint32_t f = m_declaration.firstRow;
    const float* range = rowFloats(table, f + ROW_RANGE);
    float a = range[0];
    // Equal ends mean a steady value, so the timer is not consulted and a stays range[0].
    if (range[0] != range[1]) {
        const float frequency = rowFloats(table, f + ROW_FREQUENCY)[0];
        const float start = rowFloats(table, f + ROW_START)[0];
        float whole;
        // Keeps only the fraction of the sum: a timer fraction of 0.75 plus a start of 0.5 is
        // 1.25, so the phase is 0.25.
        const float phase = std::modf(timerFraction(shader, frequency) + start, &whole);
        a = pulse(phase, range[0], range[1]);
    }
    table->setFloat(f + ROW_SCALE, a * rowFloats(table, f + ROW_GLOBAL_SCALE)[0]);
}

CShaderAccessory* CEmissiveMapAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                          const CShaderFile*) {
    return memory != nullptr ? new (memory) CEmissiveMapAccessory() : nullptr;
}

void registerEmissiveMapAccessoryCreator() {
    static CEmissiveMapAccessoryCreator creator;
    (void)creator;
}

} // namespace vxgl
