// The framework's collision scene of one field map: it owns one broad phase of the collision engine,
// wraps every engine object and moving body it makes in an AXCollisionBody, keeps the bodies in
// lists and in a grid of square cells on the horizontal plane, brings each body's broad-phase
// registration in step with the body's flags once per step, and answers ray casts and ground
// heights. Bodies are registered or withdrawn only at the next step; engine objects of a body
// removed while registered are released a step later.
//
// The scene lock guards the body lists and the cell grid. A process-wide collision-dirty flag (0
// stale, 1 rebuilding, 2 up to date) lets the first query after any move rebuild the broad phase's
// grid once while other querying threads wait; a process-wide creation lock serialises the making
// of engine objects.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/math/Vector.h"
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/system/LazyFunctionoid.h"
#include "vxgl/system/SpinLock.h"

namespace vxgl {
class CBvhResource;
class CCollisionBody;
class CCollisionObject;
class CHeightField;
} // namespace vxgl

namespace ambrix {

class AXCollisionScene;
class AXResourceData;

// Group bits of the collision kinds of a field's collision layers.
inline constexpr uint64_t collisionKindGroups[14] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 3, 263, 112, 7};

// Marks the broad phases stale: the next query rebuilds them.
void markCollisionDirty();
// 0 stale, 1 rebuilding, 2 up to date.
int32_t getCollisionDirtyState();
// Serialises the making of engine collision objects and the reading of collision containers.
SpinLock& getCollisionCreationLock();

class AXCollisionBody {
public:
    enum Flag : uint16_t {
        kDirty = 0x01,
        kEnabled = 0x02,
        kActive = 0x04,
        kActiveSeen = 0x08,
        kMultiCell = 0x10,
        kRegistered = 0x20,
        kFloor = 0x40,
        kSuspended = 0x80,
    };

    AXCollisionBody(AXCollisionScene* scene, vxgl::CCollisionBody* movingBody, vxgl::CCollisionObject* object);
    ~AXCollisionBody();
    AXCollisionBody(const AXCollisionBody&) = delete;
    AXCollisionBody& operator=(const AXCollisionBody&) = delete;

    Vector3 getPosition() const;
    Quaternion getRotation() const;
    int getShapeKind() const;
    // The object's local half extents as its kind gives them (a box its half sizes, a sphere its
    // radius thrice, a cylinder radius, half height, radius); zero for a moving body.
    Vector3 getHalfExtents() const;
    // The reference point (the feet of a character): the engine shape sits offset.y above it.
    void setPosition(const Vector3& position);
    void setRotation(const Quaternion& rotation);
    void setScale(float scale);
    void setGroup(uint64_t group);
    void setMask(uint64_t mask);
    uint64_t getGroup() const;
    uint64_t getMask() const;
    void setMoveVector(const Vector3& move);
    void translate(const Vector3& move);
    void stepBody(bool mode);
    bool isGrounded() const;

    bool enable();
    bool disable();
    void suspend();
    // The flag word is changed and read atomically, bit by bit: the field's jobs touch one body's
    // bits from several workers at once (the wake-up jobs activate while others read, the stage's
    // per-frame reset deactivates while the characters' visibility jobs enable and disable).
    void activate() { setFlagBits(kActive); }
    void deactivate() { clearFlagBits(kActive); }
    void setFloor(bool floor);
    bool isFloor() const { return (getFlags() & kFloor) != 0; }
    bool isEnabled() const { return (getFlags() & kEnabled) != 0; }
    bool isActive() const { return (getFlags() & kActive) != 0; }
    bool isMultiCell() const { return (getFlags() & kMultiCell) != 0; }
    bool isRegistered() const { return (getFlags() & kRegistered) != 0; }
    bool isSuspended() const { return (getFlags() & kSuspended) != 0; }
    uint16_t getFlags() const {
        return std::atomic_ref<uint16_t>(const_cast<uint16_t&>(m_flags)).load(std::memory_order_relaxed);
    }

    void setOffset(const Vector3& offset) { m_offset = offset; }
    const Vector3& getOffset() const { return m_offset; }
    uint16_t getUserValue() const { return m_userValue; }
    void setUserValue(uint16_t value) { m_userValue = value; }
    const Vector3& getCellCentre() const { return m_cellCentre; }

    vxgl::CCollisionBody* getMovingBody() const { return m_movingBody; }
    vxgl::CCollisionObject* getObject() const { return m_object; }
    // Releases the engine references and forgets them.
    void releaseEngineObjects();

private:
    friend class AXCollisionScene;

