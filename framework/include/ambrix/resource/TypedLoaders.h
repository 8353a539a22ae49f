// Typed loaders: one per resource type or container kind. Each packs its type's parameter block
// and queues the file with requestResource; the answer is the entry (with the caller's reference)
// or null when the queue is full, the loader is shutting down or the path is refused. The caller
// polls or waits until the entry is settled, takes the resource or the children out and releases
// the entry once.
#pragma once

#include <cstdint>

#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ResourceParams.h"

namespace ambrix {

// Channels the framework's own loads use.
inline constexpr int32_t kFieldLoadChannel = 1;
inline constexpr int32_t kTextureLookupChannel = 2;

// The byte game code sets as texture argument A of model sets (reset to 0 by the game).
void setModelTextureSetting(uint8_t value);
uint8_t getModelTextureSetting();
// The collision world handed to field scenes and collision loads (owned by the field code).
void setFrameworkCollisionWorld(void* world);

AXResourceHandle* loadTexture(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadTextureEx(const char* path, int32_t channel, uint8_t argumentA, int32_t scope);
// The cached entry when there is one, else loadTexture on channel 2. flag (when given) is cleared.
AXResourceHandle* getTexture(const char* path, uint8_t* flag);
AXResourceHandle* loadTextureOnChannel2(const char* path, uint8_t* flag);
AXResourceHandle* loadTextureSet(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadMotion(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadFieldScene(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadFieldEnvironment(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadFieldObjects(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadModelSet(const char* path, int32_t channel, const S_MODEL_SET_PARAMS& params);
AXResourceHandle* loadModelSetDefault(const char* path, int32_t channel);
AXResourceHandle* loadModel(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadMotionFile(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadEffect(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadEffectMesh(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadTerrain(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadCoverTerrain(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadCollision(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadBvh(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadPostEffect(const char* path, int32_t channel, int32_t scope);
// Queues an effect set (graphics device 0, VXGL-System heap).
AXResourceHandle* loadEffectSet(const char* path, int32_t channel, int32_t scope);
AXResourceHandle* loadModelTexturePairs(const char* path, int32_t channel, int32_t scope);
// The post-effect system handed to post-effect loads (owned by the render passes).
void setFrameworkPostEffectSystem(void* system);
// The engine's post-effect system the post-effect loads hand to their reader (null before the
// render passes set it up).
void* getEnginePostEffectSystem();
AXResourceHandle* loadPostEffectSet(const char* path, int32_t channel, int32_t scope);

} // namespace ambrix
