// The GPU device's bookkeeping shared by the seam's sources: its executor, and the records the test
// aids read (call log, injected failures, validation messages, draw records, debug events).
#pragma once

#include "DeviceExecutor.h"
#include "GpuTimeline.h"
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
    std::vector<std::u16string> eventNames;
    int32_t eventsBegun = 0;
    // Draws and dispatches executed under each path of open debug events (empty: outside any),
    // kept whether records are on or not: the count is small and says what a frame is made of.
    // The immediate context counts through a pointer to its path's entry, which stays put.
    std::map<std::u16string, std::atomic<uint64_t>> drawsByEvent;
    // Presents that counted as frames (the display's count): the draw trace names its frame by it.
    std::atomic<uint64_t> countedPresents{0};
    // Multithread protection of the immediate context: its calls hold this lock while it is on.
    std::atomic<bool> multithreadProtected{false};
    std::recursive_mutex immediateLock;
    // The timeline queries complete on when the executor's device does not run them, and the
    // executor, set once as the device is made.
    std::shared_ptr<GpuTimeline> timeline = std::make_shared<GpuTimeline>();
    std::shared_ptr<DeviceExecutor> executor;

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

// A device with its immediate context and no executor yet (CreateDevice gives it one); fails as
// the machine without a usable GPU does when NERITH_FAIL_DEVICE=1.
Result newDevice(Device** device);

// Failures of calls that have no device (program reflection, debug names), and of the multithread
// query, which a device makes while it is being set up: after `passes` calls of a kind succeed,
// the next `failures` fail. The tests' controls set them (GpuTest::failNext, failAfter).
struct ProcessFailures {
    std::mutex lock;
    int failures[int(Call::Count)] = {};
    int passes[int(Call::Count)] = {};
};
ProcessFailures& processFailures();
bool consumeProcessFailure(Call call);

} // namespace platform::gpu
