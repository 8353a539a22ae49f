// The framework field's side of drawing: its hand-over to a render manager, its frame step and
// the passes the render manager asks it to draw.
#include "ambrix/field/AXField.h"

#include <string>

#include "ambrix/camera/AXCamera.h"
#include "ambrix/field/AXDecalSystem.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/render/RenderManager.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/terrain/Terrain.h"
#include "vxgl/system/StandInLog.h"

namespace ambrix {

void AXField::attachToRenderManager(RenderManager* renderManager) {
    if (renderManager == nullptr)
        return;
    if (renderManager != m_renderManager)
        detachFromRenderManager();
    m_renderManager = renderManager;
    renderManager->setField(this);
    if (m_river.hasRiver())
        renderManager->setRiver(&m_river);
    if (const EnvData* environment = renderManager->getEnvironment())
        setEnvironment(environment);
    // A pattern set up before the hand-over falls along this manager's key light.
    if (m_patternMap.isEnabled())
        m_patternMap.setSource(reinterpret_cast<const float*>(&renderManager->getLightSet().getDirectional(0)),
                               m_patternMap.getTexture());
    for (AXFieldObject* object : m_stageObjects.getObjects())
        if (object != nullptr) {
            // Models loaded before the hand-over bind their materials to the manager's scene.
            if (object->m_loaded)
                object->bindToScene(renderManager->getScene());
            renderManager->addObject(object, 0);
        }
    // The map's environment maps (again, after another screen borrowed the shaders).
    if (m_loaded)
        bindEnvironmentTextures(renderManager);
}

void AXField::rebindRenderResources(RenderManager* renderManager) {
    if (renderManager == nullptr)
        return;
    // Attaching takes the manager's environment again; the tint goes back to the placed objects.
    attachToRenderManager(renderManager);
    setColor(m_color);
}

void AXField::detachFromRenderManager() {
    RenderManager* renderManager = m_renderManager;
    if (renderManager == nullptr)
        return;
    m_renderManager = nullptr;
    // The pattern no longer reads the manager's key light.
    m_patternMap.forgetLight();
    for (AXFieldObject* object : m_stageObjects.getObjects())
        renderManager->removeObject(object);
    if (renderManager->getField() == this)
        renderManager->setField(nullptr);
    if (renderManager->getRiver() == &m_river)
        renderManager->setRiver(nullptr);
}

namespace {

// The view the render manager draws with; null without one.
const vxgl::S_CAMERA* viewOf(const RenderManager* renderManager) {
    if (renderManager == nullptr)
        return nullptr;
    if (renderManager->cameraBlock != nullptr)
        return renderManager->cameraBlock;
    return renderManager->camera != nullptr ? &renderManager->camera->getCamera().getBlock() : nullptr;
}

} // namespace

void AXField::update(float dt) {
    if (!m_loaded || m_jobManager == nullptr)
        return;
    m_stageObjects.resetJobCursor();
    const std::unique_lock<std::mutex> stepping = m_stageObjects.lockForStep();
    m_jobManager->execute(dt);
}

// The field's own gust. The grass steps its gust itself, right before it takes the wind from it;
// the two draw from separate generators, so the workers' order changes neither.
bool AXField::animateGust(const Job::Arg& arg) {
    m_gust.updateFieldGust(arg.deltaTime);
    return false;
}

bool AXField::animateGrass(const Job::Arg& arg) {
    if (const vxgl::S_CAMERA* view = viewOf(m_renderManager))
        m_grass.update(arg.deltaTime, view, vxgl::getGraphicsDevice());
    return false;
}

bool AXField::animateRiver(const Job::Arg& arg) {
    m_river.animate(arg.deltaTime);
    return false;
}

bool AXField::animateSky(const Job::Arg& arg) {
    if (const vxgl::S_CAMERA* view = viewOf(m_renderManager)) {
        m_sky.updateCloudParticles(arg.deltaTime, view);
        m_sky.buildCloudParticles(view);
    }
    return false;
}

bool AXField::animateObject(const Job::Arg& arg) {
    m_stageObjects.animateObjects(arg.deltaTime);
    return false;
}

bool AXField::animateTerrain(const Job::Arg& arg) {
    m_patternMap.update(arg.deltaTime);
    // The colour passes draw what this finds in the camera's view; without a camera the list
    // keeps what it had.
    if (m_terrainEnabled && m_terrain != nullptr && m_displayList != nullptr)
        if (const vxgl::S_CAMERA* view = viewOf(m_renderManager))
            m_terrain->cull(m_displayList, *view, Matrix4::identity(), 0.0f);
    return false;
}

void AXField::moveObjects(const Vector3& offset) {
    m_stageObjects.moveObjects(offset);
    if (m_decals != nullptr)
        m_decals->setOffset(offset);
}

void AXField::onEnvironmentChanged(const EnvData*) {}

void AXField::setEnvironment(const EnvData* environment) {
    m_patternMap.copyParameters(environment);
    m_gust.applyEnvironmentGust(environment);
    m_grass.applyEnvironment(environment);
    m_sky.applyEnvironment(environment);
}

void AXField::prepareTerrain() {
    if (m_heightField != nullptr)
        vxgl::standInLog().add("field.prepareTerrain");
    preRenderTerrain(recordingContext());
}

void AXField::drawTerrain(vxgl::CDX11SynergisticGraphicsContext&) {
    if (m_heightField != nullptr)
        vxgl::standInLog().add("field.drawTerrain");
    renderTerrain(recordingContext());
}

void AXField::drawForwardTerrain(vxgl::CDX11SynergisticGraphicsContext&) {
    if (m_heightField != nullptr)
        vxgl::standInLog().add("field.renderForward");
    renderForward(recordingContext());
}

void AXField::drawGrass(vxgl::CDX11SynergisticGraphicsContext&) {
    vxgl::CDX11SynergisticGraphicsContext* context = vxgl::getGraphicsDevice();
    const bool drew = context != nullptr && m_grass.draw(*context);
    if (m_heightField != nullptr || drew)
        vxgl::standInLog().add(drew ? "field.drawGrass(drawn)" : "field.drawGrass");
}

void AXField::drawSky(vxgl::CDX11SynergisticGraphicsContext&, bool withStars) {
    vxgl::standInLog().add("field.drawSky");
    vxgl::CDX11SynergisticGraphicsContext* context = vxgl::getGraphicsDevice();
    if (context == nullptr || m_renderManager == nullptr)
        return;
    RenderManager& manager = *m_renderManager;
    m_sky.preRender(*context, manager.getScene(), viewOf(&manager), &manager.getFogState(), manager.sceneContext,
                    &manager.getLightSet(), m_rotationY, withStars);
}

void AXField::drawTerrainShadow(int32_t face) {
    if (m_heightField != nullptr)
        vxgl::standInLog().add("field.drawTerrainShadow(" + std::to_string(face) + ")");
    renderShadow(recordingContext());
}

int32_t AXField::drawOpaqueMap(vxgl::CDX11SynergisticGraphicsContext&) {
    // Placed objects handed to a render manager draw through its coordinators; a field drawn
    // without that hand-over draws the shown ones itself.
    int32_t drawn = 0;
    if (m_renderManager == nullptr)
        for (AXFieldObject* object : m_stageObjects.getObjects())
            if (object != nullptr && object->isDrawEnabled() && object->isVisible())
                ++drawn;
    vxgl::standInLog().add("field.drawOpaqueMap(" + std::to_string(drawn) + ")");
    return drawn;
}

} // namespace ambrix
