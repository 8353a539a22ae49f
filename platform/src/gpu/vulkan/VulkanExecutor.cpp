// The Vulkan executor of the GPU seam (see VulkanExecutor.h).
#include "VulkanExecutor.h"

#include "VulkanPipelines.h"
#include "VulkanPresent.h"
#include "VulkanState.h"

#include "../ResourceBytes.h"

#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "platform/system/Environment.h"
#include "platform/system/SystemAllocations.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform::gpu::vulkan {

namespace {

// The submission lock, with the thread marked as working in the system libraries: what the
// driver and the validation layer allocate is theirs, not the program's heaps'. Taken for
// anything but a draw, it counts one more call outside draws (`epoch`, for the draw memo).
class ExecutorLock {
public:
    ExecutorLock(std::recursive_mutex& lock, uint64_t* epoch) : m_guard(lock) {
        if (epoch != nullptr)
            ++*epoch;
    }

private:
    platform::SystemAllocationScope m_scope;
    std::lock_guard<std::recursive_mutex> m_guard;
};

// NERITH_GPU_RENDER_FRAMES runs the work of each listed present and of this many presents before
// it on the device: enough for targets that carry over from frame to frame (history, streamed
// buffers, feedback effects, both of a pair that takes turns) to hold what they would when every
// frame runs. A field frame so made differs from the one every frame makes by 2 or 3 levels of a
// channel at most, as it does with a third lead frame; with one, the pairs are a frame behind.
constexpr uint64_t kLeadFrames = 2;
// A target counts as written steadily once this many frames in a row (or every other frame) wrote
// it. A target written on change only, such as the text of a number that counts down, is written
// in short bursts: were a burst's last write left out, the target would keep an older picture (or
// none) until it changes again, which the lead frames cannot mend as they do not write it.
constexpr uint32_t kSteadyWrites = 8;
// Upload memory comes in chunks of at least this size.
constexpr VkDeviceSize kChunkBytes = 8u << 20;
// Streamed constant, vertex and index data is placed at this alignment (every device's
// uniform-buffer offset alignment is at most 256).
constexpr VkDeviceSize kPlaceAlignment = 256;

std::vector<uint64_t> renderFramesFromEnvironment() {
    return presentListSetting("NERITH_GPU_RENDER_FRAMES", "every frame");
}

bool integerFormat(uint32_t format, bool* isSigned) {
    static constexpr uint32_t kUnsigned[] = {3, 12, 17, 25, 30, 36, 42, 50, 57, 62};
    static constexpr uint32_t kSigned[] = {4, 14, 18, 32, 38, 43, 52, 59, 64};
    *isSigned = std::find(std::begin(kSigned), std::end(kSigned), format) != std::end(kSigned);
    return *isSigned || std::find(std::begin(kUnsigned), std::end(kUnsigned), format) != std::end(kUnsigned);
}

// Whether a target view (render target, depth-stencil or unordered access) covers an array:
// depth-stencil views number their dimensions apart from the others.
bool targetViewIsArray(const ViewDesc& desc, bool depth) {
    if (depth)
        return desc.Dimension == kDsvTexture2DArray || desc.Dimension == kDsvTexture2DMSArray;
    return desc.Dimension == kViewTexture2DArray || desc.Dimension == kViewTexture2DMSArray;
}

// The depth slices a volume's target view covers, from its first: the layers it attaches.
uint32_t volumeTargetSlices(const VulkanResource& mirror, const ViewDesc& desc) {
    const uint32_t depth = std::max(1u, mirror.extent.depth >> std::min(desc.MostDetailedMip, 31u));
    const uint32_t first = std::min(desc.FirstArraySlice, depth - 1);
    return desc.ArraySize == 0 ? depth - first : std::min(desc.ArraySize, depth - first);
}

uint32_t seamFormatOf(const Resource& resource) {
    if (resource.kind() == Kind::Texture2D)
        return static_cast<const Texture2D&>(resource).GetDesc().Format;
    if (resource.kind() == Kind::Texture3D)
        return static_cast<const Texture3D&>(resource).GetDesc().Format;
    return kFormatUnknown;
}

uint32_t bindFlagsOf(const Resource& resource) {
    if (resource.kind() == Kind::Texture2D)
        return static_cast<const Texture2D&>(resource).GetDesc().BindFlags;
    if (resource.kind() == Kind::Texture3D)
        return static_cast<const Texture3D&>(resource).GetDesc().BindFlags;
    return 0;
}

// Depth-stencil texels (a 24-bit depth and its stencil byte in one word, or a float depth, its
// stencil byte and three unused bytes) as the device's planes: every texel's depth word, then
// every texel's stencil byte.
void splitDepthStencil(const uint8_t* texels, size_t count, bool wide, uint8_t* planes) {
    const size_t texelBytes = wide ? 8 : 4;
    uint8_t* stencil = planes + count * 4;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* texel = texels + i * texelBytes;
        uint32_t word = 0;
        std::memcpy(&word, texel, 4);
        if (!wide)
            word &= 0xFFFFFFu;
        std::memcpy(planes + i * 4, &word, 4);
        stencil[i] = texel[wide ? 4 : 3];
    }
}

// The planes back into texels (a float depth's unused bytes left as they are).
void joinDepthStencil(const uint8_t* planes, size_t count, bool wide, uint8_t* texels) {
    const size_t texelBytes = wide ? 8 : 4;
    const uint8_t* stencil = planes + count * 4;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* texel = texels + i * texelBytes;
        uint32_t word = 0;
        std::memcpy(&word, planes + i * 4, 4);
        if (wide) {
            std::memcpy(texel, &word, 4);
            texel[4] = stencil[i];
        } else {
            word = (word & 0xFFFFFFu) | uint32_t(stencil[i]) << 24;
            std::memcpy(texel, &word, 4);
        }
    }
}

bool splitFormat(VkFormat format) {
    return format == VK_FORMAT_D24_UNORM_S8_UINT || format == VK_FORMAT_D32_SFLOAT_S8_UINT;
}

} // namespace

// The executor's answers for what a draw binds (VulkanPipelines.h).
class ExecutorResolver final : public DescriptorResolver {
public:
    // state: the draw's or dispatch's, which tells how its programs read depth textures.
    ExecutorResolver(VulkanExecutor& executor, const PipelineState& state) : m_executor(executor), m_state(state) {}
    bool constantBuffer(Buffer* buffer, DescriptorInfo& out) override {
        out = {};
        if (buffer == nullptr) {
            out.buffer = {VK_NULL_HANDLE, 0, VK_WHOLE_SIZE};
            return m_executor.m_context->features().nullDescriptor;
        }
        VulkanResource* mirror = m_executor.mirrorOf(buffer);
        VulkanExecutor::BufferPlace place;
        if (mirror == nullptr || !m_executor.bufferPlace(*mirror, place))
            return false;
        out.buffer = {place.buffer, place.offset, buffer->GetDesc().ByteWidth};
        return true;
    }
    bool view(View* view, VkDescriptorType type, bool unorderedAccess, DescriptorInfo& out, int stage,
              uint32_t slot) override {
        out = {};
        if (view == nullptr) {
            out.buffer = {VK_NULL_HANDLE, 0, VK_WHOLE_SIZE};
            out.image.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
            return m_executor.m_context->features().nullDescriptor;
        }
        VulkanResource* mirror = m_executor.mirrorOf(view->resource());
        if (mirror == nullptr)
            return false;
        const ViewDesc& desc = view->desc();
        if (type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE || type == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE) {
            if (view->resource()->isBuffer())
                return false;
            // A program may read a shader view's image as a storage image: the view is then
            // an unordered-access one, of an image made for unordered access.
            const bool storage = unorderedAccess || type == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
            if (storage && !unorderedAccess && (bindFlagsOf(*view->resource()) & kBindUnorderedAccess) == 0)
                return false;
            // Draws read one view of a texture again and again: the last one answers without
            // working its description out anew. A shader view read as a storage image is kind 3
            // (an unordered-access view of the same image is kind 2): see imageView.
            const uint32_t kind = storage ? (unorderedAccess ? 2 : 3) : 0;
            VulkanResource::ReadView& last = mirror->lastRead;
            // A depth texture is read through its colour copy only where prepareBindings made it so.
            const bool shadow = kind == 0 && mirror->shadow != VK_NULL_HANDLE &&
                                m_executor.readsColourCopy(*mirror, m_state, stage, slot);
            if (last.view == VK_NULL_HANDLE || last.viewId != view->id() || last.kind != kind || last.shadow != shadow)
                last = {view->id(), kind, shadow, m_executor.imageView(*mirror, desc, kind, false, shadow)};
            out.image.imageView = last.view;
            out.image.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
            return out.image.imageView != VK_NULL_HANDLE;
        }
        if (!view->resource()->isBuffer())
            return false;
        const BufferDesc& buffer = static_cast<Buffer*>(view->resource())->GetDesc();
        VulkanExecutor::BufferPlace place;
        if (!m_executor.bufferPlace(*mirror, place))
            return false;
        if (type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER) {
            // An element is a structure, a typed view's format (a four-float view's is 16 bytes),
            // or, for a raw view or one without a sized format, a 32-bit word.
            const uint32_t formatSize = formatBytes(desc.Format);
            const uint64_t stride = (buffer.MiscFlags & kMiscBufferStructured) ? buffer.StructureByteStride
                                    : formatSize != 0                          ? formatSize
                                                                               : 4;
            const uint64_t offset = uint64_t(desc.FirstElement) * stride;
            const uint64_t range = desc.NumElements != 0 ? uint64_t(desc.NumElements) * stride : buffer.ByteWidth - offset;
            if (offset >= buffer.ByteWidth || (place.offset + offset) %
                                                   m_executor.m_context->properties().limits.minStorageBufferOffsetAlignment !=
                                               0)
                return false;
            out.buffer = {place.buffer, place.offset + offset, std::min<uint64_t>(range, buffer.ByteWidth - offset)};
            return true;
        }
        const VkFormat format = vulkanFormat(desc.Format);
        const uint32_t bytes = formatBytes(desc.Format);
        if (format == VK_FORMAT_UNDEFINED || bytes == 0)
            return false;
        const uint64_t offset = uint64_t(desc.FirstElement) * bytes;
        const uint64_t range = desc.NumElements != 0 ? uint64_t(desc.NumElements) * bytes : buffer.ByteWidth - offset;
        if (offset >= buffer.ByteWidth)
            return false;
        out.texelView = m_executor.bufferView(*mirror, format, place.offset + offset,
                                              std::min<uint64_t>(range, buffer.ByteWidth - offset) / bytes * bytes);
        return out.texelView != VK_NULL_HANDLE;
    }

private:
    VulkanExecutor& m_executor;
    const PipelineState& m_state;
};

std::shared_ptr<VulkanExecutor> VulkanExecutor::create(bool validation, std::shared_ptr<GpuTimeline> timeline,
                                                       VulkanContext::MessageSink sink, std::string* why) {
    platform::SystemAllocationScope scope;
    std::shared_ptr<VulkanExecutor> executor(new VulkanExecutor());
    executor->m_timeline = std::move(timeline);
    executor->m_sink = std::move(sink);
    // The context's messages pass through the executor, which can outlive the device's sink.
    VulkanExecutor* self = executor.get();
    executor->m_context = VulkanContext::create(validation, [self](const std::string& text) { self->message(text); }, why);
    if (!executor->m_context || !executor->start()) {
        if (why != nullptr && why->empty())
            *why = "the executor's command pools, fences or query pool could not be made";
        return nullptr;
    }
    // The driver compiles on threads of its own.
    platform::markForeignThreadsSystem();
    return executor;
}

bool VulkanExecutor::start() {
    VulkanContext& context = *m_context;
    VkDevice device = context.device();
    for (Slot& slot : m_slots) {
        VkCommandPoolCreateInfo pool{};
        pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
        pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
        pool.queueFamilyIndex = context.queueFamily();
        slot.memory = std::make_unique<CommandMemory>();
        if (vkCreateCommandPool(device, &pool, slot.memory->callbacks(), &slot.pool) != VK_SUCCESS)
            return false;
        VkCommandBufferAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        allocate.commandPool = slot.pool;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        if (vkAllocateCommandBuffers(device, &allocate, &slot.commands) != VK_SUCCESS)
            return false;
        VkFenceCreateInfo fence{};
        fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        if (vkCreateFence(device, &fence, nullptr, &slot.fence) != VK_SUCCESS)
            return false;
    }
    if (context.timestampBits() != 0) {
        VkQueryPoolCreateInfo pool{};
        pool.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
        pool.queryType = VK_QUERY_TYPE_TIMESTAMP;
        pool.queryCount = kTimestampSlots;
        if (vkCreateQueryPool(device, &pool, nullptr, &m_timestamps) != VK_SUCCESS)
            return false;
        vkResetQueryPool(device, m_timestamps, 0, kTimestampSlots);
    }
    VkQueryPoolCreateInfo occlusion{};
    occlusion.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
    occlusion.queryType = VK_QUERY_TYPE_OCCLUSION;
    occlusion.queryCount = kOcclusionSlots;
    if (vkCreateQueryPool(device, &occlusion, nullptr, &m_occlusion) != VK_SUCCESS)
        return false;
    vkResetQueryPool(device, m_occlusion, 0, kOcclusionSlots);
    // What an empty vertex-buffer slot reads: zeros, as Direct3D answers for an unbound slot.
    // Bound with a stride of 0, every vertex reads the same bytes, and they cover the largest
    // element offset an input layout can give (2,048) and the widest element.
    uint8_t* zeros = nullptr;
    if (!makeBuffer(kZeroVertexBytes, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 0, m_zeroVertices,
                    m_zeroVertexMemory, &zeros))
        return false;
    std::memset(zeros, 0, kZeroVertexBytes);
    vkUnmapMemory(device, m_zeroVertexMemory);
    PipelineDevice pipelineDevice;
    pipelineDevice.physicalDevice = context.physicalDevice();
    pipelineDevice.device = device;
    const VulkanFeatures& f = context.features();
    pipelineDevice.state.customBorderColor = f.customBorderColor;
    pipelineDevice.state.samplerAnisotropy = f.samplerAnisotropy;
    pipelineDevice.state.maxSamplerAnisotropy = context.properties().limits.maxSamplerAnisotropy;
    pipelineDevice.state.depthClipEnable = f.depthClipEnable;
    pipelineDevice.state.depthClamp = f.depthClamp;
    pipelineDevice.state.depthBiasClamp = f.depthBiasClamp;
    pipelineDevice.state.fillModeNonSolid = f.fillModeNonSolid;
    pipelineDevice.pushDescriptor = f.pushDescriptor;
    VkPhysicalDevicePushDescriptorPropertiesKHR push{};
    push.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PUSH_DESCRIPTOR_PROPERTIES_KHR;
    VkPhysicalDeviceProperties2 properties{};
    properties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
    properties.pNext = &push;
    vkGetPhysicalDeviceProperties2(context.physicalDevice(), &properties);
    pipelineDevice.maxPushDescriptors = push.maxPushDescriptors;
    pipelineDevice.nullDescriptor = f.nullDescriptor;
    pipelineDevice.transformFeedback = f.transformFeedback;
    pipelineDevice.multiViewport = f.multiViewport;
    pipelineDevice.maxViewports = context.properties().limits.maxViewports;
    pipelineDevice.geometryShader = f.geometryShader;
    pipelineDevice.tessellationShader = f.tessellationShader;
    // Without it every target would take target 0's blend and write mask, so a target the pixel
    // program does not write would take undefined values instead of keeping what it holds.
    pipelineDevice.independentBlend = f.independentBlend;
    m_pipelines = std::make_unique<PipelineCache>(pipelineDevice);
    m_renderFrames = renderFramesFromEnvironment();
    m_active = m_renderFrames.empty() || m_renderFrames.front() <= kLeadFrames + 1;
    return true;
}

VulkanExecutor::~VulkanExecutor() {
    platform::SystemAllocationScope scope;
    if (!m_context)
        return;
    VkDevice device = m_context->device();
    if (m_recording)
        submit(true);
    vkDeviceWaitIdle(device);
    m_completed = m_nextSerial;
    collect();
    for (Slot& slot : m_slots) {
        for (VkBufferView view : slot.bufferViews)
            vkDestroyBufferView(device, view, nullptr);
        for (Chunk& chunk : slot.chunks) {
            vkDestroyBuffer(device, chunk.buffer, nullptr);
            vkFreeMemory(device, chunk.memory, nullptr);
        }
        if (slot.fence != VK_NULL_HANDLE)
            vkDestroyFence(device, slot.fence, nullptr);
        if (slot.pool != VK_NULL_HANDLE)
            vkDestroyCommandPool(device, slot.pool, slot.memory->callbacks());
        slot.memory.reset();
    }
    // After the command pools: commands freed with them may still name layouts and templates.
    m_pipelines.reset();
    if (m_timestamps != VK_NULL_HANDLE)
        vkDestroyQueryPool(device, m_timestamps, nullptr);
    m_runningOcclusions.clear();
    if (m_occlusion != VK_NULL_HANDLE)
        vkDestroyQueryPool(device, m_occlusion, nullptr);
    vkDestroyBuffer(device, m_zeroVertices, nullptr);
    vkFreeMemory(device, m_zeroVertexMemory, nullptr);
    dropReadBackMemory();
    m_context.reset();
}

void VulkanExecutor::message(const std::string& text) {
    std::lock_guard guard(m_sinkLock);
    if (m_sink)
        m_sink(text);
}

void VulkanExecutor::detachDevice() {
    std::lock_guard guard(m_sinkLock);
    m_sink = nullptr;
}

// Tells standard error the first few times a kind of work cannot run on the device.
void VulkanExecutor::note(const std::string& text) {
    const uint64_t seen = ++m_notes[text];
    if (seen <= 3)
        std::fprintf(stderr, "gpu: vulkan: %s\n", text.c_str());
}

