// The graphics library's root object for effects. One is made at start-up and lives until
// shut-down. It owns what every effect shares: the effect renderer (with its default effect
// shader) that turns display-list contents into draw calls, the effect work pool particle effects
// take their working memory from, the effect camera every effect container attaches to, and, when
// graphics-processor particles are on, the GPU particle shader manager. It makes the effect
// display lists, builds effect objects, and forwards the framework's begin, register, end, draw
// and GPU-pass calls to the lists.
//
// Process-wide, it counts the live systems: the last one to go releases the particle manager
// table and the effect collision system. Every creation writes the effect programs' sets (the
// depth set, the scene set and the scene-copy set) into the process-wide pattern records
// (kEffectDepthSetRecord and its neighbours, EffectObject.h); records 3 to 5 repeat them.
#pragma once

#include <cstdint>

#include "vxgl/camera/Camera.h"
#include "vxgl/effect/DefaultEffectShader.h"
#include "vxgl/effect/EffectDisplayList.h"
#include "vxgl/effect/EffectHeap.h"
#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CCollisionBroadPhase;
class CDX11GraphicsDevice;
class CDX11GPUParticleShaderManager;
class CDX11TextureBase;
struct S_GPU_DEPTH_RECT;
struct S_GPU_DEPTH_VIEWPORT;
class CEffectCollisionScene;
class CEffectData;
class CEffectObject;
class CEffectParticleManagerTable;
class IInputStream;
class IEffectShader;
struct S_EFFECT_LIGHT_SET;
struct S_FOG_RECORD;

struct S_EFFECT_SYSTEM_SETTINGS {
    // Bytes of the effect work pool; 0: no pool.
    uint32_t poolSize = 0;
    bool gpuParticles = false;
};

// The output of a GPU-particle pass: bit 0 the colour slot is valid, bit 2 the second slot, bit 1
// the third; and the pass flags it was built from.
struct S_EFFECT_OUTPUT_PASS {
    uint32_t mask = 0;
    int32_t flags = 0;
};
// The descriptor of pass flags F and the switch B for shader family 0 or 1 (any other family has
// no valid slot).
S_EFFECT_OUTPUT_PASS effectOutputPass(int32_t family, int32_t flags, bool extra);

class CEffectSystem final : public CSafeResource {
public:
    // Null for a missing device or settings, an allocation failure, a renderer or shader that
    // cannot be made, a pool that cannot be made or a GPU particle manager (or its shared
    // buffers) that cannot be made; a half-built system is released. A null allocator means the
    // engine system's. The answer holds one reference.
    static CEffectSystem* CreateEffectSystem(CDX11GraphicsDevice* device, const S_EFFECT_SYSTEM_SETTINGS* settings,
                                             IMemoryAllocator* allocator);
    void destroySelf() override;

    // Live effect systems of the process.
    static int32_t liveSystemCount();

    // A display list on the renderer's device: maxObjects depth buckets, capacity drawables and
    // bufferCount frames; a stride (vertex capacity) of 0 is four times the capacity. A null
    // allocator means the engine system's.
    CDX11EffectDisplayList* createDisplayList(uint32_t maxObjects, uint32_t capacity, uint32_t bufferCount,
                                              IMemoryAllocator* allocator, uint32_t stride,
                                              const S_EFFECT_DISPLAY_LIST_OPTIONS* options = nullptr);

    // The effect camera: attachment 1 of every container of the objects this system builds.
    CCamera& camera() { return m_camera; }
    void setCamera(const CCamera& camera) { m_camera = camera; }

    // Build an effect object (one reference) from effect data, a stream or another object, with
    // the effect work pool: every container gets the effect camera as attachment 1 and every
    // effect the GPU particle shader manager (null when off); the data and stream forms store the
    // texture set. Null when the object cannot be built. A null allocator means the engine
    // system's.
    CEffectObject* createEffectObject(CEffectData* data, CResource* textureSet, IMemoryAllocator* allocator);
    CEffectObject* createEffectObjectFromStream(IInputStream* stream, CResource* textureSet,
                                                IMemoryAllocator* allocator);
    CEffectObject* cloneEffectObject(CEffectObject* source, IMemoryAllocator* allocator);
    // Effect objects built by any effect system of the process.
    static uint32_t objectsBuilt();

    // Opens the list in mode 1 and makes it the current list (one reference held). False when the
    // list or the camera is missing or the list is open already; nothing is recorded then.
    bool beginDisplayList(CDX11EffectDisplayList* list, const S_CAMERA* camera, const S_FOG_RECORD* parameters,
                          const S_EFFECT_LIGHT_SET* lightSet);
    // The same begin in the given mode without making the list current; the list or null.
    CDX11EffectDisplayList* openDisplayList(int32_t mode, CDX11EffectDisplayList* list, const S_CAMERA* camera,
                                            const S_FOG_RECORD* parameters, const S_EFFECT_LIGHT_SET* lightSet);
    CDX11EffectDisplayList* getCurrentDisplayList() const { return m_current; }
    // Registers the object with the current list (nothing without one).
    void registerEffectObject(CEffectObject* object);
    // Ends the current list with the renderer, drops its reference and clears it.
    void endDisplayList();

