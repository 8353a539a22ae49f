// The default hook table: the services that exist so far and the Direct3D 11 graphics device.
#include "ambrix/core/Subsystems.h"

#include "ambrix/core/DX11GraphicsDevice.h"

#include "ambrix/file/AXFileObject.h"
#include "ambrix/task/AXTaskRunner.h"
#include "ambrix/system/CpuInfo.h"
#include "ambrix/input/Input.h"
#include "ambrix/layout/AXPrimBufferManager2D.h"
#include "ambrix/shader/ShaderTable.h"
#include "ambrix/shader/ToonAccessories.h"
#include "ambrix/model/AXEffectService.h"
#include "ambrix/model/MotionEntry.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/resource/ResourceLoader.h"
#include "ambrix/resource/TypedLoaders.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/posteffect/PostEffectSystem.h"
#include "vxgl/posteffect/PostEffectTextureCreator.h"
#include "ambrix/render/FrameworkPostEffects.h"
#include "ambrix/render/SharedRenderResources.h"
#include "vxgl/system/Log.h"
#include "vxgl/shader/ShaderAccessoryRegistry.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "ambrix/system/SteamServices.h"
#include "vxgl/spatial/CollisionEngine.h"

namespace ambrix {

namespace {

// Connects the framework's start, step and end hooks to the services behind them. Callers reach
// the hooks through getSubsystems(), which gives this default table until setSubsystems() installs
// another. Most hooks forward a single call; the rest keep an order between two services or turn a
// failed start into a log warning. Start hooks return nothing, so a service that fails to start
// does not stop the caller. Where a service is published through a separate pointer, its end hook
// clears that pointer before the service goes.
AXSubsystems g_defaultSubsystems;
AXSubsystems* g_subsystems = &g_defaultSubsystems;

} // namespace

// The leading :: is needed: inside the member, the plain name would find the member itself and
// recurse without end.
bool AXSubsystems::steamInit() { return ::steamInit(); }
void AXSubsystems::steamShutdown() { ::steamShutdown(); }
void AXSubsystems::steamSetup() { ::steamSetup(); }
void AXSubsystems::steamRunCallbacks() { ::steamRunCallbacks(); }
void AXSubsystems::createCpuInfo() { ::createCpuInfo(); }
void AXSubsystems::destroyCpuInfo() { ::destroyCpuInfo(); }
// The path aliases are registered by the application at loading start, once the file system
// (with its empty alias table) exists.
void AXSubsystems::startFileSystem(vxgl::IMemoryAllocator* heap) { initFileSystem(heap); }
void AXSubsystems::stepFileObjects() { updateFileObjects(); }
void AXSubsystems::endFileSystem() { shutdownFileSystem(); }
void AXSubsystems::createSpatialContext(vxgl::IMemoryAllocator* heap, uint32_t entries) {
    // Broad phases run serially: field runs stay reproducible and leave the cores to the job workers.
    vxgl::createCollisionEngine(heap, 1, nullptr, entries, false);
}
void AXSubsystems::releaseSpatialContext() {
    // Without a context there is nothing to release, so this may run even if creation never
    // happened.
    if (vxgl::CCollisionEngine* root = vxgl::getBvhContext())
        root->release();
}
void AXSubsystems::startResourceLoader(vxgl::IMemoryAllocator* allocator, int32_t basePriority, int32_t value) {
    // Motion loading is routed to the resource loader only once that loader has started; after a
    // failed start the motion loader is left as it was.
    if (initResourceLoader(allocator, basePriority, uint32_t(value)))
        setMotionLoader(loadMotionResource);
}
void AXSubsystems::endResourceLoader() {
    // Unhooked first, so no motion request can be sent to a resource loader that is already shut
    // down.
    setMotionLoader(nullptr);
    terminateResourceLoader();
}
void AXSubsystems::initShaderGlobals(vxgl::IMemoryAllocator* heap1) {
    // The framework's toon creators take their places in the graphics library's table.
    for (const char* name : {"cvMaskConstant", "cvHighLight", "cvDoubleMask"})
        vxgl::provideShaderAccessoryCreator(name, registerToonAccessories);
    // Started after the loop above, so the three toon creators are already in the table at this
    // point.
    vxgl::startShaderAccessories(heap1);
}

void AXSubsystems::clearGlobalShaderResources() { vxgl::releaseShaderAccessoryGlobals(); }

void AXSubsystems::releaseShaderGlobals() { vxgl::stopShaderAccessories(); }

void AXSubsystems::startShaderTables() { createShaderTables(); }

void AXSubsystems::endShaderTables() {
    destroyShaderTables();
    // The outline shaders have no start call beside createShaderTables(), yet they are released
    // here together with the tables.
    releaseOutlineShaders();
}

void AXSubsystems::startPostEffectRegistry() {
    initializeFrameworkPostEffects();
    vxgl::CPostEffectSystem* system = getFrameworkPostEffects();
    // A system without a texture creator counts as a failure too. It is not published then, but it
    // stays in existence until endPostEffectRegistry() terminates it.
    if (system == nullptr || system->getTextureCreator() == nullptr) {
        vxgl::logPrint(vxgl::kLogLevelWarn1R, false, __FILE__, __LINE__, "posteffect",
                       "post-effect set-up incomplete: post effects will not load\n");
        return;
    }
    setFrameworkPostEffectSystem(system);
}

void AXSubsystems::endPostEffectRegistry() {
    // The published pointer is cleared before the system behind it is terminated, so it is never
    // left pointing at a dead system.
    setFrameworkPostEffectSystem(nullptr);
    terminateFrameworkPostEffects();
}

void AXSubsystems::startEffectSystem() {
    if (!startEffectService())
        vxgl::logPrint(vxgl::kLogLevelWarn1R, false, __FILE__, __LINE__, "effect",
                       "the effect system could not be created: effects will not play\n");
}

void AXSubsystems::endEffectSystem() { stopEffectService(); }

void AXSubsystems::startTaskLists() { initTaskLists(); }

void AXSubsystems::start2D() {
    if (!init2DDrawing())
        vxgl::logPrint(vxgl::kLogLevelWarn1R, false, __FILE__, __LINE__, "prim2d",
                       "the 2D primitive buffers could not be set up: UI scenes will draw nothing\n");
}

void AXSubsystems::end2D() { shutdown2DDrawing(); }

void AXSubsystems::startSharedRenderResources() {
    // After a failed creation there is no object to set up, and the targets are not created
    // either.
    if (!createSharedRenderResources())
        return;
    SharedRenderResources* resources = getSharedRenderResources();
    resources->initialize();
    resources->createTargets(0);
}

void AXSubsystems::endSharedRenderResources() {
    // Undoes the start in reverse: targets, then the object's own state, then the object. The
    // destroy call stands outside the test and runs even when there are no resources.
    if (SharedRenderResources* resources = getSharedRenderResources()) {
        resources->releaseTargets();
        resources->finalize();
    }
    destroySharedRenderResources();
}
void AXSubsystems::stepTaskLists() { updateTaskLists(); }
void AXSubsystems::endTaskLists() { shutdownTaskLists(); }
void AXSubsystems::startInput() { initInput(); }
// The full name picks the namespace function; a plain updateInput() would call this member again.
void AXSubsystems::updateInput() { ::ambrix::updateInput(); }
void AXSubsystems::updatePadVibration(float rawDelta) { ::ambrix::updatePadVibration(rawDelta); }
void AXSubsystems::inputRenderHook() { renderInput(); }
void AXSubsystems::endInput() { shutdownInput(); }
void AXSubsystems::startSound(vxgl::IMemoryAllocator* heap) { initSound(heap); }
void AXSubsystems::stepSound(float delta) { updateSound(delta); }
void AXSubsystems::stepSoundDevice() {
    if (vxgl::CSoundDevice* device = vxgl::getSoundDevice(0))
        device->step();
}
void AXSubsystems::endSound() { terminateSound(); }

AXGraphicsDevice* AXSubsystems::createGraphicsDevice(const AXDeviceParams& params, vxgl::IMemoryAllocator* allocator) {
    return AXDX11GraphicsDevice::create(params, allocator);
}

AXSubsystems* getSubsystems() { return g_subsystems; }

// Null restores the default table, so getSubsystems() never returns null. The table is not owned
// and must stay alive while it is installed.
void setSubsystems(AXSubsystems* subsystems) { g_subsystems = subsystems != nullptr ? subsystems : &g_defaultSubsystems; }

} // namespace ambrix
