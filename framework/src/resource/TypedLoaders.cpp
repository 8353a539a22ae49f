// Typed loaders and the creation functions of single-file resources.
#include "ambrix/resource/TypedLoaders.h"

#include <cstring>

#include "ambrix/resource/AXResourceReaders.h"
#include "ambrix/resource/ContainerFiles.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/resource/ResourceLoader.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace ambrix {

namespace {

// Turns typed load calls into requests to the resource loader. A load function fills a parameter
// record, pairs it with a creation function and hands both to requestResource; the creation
// function gets the record back as raw bytes with an open stream and passes both to the reader
// table. Since only the record's size is checked on the way, a load function and its creation
// function must agree on the record type. The settings held here are read when a request is made,
// so they have to be set before the loads that need them.
uint8_t g_modelTextureSetting = 0;
// Not owned. The pointer is copied into each collision, BVH and field request, so a later change
// does not reach requests already made, and the old world must stay alive until those are done.
void* g_collisionWorld = nullptr;
// Copied into requests in the same way as the collision world.
void* g_postEffectSystem = nullptr;

vxgl::IMemoryAllocator* loaderSystemHeap() { return getHeapByKind(HEAP_KIND_VXGL_SYSTEM); }
void* mainDevice() { return vxgl::getGraphicsDevice(); }

template <class Params>
bool takeParams(Params& out, vxgl::IInputStream* stream, uint32_t length, const void* params) {
    // A longer block is accepted and only its leading part used; a shorter one is refused, as the
    // copy would read past its end.
    if (stream == nullptr || params == nullptr || length < sizeof(Params))
        return false;
    // Copying the bytes avoids relying on the alignment or type of the loader's block, which
    // requires each record to be trivially copyable.
    std::memcpy(&out, params, sizeof(Params));
    return true;
}

template <class Params>
AXResourceHandle* request(const char* path, int32_t channel, ResourceCreateFunc create, const Params& params) {
    // The size comes from the deduced record type, so it matches what takeParams compares against
    // when the creation function uses the same type.
    return requestResource(path, channel, create, &params, sizeof params);
}

// Dereferenced without a check, so the reader table must be in place before any creation function
// runs.
AXResourceReaders& readerTable() { return *getResourceReaders(); }

// Like the other creation functions here, returns null when the stream or record is refused, and
// does not look at the entry. The record's scope is not passed to the reader either.
vxgl::CResource* createTexture(vxgl::IInputStream* s, AXResourceHandle*, uint32_t length, const void* params) {
    S_TEXTURE_PARAMS p;
    return takeParams(p, s, length, params) ? readerTable().readTexture(s, p.deviceIndex, p.argumentA, p.argumentB) : nullptr;
}
vxgl::CResource* createModel(vxgl::IInputStream* s, AXResourceHandle*, uint32_t length, const void* params) {
    S_DEVICE_PARAMS p;
    return takeParams(p, s, length, params) ? readerTable().readModel(s, p.deviceIndex, p.allocator, false) : nullptr;
}
vxgl::CResource* createMotionFile(vxgl::IInputStream* s, AXResourceHandle*, uint32_t length, const void* params) {
    S_ALLOCATOR_PARAMS p;
    return takeParams(p, s, length, params) ? readerTable().readMotion(s, p.allocator) : nullptr;
}
vxgl::CResource* createEffect(vxgl::IInputStream* s, AXResourceHandle*, uint32_t length, const void* params) {
    S_EFFECT_PARAMS p;
    return takeParams(p, s, length, params) ? readerTable().readEffect(s, p.device, p.allocator) : nullptr;
}
vxgl::CResource* createEffectMesh(vxgl::IInputStream* s, AXResourceHandle*, uint32_t length, const void* params) {
    S_EFFECT_MESH_PARAMS p;
    if (!takeParams(p, s, length, params))
        return nullptr;
    // A record without a device falls back to the main one at creation time; createEffect has no
    // such fallback and passes its device as given.
    return readerTable().readEffectMesh(s, p.device != nullptr ? p.device : mainDevice(), p.allocator);
}
vxgl::CResource* createTerrain(vxgl::IInputStream* s, AXResourceHandle*, uint32_t length, const void* params) {
    S_DEVICE_PARAMS p;
    // Both terrain kinds share one record and one reader; the last argument alone tells them
    // apart.
    return takeParams(p, s, length, params) ? readerTable().readTerrain(s, p.deviceIndex, p.allocator, AXResourceReaders::kTerrainBlendMap)
                                            : nullptr;
}
vxgl::CResource* createCoverTerrain(vxgl::IInputStream* s, AXResourceHandle*, uint32_t length, const void* params) {
    S_DEVICE_PARAMS p;
    return takeParams(p, s, length, params) ? readerTable().readTerrain(s, p.deviceIndex, p.allocator, AXResourceReaders::kTerrainCover)
                                            : nullptr;
}
vxgl::CResource* createCollision(vxgl::IInputStream* s, AXResourceHandle*, uint32_t length, const void* params) {
    S_COLLISION_PARAMS p;
    // The world comes from the record, not from the global, so the result depends on what was set
    // at the time of the request.
    return takeParams(p, s, length, params) ? readerTable().readCollisionData(s, p.collisionWorld) : nullptr;
}
vxgl::CResource* createBvh(vxgl::IInputStream* s, AXResourceHandle*, uint32_t length, const void* params) {
    S_COLLISION_PARAMS p;
    return takeParams(p, s, length, params) ? readerTable().readBvh(s, p.collisionWorld) : nullptr;
}
vxgl::CResource* createPostEffect(vxgl::IInputStream* s, AXResourceHandle*, uint32_t length, const void* params) {
    S_POST_EFFECT_PARAMS p;
    return takeParams(p, s, length, params) ? readerTable().readPostEffect(s, p.postEffectSystem) : nullptr;
}

// Fills only the two fields the callers vary; the device index and second argument keep the
// record's own initial values.
S_TEXTURE_PARAMS textureParams(uint8_t argumentA, int32_t scope) {
    S_TEXTURE_PARAMS p;
    p.argumentA = argumentA;
    p.scope = clampScope(scope);
    return p;
}

// The world is an argument because not every container needs one: loadModelTexturePairs passes
// null, the field loaders pass the global world.
S_CONTAINER_PARAMS containerParams(int32_t scope, void* world) {
    S_CONTAINER_PARAMS p;
    p.allocator = loaderSystemHeap();
    p.collisionWorld = world;
    p.scope = clampScope(scope);
    return p;
}

// The device index is left at the record's initial value, unlike effectParams, which stores a
// device pointer.
S_DEVICE_PARAMS deviceParams(int32_t scope) {
    S_DEVICE_PARAMS p;
    p.allocator = loaderSystemHeap();
    p.scope = clampScope(scope);
    return p;
}

// Graphics device 0 and the VXGL-System heap.
S_EFFECT_PARAMS effectParams(int32_t scope) {
    S_EFFECT_PARAMS p;
    p.device = mainDevice();
    p.allocator = loaderSystemHeap();
    p.scope = clampScope(scope);
    return p;
}

// Filled by position, so the allocator must stay the record's first member and the scope its
// second.
S_ALLOCATOR_PARAMS allocatorParams(int32_t scope) { return {loaderSystemHeap(), clampScope(scope)}; }

} // namespace