ExecutorCounters VulkanExecutor::counters() {
    ExecutorLock guard(m_lock, &m_epoch);
    return m_counters;
}

bool VulkanExecutor::active() {
    ExecutorLock guard(m_lock, &m_epoch);
    return m_active;
}

// ---- Submission -------------------------------------------------------------------------------

void VulkanExecutor::waitSlot(Slot& slot) {
    if (slot.serial == 0 || slot.serial <= m_completed) {
        return;
    }
    if (vkGetFenceStatus(m_context->device(), slot.fence) != VK_SUCCESS) {
        ++m_counters.deviceWaits;
        vkWaitForFences(m_context->device(), 1, &slot.fence, VK_TRUE, UINT64_MAX);
    }
    m_completed = std::max(m_completed, slot.serial);
}

// Destroys what retired resources held once the device is past every submission that used them.
void VulkanExecutor::collect() {
    VkDevice device = m_context->device();
    for (Slot& slot : m_slots)
        if (slot.serial > m_completed && vkGetFenceStatus(device, slot.fence) == VK_SUCCESS)
            m_completed = std::max(m_completed, slot.serial);
    auto done = std::partition(m_retired.begin(), m_retired.end(),
                               [this](const Retired& retired) { return retired.serial > m_completed; });
    // A handle made after this may equal one destroyed here: the record must not take it for the old.
    if (done != m_retired.end())
        forgetRecordedState();
    for (auto it = done; it != m_retired.end(); ++it) {
        for (VkImageView view : it->imageViews)
            vkDestroyImageView(device, view, nullptr);
        for (VkBufferView view : it->bufferViews)
            vkDestroyBufferView(device, view, nullptr);
        if (it->image != VK_NULL_HANDLE)
            vkDestroyImage(device, it->image, nullptr);
        if (it->shadow != VK_NULL_HANDLE)
            vkDestroyImage(device, it->shadow, nullptr);
        if (it->shadowMemory != VK_NULL_HANDLE)
            vkFreeMemory(device, it->shadowMemory, nullptr);
        if (it->buffer != VK_NULL_HANDLE)
            vkDestroyBuffer(device, it->buffer, nullptr);
        if (it->memory != VK_NULL_HANDLE)
            vkFreeMemory(device, it->memory, nullptr);
    }
    m_retired.erase(done, m_retired.end());
}

VkCommandBuffer VulkanExecutor::commands() {
    Slot& slot = m_slots[m_current];
    if (m_recording)
        return slot.commands;
    waitSlot(slot);
    collect();
    VkDevice device = m_context->device();
    for (VkBufferView view : slot.bufferViews)
        vkDestroyBufferView(device, view, nullptr);
    slot.bufferViews.clear();
    for (Chunk& chunk : slot.chunks)
        chunk.used = 0;
    slot.chunkAt = 0;
    vkResetCommandPool(device, slot.pool, 0);
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(slot.commands, &begin);
    forgetRecordedState();
    m_heldStorageImages = {};
    m_recording = true;
    m_unflushed = true;
    m_needBarrier = false;
    // Occlusion queries still running go on counting in this command buffer.
    for (RunningOcclusion& running : m_runningOcclusions)
        openOcclusion(running);
    return slot.commands;
}

void VulkanExecutor::endRendering() {
    if (!m_rendering)
        return;
    vkCmdEndRendering(m_slots[m_current].commands);
    m_rendering = false;
    m_renderViews.fill(VK_NULL_HANDLE);
    m_needBarrier = true;
}

// Every earlier command's memory accesses complete and become visible before any later command.
void VulkanExecutor::barrier() {
    if (!m_needBarrier)
        return;
    VkMemoryBarrier memory{};
    memory.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    memory.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    memory.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    vkCmdPipelineBarrier(m_slots[m_current].commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                         VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1, &memory, 0, nullptr, 0, nullptr);
    m_needBarrier = false;
}

// The command buffer for a transfer or dispatch: outside any render-pass instance, after a barrier.
VkCommandBuffer VulkanExecutor::transfer() {
    VkCommandBuffer buffer = commands();
    endRendering();
    barrier();
    m_needBarrier = true;
    return buffer;
}

void VulkanExecutor::submit(bool wait, bool early) {
    // Every submission but an early one is a flush of the calls made (deviceQueryData).
    if (!early) {
        ++m_flushes;
        m_unflushed = false;
    }
    if (!m_recording) {
        if (wait)
            finish();
        return;
    }
    Slot& slot = m_slots[m_current];
    endRendering();
    closeOcclusions();
    // Device writes become visible to the host reads that follow the fence.
    VkMemoryBarrier memory{};
    memory.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    memory.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    memory.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(slot.commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &memory,
                         0, nullptr, 0, nullptr);
    vkEndCommandBuffer(slot.commands);
    vkResetFences(m_context->device(), 1, &slot.fence);
    VkSubmitInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    info.commandBufferCount = 1;
    info.pCommandBuffers = &slot.commands;
    VkResult result = VK_SUCCESS;
    {
        std::lock_guard queue(m_context->queueLock());
        result = vkQueueSubmit(m_context->queue(), 1, &info, slot.fence);
        if (result != VK_SUCCESS)
            vkDeviceWaitIdle(m_context->device());
    }
    m_drawsSinceSubmit = 0;
    slot.serial = m_nextSerial++;
    m_recording = false;
    ++m_counters.submissions;
    if (result != VK_SUCCESS) {
        note("a submission failed (VkResult " + std::to_string(int(result)) + "); the device is lost");
        m_completed = slot.serial;
    }
    m_current = (m_current + 1) % kSlots;
    if (wait)
        waitSlot(slot);
}

void VulkanExecutor::flush() {
    {
        ExecutorLock guard(m_lock, &m_epoch);
        submit(false);
        m_submittedEarly = false;
    }
    if (m_timeline)
        m_timeline->flushed();
}

void VulkanExecutor::finish() {
    ExecutorLock guard(m_lock, &m_epoch);
    if (m_recording)
        submit(false);
    for (Slot& slot : m_slots)
        waitSlot(slot);
    collect();
}

void VulkanExecutor::present(bool counted) {
    {
        ExecutorLock guard(m_lock, &m_epoch);
        submit(false);
        m_submittedEarly = false;
        if (counted) {
            ++m_presents;
            if (!m_renderFrames.empty()) {
                // The frame built next is present m_presents + 1.
                const uint64_t next = m_presents + 1;
                m_active = false;
                for (uint64_t frame : m_renderFrames)
                    if (next <= frame && frame - next <= kLeadFrames)
                        m_active = true;
            }
        }
    }
    // Queries the device did not run are reached with the frame.
    if (m_timeline)
        m_timeline->complete();
}

std::unique_ptr<WindowOutput> VulkanExecutor::showIn(WindowHandle window, std::string* why) {
    return WindowPresenter::create(shared_from_this(), window, why);
}

// ---- Memory -----------------------------------------------------------------------------------

// Device-local memory of its own for an image, bound to it; on failure the image is destroyed and
// `bytes` (when asked) holds the size that could not be had.
bool VulkanExecutor::bindImageMemory(VkImage image, VkDeviceMemory& memory, VkDeviceSize* bytes) {
    VkDevice device = m_context->device();
    VkMemoryRequirements requirements;
    vkGetImageMemoryRequirements(device, image, &requirements);
    if (bytes != nullptr)
        *bytes = requirements.size;
    VkMemoryAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocate.allocationSize = requirements.size;
    allocate.memoryTypeIndex =
        m_context->memoryType(requirements.memoryTypeBits, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (allocate.memoryTypeIndex == UINT32_MAX || vkAllocateMemory(device, &allocate, nullptr, &memory) != VK_SUCCESS) {
        vkDestroyImage(device, image, nullptr);
        return false;
    }
    vkBindImageMemory(device, image, memory, 0);
    return true;
}

bool VulkanExecutor::makeBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkMemoryPropertyFlags required,
                                VkMemoryPropertyFlags preferred, VkBuffer& buffer, VkDeviceMemory& memory,
                                uint8_t** mapped) {
    VkDevice device = m_context->device();
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (vkCreateBuffer(device, &info, nullptr, &buffer) != VK_SUCCESS)
        return false;
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(device, buffer, &requirements);
    VkMemoryAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocate.allocationSize = requirements.size;
    allocate.memoryTypeIndex = m_context->memoryType(requirements.memoryTypeBits, required, preferred);
    if (allocate.memoryTypeIndex == UINT32_MAX || vkAllocateMemory(device, &allocate, nullptr, &memory) != VK_SUCCESS) {
        vkDestroyBuffer(device, buffer, nullptr);
        buffer = VK_NULL_HANDLE;
        return false;
    }
    vkBindBufferMemory(device, buffer, memory, 0);
    if (mapped != nullptr && vkMapMemory(device, memory, 0, VK_WHOLE_SIZE, 0, reinterpret_cast<void**>(mapped)) != VK_SUCCESS) {
        vkDestroyBuffer(device, buffer, nullptr);
        vkFreeMemory(device, memory, nullptr);
        buffer = VK_NULL_HANDLE;
        memory = VK_NULL_HANDLE;
        return false;
    }
    return true;
}

// Upload memory of the command buffer being recorded, reused once the device is past it.
bool VulkanExecutor::allocate(VkDeviceSize size, VkDeviceSize alignment, Chunk*& chunk, VkDeviceSize& offset) {
    commands();
    Slot& slot = m_slots[m_current];
    for (; slot.chunkAt < slot.chunks.size(); ++slot.chunkAt) {
        Chunk& candidate = slot.chunks[slot.chunkAt];
        const VkDeviceSize at = (candidate.used + alignment - 1) / alignment * alignment;
        if (at + size <= candidate.size) {
            candidate.used = at + size;
            chunk = &candidate;
            offset = at;
            return true;
        }
    }
    Chunk made;
    made.size = std::max(kChunkBytes, (size + 0xFFFF) & ~VkDeviceSize(0xFFFF));
    const VkBufferUsageFlags usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT |
                                     VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT |
                                     VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT |
                                     VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT |
                                     VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT | VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT;
    if (!makeBuffer(made.size, usage, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 0,
                    made.buffer, made.memory, &made.mapped)) {
        note("upload memory of " + std::to_string(made.size) + " bytes could not be had");
        return false;
    }
    made.used = size;
    // The new chunk goes where the search ended, so later allocations try it first.
    slot.chunks.insert(slot.chunks.begin() + std::ptrdiff_t(slot.chunkAt), made);
    chunk = &slot.chunks[slot.chunkAt];
    offset = 0;
    return true;
}

// ---- Resources --------------------------------------------------------------------------------

void VulkanExecutor::adopt(Resource& resource, const std::vector<bool>& filled) {
    std::vector<Side> sides(resource.subresourceCount(), Side::Zero);
    bool anyFilled = false;
    for (size_t i = 0; i < sides.size() && i < filled.size(); ++i)
        if (filled[i]) {
            sides[i] = Side::Cpu;
            anyFilled = true;
        }
    VulkanResource* mirror = nullptr;
    {
        // The device side is the executor's, as what it holds: it comes from the system allocator too.
        platform::SystemAllocationScope scope;
        auto made = std::make_unique<VulkanResource>(shared_from_this(), resource, std::move(sides));
        mirror = made.get();
        resource.setExecutorSide(std::move(made));
    }
    // The initial data goes to the device at once where nothing on the CPU maps it, and its CPU
    // copy goes with it.
    if (!anyFilled || (resource.usage() == kUsageDynamic || resource.usage() == kUsageStaging))
        return;
    ExecutorLock guard(m_lock, &m_epoch);
    if (!make(*mirror))
        return;
    for (uint32_t i = 0; i < mirror->sides.size(); ++i)
        if (mirror->sides[i] == Side::Cpu)
            upload(*mirror, i);
}

void VulkanExecutor::update(Resource& resource, uint32_t subresource, DeviceBytes bytes) {
    resource.overwrite(subresource) = std::move(bytes);
    auto* mirror = static_cast<VulkanResource*>(resource.executorSide());
    if (mirror == nullptr || keepsCpuBytes(*mirror))
        return;
    // Like initial data, the bytes go to the device at once unless the CPU maps them.
    ExecutorLock guard(m_lock, &m_epoch);
    if (make(*mirror))
        upload(*mirror, subresource);
}

bool VulkanExecutor::keepsCpuBytes(const VulkanResource& mirror) {
    const uint32_t usage = mirror.resource.usage();
    return usage == kUsageDynamic || usage == kUsageStaging || mirror.streamed || mirror.unusable ||
           mirror.fedByCpu || mirror.samples != VK_SAMPLE_COUNT_1_BIT ||
           (mirror.resource.kind() == Kind::Texture2D &&
            static_cast<const Texture2D&>(mirror.resource).GetDesc().SampleCount > 1);
}

void VulkanExecutor::onDeviceOnly(VulkanResource& mirror, uint32_t subresource) {
    if (keepsCpuBytes(mirror))
        return;
    mirror.resource.releaseBytes(subresource);
    mirror.sides[subresource] = Side::Device;
}

// The executor's side of a resource: made with its executor, it hands the CPU's accesses to it and
// retires into it as the resource goes.
VulkanResource::VulkanResource(std::shared_ptr<VulkanExecutor> owner, Resource& of, std::vector<Side> initial)
    : resource(of), executor(std::move(owner)), sides(std::move(initial)) {}

VulkanResource::~VulkanResource() { executor->retire(*this); }

void VulkanResource::cpuAccess(Resource&, uint32_t subresource, Access access) {
    executor->cpuAccess(*this, subresource, access);
}

void VulkanExecutor::retire(VulkanResource& mirror) {
    ExecutorLock guard(m_lock, &m_epoch);
    Retired retired{};
    // Past the submission being recorded (or the last one made).
    retired.serial = m_recording ? m_nextSerial : m_nextSerial - 1;
    retired.buffer = mirror.buffer;
    retired.image = mirror.image;
    retired.memory = mirror.memory;
    retired.shadow = mirror.shadow;
    retired.shadowMemory = mirror.shadowMemory;
    for (auto& [key, view] : mirror.imageViews)
        retired.imageViews.push_back(view);
    for (auto& [key, view] : mirror.bufferViews)
        retired.bufferViews.push_back(view);
    if (retired.buffer != VK_NULL_HANDLE || retired.image != VK_NULL_HANDLE)
        m_retired.push_back(std::move(retired));
}

VulkanResource* VulkanExecutor::mirrorOf(Resource* resource) {
    if (resource == nullptr)
        return nullptr;
    auto* mirror = static_cast<VulkanResource*>(resource->executorSide());
    if (mirror == nullptr || !make(*mirror))
        return nullptr;
    return mirror;
}

void VulkanExecutor::cpuAccess(VulkanResource& mirror, uint32_t subresource, ExecutorSide::Access access) {
    ExecutorLock guard(m_lock, nullptr);
    // New bytes in a streamed constant, vertex or index buffer move only where the device reads
    // them: the next draw places the groups that bind such a buffer anew and keeps the rest of
    // what the last draw made (DrawMemo); a read of one changes nothing on the device. Any other
    // access is a call outside draws.
    const uint32_t bindFlags =
        mirror.resource.isBuffer() ? static_cast<Buffer&>(mirror.resource).GetDesc().BindFlags : 0;
    if (mirror.streamed && bindFlags != 0 &&
        (bindFlags & ~uint32_t(kBindConstantBuffer | kBindVertexBuffer | kBindIndexBuffer)) == 0) {
        if ((bindFlags & kBindConstantBuffer) && access != ExecutorSide::Access::Read)
            m_streamedMoves |= kStreamedConstants;
        if ((bindFlags & (kBindVertexBuffer | kBindIndexBuffer)) && access != ExecutorSide::Access::Read)
            m_streamedMoves |= kStreamedInput;
    } else {
        ++m_epoch;
    }
    if (subresource >= mirror.sides.size())
        return;
    Side& side = mirror.sides[subresource];
    if (side == Side::Device && access != ExecutorSide::Access::Replace)
        readBack(mirror, subresource);
    if (access != ExecutorSide::Access::Read)
        side = Side::Cpu;
}

