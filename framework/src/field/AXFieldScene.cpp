// The framework field's map load: the main container's placement, height field, collision meshes
// and lights, and the placed objects built from the placement with their models, motions and
// collision files from the object container.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "ambrix/core/Framework.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/field/AXDecalSystem.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/resource/AXResourceReaders.h"
#include "ambrix/resource/ContainerFiles.h"
#include "ambrix/resource/ResourceLoader.h"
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
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/Log.h"

namespace ambrix {

namespace {

constexpr size_t kFieldPathBytes = 256;
// Names the model-name registry keeps while a map's models load.
constexpr uint32_t kModelNameCapacity = 32;
const std::vector<uint8_t> kNoFieldMesh;

// Reads a compressed container into its present sections; false when it is missing or broken
// (a missing file is not worth a message: most maps lack one container or another).
bool readContainer(const char* format, const char* name, std::vector<UnpackedSection>& sections,
                   uint32_t* tableCount = nullptr) {
    char path[kFieldPathBytes];
    const int length = std::snprintf(path, sizeof path, format, name, name);
    if (length < 0 || size_t(length) >= sizeof path)
        return false;
    AXBufferedFileInputStreamMemory file;
    file.setSizeLimit(kMaxUnpackedContainerBytes);
    if (!file.open(path))
        return false;
    const bool unpacked = unpackContainer(file.getData(), file.getSize(), true, sections, {}, tableCount);
    file.close();
    if (!unpacked)
        debugPrintf("field: %s is refused: not a container\n", path);
    return unpacked;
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

void AXField::release() {
    // The jobs go first: they step what is released below.
    unregisterJobs();
    // The render manager lets go of the objects before they go; the field stays handed over.
    if (m_renderManager != nullptr)
        for (AXFieldObject* object : m_stageObjects.getObjects())
            m_renderManager->removeObject(object);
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

void AXField::buildTerrain(const std::vector<uint8_t>* terrain, const std::vector<uint8_t>* shader,
                           const std::vector<uint8_t>* texture, const char* name) {
    createPrepassTargets();
    AXResourceReaders* readers = getResourceReaders();
    if (terrain != nullptr && !terrain->empty()) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(terrain->data(), 0, terrain->size());
        vxgl::CResource* read = readers->readTerrain(&stream, 0, nullptr, AXResourceReaders::kTerrainByMagic);
        m_terrain = dynamic_cast<vxgl::CTerrain*>(read);
        if (m_terrain == nullptr && read != nullptr)
            read->release();
        if (m_terrain == nullptr)
            debugPrintf("field: %s: the terrain section is refused\n", name);
    }
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (texture != nullptr && !texture->empty() && device != nullptr && device->isDeviceCreated()) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(texture->data(), 0, texture->size());
        m_terrainTexture = device->createTextureFromFile(&stream);
        if (m_terrainTexture == nullptr)
            debugPrintf("field: %s: the terrain texture is refused\n", name);
    }
    if (m_terrain == nullptr) {
        m_terrainEnabled = false;
        return;
    }
    // A terrain whose file brings no texture set 4 borrows the field's.
    if (m_terrain->getTextureSet4() == nullptr && m_terrainTexture != nullptr)
        m_terrain->setTextureSet4(m_terrainTexture);
    if (shader != nullptr && !shader->empty()) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(shader->data(), 0, shader->size());
        // The terrain file names the kind of shader it is drawn with (1: physically based).
        const bool physicallyBased = m_terrain->getParameters().shaderKind() == 1;
        m_terrainShader = readers->readTerrainShader(&stream, nullptr, physicallyBased);
        if (m_terrainShader == nullptr)
            debugPrintf("field: %s: the terrain shader is refused\n", name);
    }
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
    std::vector<UnpackedSection> sections;
    uint32_t sectionCount = 0;
    if (!readContainer("RES:Field/%s/%s.ambrix.gz", name, sections, &sectionCount)) {
        releaseStreamWater();
        return false;
    }
    m_mainSectionCount = sectionCount;
    loadEnvironmentContainer(name);
    if (quitRequested())
        return false;
    const std::vector<uint8_t>* placement = nullptr;
    const std::vector<uint8_t>* sharedObjectSection = nullptr;
    const std::vector<uint8_t>* grass = nullptr;
    const std::vector<uint8_t>* grassTextures = nullptr;
    const std::vector<uint8_t>* river = nullptr;
    const std::vector<uint8_t>* decals = nullptr;
    const std::vector<uint8_t>* decalTextures = nullptr;
    const std::vector<uint8_t>* terrainFile = nullptr;
    const std::vector<uint8_t>* terrainShader = nullptr;
    const std::vector<uint8_t>* terrainTexture = nullptr;
    const std::vector<uint8_t>* collision = nullptr;
    for (UnpackedSection& section : sections) {
        if (section.index == kCollisionSection)
            collision = &section.data;
        if (section.index == kTerrainTextureSection)
            terrainTexture = &section.data;
        if (section.index == kTerrainSection)
            terrainFile = &section.data;
        if (section.index == kTerrainShaderSection)
            terrainShader = &section.data;
        if (section.index == kDecalSection)
            decals = &section.data;
        if (section.index == kDecalTextureSection)
            decalTextures = &section.data;
        if (section.index == kRiverSection)
            river = &section.data;
        if (section.index == kGrassSection && sectionCount > kGrassSection)
            grass = &section.data;
        if (section.index == kGrassTextureSection && sectionCount > kGrassTextureSection)
            grassTextures = &section.data;
        for (size_t slot = 0; slot < std::size(kCollisionMeshSections); ++slot)
            if (section.index == kCollisionMeshSections[slot])
                m_collisionMeshes[slot] = std::move(section.data);
        if (section.index == kPlacementSection)
            placement = &section.data;
        if (section.index == kSharedObjectSection)
            sharedObjectSection = &section.data;
        if (section.index == kHeightFieldSection) {
            m_heightField = vxgl::CHeightField::createFromImage(section.data.data(), section.data.size(), nullptr);
            if (m_heightField == nullptr)
                debugPrintf("field: %s: the height field is refused\n", name);
        }
        if (section.index == kLightSection) {
            vxgl::CByteArrayInputStream stream;
            stream.setBuffer(section.data.data(), 0, section.data.size());
            vxgl::CResource* read = getResourceReaders()->readLight(&stream, nullptr);
            m_ownLights = dynamic_cast<AXResourceLight*>(read);
            if (m_ownLights == nullptr && read != nullptr)
                read->release();
            if (m_ownLights != nullptr)
                m_lightResource = m_ownLights;
            else
                debugPrintf("field: %s: the light section is refused\n", name);
        }
    }
    if (m_terrainEnabled)
        buildTerrain(terrainFile, terrainShader, terrainTexture, name);
    setUpPatternProjector();
    if (placement != nullptr)
        buildPlacement(*placement, sharedObjectSection, sectionCount <= kOlderLayoutSections, name, collisionScene);
    // The grass grows only with its layout and its texture array both in the container.
    if (grass != nullptr && grassTextures != nullptr)
        buildGrass(*grass, grassTextures, name);
    if (!m_gust.createFieldGust())
        debugPrintf("field: %s: no memory for the field's gust\n", name);
    if (decals != nullptr && decalTextures != nullptr)
        buildDecals(*decals, *decalTextures, name);
    if (river != nullptr)
        buildRiver(*river, name);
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
    if (collision != nullptr && collisionScene != nullptr)
        buildCollision(*collision, *collisionScene, name);
    loadOccluder(name);
    registerJobs();
    m_loaded = true;
    return true;
}

namespace {

// The grass samples the ground of the field's height field.
// Reads a map section through its resource reader; a section the reader refuses is named once
// and answers null, so the load goes on without that part.
template <typename Resource>
Resource* readSection(const std::vector<uint8_t>& section,
                      Resource* (*create)(vxgl::IInputStream*, vxgl::IMemoryAllocator*), const char* name,
                      const char* what) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(section.data(), 0, section.size());
    Resource* resource = create(&stream, nullptr);
    if (resource == nullptr)
        debugPrintf("field: %s: the %s section is refused\n", name, what);
    return resource;
}

float heightFieldGround(float x, float z, void* user) {
    return vxgl::getHeightFieldHeight(*static_cast<const vxgl::CHeightField*>(user), x, z);
}

} // namespace

