// The effect collision system and scene over the collision engine, the process-wide set-up, and
// the collision operations the element runtime calls through.
#include "vxgl/effect/EffectCollisionSystem.h"

#include "EffectCollisionRecords.h"

#include <atomic>
#include <cstring>
#include <new>

#include "vxgl/collision/CollisionObject.h"
#include "vxgl/effect/EffectCollision.h"
#include "vxgl/effect/EffectCollisionShape.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/spatial/CollisionEngine.h"

namespace vxgl {

namespace effectcollisionrecords {

// Connects effect elements to the collision engine through two reference-counted wrappers, one
// over the engine and one over a broad phase. initialize creates the system, acquires the particle
// table, publishes both through atomics and then installs kElementCollisionOps, through which the
// element runtime reaches the ops functions. Those that need the system or the table load it on
// each call and allow for its absence. createEffectCollisionScene wraps a broad phase and
// registers the effect handlers on it. shutdown removes the operations before it drops the objects
// behind them.
std::atomic<bool> g_effectCollisionOnEngine{false};

} // namespace effectcollisionrecords

namespace {

using effectcollisionrecords::g_effectCollisionOnEngine;

std::atomic<bool> g_effectCollisionInitialized{false};
std::atomic<CEffectCollisionSystem*> g_effectCollisionSystem{nullptr};
std::atomic<CEffectParticleManagerTable*> g_effectCollisionTable{nullptr};

// A null allocator means the global heap, with nothrow so that failure comes back as null, which
// both create functions test. The same allocator pointer has to reach freeWrapper, or the memory
// would go back to the wrong heap; each wrapper keeps it for that purpose.
void* allocateWrapper(IMemoryAllocator* allocator, uint64_t size) {
    S_ALLOC_TAG tag;
    tag.category = 9;
    return allocator != nullptr ? allocator->allocateZero(size, tag) : ::operator new(size, std::nothrow);
}

void freeWrapper(IMemoryAllocator* allocator, void* memory) {
    if (allocator != nullptr)
        allocator->free(memory);
    else
        ::operator delete(memory);
}

CollVector vectorAt(const uint8_t* at) {
    float f[4];
    std::memcpy(f, at, 16);
    return CollVector(f[0], f[1], f[2], f[3]);
}

// The axial bodies hold the radius before the full length; the library's records hold the half
// length before the radius.
S_COLL_CYLINDER cylinderFromBody(const void* description) {
    const auto* body = static_cast<const uint8_t*>(description);
    S_COLL_CYLINDER record;
    record.centre = vectorAt(body);
    record.axis = vectorAt(body + 16);
    float radius, length;
    std::memcpy(&radius, body + 32, 4);
    std::memcpy(&length, body + 36, 4);
    record.radius = radius;
    record.halfHeight = 0.5f * length;
    return record;
}

// --- The element runtime's collision operations ---

void opsAttach(void* handler, void* object) {
    static_cast<IEffectCollisionScene*>(handler)->addObject(static_cast<CCollisionObject*>(object));
}
void opsDetach(void* handler, void* object) {
    static_cast<IEffectCollisionScene*>(handler)->removeObject(static_cast<CCollisionObject*>(object));
}
void opsReleaseHandler(void* handler) { static_cast<IEffectCollisionScene*>(handler)->release(); }
// The node's shape block keeps the two words the instance copies at 8 and 12 and the shape record
// from 16.
void* opsCreateObject(void* block, int32_t id) {
    auto* shape = static_cast<uint8_t*>(block) + 16;
    // The row is the one bindShape stored. An unbound record gives null, and so does a kind whose
    // row creates no body.
    const S_EFFECT_SHAPE_OPS* row = boundCollisionShapeOps(shape);
    return row != nullptr ? row->registerBody(shape, id) : nullptr;
}
void opsInitObject(void* object, void* userA, void* userB, uint8_t* instance) {
    if (CEffectCollisionSystem* system = CEffectCollisionSystem::instance())
        system->bindParticle(static_cast<CCollisionObject*>(object), userA, userB, instance);
}
// Once the system is gone the object is released directly, so a reference held past shutdown is
// still given up.
void opsReleaseObject(void* object) {
    if (CEffectCollisionSystem* system = CEffectCollisionSystem::instance())
        system->releaseObject(static_cast<CCollisionObject*>(object));
    else if (object != nullptr)
        static_cast<CCollisionObject*>(object)->release();
}
void opsUnregisterElement(uint8_t* element) {
    if (CEffectParticleManagerTable* table = g_effectCollisionTable.load(std::memory_order_acquire)) {
        // A handler may be reading the slot: wait until none is inside before it goes.
        table->waitIdle();
        table->unregisterNode(element);
    }
}

void opsSetPosition(void* object, const float* position) {
    if (CEffectCollisionSystem* system = CEffectCollisionSystem::instance())
        system->setObjectPosition(static_cast<CCollisionObject*>(object), position);
}
void opsSetPositionRotation(void* object, const float* position, const float* rotation) {
    if (CEffectCollisionSystem* system = CEffectCollisionSystem::instance())
        system->setObjectPositionAndRotation(static_cast<CCollisionObject*>(object), position,
                                             Quaternion(rotation[0], rotation[1], rotation[2], rotation[3]));
}

void opsRetainHandler(void* handler) { static_cast<IEffectCollisionScene*>(handler)->addRef(); }
// Returns the slot as a signed number, with -1 both when no table is published and when
// registerNode hands back kNoSlot.
int32_t opsRegisterElement(uint8_t* element) {
    CEffectParticleManagerTable* table = g_effectCollisionTable.load(std::memory_order_acquire);
    if (table == nullptr)
        return -1;
    const uint32_t slot = table->registerNode(element);
    return slot == CEffectParticleManagerTable::kNoSlot ? -1 : int32_t(slot);
}

// Filled by position, so the order must follow the fields of S_EFFECT_COLLISION_OPS. The compiler
// can't catch every swap: opsAttach and opsDetach share a signature, as do opsReleaseHandler,
// opsReleaseObject and opsRetainHandler.
const S_EFFECT_COLLISION_OPS kElementCollisionOps = {
    opsAttach,        opsDetach,           opsReleaseHandler, opsCreateObject, opsInitObject, opsReleaseObject,
    opsUnregisterElement, opsSetPosition, opsSetPositionRotation, opsRetainHandler, opsRegisterElement,
};

} // namespace

// --- The system ---

CEffectCollisionSystem* CEffectCollisionSystem::create(CCollisionEngine* engine, IMemoryAllocator* allocator) {
    if (engine == nullptr)
        return nullptr;
    if (allocator == nullptr)
        allocator = engine->getAllocator();
    void* memory = allocateWrapper(allocator, sizeof(CEffectCollisionSystem));
    if (memory == nullptr)
        return nullptr;
    auto* system = new (memory) CEffectCollisionSystem(engine, allocator);
    engine->addRef();
    // This reference belongs to the caller; initialize keeps it in g_effectCollisionSystem and
    // shutdown releases it.
    system->addRef();
    return system;
}

void CEffectCollisionSystem::destroySelf() {
    // The members are copied out first because the destructor ends their lifetime. The engine is
    // released last: the allocator may be the one it supplied, and dropping the final engine
    // reference before the free could take that allocator away.
    CCollisionEngine* engine = m_engine;
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectCollisionSystem();
    freeWrapper(allocator, this);
    if (engine != nullptr)
        engine->release();
}

CCollisionObject* CEffectCollisionSystem::createObject0(const void* description) {
    S_COLL_OBB record;
    std::memcpy(&record, description, sizeof record);
    return m_engine->createShape0(record);
}

CCollisionObject* CEffectCollisionSystem::createObject1(const void* description) {
    S_COLL_SPHERE record;
    const auto* body = static_cast<const uint8_t*>(description);
    record.centre = vectorAt(body);
    std::memcpy(&record.radius, body + 16, 4);
    return m_engine->createShape1(record);
}

CCollisionObject* CEffectCollisionSystem::createObject2(const void* description) {
    return m_engine->createShape2(cylinderFromBody(description));
}

CCollisionObject* CEffectCollisionSystem::createObject3(const void* description) {
    const S_COLL_CYLINDER cylinder = cylinderFromBody(description);
    S_COLL_CAPSULE record;
    // S_COLL_CAPSULE derives from S_COLL_CYLINDER, so one assignment fills the shared part and
    // both shapes use the same body layout and halved length.
    static_cast<S_COLL_CYLINDER&>(record) = cylinder;
    return m_engine->createShape3(record);
}

void CEffectCollisionSystem::releaseObject(CCollisionObject* object) {
    if (object != nullptr)
        object->release();
}

void CEffectCollisionSystem::bindParticle(CCollisionObject* object, void* data, void* buffer, void* particle) {
    // The third pointer is the one getParticle reads back, so the argument order here and there
    // must agree.
    if (object != nullptr)
        object->setUserBlock(kEffectParticleFlag, data, buffer, particle);
}

void CEffectCollisionSystem::setObjectPosition(CCollisionObject* object, const float* position) {
    if (object != nullptr)
        object->setPosition(CollVector(position[0], position[1], position[2], position[3]));
}

void CEffectCollisionSystem::setObjectPositionAndRotation(CCollisionObject* object, const float* position,
                                                          const Quaternion& q) {
    if (object == nullptr)
        return;
    object->setPosition(CollVector(position[0], position[1], position[2], position[3]));
    object->setRotation(q);
}

// Takes a bit number, not a mask: bit 3 tests 0x8. The bound of 16 also keeps the shift within the
// width of the word.
bool CEffectCollisionSystem::testObjectFlag(CCollisionObject* object, uint32_t bit) {
    return object != nullptr && bit < 16 && (object->getFlagBits() & (1u << bit)) != 0;
}

void* CEffectCollisionSystem::getParticle(CCollisionObject* object) {
    void* particle = nullptr;
    if (object != nullptr)
        object->getUserBlock(nullptr, nullptr, &particle);
    return particle;
}

void CEffectCollisionSystem::getObjectPosition(float* out, CCollisionObject* object) {
    // A null object reports the origin with w 1, so out, which needs room for four floats, is
    // filled either way.
    CollVector position(0.0f, 0.0f, 0.0f, 1.0f);
    if (object != nullptr)
        object->getPosition(position);
    out[0] = position.x();
    out[1] = position.y();
    out[2] = position.z();
    out[3] = position.w();
}

// --- The process-wide set-up ---

void CEffectCollisionSystem::initialize() {
    bool expected = false;
    // The exchange lets one caller through and turns later ones away. The flag stays set even when
    // no engine is found, so further calls do nothing until shutdown clears it.
    if (!g_effectCollisionInitialized.compare_exchange_strong(expected, true))
        return;
    CCollisionEngine* engine = getBvhContext();
    g_effectCollisionOnEngine.store(engine != nullptr);
    if (engine == nullptr)
        return;
    CEffectCollisionSystem* system = create(engine, nullptr);
    CEffectParticleManagerTable* table = CEffectParticleManagerTable::acquire(nullptr);
    // Both pointers are published before the operations, which load them as soon as an element
    // calls. The operations go in only when both exist, but the pointers are stored regardless,
    // and shutdown releases whichever is there.
    g_effectCollisionSystem.store(system, std::memory_order_release);
    g_effectCollisionTable.store(table, std::memory_order_release);
    bindEffectCollisionCallbacks(table);
    if (system != nullptr && table != nullptr)
        setEffectCollisionOps(&kElementCollisionOps);
}

bool CEffectCollisionSystem::isInitialized() { return g_effectCollisionInitialized.load(); }

// Null before initialize, after shutdown and when start-up found no engine, so callers must test
// it. No reference is added for the caller.
CEffectCollisionSystem* CEffectCollisionSystem::instance() {
    return g_effectCollisionSystem.load(std::memory_order_acquire);
}

void CEffectCollisionSystem::shutdown() {
    setEffectCollisionOps(nullptr);
    bindEffectCollisionCallbacks(nullptr);
    // Exchanging with null hands each pointer to a single caller, so a repeated shutdown releases
    // nothing twice. The initialized flag is cleared only after both releases, which keeps a new
    // initialize out while the old objects are being dropped.
    if (CEffectCollisionSystem* system = g_effectCollisionSystem.exchange(nullptr))
        system->release();
    if (CEffectParticleManagerTable* table = g_effectCollisionTable.exchange(nullptr))
        table->release();
    g_effectCollisionInitialized.store(false);
    g_effectCollisionOnEngine.store(false);
}

void CEffectCollisionSystem::reset() { shutdown(); }

// --- The scene ---

CEffectCollisionScene* CEffectCollisionScene::create(CCollisionBroadPhase* scene, IMemoryAllocator* allocator) {
    if (scene == nullptr)
        return nullptr;
    void* memory = allocateWrapper(allocator, sizeof(CEffectCollisionScene));
    if (memory == nullptr)
        return nullptr;
    // Unlike the system, this wrapper keeps a null allocator as it is, and then lives on the
    // global heap.
    auto* wrapper = new (memory) CEffectCollisionScene(scene, allocator);
    scene->addRef();
    wrapper->addRef();
    return wrapper;
}

void CEffectCollisionScene::destroySelf() {
    CCollisionBroadPhase* scene = m_scene;
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectCollisionScene();
    freeWrapper(allocator, this);
    if (scene != nullptr)
        scene->release();
}

bool CEffectCollisionScene::addObject(CCollisionObject* object) {
    if (object == nullptr)
        return false;
    // An object already present counts as success and is not added again; false is left for a null
    // object or a refusal by the broad phase.
    return m_scene->contains(object) || m_scene->addObject(object);
}

void CEffectCollisionScene::removeObject(CCollisionObject* object) {
    if (object != nullptr)
        m_scene->removeObject(object);
}

void CEffectCollisionScene::clear() { m_scene->clear(); }

bool CEffectCollisionScene::containsObject(CCollisionObject* object) { return object != nullptr && m_scene->contains(object); }

// Bits 0 to 15 and rows 0 and 1 are accepted. The handler must really point to a
// gp::LazyFunctionoid<uint64_t>, because the cast from void* checks nothing.
bool CEffectCollisionScene::setPairHandler(uint32_t kindBit, uint32_t row, uint32_t value, void* handler) {
    if (kindBit > 15 || row > 1)
        return false;
    return m_scene->setCallback(uint16_t(kindBit), row, value, static_cast<gp::LazyFunctionoid<uint64_t>*>(handler));
}

bool CEffectCollisionScene::requestUpdate(const S_EFFECT_PAIR_REQUEST& request) {
    if (request.state < 0 || request.state > 3)
        return false;
    return m_scene->setPairState(CCollisionBpPair{request.a, request.b, request.word}, request.state);
}

CEffectCollisionScene* createEffectCollisionScene(CCollisionBroadPhase* scene, IMemoryAllocator* allocator) {
    // A scene is handed out only while the system exists, since the operations that create and tag
    // its objects go through that system.
    if (CEffectCollisionSystem::instance() == nullptr)
        return nullptr;
    CEffectCollisionScene* wrapper = CEffectCollisionScene::create(scene, allocator);
    if (wrapper == nullptr)
        return nullptr;
    wrapper->setPairHandler(kEffectParticleFlagBit, CCollisionBroadPhase::kPairFilters, 2, &effectPairBinder());
    wrapper->setPairHandler(kEffectParticleFlagBit, CCollisionBroadPhase::kContactCallbacks, 2, &effectQueryBinder());
    return wrapper;
}

} // namespace vxgl
