// The collision scene's bodies, cell grid, registration sync, stepping and queries.
#include "ambrix/field/AXCollisionScene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "vxgl/collision/CollisionBody.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/CollisionObject.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/spatial/BvhResource.h"
#include "ambrix/resource/AXResourceData.h"
#include "ambrix/resource/ContainerFiles.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/spatial/CollisionEngine.h"
#include "vxgl/spatial/CollisionObjectList.h"
#include "ambrix/memory/Memory.h"

namespace ambrix {

namespace {

// Shows how far the broad phase's grid has caught up: 0 asks for a refresh, 1 means that a thread
// is refreshing and 2 that it is done. It starts at 0, so the first query refreshes.
std::atomic<int32_t> g_collisionDirty{0};

constexpr uint64_t kSceneBroadPhaseCapacity = 128;
constexpr uint64_t kFloorMask = 263;
// As bits, 263 is 7 plus 256, so kFloorMask accepts all that kFileMask accepts and bit 8 as well.
constexpr uint64_t kFileMask = 7;
constexpr float kCharacterGroundAngle = 85.0f;

// Points carry a fourth component of 1; directions, extents and moves in this code carry 0.
vxgl::CollVector toCollPoint(const Vector3& v) { return vxgl::CollVector(v.getX(), v.getY(), v.getZ(), 1.0f); }

Quaternion eulerQuaternion(const Vector3& angles) {
    Quaternion q;
    Quaternion::setEulerAngles(&q, angles);
    return q;
}

// Half the capsule's straight part: half the height less the radius, unless that leaves 1 or less.
float capsuleHalfLength(float height, float radius) {
    // Height 180 with radius 30 gives 90 - 30 = 60. Height 60 with radius 30 would leave 0, so the
    // full half height of 30 is used and the capsule comes out taller than asked.
    const float half = height * 0.5f;
    const float h = half - radius;
    return h <= 1.0f ? half : h;
}

// Turns the object's axis-aligned bounds into a centre and half sizes: from (0, 0, 0) to (4, 2, 6)
// gives centre (2, 1, 3) and extents (2, 1, 3).
void worldBox(const vxgl::CCollisionObject& object, Vector3& centre, Vector3& extents) {
    vxgl::S_COLL_BOUNDS bounds;
    object.getBounds(bounds);
    centre = Vector3((bounds.max.x() + bounds.min.x()) * 0.5f, (bounds.max.y() + bounds.min.y()) * 0.5f,
                           (bounds.max.z() + bounds.min.z()) * 0.5f);
    extents = Vector3((bounds.max.x() - bounds.min.x()) * 0.5f, (bounds.max.y() - bounds.min.y()) * 0.5f,
                            (bounds.max.z() - bounds.min.z()) * 0.5f);
}

// Removes one entry, the first that matches, and keeps the order of the rest. False means that the
// value was not listed.
template <class T> bool eraseFirst(std::vector<T>& items, const T& value) {
    const auto found = std::find(items.begin(), items.end(), value);
    if (found == items.end())
        return false;
    items.erase(found);
    return true;
}

// The conversion drops the fraction towards zero: with cells of 10, a coordinate of 25 falls in
// cell 2 and -25 in cell -2.
int32_t cellIndex(float v, float cellSize) { return int32_t(v / cellSize); }

// The first index fills the upper sixteen bits and the second is added: (2, 3) gives 131075. The
// sum is unsigned, so a negative index wraps in a defined way and yields the same key each time.
uint32_t makeCellKey(int32_t i, int32_t j) { return (uint32_t(i) << 16) + uint32_t(j); }

} // namespace

// Called after a change that the broad phase's grid does not know of yet. It does no work itself;
// the next query refreshes through buildOnce.
void markCollisionDirty() { g_collisionDirty.store(0, std::memory_order_release); }

int32_t getCollisionDirtyState() { return g_collisionDirty.load(std::memory_order_acquire); }

// One lock for the whole process, shared by all scenes, held around the engine calls that create
// or load collision objects. It is made on first use.
SpinLock& getCollisionCreationLock() {
    static SpinLock lock(1000, 0);
    return lock;
}

// --- AXCollisionBody ---

AXCollisionBody::AXCollisionBody(AXCollisionScene* scene, vxgl::CCollisionBody* movingBody, vxgl::CCollisionObject* object)
    : m_scene(scene), m_movingBody(movingBody), m_object(object) {}

// Releases nothing. The engine objects are given up by releaseEngineObjects or through the scene's
// pending list, because one that is still registered must leave the broad phase first.
AXCollisionBody::~AXCollisionBody() = default;

// A moving body takes precedence over an object, and a body with neither answers the origin. The
// value is the engine's own position; m_offset is not taken out of it.
Vector3 AXCollisionBody::getPosition() const {
    if (m_movingBody != nullptr) {
        const vxgl::CollVector& p = m_movingBody->getPosition();
        return Vector3(p.x(), p.y(), p.z());
    }
    if (m_object != nullptr) {
        vxgl::CollVector p;
        m_object->getPosition(p);
        return Vector3(p.x(), p.y(), p.z());
    }
    return Vector3(0.0f, 0.0f, 0.0f);
}

// Only an object has a rotation here. A body without one answers four zeros, which is not the
// identity rotation (0, 0, 0, 1).
Quaternion AXCollisionBody::getRotation() const {
    return m_object != nullptr ? m_object->getRotation() : Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
}

// Moving bodies are reported as capsules, the shape they are created with here; -1 means that no
// engine object is left.
int AXCollisionBody::getShapeKind() const {
    if (m_movingBody != nullptr)
        return vxgl::COLL_SHAPE_CAPSULE;
    return m_object != nullptr ? int(m_object->getKind()) : -1;
}

Vector3 AXCollisionBody::getHalfExtents() const {
    if (m_object == nullptr || m_movingBody != nullptr)
        return Vector3(0.0f, 0.0f, 0.0f);
    vxgl::CollVector extents;
    m_object->getScale(extents);
    return Vector3(extents.x(), extents.y(), extents.z());
}

void AXCollisionBody::setPosition(const Vector3& position) {
    // Only the offset's height is used. A character of height 180 and radius 30 has an offset of
    // -90, so placing it at height 0 puts the capsule's centre at 90 and its foot on the given
    // point.
    const Vector3 placed(position.getX(), position.getY() - m_offset.getY(), position.getZ());
    if (m_movingBody != nullptr) {
        m_movingBody->setPosition(toCollPoint(placed));
    } else if (m_object != nullptr) {
        // The body must leave the grid before it moves, because its cells are worked out from its
        // present box. It returns only if it was listed, so a body kept out of the grid stays out.
        const bool wasInGrid = m_scene != nullptr && m_scene->removeFromGrid(this);
        m_object->setPosition(toCollPoint(placed));
        if (wasInGrid)
            m_scene->addToGrid(this);
    }
    markCollisionDirty();
}

void AXCollisionBody::setRotation(const Quaternion& rotation) {
    if (m_object == nullptr)
        return;
    // Turning changes the world box, and with it the range of cells that a multi-cell body covers,
    // so such a body is taken out before the turn and entered again after it.
    const bool left = isMultiCell() && m_scene != nullptr && m_scene->removeFromGrid(this);
    m_object->setRotation(rotation);
    if (left)
        m_scene->addToGrid(this);
    markCollisionDirty();
}

void AXCollisionBody::setScale(float scale) {
    if (m_object == nullptr)
        return;
    m_object->setScale(vxgl::CollVector(scale, scale, scale, 0.0f));
    markCollisionDirty();
}

// The group is remembered in any case but reaches the engine only while the body is enabled; for a
// disabled body, enable hands it over later. The mask works the same way.
void AXCollisionBody::setGroup(uint64_t group) {
    m_storedGroup = group;
    if (!isEnabled())
        return;
    if (m_movingBody != nullptr)
        m_movingBody->setGroupBits(group);
    else if (m_object != nullptr)
        m_object->setGroupBits(group);
}

void AXCollisionBody::setMask(uint64_t mask) {
    m_storedMask = mask;
    if (!isEnabled())
        return;
    if (m_movingBody != nullptr)
        m_movingBody->setMaskBits(mask);
    else if (m_object != nullptr)
        m_object->setMaskBits(mask);
}

// While the body is enabled the engine's bits count, as they may have been set directly on the
// engine object. Otherwise the stored copy answers.
uint64_t AXCollisionBody::getGroup() const {
    if (!isEnabled())
        return m_storedGroup;
    if (m_movingBody != nullptr)
        return m_movingBody->getGroupBits();
    return m_object != nullptr ? m_object->getGroupBits() : m_storedGroup;
}

uint64_t AXCollisionBody::getMask() const {
    if (!isEnabled())
        return m_storedMask;
    if (m_movingBody != nullptr)
        return m_movingBody->getMaskBits();
    return m_object != nullptr ? m_object->getMaskBits() : m_storedMask;
}

void AXCollisionBody::setMoveVector(const Vector3& move) {
    if (m_movingBody != nullptr)
        m_movingBody->setVelocity(vxgl::CollVector(move.getX(), move.getY(), move.getZ(), 0.0f));
}

// Moves a moving body at once, unlike setMoveVector, which only hands over a velocity. Bodies with
// an object are left alone.
void AXCollisionBody::translate(const Vector3& move) {
    if (m_movingBody == nullptr)
        return;
    m_movingBody->translate(vxgl::CollVector(move.getX(), move.getY(), move.getZ(), 0.0f));
    markCollisionDirty();
}

// The step may move the body, so the grid counts as outdated afterwards.
void AXCollisionBody::stepBody(bool mode) {
    if (m_movingBody == nullptr)
        return;
    m_movingBody->step(mode);
    markCollisionDirty();
}

bool AXCollisionBody::isGrounded() const { return m_movingBody != nullptr && m_movingBody->isOnGround(); }

// Hands the stored group and mask back to the engine. A suspended body also answers true but stays
// as it is.
bool AXCollisionBody::enable() {
    if (isSuspended() || isEnabled())
        return true;
    if (m_movingBody != nullptr) {
        m_movingBody->setGroupBits(m_storedGroup);
        m_movingBody->setMaskBits(m_storedMask);
    } else if (m_object != nullptr) {
        m_object->setGroupBits(m_storedGroup);
        m_object->setMaskBits(m_storedMask);
    }
    // The dirty flag makes the next syncRegistrations look at this body; it enters the broad phase
    // there and not here.
    setFlagBits(kEnabled | kDirty);
    return true;
}

bool AXCollisionBody::disable() {
    if (!isEnabled())
        return false;
    // Both must be read before kEnabled is cleared, because afterwards the getters answer the old
    // stored values and changes made on the engine object would be lost.
    m_storedGroup = getGroup();
    m_storedMask = getMask();
    // The engine object keeps its place in the broad phase until the next step sees the dirty
    // flag.
    clearFlagBits(kEnabled);
    setFlagBits(kDirty);
    return true;
}

// Disabling comes first so that the current group and mask are saved. From then on enable has no
// effect while the flag is set.
void AXCollisionBody::suspend() {
    disable();
    setFlagBits(kSuspended);
}

void AXCollisionBody::setFloor(bool floor) {
    if (floor)
        setFlagBits(kFloor);
    else
        clearFlagBits(kFloor);
}

// The pointers are cleared after the release, so a second call does nothing.
void AXCollisionBody::releaseEngineObjects() {
    if (m_object != nullptr)
        m_object->release();
    if (m_movingBody != nullptr)
        m_movingBody->release();
    m_object = nullptr;
    m_movingBody = nullptr;
}

// --- AXCollisionScene ---

AXCollisionScene::AXCollisionScene() { m_bodies.reserve(128); }

// The heap is remembered in the scene so that destroy can return the memory where it came from.
// Without a user heap, plain new and delete are used as a pair.
AXCollisionScene* AXCollisionScene::create() {
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_USER);
    AXCollisionScene* scene = heap != nullptr
                                  ? createObject<AXCollisionScene>(heap, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT})
                                  : new AXCollisionScene();
    if (scene != nullptr)
        scene->m_homeHeap = heap;
    return scene;
}

