// Effect system stand-in.
#include "vxgl/effect/EffectSystem.h"
#include "vxgl/effect/ElementKinds.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "vxgl/effect/EffectCamera.h"
#include "vxgl/effect/EffectCollisionSystem.h"
#include "vxgl/effect/ParticleRotation.h"
#include "vxgl/system/StandInLog.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

std::atomic<bool> g_refuseEffectSystem{false};
// Live effect systems: the last one to go releases the effect collision system.
std::atomic<int32_t> g_liveEffectSystems{0};

// Blocks of the C library's allocator, for lists made without an engine system.
class GroupHeap final : public IMemoryAllocator {
public:
    void* allocate(uint64_t size, const S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG&) override {
        if ((alignment & (alignment - 1)) != 0)
            return nullptr;
        alignment = alignment < 16 ? 16 : alignment;
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};
GroupHeap g_groupHeap;

} // namespace

CEffectSystem* CEffectSystem::create(CDX11GraphicsDevice* device, const S_EFFECT_SYSTEM_DESC& desc, IMemoryAllocator*) {
    if (g_refuseEffectSystem.exchange(false)) {
        standInLog().add("effectSystem.create refused");
        return nullptr;
    }
    standInLog().add("effectSystem.create(" + std::to_string(desc.workBytes) + "," + std::to_string(desc.option) +
                     ")");
    g_liveEffectSystems.fetch_add(1);
    installRotationPeers();
    installEffectElementKinds();
    return new CEffectSystem(device, desc);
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

CDX11EffectDisplayList* CEffectSystem::createGroup(uint32_t buckets, uint32_t capacity, uint32_t vertexCapacity,
                                                   int32_t frames, IMemoryAllocator* allocator) {
    if (frames <= 0)
        return nullptr;
    // Until the effect system makes its lists from its own pool, lists made without an allocator
    // come from the C library's heap rather than the engine system's block.
    if (allocator == nullptr)
        allocator = &g_groupHeap;
    return CDX11EffectDisplayList::CreateEffectDisplayList(
        m_device, buckets, capacity, vertexCapacity == 0 ? 4 * capacity : vertexCapacity, uint32_t(frames), allocator);
}

void CEffectSystem::updateGroup(CDX11EffectDisplayList* group, IEffectShader* shader, uint32_t value) {
    if (group == nullptr)
        return;
    ++group->updates;
    group->lastShader = shader;
    group->lastUpdateValue = value;
}

bool CEffectSystem::prepareGroup(CDX11EffectDisplayList* group, const CCamera&, const void*, const void*) {
    if (group == nullptr)
        return false;
    group->drawn.clear();
    return group->drawable;
}

void CEffectSystem::drawEffect(CDX11EffectDisplayList* group, CEffectObject* effect) {
    if (group != nullptr)
        group->drawn.push_back(effect);
}

void CEffectSystem::submitGroup(CDX11EffectDisplayList* group) {
    if (group != nullptr)
        ++group->submits;
}

int32_t CEffectSystem::writeGroupData(CDX11EffectDisplayList* group, void*, void*, void*, const void*, int32_t offset) {
    if (group == nullptr)
        return 0;
    standInLog().add("effectGroup.writeData(" + std::to_string(offset) + ")");
    return group->dataCount;
}

const EffectBlendTable& CEffectSystem::defaultBlendTable() {
    return effectDefaultBlendTable();
}

} // namespace vxgl
