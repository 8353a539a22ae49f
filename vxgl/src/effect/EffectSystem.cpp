// Effect system stand-in.
#include "vxgl/effect/EffectSystem.h"

#include <atomic>
#include <string>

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
