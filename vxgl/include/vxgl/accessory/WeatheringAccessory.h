// Weathering ("Weathering"): wetness and up to four dirt layers on any decorated material. The
// accessory keeps the per-material arrays (dirt fades, dirt parameters, packed values) in its own
// memory and binds them to its rows, and before every apply packs the material's values with the
// one process-wide weathering parameter into what the programs read. The physically based variant
// adds a material blend, blend weights and seven packed values per dirt layer; the plain one packs
// five.
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CWeatheringParameter final : public CResource {
public:
    // A counted parameter with the start values (allocator null: the engine's); null when the
    // allocation fails.
    static CWeatheringParameter* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    void setWetColour(float r, float g, float b) {
        m_wet[0] = r;
        m_wet[1] = g;
        m_wet[2] = b;
    }
    void setWetScale(float scale) { m_wet[3] = scale; }
    // overrideMode 1: the amount replaces the material's; otherwise the larger of the two counts.
    void setWetAmount(float amount, int32_t overrideMode) {
        m_wetAmount = amount;
        m_wetOverride = overrideMode;
    }
    void setBlend(int32_t mode, float amount) {
        m_blendMode = mode;
        m_blendAmount = amount;
    }
    // The dirt fades' lower bounds keep their zeros in the product: the framework's start-up writes
    // only the dirt texture scale and the wet values, and nothing else is given to write them.
    void setDirtFade(const float fades[4]);
    void setDirtTextureScale(const float scale[4]);

    // Wet colour with the scale as the fourth value.
    const float* getWetColour() const { return m_wet; }
    float getWetAmount() const { return m_wetAmount; }
    int32_t getWetOverride() const { return m_wetOverride; }
    int32_t getBlendMode() const { return m_blendMode; }
    float getBlendAmount() const { return m_blendAmount; }
    const float* getDirtFade() const { return m_dirtFade; }
    const float* getDirtTextureScale() const { return m_dirtTextureScale; }
    const float* getReferenceDirection() const { return m_reference; }

private:
    CWeatheringParameter() = default;

    IMemoryAllocator* m_allocator = nullptr;
    float m_wet[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_wetAmount = 0.0f;
    int32_t m_wetOverride = 0;
    int32_t m_blendMode = 0;
    float m_blendAmount = 0.0f;
    float m_dirtFade[4] = {};
    float m_dirtTextureScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_reference[3] = {0.0f, 0.0f, 1.0f};
};

// The start-up's setters of the installed parameter.
void setWeatheringDirtTextureScale(CWeatheringParameter* parameter, const float scale[4]);
void setWeatheringWetAmount(CWeatheringParameter* parameter, float amount, int32_t overrideMode);

class CWeatheringAccessory : public CShaderAccessory {
public:
    static constexpr uint32_t kUsageDirt = 50;
    static constexpr uint16_t kDirtAttribute = 8;

    struct S_OPTIONS {
        bool physicallyBased = true;
        int32_t dirtMode = 0;
        bool autoDirtControl = false;
        bool blendMode = false;
        bool blendWeight = false;
        bool hsvAdjustment = false;
    };
    static S_OPTIONS readOptions(const S_SHADER_ACCESSORY_RECORD* record);
    // Rows declared for the options (the first rule that holds decides).
    static uint32_t rowCountOf(const S_OPTIONS& options);

    // The process's parameter: a reference to the new one, then the old one released.
    static void setGlobalParameter(CWeatheringParameter* parameter);
    static CWeatheringParameter* getGlobalParameter();
    static void registerCreator();

    // The wetness row ("wtPkPrms") of a material wet value: the parameter's amount replaces it
    // (override 1) or the larger counts; the colour is scaled by the clamped amount.
    static void computeWetColour(const CWeatheringParameter& parameter, float materialWet, float out[3]);
    // The view-angle fade of dirt layers 0 and 1 (rows "wtTBPrms" angle z and "wtAtCnPrms"), from
    // the camera eye and target, the parameter's reference direction and the mask fades m.
    static void computeViewDirtFade(float angle, const float control[8], const float eye[3], const float target[3],
                                    const float reference[3], const float m[4], float out[4]);
    // The eleven dirt texture values: the texture scale, the channel count and six channel indices,
    // taken from the dirt texture's channel attribute when it has one.
    static void computeDirtTextureParameters(const CWeatheringParameter& parameter, const S_TEXTURE_DATA* dirt,
                                             float out[11]);

    ~CWeatheringAccessory() override;
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    void applyTextures(CShader* shader) override;
    void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader* shader) override;

    const S_OPTIONS& getOptions() const { return m_options; }
    CWeatheringParameter* getParameter() const { return m_parameter; }
    uint32_t getFirstRow() const { return m_declaration.firstRow; }
    float* getDirtFadeStorage() { return m_dirtFade; }
    float* getDirtParameters() { return &m_dirtParameters[0][0]; }
    float* getAutoControlParameters() { return m_autoControl; }
    const float* getDirtTextureParameters() const { return m_dirtTexture; }
    const float* getPackedFades() const { return m_packed; }

protected:
    CWeatheringAccessory(const S_OPTIONS& options, float* packed, uint32_t packedCount);

    // Row indices of the variant (-1: the variant has no such row).
    struct S_ROWS {
        int32_t hsv, topBottom, autoControl, blend, blendPacked, blendWeights;
    };
    virtual S_ROWS rows() const = 0;
    // Extra attach and apply steps of the variant.
    virtual bool attachVariant(CShaderParamBlock* table, bool bound) { return bound; }
    virtual void applyBlend(CShaderParamBlock* table) {}

    S_OPTIONS m_options;
    CWeatheringParameter* m_parameter = nullptr;
    S_PARAM_SET_DESC m_declaration{};
    float m_dirtFade[32] = {};
    float m_dirtTexture[11] = {1, 1, 1, 1, 5, 0, 1, 2, 3, 4, -1};
    alignas(16) float m_dirtParameters[16][4];
    float m_autoControl[8] = {};
    S_ACCESSORY_TEXTURE m_texture;
    float* m_packed;
    uint32_t m_packedCount;
};

class CWeatheringAccessoryImplement final : public CWeatheringAccessory {
public:
    explicit CWeatheringAccessoryImplement(const S_OPTIONS& options) : CWeatheringAccessory(options, m_packedFades, 20) {}

protected:
    S_ROWS rows() const override { return {7, 8, 9, -1, -1, -1}; }

private:
    float m_packedFades[20] = {};
};

class CWeatheringAccessoryPBImplement final : public CWeatheringAccessory {
public:
    explicit CWeatheringAccessoryPBImplement(const S_OPTIONS& options)
        : CWeatheringAccessory(options, m_packedFades, 32) {}
    float* getBlendWeights() { return &m_blendWeights[0][0]; }

protected:
    S_ROWS rows() const override { return {10, 11, 12, 7, 8, 9}; }
    bool attachVariant(CShaderParamBlock* table, bool bound) override;
    void applyBlend(CShaderParamBlock* table) override;

private:
    float m_packedFades[32] = {};
    alignas(16) float m_blendWeights[16][4] = {};
};

class CWeatheringAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CWeatheringAccessoryCreator() : CShaderAccessoryCreator("Weathering") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const override {
        return CWeatheringAccessory::rowCountOf(CWeatheringAccessory::readOptions(record));
    }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD* record) const override;
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override;
};

} // namespace vxgl
