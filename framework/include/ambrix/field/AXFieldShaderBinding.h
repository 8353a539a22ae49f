// What the field lent to shaders that other screens may take over for a while (the costume
// preview draws its own scene with the same shaders): the decal textures of the decal shader and
// the terrain's shader. rebind gives them back.
#pragma once

#include <cstdint>

namespace vxgl {
class CBlendMapTerrainShader;
class CTerrain;
} // namespace vxgl

namespace ambrix {

class AXDecalSystem;

class AXFieldShaderBinding {
public:
    // The field's decal system (null without decals); not owned.
    void setDecals(AXDecalSystem* decals) { m_decals = decals; }
    AXDecalSystem* getDecals() const { return m_decals; }
    // The field's terrain and the shader the field gave it. Not owned.
    void setTerrain(vxgl::CTerrain* terrain, vxgl::CBlendMapTerrainShader* shader) {
        m_terrain = terrain;
        m_terrainShader = shader;
    }
    vxgl::CTerrain* getTerrain() const { return m_terrain; }
    void clear() {
        m_decals = nullptr;
        m_terrain = nullptr;
        m_terrainShader = nullptr;
    }
    bool isEmpty() const { return m_decals == nullptr && m_terrain == nullptr; }

    // Gives the decal textures back to the decal shader and the terrain the shader the field gave
    // it (its texture sets reach that shader with every draw). Answers how many of the two
    // (decals, terrain) were bound again.
    int32_t rebind();
    // How often rebind ran since the field loaded.
    uint32_t getRebindCount() const { return m_rebinds; }

private:
    AXDecalSystem* m_decals = nullptr;
    vxgl::CTerrain* m_terrain = nullptr;
    vxgl::CBlendMapTerrainShader* m_terrainShader = nullptr;
    uint32_t m_rebinds = 0;
};

} // namespace ambrix
