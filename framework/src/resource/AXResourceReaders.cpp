// The default reader table: texture files through the graphics device; model, shape and motion
// files of both formats through the model library; collision files and
// hierarchy images through the collision engine root; every other graphics file kind reads as
// nothing until its subsystem exists.
#include "ambrix/resource/AXResourceReaders.h"

#include <atomic>
#include <string>

#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/model/AXCreateModelDataCallBack.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/render/AXTerrainShader.h"
#include "vxgl/material/TerrainShaders.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/terrain/Terrain.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/EffectData.h"
#include "vxgl/effect/EffectMesh.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/MotionData.h"
#include "vxgl/model/MotionFile.h"
#include "vxgl/model/ShapeData.h"
#include "vxgl/posteffect/PostEffectSystem.h"
#include "vxgl/spatial/BvhResource.h"
#include "vxgl/spatial/CollisionEngine.h"
#include "vxgl/spatial/CollisionObjectList.h"
#include "vxgl/system/Refusal.h"

namespace ambrix {

namespace {
// Routes each kind of resource stream to the engine loader that builds it, through a table object
// that getResourceReaders hands out and setResourceReaders can replace. Readers that need a
// graphics device or collision engine return null while it is missing. The model, motion and
// effect readers also add to atomic counters, which the get...Counts functions copy out. Some
// readers note a refusal reason when they fail; the section walker that called them takes it and
// logs it with the section's name.
AXResourceReaders g_defaultReaders;
// Not null at any time: it starts at the default table and setResourceReaders swaps null for that
// table, so callers dereference it unchecked.
AXResourceReaders* g_readers = &g_defaultReaders;
// Models load on the loader threads.
std::atomic<uint32_t> g_modelFiles{0};
std::atomic<uint32_t> g_modelVertexBuffers{0};
std::atomic<uint32_t> g_modelIndexBuffers{0};
std::atomic<uint32_t> g_modelsRefused{0};
// Motions load on the loader threads.
std::atomic<uint32_t> g_curveMotions{0};
std::atomic<uint32_t> g_packedMotions{0};
std::atomic<uint32_t> g_motionsRefused{0};
// Effect bundles load on the loader threads.
std::atomic<uint32_t> g_effectBundles{0};
std::atomic<uint32_t> g_effectFiles{0};
std::atomic<uint32_t> g_effects{0};
std::atomic<uint32_t> g_effectsRefused{0};
} // namespace

// A null stream returns before any counting, so the refused count covers only streams that
// CreateModelData turned down.
vxgl::CResource* AXResourceReaders::readModel(vxgl::IInputStream* stream, uint8_t,
                                              vxgl::IMemoryAllocator* allocator, bool withCallback) {
    if (stream == nullptr)
        return nullptr;
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    // A device object whose device is not created yet counts as no device. The model is still
    // read, with a null device, whereas the texture readers give up in that state.
    if (device != nullptr && !device->isDeviceCreated())
        device = nullptr;
    AXCreateModelDataCallBack callback;
    vxgl::CModelData* model =
        vxgl::CModelData::CreateModelData(*stream, device, allocator, withCallback ? &callback : nullptr);
    if (model == nullptr) {
        ++g_modelsRefused;
        return nullptr;
    }
    ++g_modelFiles;
    // A model without a vertex buffer table adds 0; the index buffers below are handled the same
    // way.
    g_modelVertexBuffers += model->getVertexBuffers() != nullptr ? model->getVertexBuffers()->count : 0;
    g_modelIndexBuffers += model->getIndexBuffers() != nullptr ? model->getIndexBuffers()->count : 0;
    return model;
}

vxgl::CResource* AXResourceReaders::readShape(vxgl::IInputStream* stream, vxgl::CResource* model, uint8_t,
                                              vxgl::IMemoryAllocator* allocator) {
    // The cast yields null both for a null model and for a resource that is not a CModelData, so
    // one check covers both. In a model set the base is the default.g1m entered earlier, so that
    // section must come before its shapes.
    auto* base = dynamic_cast<vxgl::CModelData*>(model);
    if (stream == nullptr || base == nullptr)
        return nullptr;
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (device != nullptr && !device->isDeviceCreated())
        device = nullptr;
    AXCreateModelDataCallBack callback;
    return vxgl::CShapeData::createShapeData(*stream, base, device, allocator, &callback);
}

ModelReadCounts getModelReadCounts() {
    // Each counter is loaded on its own. While loader threads are running, the four numbers may
    // come from slightly different moments.
    return ModelReadCounts{g_modelFiles.load(), g_modelVertexBuffers.load(), g_modelIndexBuffers.load(),
                           g_modelsRefused.load()};
}

vxgl::CResource* AXResourceReaders::readTerrain(vxgl::IInputStream* stream, uint8_t, vxgl::IMemoryAllocator* allocator,
                                                int32_t kind) {
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (stream == nullptr || device == nullptr || !device->isDeviceCreated())
        return nullptr;
    // Any kind other than blend map and cover goes to CTerrain::CreateTerrain, including a value
    // outside the named ones.
    switch (kind) {
    case kTerrainBlendMap:
        return vxgl::CBlendMapTerrain::CreateBlendMapTerrain(stream, device, allocator, nullptr, nullptr);
    case kTerrainCover:
        return vxgl::CCoverTerrain::CreateCoverTerrain(stream, device, allocator, nullptr, nullptr);
    default:
        return vxgl::CTerrain::CreateTerrain(stream, device, allocator, nullptr, nullptr);
    }
}

vxgl::CResource* AXResourceReaders::readTerrainShader(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator,
                                                      bool physicallyBased) {
    // The field scene container passes true here for its newer layout and false for the older one,
    // so the section count of the container decides which shader class reads the stream.
    if (physicallyBased) {
        vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
        if (stream == nullptr || device == nullptr || !device->isDeviceCreated())
            return nullptr;
        return vxgl::loadShader<vxgl::CPhysicallyBasedBlendMapTerrainShader>(device, stream, 0, nullptr, allocator, true,
                                                                            nullptr, nullptr);
    }
    return createTerrainShader(vxgl::getGraphicsDevice(), stream, allocator, true, nullptr, nullptr);
}

// Unlike readModel, a null stream counts as a refused motion here, because it takes the same null
// path as a file the reader turns down.
vxgl::CResource* AXResourceReaders::readMotion(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator) {
    vxgl::CResource* motion = stream != nullptr ? vxgl::readMotionFile(*stream, allocator) : nullptr;
    // The resource's class tells the two formats apart: a CMotionData is a curve motion, and
    // whatever else readMotionFile returns is counted as packed.
    if (motion == nullptr)
        ++g_motionsRefused;
    else if (dynamic_cast<vxgl::CMotionData*>(motion) != nullptr)
        ++g_curveMotions;
    else
        ++g_packedMotions;
    return motion;
}

MotionReadCounts getMotionReadCounts() {
    return MotionReadCounts{g_curveMotions.load(), g_packedMotions.load(), g_motionsRefused.load()};
}

// The second argument is ignored, since effect data is created from the stream and allocator
// alone.
vxgl::CResource* AXResourceReaders::readEffect(vxgl::IInputStream* stream, void*, vxgl::IMemoryAllocator* allocator) {
    std::string error;
    vxgl::CEffectData* data = vxgl::CEffectData::CreateEffectData(stream, allocator, &error);
    if (data == nullptr) {
        ++g_effectsRefused;
        // The reader's own message stands for the file, whatever a check inside it noted.
        vxgl::takeRefusal();
        // The fallback text is used when the loader left its message empty, so a refused effect
        // always has a reason to log.
        vxgl::noteRefusal(error.empty() ? std::string("not an effect file") : error);
        return nullptr;
    }
    ++g_effectFiles;
    // One file can hold several effects: a file with 5 adds 1 to the file count and 5 to this one.
    g_effects += data->getEffectCount();
    return data;
}

vxgl::CResource* AXResourceReaders::readEffectMesh(vxgl::IInputStream* stream, void* device,
                                                   vxgl::IMemoryAllocator* allocator) {
    // A null device falls back to the global graphics device. Anything else is cast unchecked, so
    // the caller must pass a real CDX11GraphicsDevice pointer.
    auto* graphics = device != nullptr ? static_cast<vxgl::CDX11GraphicsDevice*>(device) : vxgl::getGraphicsDevice();
    if (graphics == nullptr || !graphics->isDeviceCreated())
        return nullptr;
    vxgl::CEffectMeshContainer* meshes =
        vxgl::CEffectMeshContainer::CreateEffectMeshContainer(graphics, stream, allocator);
    // Only a failure of the mesh loader notes a reason; the return above for a missing device
    // leaves none.
    if (meshes == nullptr)
        vxgl::noteRefusal("the effect mesh reader refused it");
    return meshes;
}

// createEffectSetContainer calls this once per bundle before building its sections, so a bundle is
// counted even if its effects are then refused.
void countEffectBundle() { ++g_effectBundles; }

EffectReadCounts getEffectReadCounts() {
    return EffectReadCounts{g_effectBundles.load(), g_effectFiles.load(), g_effects.load(), g_effectsRefused.load()};
}

// The three byte arguments are ignored; the texture is always created on the global device.
vxgl::CResource* AXResourceReaders::readTexture(vxgl::IInputStream* stream, uint8_t, uint8_t, uint8_t) {
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    return device != nullptr && device->isDeviceCreated() ? device->createTextureFromFile(stream) : nullptr;
}

// There is no fallback to the global device here: null in gives null out. The effect set container
// picks the global device itself before calling.
vxgl::CResource* AXResourceReaders::readTextureOnDevice(vxgl::IInputStream* stream, void* device, uint8_t, uint8_t) {
    auto* graphics = static_cast<vxgl::CDX11GraphicsDevice*>(device);
    return graphics != nullptr && graphics->isDeviceCreated() ? graphics->createTextureFromFile(stream) : nullptr;
}

vxgl::CResource* AXResourceReaders::readCollisionData(vxgl::IInputStream* stream, void*) {
    // The collision root comes from the global context, not from the second argument, which is
    // ignored here and in readBvh.
    vxgl::CCollisionEngine* root = vxgl::getBvhContext();
    return root != nullptr ? root->loadCollisionFile(stream) : nullptr;
}

vxgl::CResource* AXResourceReaders::readBvh(vxgl::IInputStream* stream, void*) {
    vxgl::CCollisionEngine* root = vxgl::getBvhContext();
    return root != nullptr ? root->loadBvhResource(stream) : nullptr;
}

vxgl::CResource* AXResourceReaders::readPostEffect(vxgl::IInputStream* stream, void* postEffectSystem) {
    auto* system = static_cast<vxgl::CPostEffectSystem*>(postEffectSystem);
    // With a null system the loader is not called, so this initial text is the reason that gets
    // noted.
    const char* error = "no post-effect system";
    vxgl::CPostEffect* effect = system != nullptr ? system->loadPostEffect(stream, nullptr, &error) : nullptr;
    if (effect == nullptr) {
        // The system's own message stands for the package, whatever a check inside it noted.
        vxgl::takeRefusal();
        vxgl::noteRefusal(error != nullptr ? error : "not a post-effect package");
    }
    return effect;
}

AXResourceReaders* getResourceReaders() { return g_readers; }

vxgl::CResource* AXResourceReaders::readLight(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator) {
    return AXResourceLight::read(stream, allocator);
}

vxgl::CResource* AXResourceReaders::readEnvironment(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator) {
    return loadEnvironmentResource(stream, allocator);
}

// The pointer is stored without taking ownership, so a replacement table must outlive its use.
// Passing null restores the default.
void setResourceReaders(AXResourceReaders* readers) { g_readers = readers != nullptr ? readers : &g_defaultReaders; }

} // namespace ambrix
