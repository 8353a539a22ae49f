// The Vulkan instance and device of the Vulkan executor.
#include "VulkanContext.h"
#include "VulkanWorkers.h"

#include "../../sanitizer/LeakChecks.h"
#include "../../window/SdlWindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::gpu::vulkan {

namespace {

// Asks twice, as Vulkan's enumerations work: the first call with no array gives the count, the
// second fills an array of that size. With no layers the loop does not run and the answer is
// false.
bool vkHasLayer(const char* name) {
    uint32_t count = 0;
    vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> layers(count);
    vkEnumerateInstanceLayerProperties(&count, layers.data());
    for (const VkLayerProperties& layer : layers)
        if (std::strcmp(layer.layerName, name) == 0)
            return true;
    return false;
}

bool vkHasInstanceExtension(const char* name) {
    uint32_t count = 0;
    // The null layer name limits the list to what the loader, the drivers and implicit layers
    // offer. An extension that only an explicitly enabled layer provides is not found here.
    vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    vkEnumerateInstanceExtensionProperties(nullptr, &count, extensions.data());
    for (const VkExtensionProperties& extension : extensions)
        if (std::strcmp(extension.extensionName, name) == 0)
            return true;
    return false;
}

// Copies the names into strings, so takeDeviceExtensions can compare them by content after the
// property array is gone.
std::vector<std::string> vkDeviceExtensions(VkPhysicalDevice physical) {
    uint32_t count = 0;
    vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, extensions.data());
    std::vector<std::string> names;
    for (const VkExtensionProperties& extension : extensions)
        names.emplace_back(extension.extensionName);
    return names;
}

// A graphics queue family (graphics queues also run compute and transfers).
int vkGraphicsFamily(VkPhysicalDevice physical) {
    uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, families.data());
    // The first family with both bits wins: with a transfer-only family 0 and a
    // graphics-and-compute family 1 the answer is 1. With none it is -1, which
    // choosePhysicalDevice takes as a reason to reject the device.
    for (uint32_t i = 0; i < count; ++i)
        if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && (families[i].queueFlags & VK_QUEUE_COMPUTE_BIT))
            return int(i);
    return -1;
}

// Higher is better. The unlisted types get 0, which still beats the -1 choosePhysicalDevice starts
// from, so such a device is taken when nothing better is usable.
int vkDeviceRank(VkPhysicalDeviceType type) {
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
        return 4;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
        return 3;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
        return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU:
        return 1;
    default:
        return 0;
    }
}

// Notes what failed; answers false.
bool failed(std::string& why, const std::string& text) {
    why = text;
    return false;
}

} // namespace

// Runs inside the Vulkan call that raised the message, with `self` the context that makeInstance
// put in pUserData. It answers VK_FALSE because VK_TRUE would ask the layer to abort that call.
VkBool32 VulkanContext::onMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity, VkDebugUtilsMessageTypeFlagsEXT,
                                  const VkDebugUtilsMessengerCallbackDataEXT* data, void* self) {
    auto* context = static_cast<VulkanContext*>(self);
    if ((severity & (VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT)) &&
        context->m_sink && data != nullptr)
        context->m_sink(std::string("vulkan: ") + (data->pMessage ? data->pMessage : ""));
    return VK_FALSE;
}

