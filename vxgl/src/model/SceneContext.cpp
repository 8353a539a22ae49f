// Scene contexts: the light block, its setters and the operations that move its lights into a
// scene's state table.
#include "vxgl/model/SceneContext.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Indexed by light kind, like the two tables below; setGroup copies this many bytes for each
// light.
constexpr uint32_t kRecordBytes[kLightKindCount] = {32, 64, 96, 48};
constexpr uint32_t kCapacityShift[kLightKindCount] = {0, 4, 8, 12};
// The last group has three bits, so it holds at most 7 lights, and the others at most 15.
constexpr uint32_t kCapacityMask[kLightKindCount] = {15, 15, 15, 7};
constexpr uint64_t kAmbientBytes = 16;
constexpr uint64_t kObjectAlign = 16;

// Unpacks one group's count from a packed word. In 0x1234, groups 0 to 3 hold 4, 3, 2 and 1
// lights.
uint32_t capacityOf(uint32_t descriptor, int group) {
    return descriptor >> kCapacityShift[group] & kCapacityMask[group];
}

// Adds up the records of all groups plus 16 bytes when there is an ambient slot. Counts of 4, 3, 2
// and 1 take 128 + 192 + 192 + 48 = 560 bytes, or 576 with ambient.
uint64_t recordBytes(uint32_t descriptor) {
    uint64_t bytes = 0;
    for (int g = 0; g < kLightKindCount; ++g)
        bytes += uint64_t(kRecordBytes[g]) * capacityOf(descriptor, g);
    return bytes + ((descriptor & CSceneContext::kAmbientBit) != 0 ? kAmbientBytes : 0);
}

// One float for each light of the first three groups, rounded up to 16 bytes: 4 + 3 + 2 lights
// need 36 bytes and take 48. The last group has no factors.
uint64_t factorBytes(uint32_t descriptor) {
    if ((descriptor & CSceneContext::kFactorsBit) == 0)
        return 0;
    const uint64_t bytes = 4ull * (capacityOf(descriptor, 0) + capacityOf(descriptor, 1) + capacityOf(descriptor, 2));
    return (bytes + 15) & ~uint64_t(15);
}

// Returns the table's pointer field by reference, so that loops over the groups can assign fields
// of different types in the same way.
const void*& tableLights(S_SHADER_STATE_TABLE& table, int group) {
    switch (group) {
    case LIGHT_KIND_DIRECTIONAL: return reinterpret_cast<const void*&>(table.directionalLights);
    case LIGHT_KIND_POINT: return reinterpret_cast<const void*&>(table.pointLights);
    case LIGHT_KIND_SPOT: return reinterpret_cast<const void*&>(table.spotLights);
    default: return reinterpret_cast<const void*&>(table.hemisphereLights);
    }
}

} // namespace

CSceneContext::CSceneContext(IMemoryAllocator* allocator, uint8_t* data, uint32_t descriptor)
    : m_allocator(allocator), m_data(data), m_capacity(descriptor) {}

// Builds records, factors and the object itself in one allocation, so a single free returns all of
// it. Null comes back when there is no allocator or no memory; otherwise the caller owns the first
// reference.
CSceneContext* CSceneContext::create(uint32_t descriptor, IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    const uint64_t records = recordBytes(descriptor);
    const uint64_t factors = factorBytes(descriptor);
    // The object sits right after the records and factors, in the same block.
    const uint64_t objectOffset = (records + factors + kObjectAlign - 1) & ~(kObjectAlign - 1);
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_MODEL;
    auto* block = static_cast<uint8_t*>(
        allocator->allocateAlignedZero(objectOffset + sizeof(CSceneContext), kObjectAlign, tag));
    if (block == nullptr)
        return nullptr;
    auto* context = new (block + objectOffset) CSceneContext(allocator, block, descriptor);
    // The block starts zeroed, so the factors are raised to 1 here; lights stored later without
    // factors then use 1.
    for (int g = 0; g < 3; ++g) {
        if (float* f = context->factorData(g))
            std::fill(f, f + capacityOf(descriptor, g), 1.0f);
    }
    context->m_refCount.store(1, std::memory_order_relaxed);
    return context;
}

void CSceneContext::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    // The object lies inside the block, so what must be freed is the block's start, not this. Both
    // pointers are copied out before the destructor ends the object's life.
    uint8_t* block = m_data;
    this->~CSceneContext();
    allocator->free(block);
}

