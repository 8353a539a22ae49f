// The framework field's environment container at work: its record handed to the renderer, its
// textures served by row and entry, and its ambient specular maps given to every physically based
// shader and taken back.
#include <unordered_set>

#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/env/EnvironmentApplication.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/AXPostEffectManager.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/shader/Shader.h"

namespace ambrix {

vxgl::CDX11TexContext* AXField::getEnvironmentSection(uint32_t section) const {
    const auto found = m_environmentTextures.find(section);
    return found != m_environmentTextures.end() ? found->second : nullptr;
}

vxgl::CDX11TexContext* AXField::getEnvironmentTexture(int32_t a, int32_t b) const {
    if (a < 0 || b < 0)
        return nullptr;
    // In 64 bits: a row far past any container is simply missing.
    const int64_t row = int64_t(kEnvTextureFirstSection) + int64_t(kEnvTexturesPerRow) * a;
    if (row > int64_t(UINT32_MAX) - kEnvTexturesPerRow)
        return nullptr;
    if (b < kEnvTexturesPerRow)
        if (vxgl::CDX11TexContext* texture = getEnvironmentSection(uint32_t(row + b)))
            return texture;
    return b != 0 ? getEnvironmentSection(uint32_t(row)) : nullptr;
}

void AXField::applyEnvironment(RenderManager* renderManager) {
    if (renderManager == nullptr)
        return;
    if (m_environment != nullptr) {
        ambrix::applyEnvironment(m_environment, renderManager);
        return;
    }
    if (AXPostEffectManager* postEffects = renderManager->getPostEffectOwner())
        postEffects->setEnvironment(nullptr);
}

std::vector<vxgl::CShader*> AXField::environmentShaders() const {
    std::vector<vxgl::CShader*> shaders;
    std::unordered_set<vxgl::CShader*> seen;
    const auto add = [&](vxgl::CResource* resource) {
        auto* shader = dynamic_cast<vxgl::CShader*>(resource);
        if (shader != nullptr && seen.insert(shader).second)
            shaders.push_back(shader);
    };
    std::vector<vxgl::CResource*> collected;
    collectTypedResources(collected);
    for (vxgl::CResource* resource : collected)
        add(resource);
    for (size_t i = 0; i < shaderTableEntries().size(); ++i)
        add(getResourceByIndex(i));
    if (m_mainSectionCount > kTerrainEnvironmentSections)
        add(m_terrainShader);
    return shaders;
}

namespace {

// The ambient maps of element 0 of the two sets (none for a missing set) and the parameter object.
void fieldBindEnvironmentMaps(vxgl::IPhysicallyBasedShader& shader, vxgl::CDX11TexContext* ambient,
                              vxgl::CDX11TexContext* multi, vxgl::CPhysicallyBasedShaderParameter* parameters) {
    const vxgl::S_TEXTURE_DATA* ambientMap = ambient != nullptr ? ambient->getEntry(0) : nullptr;
    const vxgl::S_TEXTURE_DATA* multiMap = multi != nullptr ? multi->getEntry(0) : nullptr;
    shader.setAmbientSpecularMapView(ambientMap, ambientMap != nullptr ? ambient : nullptr);
    shader.setMultiAmbientSpecularMapView(0, multiMap, multiMap != nullptr ? multi : nullptr,
                                          multiMap != nullptr ? 1.0f : 0.0f);
    // A manager without a parameter object yet leaves each shader the one it has.
    if (parameters != nullptr)
        shader.setParameterBlock(parameters);
}

} // namespace

void AXField::bindEnvironmentTextures(RenderManager* renderManager) {
    vxgl::CDX11TexContext* ambient = getEnvironmentSection(kEnvAmbientSection);
    vxgl::CDX11TexContext* multi = getEnvironmentSection(kEnvMultiAmbientSection);
    vxgl::CPhysicallyBasedShaderParameter* parameters =
        renderManager != nullptr ? renderManager->getLightingBlock() : nullptr;
    for (vxgl::CShader* shader : environmentShaders())
        if (auto* physicallyBased = dynamic_cast<vxgl::IPhysicallyBasedShader*>(shader))
            fieldBindEnvironmentMaps(*physicallyBased, ambient, multi, parameters);
    // The effect shader last, through its physically based side.
    if (auto* effect = dynamic_cast<vxgl::IPhysicallyBasedShader*>(findResourceByName(kEffectShaderName)))
        fieldBindEnvironmentMaps(*effect, ambient, multi, parameters);
    m_environmentBound = true;
}

void AXField::unbindEnvironmentTextures() {
    m_patternMap.unbindTexture();
    for (vxgl::CShader* shader : environmentShaders())
        if (auto* physicallyBased = dynamic_cast<vxgl::IPhysicallyBasedShader*>(shader)) {
            physicallyBased->setAmbientSpecularMapView(nullptr, nullptr);
            physicallyBased->setMultiAmbientSpecularMapView(0, nullptr, nullptr, 0.0f);
        }
    m_environmentBound = false;
}

void AXField::releaseEnvironmentContainer() {
    if (m_environmentBound)
        unbindEnvironmentTextures();
    for (auto& [section, texture] : m_environmentTextures)
        texture->release();
    m_environmentTextures.clear();
    if (m_environment != nullptr) {
        m_environment->release();
        m_environment = nullptr;
    }
}

} // namespace ambrix