void AXField::loadEnvironmentContainer(const char* name) {
    std::vector<UnpackedSection> sections;
    if (!readContainer("RES:Field/%s/%s_Env.ambrix.gz", name, sections))
        return;
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    const bool withDevice = device != nullptr && device->isDeviceCreated();
    for (const UnpackedSection& section : sections) {
        if (section.data.empty())
            continue;
        if (section.index == kEnvRecordSection) {
            std::string reason;
            m_environment = readEnvironmentSection(section.data.data(), section.data.size(), nullptr, &reason);
            if (m_environment == nullptr)
                debugPrintf("field: %s: the environment record is refused: %s\n", name, reason.c_str());
            continue;
        }
        if (!withDevice)
            continue;
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(section.data.data(), 0, section.data.size());
        if (vxgl::CDX11TexContext* texture = device->createTextureFromFile(&stream))
            m_environmentTextures[section.index] = texture;
        else
            debugPrintf("field: %s: environment section %u is refused\n", name, section.index);
    }
}

void AXField::buildCollision(const std::vector<uint8_t>& section, AXCollisionScene& collisionScene,
                             const char* name) {
    AXResourceColl* resource = readSection(section, &createResourceColl, name, "collision");
    if (resource == nullptr)
        return;
    resource->addToScene(collisionScene);
    resource->release();
}

