// The emissive map accessory ("EmiMap"): makes a material's emissive strength pulse over time.
// From a frequency, a start phase and a range it computes before each draw the emissive scale the
// pixel program multiplies with.
#pragma once

#include <cstdint>

#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class CEmissiveMapAccessory final : public CShaderAccessory {
public:
    enum Row : uint32_t { ROW_SCALE = 0, ROW_FREQUENCY = 1, ROW_RANGE = 2, ROW_START = 3, ROW_GLOBAL_SCALE = 4 };

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    void applyTextures(CShader* shader) override;

    // The pulse at a phase in cycles: the range's second end at phase 0, its first at 0.5.
    static float pulse(float phase, float first, float second);

    uint32_t getFirstRow() const { return m_declaration.firstRow; }

private:
    S_PARAM_SET_DESC m_declaration{};
};

class CEmissiveMapAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CEmissiveMapAccessoryCreator() : CShaderAccessoryCreator("EmiMap") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 5; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CEmissiveMapAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

void registerEmissiveMapAccessoryCreator();

} // namespace vxgl
