// The effect particles' collision system: thin wrappers over the collision engine (creating, moving
// and querying one collision object per colliding particle) and over one engine broad phase (the
// scene those objects collide in).
//
// One system exists per process. The effect service sets it up once at start, on the collision
// engine when one has been published by then; particles collide only when it was set up on an
// engine, without one they pass through the scene. The last effect system to go releases it.
#pragma once

#include <cstdint>

#include "vxgl/math/Quaternion.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CCollisionBroadPhase;
class CCollisionEngine;
class CCollisionObject;
class CEffectParticleManagerTable;

// Flag bit 2 marks the collision object of an effect particle.
inline constexpr uint32_t kEffectParticleFlagBit = 2;
inline constexpr uint16_t kEffectParticleFlag = 1u << kEffectParticleFlagBit;

// Every operation answers 0 (or null, or does nothing) unless an implementation overrides it.
class IEffectCollisionSystem : public CResource {
public:
    bool isThreadSafe() const override { return false; }
    // Engine objects of collision shape kinds 0 to 3 from effect shape bodies: an 80-byte box, a
    // 20-byte sphere and two 40-byte axial shapes (position, axis, radius, length).
    virtual CCollisionObject* createObject0(const void*) { return nullptr; }
    virtual CCollisionObject* createObject1(const void*) { return nullptr; }
    virtual CCollisionObject* createObject2(const void*) { return nullptr; }
    virtual CCollisionObject* createObject3(const void*) { return nullptr; }
    virtual void releaseObject(CCollisionObject*) {}
    virtual void bindParticle(CCollisionObject*, void*, void*, void*) {}
    virtual void setObjectPosition(CCollisionObject*, const float*) {}
    virtual void setObjectPositionAndRotation(CCollisionObject*, const float*, const Quaternion&) {}
    virtual bool testObjectFlag(CCollisionObject*, uint32_t) { return false; }
    virtual void* getParticle(CCollisionObject*) { return nullptr; }
    virtual void getObjectPosition(float*, CCollisionObject*) {}
};

class CEffectCollisionSystem final : public IEffectCollisionSystem {
public:
    // Null without an engine. Holds one reference on the engine; starts with one of its own.
    // A null allocator takes the engine's.
    static CEffectCollisionSystem* create(CCollisionEngine* engine, IMemoryAllocator* allocator);

    void destroySelf() override;

    CCollisionObject* createObject0(const void* description) override;
    CCollisionObject* createObject1(const void* description) override;
    CCollisionObject* createObject2(const void* description) override;
    CCollisionObject* createObject3(const void* description) override;
    // Drops one reference (the object goes at 0); null is ignored.
    void releaseObject(CCollisionObject* object) override;
    // Under the object's lock: the flag word becomes kEffectParticleFlag and data, buffer and the
    // particle become its user data.
    void bindParticle(CCollisionObject* object, void* data, void* buffer, void* particle) override;
    // Four floats.
    void setObjectPosition(CCollisionObject* object, const float* position) override;
    void setObjectPositionAndRotation(CCollisionObject* object, const float* position, const Quaternion& q) override;
    bool testObjectFlag(CCollisionObject* object, uint32_t bit) override;
    void* getParticle(CCollisionObject* object) override;
    void getObjectPosition(float* out, CCollisionObject* object) override;

    CCollisionEngine* getEngine() const { return m_engine; }

    // The process-wide set-up: creates the system over the published engine (when there is one),
    // acquires the particle manager table, binds the pair and contact callbacks with the table and
    // installs the element runtime's collision operations. Calls after the first keep the first.
    static void initialize();
    static bool isInitialized();
    // The collision engine the particles collide in: the published root when the set-up found
    // one, else null. Read at each call, so a root released since gives null.
    static CCollisionEngine* getCollisionEngine();
    // The process-wide system, or null.
    static CEffectCollisionSystem* instance();
    // Releases the process-wide system and table and undoes the set-up (the last effect system).
    static void shutdown();
    // Back to the state before set-up, for a restart of the effect service in one process.
    static void reset();

private:
    CEffectCollisionSystem(CCollisionEngine* engine, IMemoryAllocator* allocator)
        : m_engine(engine), m_allocator(allocator) {}
    ~CEffectCollisionSystem() override = default;

    CCollisionEngine* m_engine;
    IMemoryAllocator* m_allocator;
};

// The record requestUpdate passes on: a pair and the state the scene should give it (0 to 3).
struct S_EFFECT_PAIR_REQUEST {
    CCollisionObject* a;
    CCollisionObject* b;
    uint64_t word;
    int64_t state;
};

class IEffectCollisionScene : public CResource {
public:
    bool isThreadSafe() const override { return false; }
    virtual bool addObject(CCollisionObject*) { return false; }
    virtual void removeObject(CCollisionObject*) {}
    virtual void clear() {}
    virtual bool containsObject(CCollisionObject*) { return false; }
    virtual bool setPairHandler(uint32_t, uint32_t, uint32_t, void*) { return false; }
    virtual bool requestUpdate(const S_EFFECT_PAIR_REQUEST&) { return false; }
    virtual CCollisionBroadPhase* getEngineScene() { return nullptr; }
};

class CEffectCollisionScene final : public IEffectCollisionScene {
public:
    // Null without a scene. Holds one reference on the scene; starts with one of its own.
    static CEffectCollisionScene* create(CCollisionBroadPhase* scene, IMemoryAllocator* allocator);

    void destroySelf() override;

    // Adds the object unless it is there already; answers whether it is there afterwards.
    bool addObject(CCollisionObject* object) override;
    void removeObject(CCollisionObject* object) override;
    void clear() override;
    bool containsObject(CCollisionObject* object) override;
    // Registers a callback (a gp::LazyFunctionoid<uint64_t>*) for objects carrying the kind bit, in
    // row 0 (pairs) or 1 (contacts); value is the matching mode.
    bool setPairHandler(uint32_t kindBit, uint32_t row, uint32_t value, void* handler) override;
    // Gives the pair being filtered the request's state.
    bool requestUpdate(const S_EFFECT_PAIR_REQUEST& request) override;
    CCollisionBroadPhase* getEngineScene() override { return m_scene; }

private:
    CEffectCollisionScene(CCollisionBroadPhase* scene, IMemoryAllocator* allocator)
        : m_scene(scene), m_allocator(allocator) {}
    ~CEffectCollisionScene() override = default;

    CCollisionBroadPhase* m_scene;
    IMemoryAllocator* m_allocator;
};

// An effect collision scene over an engine broad phase with both effect callbacks registered for
// particle objects (kind bit 2, rows 0 and 1, mode 2); null when the set-up found no engine.
CEffectCollisionScene* createEffectCollisionScene(CCollisionBroadPhase* scene, IMemoryAllocator* allocator);

} // namespace vxgl