std::unique_ptr<VulkanContext> VulkanContext::create(bool validation, MessageSink sink, std::string* why) {
    std::string reason;
    uint32_t loaderVersion = 0;
    if (vkEnumerateInstanceVersion(&loaderVersion) != VK_SUCCESS || loaderVersion < VK_API_VERSION_1_3) {
        reason = "the Vulkan loader offers no Vulkan 1.3 instance";
    } else {
        std::unique_ptr<VulkanContext> context(new VulkanContext());
        // Set before makeInstance, whose messenger can already report while the instance is being
        // created.
        context->m_sink = std::move(sink);
        const bool debugUtils = vkHasInstanceExtension(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
        std::vector<const char*> deviceExtensions;
        // Each step reads what the ones before it stored: the instance, then the chosen device and
        // its properties, then the extension names and flags. The first failure stops the chain
        // with its text in `reason`, and the destructor then takes down whatever was made, as the
        // context goes out of scope.
        if (context->makeInstance(validation, debugUtils, reason) && context->choosePhysicalDevice(reason) &&
            context->takeDeviceExtensions(deviceExtensions, reason) && context->makeDevice(deviceExtensions, reason)) {
            // Needs the device, and the feature flags as makeDevice has narrowed them.
            context->loadEntryPoints(debugUtils);
            // The driver stays loaded to the end in a sanitizer build, so its blocks are not
            // reported as leaked from a module that is gone.
            sanitizer::keepLoadedModulesToTheEnd();
            return context;
        }
    }
    if (why != nullptr)
        *why = reason;
    return nullptr;
}

// The instance, with the validation layer and its messenger when asked, and the surface extensions
// of a window on the desktop.
bool VulkanContext::makeInstance(bool validation, bool debugUtils, std::string& why) {
    std::vector<const char*> layers;
    std::vector<const char*> extensions;
    // Validation that was asked for but cannot be had fails the whole creation, rather than going
    // on without it.
    if (validation) {
        if (!vkHasLayer("VK_LAYER_KHRONOS_validation"))
            return failed(why, "NERITH_GPU_VALIDATION=1 asks for the validation layer VK_LAYER_KHRONOS_validation, "
                               "which is not installed");
        if (!debugUtils)
            return failed(why, "the validation layer needs VK_EXT_debug_utils, which the loader does not offer");
        layers.push_back("VK_LAYER_KHRONOS_validation");
    }
    if (debugUtils)
        extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    // With a window on the desktop, the swap chain presents to its surface: the instance takes the
    // surface extensions SDL names (none while no desktop window exists).
    {
        std::vector<const char*> surfaceExtensions;
        std::string surfaceWhy;
        if (desktop::vulkanInstanceExtensions(&surfaceExtensions, &surfaceWhy) && !surfaceExtensions.empty()) {
            // All or nothing: if one of the named extensions is missing, none is added and
            // m_features.surface stays false, so the instance is still made, without presenting to
            // a window.
            bool all = true;
            for (const char* name : surfaceExtensions)
                all = all && vkHasInstanceExtension(name);
            if (all) {
                for (const char* name : surfaceExtensions)
                    if (std::find_if(extensions.begin(), extensions.end(), [name](const char* taken) {
                            return std::strcmp(taken, name) == 0;
                        }) == extensions.end())
                        extensions.push_back(name);
                // takeDeviceExtensions reads this flag and asks for the swapchain extension only
                // when it is set, because VK_KHR_swapchain depends on the instance's surface
                // extension.
                m_features.surface = true;
            }
        }
    }
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "nerith";
    application.pEngineName = "nerith";
    application.apiVersion = VK_API_VERSION_1_3;
    // Filled in once and used twice under validation: chained to the instance's creation, and then
    // to make the lasting messenger.
    VkDebugUtilsMessengerCreateInfoEXT messenger{};
    messenger.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    messenger.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT;
    messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
    messenger.pfnUserCallback = &VulkanContext::onMessage;
    messenger.pUserData = this;
    VkInstanceCreateInfo instanceInfo{};
    instanceInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    instanceInfo.pApplicationInfo = &application;
    instanceInfo.enabledLayerCount = uint32_t(layers.size());
    instanceInfo.ppEnabledLayerNames = layers.data();
    instanceInfo.enabledExtensionCount = uint32_t(extensions.size());
    instanceInfo.ppEnabledExtensionNames = extensions.data();
    // A messenger object can exist only between the instance's creation and its destruction.
    // Chaining its description here also reports messages from vkCreateInstance and
    // vkDestroyInstance themselves.
    if (validation)
        instanceInfo.pNext = &messenger;
    if (VkResult result = vkCreateInstance(&instanceInfo, nullptr, &m_instance); result != VK_SUCCESS)
        return failed(why, "vkCreateInstance failed (VkResult " + std::to_string(int(result)) + ")");
    m_validation = validation;
    if (validation) {
        // The loader does not export extension functions for direct linking, so the address is
        // asked for by name and may come back null. A failure here leaves m_instance set, and the
        // destructor destroys it.
        auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(m_instance, "vkCreateDebugUtilsMessengerEXT"));
        if (create == nullptr || create(m_instance, &messenger, nullptr, &m_messenger) != VK_SUCCESS)
            return failed(why, "the debug-utils messenger for the validation layer could not be made");
    }
    return true;
}

