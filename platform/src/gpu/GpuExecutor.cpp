// Which executor a device runs on: the choice from NERITH_GPU, whether a Vulkan device can be made,
// and device creation for either executor.
#include "platform/gpu/GpuExecutor.h"

#include "GpuInternals.h"
#include "RecordingExecutor.h"
#include "platform/system/Environment.h"
#include "platform/window/Window.h"
#include "vulkan/VulkanExecutor.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace platform::gpu {

namespace {

std::atomic<bool> g_unavailableReported{false};
constexpr int kPrintedValidationMessages = 10;

bool validationFromEnvironment() {
    const char* text = std::getenv("NERITH_GPU_VALIDATION");
    if (text == nullptr || *text == '\0' || std::strcmp(text, "0") == 0)
        return false;
    if (std::strcmp(text, "1") == 0)
        return true;
    reportReplacedSetting("NERITH_GPU_VALIDATION", text, "0 or 1", "0 (no validation layer)");
    return false;
}

} // namespace

Executor executorFromEnvironment() {
    const char* text = std::getenv("NERITH_GPU");
    // Unset: a run with windows on the desktop shows its frames through Vulkan; others record.
    const Executor fallback = areDesktopWindowsEnabled() ? Executor::Vulkan : Executor::Record;
    if (text == nullptr || *text == '\0')
        return fallback;
    if (std::strcmp(text, "record") == 0)
        return Executor::Record;
    if (std::strcmp(text, "vulkan") == 0)
        return Executor::Vulkan;
    reportReplacedSetting("NERITH_GPU", text, "record or vulkan", fallback == Executor::Vulkan ? "vulkan" : "record");
    return fallback;
}

bool executorAvailable(Executor executor, std::string* why) {
    if (executor == Executor::Record)
        return true;
    std::string reason;
    const bool made = vulkan::VulkanExecutor::create(validationFromEnvironment(), nullptr, nullptr, &reason) != nullptr;
    if (!made && why != nullptr)
        *why = reason;
    return made;
}

Result CreateDevice(Device** device) { return CreateDevice(device, executorFromEnvironment()); }

Result CreateDevice(uint32_t flags, const uint32_t* featureLevels, uint32_t levelCount, Device** device,
                    uint32_t* chosenLevel) {
    if (device == nullptr)
        return kErrorInvalidArg;
    *device = nullptr;
    const uint32_t only11[] = {kFeatureLevel11_0};
    if (featureLevels == nullptr || levelCount == 0) {
        featureLevels = only11;
        levelCount = 1;
    }
    const uint32_t* chosen = std::find_first_of(featureLevels, featureLevels + levelCount,
                                                std::begin(kOfferedFeatureLevels), std::end(kOfferedFeatureLevels));
    if (chosen == featureLevels + levelCount)
        return kErrorInvalidArg;
    if (Result result = CreateDevice(device); !succeeded(result))
        return result;
    (*device)->m_featureLevel = *chosen;
    (*device)->m_creationFlags = flags;
    if (chosenLevel != nullptr)
        *chosenLevel = *chosen;
    return kOk;
}

Result CreateDevice(Device** device, Executor executor) {
    if (device == nullptr)
        return kErrorInvalidArg;
    *device = nullptr;
    Device* made = nullptr;
    if (Result result = newDevice(&made); !succeeded(result))
        return result;
    Device::Internals* internals = &made->internals();
    if (executor == Executor::Record) {
        internals->executor = std::make_shared<RecordingExecutor>(internals->timeline);
        *device = made;
        return kOk;
    }
    // Freed memory kept by the allocator rather than handed back to the system: the software
    // rasterizer frees and takes large blocks every draw, and each return to the system costs
    // page faults when the memory is taken again.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    std::string why;
    auto vulkanExecutor = vulkan::VulkanExecutor::create(
        validationFromEnvironment(), internals->timeline,
        [internals](const std::string& text) {
            // The first messages also go to standard error, where a run's reader sees them.
            static std::atomic<int> printed{0};
            if (printed.fetch_add(1) < kPrintedValidationMessages)
                std::fprintf(stderr, "gpu: %s\n", text.c_str());
            internals->invalid(text);
        },
        &why);
    if (!vulkanExecutor) {
        made->Release();
        if (!g_unavailableReported.exchange(true))
            std::fprintf(stderr,
                         "nerith: NERITH_GPU=vulkan, but no Vulkan device can be made here: %s. "
                         "NERITH_GPU=record runs on the recording device instead.\n",
                         why.c_str());
        return kErrorFail;
    }
    // Timestamps count the device's ticks.
    internals->timeline->setFrequency(vulkanExecutor->timestampFrequency());
    internals->executor = std::move(vulkanExecutor);
    *device = made;
    return kOk;
}

Executor deviceExecutor(const Device& device) { return const_cast<Device&>(device).internals().executor->kind(); }

ExecutorCounters executorCounters(const Device& device) {
    return const_cast<Device&>(device).internals().executor->counters();
}

} // namespace platform::gpu
