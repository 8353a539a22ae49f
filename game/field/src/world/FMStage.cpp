// The field stage's scene: loading and releasing a map's render manager, framework field and
// collision scene, and the stage's frame jobs.
#include "field/world/FMStage.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ambrix/core/Framework.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/field/AXField.h"
#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/resource/ContainerFiles.h"
#include "ambrix/model/MotionController.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/field/AXFieldObject.h"
#include "core/gamemode/FrameDevice.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataMapControlXml.h"
#include "field/fade/FMStageFades.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/system/Log.h"

namespace {

bool stageQuitRequested() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

// Collision groups of the field's two collision meshes.
constexpr uint64_t kFieldMeshGroups[2] = {2, 4};

} // namespace

FMStage::FMStage()
    : m_environment(std::make_unique<ambrix::EnvData>()), m_fades(std::make_unique<FMStageFades>(*this)) {}

FMStage::~FMStage() { release(); }

bool FMStage::loadFieldById(int32_t mapId) {
    if (mapId < 0 || mapId >= FMDataInformation::kMapCount)
        return false;
    m_mapId = mapId;
    // The map's scene files sit in the folder its information record names.
    const FMDataInformation* information = FMDataInformation::getInstance();
    const FMMapRecord* record = information != nullptr ? information->getMapInfo(mapId) : nullptr;
    return loadField(record != nullptr && !record->name.empty() ? record->name.c_str() : getFieldMapTag(mapId));
}

void FMStage::CollisionSceneDeleter::operator()(ambrix::AXCollisionScene* scene) const {
    ambrix::AXCollisionScene::destroy(scene);
}

bool FMStage::loadField(const char* tag) {
    m_renderManager = std::make_unique<ambrix::RenderManager>();
    m_renderManager->setEventRole(ambrix::RenderManager::EventRole::Field);
    renderManager = m_renderManager.get();
    m_modelDistanceLimit = m_mapId == kDistanceLimitedMap ? kMapModelDistanceLimit : 0.0f;
    // A scene set on the stage (tests) is the one the manager draws; otherwise characters register
    // in the manager's own.
    m_renderManager->scene = scene;
    m_renderManager->initialize(m_viewCamera, ambrix::RenderManager::kObjectCapacity);
    // Characters that look toward the camera look toward the field's view.
    ambrix::MotionController::setLookCamera(m_viewCamera);
    m_sceneFromManager = scene == nullptr;
    if (m_sceneFromManager)
        scene = m_renderManager->getScene();
    m_renderManager->setPostEffectOwner(m_postEffectOwner);
    m_renderManager->setMaxObjectDistance(m_modelDistanceLimit);
    // The application's layouts of the 3D list (an event's background pictures) are drawn into
    // the scene by the manager's frame.
    m_renderManager->setLayoutSystem(ambrix::AXLayoutSystem::findInstance());

    m_ownedCollisionScene.reset(ambrix::AXCollisionScene::create());
    if (m_ownedCollisionScene == nullptr)
        return false;
    // Without the collision engine the scene stays without a broad phase and its step does
    // nothing; the map still loads.
    m_ownedCollisionScene->initialize();
    m_ownedCollisionScene->setCellSize(kCollisionCellSize);
    collisionScene = m_ownedCollisionScene.get();
    if (stageQuitRequested())
        return false;

    // The framework field's scene; a map without scene files keeps an empty field. Its placed
    // objects get their collision bodies in the stage's scene. The field is handed to the render
    // manager first: its load applies the map's environment to the manager (a map without one
    // keeps the stage's block, the sky then blends nothing) and lets the pattern follow the
    // manager's key light.
    m_ownedField = std::make_unique<ambrix::AXField>();
    m_field = m_ownedField.get();
    m_renderManager->environment = m_environment.get();
    m_field->attachToRenderManager(m_renderManager.get());
    m_field->load(tag, collisionScene);
    if (stageQuitRequested())
        return false;

    // The field's ground: its terrain in group 1, its two collision meshes in groups 2 and 4
    // (each keeps the collision container read from it in its data resource).
    if (m_field->getHeightField() != nullptr)
        collisionScene->createTerrainBody(m_field->getHeightField());
    for (uint32_t slot = 0; slot < std::size(kFieldMeshGroups); ++slot) {
        const std::vector<uint8_t>& mesh = m_field->getCollisionMesh(slot);
        // Added as active floor bodies (mask 263; the scene's broad phase holds 128 objects) rather than loaded inactive with mask 7: nothing
        // in the stage activates them later, and characters would fall through the floor.
        if (!mesh.empty())
            collisionScene->addCollisionMesh(mesh.data(), mesh.size(), kFieldMeshGroups[slot],
                                             m_field->getCollisionMeshResource(slot));
    }
    if (stageQuitRequested())
        return false;
    sortPlacedObjects();

    storeAperture();
    storeDirectionalLights();
    applyTimeOfDayLights();
    applyRenderValues();
    return true;
}