// Makes the device objects of a resource at its first use on the device.
bool VulkanExecutor::makeFirst(VulkanResource& mirror) {
    mirror.made = true;
    Resource& resource = mirror.resource;
    VkDevice device = m_context->device();
    if (resource.isBuffer()) {
        const BufferDesc& desc = static_cast<Buffer&>(resource).GetDesc();
        if (desc.Usage == kUsageDynamic) {
            mirror.streamed = true;
            return true;
        }
        VkBufferUsageFlags usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT |
                                   VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT |
                                   VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT |
                                   VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT |
                                   VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT;
        VkDeviceSize size = (desc.ByteWidth + 3) & ~3u;
        if (m_context->features().transformFeedback) {
            usage |= VK_BUFFER_USAGE_TRANSFORM_FEEDBACK_BUFFER_BIT_EXT;
            if (desc.BindFlags & kBindStreamOutput) {
                usage |= VK_BUFFER_USAGE_TRANSFORM_FEEDBACK_COUNTER_BUFFER_BIT_EXT;
                mirror.counterAt = size;
                size += 4;
            }
        }
        // A staging buffer lives in host memory: what the device copies into it is read there.
        const bool staging = desc.Usage == kUsageStaging;
        if (!makeBuffer(size, usage,
                        staging ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT
                                : 0,
                        staging ? VK_MEMORY_PROPERTY_HOST_CACHED_BIT : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                        mirror.buffer, mirror.memory, staging ? &mirror.mapped : nullptr)) {
            note("a buffer of " + std::to_string(desc.ByteWidth) + " bytes could not be made");
            mirror.unusable = true;
            return false;
        }
        return true;
    }
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    uint32_t format = kFormatUnknown;
    if (resource.kind() == Kind::Texture2D) {
        const Texture2DDesc& desc = static_cast<Texture2D&>(resource).GetDesc();
        format = desc.Format;
        info.imageType = VK_IMAGE_TYPE_2D;
        info.extent = {desc.Width, desc.Height, 1};
        info.mipLevels = desc.MipLevels;
        info.arrayLayers = desc.ArraySize;
        info.samples = VkSampleCountFlagBits(desc.SampleCount);
        if ((desc.MiscFlags & kMiscTextureCube) && desc.ArraySize % 6 == 0 && desc.Width == desc.Height)
            info.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    } else {
        const Texture3DDesc& desc = static_cast<Texture3D&>(resource).GetDesc();
        format = desc.Format;
        info.imageType = VK_IMAGE_TYPE_3D;
        info.extent = {desc.Width, desc.Height, desc.Depth};
        info.mipLevels = desc.MipLevels;
        info.arrayLayers = 1;
        info.samples = VK_SAMPLE_COUNT_1_BIT;
    }
    const uint32_t bind = resource.bindFlags();
    info.format = vulkanImageFormat(format, bind);
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    const bool depth = isDepthFormat(info.format);
    if (!depth)
        info.flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
    if ((bind & kBindRenderTarget) && !depth)
        info.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    // A volume drawn into is attached as an array of its depth slices, one layer a slice.
    if ((bind & kBindRenderTarget) && info.imageType == VK_IMAGE_TYPE_3D)
        info.flags |= VK_IMAGE_CREATE_2D_ARRAY_COMPATIBLE_BIT;
    if (depth)
        info.usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    if (bind & kBindUnorderedAccess)
        info.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    // Storage use of a format that has none as its own (sRGB, for one) is asked through the
    // views that use it: the image itself is made only with what its format supports.
    VkImageFormatProperties supported{};
    VkResult support = vkGetPhysicalDeviceImageFormatProperties(m_context->physicalDevice(), info.format,
                                                                 info.imageType, info.tiling, info.usage, info.flags,
                                                                 &supported);
    if (support != VK_SUCCESS && (info.usage & VK_IMAGE_USAGE_STORAGE_BIT)) {
        info.flags |= VK_IMAGE_CREATE_EXTENDED_USAGE_BIT;
        support = vkGetPhysicalDeviceImageFormatProperties(m_context->physicalDevice(), info.format, info.imageType,
                                                            info.tiling, info.usage, info.flags, &supported);
    }
    // The image's shape, as the mirror keeps it.
    auto takeShape = [&mirror, &info] {
        mirror.format = info.format;
        mirror.imageType = info.imageType;
        mirror.extent = info.extent;
        mirror.mips = info.mipLevels;
        mirror.layers = info.arrayLayers;
        mirror.samples = info.samples;
    };
    if (info.format != VK_FORMAT_UNDEFINED && support == VK_SUCCESS && resource.usage() == kUsageStaging &&
        bind == 0 && info.samples == VK_SAMPLE_COUNT_1_BIT) {
        takeShape();
        return makeStaged(mirror);
    }
    if (info.format == VK_FORMAT_UNDEFINED || support != VK_SUCCESS || (supported.sampleCounts & info.samples) == 0 ||
        vkCreateImage(device, &info, nullptr, &mirror.image) != VK_SUCCESS) {
        note("format " + std::to_string(format) + " (VkFormat " + std::to_string(int(info.format)) +
             ") cannot make an image of this kind here; its work stays on the CPU side");
        mirror.image = VK_NULL_HANDLE;
        mirror.unusable = true;
        return false;
    }
    VkDeviceSize bytes = 0;
    if (!bindImageMemory(mirror.image, mirror.memory, &bytes)) {
        note("memory for an image of " + std::to_string(bytes) + " bytes could not be had");
        mirror.image = VK_NULL_HANDLE;
        mirror.unusable = true;
        return false;
    }
    takeShape();
    // Every image lives in the GENERAL layout from here on.
    VkImageMemoryBarrier layout{};
    layout.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    layout.srcAccessMask = 0;
    layout.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    layout.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    layout.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    layout.srcQueueFamilyIndex = layout.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    layout.image = mirror.image;
    layout.subresourceRange = {imageAspects(info.format), 0, info.mipLevels, 0, info.arrayLayers};
    VkCommandBuffer commandBuffer = commands();
    const bool wasRendering = m_rendering;
    // A layout change of an image no attachment uses is allowed inside the render-pass instance
    // only with local-read; end it (the draw that asked begins it again).
    if (wasRendering)
        endRendering();
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &layout);
    return true;
}

VkImageSubresourceRange VulkanExecutor::range(const VulkanResource& mirror, uint32_t subresource) const {
    const uint32_t mip = subresource % mirror.mips;
    const uint32_t layer = subresource / mirror.mips;
    return {imageAspects(mirror.format), mip, 1, layer, 1};
}

bool VulkanExecutor::uploadAll(VulkanResource& mirror) {
    bool ok = true;
    // A made subresource the device holds newest or the same needs nothing: most of what draws
    // read each frame, looked at here without a call per subresource.
    const bool onDevice = mirror.made && !mirror.unusable;
    for (uint32_t i = 0; i < mirror.sides.size(); ++i)
        if (!onDevice || mirror.sides[i] == Side::Cpu || mirror.sides[i] == Side::Zero)
            ok = upload(mirror, i) && ok;
    return ok;
}

bool VulkanExecutor::upload(VulkanResource& mirror, uint32_t subresource) {
    if (!make(mirror))
        return false;
    Side& side = mirror.sides[subresource];
    if (side != Side::Cpu && side != Side::Zero)
        return true;
    if (mirror.streamed)
        return true; // placed at use (bufferPlace)
    mirror.forgetClear(subresource);
    Resource& resource = mirror.resource;
    if (resource.isBuffer()) {
        VkCommandBuffer commandBuffer = transfer();
        if (side == Side::Zero) {
            vkCmdFillBuffer(commandBuffer, mirror.buffer, 0, VK_WHOLE_SIZE, 0);
        } else {
            const DeviceBytes& bytes = resource.storedBytes(0);
            Chunk* chunk = nullptr;
            VkDeviceSize offset = 0;
            if (!allocate(bytes.size(), 16, chunk, offset))
                return false;
            std::memcpy(chunk->mapped + offset, bytes.data(), bytes.size());
            const VkBufferCopy copy{offset, 0, bytes.size()};
            vkCmdCopyBuffer(commandBuffer, chunk->buffer, mirror.buffer, 1, &copy);
        }
        side = Side::Same;
        onDeviceOnly(mirror, 0);
        return true;
    }
    if (mirror.staged)
        return uploadStaged(mirror, subresource);
    const VkImageSubresourceRange subrange = range(mirror, subresource);
    const uint32_t seamFormat = seamFormatOf(resource);
    const bool blocks = isBlockCompressed(seamFormat);
    if (side == Side::Zero && !blocks) {
        VkCommandBuffer commandBuffer = transfer();
        if (isDepthFormat(mirror.format)) {
            const VkClearDepthStencilValue zero{0.0f, 0};
            vkCmdClearDepthStencilImage(commandBuffer, mirror.image, VK_IMAGE_LAYOUT_GENERAL, &zero, 1, &subrange);
        } else {
            const VkClearColorValue zero{};
            vkCmdClearColorImage(commandBuffer, mirror.image, VK_IMAGE_LAYOUT_GENERAL, &zero, 1, &subrange);
        }
        side = Side::Same;
        ++mirror.depthWrites;
        onDeviceOnly(mirror, subresource);
        return true;
    }
    if (mirror.samples != VK_SAMPLE_COUNT_1_BIT) {
        note("a multisampled texture's CPU bytes cannot be copied to the device; it keeps what the device holds");
        side = Side::Same;
        return true;
    }
    const DeviceBytes& bytes = resource.storedBytes(subresource);
    const uint32_t pitch = resource.rowPitch(subresource);
    const uint32_t rows = resource.rowCount(subresource);
    const uint32_t depthCount = resource.depthCount(subresource);
    const uint32_t texelBytes = formatBytes(seamFormat);
    const uint32_t unit = blocks ? 4 : 1;
    const uint32_t mip = subrange.baseMipLevel;
    const VkExtent3D extent{std::max(1u, mirror.extent.width >> mip), std::max(1u, mirror.extent.height >> mip),
                            std::max(1u, mirror.extent.depth >> mip)};
    VkBufferImageCopy copy{};
    copy.bufferRowLength = pitch / texelBytes * unit;
    copy.bufferImageHeight = rows * unit;
    copy.imageSubresource = {0, mip, subrange.baseArrayLayer, 1};
    copy.imageExtent = extent;
    // Depth-stencil texels are split into the device's depth and stencil planes.
    const size_t texels = size_t(pitch / texelBytes) * rows * depthCount;
    std::vector<VkBufferImageCopy> copies;
    Chunk* chunk = nullptr;
    VkDeviceSize offset = 0;
    if (splitFormat(mirror.format)) {
        if (!allocate(texels * 5, 16, chunk, offset))
            return false;
        splitDepthStencil(bytes.data(), texels, mirror.format == VK_FORMAT_D32_SFLOAT_S8_UINT,
                          chunk->mapped + offset);
        copy.bufferOffset = offset;
        copy.bufferRowLength = pitch / texelBytes;
        copy.imageSubresource.aspectMask = VK_IMAGE_ASPECT_DEPTH_BIT;
        copies.push_back(copy);
        copy.bufferOffset = offset + texels * 4;
        copy.imageSubresource.aspectMask = VK_IMAGE_ASPECT_STENCIL_BIT;
        copies.push_back(copy);
    } else {
        if (!allocate(bytes.size(), 16, chunk, offset))
            return false;
        std::memcpy(chunk->mapped + offset, bytes.data(), bytes.size());
        copy.bufferOffset = offset;
        copy.imageSubresource.aspectMask = imageAspects(mirror.format);
        copies.push_back(copy);
    }
    VkCommandBuffer commandBuffer = transfer();
    vkCmdCopyBufferToImage(commandBuffer, chunk->buffer, mirror.image, VK_IMAGE_LAYOUT_GENERAL, uint32_t(copies.size()),
                           copies.data());
    side = Side::Same;
    ++mirror.depthWrites;
    onDeviceOnly(mirror, subresource);
    return true;
}

// Copies what the device holds of a subresource into the CPU bytes (a submission and a wait).
void VulkanExecutor::readBack(VulkanResource& mirror, uint32_t subresource) {
    Side& side = mirror.sides[subresource];
    side = Side::Same;
    if (!mirror.made || mirror.unusable || mirror.streamed)
        return;
    Resource& resource = mirror.resource;
    DeviceBytes& bytes = resource.storedBytes(subresource);
    VkBuffer buffer = VK_NULL_HANDLE;
    uint8_t* mapped = nullptr;
    const bool split = splitFormat(mirror.format);
    const uint32_t seamFormat = seamFormatOf(resource);
    const uint32_t texelBytes = resource.isBuffer() ? 1 : formatBytes(seamFormat);
    const size_t texels = bytes.size() / std::max(1u, texelBytes);
    if (mirror.mapped != nullptr) {
        // A staging resource: the device's copies land in its host memory, read once the
        // submission of the last one is done (a copy made frames before is there already).
        waitForWrite(mirror);
        const uint8_t* from = mirror.mapped + (mirror.staged ? mirror.stagedOffsets[subresource] : 0);
        if (split)
            joinDepthStencil(from, texels, mirror.format == VK_FORMAT_D32_SFLOAT_S8_UINT, bytes.data());
        else
            std::memcpy(bytes.data(), from, bytes.size());
        ++m_counters.readBacks;
        return;
    }
    const VkDeviceSize size = split ? texels * 5 : bytes.size();
    // A multisampled colour texture is read through a single-sample copy its samples resolve into
    // (the CPU bytes hold one texel per pixel).
    VkImage source = mirror.image;
    VkImage resolved = VK_NULL_HANDLE;
    VkDeviceMemory resolvedMemory = VK_NULL_HANDLE;
    uint32_t sourceLayer = range(mirror, subresource).baseArrayLayer;
    if (mirror.samples != VK_SAMPLE_COUNT_1_BIT) {
        if (isDepthFormat(mirror.format) || !resolveForReadBack(mirror, subresource, resolved, resolvedMemory)) {
            note("a multisampled depth texture, or one whose format cannot resolve, cannot be read back; the CPU "
                 "bytes keep what they held");
            return;
        }
        source = resolved;
        sourceLayer = 0;
    }
    auto dropResolved = [&] {
        if (resolved != VK_NULL_HANDLE) {
            vkDestroyImage(m_context->device(), resolved, nullptr);
            vkFreeMemory(m_context->device(), resolvedMemory, nullptr);
        }
    };
    if (!readBackMemory(size, buffer, mapped)) {
        note("memory to read back " + std::to_string(size) + " bytes could not be had");
        submit(true);
        dropResolved();
        return;
    }
    VkCommandBuffer commandBuffer = transfer();
    if (resource.isBuffer()) {
        const VkBufferCopy copy{0, 0, bytes.size()};
        vkCmdCopyBuffer(commandBuffer, mirror.buffer, buffer, 1, &copy);
    } else {
        const VkImageSubresourceRange subrange = range(mirror, subresource);
        const uint32_t mip = subrange.baseMipLevel;
        const uint32_t unit = isBlockCompressed(seamFormat) ? 4 : 1;
        VkBufferImageCopy copy{};
        // A resolved copy's rows come packed (one texel per pixel).
        copy.bufferRowLength = resolved != VK_NULL_HANDLE ? mirror.extent.width
                                                          : resource.rowPitch(subresource) / texelBytes * unit;
        copy.bufferImageHeight = resource.rowCount(subresource) * unit;
        copy.imageSubresource = {imageAspects(mirror.format), mip, sourceLayer, 1};
        copy.imageExtent = {std::max(1u, mirror.extent.width >> mip), std::max(1u, mirror.extent.height >> mip),
                            std::max(1u, mirror.extent.depth >> mip)};
        std::vector<VkBufferImageCopy> copies;
        if (split) {
            copy.imageSubresource.aspectMask = VK_IMAGE_ASPECT_DEPTH_BIT;
            copies.push_back(copy);
            copy.bufferOffset = texels * 4;
            copy.imageSubresource.aspectMask = VK_IMAGE_ASPECT_STENCIL_BIT;
            copies.push_back(copy);
        } else {
            copies.push_back(copy);
        }
        vkCmdCopyImageToBuffer(commandBuffer, source, VK_IMAGE_LAYOUT_GENERAL, buffer, uint32_t(copies.size()),
                               copies.data());
    }
    submit(true);
    dropResolved();
    if (resolved != VK_NULL_HANDLE) {
        // A multisampled row holds a run of pixels per sample: each takes the resolved row.
        const size_t rowBytes = size_t(mirror.extent.width) * texelBytes;
        const uint32_t pitch = resource.rowPitch(subresource);
        for (uint32_t row = 0; row < resource.rowCount(subresource); ++row)
            for (size_t at = 0; at + rowBytes <= pitch; at += rowBytes)
                std::memcpy(bytes.data() + size_t(row) * pitch + at, mapped + size_t(row) * rowBytes, rowBytes);
    } else if (split) {
        joinDepthStencil(mapped, texels, mirror.format == VK_FORMAT_D32_SFLOAT_S8_UINT, bytes.data());
    } else {
        std::memcpy(bytes.data(), mapped, bytes.size());
    }
    ++m_counters.readBacks;
    releaseReadBackMemory();
}

// The host memory read-backs copy into: one buffer, kept between read-backs (each waits for its
// copy before the next is recorded), grown as needed; one larger than kKeptReadBackBytes goes
// after its read-back.
bool VulkanExecutor::readBackMemory(VkDeviceSize size, VkBuffer& buffer, uint8_t*& mapped) {
    size = std::max<VkDeviceSize>(size, 4);
    if (m_readBack.size < size) {
        dropReadBackMemory();
        if (!makeBuffer(size, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                        VK_MEMORY_PROPERTY_HOST_CACHED_BIT, m_readBack.buffer, m_readBack.memory,
                        &m_readBack.mapped))
            return false;
        m_readBack.size = size;
    }
    buffer = m_readBack.buffer;
    mapped = m_readBack.mapped;
    return true;
}

void VulkanExecutor::releaseReadBackMemory() {
    if (m_readBack.size > kKeptReadBackBytes)
        dropReadBackMemory();
}

void VulkanExecutor::dropReadBackMemory() {
    if (m_readBack.buffer == VK_NULL_HANDLE)
        return;
    vkDestroyBuffer(m_context->device(), m_readBack.buffer, nullptr);
    vkFreeMemory(m_context->device(), m_readBack.memory, nullptr);
    m_readBack = {};
}

// ---- Staging textures -------------------------------------------------------------------------

// A staging texture bound nowhere lives in host memory, its subresources one after another in the
// CPU bytes' layout (depth-stencil texels split into the device's planes), so that a copy into it
// is read there once its submission is done, without another copy or submission.
VkDeviceSize VulkanExecutor::stagedBytes(const VulkanResource& mirror, uint32_t subresource) {
    const Resource& resource = mirror.resource;
    const size_t bytes = resource.byteSize(subresource);
    return splitFormat(mirror.format) ? bytes / std::max(1u, formatBytes(seamFormatOf(resource))) * 5 : bytes;
}