uint32_t CSceneContext::getCapacity(int group) const {
    return group >= 0 && group < kLightKindCount ? capacityOf(m_capacity, group) : 0;
}

// Current counts are packed like the capacities, so the same unpacking serves both. An unknown
// group gives 0.
int32_t CSceneContext::getCount(int group) const {
    return group >= 0 && group < kLightKindCount ? int32_t(capacityOf(m_current, group)) : 0;
}

// Offsets come from the capacities, not the current counts, so changing a count does not move any
// records. Passing kLightKindCount steps over all groups and gives the ambient slot.
uint8_t* CSceneContext::groupData(int group) const {
    uint8_t* at = m_data;
    for (int g = 0; g < group; ++g)
        at += uint64_t(kRecordBytes[g]) * capacityOf(m_capacity, g);
    return at;
}

// A non-null result means that there is room for an ambient colour, not that one was set; until
// then the slot holds the zeros from the allocation.
const Vector4* CSceneContext::getAmbient() const {
    return hasAmbientSlot() ? reinterpret_cast<const Vector4*>(groupData(kLightKindCount)) : nullptr;
}

Vector4 CSceneContext::getAmbientColor() const {
    const Vector4* slot = getAmbient();
    return slot != nullptr ? *slot : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
}

float* CSceneContext::factorData(int group) const {
    if ((m_capacity & kFactorsBit) == 0 || group < 0 || group > 2)
        return nullptr;
    // The factors start behind all records and the ambient slot, again placed by capacity.
    auto* at = reinterpret_cast<float*>(m_data + recordBytes(m_capacity));
    for (int g = 0; g < group; ++g)
        at += capacityOf(m_capacity, g);
    return at;
}

// Stores as many lights as fit: with a capacity of 4, a count of 6 keeps 4 and a negative one
// keeps none. Null records set the count to 0, and null factors leave the stored factors as they
// are.
void CSceneContext::setGroup(int group, int32_t count, const void* records, const float* factors) {
    const uint32_t kept = uint32_t(std::clamp<int32_t>(count, 0, int32_t(capacityOf(m_capacity, group))));
    if (records != nullptr && kept != 0)
        std::memcpy(groupData(group), records, size_t(kept) * kRecordBytes[group]);
    if (factors != nullptr && kept != 0) {
        if (float* f = factorData(group))
            std::memcpy(f, factors, size_t(kept) * sizeof(float));
    }
    const uint32_t shift = kCapacityShift[group];
    // Only this group's bits are replaced; the other counts and the ambient bit stay.
    m_current = (m_current & ~(kCapacityMask[group] << shift)) | (records != nullptr ? kept : 0u) << shift;
}

// Changes the count but not the records, so raising it again brings back lights stored earlier.
// The result is the count after clamping.
int32_t CSceneContext::setActiveCount(int group, int32_t n) {
    const uint32_t kept = uint32_t(std::clamp<int32_t>(n, 0, int32_t(capacityOf(m_capacity, group))));
    const uint32_t shift = kCapacityShift[group];
    m_current = (m_current & ~(kCapacityMask[group] << shift)) | kept << shift;
    return int32_t(kept);
}

uint32_t CSceneContext::setBoxCount(uint32_t n) {
    const uint32_t capacity = capacityOf(m_capacity, LIGHT_KIND_HEMISPHERE);
    if (n > capacity)
        n = capacity;
    const uint32_t shift = kCapacityShift[LIGHT_KIND_HEMISPHERE];
    m_current = (m_current & ~(kCapacityMask[LIGHT_KIND_HEMISPHERE] << shift)) | n << shift;
    return n;
}

void CSceneContext::setDirLights(int32_t count, const S_DIRECTIONAL_LIGHT* records) {
    setGroup(LIGHT_KIND_DIRECTIONAL, count, records, nullptr);
}
void CSceneContext::setDirLightsWithFactors(int32_t count, const S_DIRECTIONAL_LIGHT* records, const float* factors) {
    setGroup(LIGHT_KIND_DIRECTIONAL, count, records, factors);
}
void CSceneContext::setPointLights(int32_t count, const S_POINT_LIGHT* records) {
    setGroup(LIGHT_KIND_POINT, count, records, nullptr);
}
void CSceneContext::setPointLightsWithFactors(int32_t count, const S_POINT_LIGHT* records, const float* factors) {
    setGroup(LIGHT_KIND_POINT, count, records, factors);
}
void CSceneContext::setSpotLights(int32_t count, const S_SPOT_LIGHT* records) {
    setGroup(LIGHT_KIND_SPOT, count, records, nullptr);
}
void CSceneContext::setSpotLightsWithFactors(int32_t count, const S_SPOT_LIGHT* records, const float* factors) {
    setGroup(LIGHT_KIND_SPOT, count, records, factors);
}
void CSceneContext::setHemiLights(int32_t count, const S_HEMISPHERE_LIGHT* records) {
    setGroup(LIGHT_KIND_HEMISPHERE, count, records, nullptr);
}

