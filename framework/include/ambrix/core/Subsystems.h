// The services the framework starts, steps every frame and ends, as one table of hooks called in
// the framework's fixed order. Each service's own library replaces its hooks' bodies here as it
// comes into being; until then a hook does nothing, the store-client and processor hooks call the
// services that exist, and the graphics device is the Direct3D 11 device over the GPU seam. Tests install a table of their
// own that records the calls.
#pragma once

#include <cstdint>

#include "ambrix/core/DeviceParams.h"
#include "ambrix/core/GraphicsDevice.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace ambrix {

class AXSubsystems {
public:
    // Arguments the start-up passes to its services.
    static constexpr int32_t kResourceLoaderBasePriority = 5;
    static constexpr int32_t kResourceLoaderValue = 64;
    static constexpr uint32_t kSpatialContextEntries = 0x8000;

    virtual ~AXSubsystems() = default;

    // ---- process entry (main thread) ----
    virtual bool steamInit();
    virtual void steamShutdown();

    // ---- framework initialisation and finalisation (main thread) ----
    // The graphics device object, made with the engine allocator; null when it cannot be made.
    virtual AXGraphicsDevice* createGraphicsDevice(const AXDeviceParams& params, vxgl::IMemoryAllocator* allocator);
    // Registers every shader accessory creator in its fixed order and installs the shared
    // accessory parameter objects (made from heap1).
    virtual void initShaderGlobals(vxgl::IMemoryAllocator* heap1);
    // Drops the shared light-map and light-propagation parameter objects.
    virtual void clearGlobalShaderResources();
    // Uninstalls the other shared accessory parameter objects and empties the G-buffer options.
    virtual void releaseShaderGlobals();

    // ---- start-up, in call order (game thread) ----
    virtual void startFileSystem(vxgl::IMemoryAllocator* heap);
    virtual void startResourceLoader(vxgl::IMemoryAllocator* allocator, int32_t basePriority, int32_t value);
    virtual void startInput();
    virtual void startSound(vxgl::IMemoryAllocator* heap);
    // Makes the empty shader tables.
    virtual void startShaderTables();
    virtual void startTaskLists();
    // The shared shadow resources: created, initialised, and their targets made and attached.
    virtual void startSharedRenderResources();
    virtual void startSceneRenderer() {}
    // The collision engine root over heap, with entries collision objects per pool block.
    virtual void createSpatialContext(vxgl::IMemoryAllocator* heap, uint32_t entries);
    // The 2D primitives' buffer manager (their shared vertex declaration comes from the device).
    virtual void start2D();
    // The framework's post-effect set-up (the post-effect system with the project's functor
    // creators, its texture creator, the scene targets, the tone map and the effect buffers); the
    // system goes to the post-effect loaders once its texture creator exists. Nothing without a
    // graphics device.
    virtual void startPostEffectRegistry();
    // The effect service: the effect system, effect collision and the seven effect display lists.
    virtual void startEffectSystem();
    virtual void steamSetup();
    virtual void createCpuInfo();

    // ---- one frame, in call order (game thread; the loading screen presents too) ----
    virtual void steamRunCallbacks();
    virtual void stepFileObjects();
    virtual void updateInput();
    virtual void updatePadVibration(float rawDelta);
    virtual void stepSound(float delta);
    virtual void stepTaskLists();
    // The input layer's hook inside a drawn frame.
    virtual void inputRenderHook();
    // The application's overlay, drawn under the loading screen's own picture.
    virtual void drawLoadingOverlay(AXGraphicsDevice* device) {}
    // Steps sound device 0 before a present, when it exists.
    virtual void stepSoundDevice();

    // ---- shut-down, in call order (main thread) ----
    virtual void endTaskLists();
    // Takes the system from the loaders and releases everything the set-up made.
    virtual void endPostEffectRegistry();
    // Waits on and releases the display lists, then releases the effect system.
    virtual void endEffectSystem();
    // Their targets detached and released, the resources finalised and destroyed.
    virtual void endSharedRenderResources();
    virtual void end2D();
    // Shuts the scene rendering object down and releases it, when it exists.
    virtual void endSceneRenderer() {}
    // Releases the shader tables and the outline shaders.
    virtual void endShaderTables();
    virtual void endSound();
    virtual void endInput();
    virtual void endResourceLoader();
    virtual void releaseSpatialContext();
    virtual void endFileSystem();
    virtual void destroyCpuInfo();
};

// The table the framework calls; never null (a default table serves until one is set).
AXSubsystems* getSubsystems();
// Installs a table (the caller keeps it alive while the framework runs); null restores the default.
void setSubsystems(AXSubsystems* subsystems);

} // namespace ambrix
