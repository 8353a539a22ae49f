// Albedo retouch ("AlbedoRetouch"): falloff scales and offsets, a shadow colour limit, rim and
// specular light colours, a specular power, a reflection fade and the directions of three lights
// (toon, rim, specular), all from one process-wide parameter that the environment and the render
// manager update. Every accessory copies it into its rows before each apply and turns the light
// directions into world space with the current camera.
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

struct S_ALBEDO_LIGHT {
    // The first three components are used.
    Vector4 direction;
    float azimuth;
    float elevation;
};

class CAlbedoRetouchParameter final : public CResource {
public:
    // The nineteen floats from the falloff scale to the reflection fade, as the environment's
    // albedo retouch record lists them.
    struct S_BLOCK {
        float falloffScale[4];
        float falloffScaledOffset[4];
        float shadowColorLimit[3];
        float rimLightColor[3];
        float specularLightColor[3];
        float specularPower;
        float reflectionFade;
    };
    static_assert(sizeof(S_BLOCK) == 19 * 4);
    enum Light : int32_t { LIGHT_TOON = 0, LIGHT_RIM = 1, LIGHT_SPECULAR = 2 };

    static CAlbedoRetouchParameter* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    S_BLOCK& block() { return m_block; }
    const S_BLOCK& block() const { return m_block; }
    // The constructor's block values.
    void resetDefaults();
    // A light's angles (degrees); its direction is rebuilt from them.
    void setLightAngles(Light light, float azimuth, float elevation);
    void setFollowsMainLight(Light light, int32_t follows);
    // The main light's direction, stored normalised (a zero direction as given); its angles follow
    // from it.
    void setMainLightDirection(const Vector4& direction);

    const S_ALBEDO_LIGHT& getLight(Light light) const { return m_lights[light]; }
    const S_ALBEDO_LIGHT& getMainLight() const { return m_main; }
    int32_t getFollowsMainLight(Light light) const { return m_follows[light]; }

private:
    CAlbedoRetouchParameter();

    IMemoryAllocator* m_allocator = nullptr;
    S_BLOCK m_block{};
    S_ALBEDO_LIGHT m_lights[3]{};
    S_ALBEDO_LIGHT m_main{};
    int32_t m_follows[3] = {};
};

class CAlbedoRetouchAccessory final : public CShaderAccessory {
public:
    static constexpr uint32_t kUsageRetouch = 6;
    enum Row : uint32_t { ROW_PARAMETERS = 0, ROW_LIGHT_DIRECTIONS = 1 };

    static void setGlobalParameter(CAlbedoRetouchParameter* parameter);
    static CAlbedoRetouchParameter* getGlobalParameter();
    static void registerCreator();
    static void readOptions(CAlbedoRetouchAccessory* accessory, const S_SHADER_ACCESSORY_RECORD* record);
    // One light's element of "alrLtDir": a following light turns with the main light's angles, any
    // other is taken from view into world space by matrix; the result is negated and normalised.
    static void computeLightDirection(float out[3], int32_t follows, const S_ALBEDO_LIGHT& light,
                                      const S_ALBEDO_LIGHT& mainLight, const Matrix4& matrix);
    // The five "alrPrms" elements of a parameter, in the programs' component order.
    static void packParameters(const CAlbedoRetouchParameter& parameter, float out[5][4]);

    CAlbedoRetouchAccessory();
    ~CAlbedoRetouchAccessory() override;
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    void applyTextures(CShader* shader) override;
    void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader* shader) override;

    int32_t getOverpaintType() const { return m_overpaintType; }
    CAlbedoRetouchParameter* getParameter() const { return m_parameter; }
    const float* getLightDirections() const { return &m_lightDirections[0][0]; }

private:
    CAlbedoRetouchParameter* m_parameter = nullptr;
    S_PARAM_SET_DESC m_declaration{};
    int32_t m_overpaintType = 0;
    alignas(16) float m_parameters[5][4] = {};
    float m_lightDirections[3][3];
    S_ACCESSORY_TEXTURE m_texture;
};

class CAlbedoRetouchAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CAlbedoRetouchAccessoryCreator() : CShaderAccessoryCreator("AlbedoRetouch") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 2; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CAlbedoRetouchAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override;
};

} // namespace vxgl
