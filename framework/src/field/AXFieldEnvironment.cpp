// The framework field's environment container at work: its record handed to the renderer, its
// textures served by row and entry, and its ambient specular maps given to every physically based
// shader and taken back.
#include <unordered_set>

#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/env/EnvironmentApplication.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/AXPostEffectManager.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/resource/TypedLoaders.h"
#include "vxgl/collision/HeightField.h"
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

namespace {

// The shaders the shader manager holds: first those collectTypedResources gathers, then the rest
// of its list; each once, in that order, after the ones already in shaders.
void fieldAddManagerShaders(std::vector<vxgl::CShader*>& shaders, std::unordered_set<vxgl::CShader*>& seen,
                            bool (*wanted)(vxgl::CShader&)) {
    const auto add = [&](vxgl::CResource* resource) {
        auto* shader = dynamic_cast<vxgl::CShader*>(resource);
        if (shader != nullptr && (wanted == nullptr || wanted(*shader)) && seen.insert(shader).second)
            shaders.push_back(shader);
    };
    std::vector<vxgl::CResource*> collected;
    collectTypedResources(collected);
    for (vxgl::CResource* resource : collected)
        add(resource);
    for (size_t i = 0; i < shaderTableEntries().size(); ++i)
        add(getResourceByIndex(i));
}

bool fieldSamplesPattern(vxgl::CShader& shader) {
    return shader.findAccessory(AXField::kPatternAccessoryName) != nullptr;
}

} // namespace

std::vector<vxgl::CShader*> AXField::environmentShaders() const {
    std::vector<vxgl::CShader*> shaders;
    std::unordered_set<vxgl::CShader*> seen;
    fieldAddManagerShaders(shaders, seen, nullptr);
    if (m_mainSectionCount > kTerrainEnvironmentSections)
        if (auto* terrainShader = dynamic_cast<vxgl::CShader*>(m_terrainShader); terrainShader != nullptr &&
                                                                                  seen.insert(terrainShader).second)
            shaders.push_back(terrainShader);
    return shaders;
}

void AXField::bindEnvironmentTextures(RenderManager* renderManager) {
    vxgl::CDX11TexContext* ambient = getEnvironmentSection(kEnvAmbientSection);
    vxgl::CDX11TexContext* multi = getEnvironmentSection(kEnvMultiAmbientSection);
    vxgl::CPhysicallyBasedShaderParameter* parameters =
        renderManager != nullptr ? renderManager->getLightingBlock() : nullptr;
    for (vxgl::CShader* shader : environmentShaders())
        bindPhysicallyBasedEnvironment(shader, ambient, multi, parameters);
    // The effect shader last, through its physically based side.
    bindPhysicallyBasedEnvironment(findResourceByName(kEffectShaderName), ambient, multi, parameters);
    // Shaders made while the map is loaded take the same.
    setPhysicallyBasedShaderDefaults(ambient, multi, parameters);
    m_environmentBound = true;
}

void AXField::unbindEnvironmentTextures() {
    m_patternMap.unbindTexture();
    for (vxgl::CShader* shader : environmentShaders())
        if (auto* physicallyBased = dynamic_cast<vxgl::IPhysicallyBasedShader*>(shader)) {
            physicallyBased->setAmbientSpecularMapView(nullptr, nullptr);
            physicallyBased->setMultiAmbientSpecularMapView(0, nullptr, nullptr, 0.0f);
        }
    clearPhysicallyBasedShaderDefaults();
    m_environmentBound = false;
}

std::vector<vxgl::CShader*> AXField::patternShaders() const {
    std::vector<vxgl::CShader*> shaders;
    std::unordered_set<vxgl::CShader*> seen;
    if (auto* terrainShader = dynamic_cast<vxgl::CShader*>(m_terrainShader)) {
        shaders.push_back(terrainShader);
        seen.insert(terrainShader);
    }
    fieldAddManagerShaders(shaders, seen, &fieldSamplesPattern);
    return shaders;
}

void AXField::setUpPatternProjector() {
    vxgl::CResource* pattern = getEnvironmentSection(kEnvPatternSection);
    if (pattern == nullptr) {
        if (m_whiteTexture != nullptr) {
            m_whiteTexture->release();
            m_whiteTexture = nullptr;
        }
        m_whiteTexture = getTexture(kWhiteTexturePath, nullptr);
        if (m_whiteTexture != nullptr) {
            m_whiteTexture->waitUntilSettled();
            pattern = m_whiteTexture->getResource();
        }
    }
    if (pattern == nullptr)
        return;
    // The projector reads the light entry every frame: it follows the environment's key light.
    const float* light = nullptr;
    if (m_renderManager != nullptr)
        light = reinterpret_cast<const float*>(&m_renderManager->getLightSet().getDirectional(0));
    m_patternMap.setSource(light, pattern);
    for (vxgl::CShader* shader : patternShaders())
        m_patternMap.addShader(shader);
    if (m_heightField != nullptr)
        m_patternMap.setProjection(0.0f, 0.0f, m_heightField->getWidth(), m_heightField->getDepth());
    else
        m_patternMap.setProjection(kDefaultPatternArea[0], kDefaultPatternArea[1], kDefaultPatternArea[2],
                                   kDefaultPatternArea[3]);
    m_patternMap.setDirection(Vector4(0.0f, 0.0f, 0.0f, 1.0f), kPatternDistance);
}

void AXField::releasePatternProjector() {
    // The shaders keep no texture that is about to go.
    if (m_patternMap.isEnabled())
        m_patternMap.unbindTexture();
    m_patternMap.reset();
    if (m_whiteTexture != nullptr) {
        m_whiteTexture->release();
        m_whiteTexture = nullptr;
    }
}

void AXField::releaseEnvironmentContainer() {
    if (m_environmentBound)
        unbindEnvironmentTextures();
    releasePatternProjector();
    for (auto& [section, texture] : m_environmentTextures)
        texture->release();
    m_environmentTextures.clear();
    if (m_environment != nullptr) {
        // The manager no longer works on the record of a map that is gone.
        if (m_renderManager != nullptr && m_renderManager->getEnvironmentResource() == m_environment)
            m_renderManager->setEnvironmentResource(nullptr);
        m_environment->release();
        m_environment = nullptr;
    }
}

} // namespace ambrix