// The best device that offers Vulkan 1.3 with dynamic rendering and a graphics-and-compute queue.
bool VulkanContext::choosePhysicalDevice(std::string& why) {
    uint32_t count = 0;
    vkEnumeratePhysicalDevices(m_instance, &count, nullptr);
    std::vector<VkPhysicalDevice> physicals(count);
    vkEnumeratePhysicalDevices(m_instance, &count, physicals.data());
    if (count == 0)
        return failed(why, "no Vulkan device is present (not even a software one)");
    std::string rejected;
    int bestRank = -1;
    for (VkPhysicalDevice physical : physicals) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(physical, &properties);
        VkPhysicalDeviceVulkan13Features features13{};
        // Both structures need their sType set, and the 1.3 one must be chained before the query,
        // or dynamicRendering would keep its initial zero and the device would be rejected.
        features13.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES;
        VkPhysicalDeviceFeatures2 features{};
        features.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
        features.pNext = &features13;
        vkGetPhysicalDeviceFeatures2(physical, &features);
        // The tests run in order and only the first failure is kept, so a device below 1.3 is
        // reported for its version and not for lacking dynamic rendering.
        std::string problem;
        if (properties.apiVersion < VK_API_VERSION_1_3)
            problem = "offers no Vulkan 1.3";
        else if (!features13.dynamicRendering)
            problem = "has no dynamic rendering";
        else if (vkGraphicsFamily(physical) < 0)
            problem = "has no graphics-and-compute queue";
        if (!problem.empty()) {
            // Gathers one reason per rejected device, parted by "; ", for the message given when
            // none is left, in the form "A offers no Vulkan 1.3; B has no dynamic rendering".
            rejected += std::string(rejected.empty() ? "" : "; ") + properties.deviceName + " " + problem;
            continue;
        }
        const int rank = vkDeviceRank(properties.deviceType);
        // Strictly greater, so among devices of equal rank the first listed stays. An integrated
        // GPU (3) followed by a discrete one (4) and a software one (1) ends with the discrete
        // one.
        if (rank > bestRank) {
            bestRank = rank;
            m_physical = physical;
            m_properties = properties;
        }
    }
    if (m_physical == VK_NULL_HANDLE)
        return failed(why, "no Vulkan device can be used: " + rejected);
    VkPhysicalDevice physical = m_physical;
    vkGetPhysicalDeviceMemoryProperties(physical, &m_memory);
    // Cannot be -1 here: a device without such a family was rejected in the loop above.
    m_queueFamily = uint32_t(vkGraphicsFamily(physical));
    {
        uint32_t familyCount = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(physical, &familyCount, nullptr);
        std::vector<VkQueueFamilyProperties> families(familyCount);
        vkGetPhysicalDeviceQueueFamilyProperties(physical, &familyCount, families.data());
        m_timestampBits = families[m_queueFamily].timestampValidBits;
    }
    return true;
}

// Extensions: what the device offers among those the executor can use.
bool VulkanContext::takeDeviceExtensions(std::vector<const char*>& deviceExtensions, std::string& why) {
    const std::vector<std::string> offered = vkDeviceExtensions(m_physical);
    auto offers = [&offered](const char* name) { return std::find(offered.begin(), offered.end(), name) != offered.end(); };
    VulkanFeatures& f = m_features;
    // Sets the flag to whether the extension is offered, and lists it for makeDevice if so. At
    // this point a flag says only that the extension exists; makeDevice then lowers most of them
    // when the matching feature bit is off.
    auto take = [&](const char* name, bool& flag) {
        flag = offers(name);
        if (flag)
            deviceExtensions.push_back(name);
    };
    take(VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME, f.pushDescriptor);
    if (f.surface)
        take(VK_KHR_SWAPCHAIN_EXTENSION_NAME, f.swapchain);
    take(VK_EXT_TRANSFORM_FEEDBACK_EXTENSION_NAME, f.transformFeedback);
    take(VK_EXT_CUSTOM_BORDER_COLOR_EXTENSION_NAME, f.customBorderColor);
    take(VK_EXT_DEPTH_CLIP_CONTROL_EXTENSION_NAME, f.depthClipControl);
    take(VK_EXT_DEPTH_CLIP_ENABLE_EXTENSION_NAME, f.depthClipEnable);
    take(VK_EXT_EXTENDED_DYNAMIC_STATE_EXTENSION_NAME, f.extendedDynamicState);
    take(VK_EXT_EXTENDED_DYNAMIC_STATE_2_EXTENSION_NAME, f.extendedDynamicState2);
    take(VK_EXT_EXTENDED_DYNAMIC_STATE_3_EXTENSION_NAME, f.extendedDynamicState3);
    take(VK_EXT_VERTEX_INPUT_DYNAMIC_STATE_EXTENSION_NAME, f.vertexInputDynamicState);
    // The extension also brings robust buffer and image access, but the flag stands for its null
    // descriptors alone; makeDevice switches the other two off.
    take(VK_EXT_ROBUSTNESS_2_EXTENSION_NAME, f.nullDescriptor);
    // The one extension the executor cannot do without. The others just leave their flag false.
    if (!f.pushDescriptor)
        return failed(why, std::string(m_properties.deviceName) + " has no VK_KHR_push_descriptor");
    return true;
}