bool VulkanExecutor::makeStaged(VulkanResource& mirror) {
    VkDeviceSize total = 0;
    mirror.stagedOffsets.clear();
    for (uint32_t i = 0; i < mirror.resource.subresourceCount(); ++i) {
        mirror.stagedOffsets.push_back(total);
        total += (stagedBytes(mirror, i) + 15) & ~VkDeviceSize(15);
    }
    if (!makeBuffer(std::max<VkDeviceSize>(total, 16),
                    VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                    VK_MEMORY_PROPERTY_HOST_CACHED_BIT, mirror.buffer, mirror.memory, &mirror.mapped)) {
        note("host memory of " + std::to_string(total) + " bytes for a staging texture could not be had");
        mirror.unusable = true;
        return false;
    }
    mirror.staged = true;
    return true;
}

// The CPU bytes of a staged subresource into its host memory, in order with the work recorded
// (a copy recorded earlier may still read what it holds).
bool VulkanExecutor::uploadStaged(VulkanResource& mirror, uint32_t subresource) {
    Side& side = mirror.sides[subresource];
    const VkDeviceSize at = mirror.stagedOffsets[subresource];
    const VkDeviceSize size = stagedBytes(mirror, subresource);
    if (side == Side::Zero) {
        vkCmdFillBuffer(transfer(), mirror.buffer, at, (size + 3) & ~VkDeviceSize(3), 0);
    } else {
        const DeviceBytes& bytes = mirror.resource.storedBytes(subresource);
        Chunk* chunk = nullptr;
        VkDeviceSize offset = 0;
        if (!allocate(size, 16, chunk, offset))
            return false;
        if (splitFormat(mirror.format))
            splitDepthStencil(bytes.data(), size / 5, mirror.format == VK_FORMAT_D32_SFLOAT_S8_UINT,
                              chunk->mapped + offset);
        else
            std::memcpy(chunk->mapped + offset, bytes.data(), size);
        const VkBufferCopy copy{offset, at, size};
        vkCmdCopyBuffer(transfer(), chunk->buffer, mirror.buffer, 1, &copy);
    }
    side = Side::Same;
    return true;
}

// The copy regions between a box of an image subresource (`layers`, from `offset`, `extent`
// texels) and the same texels of a staged subresource from (x, y, z); false where the staged
// layout cannot take them (a start off the device's alignment, a depth-stencil texture in part).
bool VulkanExecutor::stagedRegions(const VulkanResource& staged, uint32_t subresource, uint32_t x, uint32_t y,
                                   uint32_t z, VkImageSubresourceLayers layers, VkOffset3D offset,
                                   VkExtent3D extent, std::vector<VkBufferImageCopy>& out) const {
    const Resource& resource = staged.resource;
    const uint32_t seamFormat = seamFormatOf(resource);
    const uint32_t texelBytes = formatBytes(seamFormat);
    const uint32_t unit = isBlockCompressed(seamFormat) ? 4 : 1;
    const uint32_t pitch = resource.rowPitch(subresource);
    out.clear();
    VkBufferImageCopy copy{};
    copy.bufferRowLength = pitch / texelBytes * unit;
    copy.bufferImageHeight = resource.rowCount(subresource) * unit;
    copy.imageSubresource = layers;
    copy.imageOffset = offset;
    copy.imageExtent = extent;
    const VkDeviceSize at = staged.stagedOffsets[subresource];
    if (splitFormat(staged.format)) {
        const uint32_t mip = subresource % staged.mips;
        if (x != 0 || y != 0 || z != 0 || offset.x != 0 || offset.y != 0 || offset.z != 0 ||
            extent.width != std::max(1u, staged.extent.width >> mip) ||
            extent.height != std::max(1u, staged.extent.height >> mip))
            return false;
        copy.bufferRowLength = pitch / texelBytes;
        copy.bufferOffset = at;
        copy.imageSubresource.aspectMask = VK_IMAGE_ASPECT_DEPTH_BIT;
        out.push_back(copy);
        copy.bufferOffset = at + stagedBytes(staged, subresource) / 5 * 4;
        copy.imageSubresource.aspectMask = VK_IMAGE_ASPECT_STENCIL_BIT;
        out.push_back(copy);
        return true;
    }
    const VkDeviceSize start = at + VkDeviceSize(z) * resource.depthPitch(subresource) +
                               VkDeviceSize(y / unit) * pitch + VkDeviceSize(x / unit) * texelBytes;
    if (start % 4 != 0 || start % texelBytes != 0)
        return false;
    copy.bufferOffset = start;
    out.push_back(copy);
    return true;
}

// Waits until the device has run the submission of the last device write into the resource
// (submitting it first when it is still being recorded).
void VulkanExecutor::waitForWrite(const VulkanResource& mirror) {
    if (m_recording && mirror.writeSerial == m_nextSerial)
        submit(false);
    if (mirror.writeSerial > m_completed)
        for (Slot& slot : m_slots)
            if (slot.serial == mirror.writeSerial)
                waitSlot(slot);
}

// Records the resolve of one subresource of a multisampled colour texture into a new single-sample
// image (in the GENERAL layout), which the caller destroys once the work has run.
bool VulkanExecutor::resolveForReadBack(VulkanResource& mirror, uint32_t subresource, VkImage& image,
                                        VkDeviceMemory& memory) {
    VkFormatProperties properties{};
    vkGetPhysicalDeviceFormatProperties(m_context->physicalDevice(), mirror.format, &properties);
    if ((properties.optimalTilingFeatures & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT) == 0)
        return false;
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = mirror.format;
    info.extent = {mirror.extent.width, mirror.extent.height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (vkCreateImage(m_context->device(), &info, nullptr, &image) != VK_SUCCESS) {
        image = VK_NULL_HANDLE;
        return false;
    }
    if (!bindImageMemory(image, memory, nullptr)) {
        image = VK_NULL_HANDLE;
        return false;
    }
    VkCommandBuffer commandBuffer = transfer();
    VkImageMemoryBarrier layout{};
    layout.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    layout.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    layout.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    layout.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    layout.srcQueueFamilyIndex = layout.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    layout.image = image;
    layout.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &layout);
    VkImageResolve region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, range(mirror, subresource).baseArrayLayer, 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.extent = info.extent;
    vkCmdResolveImage(commandBuffer, mirror.image, VK_IMAGE_LAYOUT_GENERAL, image, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
    // The copy out of it comes after a barrier.
    m_needBarrier = true;
    return true;
}

// Where the device reads a buffer's bytes now: a streamed buffer's are copied into the upload
// memory of this submission the first time it is used after the CPU wrote it.
bool VulkanExecutor::bufferPlace(VulkanResource& mirror, BufferPlace& place) {
    if (!make(mirror))
        return false;
    if (!mirror.streamed) {
        if (!upload(mirror, 0))
            return false;
        place = {mirror.buffer, 0};
        return true;
    }
    commands();
    if (mirror.sides[0] != Side::Same || mirror.placeSerial != m_nextSerial) {
        const DeviceBytes& bytes = mirror.resource.storedBytes(0);
        Chunk* chunk = nullptr;
        VkDeviceSize offset = 0;
        if (!allocate(bytes.size(), kPlaceAlignment, chunk, offset))
            return false;
        std::memcpy(chunk->mapped + offset, bytes.data(), bytes.size());
        mirror.placeBuffer = chunk->buffer;
        mirror.placeOffset = offset;
        mirror.placeSerial = m_nextSerial;
        mirror.sides[0] = Side::Same;
    }
    place = {mirror.placeBuffer, mirror.placeOffset};
    return true;
}

bool VulkanExecutor::clearVolumeSlices(VulkanResource& mirror, uint32_t mip, uint32_t first, uint32_t count,
                                       std::span<const uint8_t> texel) {
    if (texel.empty() || mip >= mirror.mips)
        return false;
    if (count == 0)
        return true;
    // The slices outside the view keep what they hold: the device must have it first.
    if (!upload(mirror, mip))
        return false;
    const VkExtent3D extent{std::max(1u, mirror.extent.width >> mip), std::max(1u, mirror.extent.height >> mip),
                            count};
    const size_t texels = size_t(extent.width) * extent.height * count;
    Chunk* chunk = nullptr;
    VkDeviceSize offset = 0;
    if (!allocate(texels * texel.size(), 16, chunk, offset))
        return false;
    uint8_t* to = chunk->mapped + offset;
    for (size_t i = 0; i < texels; ++i)
        std::memcpy(to + i * texel.size(), texel.data(), texel.size());
    VkBufferImageCopy copy{};
    copy.bufferOffset = offset;
    copy.imageSubresource = {imageAspects(mirror.format), mip, 0, 1};
    copy.imageOffset = {0, 0, int32_t(first)};
    copy.imageExtent = extent;
    vkCmdCopyBufferToImage(transfer(), chunk->buffer, mirror.image, VK_IMAGE_LAYOUT_GENERAL, 1, &copy);
    written(mirror, mip);
    ++m_counters.transfersExecuted;
    return true;
}

void VulkanExecutor::written(VulkanResource& mirror, uint32_t subresource) {
    mirror.writeSerial = m_recording ? m_nextSerial : m_nextSerial - 1;
    mirror.forgetClear(subresource);
    if (subresource < mirror.sides.size() && !mirror.streamed) {
        mirror.sides[subresource] = Side::Device;
        // Written by the device, it is no longer one the CPU feeds.
        mirror.fedByCpu = false;
        // What the CPU held of it is stale now: only a resource the CPU maps keeps it.
        if (!keepsCpuBytes(mirror))
            mirror.resource.releaseBytes(subresource);
    }
    ++mirror.depthWrites;
}

void VulkanExecutor::copiedDepth(VulkanResource& to, const VulkanResource& from, uint64_t writesBefore) {
    if (!isDepthFormat(to.format) || to.format != from.format)
        return;
    const uint64_t source = from.resource.id();
    // The same source at the same depth, and nothing changed here since the last such copy: the
    // depth is what it was, and so is its colour copy.
    if (to.depthCopiedFrom == source && to.depthCopiedFromWrites == from.depthWrites &&
        to.depthWritesAfterCopy == writesBefore)
        to.depthWrites = writesBefore;
    to.depthCopiedFrom = source;
    to.depthCopiedFromWrites = from.depthWrites;
    to.depthWritesAfterCopy = to.depthWrites;
}

// Brings the colour copy of a depth image up to date when the device cannot filter its format.
bool VulkanExecutor::prepareShadow(VulkanResource& mirror) {
    if (!isDepthFormat(mirror.format) || mirror.samples != VK_SAMPLE_COUNT_1_BIT ||
        mirror.shadowWrites == mirror.depthWrites)
        return true;
    if (depthFilterable(mirror))
        return true;
    const VkFormat shadowFormat = mirror.format == VK_FORMAT_D16_UNORM ? VK_FORMAT_R16_UNORM
                                  : (mirror.format == VK_FORMAT_D32_SFLOAT || mirror.format == VK_FORMAT_D32_SFLOAT_S8_UINT)
                                      ? VK_FORMAT_R32_SFLOAT
                                      : VK_FORMAT_UNDEFINED;
    if (shadowFormat == VK_FORMAT_UNDEFINED)
        return true; // 24-bit depth has no colour format of the same bits
    VkDevice device = m_context->device();
    if (mirror.shadow == VK_NULL_HANDLE) {
        VkImageCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
        info.imageType = mirror.imageType;
        info.format = shadowFormat;
        info.extent = mirror.extent;
        info.mipLevels = mirror.mips;
        info.arrayLayers = mirror.layers;
        info.samples = VK_SAMPLE_COUNT_1_BIT;
        info.tiling = VK_IMAGE_TILING_OPTIMAL;
        info.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        if (mirror.layers % 6 == 0 && mirror.extent.width == mirror.extent.height)
            info.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
        if (vkCreateImage(device, &info, nullptr, &mirror.shadow) != VK_SUCCESS) {
            mirror.shadow = VK_NULL_HANDLE;
            return false;
        }
        if (!bindImageMemory(mirror.shadow, mirror.shadowMemory, nullptr)) {
            mirror.shadow = VK_NULL_HANDLE;
            return false;
        }
        mirror.shadowFormat = shadowFormat;
        VkImageMemoryBarrier layout{};
        layout.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
        layout.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
        layout.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        layout.newLayout = VK_IMAGE_LAYOUT_GENERAL;
        layout.srcQueueFamilyIndex = layout.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        layout.image = mirror.shadow;
        layout.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, mirror.mips, 0, mirror.layers};
        vkCmdPipelineBarrier(transfer(), VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                             nullptr, 0, nullptr, 1, &layout);
    }
    // The depth goes through upload memory: depth and colour images do not copy into each other.
    const VkDeviceSize texelBytes = shadowFormat == VK_FORMAT_R16_UNORM ? 2 : 4;
    for (uint32_t mip = 0; mip < mirror.mips; ++mip) {
        const VkExtent3D extent{std::max(1u, mirror.extent.width >> mip), std::max(1u, mirror.extent.height >> mip),
                                std::max(1u, mirror.extent.depth >> mip)};
        Chunk* chunk = nullptr;
        VkDeviceSize offset = 0;
        if (!allocate(texelBytes * extent.width * extent.height * extent.depth * mirror.layers, 16, chunk, offset))
            return false;
        VkBufferImageCopy copy{};
        copy.bufferOffset = offset;
        copy.imageSubresource = {VK_IMAGE_ASPECT_DEPTH_BIT, mip, 0, mirror.layers};
        copy.imageExtent = extent;
        vkCmdCopyImageToBuffer(transfer(), mirror.image, VK_IMAGE_LAYOUT_GENERAL, chunk->buffer, 1, &copy);
        copy.imageSubresource.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
        vkCmdCopyBufferToImage(transfer(), chunk->buffer, mirror.shadow, VK_IMAGE_LAYOUT_GENERAL, 1, &copy);
    }
    mirror.shadowWrites = mirror.depthWrites;
    ++m_counters.depthCopies;
    return true;
}

static bool writesDepth(const DepthStencilState* state);

bool VulkanExecutor::depthFilterable(VulkanResource& mirror) {
    if (mirror.filterable < 0) {
        VkFormatProperties features;
        vkGetPhysicalDeviceFormatProperties(m_context->physicalDevice(), mirror.format, &features);
        mirror.filterable = (features.optimalTilingFeatures & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT) ? 1 : 0;
    }
    return mirror.filterable == 1;
}

VulkanResource* VulkanExecutor::depthWritten(const PipelineState& state) {
    const View* depth = state.depthTarget.get();
    if (depth == nullptr || !writesDepth(state.depthStencil.get()))
        return nullptr;
    return static_cast<VulkanResource*>(depth->resource()->executorSide());
}

bool VulkanExecutor::readsColourCopy(VulkanResource& mirror, const PipelineState& state, int stage, uint32_t slot) {
    if (!isDepthFormat(mirror.format) || mirror.samples != VK_SAMPLE_COUNT_1_BIT || depthFilterable(mirror))
        return false;
    // A depth read by the draw that writes it (Direct3D does not bind one so) is read as it was
    // before the draw, from the copy.
    if (stage != kComputeStage && depthWritten(state) == &mirror)
        return true;
    return m_pipelines->filtersResource(state, stage, slot);
}

void VulkanExecutor::readDepthAsItLies(VulkanResource& mirror) {
    if (mirror.directReadWrites != mirror.depthWrites) {
        // Draws of the instance still open may have written it: they finish before the read.
        endRendering();
        mirror.directReadWrites = mirror.depthWrites;
    }
}

