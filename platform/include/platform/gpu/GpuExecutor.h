// Which executor runs a device's work, chosen once as the device is made. Both sit behind the same
// checked calls (Gpu.h): the recorder (Record) keeps every resource as bytes on the CPU, does the
// clears, copies and updates on them and rasterizes nothing; the Vulkan executor (Vulkan) keeps the
// resources on a Vulkan device, where clears, copies, draws and dispatches execute, and holds CPU
// bytes only while the CPU maps or reads them (what the device wrote is read back then: Map(READ),
// texel peeks, the swap chain's dumps).
#pragma once

#include "platform/gpu/Gpu.h"

#include <cstdint>
#include <string>

namespace platform::gpu {

enum class Executor { Record, Vulkan };

// NERITH_GPU: "record" or "vulkan". Unset, it is "vulkan" while windows are on the desktop
// (setDesktopWindows) and "record" otherwise; any other value is reported and replaced by that
// default.
Executor executorFromEnvironment();

// Whether a device of this executor can be made here. The recorder always can; the Vulkan
// executor can when a Vulkan instance and a device with the features it needs can be made. When it
// cannot, `why` (when given) says what failed.
bool executorAvailable(Executor executor, std::string* why = nullptr);

// A new device of the given executor with its immediate context. A Vulkan device that cannot be
// made fails the way the device-failure path does (kErrorFail), after a message on standard error
// naming NERITH_GPU=record as the way out. CreateDevice(Device**) uses executorFromEnvironment().
Result CreateDevice(Device** device, Executor executor);

// The executor a device was made with.
Executor deviceExecutor(const Device& device);

// What the Vulkan executor did with a device's work (all zero for the recorder): tests and the
// graphics summary read these.
struct ExecutorCounters {
    // Draws and dispatches recorded into a Vulkan command buffer.
    uint64_t drawsExecuted = 0;
    // Draws and dispatches skipped because a program of theirs carries no SPIR-V.
    uint64_t drawsWithoutCode = 0;
    // Draws and dispatches the executor could not make: a state it cannot build, resources not on
    // the device, descriptors beyond what one push-descriptor set holds. A run should have none.
    uint64_t drawsSkipped = 0;
    // Draws and dispatches of frames outside NERITH_GPU_RENDER_FRAMES, left out on purpose.
    uint64_t drawsLeftOut = 0;
    // Clears and copies executed on the device.
    uint64_t transfersExecuted = 0;
    // Clears left out: the image held the same clear, nothing having written it since.
    uint64_t clearsLeftOut = 0;
    // Command buffers submitted to the queue.
    uint64_t submissions = 0;
    // Subresources read back from the device into CPU bytes.
    uint64_t readBacks = 0;
    // Times the CPU waited for the device to finish submitted work (a read-back of work not yet
    // done, a command buffer still running when its turn came round, a query read). It depends on
    // the device's pace: work already done when asked for costs no wait.
    uint64_t deviceWaits = 0;
    // Colour copies made of depth images for shader reads, on a device that cannot filter their
    // format: one each time a read follows a change of the depth.
    uint64_t depthCopies = 0;
    // Targets whose work ran in a frame outside NERITH_GPU_RENDER_FRAMES (they were not written
    // steadily before it), each counted once.
    uint64_t targetsCarried = 0;
    // Render-pass instances at whose start the storage images an earlier pipeline pushed were
    // pushed again as null descriptors.
    uint64_t storageImageClears = 0;
};
ExecutorCounters executorCounters(const Device& device);

} // namespace platform::gpu
