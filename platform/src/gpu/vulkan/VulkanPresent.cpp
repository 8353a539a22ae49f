// The swap chain's Vulkan swapchain on a window's surface (VulkanPresent.h), and the executor's
// side of it: the back buffer's device image brought up to date for a present.
#include "VulkanPresent.h"

#include "VulkanExecutor.h"
#include "VulkanResources.h"

#include "platform/system/SystemAllocations.h"

#include "../../window/SdlWindow.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>

namespace platform::gpu::vulkan {

// Work recorded so far is submitted first, so the wait covers it too. Vulkan requires that no
// other thread uses the device's queues during vkDeviceWaitIdle, so the queue lock is held across
// it, which keeps the present thread's vkQueuePresentKHR out.
void VulkanExecutor::waitIdle() {
    platform::SystemAllocationScope scope;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    ++m_epoch;
    submit(true);
    std::lock_guard queue(m_context->queueLock());
    vkDeviceWaitIdle(m_context->device());
}

// Calls `use` at most once, before returning and with the executor's lock held, so a callback may
// capture the caller's locals by reference. False means that `use` was not called.
bool VulkanExecutor::withPresentSource(Resource& texture,
                                       const std::function<void(const PresentSource&)>& use) {
    platform::SystemAllocationScope scope;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    ++m_epoch;
    auto* mirror = static_cast<VulkanResource*>(texture.executorSide());
    // The order matters: the mirror is tested before it is dereferenced, and its image is looked
    // at only after make has succeeded.
    if (mirror == nullptr || !make(*mirror) || mirror->image == VK_NULL_HANDLE || mirror->sides.empty() ||
        !upload(*mirror, 0))
        return false;
    // The work that draws the back buffer goes to the queue before `use` submits its own commands.
    // The barrier in present only orders its read after earlier submissions, so a later submit
    // here would let the copy read an unfinished frame.
    submit(false);
    use(PresentSource{
        mirror->image, mirror->format, {mirror->extent.width, mirror->extent.height}, mirror->samples});
    return true;
}

namespace {

// Gives the numeric code, not the enum's name: vkQueueSubmit with VK_ERROR_DEVICE_LOST reads
// "vkQueueSubmit failed (VkResult -4)".
std::string resultText(const char* call, VkResult result) {
    return std::string(call) + " failed (VkResult " + std::to_string(int(result)) + ")";
}

} // namespace

// Makes what does not depend on the window's size: surface, command pool and buffer, fence and
// acquire semaphore. The swapchain is left to the first present, which knows the back buffer's
// format. On failure the result is null and `why`, if given, holds the reason.
std::unique_ptr<WindowPresenter> WindowPresenter::create(std::shared_ptr<VulkanExecutor> executor,
                                                         WindowHandle window, std::string* why) {
    auto fail = [why](const std::string& text) -> std::unique_ptr<WindowPresenter> {
        if (why != nullptr)
            *why = text;
        return nullptr;
    };
    if (!executor)
        return fail("the device has no Vulkan executor");
    VulkanContext& context = executor->context();
    if (!context.features().surface || !context.features().swapchain)
        return fail("the Vulkan device was made without surface and swapchain extensions (no desktop window "
                    "existed when it was made)");
    if (desktop::sdlWindowOf(window) == nullptr)
        return fail("the output window is not on the desktop");
    std::unique_ptr<WindowPresenter> presenter(new WindowPresenter());
    // The executor is handed over before anything is created, because the destructor reaches the
    // device through it. Every later failure return can then just drop the half-built presenter.
    // The `context` reference stays good since the presenter now holds the executor.
    presenter->m_executor = std::move(executor);
    presenter->m_window = window;
    presenter->m_sdl = desktop::sdlWindowOf(window);
    std::string error;
    if (!desktop::createVulkanSurface(window, context.instance(), &presenter->m_surface, &error))
        return fail("no Vulkan surface on the window: " + error);
    VkBool32 supported = VK_FALSE;
    vkGetPhysicalDeviceSurfaceSupportKHR(context.physicalDevice(), context.queueFamily(),
                                         presenter->m_surface, &supported);
    if (!supported)
        return fail("the Vulkan device's queue cannot present to the window");
    VkDevice device = context.device();
    VkCommandPoolCreateInfo pool{};
    pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Lets present reset its one command buffer by itself with vkResetCommandBuffer, which is not
    // allowed on a pool made without this flag.
    pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pool.queueFamilyIndex = context.queueFamily();
    if (VkResult result = vkCreateCommandPool(device, &pool, nullptr, &presenter->m_pool);
        result != VK_SUCCESS)
        return fail(resultText("vkCreateCommandPool", result));
    VkCommandBufferAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocate.commandPool = presenter->m_pool;
    allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocate.commandBufferCount = 1;
    if (VkResult result = vkAllocateCommandBuffers(device, &allocate, &presenter->m_commands);
        result != VK_SUCCESS)
        return fail(resultText("vkAllocateCommandBuffers", result));
    VkFenceCreateInfo fence{};
    fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    // The fence starts signalled because present waits on it with no timeout before its first
    // submit. Unsignalled, that first wait would never end.
    fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    VkSemaphoreCreateInfo semaphore{};
    semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    if (vkCreateFence(device, &fence, nullptr, &presenter->m_done) != VK_SUCCESS ||
        vkCreateSemaphore(device, &semaphore, nullptr, &presenter->m_acquired) != VK_SUCCESS)
        return fail("the present's fence or semaphore could not be made");
    return presenter;
}

// Also runs on a presenter that create gave up on halfway, so each handle is tested before use.
// The present thread is joined before the wait for idle: it uses the swapchain and the per-image
// semaphores without a lock, and they are destroyed next.
WindowPresenter::~WindowPresenter() {
    if (!m_executor)
        return;
    finishPresent();
    if (m_thread.joinable()) {
        {
            std::lock_guard guard(m_jobLock);
            // Set under the lock so that the thread cannot test its condition, miss the change and
            // then go to sleep after the notify.
            m_quit = true;
        }
        m_jobChanged.notify_all();
        m_thread.join();
    }
    VulkanContext& context = m_executor->context();
    VkDevice device = context.device();
    // Every present and blit is done before their objects go.
    m_executor->waitIdle();
    dropSwapchain(VK_NULL_HANDLE);
    if (m_swapchain != VK_NULL_HANDLE)
        vkDestroySwapchainKHR(device, m_swapchain, nullptr);
    if (m_acquired != VK_NULL_HANDLE)
        vkDestroySemaphore(device, m_acquired, nullptr);
    if (m_done != VK_NULL_HANDLE)
        vkDestroyFence(device, m_done, nullptr);
    if (m_pool != VK_NULL_HANDLE)
        vkDestroyCommandPool(device, m_pool, nullptr);
    // The surface goes last, as Vulkan requires the swapchains made on it to be destroyed before
    // it.
    dropSurface();
}

// The surface goes, and with it the hold it had on the window's SDL window (SdlWindow.h).
void WindowPresenter::dropSurface() {
    if (m_surface == VK_NULL_HANDLE)
        return;
    vkDestroySurfaceKHR(m_executor->context().instance(), m_surface, nullptr);
    m_surface = VK_NULL_HANDLE;
    desktop::releaseVulkanSurface(m_sdl);
}

// Prints only the first failure. Present runs every frame, and a lasting fault would otherwise
// print a line each time.
void WindowPresenter::failure(const std::string& text) {
    if (!m_reported)
        std::fprintf(stderr, "gpu: the window shows no frames: %s\n", text.c_str());
    m_reported = true;
}

// The per-image semaphores go; the swapchain too unless it is `keep` (the old one a new swapchain
// is made from is destroyed after the new one exists).
void WindowPresenter::dropSwapchain(VkSwapchainKHR keep) {
    VkDevice device = m_executor->context().device();
    for (VkSemaphore semaphore : m_shown)
        vkDestroySemaphore(device, semaphore, nullptr);
    m_shown.clear();
    m_images.clear();
    if (m_swapchain != VK_NULL_HANDLE && m_swapchain != keep) {
        vkDestroySwapchainKHR(device, m_swapchain, nullptr);
        m_swapchain = VK_NULL_HANDLE;
    }
}

// Replaces a lost surface and makes a swapchain on the new one. The counter goes back to zero when
// present acquires an image with VK_SUCCESS, so it counts losses without such an acquire between
// them: calls 1 to 3 try, the 4th returns false. This is what ends the retry loop in present.
bool WindowPresenter::remakeSurface() {
    constexpr int kSurfaceLossesTried = 3;
    if (++m_surfaceLosses > kSurfaceLossesTried)
        return false;
    VulkanContext& context = m_executor->context();
    m_executor->waitIdle();
    dropSwapchain(VK_NULL_HANDLE);
    dropSurface();
    std::string error;
    if (!desktop::createVulkanSurface(m_window, context.instance(), &m_surface, &error)) {
        failure("no Vulkan surface on the window: " + error);
        return false;
    }
    return makeSwapchain();
}

// Builds a swapchain for the window's present size and replaces the current one. The device must
// be idle and no present in flight, because the old swapchain and its semaphores are destroyed
// here. Expects m_sourceFormat to be set already. The early false returns leave the old swapchain
// and m_stale as they were, so a stale swapchain is tried again at the next present.
bool WindowPresenter::makeSwapchain() {
    VulkanContext& context = m_executor->context();
    VkPhysicalDevice physical = context.physicalDevice();
    VkDevice device = context.device();
    VkSurfaceCapabilitiesKHR caps{};
    if (VkResult result = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, m_surface, &caps);
        result != VK_SUCCESS) {
        failure(resultText("vkGetPhysicalDeviceSurfaceCapabilitiesKHR", result));
        return false;
    }
    VkExtent2D extent = caps.currentExtent;
    // A width of UINT32_MAX is Vulkan's way of saying that the swapchain decides the surface's
    // size. The window's drawable size is used then, held to the surface's limits: 5000 wide with
    // a maximum of 4096 gives 4096.
    if (extent.width == UINT32_MAX) {
        uint32_t width = 0, height = 0;
        desktop::desktopDrawableSize(m_window, &width, &height);
        extent = {std::clamp(width, caps.minImageExtent.width, caps.maxImageExtent.width),
                  std::clamp(height, caps.minImageExtent.height, caps.maxImageExtent.height)};
    }
    // A minimised window has no area: nothing is shown until it has again.
    if (extent.width == 0 || extent.height == 0)
        return false;
    if ((caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT) == 0) {
        failure("the window's surface takes no transfers");
        return false;
    }
    uint32_t count = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(physical, m_surface, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(physical, m_surface, &count, formats.data());
    if (formats.empty()) {
        failure("the window's surface offers no formats");
        return false;
    }
    // The back buffer's own format copies texels unchanged; else an 8-bit UNORM one, else the first.
    VkSurfaceFormatKHR chosen = formats[0];
    // Starting at -1 lets the first format win even with rank 0, and the strict comparison keeps
    // the earlier of two equals. For an R8G8B8A8_UNORM source and the offers B8G8R8A8_SRGB,
    // B8G8R8A8_UNORM, R8G8B8A8_UNORM the ranks are 0, 2, 3, so the third is taken.
    int rank = -1;
    for (const VkSurfaceFormatKHR& format : formats) {
        const int r = format.format == m_sourceFormat ? 3
                      : format.format == VK_FORMAT_B8G8R8A8_UNORM || format.format == VK_FORMAT_R8G8B8A8_UNORM
                          ? 2
                          : 0;
        if (r > rank) {
            rank = r;
            chosen = format;
        }
    }
    // At least two images, so one can be drawn while another is on display: a minimum of 1 gives
    // 2, a minimum of 3 stays 3.
    uint32_t images = std::max(caps.minImageCount, 2u);
    // A maximum of 0 means that the surface sets no upper limit; clamping to it would ask for no
    // images.
    if (caps.maxImageCount != 0)
        images = std::min(images, caps.maxImageCount);
    // Opaque keeps the back buffer's alpha from making the window see-through. Where the surface
    // lacks it, the first supported mode of the list is taken.
    VkCompositeAlphaFlagBitsKHR alpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    if ((caps.supportedCompositeAlpha & alpha) == 0)
        for (VkCompositeAlphaFlagBitsKHR bit :
             {VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR, VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR,
              VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR})
            if (caps.supportedCompositeAlpha & bit) {
                alpha = bit;
                break;
            }
    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = m_surface;
    info.minImageCount = images;
    info.imageFormat = chosen.format;
    info.imageColorSpace = chosen.colorSpace;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    // The images are only ever the target of present's copy or blit, never rendered to, so
    // transfer use is enough.
    info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = (caps.supportedTransforms & VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR)
                            ? VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR
                            : caps.currentTransform;
    info.compositeAlpha = alpha;
    // FIFO: every device offers it, and presents wait for the display's refresh.
    info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
    info.clipped = VK_TRUE;
    info.oldSwapchain = m_swapchain;
    VkSwapchainKHR made = VK_NULL_HANDLE;
    const VkResult result = vkCreateSwapchainKHR(device, &info, nullptr, &made);
    const VkSwapchainKHR old = m_swapchain;
    // Done whether or not the creation worked: a swapchain passed as oldSwapchain is retired even
    // when the call fails, and no more images can be acquired from it. After a failure m_swapchain
    // is null, which makes the next present try again.
    dropSwapchain(old);
    if (old != VK_NULL_HANDLE)
        vkDestroySwapchainKHR(device, old, nullptr);
    m_swapchain = VK_NULL_HANDLE;
    if (result != VK_SUCCESS) {
        failure(resultText("vkCreateSwapchainKHR", result));
        return false;
    }
    m_swapchain = made;
    m_format = chosen.format;
    m_extent = extent;
    ++m_swapchainsMade;
    const int hertz = desktop::desktopRefreshRate(m_window);
    // Nanoseconds per refresh, rounded down: 60 Hz gives 16666666. An unknown rate of 0 or less
    // gives 0 and avoids the division.
    m_refreshNs = hertz > 0 ? 1000000000ll / hertz : 0;
    // The driver may make more images than minImageCount asked for, so images and semaphores are
    // sized by the count it reports.
    vkGetSwapchainImagesKHR(device, m_swapchain, &count, nullptr);
    m_images.resize(count);
    vkGetSwapchainImagesKHR(device, m_swapchain, &count, m_images.data());
    VkSemaphoreCreateInfo semaphore{};
    semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    // All entries start null, so if one creation fails, dropSwapchain can pass the whole list to
    // vkDestroySemaphore, which ignores null handles.
    m_shown.assign(count, VK_NULL_HANDLE);
    for (VkSemaphore& shown : m_shown)
        if (vkCreateSemaphore(device, &semaphore, nullptr, &shown) != VK_SUCCESS) {
            failure("the present's semaphores could not be made");
            dropSwapchain(VK_NULL_HANDLE);
            return false;
        }
    m_stale = false;
    return true;
}

// The present thread: shows each image handed to it. A software device's presentation engine
// waits in vkQueuePresentKHR until the device has drawn the frame; here it waits beside the
// caller, which goes on with the next frame.
void WindowPresenter::presentLoop() {
    platform::SystemAllocationScope scope;
    std::unique_lock guard(m_jobLock);
    for (;;) {
        m_jobChanged.wait(guard, [this] { return m_quit || m_jobPending; });
        // Quit is obeyed only when no job is pending, so an image already handed over is still
        // presented.
        if (!m_jobPending)
            return;
        const uint32_t index = m_jobIndex;
        // The job lock is not held during the present, which may block. m_shown and m_swapchain
        // are read without it: the presenting thread changes them only after finishPresent has
        // seen this job end.
        guard.unlock();
        VkPresentInfoKHR info{};
        info.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
        info.waitSemaphoreCount = 1;
        info.pWaitSemaphores = &m_shown[index];
        info.swapchainCount = 1;
        info.pSwapchains = &m_swapchain;
        info.pImageIndices = &index;
        VkResult result = VK_SUCCESS;
        {
            std::lock_guard queue(m_executor->context().queueLock());
            result = vkQueuePresentKHR(m_executor->context().queue(), &info);
        }
        guard.lock();
        // The result is stored before the pending flag is cleared, both under the lock, so
        // finishPresent never wakes to an old result.
        m_jobResult = result;
        m_jobPending = false;
        m_jobChanged.notify_all();
    }
}

// Hands one image to the present thread, which is started at the first call. There is a single job
// slot, so finishPresent must have taken in the previous job. The submit that signals the image's
// semaphore must already be on the queue, since the present waits on it.
void WindowPresenter::startPresent(uint32_t index) {
    if (!m_thread.joinable())
        m_thread = std::thread([this] { presentLoop(); });
    {
        std::lock_guard guard(m_jobLock);
        m_jobIndex = index;
        m_jobPending = true;
        m_jobResult = VK_SUCCESS;
    }
    m_jobChanged.notify_all();
    // Read and written by the presenting side alone, hence outside the lock. It tells
    // finishPresent that a result is still to be collected, even if the thread is already done.
    m_jobHanded = true;
}

// Waits for the image handed to the present thread to be shown, and takes in what its present
// said of the swapchain.
void WindowPresenter::finishPresent() {
    if (!m_jobHanded)
        return;
    m_jobHanded = false;
    VkResult result = VK_SUCCESS;
    {
        std::unique_lock guard(m_jobLock);
        m_jobChanged.wait(guard, [this] { return !m_jobPending; });
        result = m_jobResult;
    }
    // These results only set flags; the next steps of present act on them, so the swapchain is
    // never replaced from the present thread. Suboptimal means the image was shown but the
    // swapchain no longer fits the surface exactly.
    if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR)
        m_stale = true;
    else if (result == VK_ERROR_SURFACE_LOST_KHR)
        m_surfaceLost = true;
    else if (result != VK_SUCCESS)
        failure(resultText("vkQueuePresentKHR", result));
}