    void setFlagBits(uint16_t bits) { std::atomic_ref<uint16_t>(m_flags).fetch_or(bits, std::memory_order_relaxed); }
    void clearFlagBits(uint16_t bits) {
        std::atomic_ref<uint16_t>(m_flags).fetch_and(uint16_t(~bits), std::memory_order_relaxed);
    }

    AXCollisionScene* m_scene;
    vxgl::CCollisionBody* m_movingBody;
    vxgl::CCollisionObject* m_object;
    uint16_t m_flags = 0;
    uint16_t m_userValue = 0;
    Vector3 m_offset{0.0f, 0.0f, 0.0f};
    Vector3 m_cellCentre{0.0f, 0.0f, 0.0f};
    uint64_t m_storedGroup = 0;
    uint64_t m_storedMask = 0;
    // The heap the body was made in; null for the host allocator.
    vxgl::IMemoryAllocator* m_heap = nullptr;
};

struct AXCollisionRay {
    Vector3 start;
    Vector3 direction;
};

struct AXCollisionHit {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 normal{0.0f, 0.0f, 0.0f};
    vxgl::CCollisionObject* object = nullptr;
    uint8_t hit = 0;
};

class AXCollisionScene {
public:
    AXCollisionScene();
    // Releases the broad phase and every body.
    ~AXCollisionScene();
    AXCollisionScene(const AXCollisionScene&) = delete;
    AXCollisionScene& operator=(const AXCollisionScene&) = delete;

    // A scene whose own state lives in the User heap when the framework heaps exist (the host
    // allocator otherwise); null when the heap is full. `destroy` gives it back where it came from.
    static AXCollisionScene* create();
    static void destroy(AXCollisionScene* scene);

    // Makes the broad phase through the collision engine root and registers the callbacks; false
    // without a root or storage.
    bool initialize();
    void setCellSize(float size) { m_cellSize = size; }
    float getCellSize() const { return m_cellSize; }
    vxgl::CCollisionBroadPhase* getBroadPhase() const { return m_broadPhase; }

    // One frame: pending releases, registrations, the broad phase's update and pair dispatch.
    bool step();

    // Creators: each body is enabled; "active" ones register at the next step.
    AXCollisionBody* createBoxBody(const Vector3& position, const Vector3& rotation,
                                   const Vector3& halfExtents, uint64_t group);
    AXCollisionBody* createSphereBody(const Vector3& position, float radius, uint64_t group);
    AXCollisionBody* createCylinderBody(const Vector3& position, const Vector3& rotation, float height,
                                        float radius, uint64_t group);
    AXCollisionBody* createCapsuleBody(const Vector3& position, const Vector3& rotation, float height,
                                       float radius, uint64_t group);
    AXCollisionBody* createCharacterBody(const Vector3& position, float height, float radius, float slopeAngle,
                                         uint64_t group);
    AXCollisionBody* createCameraBody(float radius);
    AXCollisionBody* createTerrainBody(vxgl::CHeightField* heightField);
    // A mesh body of a collision container's mesh (the caller keeps its own reference).
    AXCollisionBody* createMeshBody(vxgl::CBvhResource* mesh, uint64_t group);
    // A placed object's body from its collision file (magic "OC1G"): the file's mesh, else its
    // hull, else a copy of its first primitive shape; mask 263, inactive and out of the grid until
    // the object is placed. Null for data that is not a collision file or is refused.
    AXCollisionBody* createObjectBody(const void* data, uint64_t size, uint64_t group);
    // The field's collision files: a collision file whose mesh becomes one body, or a compressed
    // framework container of such files, one mesh body each (mask 7, inactive, in the grid). The
    // last body made; null when none was (a file without a mesh makes none).
    AXCollisionBody* loadCollisionBodies(const void* data, uint64_t size, uint64_t group);
    // One of the field's collision meshes (a collision file holding a mesh): a body in the grid
    // with the group, mask 263, active. Null for no data, another file or a file without a mesh.
    // With the data resource the file came in, the collision container read from it is kept in
    // that resource.
    AXCollisionBody* addCollisionMesh(const void* data, uint64_t size, uint64_t group,
                                      AXResourceData* source = nullptr);
    AXCollisionBody* createLayerBody(vxgl::CBvhResource* mesh, uint32_t kind);
    // A bare sphere object at the origin, no body.
    vxgl::CCollisionObject* createSphereObject(float radius);

