// Stand-in of the terrain subsystem's blend-map shader.
#include "vxgl/shader/BlendMapTerrainShader.h"

#include <algorithm>

#include "vxgl/system/StandInLog.h"

namespace vxgl {

namespace {

bool g_blendMapPrepareResult = true;

} // namespace

void CBlendMapTerrainShader::setPrepareResult(bool result) {
    g_blendMapPrepareResult = result;
}

bool CBlendMapTerrainShader::begin() {
    standInLog().add("terrain.begin");
    return CShader::begin();
}

void CBlendMapTerrainShader::end() {
    standInLog().add("terrain.end");
    CShader::end();
}

void CBlendMapTerrainShader::apply() {
    standInLog().add("terrain.apply");
    CShader::apply();
}

bool CBlendMapTerrainShader::prepareTextureSlots() {
    standInLog().add("terrain.prepareTextureSlots");
    return g_blendMapPrepareResult && CShader::prepareTextureSlots();
}

bool CBlendMapTerrainShader::setupTerrain(CDX11SynergisticGraphicsContext* context,
                                          IMemoryAllocator* allocator, CShaderFile* file,
                                          const S_SHADER_EXTRA_DECL* extra, uint32_t valueCount,
                                          const uint32_t* values, CStageProgramBinding** const* bindings,
                                          void* parameterSetMemory) {
    standInLog().add("terrain.setup");
    m_extra = extra;
    m_valueCount = std::min(valueCount, kMaxValues);
    std::copy(values, values + m_valueCount, m_values);
    return setup(context, allocator, file, nullptr, nullptr, 0, nullptr, bindings, parameterSetMemory,
                 nullptr);
}

} // namespace vxgl
