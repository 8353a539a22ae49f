// The light probe accessory and its creator.
#include "vxgl/accessory/LightProbeAccessory.h"

#include <algorithm>
#include <new>

#include "vxgl/accessory/AccessorySupport.h"

#include "vxgl/shader/Shader.h"

namespace vxgl {

namespace {


// Gives a shader nine probe coefficients, an ambient factor and an albedo switch. The rows join
// the parameter chain, and the methods then address them as firstRow plus a ROW_ offset, so their
// order has to match those offsets. The setters store a value in the member first and update the
// table when one exists.
const S_PARAM_ROW_DESC kProbeRows[] = {
    {"coeffs", kRowBoth, PARAM_TYPE_FLOAT3, 9, 0},
    {"lpAmbient", kRowBoth, PARAM_TYPE_FLOAT, 0, 0},
    {"lpIgnoreAlbedo", kRowBoth, PARAM_TYPE_INT, 0, 0},
};

} // namespace

const S_PARAM_SET_DESC* CLightProbeAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 3, kProbeRows);
}

bool CLightProbeAccessory::onAttach(CShader* shader) {
    if (CShaderParamBlock* table = accessoryTable(shader)) {
        // The row is bound to the member array itself, which is why setCoefficients can rewrite
        // that array and just mark the row dirty.
        table->bindBufferSource(m_declaration.firstRow + ROW_COEFFICIENTS, m_coefficients, sizeof(m_coefficients));
        table->setFloat(m_declaration.firstRow + ROW_AMBIENT, m_ambient);
    }
    return true;
}

void CLightProbeAccessory::setCoefficients(CShader* shader, const float values[kCoefficients]) {
    // Stored even without a table, so that a later onAttach binds the current coefficients.
    std::copy_n(values, kCoefficients, m_coefficients);
    CShaderParamBlock* table = accessoryTable(shader);
    const uint32_t row = m_declaration.firstRow + ROW_COEFFICIENTS;
    // A row without storage has nothing to refresh; otherwise all nine elements are marked,
    // matching the count in kProbeRows.
    if (table != nullptr && table->row(row).hasStorage())
        table->markRangeDirty(row, 0, 9);
}

void CLightProbeAccessory::setAmbient(CShader* shader, float value) {
    m_ambient = value;
    if (CShaderParamBlock* table = accessoryTable(shader))
        table->setFloat(m_declaration.firstRow + ROW_AMBIENT, value);
}

void CLightProbeAccessory::setUseAlbedo(CShader* shader, bool use) {
    // The row holds the inverse of the argument: true stores 0 and false stores 1.
    m_ignoreAlbedo = use ? 0 : 1;
    if (CShaderParamBlock* table = accessoryTable(shader))
        table->setInt(m_declaration.firstRow + ROW_IGNORE_ALBEDO, m_ignoreAlbedo);
}

CShaderAccessory* CLightProbeAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                         const CShaderFile*) {
    return memory != nullptr ? new (memory) CLightProbeAccessory() : nullptr;
}

void registerLightProbeAccessoryCreator() {
    static CLightProbeAccessoryCreator creator;
    (void)creator;
}

} // namespace vxgl
