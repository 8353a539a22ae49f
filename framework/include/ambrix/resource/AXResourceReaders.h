// The readers of the graphics library's file kinds that the container and typed loaders call:
// textures, models, shapes, motions, terrain, terrain shaders, effects, effect meshes, post-effect
// packages, collision data, bounding-volume hierarchies, lights and environment data. Each reader
// belongs to its own graphics subsystem and replaces its hook's body here as that subsystem comes
// into being; until then a hook reads nothing and answers null, which the loaders treat as a
// section whose reader failed. A reader that refuses a file notes why (vxgl/system/Refusal.h); the
// loader, which knows the file's name, logs it. Tests install a table that records what it is given.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"
#include "vxgl/file/Stream.h"

namespace ambrix {

class AXResourceReaders {
public:
    // Terrain file kinds for readTerrain.
    enum TerrainKind : int32_t {
        kTerrainByMagic = 0,
        kTerrainBlendMap = 1,
        kTerrainCover = 2,
    };

    virtual ~AXResourceReaders() = default;

    // One texture file on graphics device deviceIndex (there is one device) as a texture context;
    // a and b are kept for the upload's level settings, and no level is dropped for now.
    virtual vxgl::CResource* readTexture(vxgl::IInputStream* stream, uint8_t deviceIndex, uint8_t a, uint8_t b);
    // Sampler states of every texture of a field scene's section 2 (2 in the three 2-bit fields at
    // bits 10-15 of the first state word, 2 in bits 0-2 of the second).
    virtual void setFieldTextureStates(vxgl::CResource* texture) {}
    // The float sampler value -2.0 on every texture of a model set's ".g1t" section.
    virtual void setModelSetTextureStates(vxgl::CResource* texture) {}
    // One model file as model data, its buffers on the graphics device (a file with buffers is
    // refused without a created device); withCallback selects the framework's model-data callback
    // ('@' names are written-out identifiers). Counted in getModelReadCounts.
    virtual vxgl::CResource* readModel(vxgl::IInputStream* stream, uint8_t deviceIndex,
                                       vxgl::IMemoryAllocator* allocator, bool withCallback);
    // Sets bit 0 of the first word of every entry in row 0 of a model-set model's part table.
    virtual void markModelSetParts(vxgl::CResource* model) {}
    // A shape file (".g1h") whose parts deform the model (a model data; anything else reads as
    // nothing), its target models read with the framework's model-data callback.
    virtual vxgl::CResource* readShape(vxgl::IInputStream* stream, vxgl::CResource* model, uint8_t deviceIndex,
                                       vxgl::IMemoryAllocator* allocator);
    // A motion file of either format ("_A1G" or "_A2G", by its magic). Counted in
    // getMotionReadCounts.
    virtual vxgl::CResource* readMotion(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator);
    // A terrain file of the kind (by its magic word, or only blend-map or only cover files) in a
    // block from allocator (the engine system's when null), its buffers on the graphics device;
    // null without a created device or for a file the terrain reader refuses.
    virtual vxgl::CResource* readTerrain(vxgl::IInputStream* stream, uint8_t deviceIndex,
                                         vxgl::IMemoryAllocator* allocator, int32_t kind);
    // The terrain shader of a field scene: the physically based blend-map terrain shader for the
    // newer layout (more than 12 sections; none without a created graphics device), the
    // framework's blend-map terrain shader for the older one.
    virtual vxgl::CResource* readTerrainShader(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator,
                                               bool physicallyBased);
    // One effect file as effect data (null for a file the reader refuses, its reason noted for the
    // loader's log line). Counted in getEffectReadCounts.
    virtual vxgl::CResource* readEffect(vxgl::IInputStream* stream, void* device, vxgl::IMemoryAllocator* allocator);
    // An effect mesh file as an effect mesh container on the graphics device given by pointer
    // (device 0 when null); null without a created device, or for a file the reader refuses (noted
    // for the loader's log line).
    virtual vxgl::CResource* readEffectMesh(vxgl::IInputStream* stream, void* device,
                                            vxgl::IMemoryAllocator* allocator);
    // A texture created on the graphics device given by pointer (an effect set's texture).
    virtual vxgl::CResource* readTextureOnDevice(vxgl::IInputStream* stream, void* device, uint8_t a, uint8_t b);
    // A post effect loaded by the post-effect system given by pointer; null (the reason noted for
    // the loader's log line) without a system or for a package the system refuses.
    virtual vxgl::CResource* readPostEffect(vxgl::IInputStream* stream, void* postEffectSystem);
    // A collision file's object list, read by the collision engine root (null without one).
    virtual vxgl::CResource* readCollisionData(vxgl::IInputStream* stream, void* collisionWorld);
    // A hierarchy image as a mesh resource over the root's allocator, with its plane setting.
    virtual vxgl::CResource* readBvh(vxgl::IInputStream* stream, void* collisionWorld);
    // A field's placed lights (AXResourceLight; null when the count runs past the data).
    virtual vxgl::CResource* readLight(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator);
    // A field's environment section as its environment resource (null for a short section).
    virtual vxgl::CResource* readEnvironment(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator);
};

// What the default model reader has read since start-up: files read, the vertex and index
// buffers they made, and files refused.
struct ModelReadCounts {
    uint32_t files = 0;
    uint32_t vertexBuffers = 0;
    uint32_t indexBuffers = 0;
    uint32_t refused = 0;
};
ModelReadCounts getModelReadCounts();

// What the default motion reader has read since start-up: files of cubic curves ("_A1G"), of
// packed keys ("_A2G"), and files refused.
struct MotionReadCounts {
    uint32_t curves = 0;
    uint32_t packed = 0;
    uint32_t refused = 0;
};
MotionReadCounts getMotionReadCounts();

// What the effect readers have read since start-up: effect bundles walked, effect files read with
// the effects in them, and files refused.
struct EffectReadCounts {
    uint32_t bundles = 0;
    uint32_t files = 0;
    uint32_t effects = 0;
    uint32_t refused = 0;
};
EffectReadCounts getEffectReadCounts();
// An effect bundle's sections are being read (the bundle loader calls it once per bundle).
void countEffectBundle();

// The table the loaders call; never null (a table of empty hooks serves until one is set).
AXResourceReaders* getResourceReaders();
// Installs a table (kept alive by the caller); null restores the default.
void setResourceReaders(AXResourceReaders* readers);

} // namespace ambrix