VkImageView VulkanExecutor::imageView(VulkanResource& mirror, const ViewDesc& desc, uint32_t kind, bool attachment,
                                      bool colourCopy) {
    // kind: 0 shader resource, 1 target, 2 unordered access, 3 a shader view read as a storage
    // image.
    VkImageViewType type = VK_IMAGE_VIEW_TYPE_2D;
    uint32_t baseMip = desc.MostDetailedMip;
    uint32_t mipCount = 1;
    uint32_t baseLayer = desc.FirstArraySlice;
    uint32_t layerCount = std::max(1u, desc.ArraySize);
    bool volumeSlices = false;
    if (mirror.imageType == VK_IMAGE_TYPE_3D && kind == 1) {
        // A volume's target view: its depth slices as the layers of a two-dimensional array, so
        // that a draw picks the slice of each primitive by its layer.
        const uint32_t depth = std::max(1u, mirror.extent.depth >> std::min(baseMip, 31u));
        baseLayer = std::min(desc.FirstArraySlice, depth - 1);
        layerCount = volumeTargetSlices(mirror, desc);
        type = layerCount > 1 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
        volumeSlices = true;
    } else if (mirror.imageType == VK_IMAGE_TYPE_3D) {
        type = VK_IMAGE_VIEW_TYPE_3D;
        baseLayer = 0;
        layerCount = 1;
        if (kind == 0)
            mipCount = desc.MipLevels;
    } else if (kind == 0) {
        mipCount = desc.MipLevels;
        switch (desc.Dimension) {
        case kViewTexture2DArray:
        case kViewTexture2DMSArray:
            type = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
            break;
        case kViewTextureCube:
            type = VK_IMAGE_VIEW_TYPE_CUBE;
            layerCount = 6;
            break;
        case kViewTextureCubeArray:
            type = VK_IMAGE_VIEW_TYPE_CUBE_ARRAY;
            layerCount = std::max(6u, desc.ArraySize / 6 * 6);
            break;
        default:
            layerCount = 1;
            break;
        }
    } else {
        type = targetViewIsArray(desc, isDepthFormat(mirror.format)) ? VK_IMAGE_VIEW_TYPE_2D_ARRAY
                                                                     : VK_IMAGE_VIEW_TYPE_2D;
        if (type == VK_IMAGE_VIEW_TYPE_2D)
            layerCount = 1;
    }
    if (mipCount == 0 || mipCount == UINT32_MAX || uint64_t(baseMip) + mipCount > mirror.mips)
        mipCount = mirror.mips > baseMip ? mirror.mips - baseMip : 1;
    if (!volumeSlices && uint64_t(baseLayer) + layerCount > mirror.layers)
        layerCount = mirror.layers > baseLayer ? mirror.layers - baseLayer : 1;
    VulkanFormat format = vulkanViewFormat(desc.Format, mirror.format);
    if (format.format == VK_FORMAT_UNDEFINED)
        return VK_NULL_HANDLE;
    // A program that filters the depth of an image the device cannot filter reads the colour copy.
    const bool shadow =
        colourCopy && kind == 0 && mirror.shadow != VK_NULL_HANDLE && (format.aspect & VK_IMAGE_ASPECT_DEPTH_BIT);
    if (shadow) {
        format.format = mirror.shadowFormat;
        format.aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    }
    if (attachment || kind >= 2)
        format.swizzle = {};
    // A program declares the format of a storage image it reads, and SPIR-V names no blue-first
    // one: a blue-first 8-bit image read so is viewed red-first over the same bytes (the image is
    // made with a mutable format), and the program reads its red and blue swapped.
    if (kind == 3 && format.format == VK_FORMAT_B8G8R8A8_UNORM)
        format.format = VK_FORMAT_R8G8B8A8_UNORM;
    if (attachment && isDepthFormat(mirror.format))
        format.aspect = imageAspects(mirror.format);
    else if (!attachment && format.aspect == (VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT))
        format.aspect = VK_IMAGE_ASPECT_DEPTH_BIT;
    // A program reads a depth as it lies in red, with the other components as a colour copy of it
    // (and Direct3D's view of a depth) reads them: zero, zero, one.
    if (kind == 0 && !attachment && format.aspect == VK_IMAGE_ASPECT_DEPTH_BIT)
        format.swizzle = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO,
                          VK_COMPONENT_SWIZZLE_ONE};
    const auto key = std::make_tuple(desc.Format,
                                     uint32_t(type) | kind << 8 | (attachment ? 1u << 16 : 0u) | (shadow ? 1u << 17 : 0u),
                                     baseMip,
                                     mipCount, baseLayer, layerCount, uint32_t(format.aspect));
    if (auto found = mirror.imageViews.find(key); found != mirror.imageViews.end())
        return found->second;
    VkImageViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    info.image = shadow ? mirror.shadow : mirror.image;
    info.viewType = type;
    info.format = format.format;
    info.components = format.swizzle;
    info.subresourceRange = {format.aspect, baseMip, mipCount, baseLayer, layerCount};
    // A view's usage: what its format supports among the image's (sRGB views take no storage).
    VkImageViewUsageCreateInfo usage{};
    usage.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_USAGE_CREATE_INFO;
    usage.usage = kind >= 2 ? VK_IMAGE_USAGE_STORAGE_BIT
                            : (kind == 1 ? (isDepthFormat(mirror.format) ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT
                                                                         : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT)
                                         : VK_IMAGE_USAGE_SAMPLED_BIT);
    info.pNext = &usage;
    VkImageView view = VK_NULL_HANDLE;
    if (vkCreateImageView(m_context->device(), &info, nullptr, &view) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    mirror.imageViews.emplace(key, view);
    return view;
}

