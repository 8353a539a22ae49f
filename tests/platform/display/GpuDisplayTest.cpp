// The swap chain's back-buffer dump: chosen presents (or every 60th) and the last frame are
// written as PNG files holding what was drawn; presents of a thread that does not count its own
// are shown but not numbered.
#include "platform/gpu/Gpu.h"
#include "platform/display/GpuDisplay.h"

#include "../TempFolder.h"
#include "DumpingSwapChain.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform::gpu;
using nerith_test::DumpingSwapChain;

// The RGBA texels of a PNG file; empty when it cannot be read.
std::vector<uint8_t> readPng(const std::string& path, uint32_t* width) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> texels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, texels.data(), 0, nullptr))
        return {};
    *width = image.width;
    return texels;
}

// Presents `count` frames into a folder, frame n cleared to (n * 40, 255 - n * 40, 0) with alpha
// one half (the dumps show the colour as the screen does, opaque), those in
// `uncounted` from a thread whose presents do not count; answers the files written.
std::vector<std::string> presentFrames(const nerith_test::TempFolder& folder, const char* frames, int count,
                                       const std::vector<int>& uncounted = {}) {
    {
        // The chain dumps its last frame as it goes.
        DumpingSwapChain made(folder.path().string(), frames, 8, 4);
        EXPECT_TRUE(made.made());
        if (!made.made())
            return {};
        Device* device = made.device();
        SwapChain* chain = made.chain();
        DeviceContext* context = nullptr;
        device->GetImmediateContext(&context);
        Texture2D* buffer = nullptr;
        EXPECT_EQ(chain->GetBuffer(0, &buffer), kOk);
        View* view = nullptr;
        EXPECT_EQ(device->CreateRenderTargetView(buffer, nullptr, &view), kOk);
        for (int n = 1; n <= count; ++n) {
            const float colour[4] = {n * 40 / 255.0f, (255 - n * 40) / 255.0f, 0, 0.5f};
            context->ClearRenderTargetView(view, colour);
            if (std::find(uncounted.begin(), uncounted.end(), n) != uncounted.end()) {
                std::thread loading([chain] {
                    setThreadPresentsCounted(false);
                    chain->Present(0, 0);
                });
                loading.join();
            } else {
                chain->Present(0, 0);
            }
        }
        EXPECT_EQ(chain->presentCount(), uint64_t(count) - uncounted.size());
        view->Release();
        buffer->Release();
        context->Release();
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GpuDisplayDump, ChosenPresentsAndTheLastFrameAreWrittenWithWhatWasDrawn) {
    nerith_test::TempFolder folder;
    EXPECT_EQ(presentFrames(folder, "3,1", 4),
              (std::vector<std::string>{"frame-000001.png", "frame-000003.png", "frame-000004-last.png"}));
    uint32_t width = 0;
    const std::vector<uint8_t> third = readPng(folder.file("frame-000003.png"), &width);
    ASSERT_EQ(third.size(), 8u * 4u * 4u);
    EXPECT_EQ(width, 8u);
    EXPECT_EQ((std::vector<uint8_t>(third.end() - 4, third.end())), (std::vector<uint8_t>{120, 135, 0, 255}));
    const std::vector<uint8_t> last = readPng(folder.file("frame-000004-last.png"), &width);
    ASSERT_EQ(last.size(), 8u * 4u * 4u);
    EXPECT_EQ((std::vector<uint8_t>(last.begin(), last.begin() + 4)), (std::vector<uint8_t>{160, 95, 0, 255}));
}

TEST(GpuDisplayDump, PresentsOfAThreadThatDoesNotCountThemAreNotNumberedOrDumped) {
    nerith_test::TempFolder folder;
    // Presents 2 and 3 come from such a thread: the counted presents 2 and 3 are the 4th and 5th.
    EXPECT_EQ(presentFrames(folder, "2,3", 5, {2, 3}),
              (std::vector<std::string>{"frame-000002.png", "frame-000003-last.png", "frame-000003.png"}));
    uint32_t width = 0;
    const std::vector<uint8_t> second = readPng(folder.file("frame-000002.png"), &width);
    ASSERT_EQ(second.size(), 8u * 4u * 4u);
    EXPECT_EQ((std::vector<uint8_t>(second.begin(), second.begin() + 4)),
              (std::vector<uint8_t>{160, 95, 0, 255}));
}

TEST(GpuDisplayDump, AListThatDoesNotReadFallsBackToEverySixtiethPresent) {
    for (const char* frames : {"0", "2,x", "-3", "4,,5"}) {
        platform::resetReportedSettings();
        nerith_test::TempFolder folder;
        EXPECT_EQ(presentFrames(folder, frames, 61), (std::vector<std::string>{"frame-000060.png", "frame-000061-last.png"}))
            << frames;
    }
}

} // namespace
