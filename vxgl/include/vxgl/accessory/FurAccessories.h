// The fur accessories only carry settings that the fur shaders look up by name:
// - "Dir" (`CFurDirectionMapAccessory`): option "Type" 2 turns the fur-direction pass on,
//   "DrawBase" above 0 draws a base pass before the shells; both options are required;
// - "BlendColor" (`CFurEnableBlendColorAccessory`): the shell end colours are multiplied by the
//   state manager's current colour.
// Neither declares rows. Their registration functions are not part of the start-up table.
#pragma once

#include <cstdint>

#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"

namespace vxgl {

class CFurDirectionMapAccessory final : public CShaderAccessory {
public:
    static void registerCreator();
    CFurDirectionMapAccessory(bool directionPass, bool drawBase)
        : m_directionPassEnabled(directionPass), m_drawBase(drawBase) {}

    bool isDirectionPassEnabled() const { return m_directionPassEnabled; }
    bool getDrawBase() const { return m_drawBase; }

private:
    bool m_directionPassEnabled;
    bool m_drawBase;
};

class CFurDirectionMapAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CFurDirectionMapAccessoryCreator() : CShaderAccessoryCreator("Dir") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 0; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CFurDirectionMapAccessory);
    }
    // Null when "Type" or "DrawBase" is missing.
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override;
};

class CFurEnableBlendColorAccessory final : public CShaderAccessory {
public:
    static void registerCreator();
};

class CFurEnableBlendColorAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CFurEnableBlendColorAccessoryCreator() : CShaderAccessoryCreator("BlendColor") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 0; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CFurEnableBlendColorAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

} // namespace vxgl
