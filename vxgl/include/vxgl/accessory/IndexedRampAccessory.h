// The indexed ramp accessory ("IndexedRamp"), the toon-lighting core of character materials: it
// declares the ramp rows, gives them their start values, binds two small arrays it computes itself
// and, before every apply, writes the ramp texture height, a view- or light-dependent rim light,
// an optional mask scroll and, in its hair-highlight variant, the hair-highlight frame.
//
// Every such accessory reads one shared parameter object (rim blocks, hair-highlight block, fixed
// light direction, mask scroll speed); the framework installs it at start-up and the environment
// overwrites it. A process-wide mode override (-1: none) stands in for an accessory's mode -1.
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class CIndexedRampParameter final : public CResource {
public:
    static constexpr uint32_t kRimFloats = 7;
    static constexpr uint32_t kHairHighlightFloats = 10;

    // Zero-filled from allocator (the engine's when null), reference count 1; null when the
    // allocation fails.
    static CIndexedRampParameter* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    // Rim blocks: 0 elevation offset, 1 azimuth offset (degrees), 2 packedW1, 3 packedW0, 4-6 colour.
    void getRimBlock(float out[kRimFloats]) const;
    void getHairRimBlock(float out[kRimFloats]) const;
    // 0 shift, 1 width, 2-4 angle offsets about x, y, z (degrees), 5 elevation factor,
    // 6 azimuth factor, 7-9 highlight scale.
    void getHairHighlightBlock(float out[kHairHighlightFloats]) const;
    void setRimBlock(const float values[kRimFloats]);
    void setHairRimBlock(const float values[kRimFloats]);
    void setHairHighlightBlock(const float values[kHairHighlightFloats]);
    const float* rimBlock() const { return m_rim; }
    const float* hairRimBlock() const { return m_hairRim; }
    const float* hairHighlightBlock() const { return m_hairHighlight; }
    // Rim source direction of modes 4 and 5 (x, y, z) and mask scroll cycles per second (u, v).
    float* fixedLightDirection() { return m_fixedLight; }
    float* maskScrollSpeed() { return m_maskScroll; }

private:
    CIndexedRampParameter() = default;

    IMemoryAllocator* m_allocator = nullptr;
    float m_rim[kRimFloats] = {};
    float m_hairRim[kRimFloats] = {};
    float m_hairHighlight[kHairHighlightFloats] = {};
    float m_fixedLight[3] = {0.0f, 0.0f, 1.0f};
    float m_maskScroll[2] = {};
};

// The installed object: installing references the new one (null allowed) and lets the old go.
void setIndexedRampParameter(CIndexedRampParameter* parameter);
CIndexedRampParameter* getIndexedRampParameter();
void setIndexedRampModeOverride(int32_t mode);
int32_t getIndexedRampModeOverride();

class CIndexedRampAccessory : public CShaderAccessory {
public:
    // Texture usage kinds the accessory takes.
    static constexpr int32_t kRampKind = 16;
    static constexpr int32_t kAuxKind = 36;
    static constexpr int32_t kHairHighlightKind = 45;
    static constexpr uint32_t kPlainRows = 19;
    static constexpr uint32_t kHairHighlightRows = 24;
    // Rows, counted from the accessory's first row.
    enum Row : uint32_t {
        ROW_SP_SCALE = 0,
        ROW_RAMP_INDEX = 1,
        ROW_TEX_HEIGHT = 2,
        ROW_MASK_ROT = 3,
        ROW_MASK_SCALE = 4,
        ROW_MASK_FADE = 5,
        ROW_MASK_UV_OFFSET = 6,
        ROW_MODE = 7,
        ROW_RIM_PACKED = 15,
        ROW_RIM_COLOR_ADJ = 18,
        ROW_HH_INDEX = 19,
        ROW_HH_PACKED = 20,
        ROW_HH_LIGHT_DIR = 21,
        ROW_HH_SCALER_ADJ = 22,
        ROW_HH_DIR_ADJ = 23,
    };

    CIndexedRampAccessory();
    ~CIndexedRampAccessory() override;

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader* shader) override;
    void applyTextures(CShader* shader) override;

    // Reads the options; false when "Mode" is missing.
    bool readOptions(const S_SHADER_ACCESSORY_RECORD* record);

    bool isHairHighlightVariant() const { return m_hairStorage != nullptr; }
    uint32_t getFirstRow() const { return m_declaration.firstRow; }
    int32_t getMode() const { return m_mode; }
    int32_t getRampTextureHeight() const { return m_rampTextureHeight; }
    const float* getRimPacked() const { return m_rimPacked[0]; }
    const float* getHairHighlightPacked() const { return m_hairStorage; }
    CIndexedRampParameter* getParameter() const { return m_parameter; }

protected:
    // The hair-highlight variant hands in its storage (5 x 3 floats) and texture.
    void setHairHighlightParts(float* storage, S_ACCESSORY_TEXTURE* texture) {
        m_hairStorage = storage;
        m_hairTexture = texture;
    }

private:
    int32_t effectiveMode() const;
    void applyRimLight(CShader* shader, CShaderParamBlock* table);
    void applyMaskScroll(CShader* shader, CShaderParamBlock* table);
    void applyHairHighlight(CShaderParamBlock* table);

    CIndexedRampParameter* m_parameter = nullptr;
    S_PARAM_SET_DESC m_declaration{};
    S_ACCESSORY_TEXTURE m_ramp;
    S_ACCESSORY_TEXTURE m_aux;
    int32_t m_rampTextureHeight = 1;
    int32_t m_mode = 0;
    int32_t m_hairHighlight = 0;
    int32_t m_rimLightEffect = -1;
    int32_t m_maskUVAnimation = 0;
    alignas(16) float m_rimPacked[2][4] = {};
    float* m_hairStorage = nullptr;
    S_ACCESSORY_TEXTURE* m_hairTexture = nullptr;
};

class CIndexedRampHairHighlightAccessory final : public CIndexedRampAccessory {
public:
    CIndexedRampHairHighlightAccessory() { setHairHighlightParts(m_storage[0], &m_texture); }
    ~CIndexedRampHairHighlightAccessory() override { m_texture.drop(); }

private:
    float m_storage[5][3] = {};
    S_ACCESSORY_TEXTURE m_texture;
};

class CIndexedRampAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CIndexedRampAccessoryCreator() : CShaderAccessoryCreator("IndexedRamp") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const override;
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD* record) const override;
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                const CShaderFile* file) override;
};

void registerIndexedRampAccessoryCreator();

} // namespace vxgl