void setModelTextureSetting(uint8_t value) { g_modelTextureSetting = value; }
uint8_t getModelTextureSetting() { return g_modelTextureSetting; }
void setFrameworkCollisionWorld(void* world) { g_collisionWorld = world; }
void setFrameworkPostEffectSystem(void* system) { g_postEffectSystem = system; }
// The post-effect loaders read the system through this getter, so they see whatever was set last.
void* getEnginePostEffectSystem() { return g_postEffectSystem; }

AXResourceHandle* loadTexture(const char* path, int32_t channel, int32_t scope) {
    return request(path, channel, createTexture, textureParams(kDefaultTextureArgumentA, scope));
}

AXResourceHandle* loadTextureEx(const char* path, int32_t channel, uint8_t argumentA, int32_t scope) {
    return request(path, channel, createTexture, textureParams(argumentA, scope));
}

// Looks in the cache first and makes a request only on a miss, so the channel and scope given
// below apply to new entries alone. The flag is optional and is only ever cleared here.
AXResourceHandle* getTexture(const char* path, uint8_t* flag) {
    if (flag != nullptr)
        *flag = 0;
    if (AXResourceHandle* cached = findResource(path))
        return cached;
    return loadTexture(path, kTextureLookupChannel, 0);
}

// Differs from getTexture in going straight to the request, with no cache lookup of its own.
AXResourceHandle* loadTextureOnChannel2(const char* path, uint8_t* flag) {
    if (flag != nullptr)
        *flag = 0;
    return loadTexture(path, kTextureLookupChannel, 0);
}