void AXCollisionScene::destroy(AXCollisionScene* scene) {
    if (scene == nullptr)
        return;
    if (scene->m_homeHeap != nullptr)
        destroyObject(scene, scene->m_homeHeap);
    else
        delete scene;
}

// The broad phase goes first, while the objects registered in it still exist. That is why
// releaseAll can release them without unregistering each one.
AXCollisionScene::~AXCollisionScene() {
    if (m_broadPhase != nullptr)
        m_broadPhase->release();
    m_broadPhase = nullptr;
    releaseAll();
}

// May be called again: with a broad phase in place it answers true and changes nothing. False
// means that there is no engine or that creation failed; step and the queries then do nothing.
bool AXCollisionScene::initialize() {
    vxgl::CCollisionEngine* engine = vxgl::getBvhContext();
    if (engine == nullptr || m_broadPhase != nullptr)
        return m_broadPhase != nullptr;
    m_broadPhase = engine->createBroadPhase(kSceneBroadPhaseCapacity, nullptr);
    if (m_broadPhase == nullptr)
        return false;
    registerCallbacks();
    return true;
}

// The broad phase is given the addresses of members of this scene, so the scene must stay where it
// is for as long as the broad phase can call back.
void AXCollisionScene::registerCallbacks() {
    m_pairCallback.bind(this, &AXCollisionScene::onPair);
    m_broadPhase->setCallback(0, vxgl::CCollisionBroadPhase::kPairFilters, 1, &m_pairCallback);
    m_narrowPhaseCallback.bind(this, &AXCollisionScene::onNarrowPhase);
    m_broadPhase->setCallback(0, vxgl::CCollisionBroadPhase::kContactCallbacks, 1, &m_narrowPhaseCallback);
}

