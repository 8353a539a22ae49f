// The common base of the six cloth and hair object classes (cloth, ponytail, Verlet cloth, Verlet
// ponytail, skinned cloth, Cloth2). Every object hangs from one root bone of a model instance and
// simulates in that bone's space. The base holds what they share: the object's single memory block
// (the class head and its arrays, then the collider area: collider entries, a lock and the pose
// snapshot buffers), the model data and the bone source, the root bone's matrix and velocities,
// the state flags, gravity and wind, the object's own motion limits, the collider entries, the
// mask of model variants the object is not simulated in, and the optional double-buffered hand-over
// of poses to a simulating thread.
//
// Objects are made only by the cloth object set, one per cloth record; the set owns them and steps
// them once per frame. The root motion every step starts with (captureRoot, evaluateRootMotion,
// trackRootOnly) lives in ClothRootMotion.cpp.
#pragma once

#include <cstdint>
#include <mutex>

#include "vxgl/cloth/ClothRecords.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/model/ModelAttachment.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CModelData;
class ClothObjectSet;
class IMemoryAllocator;
struct S_CLOTH_ARENA_HANDLE;
struct S_CLOTH_COLLIDER;
struct S_CLOTH_CONTACT;
struct S_CLOTH_WORK_ARENA;

// A collision shape attached to an object (96 bytes): the shape, the object that places its bone,
// whether it takes part, and its placement in the root bone's space as of the previous step.
struct S_CLOTH_COLLIDER_STATE {
    const S_CLOTH_COLLIDER_DESC* shape;
    IModelAttachment* boneSource;
    uint32_t enabled;
    uint32_t unused[3];
    Matrix4 stored;
};
static_assert(sizeof(S_CLOTH_COLLIDER_STATE) == 96);

// What a simulating thread reads instead of the live model instance (56 bytes, then one bone
// matrix pointer per collider entry).
struct ClothPoseSnapshot {
    const Matrix4* primaryBones;
    const Matrix4* secondaryBones;
    int32_t primaryField;
    int32_t secondaryField;
    const int16_t* primaryMap;
    const int16_t* secondaryMap;
    int32_t primaryLength;
    int32_t secondaryLength;
    const Matrix4* root;
    const Matrix4** colliderBones() { return reinterpret_cast<const Matrix4**>(this + 1); }
    const Matrix4* const* colliderBones() const { return reinterpret_cast<const Matrix4* const*>(this + 1); }
};
static_assert(sizeof(ClothPoseSnapshot) == 56);

// The root frame's motion of one step, every direction in the root's frame.
struct ClothFrameMotion {
    Vector4 velocity;            // the root's velocity before this evaluation
    Vector4 linearAcceleration;  // softened
    Vector4 angularVelocity;     // before this evaluation
    Vector4 angularAcceleration; // softened
    Vector4 gravityTerm;         // gravity minus the linear acceleration
    Vector4 windVelocity;        // global wind plus the object's wind
};

// A model instance as the cloth code reads it: its current variant, model data and bone matrices
// (one per local bone); the secondary instance (bone indices with bit 31) likewise, empty when
// there is none.
struct ClothInstanceView {
    uint32_t variant = 0;
    CModelData* modelData = nullptr;
    Matrix4* boneMatrices = nullptr;
    uint32_t boneMatrixCount = 0;
};
class IClothModelInstance {
public:
    virtual ~IClothModelInstance() = default;
    virtual ClothInstanceView getClothInstance(bool secondary) = 0;
};

class CClothBaseObject : public CResource {
public:
    // State flags.
    static constexpr uint32_t kResetPending = 0x001;
    static constexpr uint32_t kSuspended = 0x002;
    static constexpr uint32_t kOwnTeleportLimits = 0x004;
    static constexpr uint32_t kOwnInertiaLimits = 0x008;
    static constexpr uint32_t kRootCaptured = 0x010;
    static constexpr uint32_t kRebaseRoot = 0x040;
    static constexpr uint32_t kStepDistanceLimit = 0x080;
    static constexpr uint32_t kResetting = 0x100;
    static constexpr uint32_t kResetWithPreroll = 0x200;

    static constexpr uint32_t kColliderBytes = sizeof(S_CLOTH_COLLIDER_STATE);
    static constexpr uint32_t kLockBytes = 48;
    static constexpr uint32_t kSnapshotHeaderBytes = sizeof(ClothPoseSnapshot);
    // Separate collider storage starts with room for this many entries.
    static constexpr uint32_t kMinimumColliderBlock = 16;

