// The light probe accessory ("LightProbe"): spherical-harmonics lighting of a light probe for a
// material — nine RGB coefficients in the accessory's own storage bound to the shader, an ambient
// factor and a switch that makes the probe light ignore the albedo. Zero until set.
#pragma once

#include <cstdint>

#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class CLightProbeAccessory final : public CShaderAccessory {
public:
    static constexpr uint32_t kCoefficients = 27;
    enum Row : uint32_t { ROW_COEFFICIENTS = 0, ROW_AMBIENT = 1, ROW_IGNORE_ALBEDO = 2 };

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;

    // Copies the 27 floats; the coefficient row becomes dirty over all nine elements.
    void setCoefficients(CShader* shader, const float values[kCoefficients]);
    void setAmbient(CShader* shader, float value);
    // The probe light ignores the albedo when use is false.
    void setUseAlbedo(CShader* shader, bool use);

    const float* getCoefficients() const { return m_coefficients; }
    float getAmbient() const { return m_ambient; }
    int32_t getIgnoreAlbedo() const { return m_ignoreAlbedo; }
    uint32_t getFirstRow() const { return m_declaration.firstRow; }

private:
    S_PARAM_SET_DESC m_declaration{};
    float m_coefficients[kCoefficients] = {};
    float m_ambient = 0.0f;
    int32_t m_ignoreAlbedo = 0;
};

class CLightProbeAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CLightProbeAccessoryCreator() : CShaderAccessoryCreator("LightProbe") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 3; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override { return sizeof(CLightProbeAccessory); }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

void registerLightProbeAccessoryCreator();

} // namespace vxgl
