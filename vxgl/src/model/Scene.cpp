// Scene stand-in.
#include "vxgl/model/Scene.h"

#include "vxgl/system/StandInLog.h"

namespace vxgl {

void CSceneCoordinator::draw(const std::vector<const void*>& objects) {
    standInLog().add("coordinator(" + m_name + ").draw(" + std::to_string(objects.size()) + ")");
}

bool CScene::beginScene(CSceneCoordinator* coordinator, const void*) {
    standInLog().add("scene.beginScene(" + (coordinator != nullptr ? coordinator->getName() : std::string("none")) + ")");
    return m_beginResult;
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

} // namespace vxgl
