// Scene stand-in.
#include "vxgl/model/Scene.h"

#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/system/StandInLog.h"

namespace vxgl {

void CSceneCoordinator::draw(const std::vector<const void*>& objects) {
    standInLog().add("coordinator(" + m_name + ").draw(" + std::to_string(objects.size()) + ")");
}

CScene::~CScene() {
    CShaderStateManager* manager = CShaderStateManager::getInstance();
    if (manager != nullptr && manager->getStateTable() == &m_stateTable)
        manager->setStateTable(nullptr);
}

bool CScene::beginScene(CSceneCoordinator* coordinator, const void*) {
    standInLog().add("scene.beginScene(" + (coordinator != nullptr ? coordinator->getName() : std::string("none")) + ")");
    if (!m_beginResult)
        return false;
    if (CShaderStateManager* manager = CShaderStateManager::getInstance()) {
        manager->setSceneSwitches();
        if (m_usesOcclusion)
            manager->setStateTableWithOcclusion(&m_stateTable);
        else
            manager->setStateTable(&m_stateTable);
    }
    return true;
}

bool CScene::bindMaterials(CModelObject*, bool perInstance) {
    standInLog().add(perInstance ? "scene.bindMaterials(instance)" : "scene.bindMaterials");
    return true;
}

void CScene::endScene() { standInLog().add("scene.endScene"); }

bool CScene::setCurrentShader(const void* shader) {
    standInLog().add(shader != nullptr ? "scene.setCurrentShader" : "scene.endCurrentShader");
    const bool hadShader = m_currentShader != nullptr;
    m_currentShader = shader;
    return hadShader;
}

namespace {

int32_t sceneContextKept(int32_t count, int32_t capacity) {
    return count < 0 ? 0 : (count < capacity ? count : capacity);
}

} // namespace

CSceneContext::CSceneContext(bool ambientSlot, int32_t directionalCapacity, int32_t pointCapacity,
                             int32_t hemisphereCapacity)
    : m_hasAmbient(ambientSlot),
      m_directionalCapacity(directionalCapacity < 0 ? 0 : directionalCapacity),
      m_pointCapacity(pointCapacity < 0 ? 0 : pointCapacity),
      m_hemisphereCapacity(hemisphereCapacity < 0 ? 0 : hemisphereCapacity) {}

void CSceneContext::setAmbientColor(const Vector4& color) {
    if (m_hasAmbient)
        m_ambient = color;
    standInLog().add("sceneContext.setAmbientColor");
}

void CSceneContext::setDirectionalLights(int32_t count, const DirectionalRecord* records) {
    const int32_t kept = records != nullptr ? sceneContextKept(count, m_directionalCapacity) : 0;
    m_directional.assign(records, records + kept);
    standInLog().add("sceneContext.setDirectionalLights(" + std::to_string(kept) + ")");
}

void CSceneContext::setPointLights(int32_t count, const PointRecord* records) {
    const int32_t kept = records != nullptr ? sceneContextKept(count, m_pointCapacity) : 0;
    m_point.assign(records, records + kept);
    standInLog().add("sceneContext.setPointLights(" + std::to_string(kept) + ")");
}

int32_t CSceneContext::setHemisphereLightCount(int32_t count) {
    m_hemisphereCount = sceneContextKept(count, m_hemisphereCapacity);
    return m_hemisphereCount;
}

void CSceneContext::setHemisphereLights(int32_t count, const HemisphereRecord* records) {
    const int32_t kept = records != nullptr ? sceneContextKept(count, m_hemisphereCapacity) : 0;
    m_hemisphere.assign(records, records + kept);
    standInLog().add("sceneContext.setHemisphereLights(" + std::to_string(kept) + ")");
}

} // namespace vxgl