    // The object lives at the start of a block of blockSize bytes whose first headSize bytes are
    // the class head; the rest is the collider area. One reference is held on the model data (and
    // on the second model data).
    CClothBaseObject(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set, CModelData* modelData,
                     IModelAttachment* boneSource, int32_t rootBone, CModelData* secondModelData,
                     bool doubleBuffered);
    ~CClothBaseObject() override;

    // Bytes of the collider area for the shapes of the listed groups plus extra entries.
    static uint32_t colliderAreaSize(uint32_t groupCount, const uint32_t* groupIndices,
                                     const CModelData* modelData, uint32_t extraEntries, bool doubleBuffered);
    // Collider entries that fit in available bytes of collider area.
    static uint32_t colliderCapacityFor(uint32_t available, uint32_t buffers);

    // Slot 3: the variants lacking the root bone or a bone of a kind-1 collider group's shapes.
    virtual void updateVariantSkipMask();
    // The class's frame step (no snapshot: the live bone source) and root restart.
    virtual void stepFrame(float dt, const ClothPoseSnapshot* snapshot);
    virtual void restartRoot();

    // ---- collider entries ----
    void attachColliderGroups(uint32_t count, const uint32_t* groupIndices);
    bool appendCollider(const S_CLOTH_COLLIDER_DESC* shape, IModelAttachment* boneSource);
    S_CLOTH_COLLIDER_STATE* addCollider(const S_CLOTH_COLLIDER_DESC* shape, IModelAttachment* boneSource);
    void addColliderGroup(IModelAttachment* boneSource, const S_MODEL_COLLISION_GROUP* group);
    void addColliderGroupsOfKind(IModelAttachment* boneSource, uint32_t kind);
    void setColliderGroupKindEnabled(uint32_t kind, bool enabled);
    void removeColliderRange(uint32_t first, uint32_t end);
    void removeCollidersOfSource(const IModelAttachment* boneSource);
    void removeCollidersOfShape(const S_CLOTH_COLLIDER_DESC* shape);
    void removeColliderGroupsOfKind(uint32_t kind);
    S_CLOTH_COLLIDER_STATE* findCollider(const S_CLOTH_COLLIDER_DESC* shape,
                                         const IModelAttachment* boneSource);
    bool hasCollider(const S_CLOTH_COLLIDER_DESC* shape, const IModelAttachment* boneSource) {
        return findCollider(shape, boneSource) != nullptr;
    }
    bool hasEnabledColliders() const;
    void refreshColliderMatrices();
    void rebindCollidersOfShape(const S_CLOTH_COLLIDER_DESC* oldShape, const S_CLOTH_COLLIDER_DESC* newShape);
    void releaseColliders();
    // One swept collider per entry for a step of time seconds in subSteps sub-steps; the bone
    // matrices from the snapshot or the entries' bone sources.
    void buildColliderShapes(uint32_t count, S_CLOTH_COLLIDER* out, float time, uint32_t subSteps,
                             const ClothPoseSnapshot* snapshot);
    bool reserveColliders(uint32_t n);
    // The collision scratch of one step: the swept colliders and one contact per point, each taken
    // from the work arena (pushes counts what was taken). Contacts are null when collision is off,
    // no collider is enabled or the arena ran out: the step then runs without collision.
    struct StepColliders {
        S_CLOTH_COLLIDER* shapes = nullptr;
        S_CLOTH_CONTACT* contacts = nullptr;
        uint32_t count = 0;
        uint32_t pushes = 0;
    };
    // Takes it for points points and a step of h seconds, the colliders built under the lock.
    StepColliders takeStepColliders(uint32_t points, float h, const ClothPoseSnapshot* snapshot);
    void giveBackStepColliders(StepColliders* scratch);
    // How many pre-roll steps of step seconds a reset runs for time seconds (times the requested
    // pre-roll scale when scaled and the scale is not negative). A step of 0 or less would never
    // reach the time: none then.
    uint32_t prerollStepCount(float time, float step, bool scaled) const;
    // The push-out of a reset: when collision is on, builds the colliders for one step of 1 second
    // and pushes points [first, end) out of them along their directions.
    void pushOutOfCollidersAtReset(uint32_t first, uint32_t end, Vector4* positions, const Vector4* directions,
                                   const ClothPoseSnapshot* snapshot);
    // Bytes of work arena one step of the object takes at most: its class need plus its swept
    // colliders (classes whose pushes do not stack that way answer their own).
    virtual uint32_t arenaNeed() const;

    // ---- variant skip mask ----
    void markVariantsLackingBone(uint32_t bone);
    void markVariantSkipped(uint32_t variant) { m_variantSkipMask |= 1u << (variant & 31u); }
    uint32_t getVariantSkipMask() const { return m_variantSkipMask; }
    bool isSkippedInVariant(uint32_t variant) const { return (m_variantSkipMask >> (variant & 31u)) & 1u; }