// The scene filters only through groups and masks: every pair and every result is accepted.
uint64_t AXCollisionScene::onPair(vxgl::CCollisionBpPair*) { return 1; }

uint64_t AXCollisionScene::onNarrowPhase(vxgl::S_CE_BNP_INPUT*, vxgl::S_CE_BNP_OUTPUT*) { return 1; }

// Runs one collision step: removed bodies leave the broad phase, changed ones enter or leave it,
// then the pairs are updated and dispatched. Both registration steps must come before the update,
// which would otherwise work on outdated members.
bool AXCollisionScene::step() {
    if (m_broadPhase == nullptr)
        return false;
    processPendingReleases();
    syncRegistrations();
    vxgl::CCollisionEngine* engine = vxgl::getBvhContext();
    const bool parallel = engine != nullptr && engine->isMultithreaded();
    m_broadPhase->update(parallel, parallel, parallel, true, nullptr);
    return m_broadPhase->dispatchPairs();
}

// Brings the broad phase in line with the body flags once per step, so enabling or activating a
// body in between costs only a flag. The list is walked without m_lock, so bodies must not be
// added or removed meanwhile.
void AXCollisionScene::syncRegistrations() {
    for (AXCollisionBody* body : m_bodies) {
        const uint16_t flags = body->getFlags();
        const bool active = (flags & AXCollisionBody::kActive) != 0;
        const bool activeSeen = (flags & AXCollisionBody::kActiveSeen) != 0;
        // kActiveSeen holds the activity found at the last visit. A body that is not dirty and
        // whose activity has not changed since needs no work.
        if ((flags & AXCollisionBody::kDirty) == 0 && active == activeSeen)
            continue;
        // Registration needs both states. A box from createBoxBody is enabled but not active, so
        // it stays out of the broad phase until activate is called.
        const bool wanted = body->isEnabled() && active;
        if (wanted && !body->isRegistered()) {
            body->setFlagBits(AXCollisionBody::kRegistered);
            if (body->m_object != nullptr) {
                // The object is added first and entered into the groups second; leaving runs in
                // the opposite order.
                m_broadPhase->addObject(body->m_object);
                m_broadPhase->registerInGroups(body->m_object);
            } else if (body->m_movingBody != nullptr) {
                m_broadPhase->addBody(body->m_movingBody);
            }
        } else if (!wanted && body->isRegistered()) {
            body->clearFlagBits(AXCollisionBody::kRegistered);
            if (body->m_object != nullptr) {
                m_broadPhase->unregisterFromGroups(body->m_object);
                m_broadPhase->removeObject(body->m_object);
            } else if (body->m_movingBody != nullptr) {
                m_broadPhase->removeBody(body->m_movingBody);
            }
        }
        // The marks are reset even when nothing was registered or removed, as with a body disabled
        // and enabled again between two steps.
        body->clearFlagBits(AXCollisionBody::kDirty | AXCollisionBody::kActiveSeen);
        if (active)
            body->setFlagBits(AXCollisionBody::kActiveSeen);
    }
}

// Finishes the removal of bodies that removeObject found registered. Each object leaves the broad
// phase before its reference is given up. The caller must have checked m_broadPhase, as step does.
void AXCollisionScene::processPendingReleases() {
    for (const PendingRelease& pending : m_pendingReleases) {
        if (pending.object != nullptr) {
            m_broadPhase->unregisterFromGroups(pending.object);
            m_broadPhase->removeObject(pending.object);
        } else if (pending.movingBody != nullptr) {
            m_broadPhase->removeBody(pending.movingBody);
        }
        if (pending.object != nullptr)
            pending.object->release();
        if (pending.movingBody != nullptr)
            pending.movingBody->release();
    }
    m_pendingReleases.clear();
}