void AXField::buildRiver(const std::vector<uint8_t>& section, const char* name) {
    AXResourceRiver* resource = readSection(section, &createResourceRiver, name, "river");
    if (resource == nullptr)
        return;
    if (!m_river.load(resource))
        debugPrintf("field: %s: the rivers could not be built\n", name);
    resource->release();
}

void AXField::buildGrass(const std::vector<uint8_t>& section, const std::vector<uint8_t>* textures, const char* name) {
    AXResourceGrass* resource = readSection(section, &createResourceGrass, name, "grass");
    if (resource == nullptr)
        return;
    AXFieldGrassData data;
    if (m_heightField != nullptr) {
        data.heightSource = &heightFieldGround;
        data.heightUser = m_heightField;
        // The cells' boxes span the ground's whole height range.
        data.hasFlatHeights = true;
        data.flatHeights[0] = m_heightField->getMinHeight();
        data.flatHeights[1] = m_heightField->getMaxHeight();
    }
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (textures != nullptr && !textures->empty() && device != nullptr && device->isDeviceCreated()) {
        vxgl::CByteArrayInputStream textureStream;
        textureStream.setBuffer(textures->data(), 0, textures->size());
        m_grassTextures = device->createTextureFromFile(&textureStream);
        if (m_grassTextures == nullptr)
            debugPrintf("field: %s: the grass textures are refused\n", name);
    }
    m_grass.initialize(resource, m_grassTextures, &data, device);
    resource->release();
}

void AXField::buildDecals(const std::vector<uint8_t>& section, const std::vector<uint8_t>& textures,
                          const char* name) {
    AXResourceDecal* resource = readSection(section, &createResourceDecal, name, "decal");
    if (resource == nullptr)
        return;
    vxgl::CDX11TexContext* array = nullptr;
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (!textures.empty() && device != nullptr && device->isDeviceCreated()) {
        vxgl::CByteArrayInputStream textureStream;
        textureStream.setBuffer(textures.data(), 0, textures.size());
        array = device->createTextureFromFile(&textureStream);
    }
    if (array == nullptr)
        debugPrintf("field: %s: the decal textures are refused\n", name);
    m_decals = std::make_unique<AXDecalSystem>();
    m_decals->initialize(resource, array);
    m_shaderBinding.setDecals(m_decals.get());
    if (array != nullptr)
        array->release();
    resource->release();
}

void AXField::buildPlacement(const std::vector<uint8_t>& placement, const std::vector<uint8_t>* shared,
                             bool olderLayout, const char* name, AXCollisionScene* collisionScene) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(placement.data(), 0, placement.size());
    AXResourceOpl2* resource = createResourceOpl2(&stream, nullptr, olderLayout);
    if (resource == nullptr) {
        debugPrintf("field: %s: the placement section is refused\n", name);
        return;
    }
    char objectPath[kFieldPathBytes];
    const int length = std::snprintf(objectPath, sizeof objectPath, "Field/%s/%s_Obj.ambrix.gz", name, name);
    const bool pathFits = length >= 0 && size_t(length) < sizeof objectPath;
    // The shared section is every model's texture; its handle goes to the cache under the map's
    // name, the loader's own handles for the object container's sections beside it.
    AXResourceHandle* sharedHandle = nullptr;
    if (shared != nullptr && !shared->empty()) {
        vxgl::CByteArrayInputStream sharedStream;
        sharedStream.setBuffer(shared->data(), 0, shared->size());
        if (vxgl::CResource* texture = getResourceReaders()->readTexture(&sharedStream, 0, 0, 0)) {
            getResourceReaders()->setFieldTextureStates(texture);
            const std::string sharedName = std::string(name) + "/shared";
            sharedHandle = registerResource(sharedName.c_str(), texture, kFieldLoadChannel);
            if (sharedHandle == nullptr)
                texture->release();
        }
    }
    // While the map's models load the names behind their mesh hashes are kept, so a mesh that
    // finds no shader slot when it binds can be told by name; a registry someone else switched on
    // is left to them.
    const bool namesKept = vxgl::setModelNameRegistry(true, kModelNameCapacity, nullptr);
    m_stageObjects.build(*resource, pathFits ? objectPath : nullptr, sharedHandle,
                         m_renderManager != nullptr ? m_renderManager->getScene() : nullptr, collisionScene);
    if (namesKept)
        vxgl::setModelNameRegistry(false, 0, nullptr);
    if (sharedHandle != nullptr)
        sharedHandle->release();
    // The older layout's second list places effects: each group an effect, each item one place.
    // The group's name finds the effect's number among the loaded effect packages (-1: none).
    for (const AXResourceOpl2::Group& effect : resource->secondary) {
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
    resource->release();
}

const std::vector<uint8_t>& AXField::getCollisionMesh(uint32_t slot) const {
    return slot < std::size(m_collisionMeshes) ? m_collisionMeshes[slot] : kNoFieldMesh;
}

} // namespace ambrix