AXResourceHandle* loadTextureSet(const char* path, int32_t channel, int32_t scope) {
    // A texture set travels with the same record as a single texture; only the creation function
    // differs.
    return request(path, channel, createTextureSetContainer, textureParams(kDefaultTextureArgumentA, scope));
}

AXResourceHandle* loadMotion(const char* path, int32_t channel, int32_t scope) {
    // This reads a container of motions, while loadMotionFile takes a single motion; both use the
    // same record.
    return request(path, channel, createMotionSetContainer, allocatorParams(scope));
}

AXResourceHandle* loadFieldScene(const char* path, int32_t channel, int32_t scope) {
    // The three field loaders build identical records with the current collision world, which must
    // therefore be set beforehand.
    return request(path, channel, createFieldSceneContainer, containerParams(scope, g_collisionWorld));
}

AXResourceHandle* loadFieldEnvironment(const char* path, int32_t channel, int32_t scope) {
    return request(path, channel, createFieldEnvironmentContainer, containerParams(scope, g_collisionWorld));
}

AXResourceHandle* loadFieldObjects(const char* path, int32_t channel, int32_t scope) {
    return request(path, channel, createFieldObjectsContainer, containerParams(scope, g_collisionWorld));
}

AXResourceHandle* loadModelSet(const char* path, int32_t channel, const S_MODEL_SET_PARAMS& params) {
    // Works on a copy so that the scope can be clamped without changing the caller's record.
    S_MODEL_SET_PARAMS p = params;
    p.scope = clampScope(p.scope);
    return request(path, channel, createModelSetContainer, p);
}

AXResourceHandle* loadModelSetDefault(const char* path, int32_t channel) {
    S_MODEL_SET_PARAMS p;
    p.allocator = loaderSystemHeap();
    // The setting is taken now, so changing it later affects only later calls. The scope is not
    // set here; loadModelSet clamps the initial one.
    p.argumentA = g_modelTextureSetting;
    return loadModelSet(path, channel, p);
}

AXResourceHandle* loadModel(const char* path, int32_t channel, int32_t scope) {
    return request(path, channel, createModel, deviceParams(scope));
}

AXResourceHandle* loadMotionFile(const char* path, int32_t channel, int32_t scope) {
    return request(path, channel, createMotionFile, allocatorParams(scope));
}

AXResourceHandle* loadEffect(const char* path, int32_t channel, int32_t scope) {
    return request(path, channel, createEffect, effectParams(scope));
}

AXResourceHandle* loadEffectMesh(const char* path, int32_t channel, int32_t scope) {
    // Positional again: device, allocator, scope, in the order the record declares them.
    return request(path, channel, createEffectMesh, S_EFFECT_MESH_PARAMS{mainDevice(), loaderSystemHeap(), clampScope(scope)});
}

AXResourceHandle* loadTerrain(const char* path, int32_t channel, int32_t scope) {
    return request(path, channel, createTerrain, deviceParams(scope));
}

AXResourceHandle* loadCoverTerrain(const char* path, int32_t channel, int32_t scope) {
    return request(path, channel, createCoverTerrain, deviceParams(scope));
}

AXResourceHandle* loadCollision(const char* path, int32_t channel, int32_t scope) {
    // A world that has not been set goes into the record as null.
    return request(path, channel, createCollision, S_COLLISION_PARAMS{g_collisionWorld, clampScope(scope)});
}

AXResourceHandle* loadBvh(const char* path, int32_t channel, int32_t scope) {
    return request(path, channel, createBvh, S_COLLISION_PARAMS{g_collisionWorld, clampScope(scope)});
}

AXResourceHandle* loadPostEffect(const char* path, int32_t channel, int32_t scope) {
    return request(path, channel, createPostEffect, S_POST_EFFECT_PARAMS{getEnginePostEffectSystem(), clampScope(scope)});
}

AXResourceHandle* loadEffectSet(const char* path, int32_t channel, int32_t scope) {
    // The container of effects shares its record with loadEffect, so a change to S_EFFECT_PARAMS
    // touches both creation functions.
    return request(path, channel, createEffectSetContainer, effectParams(scope));
}

AXResourceHandle* loadModelTexturePairs(const char* path, int32_t channel, int32_t scope) {
    return request(path, channel, createModelTexturePairsContainer, containerParams(scope, nullptr));
}

AXResourceHandle* loadPostEffectSet(const char* path, int32_t channel, int32_t scope) {
    return request(path, channel, createPostEffectSetContainer, S_POST_EFFECT_PARAMS{getEnginePostEffectSystem(), clampScope(scope)});
}

} // namespace ambrix
