// The physically based shaders' parameter presets and the per-frame rim table copy.
#include "ambrix/shader/ShaderPresets.h"

#include <bit>

#include "vxgl/accessory/IndexedRampAccessory.h"
#include "vxgl/accessory/IndexedRimLightingAccessory.h"
#include "vxgl/accessory/SSSTransmitAccessory.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace ambrix {

namespace {

// One named shader parameter. Only the first count values are meant; the initializers leave the
// others zero.
struct FloatPreset {
    const char* name;
    uint32_t count;
    float values[3];
};

const FloatPreset kRampShaderPresets[] = {
    {"maskFade", 1, {0.0f}},
    {"maskScale", 1, {20.0f}},
    {"maskRotCS", 2, {0.70710678f, 0.70710678f}},
    {"rampCoeAdj", 2, {1.0f, 1.0f}},
    {"rampCoordScaler", 2, {1.0f, 0.0f}},
    {"IRDFade", 1, {0.0f}},
    {"occThresForIRShadow", 1, {0.6f}},
    {"IRShadowFade", 1, {0.5f}},
    {"IRLocalLightParam", 2, {0.0f, 1.0f}},
    {"IRAFade", 1, {0.0f}},
    {"rampCoordRange", 2, {0.016f, 0.996f}},
    {"rampHHLtDir", 3, {0.0f, 1.0f, 0.0f}},
};

// The parameter kind of a float vector of count components.
int floatKind(uint32_t count) { return int(vxgl::PARAM_TYPE_FLOAT) + int(count) - 1; }

// Sets one vector, not an array of floats: the element count stays 1 and the kind carries the
// width. Three components give PARAM_TYPE_FLOAT + 2, so the float kinds must stay consecutive in
// the enumeration.
void setFloats(vxgl::CShader* shader, const char* name, uint32_t count, const float* values) {
    shader->setParameterByName(name, floatKind(count), 1, values);
}

} // namespace

// Fills two places: the shader's own parameters by name, then the ramp parameter object, which is
// fetched without reference to the shader. If that object is missing, the shader's own values are
// still set.
void applyIndexedRampPreset(vxgl::CShader* shader) {
    if (shader == nullptr || shader->findAccessory("IndexedRamp") == nullptr)
        return;
    for (const FloatPreset& preset : kRampShaderPresets)
        setFloats(shader, preset.name, preset.count, preset.values);
    vxgl::CIndexedRampParameter* parameter = vxgl::getIndexedRampParameter();
    if (parameter == nullptr)
        return;
    const float rim[vxgl::CIndexedRampParameter::kRimFloats] = {0.0f, 0.0f, 15.0f, 10.0f, 0.0f, 0.0f, 0.0f};
    const float highlight[vxgl::CIndexedRampParameter::kHairHighlightFloats] = {-1.0f, 0.4f, -8.0f, 0.0f, 0.0f,
                                                                               0.1f,  0.1f, 0.3f,  0.3f, 0.3f};
    // The hair rim block starts out with the same seven values as the plain rim block.
    parameter->setRimBlock(rim);
    parameter->setHairRimBlock(rim);
    parameter->setHairHighlightBlock(highlight);
    // The direction is written in place through the returned pointer. It is not of unit length:
    // (0, -1, -1) has a length of about 1.41.
    float* light = parameter->fixedLightDirection();
    light[0] = 0.0f;
    light[1] = -1.0f;
    light[2] = -1.0f;
    float* scroll = parameter->maskScrollSpeed();
    scroll[0] = 0.0f;
    scroll[1] = 0.0f;
}

void applyIllustrationPreset(vxgl::CShader* shader) {
    if (shader == nullptr || shader->findAccessory("Illustration") == nullptr)
        return;
    const float scale[2] = {1.0f, 0.2f};
    setFloats(shader, "ilaScale", 2, scale);
}

void applyEmissivePreset(vxgl::CShader* shader) {
    if (shader == nullptr || shader->findAccessory("EmiMap") == nullptr)
        return;
    const float scale = 1.0f;
    setFloats(shader, "emGScl", 1, &scale);
}

// The shader only decides whether the preset applies; the values go to the rim parameter object,
// over all its kRimTableRecords records. Those are the records applyIndexedRimTable() writes, so
// running this after it replaces the table's values.
void applyIndexedRimPreset(vxgl::CShader* shader) {
    if (shader == nullptr || shader->findAccessory("IndexedRim") == nullptr)
        return;
    vxgl::CIndexedRimLightingParameter* rim = vxgl::getIndexedRimLightingParameter();
    if (rim == nullptr)
        return;
    const float color[4] = {1.0f, 1.0f, 1.0f, 2.0f};
    // The pair setters are given eight floats per record, while the colour has four.
    const float zeros[8] = {};
    const float ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    for (int32_t i = 0; i < kRimTableRecords; ++i) {
        rim->setRimColor(i, color);
        rim->setRimExtY(i, 0);
        rim->setRimExtX(i, 2);
        rim->setRimExtZ(i, -1);
        rim->setEmissivePair(i, zeros);
        rim->setReflectionScalePair(i, ones);
    }
}

void applySSSTransmitPreset(vxgl::CShader* shader) {
    // The cast is unchecked: it relies on the name SSSTransmit being used for this accessory class
    // alone.
    auto* transmit = shader != nullptr ? static_cast<vxgl::CSSSTransmitAccessory*>(shader->findAccessory("SSSTransmit"))
                                       : nullptr;
    if (transmit == nullptr)
        return;
    transmit->setScaleBase(0.95f);
    // Given as a bit pattern so that the float is exact, with no rounding from a decimal literal.
    transmit->setScaleDivisor(std::bit_cast<float>(0x3C67F0BAu));
    setSSSTransmitThird(transmit, std::bit_cast<float>(0x3D2FB031u));
}

// Each preset tests for a null shader and for its own accessory, so a shader takes just the
// presets it is built for, and a null one is ignored. They write different parameters, so their
// order is free.
void applyShaderParameterPresets(vxgl::CShader* shader) {
    applyIndexedRampPreset(shader);
    applyIllustrationPreset(shader);
    applyEmissivePreset(shader);
    applyIndexedRimPreset(shader);
    applySSSTransmitPreset(shader);
}

// The table must hold at least kRimTableRecords records, as no length is passed. A null table
// leaves the current values in place.
void applyIndexedRimTable(const S_RIM_TABLE_RECORD* table) {
    vxgl::CIndexedRimLightingParameter* rim = vxgl::getIndexedRimLightingParameter();
    if (table == nullptr || rim == nullptr)
        return;
    // The setters match those in applyIndexedRimPreset(), so every value the preset gave a record
    // is replaced.
    for (int32_t i = 0; i < kRimTableRecords; ++i) {
        const S_RIM_TABLE_RECORD& record = table[i];
        rim->setRimColor(i, record.rimColor);
        rim->setRimExtY(i, record.rimExtY);
        rim->setRimExtX(i, record.rimExtX);
        rim->setRimExtZ(i, record.rimExtZ);
        rim->setEmissivePair(i, record.emissivePair);
        rim->setReflectionScalePair(i, record.reflectionScalePair);
    }
}

void setSSSTransmitThird(vxgl::CSSSTransmitAccessory* accessory, float value) {
    if (accessory != nullptr)
        accessory->setThreshold(value);
}

} // namespace ambrix
