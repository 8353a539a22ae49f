// The Vulkan instance, physical device, logical device and queue the Vulkan executor runs on, with
// the debug-utils messenger that hands the validation layer's messages to a callback.
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform::gpu::vulkan {

// Optional device features the executor turns on when the device has them.
struct VulkanFeatures {
    bool pushDescriptor = false;
    bool transformFeedback = false;
    // Transform feedback's counters drive draws (vkCmdDrawIndirectByteCountEXT).
    bool transformFeedbackDraw = false;
    bool customBorderColor = false;
    bool depthClipControl = false;
    bool depthClipEnable = false;
    bool extendedDynamicState = false;
    bool extendedDynamicState2 = false;
    bool extendedDynamicState3 = false;
    bool vertexInputDynamicState = false;
    // VK_EXT_robustness2's null descriptors: a slot with nothing bound reads zeros.
    bool nullDescriptor = false;
    bool geometryShader = false;
    bool tessellationShader = false;
    bool samplerAnisotropy = false;
    bool independentBlend = false;
    bool fillModeNonSolid = false;
    bool textureCompressionBC = false;
    bool multiViewport = false;
    bool depthClamp = false;
    bool depthBiasClamp = false;
    bool fragmentStoresAndAtomics = false;
    bool vertexPipelineStoresAndAtomics = false;
    bool occlusionQueryPrecise = false;
    // The instance has SDL's surface extensions (a desktop window existed) and the device
    // VK_KHR_swapchain: the swap chain can present to a window's surface.
    bool surface = false;
    bool swapchain = false;
};

class VulkanContext {
public:
    using MessageSink = std::function<void(const std::string&)>;

    // An instance (with the Khronos validation layer when `validation`, its messages passed to
    // `sink`) and a device of Vulkan 1.3 with dynamic rendering and one graphics-and-compute queue.
    // A real GPU is preferred to a software one. Null with `why` saying what failed.
    static std::unique_ptr<VulkanContext> create(bool validation, MessageSink sink, std::string* why);
    ~VulkanContext();
    VulkanContext(const VulkanContext&) = delete;
    VulkanContext& operator=(const VulkanContext&) = delete;

    VkInstance instance() const { return m_instance; }
    VkPhysicalDevice physicalDevice() const { return m_physical; }
    VkDevice device() const { return m_device; }
    VkQueue queue() const { return m_queue; }
    // Held around every use of the queue (submissions, presents, waits for the device to go idle):
    // the window's presents run on a thread of their own beside the executor's submissions.
    std::mutex& queueLock() { return m_queueLock; }
    uint32_t queueFamily() const { return m_queueFamily; }
    const VkPhysicalDeviceProperties& properties() const { return m_properties; }
    const VkPhysicalDeviceMemoryProperties& memory() const { return m_memory; }
    const VulkanFeatures& features() const { return m_features; }
    bool validation() const { return m_validation; }
    // On Mesa's software device, how its compute workers were placed on the processors (see
    // VulkanWorkers.h); empty on other devices.
    const std::string& workerPlacement() const { return m_workerPlacement; }
    // Bits of the queue's timestamps (0: no timestamps).
    uint32_t timestampBits() const { return m_timestampBits; }

    // A memory type among `typeBits` with all of `required` (and all of `preferred` when some such
    // type exists); UINT32_MAX when none has `required`.
    uint32_t memoryType(uint32_t typeBits, VkMemoryPropertyFlags required, VkMemoryPropertyFlags preferred) const;

    // Entry points of extensions (null when the extension is off).
    PFN_vkCmdPushDescriptorSetKHR cmdPushDescriptorSet = nullptr;
    PFN_vkCmdBindTransformFeedbackBuffersEXT cmdBindTransformFeedbackBuffers = nullptr;
    PFN_vkCmdBeginTransformFeedbackEXT cmdBeginTransformFeedback = nullptr;
    PFN_vkCmdEndTransformFeedbackEXT cmdEndTransformFeedback = nullptr;
    PFN_vkCmdDrawIndirectByteCountEXT cmdDrawIndirectByteCount = nullptr;
    PFN_vkSetDebugUtilsObjectNameEXT setObjectName = nullptr;

private:
    VulkanContext() = default;
    // The steps of create; each answers false with what failed in `why`.
    bool makeInstance(bool validation, bool debugUtils, std::string& why);
    bool choosePhysicalDevice(std::string& why);
    bool takeDeviceExtensions(std::vector<const char*>& extensions, std::string& why);
    bool makeDevice(const std::vector<const char*>& extensions, std::string& why);
    void loadEntryPoints(bool debugUtils);
    static VkBool32 VKAPI_PTR onMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                        VkDebugUtilsMessageTypeFlagsEXT types,
                                        const VkDebugUtilsMessengerCallbackDataEXT* data, void* self);

    VkInstance m_instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT m_messenger = VK_NULL_HANDLE;
    VkPhysicalDevice m_physical = VK_NULL_HANDLE;
    VkDevice m_device = VK_NULL_HANDLE;
    VkQueue m_queue = VK_NULL_HANDLE;
    std::mutex m_queueLock;
    uint32_t m_queueFamily = 0;
    uint32_t m_timestampBits = 0;
    VkPhysicalDeviceProperties m_properties{};
    VkPhysicalDeviceMemoryProperties m_memory{};
    VulkanFeatures m_features;
    bool m_validation = false;
    MessageSink m_sink;
    std::string m_workerPlacement;
};

} // namespace platform::gpu::vulkan