VkBufferView VulkanExecutor::bufferView(VulkanResource& mirror, VkFormat format, VkDeviceSize offset,
                                        VkDeviceSize size) {
    const VkDeviceSize alignment = m_context->properties().limits.minTexelBufferOffsetAlignment;
    if (size == 0 || (alignment != 0 && offset % alignment != 0))
        return VK_NULL_HANDLE;
    const auto key = std::make_tuple(uint32_t(format), uint64_t(offset), uint64_t(size));
    if (!mirror.streamed)
        if (auto found = mirror.bufferViews.find(key); found != mirror.bufferViews.end())
            return found->second;
    VkBufferViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO;
    info.buffer = mirror.streamed ? mirror.placeBuffer : mirror.buffer;
    info.format = format;
    info.offset = offset;
    info.range = size;
    VkBufferView view = VK_NULL_HANDLE;
    if (vkCreateBufferView(m_context->device(), &info, nullptr, &view) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    // A streamed buffer's place changes with every submission: its views go with the submission.
    if (mirror.streamed)
        m_slots[m_current].bufferViews.push_back(view);
    else
        mirror.bufferViews.emplace(key, view);
    return view;
}

// ---- Frames left out ---------------------------------------------------------------------------

// A frame NERITH_GPU_RENDER_FRAMES leaves out still runs the work into a target written now and
// then: such a target (a layout's picture, a text drawn when it changes, a capture, a look-up
// table) is drawn once or a few times and shown for many frames after, and the listed frames must
// see what it would hold if every frame ran. A target written steadily is left to the listed
// frames and the frames before them: one written frame after frame, or every other frame (one of a
// pair that takes turns, a volume updated at half rate), in each of the last kSteadyWrites frames
// it was decided in; the lead frames before a listed frame write each such target again. The
// answer holds for the rest of the frame, so a clear and the draws after it agree.
bool VulkanExecutor::decideTarget(VulkanResource& mirror) {
    const uint64_t frame = m_presents + 1;
    if (mirror.decidedFrame != frame) {
        mirror.decidedFrame = frame;
        const uint64_t written = mirror.writtenFrame;
        const bool continues = written != 0 &&
                               (written + 1 == frame ||
                                (written + 2 == frame && mirror.priorWrittenFrame != 0 &&
                                 mirror.priorWrittenFrame + 2 >= written));
        mirror.steadyWrites = continues ? std::min(mirror.steadyWrites + 1, kSteadyWrites) : 0;
        const bool steady = mirror.steadyWrites >= kSteadyWrites;
        mirror.runsInFrame = m_active || !steady;
        mirror.priorWrittenFrame = written;
    }
    mirror.writtenFrame = frame;
    return mirror.runsInFrame;
}

// Work with several targets runs when one of them does. In a frame left out, work that reads what
// left-out work should have written (a target drawn every frame, or one whose inputs were such)
// would put stale pictures into its targets (a history that alternates between two targets would
// mix the old scene into itself): it is left out too, and its targets count as stale in turn.
bool VulkanExecutor::runsInto(VulkanResource* const* targets, size_t count, Resource* const* sources,
                              size_t sourceCount) {
    bool runs = false;
    for (size_t i = 0; i < count; ++i)
        runs = decideTarget(*targets[i]) || runs;
    if (m_active) {
        for (size_t i = 0; i < count; ++i)
            targets[i]->stale = false;
        return true;
    }
    for (size_t i = 0; i < sourceCount && runs; ++i)
        if (sources[i] != nullptr)
            if (auto* mirror = static_cast<VulkanResource*>(sources[i]->executorSide());
                mirror != nullptr && mirror->stale)
                runs = false;
    for (size_t i = 0; i < count; ++i) {
        VulkanResource& target = *targets[i];
        if (runs && !target.carried) {
            target.carried = true;
            ++m_counters.targetsCarried;
        }
        target.stale = !runs;
        if (!runs)
            target.runsInFrame = false;
    }
    return runs;
}

bool VulkanExecutor::runsInto(Resource& target, Resource* source) {
    if (m_renderFrames.empty())
        return true;
    auto* mirror = static_cast<VulkanResource*>(target.executorSide());
    if (mirror == nullptr)
        return m_active;
    return runsInto(&mirror, 1, &source, source != nullptr ? 1 : 0);
}

bool VulkanExecutor::runsInto(const PipelineState& state, bool compute) {
    // With every frame rendered all work runs, and nothing reads what the choice keeps.
    if (m_renderFrames.empty())
        return true;
    std::array<VulkanResource*, kRenderTargetSlots + 1 + kUavSlots + kStreamOutSlots> targets{};
    size_t count = 0;
    auto target = [&](Resource* resource) {
        if (resource != nullptr)
            if (auto* mirror = static_cast<VulkanResource*>(resource->executorSide()))
                targets[count++] = mirror;
    };
    for (int slot = 0; slot < kUavSlots; ++slot)
        if (const Ref<View>& view = compute ? state.computeUavs[slot] : state.outputUavs[slot])
            target(view->resource());
    if (!compute) {
        for (const Ref<View>& view : state.renderTargets)
            if (view)
                target(view->resource());
        if (state.depthTarget)
            target(state.depthTarget->resource());
        for (const Ref<Buffer>& buffer : state.streamOut)
            target(buffer.get());
    }
    // What the programs read: the shader-resource views at the slots they declare (a view left
    // bound at another slot by earlier work is not read).
    std::array<Resource*, kStageCount * kResourceSlots> sources{};
    size_t sourceCount = 0;
    if (!m_active)
        for (int stage = compute ? kComputeStage : 0; stage < (compute ? kComputeStage + 1 : kComputeStage);
             ++stage) {
            if (!state.shaders[stage])
                continue;
            for (const ProgramResource& declared : state.shaders[stage]->image().resources) {
                if (declared.type != kInputTBuffer && declared.type != kInputTexture &&
                    declared.type != kInputStructured)
                    continue;
                for (uint32_t slot = declared.bindPoint;
                     slot < uint64_t(declared.bindPoint) + declared.bindCount &&
                     slot < uint32_t(kResourceSlots) && sourceCount < sources.size();
                     ++slot)
                    if (const Ref<View>& view = state.resources[stage][slot])
                        sources[sourceCount++] = view->resource();
            }
        }
    return runsInto(targets.data(), count, sources.data(), sourceCount);
}

// ---- Clears and copies ------------------------------------------------------------------------

// Work the device did not run is done on the CPU bytes, which the device's next use uploads.
void VulkanExecutor::clearColor(View& view, const float color[4], std::span<const uint8_t> texel) {
    if (!clearColorOnDevice(view, color, texel))
        clearColorBytes(view, texel);
}

void VulkanExecutor::clearDepthStencil(View& view, uint32_t flags, float depth, uint8_t stencil) {
    if (!clearDepthStencilOnDevice(view, flags, depth, stencil))
        clearDepthStencilBytes(view, flags, depth, stencil);
}

void VulkanExecutor::copyResource(Resource& destination, Resource& source) {
    ExecutorLock guard(m_lock, &m_epoch);
    bool onCpu = true;
    for (uint32_t i = 0; i < source.subresourceCount() && onCpu; ++i)
        onCpu = cpuHoldsNewest(source, i);
    if (onCpu || !copyResourceOnDevice(destination, source)) {
        copyResourceBytes(destination, source);
        if (onCpu)
            fedByCpu(destination);
    }
}

void VulkanExecutor::copyRegion(Resource& destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                                uint32_t z, Resource& source, uint32_t sourceSubresource, const Box* box) {
    ExecutorLock guard(m_lock, &m_epoch);
    const bool whole =
        coversSubresource(destination, destinationSubresource, x, y, z, source, sourceSubresource, box);
    const bool onCpu = cpuHoldsNewest(source, sourceSubresource) &&
                       (whole || cpuHoldsNewest(destination, destinationSubresource));
    if (onCpu) {
        // Every byte is replaced: what the device held need not come back first.
        if (whole)
            destination.overwrite(destinationSubresource);
        copyRegionBytes(destination, destinationSubresource, x, y, z, source, sourceSubresource, box);
        fedByCpu(destination);
        return;
    }
    if (!copyRegionOnDevice(destination, destinationSubresource, x, y, z, source, sourceSubresource, box))
        copyRegionBytes(destination, destinationSubresource, x, y, z, source, sourceSubresource, box);
}

// A copy from bytes the CPU holds newest (a staging or dynamic resource the CPU wrote, a resource
// the CPU fed before and the device has not written since) is made on the CPU bytes: through the
// device, a staging destination would have to come back from it before the CPU reads what it
// holds (a lock's copy of a buffer or texture waited on the device every frame). The destination's
// next use on the device takes the bytes up.
bool VulkanExecutor::cpuHoldsNewest(Resource& resource, uint32_t subresource) {
    const auto* mirror = static_cast<const VulkanResource*>(resource.executorSide());
    return mirror != nullptr && subresource < mirror->sides.size() &&
           (mirror->streamed || mirror->sides[subresource] != Side::Device);
}

// A resource the CPU writes through copies keeps its CPU bytes while the device only reads it, so
// that the next copy out of it (the next lock) is made on the CPU too.
void VulkanExecutor::fedByCpu(Resource& resource) {
    if (auto* mirror = static_cast<VulkanResource*>(resource.executorSide()))
        mirror->fedByCpu = true;
}

bool VulkanExecutor::clearColorOnDevice(View& view, const float color[4], std::span<const uint8_t> texel) {
    ExecutorLock guard(m_lock, &m_epoch);
    if (!runsInto(*view.resource(), nullptr))
        return false;
    VulkanResource* mirror = mirrorOf(view.resource());
    std::vector<uint32_t> subresources;
    if (mirror == nullptr || view.resource()->isBuffer() || isDepthFormat(mirror->format))
        return false;
    viewSubresources(view, subresources);
    // A volume's target view of part of its slices: a clear of the whole mip would reach the
    // slices outside the view, so the packed colour is copied over the view's slices alone.
    if (mirror->imageType == VK_IMAGE_TYPE_3D) {
        const uint32_t mip = view.desc().MostDetailedMip;
        const uint32_t depth = std::max(1u, mirror->extent.depth >> mip);
        const uint32_t first = std::min(view.desc().FirstArraySlice, depth);
        const uint32_t count =
            view.desc().ArraySize == 0 ? depth - first : std::min(view.desc().ArraySize, depth - first);
        if (first != 0 || count < depth)
            return clearVolumeSlices(*mirror, mip, first, count, texel);
    }
    VkClearColorValue value{};
    bool isSigned = false;
    if (integerFormat(view.desc().Format, &isSigned)) {
        for (int i = 0; i < 4; ++i) {
            if (isSigned)
                value.int32[i] = int32_t(color[i]);
            else
                value.uint32[i] = uint32_t(std::max(0.0f, color[i]));
        }
    } else {
        std::memcpy(value.float32, color, sizeof value.float32);
    }
    VulkanResource::HeldClear clear;
    clear.aspects = VK_IMAGE_ASPECT_COLOR_BIT;
    clear.format = view.desc().Format;
    clear.color = value;
    if (holdsClear(*mirror, subresources, clear)) {
        ++m_counters.clearsLeftOut;
        return true;
    }
    VkCommandBuffer commandBuffer = transfer();
    for (uint32_t subresource : subresources) {
        const VkImageSubresourceRange subrange = range(*mirror, subresource);
        vkCmdClearColorImage(commandBuffer, mirror->image, VK_IMAGE_LAYOUT_GENERAL, &value, 1, &subrange);
        written(*mirror, subresource);
        holdClear(*mirror, subresource, clear, {});
    }
    ++m_counters.transfersExecuted;
    return true;
}

// Whether every subresource holds the clear on the device already: each of its aspects cleared
// to the same value (a colour through a view of the same format), and nothing written since (a
// device write forgets the clear; bytes the CPU wrote or took leave the side other than the
// device's or the same).
bool VulkanExecutor::holdsClear(const VulkanResource& mirror, const std::vector<uint32_t>& subresources,
                                const VulkanResource::HeldClear& clear) {
    if (subresources.empty())
        return false;
    for (uint32_t subresource : subresources) {
        if (subresource >= mirror.heldClears.size() || subresource >= mirror.sides.size() ||
            (mirror.sides[subresource] != Side::Device && mirror.sides[subresource] != Side::Same))
            return false;
        const VulkanResource::HeldClear& held = mirror.heldClears[subresource];
        if ((held.aspects & clear.aspects) != clear.aspects)
            return false;
        if ((clear.aspects & VK_IMAGE_ASPECT_COLOR_BIT) &&
            (held.format != clear.format || std::memcmp(&held.color, &clear.color, sizeof clear.color) != 0))
            return false;
        if ((clear.aspects & VK_IMAGE_ASPECT_DEPTH_BIT) &&
            std::memcmp(&held.depth, &clear.depth, sizeof clear.depth) != 0)
            return false;
        if ((clear.aspects & VK_IMAGE_ASPECT_STENCIL_BIT) && held.stencil != clear.stencil)
            return false;
    }
    return true;
}

// After a clear of the subresource is recorded (and written): it holds `clear`, and of what it
// held before (`before`) the aspects the clear left alone.
void VulkanExecutor::holdClear(VulkanResource& mirror, uint32_t subresource, const VulkanResource::HeldClear& clear,
                               const VulkanResource::HeldClear& before) {
    if (mirror.heldClears.size() < mirror.sides.size())
        mirror.heldClears.resize(mirror.sides.size());
    if (subresource >= mirror.heldClears.size())
        return;
    VulkanResource::HeldClear& held = mirror.heldClears[subresource];
    held = before;
    held.aspects = (before.aspects & ~clear.aspects) | clear.aspects;
    if (clear.aspects & VK_IMAGE_ASPECT_COLOR_BIT) {
        held.format = clear.format;
        held.color = clear.color;
    }
    if (clear.aspects & VK_IMAGE_ASPECT_DEPTH_BIT)
        held.depth = clear.depth;
    if (clear.aspects & VK_IMAGE_ASPECT_STENCIL_BIT)
        held.stencil = clear.stencil;
}

bool VulkanExecutor::clearDepthStencilOnDevice(View& view, uint32_t flags, float depth, uint8_t stencil) {
    ExecutorLock guard(m_lock, &m_epoch);
    if (!runsInto(*view.resource(), nullptr))
        return false;
    VulkanResource* mirror = mirrorOf(view.resource());
    std::vector<uint32_t> subresources;
    if (mirror == nullptr || view.resource()->isBuffer() || !isDepthFormat(mirror->format))
        return false;
    viewSubresources(view, subresources);
    VkImageAspectFlags aspects = 0;
    if (flags & kClearDepth)
        aspects |= VK_IMAGE_ASPECT_DEPTH_BIT;
    if ((flags & kClearStencil) && hasStencil(mirror->format))
        aspects |= VK_IMAGE_ASPECT_STENCIL_BIT;
    if (aspects == 0)
        return true;
    // A clear of one aspect keeps the other: it must be on the device first.
    const bool partial = aspects != imageAspects(mirror->format);
    for (uint32_t subresource : subresources)
        if (partial && !upload(*mirror, subresource))
            return false;
    const VkClearDepthStencilValue value{std::clamp(depth, 0.0f, 1.0f), stencil};
    VulkanResource::HeldClear clear;
    clear.aspects = aspects;
    clear.depth = value.depth;
    clear.stencil = uint8_t(value.stencil);
    if (holdsClear(*mirror, subresources, clear)) {
        ++m_counters.clearsLeftOut;
        return true;
    }
    VkCommandBuffer commandBuffer = transfer();
    for (uint32_t subresource : subresources) {
        VkImageSubresourceRange subrange = range(*mirror, subresource);
        subrange.aspectMask = aspects;
        vkCmdClearDepthStencilImage(commandBuffer, mirror->image, VK_IMAGE_LAYOUT_GENERAL, &value, 1, &subrange);
        // A clear of one aspect keeps what the other held (uploaded above when it was the CPU's).
        const VulkanResource::HeldClear before =
            subresource < mirror->heldClears.size() ? mirror->heldClears[subresource] : VulkanResource::HeldClear{};
        written(*mirror, subresource);
        holdClear(*mirror, subresource, clear, partial ? before : VulkanResource::HeldClear{});
    }
    ++m_counters.transfersExecuted;
    return true;
}

bool VulkanExecutor::copyResourceOnDevice(Resource& destination, Resource& source) {
    ExecutorLock guard(m_lock, &m_epoch);
    if (!runsInto(destination, &source))
        return false;
    VulkanResource* to = mirrorOf(&destination);
    VulkanResource* from = mirrorOf(&source);
    if (to == nullptr || from == nullptr || to->streamed)
        return false;
    if (destination.isBuffer()) {
        BufferPlace place;
        if (!bufferPlace(*from, place))
            return false;
        VkCommandBuffer commandBuffer = transfer();
        const VkBufferCopy copy{place.offset, 0, source.byteSize(0)};
        vkCmdCopyBuffer(commandBuffer, place.buffer, to->buffer, 1, &copy);
        written(*to, 0);
        ++m_counters.transfersExecuted;
        return true;
    }
    if (to->samples != from->samples || to->mips != from->mips || to->layers != from->layers ||
        ((isDepthFormat(to->format) || isDepthFormat(from->format)) && to->format != from->format) ||
        isBlockCompressed(seamFormatOf(destination)) != isBlockCompressed(seamFormatOf(source)) ||
        to->extent.width != from->extent.width || to->extent.height != from->extent.height ||
        to->extent.depth != from->extent.depth)
        return false;
    // A staging texture's newest bytes on the device are copied out through the CPU (rare: its
    // bytes are the CPU's as a rule, and copies from those are made there).
    if (from->staged)
        return false;
    if (!uploadAll(*from))
        return false;
    if (to->staged) {
        std::vector<VkBufferImageCopy> regions, all;
        for (uint32_t i = 0; i < destination.subresourceCount(); ++i) {
            const uint32_t mip = i % to->mips;
            const VkExtent3D extent{std::max(1u, to->extent.width >> mip),
                                    std::max(1u, to->extent.height >> mip),
                                    std::max(1u, to->extent.depth >> mip)};
            if (!stagedRegions(*to, i, 0, 0, 0, {imageAspects(from->format), mip, i / to->mips, 1}, {0, 0, 0},
                               extent, regions))
                return false;
            all.insert(all.end(), regions.begin(), regions.end());
        }
        vkCmdCopyImageToBuffer(transfer(), from->image, VK_IMAGE_LAYOUT_GENERAL, to->buffer,
                               uint32_t(all.size()), all.data());
        for (uint32_t i = 0; i < destination.subresourceCount(); ++i)
            written(*to, i);
        ++m_counters.transfersExecuted;
        return true;
    }
    VkCommandBuffer commandBuffer = transfer();
    std::vector<VkImageCopy> copies;
    for (uint32_t mip = 0; mip < to->mips; ++mip) {
        VkImageCopy copy{};
        copy.srcSubresource = {imageAspects(from->format), mip, 0, from->layers};
        copy.dstSubresource = {imageAspects(to->format), mip, 0, to->layers};
        copy.extent = {std::max(1u, to->extent.width >> mip), std::max(1u, to->extent.height >> mip),
                       std::max(1u, to->extent.depth >> mip)};
        copies.push_back(copy);
    }
    vkCmdCopyImage(commandBuffer, from->image, VK_IMAGE_LAYOUT_GENERAL, to->image, VK_IMAGE_LAYOUT_GENERAL,
                   uint32_t(copies.size()), copies.data());
    const uint64_t depthWrites = to->depthWrites;
    for (uint32_t i = 0; i < destination.subresourceCount(); ++i)
        written(*to, i);
    copiedDepth(*to, *from, depthWrites);
    ++m_counters.transfersExecuted;
    return true;
}

bool VulkanExecutor::copyRegionOnDevice(Resource& destination, uint32_t destinationSubresource, uint32_t x,
                                        uint32_t y, uint32_t z, Resource& source, uint32_t sourceSubresource,
                                        const Box* box) {
    ExecutorLock guard(m_lock, &m_epoch);
    if (!runsInto(destination, &source))
        return false;
    VulkanResource* to = mirrorOf(&destination);
    VulkanResource* from = mirrorOf(&source);
    if (to == nullptr || from == nullptr || to->streamed)
        return false;
    if (destination.isBuffer()) {
        const uint64_t left = box ? box->left : 0;
        const uint64_t right = box ? box->right : source.byteSize(0);
        BufferPlace place;
        if (!bufferPlace(*from, place))
            return false;
        // Bytes of the destination the copy leaves alone must be on the device first.
        if (!(x == 0 && right - left == destination.byteSize(0)) && !upload(*to, 0))
            return false;
        VkCommandBuffer commandBuffer = transfer();
        const VkBufferCopy copy{place.offset + left, x, right - left};
        vkCmdCopyBuffer(commandBuffer, place.buffer, to->buffer, 1, &copy);
        written(*to, 0);
        ++m_counters.transfersExecuted;
        return true;
    }
    if (to->samples != from->samples ||
        ((isDepthFormat(to->format) || isDepthFormat(from->format)) && to->format != from->format))
        return false;
    const VkImageSubresourceRange fromRange = range(*from, sourceSubresource);
    const VkImageSubresourceRange toRange = range(*to, destinationSubresource);
    const uint32_t sourceMip = fromRange.baseMipLevel;
    const uint32_t destinationMip = toRange.baseMipLevel;
    const VkExtent3D sourceExtent{std::max(1u, from->extent.width >> sourceMip),
                                  std::max(1u, from->extent.height >> sourceMip),
                                  std::max(1u, from->extent.depth >> sourceMip)};
    const VkExtent3D destinationExtent{std::max(1u, to->extent.width >> destinationMip),
                                       std::max(1u, to->extent.height >> destinationMip),
                                       std::max(1u, to->extent.depth >> destinationMip)};
    const Box region = box ? *box : Box{0, 0, 0, sourceExtent.width, sourceExtent.height, sourceExtent.depth};
    VkImageCopy copy{};
    copy.srcSubresource = {fromRange.aspectMask, sourceMip, fromRange.baseArrayLayer, 1};
    copy.dstSubresource = {toRange.aspectMask, destinationMip, toRange.baseArrayLayer, 1};
    copy.srcOffset = {int32_t(region.left), int32_t(region.top), int32_t(from->imageType == VK_IMAGE_TYPE_3D ? region.front : 0)};
    copy.dstOffset = {int32_t(x), int32_t(y), int32_t(z)};
    copy.extent = {region.right - region.left, region.bottom - region.top,
                   from->imageType == VK_IMAGE_TYPE_3D ? region.back - region.front : 1};
    // A block-compressed copy ending inside a block at the mip's edge covers that block.
    if (isBlockCompressed(seamFormatOf(source))) {
        copy.extent.width = std::min(copy.extent.width, sourceExtent.width - uint32_t(copy.srcOffset.x));
        copy.extent.height = std::min(copy.extent.height, sourceExtent.height - uint32_t(copy.srcOffset.y));
    }
    const bool whole = x == 0 && y == 0 && z == 0 && copy.extent.width == destinationExtent.width &&
                       copy.extent.height == destinationExtent.height && copy.extent.depth == destinationExtent.depth;
    if (from->staged)
        return false;
    std::vector<VkBufferImageCopy> regions;
    if (to->staged && !stagedRegions(*to, destinationSubresource, x, y, z, copy.srcSubresource,
                                     copy.srcOffset, copy.extent, regions))
        return false;
    if (!upload(*from, sourceSubresource) || (!whole && !upload(*to, destinationSubresource)))
        return false;
    if (to->staged) {
        vkCmdCopyImageToBuffer(transfer(), from->image, VK_IMAGE_LAYOUT_GENERAL, to->buffer,
                               uint32_t(regions.size()), regions.data());
        written(*to, destinationSubresource);
        ++m_counters.transfersExecuted;
        return true;
    }
    VkCommandBuffer commandBuffer = transfer();
    vkCmdCopyImage(commandBuffer, from->image, VK_IMAGE_LAYOUT_GENERAL, to->image, VK_IMAGE_LAYOUT_GENERAL, 1, &copy);
    const uint64_t depthWrites = to->depthWrites;
    written(*to, destinationSubresource);
    // A whole copy between single-image depths is a copy of the whole depth.
    if (whole && to->mips == 1 && to->layers == 1 && from->mips == 1 && from->layers == 1 &&
        copy.srcOffset.x == 0 && copy.srcOffset.y == 0 && copy.extent.width == sourceExtent.width &&
        copy.extent.height == sourceExtent.height)
        copiedDepth(*to, *from, depthWrites);
    else
        to->depthCopiedFrom = 0;
    ++m_counters.transfersExecuted;
    return true;
}

// ---- Draws and dispatches ---------------------------------------------------------------------

// After a draw is recorded: the depth it writes has changed. Each such draw counts, not only the
// first on its targets (markBindingsWritten), so that readers of the depth, as it lies or through
// its colour copy, see what a later draw on the same targets wrote.
void VulkanExecutor::depthDrawn() {
    if (m_memo.depthWriter != nullptr)
        ++m_memo.depthWriter->depthWrites;
}

bool VulkanExecutor::programsHaveCode(const PipelineState& state, bool compute) {
    for (int stage = compute ? kComputeStage : 0; stage < (compute ? kComputeStage + 1 : kComputeStage); ++stage)
        if (state.shaders[stage] && state.shaders[stage]->image().code.empty())
            return false;
    return true;
}

// Everything the draw or dispatch reads is on the device before it runs.
bool VulkanExecutor::prepareBindings(const PipelineState& state, bool compute, uint32_t parts) {
    auto prepareView = [this](View* view) {
        if (view == nullptr)
            return true;
        VulkanResource* mirror = mirrorOf(view->resource());
        if (mirror == nullptr)
            return false;
        if (mirror->streamed)
            return true;
        return uploadAll(*mirror);
    };
    // A texture read through a view: its bytes on the device, and a depth texture's colour copy
    // up to date with its depth.
    auto prepareRead = [&](View* view, int stage, uint32_t slot) {
        if (!prepareView(view))
            return false;
        if (view == nullptr || view->resource()->isBuffer())
            return true;
        // prepareView found the mirror made.
        auto& mirror = *static_cast<VulkanResource*>(view->resource()->executorSide());
        if (!shadowMayLag(mirror))
            return true;
        if (readsColourCopy(mirror, state, stage, slot))
            return prepareShadow(mirror);
        readDepthAsItLies(mirror);
        return true;
    };
    auto prepareBuffer = [this](Buffer* buffer) {
        if (buffer == nullptr)
            return true;
        VulkanResource* mirror = mirrorOf(buffer);
        return mirror != nullptr && (mirror->streamed || upload(*mirror, 0));
    };
    const int first = compute ? kComputeStage : 0;
    const int last = compute ? kComputeStage + 1 : kComputeStage;
    for (int stage = first; stage < last; ++stage) {
        if (!state.shaders[stage])
            continue;
        for (int slot = 0; (parts & kPrepareConstants) && slot < kConstantBufferSlots; ++slot)
            if (!prepareBuffer(state.constantBuffers[stage][slot].get()))
                return false;
        for (uint32_t slot = 0; (parts & kPrepareResources) && slot < state.resourceSlotsUsed[stage];
             ++slot) {
            if (!prepareRead(state.resources[stage][slot].get(), stage, slot))
                return false;
        }
    }
    for (int slot = 0; (parts & kPrepareTargets) && slot < kUavSlots; ++slot)
        if (!prepareView(compute ? state.computeUavs[slot].get() : state.outputUavs[slot].get()))
            return false;
    if (compute)
        return true;
    for (int slot = 0; (parts & kPrepareInput) && slot < kVertexBufferSlots; ++slot)
        if (!prepareBuffer(state.vertexBuffers[slot].get()))
            return false;
    if ((parts & kPrepareInput) && !prepareBuffer(state.indexBuffer.get()))
        return false;
    if ((parts & kPrepareTargets) == 0)
        return true;
    for (int slot = 0; slot < kRenderTargetSlots; ++slot)
        if (!prepareView(state.renderTargets[slot].get()))
            return false;
    return prepareView(state.depthTarget.get());
}

// Whether a shader-resource view the draw's programs may read is of a depth texture: its colour
// copy (prepareShadow) follows the depth's writes, which a draw into it makes.
static bool readsDepthTexture(const PipelineState& state) {
    for (int stage = 0; stage < kComputeStage; ++stage)
        for (uint32_t slot = 0; state.shaders[stage] && slot < state.resourceSlotsUsed[stage]; ++slot)
            if (const View* view = state.resources[stage][slot].get();
                view != nullptr && !view->resource()->isBuffer() &&
                (view->resource()->bindFlags() & kBindDepthStencil) != 0)
                return true;
    return false;
}

// Whether a draw under the depth-stencil state may change the depth values of its depth target
// (no state object is the default: depth tested and written).
static bool writesDepth(const DepthStencilState* state) {
    if (state == nullptr)
        return true;
    const DepthStencilDesc& desc = state->GetDesc();
    return desc.DepthEnable != 0 && desc.DepthWriteMask != kDepthWriteZero;
}

// The colour targets whose every channel the draw's blend state masks off, bit i for slot i: the
// draw leaves their texels as they are.
uint32_t VulkanExecutor::maskedTargets(const PipelineState& state) {
    const BlendState* blend = state.blend.get();
    if (blend == nullptr)
        return 0;
    const BlendDesc& desc = blend->GetDesc();
    uint32_t masked = 0;
    for (int slot = 0; slot < kRenderTargetSlots; ++slot)
        if (state.renderTargets[slot] &&
            (desc.RenderTarget[desc.IndependentBlendEnable ? slot : 0].RenderTargetWriteMask & 0xF) == 0)
            masked |= 1u << slot;
    return masked;
}

void VulkanExecutor::markBindingsWritten(const PipelineState& state, bool compute) {
    std::vector<uint32_t> subresources;
    auto mark = [&](View* view) {
        if (view == nullptr)
            return;
        VulkanResource* mirror = static_cast<VulkanResource*>(view->resource()->executorSide());
        if (mirror == nullptr)
            return;
        if (view->resource()->isBuffer()) {
            written(*mirror, 0);
            return;
        }
        viewSubresources(*view, subresources);
        for (uint32_t subresource : subresources)
            written(*mirror, subresource);
    };
    for (int slot = 0; slot < kUavSlots; ++slot)
        mark(compute ? state.computeUavs[slot].get() : state.outputUavs[slot].get());
    if (compute)
        return;
    // A target the blend state masks off (a shadow face's colour companion, bound beside the depth
    // its casters draw) keeps its texels: it still holds the clear it held.
    const uint32_t masked = maskedTargets(state);
    for (int slot = 0; slot < kRenderTargetSlots; ++slot)
        if ((masked >> slot & 1u) == 0)
            mark(state.renderTargets[slot].get());
    View* depth = state.depthTarget.get();
    VulkanResource* depthMirror =
        depth != nullptr ? static_cast<VulkanResource*>(depth->resource()->executorSide()) : nullptr;
    const uint64_t depthWrites = depthMirror != nullptr ? depthMirror->depthWrites : 0;
    mark(depth);
    // A draw that tests depth or stencil without writing depth leaves the depth values, and so the
    // colour copy shader reads take of them, as they were: a pass that reads the depth it tests
    // against does not copy it again before each of its draws. (Stencil writes do not reach the
    // copy, which holds the depth alone.)
    if (depthMirror != nullptr && !writesDepth(state.depthStencil.get()))
        depthMirror->depthWrites = depthWrites;
}

void VulkanExecutor::streamOutTargets(const PipelineState& state) {
    ExecutorLock guard(m_lock, &m_epoch);
    for (int slot = 0; slot < kStreamOutSlots; ++slot) {
        Buffer* buffer = state.streamOut[slot].get();
        if (buffer == nullptr || state.streamOutOffsets[slot] == kStreamOutAppend)
            continue;
        if (auto* mirror = static_cast<VulkanResource*>(buffer->executorSide()))
            mirror->counterReset = state.streamOutOffsets[slot];
    }
}

void VulkanExecutor::draw(const PipelineState& state, Call call, const uint32_t* counts, int32_t baseVertex,
                          Buffer* arguments) {
    ExecutorLock guard(m_lock, nullptr);
    if (!runsInto(state, false)) {
        ++m_counters.drawsLeftOut;
        return;
    }
    if (!programsHaveCode(state, false)) {
        ++m_counters.drawsWithoutCode;
        return;
    }
    // A device that has run everything submitted is given what is recorded before the draw, so
    // that it works while the rest is recorded instead of waiting for the end of the frame: once a
    // frame the clears and copies before a draw that opens a render-pass instance, and the draws
    // recorded when there are kEarlyDraws of them (the device is asked every kEarlyCheck draws).
    ++m_drawsSinceSubmit;
    if (m_recording &&
        ((!m_rendering && !m_submittedEarly) ||
         (m_drawsSinceSubmit >= kEarlyDraws && m_drawsSinceSubmit % kEarlyCheck == 0)) &&
        deviceIdle()) {
        submit(false, true);
        m_submittedEarly = true;
        // What the last draw placed belongs to the command buffer just submitted.
        ++m_epoch;
    }
    drawGraphics(state, call, counts, baseVertex, arguments);
}

bool VulkanExecutor::deviceIdle() {
    const uint64_t last = m_nextSerial - 1;
    if (last <= m_completed)
        return true;
    for (Slot& slot : m_slots)
        if (slot.serial == last && vkGetFenceStatus(m_context->device(), slot.fence) == VK_SUCCESS) {
            m_completed = last;
            return true;
        }
    return false;
}

void VulkanExecutor::dispatch(const PipelineState& state, const uint32_t* counts) {
    ExecutorLock guard(m_lock, &m_epoch);
    if (!runsInto(state, true)) {
        ++m_counters.drawsLeftOut;
        return;
    }
    if (!programsHaveCode(state, true)) {
        ++m_counters.drawsWithoutCode;
        return;
    }
    dispatchCompute(state, counts);
}

void VulkanExecutor::dispatchCompute(const PipelineState& state, const uint32_t* counts) {
    BoundPipeline bound;
    std::string why;
    if (!prepareBindings(state, true, kPrepareAll) || !m_pipelines->computePipeline(state, bound, &why)) {
        ++m_counters.drawsSkipped;
        note("a dispatch was skipped: " + (why.empty() ? std::string("its resources are not on the device") : why));
        return;
    }
    VkCommandBuffer commandBuffer = transfer();
    ExecutorResolver resolver(*this, state);
    if (!bound.layout->push || !m_pipelines->pushDescriptors(commandBuffer, state, bound, resolver, &why)) {
        ++m_counters.drawsSkipped;
        note("a dispatch was skipped: " + (why.empty() ? std::string("its descriptors cannot be pushed") : why));
        return;
    }
    vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_COMPUTE, bound.pipeline);
    vkCmdDispatch(commandBuffer, counts[0], counts[1], counts[2]);
    markBindingsWritten(state, true);
    ++m_counters.drawsExecuted;
}

