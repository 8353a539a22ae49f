// The parameter blocks typed loaders pass with their requests. The loader copies a block with its
// length; the creation function reads its copy (and refuses a block shorter than its type). Every
// block ends in a scope value that travels along but is not acted on.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"

namespace ambrix {

// Texture arguments handed unchanged to the graphics device's texture reader.
inline constexpr uint8_t kDefaultTextureArgumentA = 0;
inline constexpr uint8_t kDefaultTextureArgumentB = 12;
inline constexpr int32_t kDefaultModelSetSecondValue = 4660;

struct S_TEXTURE_PARAMS {
    uint8_t deviceIndex = 0;
    uint8_t argumentA = kDefaultTextureArgumentA;
    uint8_t argumentB = kDefaultTextureArgumentB;
    uint8_t zero = 0;
    int32_t scope = 0;
};

struct S_MODEL_SET_PARAMS {
    uint8_t deviceIndex = 0;
    vxgl::IMemoryAllocator* allocator = nullptr;
    uint8_t argumentA = kDefaultTextureArgumentA;
    uint8_t argumentB = kDefaultTextureArgumentB;
    int32_t scope = 0;
    int32_t secondValue = kDefaultModelSetSecondValue;
};

struct S_CONTAINER_PARAMS {
    uint8_t deviceIndex = 0;
    vxgl::IMemoryAllocator* allocator = nullptr;
    void* collisionWorld = nullptr;
    uint8_t argumentA = kDefaultTextureArgumentA;
    uint8_t argumentB = kDefaultTextureArgumentB;
    uint8_t zero = 0;
    int32_t scope = 0;
};

struct S_ALLOCATOR_PARAMS {
    vxgl::IMemoryAllocator* allocator = nullptr;
    int32_t scope = 0;
};

struct S_DEVICE_PARAMS {
    uint8_t deviceIndex = 0;
    vxgl::IMemoryAllocator* allocator = nullptr;
    int32_t scope = 0;
};

struct S_EFFECT_PARAMS {
    void* device = nullptr;
    vxgl::IMemoryAllocator* allocator = nullptr;
    uint8_t zero = 0;
    uint8_t twelve = kDefaultTextureArgumentB;
    int32_t scope = 0;
};

struct S_EFFECT_MESH_PARAMS {
    void* device = nullptr;
    vxgl::IMemoryAllocator* allocator = nullptr;
    int32_t scope = 0;
};

struct S_COLLISION_PARAMS {
    void* collisionWorld = nullptr;
    int32_t scope = 0;
};

struct S_POST_EFFECT_PARAMS {
    void* postEffectSystem = nullptr;
    int32_t scope = 0;
};

// A negative scope value travels as 0.
constexpr int32_t clampScope(int32_t scope) { return scope < 0 ? 0 : scope; }

} // namespace ambrix