// Ends all bodies without touching the broad phase, which the destructor has released by then.
void AXCollisionScene::releaseAll() {
    {
        // These lists only refer to bodies that m_bodies owns, so they are emptied before the
        // bodies are deleted and hold no dead pointers.
        SpinLockGuard guard(&m_lock);
        m_movingBodies.clear();
        m_gridBodies.clear();
        m_cells.clear();
    }
    for (AXCollisionBody* body : m_bodies) {
        // Must come before the deletion, as the body's destructor does not release its engine
        // objects.
        body->releaseEngineObjects();
        deleteBody(body);
    }
    m_bodies.clear();
    // Bodies removed since the last step left their engine references here, and no further step
    // will come to release them.
    for (const PendingRelease& pending : m_pendingReleases) {
        if (pending.object != nullptr)
            pending.object->release();
        if (pending.movingBody != nullptr)
            pending.movingBody->release();
    }
    m_pendingReleases.clear();
}

// Makes the body and notes its heap, which deleteBody needs to choose the matching way of freeing
// it. It enters the body in no list; addBody does that.
AXCollisionBody* AXCollisionScene::newBody(vxgl::CCollisionBody* movingBody, vxgl::CCollisionObject* object) {
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_USER);
    AXCollisionBody* body =
        heap != nullptr ? createObject<AXCollisionBody>(heap, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT}, this,
                                                        movingBody, object)
                        : new AXCollisionBody(this, movingBody, object);
    if (body != nullptr)
        body->m_heap = heap;
    return body;
}

void AXCollisionScene::deleteBody(AXCollisionBody* body) {
    if (body == nullptr)
        return;
    if (body->m_heap != nullptr)
        destroyObject(body, body->m_heap);
    else
        delete body;
}

// Takes over the caller's reference to movingBody or object, even when it fails. Two null pointers
// give null, so the create methods can pass on the result of a failed engine call without a check.
AXCollisionBody* AXCollisionScene::addBody(vxgl::CCollisionBody* movingBody, vxgl::CCollisionObject* object,
                                           uint64_t group, bool setGroup, uint64_t mask, bool setMask, bool active,
                                           bool grid) {
    if (movingBody == nullptr && object == nullptr)
        return nullptr;
    AXCollisionBody* body = newBody(movingBody, object);
    if (body == nullptr) {
        // The body would have owned them.
        if (movingBody != nullptr)
            movingBody->release();
        if (object != nullptr)
            object->release();
        return nullptr;
    }
    const uint64_t engineGroup = movingBody != nullptr ? movingBody->getGroupBits() : object->getGroupBits();
    const uint64_t engineMask = movingBody != nullptr ? movingBody->getMaskBits() : object->getMaskBits();
    // With setGroup or setMask false the engine's own value is kept. createSphereBody passes a
    // mask of 0 with setMask false, so the body stores the engine's mask and not 0.
    body->m_storedGroup = setGroup ? group : engineGroup;
    body->m_storedMask = setMask ? mask : engineMask;
    {
        SpinLockGuard guard(&m_lock);
        m_bodies.push_back(body);
    }
    // Enabling hands the stored group and mask to the engine, so both must be set before this
    // call.
    enableBody(body);
    if (active)
        body->activate();
    // addToGrid takes m_lock itself, so the guard above has to end before this point.
    if (grid)
        addToGrid(body);
    return body;
}

// Lists a body that addBody has already entered into m_bodies. The list does not own it, and a
// second call would list it twice.
void AXCollisionScene::addMovingBody(AXCollisionBody* body) {
    if (body == nullptr)
        return;
    SpinLockGuard guard(&m_lock);
    m_movingBodies.push_back(body);
}

// The box is enabled and placed in the grid but not active, so queries by cell find it while the
// broad phase does not hold it yet. The sphere, cylinder and capsule below start the same way.
AXCollisionBody* AXCollisionScene::createBoxBody(const Vector3& position, const Vector3& rotation,
                                                 const Vector3& halfExtents, uint64_t group) {
    vxgl::CCollisionEngine* engine = vxgl::getBvhContext();
    if (engine == nullptr)
        return nullptr;
    vxgl::S_COLL_OBB box;
    vxgl::initObbFromQuaternion(box, toCollPoint(position), eulerQuaternion(rotation),
                                vxgl::CollVector(halfExtents.getX(), halfExtents.getY(), halfExtents.getZ(), 0.0f));
    vxgl::CCollisionObject* object;
    {
        // The creation lock covers just the engine call; addBody then works under the scene's own
        // lock.
        SpinLockGuard guard(&getCollisionCreationLock());
        object = engine->createShape0(box);
    }
    return addBody(nullptr, object, group, true, 0, false, false, true);
}

AXCollisionBody* AXCollisionScene::createSphereBody(const Vector3& position, float radius, uint64_t group) {
    vxgl::CCollisionEngine* engine = vxgl::getBvhContext();
    if (engine == nullptr)
        return nullptr;
    vxgl::CCollisionObject* object;
    {
        SpinLockGuard guard(&getCollisionCreationLock());
        object = engine->createShape1(vxgl::S_COLL_SPHERE{toCollPoint(position), radius});
    }
    return addBody(nullptr, object, group, true, 0, false, false, true);
}

AXCollisionBody* AXCollisionScene::createCylinderBody(const Vector3& position, const Vector3& rotation,
                                                      float height, float radius, uint64_t group) {
    vxgl::CCollisionEngine* engine = vxgl::getBvhContext();
    if (engine == nullptr)
        return nullptr;
    vxgl::S_COLL_CYLINDER cylinder;
    // The cylinder is built upright along the y axis from half its height and is turned to the
    // wanted rotation afterwards.
    vxgl::initCylinder(cylinder, toCollPoint(position), vxgl::CollVector(0, 1, 0, 0), height * 0.5f, radius);
    vxgl::CCollisionObject* object;
    {
        SpinLockGuard guard(&getCollisionCreationLock());
        object = engine->createShape2(cylinder);
    }
    if (object != nullptr)
        object->setRotation(eulerQuaternion(rotation));
    return addBody(nullptr, object, group, true, 0, false, false, true);
}

