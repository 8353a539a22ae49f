// The field's binding of its decal textures and terrain shader, given back after another screen
// borrowed the shaders.
#include "ambrix/field/AXFieldShaderBinding.h"

#include "ambrix/field/AXDecalSystem.h"
#include "vxgl/terrain/Terrain.h"

namespace ambrix {

int32_t AXFieldShaderBinding::rebind() {
    ++m_rebinds;
    int32_t bound = 0;
    if (m_decals != nullptr && m_decals->bindTextures())
        ++bound;
    if (m_terrain != nullptr && m_terrainShader != nullptr) {
        if (m_terrain->isCoverTerrain() != 0) {
            // Setting the same shader again only swaps its reference.
            static_cast<vxgl::CCoverTerrain*>(m_terrain)->setShader(m_terrainShader);
            ++bound;
        } else if (m_terrain->isBlendMapTerrain()) {
            auto* blend = static_cast<vxgl::CBlendMapTerrain*>(m_terrain);
            if (blend->getShader() == m_terrainShader || blend->setShader(m_terrainShader))
                ++bound;
        }
    }
    return bound;
}

} // namespace ambrix
