// The swap chain's way to a window on the desktop: a Vulkan swapchain on the window's surface,
// made on the Vulkan executor's device. Each present blits the back buffer's device image into
// the image the swapchain hands out and queues it in FIFO order, so the display's refresh paces
// the frames. The present itself runs on a thread of the presenter's, one image at a time, so that
// the caller builds the next frame while the device draws this one (a software device's
// presentation waits for the frame's drawing). The swapchain is made again when the window's size
// changes or the surface reports it out of date.
#pragma once

#include "../DeviceExecutor.h"
#include "platform/gpu/Gpu.h"
#include "platform/window/Window.h"

#include <vulkan/vulkan.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;

namespace platform::gpu::vulkan {

class VulkanExecutor;

class WindowPresenter final : public WindowOutput {
public:
    // Null, with the reason in `why`, when the executor's instance has no surface extensions, the
    // window has no desktop window, or the surface cannot be presented from the executor's queue.
    static std::unique_ptr<WindowPresenter> create(std::shared_ptr<VulkanExecutor> executor,
                                                   WindowHandle window, std::string* why);
    ~WindowPresenter() override;
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // Shows the back buffer in the window: the blit is submitted here, the present runs on the
    // present thread, and the next present waits for it (while the swapchain's queue is full, FIFO,
    // or a software device draws the frame). False when nothing was handed over (a minimised window,
    // a multisampled back buffer, a failure named on standard error once); what the present itself
    // says of the swapchain (out of date, the surface lost) the next present takes in.
    bool present(Resource& backBuffer) override;
    // The window's size changed: the next present makes the swapchain again.
    void resized() override { m_stale = true; }
    uint64_t presented() const override { return m_presented; }
    // Swapchains made so far (the first, and one for each change of size or lost surface), and
    // the size of the last.
    uint64_t outputsMade() const override { return m_swapchainsMade; }
    uint32_t width() const override { return m_extent.width; }
    uint32_t height() const override { return m_extent.height; }
    // The display's refresh interval as it was when the last swapchain was made (0: not known).
    int64_t refreshIntervalNs() const override { return m_refreshNs; }

private:
    WindowPresenter() = default;
    bool makeSwapchain();
    // A lost surface is made again on the same window (its old swapchain goes first).
    bool remakeSurface();
    void dropSwapchain(VkSwapchainKHR keep);
    void dropSurface();
    void failure(const std::string& text);
    void presentLoop();
    void startPresent(uint32_t index);
    void finishPresent();

    std::shared_ptr<VulkanExecutor> m_executor;
    WindowHandle m_window = nullptr;
    // The window's SDL window, which stays while the surface is on it (SdlWindow.h).
    SDL_Window* m_sdl = nullptr;
    VkSurfaceKHR m_surface = VK_NULL_HANDLE;
    VkSwapchainKHR m_swapchain = VK_NULL_HANDLE;
    VkFormat m_format = VK_FORMAT_UNDEFINED;
    VkExtent2D m_extent{};
    std::vector<VkImage> m_images;
    // Signalled by each image's blit, waited by its present.
    std::vector<VkSemaphore> m_shown;
    VkSemaphore m_acquired = VK_NULL_HANDLE;
    VkCommandPool m_pool = VK_NULL_HANDLE;
    VkCommandBuffer m_commands = VK_NULL_HANDLE;
    VkFence m_done = VK_NULL_HANDLE;
    VkFormat m_sourceFormat = VK_FORMAT_UNDEFINED;
    bool m_stale = false;
    bool m_reported = false;
    // Surfaces lost in a row; a present gives up on the window after a few.
    int m_surfaceLosses = 0;
    bool m_surfaceLost = false;
    uint64_t m_presented = 0;
    uint64_t m_swapchainsMade = 0;
    int64_t m_refreshNs = 0;
    // The present thread and the one image handed to it (presentLoop).
    std::thread m_thread;
    std::mutex m_jobLock;
    std::condition_variable m_jobChanged;
    bool m_jobPending = false;
    bool m_quit = false;
    uint32_t m_jobIndex = 0;
    VkResult m_jobResult = VK_SUCCESS;
    // A present was handed over that finishPresent has not yet waited for (the caller's thread).
    bool m_jobHanded = false;
};

} // namespace platform::gpu::vulkan
