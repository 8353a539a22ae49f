// The tile light list accessory ("TileLightList") of tiled forward lighting: the screen is cut into
// square tiles whose light lists live in six process-wide GPU buffers. Around each draw the
// accessory binds those buffers to the pixel-stage slots its options name, publishes the number of
// tiles per row as "nTileNumX" and passes the usage-kind-32 texture to the shader.
//
// It also owns the rule for how many extra attribute vectors a light carries (a curve vector, an
// occlusion vector and a second curve vector), which the effect system's light-list writer uses.
//
// The creator has a registration function that the start-up table does not run.
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class CDX11Buffer;

// The extra attribute layout of a light with attenuation curve code curve: index of each vector
// among the extra vectors (-1: absent) and their number.
int32_t tileLightCurveVectorIndex(int32_t curve);
int32_t tileLightOcclusionVectorIndex(int32_t curve, bool occlusion);
int32_t tileLightSecondCurveVectorIndex(int32_t curve, bool occlusion);
int32_t tileLightExtraVectorCount(int32_t curve, bool occlusion);

// The buffers every tile light list accessory binds (reference taken on the new, released on the old).
void setTileLightIndicesBuffer(CDX11Buffer* buffer);
void setTileLightPositionsBuffer(CDX11Buffer* buffer);
void setTileLightAttributesBuffer(CDX11Buffer* buffer);
void setTileLightExAttributesBuffer(CDX11Buffer* buffer);
void setTileLightSpotAttributesBuffer(CDX11Buffer* buffer);
void setTileLightSpotExAttributesBuffer(CDX11Buffer* buffer);

class CTileLightListAccessory final : public CShaderAccessory {
public:
    static constexpr uint32_t kLightListKind = 32;
    enum Slot : uint32_t {
        INDICES = 0,
        POSITIONS = 1,
        ATTRIBUTES = 2,
        EX_ATTRIBUTES = 3,
        SPOT_ATTRIBUTES = 4,
        SPOT_EX_ATTRIBUTES = 5,
        kSlotCount = 6,
    };

    static void registerCreator();
    // Null when a required key is missing or the tile size is not positive.
    static CTileLightListAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record);

    ~CTileLightListAccessory() override;
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    // Binds the buffers and writes the tiles per row of the current viewport; true.
    bool begin(CShader* shader) override;
    // Unbinds the same slots.
    void end(CShader* shader) override;
    void applyTextures(CShader* shader) override;
    void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader* shader) override;

    int32_t getSlot(Slot slot) const { return m_slots[slot]; }
    int32_t getTileSize() const { return m_tileSize; }

private:
    CTileLightListAccessory() = default;

    S_PARAM_SET_DESC m_declaration{};
    int32_t m_slots[kSlotCount] = {-1, -1, -1, -1, -1, -1};
    int32_t m_tileSize = 0;
    S_ACCESSORY_TEXTURE m_texture;
};

class CTileLightListAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CTileLightListAccessoryCreator() : CShaderAccessoryCreator("TileLightList") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 1; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CTileLightListAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override {
        return CTileLightListAccessory::construct(memory, record);
    }
};

} // namespace vxgl
