// The cloth and hair objects made from one model instance's data, and the interface through which
// characters, field and event code drive them: broadcasts that apply one object operation to every
// object, the frame step, and the write-back of the bones ponytails and skinned cloth drive.
//
// Objects sit in six lists, walked in this order by every broadcast, the step and the release:
// cloth, ponytail, Verlet cloth, Verlet ponytail, skinned cloth, Cloth2. Within a list objects keep
// the order of their records; an entry may be null (a record that was refused) and is skipped.
// The set and its lists are one block from the set's allocator; every set holds a handle on the
// program's cloth work arena, and a step holds the arena's guard while it runs.
#pragma once

#include <cstdint>

#include "vxgl/cloth/ClothBaseObject.h"
#include "vxgl/cloth/ClothWorkArena.h"

namespace vxgl {

class CModelData;
class IMemoryAllocator;

class ClothObjectSet {
public:
    static constexpr int kListCount = kClothListCount;

    S_CLOTH_ARENA_HANDLE* getArenaHandle() { return &m_arenaHandle; }
    IMemoryAllocator* getAllocator() const { return m_arenaHandle.allocator; }
    IClothModelInstance* getInstance() const { return m_instance; }

    uint32_t getCount(int list) const { return list >= 0 && list < kListCount ? m_counts[list] : 0; }
    // Objects of the list stepped by any set of the process so far (each object's frame step
    // counts once; objects of a hidden variant are not stepped); 0 outside the lists.
    static uint64_t objectStepsRun(int list);
    // Null outside the list.
    CClothBaseObject* getObject(int list, uint32_t index) const;

    // ---- broadcasts ----
    void setActive(bool active);
    void setColliderGroupKindEnabled(uint32_t kind, bool enabled);
    void addCollider(const S_CLOTH_COLLIDER_DESC* shape, IModelAttachment* boneSource);
    void addColliderGroupsOfKind(IModelAttachment* boneSource, uint32_t kind);
    void dropAllColliders();
    void removeCollidersOfSource(const IModelAttachment* boneSource);
    void removeCollidersOfShape(const S_CLOTH_COLLIDER_DESC* shape);
    void removeColliderGroupsOfKind(uint32_t kind);
    void setOwnTeleportLimitsEnabled(bool on);
    void setOwnInertiaLimitsEnabled(bool on);
    void setStepDistanceLimitEnabled(bool on);
    void setTeleportLimits(float linear, float angular);
    void setInertiaLimits(float linear, float angular);
    void setMaxStepDistance(float value);
    void setWind(const Vector3& wind);
    void requestReset();
    void requestRootRebase(float scale);
    void requestResetWithPreroll(float scale);
    void adoptSecondModelData();
    void clearSecondModelData();
    void restartRoot();
    // The value pair the characters hand to the first five lists (the Cloth2 list keeps its own).
    void setElementPair(float a, float b);

    // ---- stepping ----
    // The frame step: every object not skipped in the instance's current variant, list by list;
    // ponytails and skinned cloth then write their bones into the instance.
    void stepAll(float dt);
    // The same for double-buffered objects, each reading the pose snapshot published for it.
    void stepAllWithSnapshots(uint32_t variant, float dt);

    // ---- bones and other operations ----
    // Writes every driven bone's matrix (its frame times the object's root matrix) into the
    // instance; a bone its variant's map lacks, or beyond the instance's matrices, is not written.
    void writeDrivenBones(const CClothBaseObject* object, IClothModelInstance* instance) const;
    // The same through a snapshot's maps and bone matrices.
    void writeDrivenBonesThroughSnapshot(const CClothBaseObject* object,
                                         const ClothPoseSnapshot& snapshot) const;
    // Joint index of a ponytail times its root matrix; false outside its joints.
    bool jointMatrixInModel(const CClothBaseObject* object, uint32_t index, Matrix4* out) const;
    // Marks the variants that show no kind-1 mesh with cloth number base + index.
    static void computeMeshSkipMask(const CModelData* modelData, uint32_t index, CClothBaseObject* object,
                                    int32_t base);
    // Stores object into an existing entry, taking a reference on it and dropping the old one's.
    void setObject(int list, uint32_t index, CClothBaseObject* object);
    // Drops the set's reference on every object, each list from its last entry to its first.
    void releaseObjects();
    // Hands index to every object that keeps two output buffers for a reader (the Cloth2 objects;
    // the cloth and Verlet cloth classes here keep one) and swaps their two buffers.
    void flipOutputBuffers(uint32_t index);

private:
    friend ClothObjectSet* createClothObjectSet(IClothModelInstance*, IModelAttachment*, IMemoryAllocator*,
                                                uint32_t, bool, bool);
    friend void destroyClothObjectSet(ClothObjectSet*);
    template <typename F> void forEach(F f);
    void stepList(int list, uint32_t variant, float dt, bool snapshots);

    S_CLOTH_ARENA_HANDLE m_arenaHandle;
    uint32_t m_counts[kListCount] = {};
    uint32_t m_capacities[kListCount] = {};
    CClothBaseObject** m_lists[kListCount] = {};
    IClothModelInstance* m_instance = nullptr;
};

// A set for the instance's model data (bone source: where the objects read bone matrices), or null
// when the data has no cloth records or the set cannot be made. A null allocator means the engine
// system's. Each record becomes one object; a record whose counts or indices do not fit the data
// makes none (its entry stays null, and the refusal is logged); an object that cannot be made
// undoes the whole set.
ClothObjectSet* createClothObjectSet(IClothModelInstance* instance, IModelAttachment* boneSource,
                                     IMemoryAllocator* allocator, uint32_t extraColliders,
                                     bool doubleBuffered, bool meshMasks);
void destroyClothObjectSet(ClothObjectSet* set);

} // namespace vxgl