bool FMStage::renderScene(vxgl::CDX11SynergisticGraphicsContext& context) {
    if (m_renderManager == nullptr)
        return false;
    m_renderManager->render(context);
    return true;
}

void FMStage::applyRenderValues() {
    if (renderManager == nullptr)
        return;
    ambrix::RenderManager& manager = *renderManager;
    manager.setSemiTransOrderMode(uint32_t(render.semiTransOrderMode));
    manager.setFieldSemiTransWriteDepth(render.semiTransWriteDepth);
    if (render.shadowDistance > 0.0f) {
        manager.setShadowDistance(render.shadowDistance);
        // The terrain fades its shadows out over the last 3 m before the shadow distance.
        if (m_field != nullptr) {
            m_field->setBeginFadeShadow(render.beginFadeShadow);
            m_field->setEndFadeShadow(render.endFadeShadow);
        }
    }
    manager.setDiffuseScales(render.terrainDiffuseScaler, render.objectDiffuseScaler);
    manager.setLightDirections(render.charaLightDir, render.rimLightDir);
    manager.setBillboardScale(render.bbScale);
    manager.setMaxObjectDistance(m_modelDistanceLimit);
    if (render.clipChanged)
        manager.setClip(render.nearClip, render.farClip);
    if (render.ssaoChanged)
        manager.setAmbientOcclusion(render.ssaoEnabled, render.ssaoParams);
}

ambrix::AXResourceEnv* FMStage::getEnvironmentResource() const {
    return m_field != nullptr ? m_field->getEnvironment() : nullptr;
}

void FMStage::releaseEnvironment() {
    ambrix::AXResourceEnv* environment = getEnvironmentResource();
    if (environment != nullptr && renderManager != nullptr && renderManager->getEnvironmentResource() == environment) {
        renderManager->setEnvironmentResource(nullptr);
        renderManager->environment = m_environment.get();
    }
}

void FMStage::sortPlacedObjects() {
    m_fades->clear();
    for (std::vector<ambrix::AXFieldObject*>& list : m_lightObjectLists)
        list.clear();
    for (std::vector<Vector3>& group : objectGroups)
        group.clear();
    if (m_field == nullptr)
        return;
    for (ambrix::AXFieldObject* object : m_field->getObjects())
        m_fades->addObject(object, object->isFadeTarget(), object->getKind());
    // Objects the rail camera hides or shows, by the map-control groups of this map.
    const auto collect = [this](const std::vector<FMMapPartPair>* parts, std::vector<ambrix::AXFieldObject*>& out) {
        if (parts == nullptr)
            return;
        for (const FMMapPartPair& part : *parts)
            if (const std::vector<ambrix::AXFieldObject*>* group = m_field->findObjectGroup(part.mainID, part.subID))
                out.insert(out.end(), group->begin(), group->end());
    };
    collect(getRailCameraHiddenParts(m_mapId), m_fades->railHiddenObjects);
    collect(getRailCameraShownParts(m_mapId), m_fades->railShownObjects);
    // The clustered lights' target objects "xCS0_" to "xCS4_", and where they stand.
    for (int32_t k = 0; k < kObjectGroups; ++k) {
        char pattern[16];
        std::snprintf(pattern, sizeof pattern, "xCS%d_*", int(k));
        m_field->findObjects(pattern, m_lightObjectLists[size_t(k)]);
        for (ambrix::AXFieldObject* object : m_lightObjectLists[size_t(k)])
            objectGroups[size_t(k)].push_back(object->getLayers().layers[0].translation);
    }
}

