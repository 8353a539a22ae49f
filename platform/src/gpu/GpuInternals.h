// The GPU device's bookkeeping shared by the seam's sources: call log, injected failures,
// validation messages, draw records and the GPU timeline.
#pragma once

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuTest.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::gpu {

namespace vulkan {
class VulkanExecutor;
}

// Whether devices made now keep the records below (setDeviceRecords).
bool deviceRecordsByDefault();

struct Device::Internals {
    std::mutex lock;
    // The call log, the draws and the event names are kept only while records are on; the log
    // also follows GpuTest::setLogging.
    const bool records = deviceRecordsByDefault();
    bool logging = records;
    std::vector<CallRecord> calls;
    int failNext[int(Call::Count)] = {};
    int passFirst[int(Call::Count)] = {};
    bool failAlways[int(Call::Count)] = {};
    // The first kValidationLimit messages are kept, like a debug layer's message queue; later ones
    // are only counted, so a fault repeated every frame cannot use up memory.
    static constexpr size_t kValidationLimit = 1024;
    std::vector<std::string> validation;
    uint64_t validationDropped = 0;
    std::vector<DrawRecord> draws;
    // GPU timeline: work is numbered as queries end; completeGpuWork reaches all of it.
    uint64_t issued = 0;
    uint64_t completed = 0;
    uint64_t clock = 0;
    uint64_t frequency = 1000000000;
    bool nextDisjoint = false;
    std::vector<Ref<Query>> pending;
    // A device that presents runs its GPU on its own: a flush of the immediate context completes
    // the work ended so far. Without a swap chain, tests drive the timeline.
    bool completeOnFlush = false;
    std::vector<std::u16string> eventNames;
    int32_t eventsBegun = 0;
    // Draws and dispatches executed under each path of open debug events (empty: outside any),
    // kept whether records are on or not: the count is small and says what a frame is made of.
    std::map<std::u16string, uint64_t> drawsByEvent;
    // Multithread protection of the immediate context: its calls hold this lock while it is on.
    std::atomic<bool> multithreadProtected{false};
    std::recursive_mutex immediateLock;
    // The executor the device runs on; a Vulkan device's executor mirrors its work on Vulkan.
    Executor executor = Executor::Record;
    std::shared_ptr<vulkan::VulkanExecutor> vulkan;

    void log(Call call, const DeviceContext* context, int stage, int64_t a, int64_t b) {
        if (!logging)
            return;
        std::lock_guard guard(lock);
        calls.push_back({call, context, stage, a, b});
    }
    // True when this call is to fail (and counts it down).
    bool fail(Call call) {
        std::lock_guard guard(lock);
        if (failAlways[int(call)])
            return true;
        if (failNext[int(call)] > 0 && passFirst[int(call)] > 0) {
            --passFirst[int(call)];
            return false;
        }
        if (failNext[int(call)] > 0) {
            --failNext[int(call)];
            return true;
        }
        return false;
    }
    void invalid(std::string message) {
        std::lock_guard guard(lock);
        if (validation.size() < kValidationLimit)
            validation.push_back(std::move(message));
        else
            ++validationDropped;
    }
};

// A recording device (the recorder alone) with its immediate context; fails as the machine
// without a usable GPU does when NERITH_FAIL_DEVICE=1.
Result createRecordingDevice(Device** device);

// Failures of calls that have no device (program reflection, debug names), and of the multithread
// query, which a device makes while it is being set up.
bool consumeProcessFailure(Call call);
void setProcessFailure(Call call, int count, int passes = 0);

} // namespace platform::gpu