AXCollisionBody* AXCollisionScene::createCapsuleBody(const Vector3& position, const Vector3& rotation,
                                                     float height, float radius, uint64_t group) {
    vxgl::CCollisionEngine* engine = vxgl::getBvhContext();
    if (engine == nullptr)
        return nullptr;
    // For height 180 and radius 30 this is 60, so half the finished capsule measures 60 + 30 = 90,
    // the height of its centre above its foot.
    const float h = capsuleHalfLength(height, radius);
    vxgl::S_COLL_CAPSULE capsule;
    vxgl::initCylinder(capsule, toCollPoint(position), vxgl::CollVector(0, 1, 0, 0), h, radius);
    vxgl::CCollisionObject* object;
    {
        SpinLockGuard guard(&getCollisionCreationLock());
        object = engine->createShape3(capsule);
    }
    if (object != nullptr)
        object->setRotation(eulerQuaternion(rotation));
    AXCollisionBody* body = addBody(nullptr, object, group, true, 0, false, false, true);
    // Set after creation, so the capsule starts centred on position, while later calls of
    // setPosition place its foot.
    if (body != nullptr)
        body->setOffset(Vector3(0.0f, -(h + radius), 0.0f));
    return body;
}

// Makes a moving body that stands on position. It is active from the start and is kept in
// m_movingBodies rather than in the grid, which takes only bodies with an object.
AXCollisionBody* AXCollisionScene::createCharacterBody(const Vector3& position, float height, float radius,
                                                       float slopeAngle, uint64_t group) {
    vxgl::CCollisionEngine* engine = vxgl::getBvhContext();
    if (engine == nullptr)
        return nullptr;
    const float h = capsuleHalfLength(height, radius);
    // The engine places a capsule by its centre, so the foot point is raised by half the capsule:
    // with h 60 and radius 30, a foot at height 0 gives a centre at 90.
    const Vector3 centre(position.getX(), position.getY() + h + radius, position.getZ());
    vxgl::S_COLL_CAPSULE capsule;
    vxgl::initCylinder(capsule, toCollPoint(centre), vxgl::CollVector(0, 1, 0, 0), h, radius);
    vxgl::CCollisionBody* moving;
    {
        SpinLockGuard guard(&getCollisionCreationLock());
        moving = engine->createBody(capsule);
    }
    if (moving == nullptr)
        return nullptr;
    moving->setGroupBits(group);
    // The slope limit comes from the caller, while the ground angle is the same for all
    // characters.
    moving->slopeAngle = slopeAngle;
    moving->groundAngle = kCharacterGroundAngle;
    AXCollisionBody* body = addBody(moving, nullptr, group, true, 0, false, true, false);
    if (body == nullptr)
        return nullptr;
    // Matches the raise at creation, so a later setPosition with a foot point gives the same
    // centre.
    body->setOffset(Vector3(0.0f, -(h + radius), 0.0f));
    addMovingBody(body);
    return body;
}

AXCollisionBody* AXCollisionScene::createCameraBody(float radius) {
    vxgl::CCollisionEngine* engine = vxgl::getBvhContext();
    if (engine == nullptr)
        return nullptr;
    vxgl::S_COLL_CAPSULE capsule;
    // The straight part is almost nothing, so the capsule is nearly a sphere of the given radius
    // around the origin.
    vxgl::initCylinder(capsule, vxgl::CollVector(0, 0, 0, 1), vxgl::CollVector(0, 1, 0, 0), 0.01f, radius);
    vxgl::CCollisionBody* moving;
    {
        SpinLockGuard guard(&getCollisionCreationLock());
        moving = engine->createBody(capsule);
    }
    if (moving == nullptr)
        return nullptr;
    // Neither group nor mask is given, so the camera keeps those the engine set on the new body.
    AXCollisionBody* body = addBody(moving, nullptr, 0, false, 0, false, true, false);
    if (body == nullptr)
        return nullptr;
    body->setOffset(Vector3(0.0f, -(0.05f + radius), 0.0f));
    addMovingBody(body);
    return body;
}

// The terrain starts active and stays out of the grid. The caller keeps its own reference to the
// height field, as the object gets one of its own.
AXCollisionBody* AXCollisionScene::createTerrainBody(vxgl::CHeightField* heightField) {
    vxgl::CCollisionEngine* engine = vxgl::getBvhContext();
    if (engine == nullptr || heightField == nullptr)
        return nullptr;
    vxgl::CCollisionObject* object;
    {
        SpinLockGuard guard(&getCollisionCreationLock());
        // The object takes over this reference.
        heightField->addRef();
        // When creation fails, no object holds the added reference, so it is given back at once.
        object = engine->createHeightFieldObject(heightField);
        if (object == nullptr)
            heightField->release();
    }
    return addBody(nullptr, object, 1, true, kFloorMask, true, true, false);
}

// The plain form of a mesh body: inactive, in the grid and with the file mask. addCollisionMesh
// and createLayerBody start from it and change those settings. The mesh reference is handled as
// for the height field.
AXCollisionBody* AXCollisionScene::createMeshBody(vxgl::CBvhResource* mesh, uint64_t group) {
    vxgl::CCollisionEngine* engine = vxgl::getBvhContext();
    if (engine == nullptr || mesh == nullptr)
        return nullptr;
    vxgl::CCollisionObject* object;
    {
        SpinLockGuard guard(&getCollisionCreationLock());
        mesh->addRef();
        object = engine->createMeshObject(mesh);
        if (object == nullptr)
            mesh->release();
    }
    return addBody(nullptr, object, group, true, kFileMask, true, false, true);
}

