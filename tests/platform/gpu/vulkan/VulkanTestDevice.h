// A small Vulkan instance and device for the executor's tests: the Khronos validation layer when
// it is installed (its messages collected), the features and extensions the pipeline module uses
// where the device has them, one queue, a command pool, and helpers for buffers, images and
// one-off command buffers. A test skips (GTEST_SKIP) when no Vulkan device exists.
#pragma once

#include "gpu/vulkan/VulkanPipelines.h"

#include <vulkan/vulkan.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vulkantest {

using platform::gpu::vulkan::vkStruct;

// Builds a Vulkan instance, a 1.3 device with one queue, and a command pool in its constructor,
// and takes them down in its destructor. A failed setup does not fail the test: it stops early and
// leaves the reason in why(), so ok() must be checked before anything that uses the device. Tests
// then make buffers and images, record work through submit(), which returns when the GPU is done,
// and look at errors() for what the validation layer reported. Buffers and images are remembered
// here and freed with the device, so callers must not destroy them.
class VulkanTestDevice {
public:
    VulkanTestDevice() { create(); }
    ~VulkanTestDevice() { destroy(); }
    // A copy would destroy the same handles a second time, and the debug messenger keeps this
    // object's address for its callback.
    VulkanTestDevice(const VulkanTestDevice&) = delete;
    VulkanTestDevice& operator=(const VulkanTestDevice&) = delete;

    // create() has no early return after the device is made, so a non-null handle means that it
    // ran to its end.
    bool ok() const { return m_device != VK_NULL_HANDLE; }
    // Set by the step that stopped create(); empty after a complete setup.
    const std::string& why() const { return m_why; }
    // While this is false, errors() stays empty whatever the test does, so an empty list is
    // evidence only when this is true. It is also false if the layer is installed but the
    // messenger could not be made.
    bool validating() const { return m_messenger != VK_NULL_HANDLE; }
    // Validation errors reported so far.
    const std::vector<std::string>& errors() const { return m_errors; }
    VkDevice device() const { return m_device; }
    VkPhysicalDevice physicalDevice() const { return m_physical; }
    // The handles in here still belong to this object and become invalid with it.
    const platform::gpu::vulkan::PipelineDevice& pipelineDevice() const { return m_pipelineDevice; }
    // Transform-feedback entry points (null without the extension).
    PFN_vkCmdBindTransformFeedbackBuffersEXT bindTransformFeedbackBuffers = nullptr;
    PFN_vkCmdBeginTransformFeedbackEXT beginTransformFeedback = nullptr;
    PFN_vkCmdEndTransformFeedbackEXT endTransformFeedback = nullptr;