void VulkanExecutor::skipDraw(const std::string& why) {
    ++m_counters.drawsSkipped;
    if (!why.empty())
        note("a draw was skipped: " + why);
}

bool VulkanExecutor::drawWithNewViews(const PipelineState& state, Call call, const uint32_t* counts,
                                      int32_t baseVertex, uint32_t streamedMoves) {
    const bool indexed = call == Call::DrawIndexed || call == Call::DrawIndexedInstanced;
    if (!m_memo.valid || m_memo.identity != state.identity || m_memo.epoch != m_epoch || m_memo.depthSources ||
        m_memo.indexed != indexed || !m_rendering || !m_recording ||
        (call != Call::Draw && call != Call::DrawInstanced && !indexed))
        return false;
    // Every other group as the last draw left it (compared without a branch a group).
    const uint64_t* now = state.versions;
    const uint64_t* then = m_memo.versions;
    uint64_t moved = 0;
    for (PipelineState::Group group :
         {PipelineState::kPrograms, PipelineState::kInput, PipelineState::kRasterizer, PipelineState::kOutputMerger,
          PipelineState::kTargets, PipelineState::kComputeUavs, PipelineState::kStreamOut})
        moved |= now[group] ^ then[group];
    static_assert(PipelineState::kGroupCount == 11, "a group the comparison above leaves out");
    if (moved != 0)
        return false;
    // Vertex or index buffers bound anew (at another offset, say), or a bound one's bytes rewritten:
    // placed again for the pipeline the last draw bound.
    const bool newBuffers = m_memo.versions[PipelineState::kBuffers] != state.versions[PipelineState::kBuffers] ||
                            (streamedMoves & kStreamedInput) != 0;
    const bool newViews = m_memo.versions[PipelineState::kResources] != state.versions[PipelineState::kResources];
    // Constant buffers bound anew, or a bound one's bytes rewritten (placed anew when pushed).
    const bool newConstants = m_memo.versions[PipelineState::kConstants] != state.versions[PipelineState::kConstants];
    const uint64_t epoch = m_epoch;
    if (newConstants && !prepareBindings(state, false, kPrepareConstants)) {
        m_memo.valid = false;
        skipDraw("its constant buffers are not on the device");
        return true;
    }
    if (newViews && !prepareBindings(state, false, kPrepareResources)) {
        m_memo.valid = false;
        skipDraw("its resources are not on the device");
        return true;
    }
    if (newBuffers) {
        std::string why;
        if (!prepareBindings(state, false, kPrepareInput) ||
            !placeVertexInput(state, m_memo.bound, call, m_memo.input = VertexInput{}, why)) {
            m_memo.valid = false;
            skipDraw(why.empty() ? "its vertex input is not on the device" : why);
            return true;
        }
    }
    // Bringing a view's bytes to the device may have ended the render-pass instance.
    if (!m_rendering || m_epoch != epoch)
        return false;
    VkCommandBuffer commandBuffer = m_slots[m_current].commands;
    uint32_t classes = newViews ? slotClassBit(SlotClass::Resource) : 0;
    if (m_memo.versions[PipelineState::kSamplers] != state.versions[PipelineState::kSamplers])
        classes |= slotClassBit(SlotClass::Sampler);
    if (newConstants || (streamedMoves & kStreamedConstants) != 0)
        classes |= slotClassBit(SlotClass::ConstantBuffer);
    ExecutorResolver resolver(*this, state);
    std::string why;
    if (!m_pipelines->pushDescriptors(commandBuffer, state, m_memo.bound, resolver, &why, &m_recorded, classes)) {
        m_memo.valid = false;
        skipDraw(why.empty() ? "its descriptors cannot be pushed" : why);
        return true;
    }
    if (newBuffers)
        bindVertexInput(commandBuffer, m_memo.input);
    recordDrawCommand(commandBuffer, state, call, counts, baseVertex, BufferPlace{}, nullptr, nullptr);
    depthDrawn();
    ++m_counters.drawsExecuted;
    m_memo.versions[PipelineState::kResources] = state.versions[PipelineState::kResources];
    m_memo.versions[PipelineState::kSamplers] = state.versions[PipelineState::kSamplers];
    m_memo.versions[PipelineState::kConstants] = state.versions[PipelineState::kConstants];
    m_memo.versions[PipelineState::kBuffers] = state.versions[PipelineState::kBuffers];
    if (newViews)
        m_memo.depthSources = readsDepthTexture(state);
    return true;
}

void VulkanExecutor::drawGraphics(const PipelineState& state, Call call, const uint32_t* counts, int32_t baseVertex,
                                  Buffer* arguments) {
    // What streamed buffers' new bytes moved since the last draw, taken by this one.
    const uint32_t streamedMoves = std::exchange(m_streamedMoves, 0u);
    if (arguments == nullptr && drawWithNewViews(state, call, counts, baseVertex, streamedMoves))
        return;
    // Stream output: the geometry program's declaration, when a buffer is bound to take it. Without
    // one the outputs go nowhere, and only the rasterized stream (if any) is drawn.
    const StreamOutput* output = state.shaders[3] ? state.shaders[3]->streamOutput() : nullptr;
    bool streaming = false;
    for (int slot = 0; output != nullptr && slot < kStreamOutSlots; ++slot)
        streaming = streaming || bool(state.streamOut[slot]);
    if (output != nullptr && !streaming && output->rasterizedStream != 0) {
        // Nothing is written and nothing rasterized: the draw has no effect to execute.
        skipDraw("");
        return;
    }
    std::string why;
    // What the last draw made of the groups of state this one binds the same (DrawMemo): only
    // its context's calls ran in between, so what those groups resolved to still holds.
    const uint64_t epoch = m_epoch;
    const bool memoUsable =
        m_memo.valid && m_memo.identity == state.identity && m_memo.epoch == epoch && !streaming &&
        arguments == nullptr && call != Call::DrawAuto &&
        m_memo.indexed == (call == Call::DrawIndexed || call == Call::DrawIndexedInstanced);
    m_memo.valid = false;
    const auto same = [&](std::initializer_list<PipelineState::Group> groups) {
        if (!memoUsable)
            return false;
        for (PipelineState::Group group : groups)
            if (m_memo.versions[group] != state.versions[group] ||
                (group == PipelineState::kConstants && (streamedMoves & kStreamedConstants) != 0) ||
                (group == PipelineState::kBuffers && (streamedMoves & kStreamedInput) != 0))
                return false;
        return true;
    };
    // A target the blend state masks off is not attached (attachTargets): the targets are the same
    // only with the same ones masked.
    const uint32_t masked = maskedTargets(state);
    const bool sameTargets = same({PipelineState::kTargets}) && masked == m_memo.maskedTargets;
    const bool samePipeline = sameTargets && same({PipelineState::kPrograms, PipelineState::kInput,
                                                   PipelineState::kRasterizer, PipelineState::kOutputMerger});
    const bool sameInput = samePipeline && same({PipelineState::kBuffers});
    uint32_t parts = 0;
    if (!same({PipelineState::kPrograms, PipelineState::kConstants}))
        parts |= kPrepareConstants;
    if (!same({PipelineState::kPrograms, PipelineState::kResources}) || m_memo.depthSources)
        parts |= kPrepareResources;
    if (!sameTargets)
        parts |= kPrepareTargets;
    if (!sameInput)
        parts |= kPrepareInput;
    if (!prepareBindings(state, false, parts)) {
        skipDraw("its resources are not on the device");
        return;
    }
    VulkanResource* autoSource = nullptr;
    if (call == Call::DrawAuto && !autoDrawSource(state, autoSource, why)) {
        skipDraw(why);
        return;
    }
    StreamOutDeclaration declaration;
    StreamOutputs outputs{};
    if (streaming && !prepareStreamOut(state, *output, declaration, outputs, why)) {
        skipDraw(why);
        return;
    }
    BufferPlace argumentPlace;
    if (arguments != nullptr) {
        VulkanResource* mirror = mirrorOf(arguments);
        if (mirror == nullptr || !bufferPlace(*mirror, argumentPlace)) {
            skipDraw("its argument buffer is not on the device");
            return;
        }
    }
    DrawTargets& targets = m_memo.targets;
    if (!sameTargets && !attachTargets(state, targets = DrawTargets{}, why)) {
        skipDraw(why);
        return;
    }
    m_memo.maskedTargets = masked;
    BoundPipeline& bound = m_memo.bound;
    if (!samePipeline && !m_pipelines->graphicsPipeline(state, targets.formats, bound, &why,
                                                        streaming ? &declaration : nullptr)) {
        skipDraw(why.empty() ? "no pipeline for its state" : why);
        return;
    }
    if (!bound.layout->push) {
        skipDraw("its descriptors do not fit a push-descriptor set");
        return;
    }
    VertexInput& input = m_memo.input;
    if (!sameInput && !placeVertexInput(state, bound, call, input = VertexInput{}, why)) {
        skipDraw(why);
        return;
    }
    VkCommandBuffer commandBuffer = beginRendering(targets);
    if (bound.pipeline != m_boundPipeline) {
        vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, bound.pipeline);
        m_boundPipeline = bound.pipeline;
        // Whether strides are dynamic depends on the pipeline: every buffer is bound again.
        forgetBoundBuffers();
    }
    // The dynamic state the last draw recorded holds while the command buffer and its render-pass
    // instance are the same (a resource made for this draw may have ended the instance).
    if (!(samePipeline && m_epoch == epoch) &&
        !m_pipelines->recordDynamicState(commandBuffer, state, bound, state.blendFactor, targets.extent,
                                         &m_recorded)) {
        // Direct3D draws nothing through an empty viewport.
        skipDraw("");
        return;
    }
    // Only the slot classes whose bindings changed can push anything.
    uint32_t classes = kAllSlotClasses;
    if (memoUsable && same({PipelineState::kPrograms})) {
        classes = 0;
        if (!same({PipelineState::kConstants}))
            classes |= slotClassBit(SlotClass::ConstantBuffer);
        // A depth texture's view follows the samplers it is read through (readsColourCopy).
        if (!same({PipelineState::kResources}) || m_memo.depthSources)
            classes |= slotClassBit(SlotClass::Resource);
        if (!same({PipelineState::kSamplers}))
            classes |= slotClassBit(SlotClass::Sampler);
        if (!sameTargets)
            classes |= slotClassBit(SlotClass::Uav);
    }
    ExecutorResolver resolver(*this, state);
    if (!m_pipelines->pushDescriptors(commandBuffer, state, bound, resolver, &why, &m_recorded, classes)) {
        skipDraw(why.empty() ? "its descriptors cannot be pushed" : why);
        return;
    }
    for (size_t stage = 0; stage < m_heldStorageImages.size(); ++stage)
        m_heldStorageImages[stage] = std::max(m_heldStorageImages[stage], bound.layout->storageImages[stage]);
    bindVertexInput(commandBuffer, input);
    recordDrawCommand(commandBuffer, state, call, counts, baseVertex, argumentPlace, autoSource,
                      streaming ? &outputs : nullptr);
    // Targets the last draw marked written are still so: nothing outside draws ran since.
    if (!sameTargets)
        markBindingsWritten(state, false);
    m_memo.depthWriter = depthWritten(state);
    depthDrawn();
    ++m_counters.drawsExecuted;
    if (streaming || arguments != nullptr || call == Call::DrawAuto || !m_renderFrames.empty())
        return;
    m_memo.valid = true;
    m_memo.identity = state.identity;
    std::copy(std::begin(state.versions), std::end(state.versions), std::begin(m_memo.versions));
    m_memo.epoch = m_epoch;
    m_memo.indexed = call == Call::DrawIndexed || call == Call::DrawIndexedInstanced;
    if (parts & kPrepareResources)
        m_memo.depthSources = readsDepthTexture(state);
}

// DrawAuto's vertex buffer 0 as the device holds it: false, with `why` empty, when no stream
// output has written it yet (it holds no vertices to draw).
bool VulkanExecutor::autoDrawSource(const PipelineState& state, VulkanResource*& source, std::string& why) {
    const VulkanContext& device = *m_context;
    source = mirrorOf(state.vertexBuffers[0].get());
    if (!device.features().transformFeedbackDraw || device.cmdDrawIndirectByteCount == nullptr) {
        why = "DrawAuto needs transform feedback draws, which the device does not offer";
        return false;
    }
    if (source == nullptr || source->streamed || source->counterAt == 0 || state.strides[0] == 0) {
        why = "DrawAuto's vertex buffer 0 is no stream-output buffer on the device";
        return false;
    }
    return source->counterSet;
}

// The declaration the pipeline's transform feedback takes, and the buffers that receive it, each
// with the byte position its stream output starts at.
bool VulkanExecutor::prepareStreamOut(const PipelineState& state, const StreamOutput& output,
                                      StreamOutDeclaration& declaration, StreamOutputs& outputs, std::string& why) {
    const VulkanContext& device = *m_context;
    if (device.cmdBeginTransformFeedback == nullptr || device.cmdBindTransformFeedbackBuffers == nullptr ||
        device.cmdEndTransformFeedback == nullptr) {
        why = "stream output needs transform feedback, which the device does not offer";
        return false;
    }
    for (const StreamOutEntry& e : output.entries) {
        StreamOutElement element;
        element.semantic = e.semanticName;
        element.semanticIndex = e.semanticIndex;
        element.startComponent = e.startComponent;
        element.componentCount = e.componentCount;
        element.outputSlot = e.outputSlot;
        element.stream = e.stream;
        declaration.elements.push_back(std::move(element));
        if (!state.streamOut[e.outputSlot]) {
            // Direct3D drops what goes to a slot without a buffer; transform feedback cannot.
            why = "stream-output slot " + std::to_string(e.outputSlot) + " is declared but has no buffer";
            return false;
        }
    }
    std::copy(std::begin(output.strides), std::end(output.strides), std::begin(declaration.strides));
    declaration.rasterized = output.rasterizedStream == 0;
    for (int slot = 0; slot < kStreamOutSlots; ++slot) {
        if (!state.streamOut[slot])
            continue;
        VulkanResource* mirror = mirrorOf(state.streamOut[slot].get());
        if (mirror == nullptr || mirror->streamed || mirror->counterAt == 0 || !upload(*mirror, 0)) {
            why = "stream-output buffer " + std::to_string(slot) + " cannot take stream output on the device";
            return false;
        }
        outputs[size_t(slot)] = mirror;
    }
    // Where each buffer's stream output starts: the offset SOSetTargets gave (within the
    // buffer, on a 4-byte boundary), else on from what it holds (from 0 the first time).
    for (VulkanResource* mirror : outputs) {
        if (mirror == nullptr || (mirror->counterSet && mirror->counterReset == kStreamOutAppend))
            continue;
        const VkDeviceSize asked = mirror->counterReset == kStreamOutAppend ? 0u : mirror->counterReset;
        const uint32_t start = uint32_t(std::min(asked, mirror->counterAt)) & ~3u;
        vkCmdFillBuffer(transfer(), mirror->buffer, mirror->counterAt, 4, start);
        mirror->counterSet = true;
        mirror->counterReset = kStreamOutAppend;
    }
    return true;
}

