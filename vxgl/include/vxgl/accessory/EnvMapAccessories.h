// Environment reflection accessories. "EnvMap" gives any decorated material a reflection colour
// scaled by the environment texture's RGB scale, a Fresnel reflectance at normal incidence
// computed from refractive indices and, with the option "Transform", a world-to-environment
// transform row. "WaterDrop" is the same plus two drop colours for wet surfaces; its creator has a
// registration function that the start-up table does not run.
//
// Rows: "cRl", "cF0", "cRefr", "rRefIdx", "cRefIdx" (input), "cRefl" (input), "cScl"; then
// "clDropAlpha" and "clDropOpaque" (water drop); then "mW2E" (transform variants).
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class CEnvMapAccessory : public CShaderAccessory {
public:
    static constexpr uint32_t kEnvironmentKind = 6;
    enum Row : uint32_t {
        ROW_REFLECTION_SCALED = 0,
        ROW_F0 = 1,
        ROW_REFRACTION = 2,
        ROW_INVERSE_INDEX = 3,
        ROW_INDEX = 4,
        ROW_REFLECTION = 5,
        ROW_SCALE = 6,
        kEnvironmentRows = 7,
    };

    static void registerCreator();
    // Reads "MapType", "Reflection", "Transform", "RGBS" (required) and "OldFresnel"; false when a
    // required key is missing.
    bool readOptions(const S_SHADER_ACCESSORY_RECORD* record);

    ~CEnvMapAccessory() override;
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    void applyTextures(CShader* shader) override;
    void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader* shader) override;

    bool hasTransform() const { return m_transformRows; }
    bool isOldFresnel() const { return m_oldFresnel; }
    const float* getWorldToEnvironment() const { return m_worldToEnv; }
    float* worldToEnvironment() { return m_worldToEnv; }
    uint32_t getFirstRow() const { return m_declaration.firstRow; }

protected:
    CEnvMapAccessory(bool waterDrop, bool transform) : m_waterDrop(waterDrop), m_transformRows(transform) {}
    uint32_t rowCount() const { return kEnvironmentRows + (m_waterDrop ? 2 : 0) + (m_transformRows ? 1 : 0); }

    S_PARAM_SET_DESC m_declaration{};
    S_ACCESSORY_TEXTURE m_env;
    int32_t m_mapType = 0;
    int32_t m_reflection = 0;
    bool m_transform = false;
    bool m_rgbScale = false;
    bool m_oldFresnel = false;
    bool m_waterDrop;
    bool m_transformRows;
    float m_worldToEnv[16] = {};
    float m_dropColours[8] = {};
};

class CTransformEnvMapAccessory final : public CEnvMapAccessory {
public:
    CTransformEnvMapAccessory() : CEnvMapAccessory(false, true) {}
};

class CPlainEnvMapAccessory final : public CEnvMapAccessory {
public:
    CPlainEnvMapAccessory() : CEnvMapAccessory(false, false) {}
};

class CWaterDropAccessory : public CEnvMapAccessory {
public:
    static void registerCreator();
    // Reads "Normal", "UseNormalTexCoord", "NormalMapEnvMask", "Mirror", "Compress" (required),
    // then the environment options.
    bool readWaterOptions(const S_SHADER_ACCESSORY_RECORD* record);
    CWaterDropAccessory() : CEnvMapAccessory(true, false) {}

    const float* getDropColours() const { return m_dropColours; }

protected:
    explicit CWaterDropAccessory(bool transform) : CEnvMapAccessory(true, transform) {}

    bool m_normal = false;
    bool m_useNormalTexCoord = false;
    bool m_normalMapEnvMask = false;
    int32_t m_mirror = 0;
    int32_t m_compress = 0;
};

class CTransformWaterDropAccessory final : public CWaterDropAccessory {
public:
    CTransformWaterDropAccessory() : CWaterDropAccessory(true) {}
};

class CEnvMapAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CEnvMapAccessoryCreator() : CShaderAccessoryCreator("EnvMap") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const override;
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD* record) const override;
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override;
};

class CWaterDropAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CWaterDropAccessoryCreator() : CShaderAccessoryCreator("WaterDrop") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const override;
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD* record) const override;
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override;
};

} // namespace vxgl
