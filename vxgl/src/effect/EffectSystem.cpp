/*
 * Builds and tears down the object through which a program creates effect objects, records display
 * lists of them and draws those lists. Creation takes a renderer, a default shader, an optional
 * pool and optional GPU-particle resources, and teardown gives them back in an order that keeps
 * the renderer's context usable. A frame runs beginDisplayList, registerEffectObject and
 * endDisplayList on the current list, and the list is then passed to the draw and GPU-pass calls.
 * The count of live systems is shared by the process: it gates the start of effect collision, and
 * the last system to go shuts collision down.
 */
#include "vxgl/effect/EffectSystem.h"

#include <atomic>
#include <new>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/Effect.h"
#include "vxgl/effect/EffectCollision.h"
#include "vxgl/effect/EffectCollisionSystem.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/effect/ElementKinds.h"
#include "vxgl/effect/GpuParticleShaderManager.h"
#include "vxgl/effect/InstanceSetupProgram.h"
#include "vxgl/effect/ParticleRotation.h"
#include "vxgl/effect/SharedParticleResources.h"
#include "vxgl/material/EffectShader.h"
#include "vxgl/math/Vector.h"
#include "vxgl/spatial/CollisionEngine.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Live effect systems; changed under the engine system lock.
int32_t g_liveSystems = 0;
// Counts what adopt has accepted, clones included, and does not fall when an object is released.
std::atomic<uint32_t> g_objectsBuilt{0};

// The set's record, and its repetition three records on: bit p of the set is bit p % 64 of word
// p / 64.
void writeProgramSet(int record, bool (*member)(uint32_t)) {
    // Bits are gathered in local words first, so the record changes only once the set is complete.
    // Program 70, for example, sets bit 6 of word 1. The last assignment copies the whole record,
    // so fields other than the words are repeated too.
    S_EFFECT_PATTERN_RECORD* records = effectPatternRecords();
    uint64_t words[2] = {};
    for (uint32_t p = 0; p < 128; ++p)
        if (member(p))
            words[p / 64] |= uint64_t(1) << (p % 64);
    records[record].words[0] = words[0];
    records[record].words[1] = words[1];
    records[record + 3] = records[record];
}

// Null when no engine system is running, so callers have to cope with having no allocator.
IMemoryAllocator* engineAllocator() {
    CDX11System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

// The slots of the output descriptor.
bool colourFirst(int32_t flags) {
    // Flags of 0 and flags with bit 0x80 both count; flags of 3 do not.
    return flags == 0 || (flags & 0x80) != 0;
}

} // namespace

// Turns a family and its flags into the mask that the gather and draw passes share. A slot stays
// at -1 when the pass has no such output, and only that distinction reaches the mask. A family
// other than 0 or 1 gives mask 0.
S_EFFECT_OUTPUT_PASS effectOutputPass(int32_t family, int32_t flags, bool extra) {
    int32_t colour = -1, second = -1, third = -1;
    if (family == 0 || family == 1) {
        const bool first = colourFirst(flags);
        colour = first ? 0 : -1;
        // Flags of 3 give the second output without a colour output, while bit 8 gives it only
        // beside one. Flags 0x88 with extra set yield colour 0, second 2 and third 1, hence mask
        // 7; flags 3 without extra yield second 0 alone, hence mask 4.
        if (flags == 3 || ((flags & 8) != 0 && first))
            second = (first ? 1 : 0) + (extra ? 1 : 0);
        third = extra ? (first ? 1 : 0) : -1;
    }
    S_EFFECT_OUTPUT_PASS pass;
    // The second output maps to bit 4 and the third to bit 2, so bit order follows neither the
    // variable names nor the slot numbers.
    pass.mask = (colour >= 0 ? 1u : 0u) | (second >= 0 ? 4u : 0u) | (third >= 0 ? 2u : 0u);
    pass.flags = flags;
    return pass;
}

// ---- creation and release ----

CEffectSystem::CEffectSystem(IMemoryAllocator* allocator) : m_allocator(allocator) {
    // The constructor raises the live count and destroySelf lowers it, so a system that fails
    // half-way through creation is balanced as well.
    SystemLockScope scope;
    ++g_liveSystems;
}