namespace {

constexpr char kCollisionFileMagic[4] = {'O', 'C', '1', 'G'};

// The size is tested before the comparison, so a buffer shorter than the mark is refused without
// reading past its end.
bool isCollisionFile(const void* data, uint64_t size) {
    return data != nullptr && size >= sizeof kCollisionFileMagic &&
           std::memcmp(data, kCollisionFileMagic, sizeof kCollisionFileMagic) == 0;
}

// The objects of a collision file held in memory (read under the creation lock); null when the
// file is refused.
vxgl::CCollisionObjectList* readCollisionFileBytes(vxgl::CCollisionEngine& engine, const void* data, uint64_t size) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, size);
    // Held until the function returns, so a caller must not hold the creation lock already.
    SpinLockGuard guard(&getCollisionCreationLock());
    return engine.loadCollisionFile(&stream);
}

} // namespace

// Loads the file into an object list and makes a mesh body from its first object. An empty list,
// or a first object of another kind, gives null. With a source, the loaded list is attached to it
// in either case.
AXCollisionBody* AXCollisionScene::createMeshBodyFromFile(const void* data, uint64_t size, uint64_t group,
                                                          AXResourceData* source) {
    vxgl::CCollisionEngine* engine = vxgl::getBvhContext();
    if (engine == nullptr || !isCollisionFile(data, size))
        return nullptr;
    vxgl::CCollisionObjectList* container = readCollisionFileBytes(*engine, data, size);
    if (container == nullptr)
        return nullptr;
    AXCollisionBody* body = nullptr;
    vxgl::CCollisionObject* first = container->getItem(0);
    if (first != nullptr && first->getKind() == vxgl::COLL_SHAPE_MESH) {
        const auto* mesh = static_cast<const vxgl::S_COLL_MESH*>(first->getShape());
        // createMeshBody adds a reference to the mesh, so the new body keeps it alive even when
        // the list is released below.
        body = createMeshBody(const_cast<vxgl::CBvhResource*>(mesh->data), group);
    }
    if (source != nullptr)
        source->setAttachedResource(container);
    else
        container->release();
    return body;
}

// Accepts a bare collision file or a container of them, told apart by the mark at the start.
AXCollisionBody* AXCollisionScene::loadCollisionBodies(const void* data, uint64_t size, uint64_t group) {
    if (data == nullptr)
        return nullptr;
    if (isCollisionFile(data, size))
        return createMeshBodyFromFile(data, size, group);
    std::vector<UnpackedSection> entries;
    if (!unpackContainer(static_cast<const uint8_t*>(data), size, true, entries))
        return nullptr;
    AXCollisionBody* last = nullptr;
    // Each section that is a collision file gives a body, and all of them stay in the scene. Only
    // the last section's result is answered, which is null when that one is refused.
    for (const UnpackedSection& entry : entries)
        last = createMeshBodyFromFile(entry.data.data(), entry.data.size(), group);
    return last;
}

// A mesh that collides at once: the file mask gives way to the floor mask, and activation lets the
// next step register it. The body is already enabled, so the mask goes straight to the engine.
AXCollisionBody* AXCollisionScene::addCollisionMesh(const void* data, uint64_t size, uint64_t group,
                                                    AXResourceData* source) {
    AXCollisionBody* body = createMeshBodyFromFile(data, size, group, source);
    if (body == nullptr)
        return nullptr;
    body->setMask(kFloorMask);
    body->activate();
    return body;
}

// Unlike the mesh loaders this takes any shape and leaves the body inactive and outside the grid.
AXCollisionBody* AXCollisionScene::createObjectBody(const void* data, uint64_t size, uint64_t group) {
    vxgl::CCollisionEngine* engine = vxgl::getBvhContext();
    if (engine == nullptr || !isCollisionFile(data, size))
        return nullptr;
    vxgl::CCollisionObject* object = nullptr;
    {
        vxgl::CCollisionObjectList* container = readCollisionFileBytes(*engine, data, size);
        if (container == nullptr)
            return nullptr;
        // Must stay below the read, which takes and frees the same lock itself.
        SpinLockGuard guard(&getCollisionCreationLock());
        // A mesh or a hull is the container's only object and is taken as it is; primitive shapes
        // give a copy of the first, so the body owns its object alone.
        if (vxgl::CCollisionObject* first = container->getItem(0)) {
            const vxgl::CollShapeKind kind = first->getKind();
            if (kind == vxgl::COLL_SHAPE_MESH || kind == vxgl::COLL_SHAPE_CONVEX_HULL) {
                // The added reference outlives the release of the list below and becomes the
                // body's own.
                first->addRef();
                object = first;
            } else {
                object = engine->cloneObject(*first);
            }
        }
        // Reached for an empty list too; the object is then null and addBody answers null.
        container->release();
    }
    return addBody(nullptr, object, group, true, kFloorMask, true, false, false);
}

// Picks the group from a table by kind and refuses a kind beyond its end. A negative number turned
// into uint32_t becomes very large and is refused as well.
AXCollisionBody* AXCollisionScene::createLayerBody(vxgl::CBvhResource* mesh, uint32_t kind) {
    if (kind >= std::size(collisionKindGroups))
        return nullptr;
    AXCollisionBody* body = createMeshBody(mesh, collisionKindGroups[kind]);
    if (body == nullptr)
        return nullptr;
    // createMeshBody enters every mesh into the grid, but a layer is not to be found by cell.
    removeFromGrid(body);
    body->setMask(kFloorMask);
    body->activate();
    return body;
}

// Creates a bare object around the origin. It belongs to no body or list of the scene, so
// releaseAll does not release it.
vxgl::CCollisionObject* AXCollisionScene::createSphereObject(float radius) {
    vxgl::CCollisionEngine* engine = vxgl::getBvhContext();
    if (engine == nullptr)
        return nullptr;
    SpinLockGuard guard(&getCollisionCreationLock());
    return engine->createShape1(vxgl::S_COLL_SPHERE{vxgl::CollVector(0, 0, 0, 1), radius});
}

void AXCollisionScene::enableBody(AXCollisionBody* body) {
    if (body != nullptr)
        body->enable();
}

