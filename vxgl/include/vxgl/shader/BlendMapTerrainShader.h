// The blend-map terrain shader of the terrain subsystem, as far as the framework's terrain shader
// needs it: the shader base with the terrain's extra parameter declarations and values kept at
// set-up and its four additions (58 to 61). Until the terrain subsystem exists its overrides log
// themselves to the stand-in log and run the base.
#pragma once

#include <cstdint>

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderExtraDeclaration.h"

namespace vxgl {

class CBlendMapTerrainShader : public CShader {
public:
    static constexpr uint32_t kMaxValues = 4;

    bool begin() override;
    void end() override;
    void apply() override;
    bool prepareTextureSlots() override;

    virtual void slot58() {}
    virtual int32_t slot59() { return 0; }
    virtual int32_t slot60() { return 1; }
    virtual int32_t slot61(bool flag) { return flag ? 2 : 1; }

    // Keeps the declarations and values, then the base set-up.
    bool setupTerrain(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator,
                      CShaderFile* file, const S_SHADER_EXTRA_DECL* extra, uint32_t valueCount,
                      const uint32_t* values, CStageProgramBinding** const* bindings,
                      void* parameterSetMemory);
    uint32_t getValueCount() const { return m_valueCount; }
    const uint32_t* getValues() const { return m_values; }
    const S_SHADER_EXTRA_DECL* getExtraDeclaration() const { return m_extra; }

    // The answer of prepareTextureSlots (tests).
    static void setPrepareResult(bool result);

private:
    const S_SHADER_EXTRA_DECL* m_extra = nullptr;
    uint32_t m_valueCount = 0;
    uint32_t m_values[kMaxValues] = {};
};

} // namespace vxgl