// Copies or scales the back buffer onto the next swapchain image and hands that to the present
// thread. True means the image was handed over, not that it was shown: the outcome of its present
// is read at the start of the next call, or in the destructor.
bool WindowPresenter::present(Resource& backBuffer) {
    // The swapchain and the objects of a present are used again only once the last is shown.
    finishPresent();
    if (backBuffer.kind() != Kind::Texture2D)
        return false;
    const Texture2DDesc& desc = static_cast<Texture2D&>(backBuffer).GetDesc();
    if (desc.SampleCount > 1) {
        failure("a multisampled back buffer is not shown");
        return false;
    }
    VulkanContext& context = m_executor->context();
    VkDevice device = context.device();
    // Set before any makeSwapchain below, which ranks the surface's formats against it. A later
    // change of format does not by itself remake the swapchain; the blit then converts.
    m_sourceFormat = vulkanImageFormat(desc.Format, desc.BindFlags);
    if (m_surfaceLost) {
        m_surfaceLost = false;
        if (!remakeSurface())
            return false;
    } else if (m_stale || m_swapchain == VK_NULL_HANDLE) {
        // The swapchain being replaced may still be presenting.
        m_executor->waitIdle();
        if (!makeSwapchain())
            return false;
    }
    uint32_t index = 0;
    VkResult acquired =
        vkAcquireNextImageKHR(device, m_swapchain, UINT64_MAX, m_acquired, VK_NULL_HANDLE, &index);
    // Tried once more with a new swapchain. If that is out of date as well, as during a resize,
    // the frame is dropped without a message and m_stale brings another swapchain at the next
    // present.
    if (acquired == VK_ERROR_OUT_OF_DATE_KHR) {
        m_executor->waitIdle();
        if (!makeSwapchain())
            return false;
        acquired = vkAcquireNextImageKHR(device, m_swapchain, UINT64_MAX, m_acquired, VK_NULL_HANDLE, &index);
    }
    // The window system may drop a window's surface (the window was remade, its connection
    // reset): the window is still there, so the present goes on with a new surface.
    while (acquired == VK_ERROR_SURFACE_LOST_KHR && remakeSurface())
        acquired = vkAcquireNextImageKHR(device, m_swapchain, UINT64_MAX, m_acquired, VK_NULL_HANDLE, &index);
    if (acquired == VK_SUCCESS)
        m_surfaceLosses = 0;
    if (acquired != VK_SUCCESS && acquired != VK_SUBOPTIMAL_KHR) {
        if (acquired != VK_ERROR_OUT_OF_DATE_KHR)
            failure(resultText("vkAcquireNextImageKHR", acquired));
        m_stale = true;
        return false;
    }
    // A suboptimal acquire still delivers an image and signals the semaphore, so this frame is
    // shown and the swapchain is replaced afterwards.
    if (acquired == VK_SUBOPTIMAL_KHR)
        m_stale = true;
    // The single command buffer may be reset only when its previous submission has finished on the
    // device.
    vkWaitForFences(device, 1, &m_done, VK_TRUE, UINT64_MAX);
    bool shown = false;
    const bool ran =
        m_executor->withPresentSource(backBuffer, [&](const VulkanExecutor::PresentSource& source) {
            VkCommandBuffer commands = m_commands;
            vkResetCommandBuffer(commands, 0);
            VkCommandBufferBeginInfo begin{};
            begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
            begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
            vkBeginCommandBuffer(commands, &begin);
            const VkImageSubresourceRange color{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
            // The device's writes to the back buffer (earlier submissions) before the transfer reads
            // it; the swapchain image becomes a transfer destination.
            VkImageMemoryBarrier before[2]{};
            before[0].sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
            before[0].srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
            before[0].dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
            before[0].oldLayout = VK_IMAGE_LAYOUT_GENERAL;
            before[0].newLayout = VK_IMAGE_LAYOUT_GENERAL;
            before[0].srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            before[0].dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            before[0].image = source.image;
            before[0].subresourceRange = color;
            before[1] = before[0];
            // Nothing of the image's old contents is needed, since the copy or blit covers all of
            // it. The undefined old layout allows them to be discarded.
            before[1].srcAccessMask = 0;
            before[1].dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            before[1].oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
            before[1].newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
            before[1].image = m_images[index];
            vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                                 0, 0, nullptr, 0, nullptr, 2, before);
            const VkImageSubresourceLayers layers{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            if (source.format == m_format && source.extent.width == m_extent.width &&
                source.extent.height == m_extent.height) {
                // Same format and size: the texels unchanged.
                VkImageCopy copy{};
                copy.srcSubresource = layers;
                copy.dstSubresource = layers;
                copy.extent = {m_extent.width, m_extent.height, 1};
                vkCmdCopyImage(commands, source.image, VK_IMAGE_LAYOUT_GENERAL, m_images[index],
                               VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
            } else {
                // Scales and converts the format, which a copy cannot. A 1280x720 back buffer in a
                // 1920x1080 window runs from corner 0,0 to 1280,720 in the source and to 1920,1080
                // in the target. The image is stretched to fill the window, and the nearest filter
                // does not blend texels.
                VkImageBlit blit{};
                blit.srcSubresource = layers;
                blit.dstSubresource = layers;
                blit.srcOffsets[1] = {int32_t(source.extent.width), int32_t(source.extent.height), 1};
                blit.dstOffsets[1] = {int32_t(m_extent.width), int32_t(m_extent.height), 1};
                vkCmdBlitImage(commands, source.image, VK_IMAGE_LAYOUT_GENERAL, m_images[index],
                               VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_NEAREST);
            }
            // The image goes to the display; later work on the back buffer waits for the read.
            VkImageMemoryBarrier after = before[1];
            after.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            after.dstAccessMask = 0;
            after.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
            after.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
            vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT,
                                 VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT | VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0,
                                 0, nullptr, 0, nullptr, 1, &after);
            vkEndCommandBuffer(commands);
            // Only the transfer waits for the image to be acquired. The first barrier's source
            // stages include the transfer stage, so the change of layout also comes after that
            // wait.
            const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_TRANSFER_BIT;
            VkSubmitInfo submit{};
            submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
            submit.waitSemaphoreCount = 1;
            submit.pWaitSemaphores = &m_acquired;
            submit.pWaitDstStageMask = &waitStage;
            submit.commandBufferCount = 1;
            submit.pCommandBuffers = &commands;
            submit.signalSemaphoreCount = 1;
            // One semaphore per image: the display side may still be waiting on the one of an
            // earlier present, and it is known to be free only when the same image is acquired
            // again.
            submit.pSignalSemaphores = &m_shown[index];
            // Reset here and not right after the wait: if the callback is not called, the fence
            // stays signalled and the next present does not hang on it.
            vkResetFences(device, 1, &m_done);
            VkResult result = VK_SUCCESS;
            {
                // The present thread uses the same queue, and Vulkan does not allow two threads to
                // use one at once.
                std::lock_guard queue(context.queueLock());
                result = vkQueueSubmit(context.queue(), 1, &submit, m_done);
            }
            if (result != VK_SUCCESS) {
                failure(resultText("vkQueueSubmit", result));
                return;
            }
            startPresent(index);
            shown = true;
        });
    if (!ran) {
        // The acquired image is still owed a present, and the acquire's semaphore a wait: the
        // swapchain is made again at the next present.
        failure("the back buffer has no device image");
        m_executor->waitIdle();
        VkSemaphoreCreateInfo semaphore{};
        semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
        // A semaphore that the acquire has signalled cannot be given to another acquire until
        // something has waited on it. Nothing was submitted to do so, so an unsignalled one takes
        // its place.
        vkDestroySemaphore(device, m_acquired, nullptr);
        vkCreateSemaphore(device, &semaphore, nullptr, &m_acquired);
        dropSwapchain(VK_NULL_HANDLE);
        return false;
    }
    if (shown)
        ++m_presented;
    return shown;
}

} // namespace platform::gpu::vulkan