// The device with its queue, the features the extensions offer enabled.
bool VulkanContext::makeDevice(const std::vector<const char*>& deviceExtensions, std::string& why) {
    VkPhysicalDevice physical = m_physical;
    VulkanFeatures& f = m_features;
    // Features: query what the extensions offer and enable exactly that.
    VkPhysicalDeviceTransformFeedbackFeaturesEXT feedback{};
    feedback.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_TRANSFORM_FEEDBACK_FEATURES_EXT;
    VkPhysicalDeviceCustomBorderColorFeaturesEXT border{};
    border.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_CUSTOM_BORDER_COLOR_FEATURES_EXT;
    VkPhysicalDeviceDepthClipControlFeaturesEXT clipControl{};
    clipControl.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DEPTH_CLIP_CONTROL_FEATURES_EXT;
    VkPhysicalDeviceDepthClipEnableFeaturesEXT clipEnable{};
    clipEnable.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DEPTH_CLIP_ENABLE_FEATURES_EXT;
    VkPhysicalDeviceExtendedDynamicStateFeaturesEXT dynamic1{};
    dynamic1.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTENDED_DYNAMIC_STATE_FEATURES_EXT;
    VkPhysicalDeviceExtendedDynamicState2FeaturesEXT dynamic2{};
    dynamic2.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTENDED_DYNAMIC_STATE_2_FEATURES_EXT;
    VkPhysicalDeviceExtendedDynamicState3FeaturesEXT dynamic3{};
    dynamic3.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTENDED_DYNAMIC_STATE_3_FEATURES_EXT;
    VkPhysicalDeviceVertexInputDynamicStateFeaturesEXT vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VERTEX_INPUT_DYNAMIC_STATE_FEATURES_EXT;
    VkPhysicalDeviceRobustness2FeaturesEXT robustness{};
    robustness.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT;
    VkPhysicalDeviceVulkan13Features features13{};
    features13.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES;
    VkPhysicalDeviceVulkan12Features features12{};
    features12.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES;
    VkPhysicalDeviceVulkan11Features features11{};
    features11.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES;
    VkPhysicalDeviceFeatures2 features{};
    features.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
    void* chain = nullptr;
    // Puts a structure at the head of the chain. With only transform feedback and robustness
    // offered, the chain from `features` runs 1.3, 1.2, 1.1, robustness, feedback. A structure
    // whose extension is not enabled stays out, since it may not be passed to vkCreateDevice.
    auto link = [&chain](auto& structure, bool on) {
        if (!on)
            return;
        structure.pNext = chain;
        chain = &structure;
    };
    link(feedback, f.transformFeedback);
    link(border, f.customBorderColor);
    link(clipControl, f.depthClipControl);
    link(clipEnable, f.depthClipEnable);
    link(dynamic1, f.extendedDynamicState);
    link(dynamic2, f.extendedDynamicState2);
    link(dynamic3, f.extendedDynamicState3);
    link(vertexInput, f.vertexInputDynamicState);
    link(robustness, f.nullDescriptor);
    link(features11, true);
    link(features12, true);
    link(features13, true);
    // The links point at this method's locals, which therefore have to stay in scope until
    // vkCreateDevice has read them.
    features.pNext = chain;
    // Fills each linked structure with what the device supports. The same chain goes to
    // vkCreateDevice, so whatever is reported here gets enabled unless it is cleared in between.
    vkGetPhysicalDeviceFeatures2(physical, &features);
    // Features the executor does not use stay off (robustness ones slow a software device down).
    features.features.robustBufferAccess = VK_FALSE;
    features13.robustImageAccess = VK_FALSE;
    features12.bufferDeviceAddressCaptureReplay = VK_FALSE;
    features12.bufferDeviceAddressMultiDevice = VK_FALSE;
    // Vulkan allows robustBufferAccess2 only together with the core robustBufferAccess, so the two
    // have to be switched off together.
    robustness.robustBufferAccess2 = VK_FALSE;
    robustness.robustImageAccess2 = VK_FALSE;
    // From here on a flag means that the extension is enabled and the feature is too. A structure
    // left out of the chain is still all zero, and its flag was already false.
    f.transformFeedback = f.transformFeedback && feedback.transformFeedback;
    if (f.transformFeedback) {
        // Drawing from a byte count is a property of the device and not a feature, so it takes a
        // query of its own. Without transform feedback the flag keeps its false.
        VkPhysicalDeviceTransformFeedbackPropertiesEXT feedbackProperties{};
        feedbackProperties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_TRANSFORM_FEEDBACK_PROPERTIES_EXT;
        VkPhysicalDeviceProperties2 properties{};
        properties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
        properties.pNext = &feedbackProperties;
        vkGetPhysicalDeviceProperties2(physical, &properties);
        f.transformFeedbackDraw = feedbackProperties.transformFeedbackDraw == VK_TRUE;
    }
    f.customBorderColor = f.customBorderColor && border.customBorderColors;
    f.depthClipControl = f.depthClipControl && clipControl.depthClipControl;
    f.depthClipEnable = f.depthClipEnable && clipEnable.depthClipEnable;
    f.extendedDynamicState = f.extendedDynamicState && dynamic1.extendedDynamicState;
    f.extendedDynamicState2 = f.extendedDynamicState2 && dynamic2.extendedDynamicState2;
    // extendedDynamicState3 is not lowered above: it goes on meaning only that the extension is
    // enabled, as its structure has a separate bit for each state instead of one for all.
    f.vertexInputDynamicState = f.vertexInputDynamicState && vertexInput.vertexInputDynamicState;
    f.nullDescriptor = f.nullDescriptor && robustness.nullDescriptor;
    // These core features need no extension. They are enabled through the same chain, so the flags
    // match what the device is created with.
    const VkPhysicalDeviceFeatures& core = features.features;
    f.geometryShader = core.geometryShader;
    f.tessellationShader = core.tessellationShader;
    f.samplerAnisotropy = core.samplerAnisotropy;
    f.independentBlend = core.independentBlend;
    f.fillModeNonSolid = core.fillModeNonSolid;
    f.textureCompressionBC = core.textureCompressionBC;
    f.multiViewport = core.multiViewport;
    f.depthClamp = core.depthClamp;
    f.depthBiasClamp = core.depthBiasClamp;
    f.fragmentStoresAndAtomics = core.fragmentStoresAndAtomics;
    f.vertexPipelineStoresAndAtomics = core.vertexPipelineStoresAndAtomics;
    f.occlusionQueryPrecise = core.occlusionQueryPrecise;

    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = m_queueFamily;
    // A single queue serves all the work, which is why its users share queueLock.
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{};
    deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    // The core features travel in this chained VkPhysicalDeviceFeatures2, so pEnabledFeatures has
    // to stay null; Vulkan does not allow both.
    deviceInfo.pNext = &features;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    deviceInfo.enabledExtensionCount = uint32_t(deviceExtensions.size());
    deviceInfo.ppEnabledExtensionNames = deviceExtensions.data();
    // Listed just before the device is made, so that comparing with a list taken afterwards shows
    // which threads appeared in between. Moving it below vkCreateDevice would hide the workers.
    const std::vector<pid_t> threadsBefore = processThreads();
    if (VkResult result = vkCreateDevice(physical, &deviceInfo, nullptr, &m_device); result != VK_SUCCESS)
        return failed(why, std::string("vkCreateDevice failed on ") + m_properties.deviceName + " (VkResult " +
                               std::to_string(int(result)) + ")");
    vkGetDeviceQueue(m_device, m_queueFamily, 0, &m_queue);
    // On Mesa's software device, the compute workers the device started get a processor each.
    VkPhysicalDeviceDriverProperties driver{};
    driver.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES;
    VkPhysicalDeviceProperties2 properties2{};
    properties2.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
    properties2.pNext = &driver;
    vkGetPhysicalDeviceProperties2(physical, &properties2);
    // On any other driver the threads are left alone and m_workerPlacement stays empty.
    if (driver.driverID == VK_DRIVER_ID_MESA_LLVMPIPE)
        m_workerPlacement = placeSoftwareWorkers(threadsBefore, processThreads());
    return true;
}