void FMStage::release() {
    // The map's placed lights leave with it.
    if (m_field != nullptr)
        ambrix::clearFieldLights();
    m_fades->clear();
    for (std::vector<ambrix::AXFieldObject*>& list : m_lightObjectLists)
        list.clear();
    releaseEnvironment();
    // The post effects let go of the field camera and this light set in the world's finalize,
    // just before this release: the stage only knows the framework's manager, not the field's.
    for (std::vector<Vector3>& group : objectGroups)
        group.clear();
    if (m_ownedCollisionScene != nullptr && collisionScene == m_ownedCollisionScene.get())
        collisionScene = nullptr;
    m_ownedCollisionScene.reset();
    if (renderManager == m_renderManager.get())
        renderManager = nullptr;
    if (m_renderManager != nullptr)
        ambrix::MotionController::setLookCamera(nullptr);
    if (m_sceneFromManager)
        scene = nullptr;
    m_sceneFromManager = false;
    m_renderManager.reset();
    if (m_ownedField != nullptr && m_field == m_ownedField.get())
        m_field = nullptr;
    m_ownedField.reset();
    m_modelDistanceLimit = 0.0f;
    fieldColor = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
    fieldColorCurve.clear();
    // The departing map's non-resident effect packages are unloaded by the world's map load,
    // after the field effects that still read them are released, rather than here.
}

bool FMStage::animatePhysics(float) { return collisionScene != nullptr && collisionScene->step(); }

void FMStage::preAnimate() {
    // The frame starts with nothing awake that the activation job can wake again: the moving
    // bodies and the bodies of the scene's grid. The bodies outside the grid (the terrain, the
    // navigation data's walls) are made awake and nothing could wake them once put to sleep, so
    // they stay as they are; asleep they left the broad phase after the first frame, and the
    // player walked through the map's walls.
    if (collisionScene != nullptr) {
        SpinLockGuard guard(&collisionScene->getLock());
        for (ambrix::AXCollisionBody* body : collisionScene->getGridBodies())
            body->deactivate();
        for (ambrix::AXCollisionBody* body : collisionScene->getMovingBodies())
            body->deactivate();
    }
    m_flexibleCounter.store(0, std::memory_order_relaxed);
    m_fades->resetCounters();
}

void FMStage::animateFlexibleCollisionObject() {
    ambrix::AXCollisionScene* scene = collisionScene;
    if (scene == nullptr)
        return;
    std::vector<ambrix::AXCollisionBody*> near;
    for (;;) {
        const int32_t index = m_flexibleCounter.fetch_add(1, std::memory_order_relaxed);
        ambrix::AXCollisionBody* body = nullptr;
        {
            SpinLockGuard guard(&scene->getLock());
            const std::vector<ambrix::AXCollisionBody*>& moving = scene->getMovingBodies();
            if (index < 0 || size_t(index) >= moving.size())
                return;
            body = moving[size_t(index)];
        }
        if (body == nullptr || body->getMovingBody() == nullptr)
            continue;
        // A moving body is awake itself, with or without static neighbours around it.
        body->activate();
        const Vector3 position = body->getPosition();
        if (!scene->collectNeighbours(near, position))
            continue;
        const float radius = (body->getUserValue() == kNarrowWakeKind ? kNarrowWakeRadius : kWakeRadius) +
                             body->getHalfExtents().getX();
        for (ambrix::AXCollisionBody* other : near) {
            if (other == nullptr || other->isActive())
                continue;
            if (other->isMultiCell()) {
                other->activate();
                continue;
            }
            const Vector3 at = other->getPosition();
            if (std::fabs(at.getX() - position.getX()) < radius && std::fabs(at.getZ() - position.getZ()) < radius)
                other->activate();
        }
    }
}

bool FMStage::animate(float dt) {
    if (m_renderManager == nullptr)
        return false;
    // The shaders' shared clock runs at half the frame's pace.
    if (vxgl::CShaderStateManager* shaderStates = getShaderStateManager(getDrawingDevice()))
        shaderStates->advanceTime(dt * 0.5f);
    fieldColorCurve.update(dt);
    if (fieldColorCurve.isPlaying())
        setFieldColor(fieldColorCurve.getValue());
    // The field's jobs read the camera that the render manager's frame time may correct (a view
    // straight down has its eye moved), so the field steps first, and never beside it.
    if (m_field != nullptr)
        m_field->update(dt);
    m_renderManager->setFrameTime(dt);
    return true;
}