    void enableBody(AXCollisionBody* body);
    void disableBody(AXCollisionBody* body);
    void removeObject(AXCollisionBody* body);

    void addToGrid(AXCollisionBody* body);
    bool removeFromGrid(AXCollisionBody* body);
    bool moveBetweenCells(AXCollisionBody* body, const Vector3& oldPosition, const Vector3& newPosition);
    bool collectNeighbours(std::vector<AXCollisionBody*>& out, const Vector3& position);
    bool collectCell(std::vector<AXCollisionBody*>& out, const Vector3& position);
    uint32_t cellKey(float x, float z) const;

    AXCollisionHit castRay(const AXCollisionRay& ray, float length, uint64_t mask);
    // The y of the highest hit between bottom and top, or FLT_MAX.
    float findGroundHeight(float x, float z, uint64_t mask, float bottom = -1000000.0f, float top = 1000000.0f);
    // Builds the broad phase's grid when the process-wide collision state is stale: one caller
    // builds while the others wait for it; once built, calls return at once until a body moves.
    // The queries above run it first; a map load runs it once the scene stands.
    void buildOnce();
    // How many times the broad phase was rebuilt. the broad phase.
    uint64_t getRebuildCount() const { return m_rebuilds.load(std::memory_order_relaxed); }

    const std::vector<AXCollisionBody*>& getBodies() const { return m_bodies; }
    const std::vector<AXCollisionBody*>& getGridBodies() const { return m_gridBodies; }
    const std::vector<AXCollisionBody*>& getMovingBodies() const { return m_movingBodies; }
    uint64_t getPendingReleaseCount() const { return m_pendingReleases.size(); }
    uint64_t getCellCount() const { return m_cells.size(); }
    SpinLock& getLock() { return m_lock; }

    uint64_t onPair(vxgl::CCollisionBpPair* pair);
    uint64_t onNarrowPhase(vxgl::S_CE_BNP_INPUT* input, vxgl::S_CE_BNP_OUTPUT* output);

private:
    struct PendingRelease {
        vxgl::CCollisionBody* movingBody;
        vxgl::CCollisionObject* object;
    };

    // The mesh body of one collision file; null when it is refused or holds no mesh.
    AXCollisionBody* createMeshBodyFromFile(const void* data, uint64_t size, uint64_t group,
                                            AXResourceData* source = nullptr);
    AXCollisionBody* addBody(vxgl::CCollisionBody* movingBody, vxgl::CCollisionObject* object, uint64_t group,
                             bool setGroup, uint64_t mask, bool setMask, bool active, bool grid);
    // Bodies live in the User heap while the framework heaps exist, else in the host allocator
    // (scenes of tools and tests that run without the heaps); each goes back where it came from.
    // Null when the heap has no room.
    AXCollisionBody* newBody(vxgl::CCollisionBody* movingBody, vxgl::CCollisionObject* object);
    static void deleteBody(AXCollisionBody* body);
    void addMovingBody(AXCollisionBody* body);
    void addToGridLocked(AXCollisionBody* body);
    bool removeFromGridLocked(AXCollisionBody* body);
    void syncRegistrations();
    void processPendingReleases();
    void releaseAll();
    void registerCallbacks();

    vxgl::CCollisionBroadPhase* m_broadPhase = nullptr;
    std::vector<AXCollisionBody*> m_bodies;
    std::vector<AXCollisionBody*> m_gridBodies;
    std::vector<AXCollisionBody*> m_movingBodies;
    std::map<uint32_t, std::vector<AXCollisionBody*>> m_cells;
    std::vector<PendingRelease> m_pendingReleases;
    float m_cellSize = 1000.0f;
    gp::LazyConcreteFunctionoid<uint64_t (AXCollisionScene::*)(vxgl::CCollisionBpPair*)> m_pairCallback;
    gp::LazyConcreteFunctionoid<uint64_t (AXCollisionScene::*)(vxgl::S_CE_BNP_INPUT*, vxgl::S_CE_BNP_OUTPUT*)>
        m_narrowPhaseCallback;
    SpinLock m_lock{1000, 0};
    std::atomic<uint64_t> m_rebuilds{0};
    vxgl::IMemoryAllocator* m_homeHeap = nullptr;  // where create() put the scene; null: the host
};

} // namespace ambrix