    // ---- state switches ----
    void setActive(bool active);
    void requestReset();
    void requestRootRebase(float scale);
    void requestResetWithPreroll(float scale);
    void beginReset();
    void endReset();
    // The start every locked reset shares: false (nothing done) while a reset runs already;
    // otherwise the reset is marked running, the root captured again, and a requested reset's
    // collider matrices refreshed under the lock, the request cleared.
    bool startLockedReset(const ClothPoseSnapshot* snapshot);
    void setOwnTeleportLimitsEnabled(bool on) { setFlag(kOwnTeleportLimits, on); }
    void setOwnInertiaLimitsEnabled(bool on) { setFlag(kOwnInertiaLimits, on); }
    void setStepDistanceLimitEnabled(bool on) { setFlag(kStepDistanceLimit, on); }
    void setTeleportLimits(float linear, float angular) {
        setTeleportLimitsSquared(linear * linear, angular * angular);
    }
    void setTeleportLimitsSquared(float linearSq, float angularSq) {
        m_teleportLinearSq = linearSq;
        m_teleportAngularSq = angularSq;
    }
    void setInertiaLimits(float linear, float angular) {
        setInertiaLimitsSquared(linear * linear, angular * angular);
    }
    void setInertiaLimitsSquared(float linearSq, float angularSq) {
        m_inertiaLinearSq = linearSq;
        m_inertiaAngularSq = angularSq;
    }
    void setMaxStepDistance(float value) { m_maxStepDistance = 1000.0f * value; }
    void setGravity(const Vector3& g) { m_gravity = Vector4(g[0], g[1], g[2], 0.0f); }
    void setWind(const Vector3& w) { m_wind = Vector4(w[0], w[1], w[2], 0.0f); }
    void setSecondModelData(CModelData* modelData);
    void setRootMotionScale(float scale) { m_rootMotionScale = scale; }
    // A value pair the characters hand to the first five lists; kept for the classes that read it.
    void setElementPair(float a, float b) {
        m_elementPair[0] = a;
        m_elementPair[1] = b;
    }
    const float* getElementPair() const { return m_elementPair; }

    // ---- queries ----
    uint32_t getFlags() const { return m_flags; }
    bool isActive() const { return (m_flags & kSuspended) == 0; }
    bool isReadyToStep() const { return (m_flags & kResetPending) == 0; }
    bool usesOwnTeleportLimits() const { return (m_flags & kOwnTeleportLimits) != 0; }
    bool usesOwnInertiaLimits() const { return (m_flags & kOwnInertiaLimits) != 0; }
    bool usesStepDistanceLimit() const { return (m_flags & kStepDistanceLimit) != 0; }
    bool isDoubleBuffered() const { return m_snapshotBuffers[0] != m_snapshotBuffers[1]; }
    ClothObjectSet* getSet() const { return m_set; }
    IMemoryAllocator* getAllocator() const;
    S_CLOTH_ARENA_HANDLE* getArenaHandle() const;
    S_CLOTH_WORK_ARENA* getArena() const;
    IModelAttachment* getBoneSource() const { return m_boneSource; }
    CModelData* getModelData() const { return m_modelData; }
    CModelData* getSecondModelData() const { return m_secondModelData; }
    int32_t getRootBone() const { return m_rootBone; }
    S_CLOTH_COLLIDER_STATE* getColliders() const { return m_colliders; }
    uint32_t getColliderCount() const { return m_colliderCount; }
    uint32_t getColliderCapacity() const { return m_colliderCapacity; }
    S_CLOTH_COLLIDER_STATE* getCollider(uint32_t i) const {
        return i < m_colliderCount ? &m_colliders[i] : nullptr;
    }
    uint32_t getGroupCount() const { return m_groupCount; }
    int32_t getGroup(uint32_t i) const {
        return i < m_groupCount && m_groupIndices != nullptr ? int32_t(m_groupIndices[i]) : -1;
    }
    float getPrerollScale() const { return m_prerollScale; }
    int32_t getSimulationSwitch() const { return m_simulationSwitch; }
    void setSimulationSwitch(int32_t value) { m_simulationSwitch = value; }
    int32_t getCollisionSwitch() const { return m_collisionSwitch; }
    void setCollisionSwitch(int32_t value) { m_collisionSwitch = value; }
    float getTeleportLinearSq() const { return m_teleportLinearSq; }
    float getTeleportAngularSq() const { return m_teleportAngularSq; }
    float getInertiaLinearSq() const { return m_inertiaLinearSq; }
    float getInertiaAngularSq() const { return m_inertiaAngularSq; }
    float getMaxStepDistance() const { return m_maxStepDistance; }
    const Vector4& getGravity() const { return m_gravity; }
    const Vector4& getWind() const { return m_wind; }
    const Matrix4& getRootMatrix() const { return m_rootMatrix; }
    const Matrix4& getRootInverse() const { return m_rootInverse; }
    const Vector4& getRootLinearVelocity() const { return m_rootLinearVelocity; }
    const Vector4& getRootAngularVelocity() const { return m_rootAngularVelocity; }
    uint32_t getBlockSize() const { return m_blockSize; }

