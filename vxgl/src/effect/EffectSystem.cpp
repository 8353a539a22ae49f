// Effect system stand-in.
#include "vxgl/effect/EffectSystem.h"

#include <atomic>
#include <bit>
#include <string>

#include "vxgl/effect/EffectCamera.h"
#include "vxgl/effect/EffectCollisionSystem.h"
#include "vxgl/effect/ParticleRotation.h"
#include "vxgl/system/StandInLog.h"

namespace vxgl {

namespace {

std::atomic<bool> g_refuseEffectSystem{false};
// Live effect systems: the last one to go releases the effect collision system.
std::atomic<int32_t> g_liveEffectSystems{0};

const EffectBlendTable kEngineDefaultBlend = {
    {0x554400, 0x551100}, {0x114400, 0x111100}, {0x111100, 0x111100}, {0x114422, 0x111122},
    {0x111122, 0x111122}, {0x1100, 0x1100},     {0x1100, 0x1100},
};

} // namespace

void CEffectGroup::registerEffectPrimitive(const S_EFFECT_PRIMITIVE_BASE* primitive, float sortDepth, void*) {
    if (primitive != nullptr)
        m_primitives.push_back(S_EFFECT_PRIMITIVE_ITEM{primitive, std::bit_cast<uint32_t>(sortDepth)});
}

S_EFFECT_BATCH_TARGET& CEffectGroup::batchTarget() {
    if (m_target.entries.records == nullptr && m_capacity > 0) {
        m_vertexMemory.resize(uint64_t(m_vertexCapacity) * sizeof(S_EFFECT_VERTEX));
        m_entries.resize(m_capacity);
        m_target.vertexMemory = m_vertexMemory.data();
        m_target.vertexBytes = uint32_t(m_vertexMemory.size());
        m_target.entries.records = m_entries.data();
        m_target.entries.capacity = m_capacity;
        m_target.camera = &m_cameraBlock;
    }
    return m_target;
}

void CEffectGroup::buildBatches() {
    S_EFFECT_BATCH_TARGET& target = batchTarget();
    m_builder.build(m_primitives.data(), uint32_t(m_primitives.size()), target, m_capacity);
}

void CEffectGroup::drawEffectObject(CEffectObject* effect, void* drawData, const CEffectCamera& camera) {
    drawnObjects.push_back(DrawnObject{effect, drawData, camera.getEffectViewProjection()});
    if (drawHook != nullptr)
        drawHook(this, effect, camera);
}

CEffectSystem* CEffectSystem::create(CDX11GraphicsDevice*, const S_EFFECT_SYSTEM_DESC& desc, IMemoryAllocator*) {
    if (g_refuseEffectSystem.exchange(false)) {
        standInLog().add("effectSystem.create refused");
        return nullptr;
    }
    standInLog().add("effectSystem.create(" + std::to_string(desc.workBytes) + "," + std::to_string(desc.option) +
                     ")");
    g_liveEffectSystems.fetch_add(1);
    installRotationPeers();
    return new CEffectSystem(desc);
}

void CEffectSystem::refuseNextCreate() {
    g_refuseEffectSystem = true;
}

void CEffectSystem::destroy() {
    standInLog().add("effectSystem.destroy");
    delete this;
    if (g_liveEffectSystems.fetch_sub(1) == 1)
        CEffectCollisionSystem::shutdown();
}

CEffectGroup* CEffectSystem::createGroup(uint32_t first, uint32_t capacity, uint32_t vertexCapacity, int32_t mode,
                                         IMemoryAllocator*) {
    auto* group = new CEffectGroup(first, capacity, vertexCapacity == 0 ? 4 * capacity : vertexCapacity, mode);
    group->addRef();
    return group;
}

void CEffectSystem::updateGroup(CEffectGroup* group, IEffectShader* shader, uint32_t value) {
    if (group == nullptr)
        return;
    ++group->updates;
    group->lastShader = shader;
    group->lastUpdateValue = value;
}

bool CEffectSystem::prepareGroup(CEffectGroup* group, const CCamera&, const void*, const void*) {
    if (group == nullptr)
        return false;
    group->drawn.clear();
    return group->drawable;
}

void CEffectSystem::drawEffect(CEffectGroup* group, CEffectObject* effect) {
    if (group != nullptr)
        group->drawn.push_back(effect);
}

void CEffectSystem::submitGroup(CEffectGroup* group) {
    if (group != nullptr)
        ++group->submits;
}

int32_t CEffectSystem::writeGroupData(CEffectGroup* group, void*, void*, void*, const void*, int32_t offset) {
    if (group == nullptr)
        return 0;
    standInLog().add("effectGroup.writeData(" + std::to_string(offset) + ")");
    return group->dataCount;
}

const EffectBlendTable& CEffectSystem::defaultBlendTable() {
    return kEngineDefaultBlend;
}

} // namespace vxgl