void VulkanContext::loadEntryPoints(bool debugUtils) {
    VkDevice device = m_device;
    // Loaded without a test of its flag, since takeDeviceExtensions fails when the extension is
    // missing.
    cmdPushDescriptorSet =
        reinterpret_cast<PFN_vkCmdPushDescriptorSetKHR>(vkGetDeviceProcAddr(device, "vkCmdPushDescriptorSetKHR"));
    if (m_features.transformFeedback) {
        cmdBindTransformFeedbackBuffers = reinterpret_cast<PFN_vkCmdBindTransformFeedbackBuffersEXT>(
            vkGetDeviceProcAddr(device, "vkCmdBindTransformFeedbackBuffersEXT"));
        cmdBeginTransformFeedback = reinterpret_cast<PFN_vkCmdBeginTransformFeedbackEXT>(
            vkGetDeviceProcAddr(device, "vkCmdBeginTransformFeedbackEXT"));
        cmdEndTransformFeedback = reinterpret_cast<PFN_vkCmdEndTransformFeedbackEXT>(
            vkGetDeviceProcAddr(device, "vkCmdEndTransformFeedbackEXT"));
        // Loaded whenever transform feedback is on, even if transformFeedbackDraw is false. A
        // caller has to go by that flag, and not by this pointer being set.
        cmdDrawIndirectByteCount = reinterpret_cast<PFN_vkCmdDrawIndirectByteCountEXT>(
            vkGetDeviceProcAddr(device, "vkCmdDrawIndirectByteCountEXT"));
    }
    // Debug utils is an instance extension, so this comes from the instance. It depends on the
    // extension alone, and objects can be named without the validation layer too.
    if (debugUtils)
        setObjectName = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
            vkGetInstanceProcAddr(m_instance, "vkSetDebugUtilsObjectNameEXT"));
}

