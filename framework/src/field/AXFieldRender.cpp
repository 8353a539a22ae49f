// The framework field's side of drawing: its hand-over to a render manager, its frame step and
// the passes the render manager asks it to draw.
#include "ambrix/field/AXField.h"

#include <string>

#include "ambrix/field/AXFieldObject.h"
#include "ambrix/render/RenderManager.h"
#include "vxgl/system/StandInLog.h"

namespace ambrix {

void AXField::attachToRenderManager(RenderManager* renderManager) {
    if (renderManager == nullptr || renderManager == m_renderManager)
        return;
    detachFromRenderManager();
    m_renderManager = renderManager;
    renderManager->setField(this);
    for (AXFieldObject* object : m_objects)
        if (object != nullptr)
            renderManager->addObject(object, 0);
}

void AXField::detachFromRenderManager() {
    RenderManager* renderManager = m_renderManager;
    if (renderManager == nullptr)
        return;
    m_renderManager = nullptr;
    for (AXFieldObject* object : m_objects)
        renderManager->removeObject(object);
    if (renderManager->getField() == this)
        renderManager->setField(nullptr);
}

void AXField::update(float dt) { m_patternMap.update(dt); }

void AXField::setEnvironment(const EnvData* environment) { m_patternMap.copyParameters(environment); }

void AXField::prepareTerrain() {
    if (m_heightField != nullptr)
        vxgl::standInLog().add("field.prepareTerrain");
}

void AXField::drawTerrain(vxgl::CDX11PassContext&) {
    if (m_heightField != nullptr)
        vxgl::standInLog().add("field.drawTerrain");
}

void AXField::drawGrass(vxgl::CDX11PassContext&) {
    if (m_heightField != nullptr)
        vxgl::standInLog().add("field.drawGrass");
}

void AXField::drawSky(vxgl::CDX11PassContext&) { vxgl::standInLog().add("field.drawSky"); }

void AXField::drawTerrainShadow(int32_t face) {
    if (m_heightField != nullptr)
        vxgl::standInLog().add("field.drawTerrainShadow(" + std::to_string(face) + ")");
}

int32_t AXField::drawOpaqueMap(vxgl::CDX11PassContext&) {
    // Placed objects handed to a render manager draw through its coordinators; a field drawn
    // without that hand-over draws the shown ones itself.
    int32_t drawn = 0;
    if (m_renderManager == nullptr)
        for (AXFieldObject* object : m_objects)
            if (object != nullptr && object->isDrawEnabled() && object->isVisible())
                ++drawn;
    vxgl::standInLog().add("field.drawOpaqueMap(" + std::to_string(drawn) + ")");
    return drawn;
}

} // namespace ambrix