void AXCollisionScene::disableBody(AXCollisionBody* body) {
    if (body != nullptr)
        body->disable();
}

// Takes the body out of all lists and deletes it, so the pointer is dead for the caller
// afterwards. A body that m_bodies does not list is not deleted.
void AXCollisionScene::removeObject(AXCollisionBody* body) {
    if (body == nullptr)
        return;
    SpinLockGuard guard(&m_lock);
    if (body->m_movingBody != nullptr)
        eraseFirst(m_movingBodies, body);
    // Must run while the engine object still exists, because the cells are worked out from its
    // bounds.
    if (body->m_object != nullptr)
        removeFromGridLocked(body);
    const auto found = std::find(m_bodies.begin(), m_bodies.end(), body);
    if (found == m_bodies.end())
        return;
    // A registered object is still known to the broad phase, which is changed only during a step.
    // Its references therefore move to the pending list; an unregistered object can be released at
    // once.
    if (body->isRegistered())
        m_pendingReleases.push_back(PendingRelease{body->m_movingBody, body->m_object});
    else
        body->releaseEngineObjects();
    m_bodies.erase(found);
    deleteBody(body);
}

uint32_t AXCollisionScene::cellKey(float x, float z) const {
    return makeCellKey(cellIndex(x, m_cellSize), cellIndex(z, m_cellSize));
}

// Only bodies with an object can enter, so for a character or camera body the call does nothing.
void AXCollisionScene::addToGrid(AXCollisionBody* body) {
    if (body == nullptr || body->m_object == nullptr)
        return;
    SpinLockGuard guard(&m_lock);
    addToGridLocked(body);
}

// The caller must hold m_lock and make sure that the body has an object.
void AXCollisionScene::addToGridLocked(AXCollisionBody* body) {
    Vector3 centre, extents;
    worldBox(*body->m_object, centre, extents);
    // Removal finds the cells again from this centre, even if the object has moved in the
    // meantime.
    body->m_cellCentre = centre;
    m_gridBodies.push_back(body);
    // A box as wide as a cell or wider is listed in each cell it touches. With cells of 10, a half
    // size of 5 counts as wide, while 4 in both directions goes by the centre alone.
    if (m_cellSize <= 2.0f * extents.getX() || m_cellSize <= 2.0f * extents.getZ()) {
        // A box centred at 25 with half size 12 reaches from 13 to 37 and so covers cells 1 to 3
        // in that direction.
        const int32_t i0 = cellIndex(centre.getX() - extents.getX(), m_cellSize);
        const int32_t i1 = cellIndex(centre.getX() + extents.getX(), m_cellSize);
        const int32_t j0 = cellIndex(centre.getZ() - extents.getZ(), m_cellSize);
        const int32_t j1 = cellIndex(centre.getZ() + extents.getZ(), m_cellSize);
        for (int32_t i = i0; i <= i1; ++i)
            for (int32_t j = j0; j <= j1; ++j)
                m_cells[makeCellKey(i, j)].push_back(body);
        body->setFlagBits(AXCollisionBody::kMultiCell);
    } else {
        // Such a box may still reach into the next cell: centred at 9 with half size 4 it ends at
        // 13 but is listed in cell 0. collectNeighbours makes up for this by looking at the cells
        // around.
        m_cells[cellKey(centre.getX(), centre.getZ())].push_back(body);
        body->clearFlagBits(AXCollisionBody::kMultiCell);
    }
}

// Answers whether the body was listed in a cell, which setPosition uses to decide whether to enter
// it again.
bool AXCollisionScene::removeFromGrid(AXCollisionBody* body) {
    if (body == nullptr || body->m_object == nullptr)
        return false;
    SpinLockGuard guard(&m_lock);
    return removeFromGridLocked(body);
}

bool AXCollisionScene::removeFromGridLocked(AXCollisionBody* body) {
    // The cells are found from the centre the body was entered with, so a body moved behind the
    // scene's back still leaves the cells it is listed in.
    Vector3 centre, extents;
    // The extents are measured now, while the centre is the remembered one. A change of size or
    // rotation must therefore come after the removal, or a different range of cells would be
    // searched.
    worldBox(*body->m_object, centre, extents);
    centre = body->m_cellCentre;
    bool found = false;
    const auto removeFromCell = [&](uint32_t key) {
        const auto cell = m_cells.find(key);
        if (cell == m_cells.end())
            return;
        if (eraseFirst(cell->second, body))
            found = true;
        // Empty cells are dropped so that the map does not keep growing as bodies wander. The
        // iterator is invalid from here on.
        if (cell->second.empty())
            m_cells.erase(cell);
    };
    // The flag set on entry decides, so the body is removed the way it was added.
    if (body->isMultiCell()) {
        const int32_t i0 = cellIndex(centre.getX() - extents.getX(), m_cellSize);
        const int32_t i1 = cellIndex(centre.getX() + extents.getX(), m_cellSize);
        const int32_t j0 = cellIndex(centre.getZ() - extents.getZ(), m_cellSize);
        const int32_t j1 = cellIndex(centre.getZ() + extents.getZ(), m_cellSize);
        for (int32_t i = i0; i <= i1; ++i)
            for (int32_t j = j0; j <= j1; ++j)
                removeFromCell(makeCellKey(i, j));
    } else {
        removeFromCell(cellKey(centre.getX(), centre.getZ()));
    }
    // Runs even when no cell listed the body, so the plain list does not keep it.
    eraseFirst(m_gridBodies, body);
    return found;
}

// Moves one listing from the cell of the old position to that of the new one. False means that
// both lie in the same cell or that the body was not listed in the old one.
bool AXCollisionScene::moveBetweenCells(AXCollisionBody* body, const Vector3& oldPosition,
                                        const Vector3& newPosition) {
    const uint32_t from = cellKey(oldPosition.getX(), oldPosition.getZ());
    const uint32_t to = cellKey(newPosition.getX(), newPosition.getZ());
    if (from == to)
        return false;
    SpinLockGuard guard(&m_lock);
    const auto cell = m_cells.find(from);
    // A body missing from the old cell is not added to the new one, so this call cannot bring a
    // body into the grid.
    if (cell == m_cells.end() || !eraseFirst(cell->second, body))
        return false;
    if (cell->second.empty())
        m_cells.erase(cell);
    // May create the cell, and adding to the map can invalidate iterators, so the old cell is
    // dealt with first.
    m_cells[to].push_back(body);
    return true;
}