    // Draws a list (nothing for a null one) with the renderer; the three switches are: draw the
    // registered objects, draw the graphics-particle objects, and the back-record filter.
    bool drawDisplayList(CDX11EffectDisplayList* list, IEffectShader* shader, const S_EFFECT_LIGHT_SET* lightSet,
                         void* user, const S_CAMERA* camera);
    bool drawDisplayListGpuOnly(CDX11EffectDisplayList* list, IEffectShader* shader,
                                const S_EFFECT_LIGHT_SET* lightSet, void* user, const S_CAMERA* camera);
    bool drawDisplayListEx(CDX11EffectDisplayList* list, IEffectShader* shader, const S_EFFECT_LIGHT_SET* lightSet,
                           void* user, const S_CAMERA* camera, bool first, bool second, int32_t third);
    bool drawDisplayListNoGpu(CDX11EffectDisplayList* list, IEffectShader* shader,
                              const S_EFFECT_LIGHT_SET* lightSet, void* user, const S_CAMERA* camera, int32_t third);

    // The GPU-particle passes of a list (0 for a null list): gather and draw the kind-10 objects,
    // gather and draw the kind-11 objects. Each answers the count the effects added from base.
    // The ForPass forms build the output descriptor from a shader family, pass flags and a switch.
    static uint32_t gatherGpuParticles(CDX11EffectDisplayList* list, const S_EFFECT_OUTPUT_PASS& pass, int32_t base);
    static uint32_t drawGpuParticles(CDX11EffectDisplayList* list, void* targetA, void* targetB, void* targetC,
                                     void* targetD, const S_EFFECT_OUTPUT_PASS& pass, int32_t base);
    static uint32_t gatherGpuParticles2(CDX11EffectDisplayList* list, const S_EFFECT_OUTPUT_PASS& pass, int32_t base);
    static uint32_t drawGpuParticles2(CDX11EffectDisplayList* list, void* targetA, void* targetB, void* targetC,
                                      void* targetD, const S_EFFECT_OUTPUT_PASS& pass, int32_t base);
    uint32_t gatherGpuParticlesForPass(CDX11EffectDisplayList* list, int32_t family, int32_t flags, bool extra,
                                       int32_t base);
    uint32_t drawGpuParticlesForPass(CDX11EffectDisplayList* list, void* targetA, void* targetB, void* targetC,
                                     void* targetD, int32_t family, int32_t flags, bool extra, int32_t base);
    uint32_t gatherGpuParticles2ForPass(CDX11EffectDisplayList* list, int32_t family, int32_t flags, bool extra,
                                        int32_t base);
    uint32_t drawGpuParticles2ForPass(CDX11EffectDisplayList* list, void* targetA, void* targetB, void* targetC,
                                      void* targetD, int32_t family, int32_t flags, bool extra, int32_t base);

    // Hands the scene depth to the GPU particle shader manager's depth-collision pass: the depth
    // and normal textures, the camera, the depth format, the rectangle and viewport (null: the
    // manager's defaults), the whole-view and depth-range switches. Nothing without a manager.
    void dispatchGpuParticles(CDX11TextureBase* depth, CDX11TextureBase* normal, const S_CAMERA* camera,
                              int32_t depthFormat, const S_GPU_DEPTH_RECT* rect, const S_GPU_DEPTH_VIEWPORT* viewport,
                              bool wholeView, bool depthRange);

    // The decal export of a list: 0 for a null list, else the count written.
    static uint32_t exportDisplayListDecals(CDX11EffectDisplayList* list, S_EFFECT_DECAL_TARGET& target);

    // The effect collision set-up: false when no effect system lives or no bounding-volume
    // context exists; else true once the collision system and the particle manager table exist.
    static bool initializeEffectCollision(void* argument);
    // A collision scene over an engine broad phase with both collision binders registered; null
    // before the set-up.
    static CEffectCollisionScene* createEffectCollisionScene(CCollisionBroadPhase* scene,
                                                             IMemoryAllocator* allocator);

    static CEffectParticleManagerTable* getParticleManagerTable();
    S_EFFECT_BLOCK* getEffectWorkPool() const { return m_pool; }
    CDX11GPUParticleShaderManager* getGpuShaderManager() const { return m_gpuManager; }
    CEffectRenderer& renderer() { return m_renderer; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }
    CDX11GraphicsDevice* getDevice() const { return m_device; }

private:
    explicit CEffectSystem(IMemoryAllocator* allocator);
    CEffectObject* adopt(CEffectObject* object, CResource* textureSet, bool storeTextures);
    ~CEffectSystem() override;

    IMemoryAllocator* m_allocator;
    CDX11GraphicsDevice* m_device = nullptr;
    CDX11EffectDisplayList* m_current = nullptr;
    S_EFFECT_BLOCK* m_pool = nullptr;
    CEffectRenderer m_renderer;
    CDX11DefaultEffectShader m_defaultShader;
    CCamera m_camera;
    CDX11GPUParticleShaderManager* m_gpuManager = nullptr;
    bool m_holdsParticleLock = false;
    bool m_holdsParticleBuffers = false;
};

} // namespace vxgl