    // ---- double-buffered hand-over ----
    void lock();
    void unlock();
    void publishSnapshot(IClothModelInstance* instance);
    const ClothPoseSnapshot* takeSnapshotForStep();
    uint32_t getSnapshotPhase() const { return m_snapshotPhase; }
    ClothPoseSnapshot* getSnapshotBuffer(int i) const { return m_snapshotBuffers[i & 1]; }

    // ---- root motion ----
    void captureRoot(const ClothPoseSnapshot* snapshot);
    // False when the teleport test fails. Steps call it with a = dt, b = 1 / dt.
    bool evaluateRootMotion(ClothFrameMotion* motion, float a, float b, const ClothPoseSnapshot* snapshot,
                            bool* rebased);
    void trackRootOnly(float dt, const ClothPoseSnapshot* snapshot);
    // The root bone's current matrix.
    void currentRootMatrix(Matrix4* out, const ClothPoseSnapshot* snapshot) const;
    static void frameAcceleration(const ClothFrameMotion& motion, Vector4* acceleration,
                                  const Vector4& position, const Vector4& velocity, Vector4* pointVelocity);
    static void advanceFrameMotion(ClothFrameMotion* motion, float h);
    static void rotationVectorOfMatrix(Vector4* out, const Matrix4& m);

protected:
    // The class's scratch need per step beside its swept colliders; reserved on the arena with room
    // for the colliders of the current capacity, and renewed when the colliders grow.
    bool reserveArenaNeed(uint32_t classBytes);
    // Gives back the arena use, destroys the object and frees its block through the set's allocator.
    void destroyInBlock();
    void setFlag(uint32_t bit, bool on);
    bool isSeparate(const void* storage) const;
    void publishColliderBones();
    void computeStoredMatrix(S_CLOTH_COLLIDER_STATE* entry, const Matrix4& rootRestInverse);
    bool rootRestInverse(Matrix4* out);

    uint32_t m_blockSize;
    uint32_t m_variantSkipMask = 0;
    Matrix4 m_rootMatrix = Matrix4::identity();
    Matrix4 m_rootInverse = Matrix4::identity();
    Vector4 m_rootLinearVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_rootAngularVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t m_flags = kResetPending;
    int32_t m_rootBone;
    int32_t m_simulationSwitch = 2;
    int32_t m_collisionSwitch = 1;
    std::recursive_mutex* m_lock = nullptr;
    uint32_t m_snapshotPhase = 0;
    ClothPoseSnapshot* m_snapshotBuffers[2] = {nullptr, nullptr};
    Vector4 m_gravity{0.0f, -980.0f, 0.0f, 0.0f};
    Vector4 m_wind{0.0f, 0.0f, 0.0f, 0.0f};
    IModelAttachment* m_boneSource;
    CModelData* m_modelData;
    CModelData* m_secondModelData;
    S_CLOTH_COLLIDER_STATE* m_colliders = nullptr;
    float m_teleportLinearSq;
    float m_teleportAngularSq;
    float m_inertiaLinearSq;
    float m_inertiaAngularSq;
    float m_rootMotionScale = 1.0f;
    uint32_t m_colliderCount = 0;
    float m_prerollScale = -1.0f;
    float m_maxStepDistance;
    float m_depthCurveScale = 0.0f;
    uint32_t m_colliderCapacity = 0;
    uint32_t m_groupCount = 0;
    ClothObjectSet* m_set;
    const uint32_t* m_groupIndices = nullptr;
    uint32_t m_arenaClassBytes = 0;
    bool m_arenaReserved = false;
    // Where the collider area starts inside the block, to return to when separate storage goes.
    S_CLOTH_COLLIDER_STATE* m_inBlockColliders = nullptr;
    ClothPoseSnapshot* m_inBlockSnapshots[2] = {nullptr, nullptr};
    float m_elementPair[2] = {0.0f, 0.0f};
};

// Bytes of a snapshot buffer for n collider entries.
constexpr uint32_t clothSnapshotBytes(uint32_t n) {
    return (8u * n + 56u + 15u) & ~15u;
}

// Multiple of 16 at or above n.
constexpr uint32_t clothRoundUp16(uint32_t n) {
    return (n + 15u) & ~15u;
}

} // namespace vxgl