// Gathers the bodies of the nine cells around the position. A body listed in several cells appears
// once for each: one that spans cells 1 to 3 along x appears three times for a position in cell 2.
bool AXCollisionScene::collectNeighbours(std::vector<AXCollisionBody*>& out, const Vector3& position) {
    out.clear();
    // Reserved before the lock is taken, so it is held for less time; more than 128 entries still
    // fit, as the vector grows.
    out.reserve(128);
    const int32_t i = cellIndex(position.getX(), m_cellSize);
    const int32_t j = cellIndex(position.getZ(), m_cellSize);
    SpinLockGuard guard(&m_lock);
    for (int32_t di = -1; di <= 1; ++di)
        for (int32_t dj = -1; dj <= 1; ++dj) {
            const auto cell = m_cells.find(makeCellKey(i + di, j + dj));
            if (cell != m_cells.end())
                out.insert(out.end(), cell->second.begin(), cell->second.end());
        }
    return !out.empty();
}

// Looks at one cell only, so it can miss a small body that reaches in from the next cell;
// collectNeighbours finds those too.
bool AXCollisionScene::collectCell(std::vector<AXCollisionBody*>& out, const Vector3& position) {
    out.clear();
    out.reserve(128);
    SpinLockGuard guard(&m_lock);
    const auto cell = m_cells.find(cellKey(position.getX(), position.getZ()));
    if (cell != m_cells.end())
        out.insert(out.end(), cell->second.begin(), cell->second.end());
    return !out.empty();
}

// Lets one thread refresh the grid while the others wait for it, so that queries from several
// threads share a single refresh.
void AXCollisionScene::buildOnce() {
    if (m_broadPhase == nullptr)
        return;
    for (;;) {
        int32_t expected = 0;
        // Only the thread that changes 0 to 1 does the work. On failure, expected receives the
        // state that was found, which the code below goes by.
        if (g_collisionDirty.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
            m_broadPhase->refreshGrid(true, nullptr);
            m_rebuilds.fetch_add(1, std::memory_order_relaxed);
            // The release order pairs with the acquire loads of the waiting threads, so a thread
            // that reads 2 also sees the refreshed grid.
            g_collisionDirty.store(2, std::memory_order_release);
            return;
        }
        // Another thread is refreshing: give up the time slice and look again until the state is
        // no longer 1.
        while (expected == 1) {
            std::this_thread::yield();
            expected = g_collisionDirty.load(std::memory_order_acquire);
        }
        // With 2 the grid is ready. With 0 it was marked dirty again, so the loop starts over and
        // this thread may do the refresh.
        if (expected == 2)
            return;
    }
}

namespace {

// Each thread's bit-set memory for the broad phase's queries, max(object count, 32) words, so a
// query takes no bit sets of its own; it only grows.
struct QueryBitMemory {
    // Points into the calling thread's own vector, so it must not be kept or released: a later
    // call on the same thread may move the memory.
    void* data;
    uint64_t bytes;
};

QueryBitMemory queryBitMemory(const vxgl::CCollisionBroadPhase& broadPhase) {
    thread_local std::vector<uint32_t> words;
    // Ten objects give the minimum of 32 words, or 128 bytes; a hundred objects give 100 words, or
    // 400 bytes.
    const size_t wanted = std::max<size_t>(size_t(broadPhase.getObjectCount()), 32);
    if (words.size() < wanted)
        words.resize(wanted);
    return {words.data(), uint64_t(words.size()) * sizeof(uint32_t)};
}

} // namespace

// Answers the default hit when the length is 0, when there is no broad phase or when nothing is
// struck.
AXCollisionHit AXCollisionScene::castRay(const AXCollisionRay& ray, float length, uint64_t mask) {
    AXCollisionHit hit;
    if (length == 0.0f || m_broadPhase == nullptr)
        return hit;
    // Brings in the moves made since the last query, before the sweep reads the grid.
    buildOnce();
    vxgl::S_BP_SWEEP_QUERY query;
    query.origin = toCollPoint(ray.start);
    query.direction = vxgl::CollVector(ray.direction.getX(), ray.direction.getY(), ray.direction.getZ(), 0.0f);
    query.maximumDistance = length;
    query.mask = mask;
    query.maskMode = 1;
    const QueryBitMemory memory = queryBitMemory(*m_broadPhase);
    // Each thread lends its own memory, so simultaneous queries do not write into each other's bit
    // sets.
    query.bitSetMemory = memory.data;
    query.bitSetBytes = memory.bytes;
    if (m_broadPhase->sweep(query) != nullptr) {
        hit.position = Vector3(query.hitPoint.x(), query.hitPoint.y(), query.hitPoint.z());
        hit.normal = Vector3(query.hitNormal.x(), query.hitNormal.y(), query.hitNormal.z());
        // The pointer is passed on without adding a reference, so it lasts no longer than the
        // object does.
        hit.object = query.hitObject;
        hit.hit = 1;
    }
    return hit;
}

// Looks straight down at (x, z) between the two heights. Without a broad phase the answer is
// FLT_MAX, which callers must tell apart from a real height.
float AXCollisionScene::findGroundHeight(float x, float z, uint64_t mask, float bottom, float top) {
    if (m_broadPhase == nullptr)
        return FLT_MAX;
    buildOnce();
    const QueryBitMemory memory = queryBitMemory(*m_broadPhase);
    return m_broadPhase->castRayDown(x, z, mask, bottom, top, memory.data, memory.bytes);
}

} // namespace ambrix
