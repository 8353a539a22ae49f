// Scene stand-in.
#include "vxgl/model/Scene.h"

#include <new>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shadow/ShadowMapper.h"
#include "vxgl/system/StandInLog.h"
#include "vxgl/system/System.h"

namespace vxgl {

void CSceneCoordinator::draw(const std::vector<const void*>& objects) {
    standInLog().add("coordinator(" + m_name + ").draw(" + std::to_string(objects.size()) + ")");
}

CScene::~CScene() {
    CShaderStateManager* manager = CShaderStateManager::getInstance();
    if (manager != nullptr && manager->getStateTable() == &m_stateTable)
        manager->setStateTable(nullptr);
    for (CShader*& shader : m_shaders) {
        if (shader != nullptr)
            shader->release();
        shader = nullptr;
    }
    setShadowMapper(nullptr);
    if (m_context != nullptr)
        m_context->release();
    m_context = nullptr;
}

CScene* CScene::create(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_MODEL;
    void* memory = allocator->allocateZero(sizeof(CScene), tag);
    if (memory == nullptr)
        return nullptr;
    auto* scene = new (memory) CScene();
    if (context != nullptr) {
        SystemLockScope lock;
        context->addRef();
    }
    scene->m_context = context;
    scene->m_allocator = allocator;
    scene->m_allocated = true;
    scene->m_refCount.store(1, std::memory_order_relaxed);
    return scene;
}

void CScene::destroySelf() {
    if (!m_allocated)
        return;
    IMemoryAllocator* allocator = m_allocator;
    this->~CScene();
    allocator->free(this);
}

void CScene::setShadowMapper(CShadowMapper* mapper) {
    if (mapper != nullptr)
        mapper->addRef();
    if (m_shadowMapper != nullptr)
        m_shadowMapper->release();
    m_shadowMapper = mapper;
}

uint32_t CScene::hashSlotName(const char* name, uint32_t maxLength) {
    if (name == nullptr || name[0] == '\0' || maxLength == 0)
        return 0;
    uint32_t h = uint32_t(int32_t(int8_t(name[0])));
    uint32_t power = 31;
    for (uint32_t k = 0; k < maxLength && name[k] != '\0'; ++k) {
        h += uint32_t(int32_t(int8_t(name[k]))) * power;
        power *= 31;
    }
    return h;
}

void CScene::setNamedSlot(uint32_t index, const char* name) {
    if (index < kSlotCount)
        m_slotNames[index] = hashSlotName(name, kSlotNameLength);
}

void CScene::setShader(uint32_t index, CShader* shader) {
    if (index >= kSlotCount)
        return;
    // The stand-in's current shader is only a link; it is dropped, not ended.
    m_currentShader = nullptr;
    if (shader != nullptr)
        shader->addRef();
    if (m_shaders[index] != nullptr)
        m_shaders[index]->release();
    m_shaders[index] = shader;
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
