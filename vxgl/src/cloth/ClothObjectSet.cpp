// Cloth object sets: creation from a model's cloth records, broadcasts, the frame step, bone
// write-back and release.
#include "vxgl/cloth/ClothObjectSet.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "vxgl/cloth/Cloth2Object.h"
#include "vxgl/cloth/ClothObject.h"
#include "vxgl/cloth/PonytailObject.h"
#include "vxgl/cloth/SkinnedClothObject.h"
#include "vxgl/cloth/VerletClothObject.h"
#include "vxgl/cloth/VerletPonytailObject.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/System.h"

namespace vxgl {
namespace {

constexpr S_ALLOC_TAG kSetTag{kClothAllocCategory, 0, nullptr};
// Broadcasts, steps and release walk the lists in this order. The memory layout and the creation
// in createClothObjectSet follow orders of their own.
constexpr int kListOrder[kClothListCount] = {kClothKindCloth,       kClothKindPonytail,
                                             kClothKindVerletCloth, kClothKindVerletPonytail,
                                             kClothKindSkinned,     kClothKindCloth2};

// Objects stepped by every set of the process, by list.
std::atomic<uint64_t> g_objectSteps[kClothListCount] = {};

// Without an engine system (tools, tests) sets and objects come from the process heap.
class ClothHeapAllocator final : public IMemoryAllocator {
public:
    // std::aligned_alloc expects a size that is a multiple of the alignment, so a request for 40
    // bytes is passed on as 48. Its blocks are given back with std::free, as the method below
    // does.
    void* allocate(uint64_t size, const S_ALLOC_TAG&) override {
        return std::aligned_alloc(16, size_t((size + 15) & ~uint64_t(15)));
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

// The fallback is a function static that lives until the process ends, so a set can keep its
// address for the final free.
IMemoryAllocator* defaultAllocator() {
    if (CDX11System* system = getSystem(); system != nullptr && system->getAllocator() != nullptr)
        return system->getAllocator();
    static ClothHeapAllocator heap;
    return &heap;
}

// For the other lists stepList ends its work on an object with the step itself.
bool writesBones(int list) {
    return list == kClothKindPonytail || list == kClothKindVerletPonytail || list == kClothKindSkinned;
}

// Kinds without a case, kClothKindVerletPonytail among them, give null. createClothObjectSet takes
// null as the failure of the whole set, so a new kind needs its case here before it joins the
// creation order.
CClothBaseObject* createObject(int kind, ClothObjectSet* set, const void* record, CModelData* model,
                               IModelAttachment* boneSource, CModelData* second, uint32_t extra,
                               bool doubleBuffered) {
    switch (kind) {
    case kClothKindCloth:
        return createClothObject(set, record, model, boneSource, second, extra, doubleBuffered);
    case kClothKindPonytail:
        return createPonytail(set, record, model, boneSource, second, extra, doubleBuffered);
    case kClothKindVerletCloth:
        return createVerletClothObject(set, record, model, boneSource, second, extra, doubleBuffered);
    case kClothKindSkinned:
        return createSkinnedCloth(set, record, model, boneSource, second, extra, doubleBuffered);
    case kClothKindCloth2:
        return createCloth2(set, record, model, boneSource, second, extra, doubleBuffered);
    default:
        return nullptr;
    }
}

} // namespace

// A refused record leaves a null slot in its list, so the slots are tested and f receives only
// real objects.
template <typename F> void ClothObjectSet::forEach(F f) {
    for (int list : kListOrder)
        for (uint32_t i = 0; i < m_counts[list]; ++i)
            if (CClothBaseObject* object = m_lists[list][i])
                f(object);
}

// Null means either a place out of range or an empty slot. Creation fills one slot per record, so
// the index is the record's number within its kind.
CClothBaseObject* ClothObjectSet::getObject(int list, uint32_t index) const {
    if (list < 0 || list >= kListCount || index >= m_counts[list])
        return nullptr;
    return m_lists[list][index];
}

// ---- broadcasts ----

void ClothObjectSet::setActive(bool active) {
    forEach([&](CClothBaseObject* o) { o->setActive(active); });
}
void ClothObjectSet::setColliderGroupKindEnabled(uint32_t kind, bool enabled) {
    forEach([&](CClothBaseObject* o) { o->setColliderGroupKindEnabled(kind, enabled); });
}
void ClothObjectSet::addCollider(const S_CLOTH_COLLIDER_DESC* shape, IModelAttachment* boneSource) {
    forEach([&](CClothBaseObject* o) { o->addCollider(shape, boneSource); });
}
void ClothObjectSet::addColliderGroupsOfKind(IModelAttachment* boneSource, uint32_t kind) {
    forEach([&](CClothBaseObject* o) { o->addColliderGroupsOfKind(boneSource, kind); });
}
void ClothObjectSet::dropAllColliders() {
    forEach([](CClothBaseObject* o) { o->releaseColliders(); });
}
void ClothObjectSet::removeCollidersOfSource(const IModelAttachment* boneSource) {
    forEach([&](CClothBaseObject* o) { o->removeCollidersOfSource(boneSource); });
}
void ClothObjectSet::removeCollidersOfShape(const S_CLOTH_COLLIDER_DESC* shape) {
    forEach([&](CClothBaseObject* o) { o->removeCollidersOfShape(shape); });
}
void ClothObjectSet::removeColliderGroupsOfKind(uint32_t kind) {
    forEach([&](CClothBaseObject* o) { o->removeColliderGroupsOfKind(kind); });
}
void ClothObjectSet::setOwnTeleportLimitsEnabled(bool on) {
    forEach([&](CClothBaseObject* o) { o->setOwnTeleportLimitsEnabled(on); });
}
void ClothObjectSet::setOwnInertiaLimitsEnabled(bool on) {
    forEach([&](CClothBaseObject* o) { o->setOwnInertiaLimitsEnabled(on); });
}
void ClothObjectSet::setStepDistanceLimitEnabled(bool on) {
    forEach([&](CClothBaseObject* o) { o->setStepDistanceLimitEnabled(on); });
}
// The objects are given squares: 3 and 0.5 arrive as 9 and 0.25, and the sign of an input is lost.
// setInertiaLimits works in the same way.
void ClothObjectSet::setTeleportLimits(float linear, float angular) {
    const float linearSq = linear * linear, angularSq = angular * angular;
    forEach([&](CClothBaseObject* o) { o->setTeleportLimitsSquared(linearSq, angularSq); });
}
void ClothObjectSet::setInertiaLimits(float linear, float angular) {
    const float linearSq = linear * linear, angularSq = angular * angular;
    forEach([&](CClothBaseObject* o) { o->setInertiaLimitsSquared(linearSq, angularSq); });
}
void ClothObjectSet::setMaxStepDistance(float value) {
    forEach([&](CClothBaseObject* o) { o->setMaxStepDistance(value); });
}
void ClothObjectSet::setWind(const Vector3& wind) {
    forEach([&](CClothBaseObject* o) { o->setWind(wind); });
}
void ClothObjectSet::requestReset() {
    forEach([](CClothBaseObject* o) { o->requestReset(); });
}
void ClothObjectSet::requestRootRebase(float scale) {
    forEach([&](CClothBaseObject* o) { o->requestRootRebase(scale); });
}
void ClothObjectSet::requestResetWithPreroll(float scale) {
    forEach([&](CClothBaseObject* o) { o->requestResetWithPreroll(scale); });
}
// Without an instance this hands out null and so has the effect of clearSecondModelData.
void ClothObjectSet::adoptSecondModelData() {
    CModelData* second = m_instance != nullptr ? m_instance->getClothInstance(true).modelData : nullptr;
    forEach([&](CClothBaseObject* o) { o->setSecondModelData(second); });
}
void ClothObjectSet::clearSecondModelData() {
    forEach([](CClothBaseObject* o) { o->setSecondModelData(nullptr); });
}
void ClothObjectSet::restartRoot() {
    forEach([](CClothBaseObject* o) { o->restartRoot(); });
}
// Cloth2 objects are left out, so this walks the lists itself: forEach does not tell its callback
// which list an object comes from.
void ClothObjectSet::setElementPair(float a, float b) {
    for (int list : kListOrder) {
        if (list == kClothKindCloth2)
            continue;
        for (uint32_t i = 0; i < m_counts[list]; ++i)
            if (CClothBaseObject* object = m_lists[list][i])
                object->setElementPair(a, b);
    }
}

// ---- stepping ----

void ClothObjectSet::stepList(int list, uint32_t variant, float dt, bool snapshots) {
    for (uint32_t i = 0; i < m_counts[list]; ++i) {
        CClothBaseObject* object = m_lists[list][i];
        // An object skipped in this variant is neither stepped nor counted, and its bones are not
        // written.
        if (object == nullptr || object->isSkippedInVariant(variant))
            continue;
        // The snapshot that the step reads also receives the bones afterwards. If none is taken,
        // the object steps without one and its bones go to m_instance, if that is set. Either way
        // they are written before the next object steps.
        const ClothPoseSnapshot* snapshot = snapshots ? object->takeSnapshotForStep() : nullptr;
        object->stepFrame(dt, snapshot);
        g_objectSteps[list].fetch_add(1, std::memory_order_relaxed);
        if (!writesBones(list))
            continue;
        if (snapshot != nullptr)
            writeDrivenBonesThroughSnapshot(object, *snapshot);
        else if (m_instance != nullptr)
            writeDrivenBones(object, m_instance);
    }
}

// A list number out of range gives 0.
uint64_t ClothObjectSet::objectStepsRun(int list) {
    return list >= 0 && list < kListCount ? g_objectSteps[list].load(std::memory_order_relaxed) : 0;
}

// The scope spans the whole walk, so the set's objects all step within one use of its arena.
// Without an instance, variant 0 is assumed.
void ClothObjectSet::stepAll(float dt) {
    ClothArenaStepScope scope(m_arenaHandle.arena);
    const uint32_t variant = m_instance != nullptr ? m_instance->getClothInstance(false).variant : 0;
    for (int list : kListOrder)
        stepList(list, variant, dt, false);
}

// Unlike stepAll, this takes the variant from the caller and does not ask the instance for it.
void ClothObjectSet::stepAllWithSnapshots(uint32_t variant, float dt) {
    ClothArenaStepScope scope(m_arenaHandle.arena);
    for (int list : kListOrder)
        stepList(list, variant, dt, true);
}

// ---- bones ----

void ClothObjectSet::writeDrivenBones(const CClothBaseObject* object, IClothModelInstance* instance) const {
    // Only objects derived from CClothRecordObject can write bones. For others, and for null, the
    // cast gives null and nothing happens.
    if (const auto* driver = dynamic_cast<const CClothRecordObject*>(object))
        driver->writeDrivenBones(instance);
}

void ClothObjectSet::writeDrivenBonesThroughSnapshot(const CClothBaseObject* object,
                                                     const ClothPoseSnapshot& snapshot) const {
    if (const auto* driver = dynamic_cast<const CClothRecordObject*>(object))
        driver->writeDrivenBonesThroughSnapshot(snapshot);
}

// Answers for the two ponytail kinds only. When it returns false, out is left as it was.
bool ClothObjectSet::jointMatrixInModel(const CClothBaseObject* object, uint32_t index, Matrix4* out) const {
    const auto* driver = dynamic_cast<const CClothRecordObject*>(object);
    if (driver == nullptr || index >= driver->getDrivenBoneCount() ||
        (driver->getKind() != kClothKindPonytail && driver->getKind() != kClothKindVerletPonytail))
        return false;
    driver->drivenMatrixInModel(index, out);
    return true;
}

// A variant shows the object if its group has an entry of meshKind 1 whose value16 equals base +
// index, so base 10000 and index 3 look for 10003. Variants without such an entry, or without a
// group, are marked as skipped. Marks are only added here and none is taken back.
void ClothObjectSet::computeMeshSkipMask(const CModelData* modelData, uint32_t index,
                                         CClothBaseObject* object, int32_t base) {
    const int32_t number = base + int32_t(int16_t(uint16_t(index)));
    const uint32_t variants = clothVariantCount(modelData);
    for (uint32_t v = 0; v < variants; ++v) {
        const S_MODEL_MESH_GROUP* group = clothVariant(modelData, v);
        bool shown = false;
        for (uint32_t e = 0; group != nullptr && e < group->entryCount() && !shown; ++e) {
            const S_MODEL_MESH_ENTRY* entry = group->entries()[e];
            shown = entry != nullptr && entry->meshKind == 1 && int32_t(entry->value16) == number;
        }
        if (!shown)
            object->markVariantSkipped(v);
    }
}

// Replaces the content of an existing slot. The index is checked against the count and not the
// capacity, so a list cannot grow this way. The set takes one reference of its own on the new
// object, and null empties the slot.
void ClothObjectSet::setObject(int list, uint32_t index, CClothBaseObject* object) {
    if (list < 0 || list >= kListCount || index >= m_counts[list])
        return;
    // The new reference is taken before the old one is given up, so putting in the object that is
    // already there cannot destroy it in between.
    if (object != nullptr)
        object->addRef();
    CClothBaseObject* old = m_lists[list][index];
    m_lists[list][index] = object;
    if (old != nullptr)
        old->release();
}

// Each object is taken off its list before its release, so code reached from release no longer
// finds it in the set. The counts end at 0, which makes a second call do nothing.
void ClothObjectSet::releaseObjects() {
    for (int list : kListOrder) {
        while (m_counts[list] > 0) {
            const uint32_t last = m_counts[list] - 1;
            CClothBaseObject* object = m_lists[list][last];
            m_lists[list][last] = nullptr;
            m_counts[list] = last;
            if (object != nullptr)
                object->release();
        }
    }
}

// Other kinds have no part in this; null slots drop out through the cast.
void ClothObjectSet::flipOutputBuffers(uint32_t index) {
    for (uint32_t i = 0; i < m_counts[kClothKindCloth2]; ++i)
        if (auto* cloth2 = dynamic_cast<CCloth2Object*>(m_lists[kClothKindCloth2][i]))
            cloth2->flipOutputBuffers(index);
}

// ---- creation and release ----

ClothObjectSet* createClothObjectSet(IClothModelInstance* instance, IModelAttachment* boneSource,
                                     IMemoryAllocator* allocator, uint32_t extraColliders,
                                     bool doubleBuffered, bool meshMasks) {
    // Null is returned for a missing instance, a model without cloth records, a failed allocation
    // or an object that could not be made. A refused record does not count as a failure.
    if (instance == nullptr)
        return nullptr;
    CModelData* model = instance->getClothInstance(false).modelData;
    uint32_t records[kClothListCount] = {};
    uint32_t total = 0;
    for (int kind = 0; kind < kClothListCount; ++kind)
        total += records[kind] = clothRecordCount(model, kind);
    if (total == 0)
        return nullptr;
    if (allocator == nullptr)
        allocator = defaultAllocator();
    // The set, then the lists in block order: cloth, Verlet cloth, skinned, ponytail, Cloth2.
    constexpr int kBlockOrder[] = {kClothKindCloth, kClothKindVerletCloth, kClothKindSkinned,
                                   kClothKindPonytail, kClothKindCloth2};
    // One block holds the set and its pointer lists, so freeing the set frees the lists. Each list
    // is rounded up to 16 bytes, three 8-byte pointers taking 32 instead of 24, and the cursor
    // below has to advance by the same amounts.
    uint64_t bytes = clothRoundUp16(uint32_t(sizeof(ClothObjectSet)));
    for (int kind : kBlockOrder)
        bytes += (uint64_t(records[kind]) * sizeof(void*) + 15) & ~uint64_t(15);
    void* block = allocator->allocate(bytes, kSetTag);
    if (block == nullptr)
        return nullptr;
    auto* set = new (block) ClothObjectSet();
    initArenaHandle(&set->m_arenaHandle);
    // The handle also keeps the allocator for destroyClothObjectSet, which frees the block through
    // it, so the allocator has to outlive the set.
    setArenaAllocator(&set->m_arenaHandle, allocator);
    auto* cursor = static_cast<uint8_t*>(block) + clothRoundUp16(uint32_t(sizeof(ClothObjectSet)));
    for (int kind : kBlockOrder) {
        set->m_lists[kind] = reinterpret_cast<CClothBaseObject**>(cursor);
        set->m_capacities[kind] = records[kind];
        // The Verlet ponytail list has no storage of its own. It borrows a valid address with
        // capacity 0, and the creation loop never adds to it.
        if (kind == kClothKindSkinned) {
            set->m_lists[kClothKindVerletPonytail] = set->m_lists[kind];
            set->m_capacities[kClothKindVerletPonytail] = 0;
        }
        cursor += (uint64_t(records[kind]) * sizeof(void*) + 15) & ~uint64_t(15);
    }
    // Set before the first object is made, because createObject hands the set on to the factories.
    set->m_instance = instance;
    CModelData* second = instance->getClothInstance(true).modelData;

    constexpr int kCreationOrder[] = {kClothKindCloth, kClothKindVerletCloth, kClothKindPonytail,
                                      kClothKindSkinned, kClothKindCloth2};
    for (int kind : kCreationOrder) {
        for (uint32_t i = 0; i < records[kind]; ++i) {
            const void* record = clothRecord(model, kind, i);
            const char* reason = nullptr;
            CClothBaseObject* object = nullptr;
            // A refused record is logged and keeps an empty slot, so the records after it keep
            // their index: if the second of three is refused, the list reads object, null, object.
            if (!checkClothRecord(model, kind, record, &reason)) {
                logPrint(kLogLevelWarn1R, false, __FILE__, __LINE__, "cloth",
                         "cloth record %u of kind %d refused: %s\n", i, kind,
                         reason != nullptr ? reason : "");
            } else {
                object = createObject(kind, set, record, model, boneSource, second, extraColliders,
                                      doubleBuffered);
                // A record that passed the check but gives no object ends the whole creation. The
                // counts cover only the slots filled so far, so the release reaches just the
                // objects made up to here.
                if (object == nullptr) {
                    destroyClothObjectSet(set);
                    return nullptr;
                }
                // The base keeps the two kinds apart: sheet 3 looks for mesh number 3 and Verlet
                // cloth 3 for 10003. The other kinds get no mesh mask.
                if (meshMasks && kind == kClothKindCloth)
                    ClothObjectSet::computeMeshSkipMask(model, i, object, 0);
                else if (meshMasks && kind == kClothKindVerletCloth)
                    ClothObjectSet::computeMeshSkipMask(model, i, object, 10000);
            }
            set->m_lists[kind][set->m_counts[kind]++] = object;
        }
    }
    return set;
}

void destroyClothObjectSet(ClothObjectSet* set) {
    if (set == nullptr)
        return;
    // The objects go first, while the set and its arena still exist. The block goes last, as it
    // contains the set itself.
    set->releaseObjects();
    releaseArenaHandle(&set->m_arenaHandle);
    // Read after the handle's release, so releaseArenaHandle has to leave this field in place, and
    // before the destructor, after which the handle must not be read.
    IMemoryAllocator* allocator = set->m_arenaHandle.allocator;
    // The set was built with placement new in allocator memory, so its destructor is called by
    // hand and the memory is given back separately.
    set->~ClothObjectSet();
    allocator->free(set);
}

} // namespace vxgl
