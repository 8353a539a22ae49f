// The parameter presets the shader table gives its physically based shaders (types 8 and 14), one
// per accessory such a shader may carry: indexed ramp, illustration, emissive map, indexed rim
// lighting and SSS transmission. Each looks its accessory up by name and leaves a shader without
// it unchanged; the ramp and rim presets also fill the shared ramp and rim objects. The render
// manager's rim table reaches the shared rim object through applyIndexedRimTable every frame.
#pragma once

#include <cstdint>

namespace vxgl {
class CShader;
class CSSSTransmitAccessory;
} // namespace vxgl

namespace ambrix {

void applyIndexedRampPreset(vxgl::CShader* shader);
void applyIllustrationPreset(vxgl::CShader* shader);
void applyEmissivePreset(vxgl::CShader* shader);
void applyIndexedRimPreset(vxgl::CShader* shader);
void applySSSTransmitPreset(vxgl::CShader* shader);
// The five presets in the table's order: ramp, illustration, emissive, rim, transmission.
void applyShaderParameterPresets(vxgl::CShader* shader);

// One record of the render manager's rim table (108 bytes; the last 16 are not read).
struct S_RIM_TABLE_RECORD {
    float rimColor[4];
    int32_t rimExtY;
    int32_t rimExtX;
    int32_t rimExtZ;
    float emissivePair[8];
    float reflectionScalePair[8];
    uint8_t unused[16];
};
static_assert(sizeof(S_RIM_TABLE_RECORD) == 108);
inline constexpr int32_t kRimTableRecords = 16;

// Copies the sixteen records into the installed rim-lighting object; nothing without a table or
// an installed object.
void applyIndexedRimTable(const S_RIM_TABLE_RECORD* table);

// The third transmission value of an SSS-transmit accessory (its threshold).
void setSSSTransmitThird(vxgl::CSSSTransmitAccessory* accessory, float value);

} // namespace ambrix
