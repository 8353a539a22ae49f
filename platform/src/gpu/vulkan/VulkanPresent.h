// The swap chain's way to a window on the desktop: a Vulkan swapchain on the window's surface,
// made on the Vulkan executor's device. Each present blits the back buffer's device image into
// the image the swapchain hands out and queues it in FIFO order, so the display's refresh paces
// the frames. The swapchain is made again when the window's size changes or the surface reports
// it out of date.
#pragma once

#include "../DeviceExecutor.h"
#include "platform/gpu/Gpu.h"
#include "platform/window/Window.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <string>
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

    // Shows the back buffer in the window; waits while the swapchain's queue is full (FIFO). False
    // when nothing was shown (a minimised window, a multisampled back buffer, a failure named on
    // standard error once).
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
};

} // namespace platform::gpu::vulkan
