// The blend-map terrain shader of the terrain subsystem, as far as the framework's terrain shaders
// need it: the shader base with the terrain's extra parameter declarations and values kept at
// set-up, its four additions (58 to 61), its eleven parameter rows and its layer state: the layer
// mode and a state switch that applies one of two state tables the terrain installs. Until the
// terrain subsystem exists its begin, end, apply and set-up log themselves to the stand-in log.
#pragma once

#include <cstdint>

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderExtraDeclaration.h"
#include "vxgl/shader/TerrainRenderer.h"

namespace vxgl {

struct S_SHADER_STATE_TABLE;

class CBlendMapTerrainShader : public CShader, public ITerrainRenderer {
public:
    static constexpr uint32_t kMaxValues = 4;
    static constexpr uint32_t kRowCount = 11;

    // "scale" to "heightmapScale".
    static const S_PARAM_SET_DESC* getParameterDescription();

    bool begin() override;
    void end() override;
    void apply() override;
    bool prepareTextureSlots() override;

    virtual void slot58() {}
    virtual int32_t slot59() { return 0; }
    virtual int32_t slot60() { return 1; }
    virtual int32_t slot61(int32_t k) { return k != 0 ? 2 : 1; }

    void setLayerMode(int32_t mode) override { m_layerMode = mode; }
    // In the blended layer mode: blended turns the alpha test and blending of target 0 on and depth
    // writes off and sets the state switch to 0; not blended does the opposite and sets it to 1.
    // Each state is recorded only when the context's cache differs. Other modes change nothing.
    bool applyLayerState(CDX11SynergisticGraphicsContext* context, const void* layer, bool blended) override;
    int32_t getLayerMode() const { return m_layerMode; }
    // Moving the switch from 0 to 1 applies the first state table through the state manager, from
    // 1 to 0 the second; the same value again applies nothing. The value is kept in every case.
    void setStateSwitch(uint8_t value);
    uint8_t getStateSwitch() const { return m_stateSwitch; }
    // The two state tables (either may be null: nothing is applied for it); not owned.
    void setLayerStateTables(const S_SHADER_STATE_TABLE* first, const S_SHADER_STATE_TABLE* second) {
        m_stateTables[0] = first;
        m_stateTables[1] = second;
    }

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
    int32_t m_layerMode = kNoLayerMode;
    uint8_t m_stateSwitch = 0;
    const S_SHADER_STATE_TABLE* m_stateTables[2] = {};
};

} // namespace vxgl