// Releases nothing explicitly. The teardown is in destroySelf, which calls this destructor by hand
// because the object was built by placement new in allocator memory.
CEffectSystem::~CEffectSystem() = default;

int32_t CEffectSystem::liveSystemCount() {
    // Takes the same lock as the constructor and destroySelf. The number may be out of date once
    // the scope closes.
    SystemLockScope scope;
    return g_liveSystems;
}

// Returns a system holding one added reference for the caller, or null when an argument, an
// allocation or a required resource is lacking. The allocator is kept in the system, because
// destroySelf frees the memory through it.
CEffectSystem* CEffectSystem::CreateEffectSystem(CDX11GraphicsDevice* device, const S_EFFECT_SYSTEM_SETTINGS* settings,
                                                 IMemoryAllocator* allocator) {
    if (device == nullptr || settings == nullptr)
        return nullptr;
    if (allocator == nullptr)
        allocator = engineAllocator();
    if (allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = kEffectAllocCategory;
    // Raw memory of the class's own size and alignment; the object is constructed in place, so
    // plain delete must not be used on it.
    void* memory = allocator->allocateAligned(sizeof(CEffectSystem), alignof(CEffectSystem), tag);
    if (memory == nullptr)
        return nullptr;
    auto* system = new (memory) CEffectSystem(allocator);
    system->addRef();
    system->m_device = device;

    // Every failure from here releases the half-built system, which undoes what was taken.
    if (!system->m_renderer.createResources(device) || !system->m_defaultShader.create(device)) {
        system->release();
        return nullptr;
    }
    system->m_renderer.setDefaultShader(&system->m_defaultShader);
    // A pool size of 0 is valid and leaves m_pool null, and that null is then passed on when
    // effect objects are created.
    if (settings->poolSize != 0) {
        system->m_pool = createEffectHeap(allocator, settings->poolSize);
        if (system->m_pool == nullptr) {
            system->release();
            return nullptr;
        }
    }
    // Failing to get the lock does not fail creation. The flag records whether it was acquired, so
    // that destroySelf gives back only what this system holds.
    system->m_holdsParticleLock = acquireSharedParticleLock() != nullptr;
    if (settings->gpuParticles) {
        system->m_gpuManager = CDX11GPUParticleShaderManager::create(device, allocator);
        if (system->m_gpuManager == nullptr) {
            system->release();
            return nullptr;
        }
        // Set before the failure test, so a system released here does not give back buffers it
        // never acquired.
        system->m_holdsParticleBuffers = acquireSharedParticleBuffers(device);
        if (!system->m_holdsParticleBuffers) {
            system->release();
            return nullptr;
        }
    }
    // Each set fills its own record and the one three places on, so the three record numbers must
    // not collide with one another's copies.
    writeProgramSet(kEffectDepthSetRecord, isEffectDepthProgram);
    writeProgramSet(kEffectSceneSetRecord, isEffectSceneProgram);
    writeProgramSet(kEffectThirdSetRecord, effectProgramCopiesScene);
    installRotationPeers();
    installEffectElementKinds();
    installSetupStepActions();

    // Gives m_camera a defined state before any effect object exists, since adopt hands its
    // address to every container.
    CCamera start;
    start.setLookAt(Vector4(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                    0.785398f, 1.0f, 10.0f, 1.0f, 1.0f);
    system->m_camera = start;
    return system;
}

void CEffectSystem::destroySelf() {
    bool last = false;
    {
        // The decrement and the test for zero share one lock scope, so two systems going at once
        // cannot both see themselves as the last.
        SystemLockScope scope;
        last = --g_liveSystems == 0;
    }
    // The last system takes the particle manager table and the effect collision system with it.
    if (last)
        CEffectCollisionSystem::shutdown();
    // Drops the reference that beginDisplayList took on the current list.
    if (m_current != nullptr) {
        m_current->release();
        m_current = nullptr;
    }
    if (m_pool != nullptr) {
        destroyEffectHeap(m_pool);
        m_pool = nullptr;
    }
    if (m_gpuManager != nullptr) {
        m_gpuManager->release();
        m_gpuManager = nullptr;
    }
    if (m_holdsParticleBuffers)
        releaseSharedParticleBuffers();
    if (m_holdsParticleLock)
        releaseSharedParticleLock();
    // The renderer lets go of the default shader before its shaders are released. The release
    // needs the renderer's context, so the renderer's own resources go last.
    m_renderer.setDefaultShader(nullptr);
    m_defaultShader.releaseShaders(m_renderer.getContext());
    m_renderer.releaseResources();
    // Copied to a local because m_allocator may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectSystem();
    allocator->free(this);
}

// ---- effect objects ----

CEffectObject* CEffectSystem::adopt(CEffectObject* object, CResource* textureSet, bool storeTextures) {
    // The common last step of the three creation calls. A null object from a failed creation
    // passes straight through and is not counted.
    if (object == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < object->getContainerCount(); ++i) {
        CEffectContainer* container = object->getContainer(i);
        // Containers receive the address of the system's own camera, not a copy made here. The GPU
        // manager is null in a system created without GPU particles.
        container->setAttachment(1, &m_camera);
        container->bindGpuShaderSet(m_gpuManager);
    }
    // False for clones, whose texture set stays as clone left it; the other two creation calls
    // store theirs even when it is null.
    if (storeTextures)
        object->setTextureSet(textureSet);
    // Relaxed order is enough because the number stands alone and no other data is published
    // through it.
    g_objectsBuilt.fetch_add(1, std::memory_order_relaxed);
    return object;
}

CEffectObject* CEffectSystem::createEffectObject(CEffectData* data, CResource* textureSet,
                                                 IMemoryAllocator* allocator) {
    return adopt(CEffectObject::createFromEffectData(data, allocator, m_pool), textureSet, true);
}

CEffectObject* CEffectSystem::createEffectObjectFromStream(IInputStream* stream, CResource* textureSet,
                                                           IMemoryAllocator* allocator) {
    return adopt(CEffectObject::createFromStream(stream, allocator, m_pool), textureSet, true);
}

CEffectObject* CEffectSystem::cloneEffectObject(CEffectObject* source, IMemoryAllocator* allocator) {
    return source != nullptr ? adopt(source->clone(allocator, m_pool), nullptr, false) : nullptr;
}

uint32_t CEffectSystem::objectsBuilt() {
    return g_objectsBuilt.load(std::memory_order_relaxed);
}

// ---- display lists ----

CDX11EffectDisplayList* CEffectSystem::createDisplayList(uint32_t maxObjects, uint32_t capacity, uint32_t bufferCount,
                                                         IMemoryAllocator* allocator, uint32_t stride,
                                                         const S_EFFECT_DISPLAY_LIST_OPTIONS* options) {
    // With neither a given allocator nor an engine system, null goes on to the list's own creation
    // call. A stride of 0 becomes four times the capacity, so a capacity of 1000 gives 4000.
    if (allocator == nullptr)
        allocator = engineAllocator();
    return CDX11EffectDisplayList::CreateEffectDisplayList(m_device, maxObjects, capacity,
                                                           stride == 0 ? 4 * capacity : stride, bufferCount,
                                                           allocator, options);
}

CDX11EffectDisplayList* CEffectSystem::openDisplayList(int32_t mode, CDX11EffectDisplayList* list,
                                                       const S_CAMERA* camera, const S_FOG_RECORD* parameters,
                                                       const S_EFFECT_LIGHT_SET* lightSet) {
    // A list that is already open is refused, so one recording cannot restart in the middle of
    // another. Success neither takes a reference nor makes the list current; beginDisplayList does
    // both.
    if (list == nullptr || camera == nullptr || list->isOpen())
        return nullptr;
    return list->begin(mode, camera, parameters, lightSet) ? list : nullptr;
}

bool CEffectSystem::beginDisplayList(CDX11EffectDisplayList* list, const S_CAMERA* camera,
                                     const S_FOG_RECORD* parameters, const S_EFFECT_LIGHT_SET* lightSet) {
    // The new list is opened before the old one is closed, so a refusal leaves the current list as
    // it was.
    if (openDisplayList(1, list, camera, parameters, lightSet) == nullptr)
        return false;
    // A list left current by a frame that never ended is closed first.
    endDisplayList();
    // The system holds its own reference while the list is current; endDisplayList or destroySelf
    // gives it back.
    list->addRef();
    m_current = list;
    return true;
}

void CEffectSystem::registerEffectObject(CEffectObject* object) {
    // Without a current list the object is silently dropped, so registering has to fall between
    // beginDisplayList and endDisplayList.
    if (m_current != nullptr && object != nullptr)
        m_current->registerEffectObject(object);
}

void CEffectSystem::endDisplayList() {
    if (m_current == nullptr)
        return;
    // The list is ended while the system's reference still holds it, because the release may be
    // the last one.
    m_current->end(&m_renderer);
    m_current->release();
    m_current = nullptr;
}

bool CEffectSystem::drawDisplayList(CDX11EffectDisplayList* list, IEffectShader* shader,
                                    const S_EFFECT_LIGHT_SET* lightSet, void* user, const S_CAMERA* camera) {
    // The draw variants differ only in the last three arguments: this one sets both switches,
    // drawDisplayListGpuOnly clears the first, and drawDisplayListNoGpu clears the second and
    // passes its third value through.
    return drawDisplayListEx(list, shader, lightSet, user, camera, true, true, 0);
}

bool CEffectSystem::drawDisplayListGpuOnly(CDX11EffectDisplayList* list, IEffectShader* shader,
                                           const S_EFFECT_LIGHT_SET* lightSet, void* user, const S_CAMERA* camera) {
    return drawDisplayListEx(list, shader, lightSet, user, camera, false, true, 0);
}

bool CEffectSystem::drawDisplayListEx(CDX11EffectDisplayList* list, IEffectShader* shader,
                                      const S_EFFECT_LIGHT_SET* lightSet, void* user, const S_CAMERA* camera,
                                      bool first, bool second, int32_t third) {
    if (list == nullptr)
        return false;
    return list->draw(&m_renderer, shader, lightSet, user, camera, first, second, third);
}

bool CEffectSystem::drawDisplayListNoGpu(CDX11EffectDisplayList* list, IEffectShader* shader,
                                         const S_EFFECT_LIGHT_SET* lightSet, void* user, const S_CAMERA* camera,
                                         int32_t third) {
    return drawDisplayListEx(list, shader, lightSet, user, camera, true, false, third);
}

// ---- GPU-particle passes ----

uint32_t CEffectSystem::gatherGpuParticles(CDX11EffectDisplayList* list, const S_EFFECT_OUTPUT_PASS& pass,
                                           int32_t base) {
    // A gather pass has no targets and passes null for them. A missing list gives 0 here and in
    // the other passes.
    return list != nullptr ? list->runGpuPass(EFFECT_GPU_GATHER_KIND10, nullptr, pass, base) : 0;
}

uint32_t CEffectSystem::drawGpuParticles(CDX11EffectDisplayList* list, void* targetA, void* targetB, void* targetC,
                                         void* targetD, const S_EFFECT_OUTPUT_PASS& pass, int32_t base) {
    // The array lives on the stack, so the targets are at hand only for the length of the
    // runGpuPass call.
    void* targets[4] = {targetA, targetB, targetC, targetD};
    return list != nullptr ? list->runGpuPass(EFFECT_GPU_DRAW_KIND10, targets, pass, base) : 0;
}

uint32_t CEffectSystem::gatherGpuParticles2(CDX11EffectDisplayList* list, const S_EFFECT_OUTPUT_PASS& pass,
                                            int32_t base) {
    // Same as gatherGpuParticles, for the other particle kind; the two kinds are gathered and
    // drawn by separate calls.
    return list != nullptr ? list->runGpuPass(EFFECT_GPU_GATHER_KIND11, nullptr, pass, base) : 0;
}

uint32_t CEffectSystem::drawGpuParticles2(CDX11EffectDisplayList* list, void* targetA, void* targetB, void* targetC,
                                          void* targetD, const S_EFFECT_OUTPUT_PASS& pass, int32_t base) {
    void* targets[4] = {targetA, targetB, targetC, targetD};
    return list != nullptr ? list->runGpuPass(EFFECT_GPU_DRAW_KIND11, targets, pass, base) : 0;
}

uint32_t CEffectSystem::gatherGpuParticlesForPass(CDX11EffectDisplayList* list, int32_t family, int32_t flags,
                                                  bool extra, int32_t base) {
    // The pass is worked out afresh from family, flags and extra on each call, so a gather and its
    // draw must be given the same three to get the same mask.
    return gatherGpuParticles(list, effectOutputPass(family, flags, extra), base);
}

uint32_t CEffectSystem::drawGpuParticlesForPass(CDX11EffectDisplayList* list, void* targetA, void* targetB,
                                                void* targetC, void* targetD, int32_t family, int32_t flags,
                                                bool extra, int32_t base) {
    return drawGpuParticles(list, targetA, targetB, targetC, targetD, effectOutputPass(family, flags, extra), base);
}

uint32_t CEffectSystem::gatherGpuParticles2ForPass(CDX11EffectDisplayList* list, int32_t family, int32_t flags,
                                                   bool extra, int32_t base) {
    return gatherGpuParticles2(list, effectOutputPass(family, flags, extra), base);
}

uint32_t CEffectSystem::drawGpuParticles2ForPass(CDX11EffectDisplayList* list, void* targetA, void* targetB,
                                                 void* targetC, void* targetD, int32_t family, int32_t flags,
                                                 bool extra, int32_t base) {
    return drawGpuParticles2(list, targetA, targetB, targetC, targetD, effectOutputPass(family, flags, extra), base);
}

void CEffectSystem::dispatchGpuParticles(CDX11TextureBase* depth, CDX11TextureBase* normal, const S_CAMERA* camera,
                                         int32_t depthFormat, const S_GPU_DEPTH_RECT* rect,
                                         const S_GPU_DEPTH_VIEWPORT* viewport, bool wholeView, bool depthRange) {
    // Despite the name, this only hands the depth source and camera to the GPU manager, and does
    // nothing in a system without one.
    if (m_gpuManager != nullptr)
        m_gpuManager->setDepthSource(depth, normal, camera, depthFormat, rect, viewport, wholeView, depthRange);
}

uint32_t CEffectSystem::exportDisplayListDecals(CDX11EffectDisplayList* list, S_EFFECT_DECAL_TARGET& target) {
    return list != nullptr ? list->exportDecals(target) : 0;
}

// ---- effect collision ----

bool CEffectSystem::initializeEffectCollision(void*) {
    // Needs a live system, because the last one's teardown is what shuts collision down, and a BVH
    // context. The argument is ignored.
    if (liveSystemCount() == 0 || getBvhContext() == nullptr)
        return false;
    CEffectCollisionSystem::initialize();
    if (CEffectCollisionSystem::instance() != nullptr && CEffectParticleManagerTable::current() != nullptr)
        return true;
    // Half a set-up is undone.
    CEffectCollisionSystem::shutdown();
    return false;
}

CEffectCollisionScene* CEffectSystem::createEffectCollisionScene(CCollisionBroadPhase* scene,
                                                                 IMemoryAllocator* allocator) {
    // Both halves set up by initializeEffectCollision must exist, otherwise the caller gets null.
    if (CEffectCollisionSystem::instance() == nullptr || CEffectParticleManagerTable::current() == nullptr)
        return nullptr;
    // The namespace qualifier matters: the bare name would find this member again and recurse
    // without end.
    return vxgl::createEffectCollisionScene(scene, allocator);
}

CEffectParticleManagerTable* CEffectSystem::getParticleManagerTable() {
    // Callers should expect null, as the checks in this class do.
    return CEffectParticleManagerTable::current();
}

} // namespace vxgl