    // Plain handles without ownership: copying the struct duplicates nothing on the device. The
    // buffer stays null if it could not be created.
    struct Buffer {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        // Usable until destroy() frees the memory; nothing unmaps it earlier.
        void* mapped = nullptr;
    };
    struct Image {
        VkImage image = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        VkImageView view = VK_NULL_HANDLE;
    };
    // Host-visible and coherent, mapped.
    Buffer makeBuffer(VkDeviceSize size, VkBufferUsageFlags usage) {
        // Vulkan separates a buffer from its memory, which fixes the order: create the buffer, ask
        // what memory it needs, allocate, bind at offset 0, then map.
        Buffer out;
        auto info = vkStruct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
        info.size = size;
        info.usage = usage;
        if (vkCreateBuffer(m_device, &info, nullptr, &out.buffer) != VK_SUCCESS)
            return out;
        VkMemoryRequirements needs;
        vkGetBufferMemoryRequirements(m_device, out.buffer, &needs);
        // Coherent memory needs no flush or invalidate calls around reads and writes through the
        // mapped pointer. Vulkan guarantees that buffers can use at least one memory type with
        // both flags.
        out.memory =
            allocate(needs, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        vkBindBufferMemory(m_device, out.buffer, out.memory, 0);
        vkMapMemory(m_device, out.memory, 0, VK_WHOLE_SIZE, 0, &out.mapped);
        // The list gets a copy of the handles, which is what destroy() later works from.
        m_buffers.push_back(out);
        return out;
    }
    Image makeImage(uint32_t width, uint32_t height, VkFormat format, VkImageUsageFlags usage,
                    VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT) {
        // Gives a single-level, single-layer 2D image with one sample. Its contents are undefined
        // at first, so the first imageBarrier() on it can start from VK_IMAGE_LAYOUT_UNDEFINED.
        Image out;
        auto info = vkStruct<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
        info.imageType = VK_IMAGE_TYPE_2D;
        info.format = format;
        info.extent = {width, height, 1};
        info.mipLevels = 1;
        info.arrayLayers = 1;
        info.samples = VK_SAMPLE_COUNT_1_BIT;
        // The arrangement of optimally tiled pixels is up to the driver, so they cannot be read by
        // mapping. A test copies the image into a buffer from makeBuffer() to look at them, and
        // usage must then include the transfer-source flag.
        info.tiling = VK_IMAGE_TILING_OPTIMAL;
        info.usage = usage;
        if (vkCreateImage(m_device, &info, nullptr, &out.image) != VK_SUCCESS)
            return out;
        VkMemoryRequirements needs;
        vkGetImageMemoryRequirements(m_device, out.image, &needs);
        out.memory = allocate(needs, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
        vkBindImageMemory(m_device, out.image, out.memory, 0);
        // A view can be made only after the image has memory bound to it. The default aspect suits
        // colour formats; a depth image needs the depth aspect passed in.
        auto view = vkStruct<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
        view.image = out.image;
        view.viewType = VK_IMAGE_VIEW_TYPE_2D;
        view.format = format;
        // In order: aspect, first level, level count, first layer, layer count.
        view.subresourceRange = {aspect, 0, 1, 0, 1};
        vkCreateImageView(m_device, &view, nullptr, &out.view);
        m_images.push_back(out);
        return out;
    }
    // Records into a fresh command buffer, submits it and waits for it.
    void submit(const std::function<void(VkCommandBuffer)>& record) {
        // Within this method the local names allocate and submit hide the member functions of the
        // same names.
        auto allocate = vkStruct<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
        allocate.commandPool = m_pool;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        VkCommandBuffer commands = VK_NULL_HANDLE;
        // A failed ASSERT_EQ returns from this function alone, which is why it must return void.
        // The failure is recorded, but the calling test carries on.
        ASSERT_EQ(vkAllocateCommandBuffers(m_device, &allocate, &commands), VK_SUCCESS);
        auto begin = vkStruct<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(commands, &begin);
        // Runs at once on the calling thread, so the callback may capture locals by reference. It
        // must not begin or end the command buffer itself, and must close any rendering it starts.
        record(commands);
        vkEndCommandBuffer(commands);
        auto submit = vkStruct<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &commands;
        // No fence is passed, because the wait for the whole queue below already covers this one
        // submission.
        ASSERT_EQ(vkQueueSubmit(m_queue, 1, &submit, VK_NULL_HANDLE), VK_SUCCESS);
        vkQueueWaitIdle(m_queue);
        // A command buffer may be freed only after the GPU has finished with it, so this has to
        // follow the wait.
        vkFreeCommandBuffers(m_device, m_pool, 1, &commands);
    }
    static void imageBarrier(VkCommandBuffer commands, VkImage image, VkImageLayout from, VkImageLayout to,
                             VkAccessFlags srcAccess, VkAccessFlags dstAccess, VkPipelineStageFlags srcStage,
                             VkPipelineStageFlags dstStage,
                             VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT) {
        // Changes the layout and makes the writes named by srcAccess visible to the reads or
        // writes named by dstAccess. To read back a rendered image, for example, go from
        // COLOR_ATTACHMENT_OPTIMAL to TRANSFER_SRC_OPTIMAL, from colour-attachment write to
        // transfer read. Starting from UNDEFINED allows the old contents to be thrown away.
        auto barrier = vkStruct<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
        barrier.srcAccessMask = srcAccess;
        barrier.dstAccessMask = dstAccess;
        barrier.oldLayout = from;
        barrier.newLayout = to;
        // The device has one queue, so ownership does not pass between families.
        barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = image;
        // Covers the one level and one layer that makeImage() creates.
        barrier.subresourceRange = {aspect, 0, 1, 0, 1};
        vkCmdPipelineBarrier(commands, srcStage, dstStage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
    }

private:
    // Vulkan calls this through a C function pointer, hence static and the VKAPI calling
    // convention. The object arrives through user, which create() sets to this.
    static VKAPI_ATTR VkBool32 VKAPI_CALL message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                  VkDebugUtilsMessageTypeFlagsEXT,
                                                  const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                  void* user) {
        // The messenger also subscribes to warnings, but they are dropped here, so a warning does
        // not break a test that expects an empty list.
        if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT)
            static_cast<VulkanTestDevice*>(user)->m_errors.push_back(data->pMessage ? data->pMessage : "");
        // VK_FALSE lets the Vulkan call that caused the message go ahead; VK_TRUE would ask for it
        // to be aborted.
        return VK_FALSE;
    }

    // Takes the first memory type that the resource accepts and that has the wanted flags. The
    // result is null when no type fits or the allocation fails.
    VkDeviceMemory allocate(const VkMemoryRequirements& needs, VkMemoryPropertyFlags flags) {
        VkPhysicalDeviceMemoryProperties properties;
        vkGetPhysicalDeviceMemoryProperties(m_physical, &properties);
        for (uint32_t i = 0; i < properties.memoryTypeCount; ++i) {
            // Bit i of memoryTypeBits says whether type i is acceptable: with binary 0110, types 1
            // and 2 qualify. Comparing the masked flags with flags itself demands all of them,
            // where a test for non-zero would accept just one.
            if ((needs.memoryTypeBits >> i & 1) &&
                (properties.memoryTypes[i].propertyFlags & flags) == flags) {
                auto info = vkStruct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
                info.allocationSize = needs.size;
                info.memoryTypeIndex = i;
                VkDeviceMemory memory = VK_NULL_HANDLE;
                vkAllocateMemory(m_device, &info, nullptr, &memory);
                return memory;
            }
        }
        return VK_NULL_HANDLE;
    }

    static bool hasExtension(const std::vector<VkExtensionProperties>& list, const char* name) {
        for (const VkExtensionProperties& e : list)
            if (std::strcmp(e.extensionName, name) == 0)
                return true;
        return false;
    }

    // May stop at several points. It leaves behind whatever has been made so far, and destroy()
    // copes with such a partial setup.
    void create() {
        // Vulkan lists are read in two calls, first for the count and then for the contents. The
        // same pattern returns below for devices, extensions and queue families.
        uint32_t layerCount = 0;
        vkEnumerateInstanceLayerProperties(&layerCount, nullptr);
        std::vector<VkLayerProperties> layers(layerCount);
        vkEnumerateInstanceLayerProperties(&layerCount, layers.data());
        // Naming a layer that is not installed makes vkCreateInstance fail, so its presence is
        // checked first and its absence tolerated.
        bool validation = false;
        for (const VkLayerProperties& l : layers)
            validation = validation || std::strcmp(l.layerName, "VK_LAYER_KHRONOS_validation") == 0;
        // Vulkan receives the addresses of these two pointers, so they must outlive the
        // vkCreateInstance call.
        const char* layerName = "VK_LAYER_KHRONOS_validation";
        const char* instanceExtension = VK_EXT_DEBUG_UTILS_EXTENSION_NAME;

        auto app = vkStruct<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
        // States the newest API version this program uses. What the device supports is a separate
        // question, asked below.
        app.apiVersion = VK_API_VERSION_1_3;
        auto messenger = vkStruct<VkDebugUtilsMessengerCreateInfoEXT>(
            VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT);
        messenger.messageSeverity =
            VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT;
        messenger.messageType =
            VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT;
        messenger.pfnUserCallback = &VulkanTestDevice::message;
        messenger.pUserData = this;
        auto info = vkStruct<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
        info.pApplicationInfo = &app;
        // The debug-utils extension is requested together with the layer, as it serves only to
        // collect messages here. Without the layer the instance is made with no extras.
        if (validation) {
            info.enabledLayerCount = 1;
            info.ppEnabledLayerNames = &layerName;
            info.enabledExtensionCount = 1;
            info.ppEnabledExtensionNames = &instanceExtension;
        }
        // A failed call does not promise a usable output value, so the handle is set back to null
        // and destroy() will skip it.
        if (vkCreateInstance(&info, nullptr, &m_instance) != VK_SUCCESS) {
            m_why = "no Vulkan instance could be made";
            m_instance = VK_NULL_HANDLE;
            return;
        }
        if (validation) {
            // Extension functions are looked up at run time because the loader library need not
            // export them for linking. If the lookup fails, the messenger stays null and
            // validating() reports false.
            auto make = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
                vkGetInstanceProcAddr(m_instance, "vkCreateDebugUtilsMessengerEXT"));
            if (make)
                make(m_instance, &messenger, nullptr, &m_messenger);
        }

        uint32_t count = 0;
        vkEnumeratePhysicalDevices(m_instance, &count, nullptr);
        std::vector<VkPhysicalDevice> devices(count);
        vkEnumeratePhysicalDevices(m_instance, &count, devices.data());
        // The first device with 1.3 is taken, with no preference for a faster one. The version
        // matters because the 1.3 feature structure queried below belongs to that version.
        for (VkPhysicalDevice d : devices) {
            VkPhysicalDeviceProperties properties;
            vkGetPhysicalDeviceProperties(d, &properties);
            if (properties.apiVersion >= VK_API_VERSION_1_3) {
                m_physical = d;
                break;
            }
        }
        if (m_physical == VK_NULL_HANDLE) {
            m_why = "no Vulkan 1.3 device";
            return;
        }

        uint32_t extensionCount = 0;
        vkEnumerateDeviceExtensionProperties(m_physical, nullptr, &extensionCount, nullptr);
        std::vector<VkExtensionProperties> available(extensionCount);
        vkEnumerateDeviceExtensionProperties(m_physical, nullptr, &extensionCount, available.data());
        std::vector<const char*> extensions;
        // Adds an extension to the list to enable if the device has it, and returns whether it
        // did. Enabling a missing one would make vkCreateDevice fail.
        auto want = [&](const char* name) {
            const bool has = hasExtension(available, name);
            if (has)
                extensions.push_back(name);
            return has;
        };
        const bool push = want(VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME);
        const bool border = want(VK_EXT_CUSTOM_BORDER_COLOR_EXTENSION_NAME);
        const bool clip = want(VK_EXT_DEPTH_CLIP_ENABLE_EXTENSION_NAME);
        const bool divisor = want(VK_EXT_VERTEX_ATTRIBUTE_DIVISOR_EXTENSION_NAME);
        const bool feedback = want(VK_EXT_TRANSFORM_FEEDBACK_EXTENSION_NAME);

        // What the device offers, then the same chain enabled.
        auto borderFeatures = vkStruct<VkPhysicalDeviceCustomBorderColorFeaturesEXT>(
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_CUSTOM_BORDER_COLOR_FEATURES_EXT);
        auto clipFeatures = vkStruct<VkPhysicalDeviceDepthClipEnableFeaturesEXT>(
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DEPTH_CLIP_ENABLE_FEATURES_EXT);
        auto divisorFeatures = vkStruct<VkPhysicalDeviceVertexAttributeDivisorFeaturesEXT>(
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VERTEX_ATTRIBUTE_DIVISOR_FEATURES_EXT);
        auto feedbackFeatures = vkStruct<VkPhysicalDeviceTransformFeedbackFeaturesEXT>(
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_TRANSFORM_FEEDBACK_FEATURES_EXT);
        auto v12 =
            vkStruct<VkPhysicalDeviceVulkan12Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES);
        auto v13 =
            vkStruct<VkPhysicalDeviceVulkan13Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES);
        auto features = vkStruct<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2);
        // One chain serves twice, first to ask and then to enable: features, v13, v12, then the
        // structures of the extensions that were found.
        features.pNext = &v13;
        v13.pNext = &v12;
        // Points at the pNext field to be filled next, so the chain has no gaps whichever
        // extensions are missing. With clip and feedback alone, v12 leads to clipFeatures and that
        // to feedbackFeatures.
        void** tail = &v12.pNext;
        if (border) {
            *tail = &borderFeatures;
            tail = &borderFeatures.pNext;
        }
        if (clip) {
            *tail = &clipFeatures;
            tail = &clipFeatures.pNext;
        }
        if (divisor) {
            *tail = &divisorFeatures;
            tail = &divisorFeatures.pNext;
        }
        if (feedback) {
            *tail = &feedbackFeatures;
            tail = &feedbackFeatures.pNext;
        }
        // Fills the whole chain with what the device supports. From here on, a structure that was
        // not linked holds no answer from the device.
        vkGetPhysicalDeviceFeatures2(m_physical, &features);
        if (!v13.dynamicRendering) {
            m_why = "the Vulkan device has no dynamic rendering";
            return;
        }
        // Enable only what is used; the rest of the 1.2 and 1.3 features stay off.
        const VkPhysicalDeviceFeatures offered = features.features;
        // Clears the core features but not features.pNext, so the chain stays linked. The copies
        // below can turn on nothing that the device did not offer.
        features.features = VkPhysicalDeviceFeatures{};
        VkPhysicalDeviceFeatures& f = features.features;
        f.geometryShader = offered.geometryShader;
        f.tessellationShader = offered.tessellationShader;
        f.samplerAnisotropy = offered.samplerAnisotropy;
        f.independentBlend = offered.independentBlend;
        f.fillModeNonSolid = offered.fillModeNonSolid;
        f.depthClamp = offered.depthClamp;
        f.depthBiasClamp = offered.depthBiasClamp;
        f.multiViewport = offered.multiViewport;
        f.dualSrcBlend = offered.dualSrcBlend;
        // Saved before the reset of v12 below, which would wipe them with everything else.
        const VkBool32 minmax = v12.samplerFilterMinmax, mirror = v12.samplerMirrorClampToEdge;
        // The reset would also cut the link to the extension structures, so it is kept aside and
        // put back.
        void* v12Next = v12.pNext;
        v12 =
            vkStruct<VkPhysicalDeviceVulkan12Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES);
        v12.pNext = v12Next;
        v12.samplerFilterMinmax = minmax;
        v12.samplerMirrorClampToEdge = mirror;
        // The same for v13, whose link leads to v12. The border, clip and feedback structures are
        // not reset, so what the device offered in them is enabled as it stands.
        void* v13Next = v13.pNext;
        v13 =
            vkStruct<VkPhysicalDeviceVulkan13Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES);
        v13.pNext = v13Next;
        v13.dynamicRendering = VK_TRUE;
        if (divisor)
            divisorFeatures.vertexAttributeInstanceRateDivisor = VK_TRUE;

        uint32_t familyCount = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(m_physical, &familyCount, nullptr);
        std::vector<VkQueueFamilyProperties> families(familyCount);
        vkGetPhysicalDeviceQueueFamilyProperties(m_physical, &familyCount, families.data());
        // One past the last index, so it doubles as "none found"; the loop stops as soon as the
        // value changes.
        uint32_t family = familyCount;
        // The family must support graphics and compute together, as the single queue has to run
        // both draws and dispatches.
        for (uint32_t i = 0; i < familyCount && family == familyCount; ++i)
            if ((families[i].queueFlags & (VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT)) ==
                (VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT))
                family = i;
        if (family == familyCount) {
            m_why = "no graphics queue";
            return;
        }
        // Vulkan wants a priority even for a single queue, where it has nothing to compete with.
        // The variable must live until vkCreateDevice returns.
        const float priority = 1;
        auto queue = vkStruct<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
        queue.queueFamilyIndex = family;
        queue.queueCount = 1;
        queue.pQueuePriorities = &priority;
        auto deviceInfo = vkStruct<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
        // Features handed over through pNext replace pEnabledFeatures, which must then stay null.
        deviceInfo.pNext = &features;
        deviceInfo.queueCreateInfoCount = 1;
        deviceInfo.pQueueCreateInfos = &queue;
        deviceInfo.enabledExtensionCount = uint32_t(extensions.size());
        deviceInfo.ppEnabledExtensionNames = extensions.data();
        if (vkCreateDevice(m_physical, &deviceInfo, nullptr, &m_device) != VK_SUCCESS) {
            m_device = VK_NULL_HANDLE;
            m_why = "vkCreateDevice failed";
            return;
        }
        vkGetDeviceQueue(m_device, family, 0, &m_queue);
        // No reset flag is asked for, since submit() frees each command buffer after one use and
        // never records it again.
        auto pool = vkStruct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
        pool.queueFamilyIndex = family;
        vkCreateCommandPool(m_device, &pool, nullptr, &m_pool);

        auto pushProperties = vkStruct<VkPhysicalDevicePushDescriptorPropertiesKHR>(
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PUSH_DESCRIPTOR_PROPERTIES_KHR);
        auto properties =
            vkStruct<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2);
        properties.pNext = &pushProperties;
        vkGetPhysicalDeviceProperties2(m_physical, &properties);
        // Limits are facts about the device and need no enabling, unlike the features above.
        const VkPhysicalDeviceLimits& limits = properties.properties.limits;

        // Filled from the enabled feature set and not from the offered one, so the pipeline module
        // is not told of a feature that the device was created without.
        platform::gpu::vulkan::PipelineDevice& p = m_pipelineDevice;
        p.physicalDevice = m_physical;
        p.device = m_device;
        // Both features are required, because samplerCreateInfo() leaves the format of a custom
        // border colour undefined.
        p.state.customBorderColor =
            border && borderFeatures.customBorderColors && borderFeatures.customBorderColorWithoutFormat;
        p.state.samplerAnisotropy = f.samplerAnisotropy;
        p.state.maxSamplerAnisotropy = limits.maxSamplerAnisotropy;
        // The test of clip comes first because the structure was queried only if the extension is
        // present. The border and feedback checks follow the same rule.
        p.state.depthClipEnable = clip && clipFeatures.depthClipEnable;
        p.state.depthClamp = f.depthClamp;
        p.state.depthBiasClamp = f.depthBiasClamp;
        p.state.fillModeNonSolid = f.fillModeNonSolid;
        p.state.dualSrcBlend = f.dualSrcBlend;
        p.state.samplerFilterMinmax = minmax;
        p.state.samplerMirrorClampToEdge = mirror;
        p.state.maxSamplerLodBias = limits.maxSamplerLodBias;
        p.pushDescriptor = push;
        p.maxPushDescriptors = pushProperties.maxPushDescriptors;
        p.vertexAttributeDivisor = divisor && divisorFeatures.vertexAttributeInstanceRateDivisor;
        // Reported as false whatever the device offers, so tests on this device take the path for
        // hardware without a zero divisor.
        p.vertexAttributeZeroDivisor = false;
        p.transformFeedback = feedback && feedbackFeatures.transformFeedback;
        // Otherwise the three pointers stay null, so a test must look at
        // pipelineDevice().transformFeedback before calling through them.
        if (p.transformFeedback) {
            bindTransformFeedbackBuffers = reinterpret_cast<PFN_vkCmdBindTransformFeedbackBuffersEXT>(
                vkGetDeviceProcAddr(m_device, "vkCmdBindTransformFeedbackBuffersEXT"));
            beginTransformFeedback = reinterpret_cast<PFN_vkCmdBeginTransformFeedbackEXT>(
                vkGetDeviceProcAddr(m_device, "vkCmdBeginTransformFeedbackEXT"));
            endTransformFeedback = reinterpret_cast<PFN_vkCmdEndTransformFeedbackEXT>(
                vkGetDeviceProcAddr(m_device, "vkCmdEndTransformFeedbackEXT"));
        }
        p.independentBlend = f.independentBlend;
        p.multiViewport = f.multiViewport;
        p.maxViewports = limits.maxViewports;
        p.geometryShader = f.geometryShader;
        p.tessellationShader = f.tessellationShader;
    }

    // Runs in reverse order of creation, with objects before the device and the device before the
    // instance. The handles are tested on the way because create() may have stopped early.
    void destroy() {
        if (m_device) {
            // Nothing may be destroyed while the GPU still uses it.
            vkDeviceWaitIdle(m_device);
            for (Image& i : m_images) {
                // The view goes before its image, and the image before its memory. Vulkan ignores
                // null handles in these calls, so an image whose view could not be made needs no
                // special case.
                vkDestroyImageView(m_device, i.view, nullptr);
                vkDestroyImage(m_device, i.image, nullptr);
                vkFreeMemory(m_device, i.memory, nullptr);
            }
            for (Buffer& b : m_buffers) {
                vkDestroyBuffer(m_device, b.buffer, nullptr);
                // Freeing the memory also ends its mapping, so mapped pointers held by a test are
                // dead after this.
                vkFreeMemory(m_device, b.memory, nullptr);
            }
            vkDestroyCommandPool(m_device, m_pool, nullptr);
            vkDestroyDevice(m_device, nullptr);
        }
        // The messenger outlives the device so that errors raised while the device is destroyed
        // still reach the callback. m_errors is still alive then, because members are destroyed
        // after the destructor's body has run.
        if (m_messenger) {
            auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
                vkGetInstanceProcAddr(m_instance, "vkDestroyDebugUtilsMessengerEXT"));
            if (destroy)
                destroy(m_instance, m_messenger, nullptr);
        }
        if (m_instance)
            vkDestroyInstance(m_instance, nullptr);
    }

    VkInstance m_instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT m_messenger = VK_NULL_HANDLE;
    VkPhysicalDevice m_physical = VK_NULL_HANDLE;
    VkDevice m_device = VK_NULL_HANDLE;
    VkQueue m_queue = VK_NULL_HANDLE;
    VkCommandPool m_pool = VK_NULL_HANDLE;
    // Filled in the last part of create(), so it holds its defaults while ok() is false.
    platform::gpu::vulkan::PipelineDevice m_pipelineDevice;
    // Together with m_images, the list of what destroy() has to free. Buffers and images stay
    // alive until then, even when a test is finished with them.
    std::vector<Buffer> m_buffers;
    std::vector<Image> m_images;
    // Written by message() while Vulkan calls are running, so a test should read it after the work
    // it wants to judge.
    std::vector<std::string> m_errors;
    std::string m_why;
};

} // namespace vulkantest
