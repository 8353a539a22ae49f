// The Vulkan executor of the GPU seam.
#include "VulkanExecutor.h"

namespace platform::gpu::vulkan {

std::shared_ptr<VulkanExecutor> VulkanExecutor::create(bool validation, VulkanContext::MessageSink sink,
                                                       std::string* why) {
    std::shared_ptr<VulkanExecutor> executor(new VulkanExecutor());
    executor->m_sink = std::move(sink);
    // The context's messages pass through the executor, which can outlive the device's sink.
    VulkanExecutor* self = executor.get();
    executor->m_context = VulkanContext::create(validation, [self](const std::string& text) { self->message(text); }, why);
    if (!executor->m_context)
        return nullptr;
    return executor;
}

VulkanExecutor::~VulkanExecutor() = default;

void VulkanExecutor::message(const std::string& text) {
    std::lock_guard guard(m_sinkLock);
    if (m_sink)
        m_sink(text);
}

void VulkanExecutor::detachSink() {
    std::lock_guard guard(m_sinkLock);
    m_sink = nullptr;
}

ExecutorCounters VulkanExecutor::counters() {
    std::lock_guard guard(m_lock);
    return m_counters;
}

} // namespace platform::gpu::vulkan