void CSceneContext::setAmbient(const Vector4& colour) {
    if (!hasAmbientSlot())
        return;
    // The bit in m_current records that a colour was set, while the one in m_capacity only
    // reserves the slot.
    m_current |= kAmbientBit;
    *reinterpret_cast<Vector4*>(groupData(kLightKindCount)) = colour;
}

// The table receives copies of the counts but pointers to the records. The context must outlive
// the table's use of them, and a count changed later needs the table filled again.
void CSceneContext::fillStateTable(S_SHADER_STATE_TABLE& table) const {
    for (int g = 0; g < kLightKindCount; ++g) {
        table.lightCounts[g] = getCount(g);
        tableLights(table, g) = groupData(g);
    }
    table.ambient = hasAmbient() ? *getAmbient() : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
}

void CSceneContext::fillStateTableWithFactors(S_SHADER_STATE_TABLE& table) const {
    fillStateTable(table);
    // Without room for factors this writes null, which clears pointers left by an earlier context.
    for (int g = 0; g < 3; ++g)
        table.occlusion[g] = factorData(g);
}

void CSceneContext::setStateAmbient(CShaderStateManager* manager, const Vector4& colour) {
    if (manager == nullptr)
        return;
    manager->getBlock(CShaderStateManager::BLOCK_LIGHTING)->setVector4(CShaderStateManager::ROW_AMB_LIT, colour.raw());
}

void CSceneContext::applyOver(S_SHADER_STATE_TABLE& table, CShaderStateManager* manager,
                              const CSceneContext* previous) const {
    for (int g = 0; g < kLightKindCount; ++g) {
        const int32_t count = getCount(g);
        // A group is skipped only if neither context has lights in it. If the previous one had 3
        // and this one has none, the count of 0 must still be written, or the old lights would
        // stay.
        if (count + (previous != nullptr ? previous->getCount(g) : 0) == 0)
            continue;
        table.lightCounts[g] = count;
        tableLights(table, g) = groupData(g);
        if (manager != nullptr)
            manager->refreshLights(g, 0, count);
    }
    // The same holds for ambient: a colour left by the previous context is reset to zero when this
    // one has none.
    if (hasAmbient() || (previous != nullptr && previous->hasAmbient())) {
        table.ambient = hasAmbient() ? *getAmbient() : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        setStateAmbient(manager, table.ambient);
    }
}

// The lights go to the manager as extras and the table's own counts and pointers stay untouched.
// Ambient is added into the table, so applying twice without removal would add it twice.
void CSceneContext::applyAdditive(S_SHADER_STATE_TABLE& table, CShaderStateManager* manager) const {
    for (int g = 0; g < kLightKindCount; ++g) {
        if (getCount(g) != 0 && manager != nullptr)
            manager->setExtraLights(g, getCount(g), groupData(g));
    }
    if (hasAmbient()) {
        table.ambient = Vector4::add(table.ambient, *getAmbient());
        setStateAmbient(manager, table.ambient);
    }
}

// Undoes applyAdditive using the current counts, so a group must not be set to zero lights in
// between, or its extras would be left in the manager. Ambient is put back from the base instead
// of being subtracted, which leaves no rounding error.
void CSceneContext::removeAdditive(S_SHADER_STATE_TABLE& table, CShaderStateManager* manager,
                                   const CSceneContext* base) const {
    for (int g = 0; g < kLightKindCount; ++g) {
        if (getCount(g) != 0 && manager != nullptr)
            manager->setExtraLights(g, 0, nullptr);
    }
    if (hasAmbient()) {
        // The base's slot is read even when the base never set it.
        table.ambient = base != nullptr ? base->getAmbientColor() : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        setStateAmbient(manager, table.ambient);
    }
}

} // namespace vxgl
