// The framework field's map load: the main and environment containers requested through the
// resource loader, the field built from their sections (terrain, placement, height field,
// collision meshes, lights, grass, decals, river, environment), and the placed objects built from
// the placement with their models, motions and collision files from the object container.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "ambrix/core/Framework.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/resource/AXResourceData.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/field/AXDecalSystem.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/resource/TypedLoaders.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/collision/HeightFieldQuery.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/TerrainShaders.h"
#include "vxgl/model/ModelNames.h"
#include "vxgl/shader/BlendMapTerrainShader.h"
#include "vxgl/terrain/Terrain.h"
#include "vxgl/terrain/TerrainDisplayList.h"
#include "vxgl/system/Log.h"

namespace ambrix {

namespace {

constexpr size_t kFieldPathBytes = 256;
// Names the model-name registry keeps while a map's models load.
constexpr uint32_t kModelNameCapacity = 32;
const std::vector<uint8_t> kNoFieldMesh;

// The map's containers, requested through the typed loaders (which prefix "RES:").
constexpr const char* kMainContainerFormat = "Field/%s/%s.ambrix.gz";
constexpr const char* kEnvironmentContainerFormat = "Field/%s/%s_Env.ambrix.gz";

using ContainerLoader = AXResourceHandle* (*)(const char* path, int32_t channel, int32_t scope);

// Requests one of the map's containers on the field channel and waits until it settles (or the
// framework quits). Null, with a line naming it, when its path does not fit or the request
// cannot be queued.
AXResourceHandle* requestContainer(ContainerLoader loader, const char* format, const char* name, const char* what) {
    char path[kFieldPathBytes];
    const int length = std::snprintf(path, sizeof path, format, name, name);
    if (length < 0 || size_t(length) >= sizeof path) {
        debugPrintf("field: %s: the %s container's path does not fit %zu bytes\n", name, what, kFieldPathBytes);
        return nullptr;
    }
    AXResourceHandle* handle = loader(path, kFieldLoadChannel, 0);
    if (handle == nullptr) {
        debugPrintf("field: %s: the %s container %s could not be requested\n", name, what, path);
        return nullptr;
    }
    handle->waitUntilSettled();
    return handle;
}

// Whether a settled container was read: it was there, its table was read and no section was cut
// short. Otherwise it is named once with the state it settled in, as a warning like the loader's
// for a file that is not there (a container that is there but broken the loader has already
// named as refused, whatever the log levels).
bool containerWasRead(const AXResourceHandle* handle, const char* name, const char* what) {
    if (handle == nullptr)
        return false;
    if (handle->getState() == AXResourceHandle::kStateDone && handle->hasContainerTable())
        return true;
    vxgl::logPrint(vxgl::kLogLevelWarn1R, false, __FILE__, __LINE__, "field",
                   "%s: the %s container %s could not be read (state %u)\n", name, what, handle->getName().c_str(),
                   handle->getState());
    return false;
}

// A section's engine resource of the expected kind, with a reference of the caller's own (the
// container keeps its own); null when the section is absent, refused or of another kind.
template <typename Resource>
Resource* takeSection(const AXResourceHandle* container, uint32_t section) {
    auto* resource = dynamic_cast<Resource*>(container != nullptr ? container->getChildResource(section) : nullptr);
    if (resource != nullptr)
        resource->addRef();
    return resource;
}

// A section's engine resource of the expected kind, borrowed from the container; null when absent.
template <typename Resource>
Resource* sectionOf(const AXResourceHandle* container, uint32_t section) {
    return dynamic_cast<Resource*>(container != nullptr ? container->getChildResource(section) : nullptr);
}

// Textures are made only on a created device; without one their sections are not refused.
bool deviceCreated() {
    const vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    return device != nullptr && device->isDeviceCreated();
}

// The child handle of a section (the container's reference); null when absent.
AXResourceHandle* childOf(const AXResourceHandle* container, uint32_t section) {
    return container != nullptr && section < container->children().size() ? container->children()[section] : nullptr;
}

} // namespace

namespace {

// The process-wide field rotation angle (radians).
std::atomic<float> g_fieldRotation{0.0f};

bool quitRequested() {
    const AXFramework* framework = AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

} // namespace

float AXField::getFieldRotation() { return g_fieldRotation.load(std::memory_order_relaxed); }

AXField::AXField(int32_t workerCount) {
    m_jobManager = createJobManager(2, workerCount, kWorkerStackBytes, kWorkerPrefix);
    if (m_jobManager != nullptr) {
        m_section = createJobSection(kSectionName, 0);
        if (m_section != nullptr)
            m_jobManager->addSection(m_section);
    }
    g_fieldRotation.store(0.0f, std::memory_order_relaxed);
}

AXField::~AXField() {
    g_fieldRotation.store(0.0f, std::memory_order_relaxed);
    detachFromRenderManager();
    release();
    if (m_jobManager != nullptr && m_section != nullptr)
        m_jobManager->removeSection(kSectionName);
    if (m_section != nullptr)
        destroyJobSection(m_section);
    if (m_jobManager != nullptr)
        destroyJobManager(m_jobManager);
}

void AXField::rotateField(float radians) {
    g_fieldRotation.store(radians, std::memory_order_relaxed);
    m_rotationY = radians;
    m_stageObjects.rotateObjects(radians);
    if (m_decals != nullptr)
        m_decals->setRotation(radians);
}

int32_t AXField::getJobCount() const { return m_section != nullptr ? m_section->getJobCount() : 0; }

void AXField::registerJobs() {
    unregisterJobs();
    if (m_section == nullptr)
        return;
    addJob(m_section, kJobGust, &AXField::animateGust);
    addJob(m_section, kJobGrass, &AXField::animateGrass);
    addJob(m_section, kJobRiver, &AXField::animateRiver);
    addJob(m_section, kJobSky, &AXField::animateSky);
    for (int32_t i = 0; i < m_jobManager->getWorkerCount(); ++i)
        addJob(m_section, kJobObject, &AXField::animateObject);
    addJob(m_section, kJobTerrain, &AXField::animateTerrain);
}

void AXField::removeObjectsFromRenderer(RenderManager* renderManager) {
    if (renderManager == nullptr)
        return;
    for (AXFieldObject* object : m_stageObjects.getObjects())
        renderManager->removeObject(object);
}

void AXField::release() {
    // The jobs go first: they step what is released below.
    unregisterJobs();
    // The render manager lets go of the objects before they go; the field stays handed over.
    removeObjectsFromRenderer(m_renderManager);
    // Bodies belong to the collision scene; the objects only forget them.
    m_stageObjects.clear();
    if (m_ownLights != nullptr) {
        if (m_lightResource == m_ownLights)
            m_lightResource = nullptr;
        m_ownLights->release();
        m_ownLights = nullptr;
    }
    if (m_heightField != nullptr) {
        m_heightField->release();
        m_heightField = nullptr;
    }
    for (std::vector<uint8_t>& mesh : m_collisionMeshes)
        mesh.clear();
    m_grass.release();
    m_gust.release();
    if (m_grassTextures != nullptr) {
        m_grassTextures->release();
        m_grassTextures = nullptr;
    }
    m_sky.reset();
    m_shaderBinding.clear();
    m_decals.reset();
    if (m_renderManager != nullptr && m_renderManager->getRiver() == &m_river)
        m_renderManager->setRiver(nullptr);
    m_river.release();
    releaseOccluder();
    // The environment maps leave the shaders (the terrain shader among them) before they go.
    releaseEnvironmentContainer();
    releaseTerrain();
    releaseStreamWater();
    // The containers go last: what the field took from their sections holds its own references.
    for (AXResourceHandle** container : {&m_mainContainer, &m_envContainer})
        if (*container != nullptr) {
            (*container)->release();
            *container = nullptr;
        }
    m_mainSectionCount = 0;
    m_terrainDraws = 0;
    m_loaded = false;
}

void AXField::releaseTerrain() {
    for (vxgl::CTerrainDisplayList** list : {&m_displayList, &m_shadowDisplayList})
        if (*list != nullptr) {
            (*list)->release();
            *list = nullptr;
        }
    if (m_terrain != nullptr) {
        // The terrain lets go of the shader it was given before the shader goes.
        if (auto* blendMap = dynamic_cast<vxgl::CBlendMapTerrain*>(m_terrain))
            blendMap->setShader(nullptr);
        m_terrain->release();
        m_terrain = nullptr;
    }
    if (m_terrainShader != nullptr) {
        m_terrainShader->release();
        m_terrainShader = nullptr;
    }
    m_terrainShadowShader = nullptr;
    m_patternMatrixParam = -1;
    if (m_terrainTexture != nullptr) {
        m_terrainTexture->release();
        m_terrainTexture = nullptr;
    }
    for (vxgl::CDX11Texture*& target : m_prepassTargets)
        if (target != nullptr) {
            target->release();
            target = nullptr;
        }
}

namespace {

// The handle of a shader parameter, from its own rows or its programs' constants; -1 when neither
// has it.
int32_t fieldParameterHandle(vxgl::CShader& shader, const char* name) {
    vxgl::S_SHADER_PARAMETER_LIST_ENTRY entry{};
    entry.handle = 0xFFFF;
    entry.name = name;
    vxgl::S_SHADER_PARAMETER_LIST list{1, &entry};
    shader.bindParameterList(&list);
    return entry.handle == 0xFFFF ? -1 : int32_t(entry.handle);
}

} // namespace

void AXField::buildTerrain(const char* name) {
    createPrepassTargets();
    m_terrain = takeSection<vxgl::CTerrain>(m_mainContainer, kTerrainSection);
    m_terrainTexture = takeSection<vxgl::CDX11TexContext>(m_mainContainer, kTerrainTextureSection);
    if (m_terrain == nullptr) {
        if (childOf(m_mainContainer, kTerrainSection) != nullptr)
            debugPrintf("field: %s: the terrain section is refused\n", name);
        m_terrainEnabled = false;
        return;
    }
    // A terrain whose file brings no texture set 4 borrows the field's.
    if (m_terrain->getTextureSet4() == nullptr && m_terrainTexture != nullptr)
        m_terrain->setTextureSet4(m_terrainTexture);
    // The container chose the shader's kind by its section count (physically based past 12).
    m_terrainShader = takeSection<vxgl::CResource>(m_mainContainer, kTerrainShaderSection);
    if (m_terrainShader == nullptr && childOf(m_mainContainer, kTerrainShaderSection) != nullptr)
        debugPrintf("field: %s: the terrain shader is refused\n", name);
    auto* terrainShader = dynamic_cast<vxgl::CBlendMapTerrainShader*>(m_terrainShader);
    if (terrainShader != nullptr) {
        m_patternMatrixParam = fieldParameterHandle(*terrainShader, kPatternMatrixParameter);
        setBeginFadeShadow(m_beginFadeShadow);
        setEndFadeShadow(m_endFadeShadow);
        m_terrainShadowShader = dynamic_cast<vxgl::CShader*>(findResourceByName(kTerrainShadowShaderName));
        auto* shadowShader = dynamic_cast<vxgl::CTerrainShadowMapShader*>(m_terrainShadowShader);
        if (auto* blendMap = dynamic_cast<vxgl::CBlendMapTerrain*>(m_terrain)) {
            if (!blendMap->setShader(terrainShader))
                debugPrintf("field: %s: the terrain shader does not fit the terrain\n", name);
            blendMap->setShadowMapShader(shadowShader);
        } else if (auto* cover = dynamic_cast<vxgl::CCoverTerrain*>(m_terrain)) {
            cover->setShader(terrainShader);
            cover->setShadowMapShader(shadowShader);
        }
        // The terrain is lit without point lights: its light configuration keeps everything but
        // the point-light count, which goes to 0, and the shader takes the nearest state block.
        if (const int32_t* current = terrainShader->getLightConfiguration()) {
            vxgl::S_LIGHT_CONFIGURATION configuration;
            std::memcpy(configuration.words, current, sizeof configuration.words);
            configuration.words[kPointLightCountWord] = 0;
            terrainShader->findStateBlock0(configuration);
        }
    } else {
        m_terrainEnabled = false;
    }
    m_displayList = vxgl::createTerrainDisplayList(m_terrain->getLeafCount(), nullptr);
    m_shadowDisplayList = vxgl::createTerrainDisplayList(m_terrain->getLeafCount(), nullptr);
    if (m_displayList == nullptr || m_shadowDisplayList == nullptr) {
        debugPrintf("field: %s: the terrain's display lists could not be made\n", name);
        m_terrainEnabled = false;
    }
}

bool AXField::load(const char* name, AXCollisionScene* collisionScene, bool terrain) {
    release();
    m_terrainEnabled = terrain;
    if (name == nullptr || name[0] == '\0')
        return false;
    // The water shader's stream textures come first: the placed objects' materials may use them.
    if (m_terrainEnabled)
        loadStreamWater();
    // The main container, then the environment container, each settled before the next.
    m_mainContainer = requestContainer(&loadFieldScene, kMainContainerFormat, name, "main");
    m_envContainer = requestContainer(&loadFieldEnvironment, kEnvironmentContainerFormat, name, "environment");
    if (quitRequested())
        return false;
    if (!containerWasRead(m_mainContainer, name, "main")) {
        release();
        return false;
    }
    const AXResourceHandle* main = m_mainContainer;
    const uint32_t sectionCount = main->header().sectionCount;
    m_mainSectionCount = sectionCount;
    if (containerWasRead(m_envContainer, name, "environment"))
        takeEnvironmentContainer(name);
    for (size_t slot = 0; slot < std::size(kCollisionMeshSections); ++slot)
        if (const auto* mesh = sectionOf<AXResourceData>(main, kCollisionMeshSections[slot]))
            m_collisionMeshes[slot].assign(mesh->getData(), mesh->getData() + mesh->getSize());
    m_heightField = takeSection<vxgl::CHeightField>(main, kHeightFieldSection);
    if (m_heightField == nullptr && childOf(main, kHeightFieldSection) != nullptr)
        debugPrintf("field: %s: the height field is refused\n", name);
    m_ownLights = takeSection<AXResourceLight>(main, kLightSection);
    if (m_ownLights != nullptr)
        m_lightResource = m_ownLights;
    else if (childOf(main, kLightSection) != nullptr)
        debugPrintf("field: %s: the light section is refused\n", name);
    if (m_terrainEnabled)
        buildTerrain(name);
    setUpPatternProjector();
    if (const auto* placement = sectionOf<AXResourceOpl2>(main, kPlacementSection))
        buildPlacement(*placement, childOf(main, kSharedObjectSection), name, collisionScene);
    else if (childOf(main, kPlacementSection) != nullptr)
        debugPrintf("field: %s: the placement section is refused\n", name);
    // The grass grows only with its layout and its texture array both in the container.
    if (const auto* grass = sectionOf<AXResourceGrass>(main, kGrassSection);
        grass != nullptr && childOf(main, kGrassTextureSection) != nullptr)
        buildGrass(*grass, name);
    if (!m_gust.createFieldGust())
        debugPrintf("field: %s: no memory for the field's gust\n", name);
    if (const auto* decals = sectionOf<AXResourceDecal>(main, kDecalSection);
        decals != nullptr && childOf(main, kDecalTextureSection) != nullptr)
        buildDecals(*decals, name);
    if (auto* river = sectionOf<AXResourceRiver>(main, kRiverSection)) {
        if (!m_river.load(river))
            debugPrintf("field: %s: the rivers could not be built\n", name);
    }
    if (!m_sky.load(AXFieldSky::kStarTexturePath, AXFieldSky::kStarDataPath, AXFieldSky::kCloudPieceTexturePath))
        debugPrintf("field: %s: the sky did not load whole\n", name);
    if (!m_sky.loadSkyTextures(AXFieldSky::kSkyTexturePath, AXFieldSky::kSkyHazeTexturePath))
        debugPrintf("field: %s: the sky plane's textures did not load\n", name);
    // A field already handed over to a render manager hands over its new objects and river too.
    if (m_renderManager != nullptr) {
        for (AXFieldObject* object : m_stageObjects.getObjects())
            m_renderManager->addObject(object, 0);
        if (m_river.hasRiver())
            m_renderManager->setRiver(&m_river);
        applyEnvironment(m_renderManager);
        bindEnvironmentTextures(m_renderManager);
    }
    // The map's own collision shapes become bodies of the load's collision scene (they belong to
    // the scene, as the placed objects' bodies do).
    if (auto* collision = sectionOf<AXResourceColl>(main, kCollisionSection); collision != nullptr && collisionScene != nullptr)
        collision->addToScene(*collisionScene);
    loadOccluder(name);
    registerJobs();
    m_loaded = true;
    return true;
}

namespace {

// The grass samples the ground of the field's height field.
float heightFieldGround(float x, float z, void* user) {
    return vxgl::getHeightFieldHeight(*static_cast<const vxgl::CHeightField*>(user), x, z);
}

} // namespace

void AXField::takeEnvironmentContainer(const char* name) {
    const AXResourceHandle* container = m_envContainer;
    m_environment = takeSection<AXResourceEnv>(container, kEnvRecordSection);
    if (m_environment == nullptr && childOf(container, kEnvRecordSection) != nullptr)
        debugPrintf("field: %s: the environment record is refused\n", name);
    for (uint32_t section = kEnvRecordSection + 1; section < container->children().size(); ++section) {
        if (childOf(container, section) == nullptr)
            continue;
        if (auto* texture = takeSection<vxgl::CDX11TexContext>(container, section))
            m_environmentTextures[section] = texture;
        else if (deviceCreated())
            debugPrintf("field: %s: environment section %u is refused\n", name, section);
    }
}

void AXField::buildGrass(const AXResourceGrass& resource, const char* name) {
    AXFieldGrassData data;
    if (m_heightField != nullptr) {
        data.heightSource = &heightFieldGround;
        data.heightUser = m_heightField;
        // The cells' boxes span the ground's whole height range.
        data.hasFlatHeights = true;
        data.flatHeights[0] = m_heightField->getMinHeight();
        data.flatHeights[1] = m_heightField->getMaxHeight();
    }
    m_grassTextures = takeSection<vxgl::CDX11TexContext>(m_mainContainer, kGrassTextureSection);
    if (m_grassTextures == nullptr && deviceCreated())
        debugPrintf("field: %s: the grass textures are refused\n", name);
    m_grass.initialize(&resource, m_grassTextures, &data, vxgl::getGraphicsDevice());
}

void AXField::buildDecals(const AXResourceDecal& resource, const char* name) {
    vxgl::CDX11TexContext* array = sectionOf<vxgl::CDX11TexContext>(m_mainContainer, kDecalTextureSection);
    if (array == nullptr)
        debugPrintf("field: %s: the decal textures are refused\n", name);
    m_decals = std::make_unique<AXDecalSystem>();
    m_decals->initialize(&resource, array);
    m_shaderBinding.setDecals(m_decals.get());
}

void AXField::buildPlacement(const AXResourceOpl2& resource, AXResourceHandle* shared, const char* name,
                             AXCollisionScene* collisionScene) {
    char objectPath[kFieldPathBytes];
    const int length = std::snprintf(objectPath, sizeof objectPath, "Field/%s/%s_Obj.ambrix.gz", name, name);
    const bool pathFits = length >= 0 && size_t(length) < sizeof objectPath;
    // The shared section is every model's texture: the container's child handle goes with each
    // model beside the loader's own handles for the object container's sections.
    if (shared != nullptr && shared->getResource() == nullptr)
        shared = nullptr;
    // While the map's models load the names behind their mesh hashes are kept, so a mesh that
    // finds no shader slot when it binds can be told by name; a registry someone else switched on
    // is left to them.
    const bool namesKept = vxgl::setModelNameRegistry(true, kModelNameCapacity, nullptr);
    m_stageObjects.build(resource, pathFits ? objectPath : nullptr, shared,
                         m_renderManager != nullptr ? m_renderManager->getScene() : nullptr, collisionScene);
    if (namesKept)
        vxgl::setModelNameRegistry(false, 0, nullptr);
    // The older layout's second list places effects: each group an effect, each item one place.
    // The group's name finds the effect's number among the loaded effect packages (-1: none).
    for (const AXResourceOpl2::Group& effect : resource.secondary) {
        const int32_t effectNumber = findEffectNumberByName(effect.name.c_str());
        for (const AXResourceOpl2::Item& place : effect.items) {
            AXFieldEffectObject placed;
            placed.effectNumber = effectNumber;
            placed.name = effect.name;
            placed.position = Vector3(place.vectors[0], place.vectors[1], place.vectors[2]);
            placed.rotation = Vector3(place.vectors[4], place.vectors[5], place.vectors[6]);
            placed.scale = Vector3(place.vectors[8], place.vectors[9], place.vectors[10]);
            m_stageObjects.getEffectPlacements().push_back(placed);
        }
    }
}

const std::vector<uint8_t>& AXField::getCollisionMesh(uint32_t slot) const {
    return slot < std::size(m_collisionMeshes) ? m_collisionMeshes[slot] : kNoFieldMesh;
}

AXResourceData* AXField::getCollisionMeshResource(uint32_t slot) const {
    if (slot >= std::size(kCollisionMeshSections) || m_collisionMeshes[slot].empty())
        return nullptr;
    return sectionOf<AXResourceData>(m_mainContainer, kCollisionMeshSections[slot]);
}

} // namespace ambrix
