// The Vulkan executor: the back end a device of Executor::Vulkan drives next to its recorder. It
// mirrors the seam's resources on a Vulkan device, executes clears, copies, draws and dispatches
// there, and keeps the recorder's CPU bytes and the device's copies coherent.
#pragma once

#include "VulkanContext.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuExecutor.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform::gpu::vulkan {

class VulkanExecutor : public std::enable_shared_from_this<VulkanExecutor> {
public:
    // Validation messages go to `sink` while it is attached (detachSink stops them).
    static std::shared_ptr<VulkanExecutor> create(bool validation, VulkanContext::MessageSink sink, std::string* why);
    ~VulkanExecutor();

    VulkanContext& context() { return *m_context; }
    void detachSink();
    ExecutorCounters counters();

private:
    VulkanExecutor() = default;
    void message(const std::string& text);

    std::unique_ptr<VulkanContext> m_context;
    std::mutex m_sinkLock;
    VulkanContext::MessageSink m_sink;
    std::recursive_mutex m_lock;
    ExecutorCounters m_counters;
};

} // namespace platform::gpu::vulkan