// The draw's targets: views, formats and the area every one of them covers.
bool VulkanExecutor::attachTargets(const PipelineState& state, DrawTargets& targets, std::string& why) {
    auto attach = [&](View* view, VkImageView& out, VkFormat& format) {
        VulkanResource* mirror = mirrorOf(view->resource());
        if (mirror == nullptr || view->resource()->isBuffer())
            return false;
        out = imageView(*mirror, view->desc(), 1, true);
        if (out == VK_NULL_HANDLE)
            return false;
        format = isDepthFormat(mirror->format) ? mirror->format : vulkanViewFormat(view->desc().Format, mirror->format).format;
        const uint32_t mip = view->desc().MostDetailedMip;
        targets.extent.width = std::min(targets.extent.width, std::max(1u, mirror->extent.width >> mip));
        targets.extent.height = std::min(targets.extent.height, std::max(1u, mirror->extent.height >> mip));
        const bool array = targetViewIsArray(view->desc(), isDepthFormat(mirror->format));
        targets.layers = std::min(targets.layers, mirror->imageType == VK_IMAGE_TYPE_3D
                                                      ? volumeTargetSlices(*mirror, view->desc())
                                                  : array ? std::max(1u, view->desc().ArraySize)
                                                          : 1u);
        targets.formats.samples = mirror->samples;
        return true;
    };
    // A target whose every channel the blend state masks off is left unattached: the draw writes
    // nothing there, and the software device does per-pixel work for each attached target. Its
    // slot's format is then undefined, as the pipeline's is.
    const uint32_t masked = maskedTargets(state);
    for (int slot = 0; slot < kRenderTargetSlots; ++slot) {
        View* view = (masked >> slot & 1u) != 0 ? nullptr : state.renderTargets[slot].get();
        VkRenderingAttachmentInfo& color = targets.colors[slot];
        color.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
        color.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
        color.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        color.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        if (view != nullptr) {
            if (!attach(view, color.imageView, targets.formats.color[slot])) {
                why = "a render target cannot be attached";
                return false;
            }
            targets.formats.colorCount = uint32_t(slot) + 1;
        }
        targets.views[slot] = color.imageView;
    }
    if (View* view = state.depthTarget.get()) {
        VkImageView depthView = VK_NULL_HANDLE;
        VkFormat format = VK_FORMAT_UNDEFINED;
        if (!attach(view, depthView, format)) {
            why = "the depth target cannot be attached";
            return false;
        }
        targets.formats.depth = format;
        targets.formats.stencil = hasStencil(format) ? format : VK_FORMAT_UNDEFINED;
        VkRenderingAttachmentInfo& depth = targets.depth;
        depth.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
        depth.imageView = depthView;
        depth.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
        depth.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        depth.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        targets.stencil = depth;
        targets.views[kRenderTargetSlots] = depthView;
    }
    if (targets.extent.width == UINT32_MAX) {
        // No target (output views or stream output only): the viewport's area.
        targets.extent = {1, 1};
        if (state.viewportCount > 0)
            targets.extent = {uint32_t(std::max(1.0f, state.viewports[0].TopLeftX + state.viewports[0].Width)),
                              uint32_t(std::max(1.0f, state.viewports[0].TopLeftY + state.viewports[0].Height))};
        targets.layers = 1;
    }
    return true;
}

// Where the draw's vertex and index data are on the device.
bool VulkanExecutor::placeVertexInput(const PipelineState& state, const BoundPipeline& bound, Call call,
                                      VertexInput& input, std::string& why) {
    for (uint32_t slot = 0; slot < uint32_t(kVertexBufferSlots); ++slot) {
        if ((bound.vertexSlots & (1u << slot)) == 0)
            continue;
        Buffer* buffer = state.vertexBuffers[slot].get();
        if (buffer == nullptr) {
            // An empty slot reads zeros, as Direct3D's input assembler does.
            input.vertices[input.vertexCount++] = {slot, BufferPlace{m_zeroVertices, 0}, 0};
            continue;
        }
        VulkanResource* mirror = mirrorOf(buffer);
        BufferPlace place;
        if (mirror == nullptr || !bufferPlace(*mirror, place)) {
            why = "vertex buffer " + std::to_string(slot) + " is not on the device";
            return false;
        }
        place.offset += state.offsets[slot];
        input.vertices[input.vertexCount++] = {slot, place, state.strides[slot]};
    }
    input.indexed = call == Call::DrawIndexed || call == Call::DrawIndexedInstanced;
    if (input.indexed) {
        bool valid = false;
        input.indexType = vulkan::indexType(state.indexFormat, &valid);
        VulkanResource* mirror = mirrorOf(state.indexBuffer.get());
        if (!valid || mirror == nullptr || !bufferPlace(*mirror, input.indices)) {
            why = "its index buffer is not on the device";
            return false;
        }
        input.indices.offset += state.indexOffset;
    }
    return true;
}

// The render-pass instance of the targets: kept open while draws render to the same views.
VkCommandBuffer VulkanExecutor::beginRendering(const DrawTargets& targets) {
    VkCommandBuffer commandBuffer = commands();
    if (m_rendering && m_renderViews == targets.views)
        return commandBuffer;
    endRendering();
    barrier();
    VkRenderingInfo rendering{};
    rendering.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
    rendering.renderArea = {{0, 0}, targets.extent};
    rendering.layerCount = std::max(1u, targets.layers);
    rendering.colorAttachmentCount = targets.formats.colorCount;
    rendering.pColorAttachments = targets.colors;
    rendering.pDepthAttachment = targets.formats.depth != VK_FORMAT_UNDEFINED ? &targets.depth : nullptr;
    rendering.pStencilAttachment = targets.formats.stencil != VK_FORMAT_UNDEFINED ? &targets.stencil : nullptr;
    vkCmdBeginRendering(commandBuffer, &rendering);
    m_rendering = true;
    m_renderViews = targets.views;
    forgetRecordedState();
    // Storage images an earlier pipeline pushed stay in the driver's state, which may hand them
    // to every later draw: one that is now a target would make each draw wait (clearStorageImages).
    if (m_heldStorageImages != GraphicsStageCounts{}) {
        if (m_pipelines->clearStorageImages(commandBuffer, m_heldStorageImages))
            ++m_counters.storageImageClears;
        m_heldStorageImages = {};
    }
    return commandBuffer;
}

// Binds the vertex and index buffers the command buffer does not hold bound already.
void VulkanExecutor::bindVertexInput(VkCommandBuffer commandBuffer, const VertexInput& input) {
    for (uint32_t i = 0; i < input.vertexCount; ++i) {
        const auto& [slot, place, stride] = input.vertices[i];
        BoundBuffer& held = m_boundVertices[slot];
        if (held.buffer == place.buffer && held.offset == place.offset && held.strideOrType == stride)
            continue;
        vkCmdBindVertexBuffers2(commandBuffer, slot, 1, &place.buffer, &place.offset, nullptr, &stride);
        held = {place.buffer, place.offset, stride};
    }
    if (input.indexed &&
        (m_boundIndices.buffer != input.indices.buffer || m_boundIndices.offset != input.indices.offset ||
         m_boundIndices.strideOrType != uint64_t(input.indexType))) {
        vkCmdBindIndexBuffer(commandBuffer, input.indices.buffer, input.indices.offset, input.indexType);
        m_boundIndices = {input.indices.buffer, input.indices.offset, uint64_t(input.indexType)};
    }
}

// The draw command itself, inside transform feedback into `outputs` when it streams out.
void VulkanExecutor::recordDrawCommand(VkCommandBuffer commandBuffer, const PipelineState& state, Call call,
                                       const uint32_t* counts, int32_t baseVertex, const BufferPlace& arguments,
                                       const VulkanResource* autoSource, const StreamOutputs* outputs) {
    const VulkanContext& device = *m_context;
    VkBuffer counters[kStreamOutSlots] = {};
    VkDeviceSize counterOffsets[kStreamOutSlots] = {};
    if (outputs != nullptr) {
        for (int slot = 0; slot < kStreamOutSlots; ++slot) {
            const VulkanResource* mirror = (*outputs)[size_t(slot)];
            if (mirror == nullptr)
                continue;
            const VkDeviceSize start = 0;
            device.cmdBindTransformFeedbackBuffers(commandBuffer, uint32_t(slot), 1, &mirror->buffer, &start,
                                                   &mirror->counterAt);
            counters[slot] = mirror->buffer;
            counterOffsets[slot] = mirror->counterAt;
        }
        device.cmdBeginTransformFeedback(commandBuffer, 0, kStreamOutSlots, counters, counterOffsets);
    }
    switch (call) {
    case Call::DrawAuto:
        // As many vertices as stream output wrote past the offset vertex buffer 0 is read from.
        device.cmdDrawIndirectByteCount(commandBuffer, 1, 0, autoSource->buffer, autoSource->counterAt,
                                        state.offsets[0], state.strides[0]);
        break;
    case Call::Draw:
        vkCmdDraw(commandBuffer, counts[0], 1, counts[2], 0);
        break;
    case Call::DrawInstanced:
        vkCmdDraw(commandBuffer, counts[0], counts[1], counts[2], counts[3]);
        break;
    case Call::DrawIndexed:
        vkCmdDrawIndexed(commandBuffer, counts[0], 1, counts[2], baseVertex, 0);
        break;
    case Call::DrawIndexedInstanced:
        vkCmdDrawIndexed(commandBuffer, counts[0], counts[1], counts[2], baseVertex, counts[3]);
        break;
    case Call::DrawInstancedIndirect:
        vkCmdDrawIndirect(commandBuffer, arguments.buffer, arguments.offset + counts[0], 1, 16);
        break;
    default:
        break;
    }
    if (outputs != nullptr) {
        device.cmdEndTransformFeedback(commandBuffer, 0, kStreamOutSlots, counters, counterOffsets);
        // What comes next may read the buffers or their positions (DrawAuto, copies): it starts
        // after a barrier.
        endRendering();
        m_needBarrier = true;
        for (VulkanResource* mirror : *outputs)
            if (mirror != nullptr)
                written(*mirror, 0);
    }
}

// ---- Queries ----------------------------------------------------------------------------------

void VulkanExecutor::beginQuery(Query& query) {
    if (query.GetDesc().Query == kQueryOcclusion)
        beginOcclusion(query, query.progress().deviceSlots);
}

void VulkanExecutor::endQuery(Query& query) {
    const uint32_t type = query.GetDesc().Query;
    Query::Progress& progress = query.progress();
    if (type == kQueryEvent || type == kQueryTimestamp || type == kQueryTimestampDisjoint)
        endOnDevice(type, progress);
    if (type == kQueryOcclusion && !progress.deviceSlots.empty())
        endOcclusion(query, &progress);
    if (m_timeline)
        m_timeline->end(query);
}

Result VulkanExecutor::queryData(Query& query, void* data, uint32_t size, bool flush) {
    const uint32_t type = query.GetDesc().Query;
    const Query::Progress& progress = query.progress();
    if (progress.sequence != 0 && (type == kQueryEvent || type == kQueryTimestamp || type == kQueryTimestampDisjoint)) {
        uint64_t ticks = 0;
        const Result reached = deviceQueryData(type, progress, &ticks, flush);
        if (reached != kOk)
            return reached;
        if (type == kQueryTimestamp && data && size >= 8)
            std::memcpy(data, &ticks, 8);
        else if (type == kQueryTimestampDisjoint && data && size >= sizeof(TimestampDisjointData)) {
            const TimestampDisjointData result{m_timeline ? m_timeline->frequency() : timestampFrequency(), 0};
            std::memcpy(data, &result, sizeof result);
        } else if (type == kQueryEvent && data && size >= 4) {
            const int32_t done = 1;
            std::memcpy(data, &done, 4);
        }
        return kOk;
    }
    // An occlusion query the device ran answers the samples it counted (kFalse until the work is
    // done, as for an event).
    if (progress.sequence != 0 && type == kQueryOcclusion && !progress.deviceSlots.empty()) {
        uint64_t samples = 0;
        const Result reached = occlusionData(progress, &samples, flush);
        if (reached == kOk && data && size >= 8)
            std::memcpy(data, &samples, 8);
        return reached;
    }
    return m_timeline ? m_timeline->data(query, data, size) : kFalse;
}

void VulkanExecutor::endOnDevice(uint32_t type, Query::Progress& progress) {
    ExecutorLock guard(m_lock, &m_epoch);
    progress.deviceSlot = UINT32_MAX;
    if (type == kQueryTimestamp && m_timestamps != VK_NULL_HANDLE) {
        progress.deviceSlot = m_nextTimestamp;
        m_nextTimestamp = (m_nextTimestamp + 1) % kTimestampSlots;
        vkResetQueryPool(m_context->device(), m_timestamps, progress.deviceSlot, 1);
        vkCmdWriteTimestamp(commands(), VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, m_timestamps,
                            progress.deviceSlot);
    }
    progress.deviceSerial = m_recording ? m_nextSerial : m_nextSerial - 1;
    progress.deviceFlush = flushOfEnd();
}

// The flush count a query ended now is reached after: the next flush when work is recorded (or
// submitted early) since the last one, else the last.
uint64_t VulkanExecutor::flushOfEnd() const {
    return m_unflushed ? m_flushes : m_flushes - 1;
}

Result VulkanExecutor::deviceQueryData(uint32_t type, const Query::Progress& progress, uint64_t* ticks,
                                       bool flushFirst) {
    ExecutorLock guard(m_lock, &m_epoch);
    // A query is reached by the calls made alone: one ended since the last flush is not, whatever
    // the executor handed the device early, until a flush.
    if (progress.deviceFlush == m_flushes) {
        if (!flushFirst)
            return kFalse;
        submit(false);
    }
    const uint64_t serial = progress.deviceSerial;
    const uint32_t slot = progress.deviceSlot;
    // Only a read that flushes waits for the work before the end; one that does not flush never
    // waits: it looks at the fences and answers kFalse while that work runs (a timer read once a
    // frame, a fence polled, must not stall the frame on the device).
    if (flushFirst && serial > m_completed)
        for (Slot& candidate : m_slots)
            if (candidate.serial == serial)
                waitSlot(candidate);
    collect();
    if (serial > m_completed)
        return kFalse;
    if (type == kQueryTimestamp && slot != UINT32_MAX && ticks != nullptr) {
        uint64_t value = 0;
        if (vkGetQueryPoolResults(m_context->device(), m_timestamps, slot, 1, sizeof value, &value, sizeof value,
                                  VK_QUERY_RESULT_64_BIT) != VK_SUCCESS)
            return kFalse;
        *ticks = value;
    }
    return kOk;
}

void VulkanExecutor::openOcclusion(RunningOcclusion& running) {
    // A new command buffer opens every running query itself.
    VkCommandBuffer commandBuffer = commands();
    if (running.open)
        return;
    // Outside any render-pass instance, so the query may span several.
    endRendering();
    const uint32_t slot = m_nextOcclusion;
    m_nextOcclusion = (m_nextOcclusion + 1) % kOcclusionSlots;
    vkResetQueryPool(m_context->device(), m_occlusion, slot, 1);
    // Direct3D counts samples exactly.
    const VkQueryControlFlags flags = m_context->features().occlusionQueryPrecise ? VK_QUERY_CONTROL_PRECISE_BIT : 0;
    vkCmdBeginQuery(commandBuffer, m_occlusion, slot, flags);
    running.slots->push_back(slot);
    running.open = true;
}

void VulkanExecutor::closeOcclusions() {
    for (RunningOcclusion& running : m_runningOcclusions)
        if (running.open) {
            endRendering();
            vkCmdEndQuery(m_slots[m_current].commands, m_occlusion, running.slots->back());
            running.open = false;
        }
}

bool VulkanExecutor::beginOcclusion(Query& query, std::vector<uint32_t>& slots) {
    ExecutorLock guard(m_lock, &m_epoch);
    // A begin of a running query begins it anew.
    endOcclusion(query, nullptr);
    slots.clear();
    if (m_occlusion == VK_NULL_HANDLE || !active())
        return false;
    commands();
    m_runningOcclusions.push_back({Ref<Query>(&query), &slots, false});
    openOcclusion(m_runningOcclusions.back());
    return true;
}

void VulkanExecutor::endOcclusion(Query& query, Query::Progress* progress) {
    ExecutorLock guard(m_lock, &m_epoch);
    for (auto it = m_runningOcclusions.begin(); it != m_runningOcclusions.end(); ++it) {
        if (it->query.get() != &query)
            continue;
        if (it->open) {
            endRendering();
            vkCmdEndQuery(m_slots[m_current].commands, m_occlusion, it->slots->back());
        }
        m_runningOcclusions.erase(it);
        break;
    }
    if (progress != nullptr) {
        progress->deviceSerial = m_recording ? m_nextSerial : m_nextSerial - 1;
        progress->deviceFlush = flushOfEnd();
    }
}

Result VulkanExecutor::occlusionData(const Query::Progress& progress, uint64_t* samples, bool flushFirst) {
    ExecutorLock guard(m_lock, &m_epoch);
    const Result reached = deviceQueryData(kQueryOcclusion, progress, nullptr, flushFirst);
    if (reached != kOk)
        return reached;
    uint64_t total = 0;
    for (uint32_t slot : progress.deviceSlots) {
        uint64_t value = 0;
        if (vkGetQueryPoolResults(m_context->device(), m_occlusion, slot, 1, sizeof value, &value, sizeof value,
                                  VK_QUERY_RESULT_64_BIT) != VK_SUCCESS)
            return kFalse;
        total += value;
    }
    if (samples != nullptr)
        *samples = total;
    return kOk;
}

uint64_t VulkanExecutor::timestampFrequency() {
    const float period = m_context->properties().limits.timestampPeriod;
    return period > 0 ? uint64_t(1e9 / double(period) + 0.5) : 1000000000ull;
}

} // namespace platform::gpu::vulkan