// Also runs on a context that create gave up halfway, hence the null tests. The order is the
// reverse of creation: the device and the messenger both belong to the instance and must go before
// it.
VulkanContext::~VulkanContext() {
    if (m_device != VK_NULL_HANDLE) {
        // A device may not be destroyed while its queue still has work running.
        vkDeviceWaitIdle(m_device);
        vkDestroyDevice(m_device, nullptr);
    }
    if (m_messenger != VK_NULL_HANDLE) {
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(m_instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy != nullptr)
            destroy(m_instance, m_messenger, nullptr);
    }
    // Under validation this can still send messages through the description chained at creation.
    // m_sink is alive for them, as members are destroyed only after this body ends.
    if (m_instance != VK_NULL_HANDLE)
        vkDestroyInstance(m_instance, nullptr);
}

// Example: with typeBits 0b110, host-visible required and host-cached preferred, where type 1 is
// only host-visible and type 2 is both, type 0 is skipped, type 1 becomes the fallback and type 2
// is returned. If type 2 were not cached, the answer would be 1.
uint32_t VulkanContext::memoryType(uint32_t typeBits, VkMemoryPropertyFlags required,
                                   VkMemoryPropertyFlags preferred) const {
    uint32_t fallback = UINT32_MAX;
    for (uint32_t i = 0; i < m_memory.memoryTypeCount; ++i) {
        if ((typeBits & (1u << i)) == 0)
            continue;
        const VkMemoryPropertyFlags flags = m_memory.memoryTypes[i].propertyFlags;
        if ((flags & required) != required)
            continue;
        // With `preferred` 0 this holds for the first type that has `required`, which is then
        // returned at once.
        if ((flags & preferred) == preferred)
            return i;
        // Keeps the first match. Vulkan lists the faster of two types with equal properties first,
        // so a later one should not replace it.
        if (fallback == UINT32_MAX)
            fallback = i;
    }
    return fallback;
}

} // namespace platform::gpu::vulkan
