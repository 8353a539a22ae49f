// The debug text console draws its line with the demo set's glyph font on the Vulkan executor, in
// the state the device's information overlay gives it: each character's cell shows that
// character's glyph in the console's colour, blended by the font's coverage, and a blank cell stays
// the clear colour.
#include "DemoArt.h"
#include "TextureFileWriter.h"

#include "TestTextures.h"
#include "vxgl/dx11/DebugConsole.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/file/ByteArrayInputStream.h"

#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuTest.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// Named: the unity batches join this file with others that have their own sizes.
namespace consoledraw {

constexpr uint32_t kWidth = 64, kHeight = 32;

TEST(DemoConsoleFontOnVulkan, EachCellShowsItsCharactersGlyphInTheConsolesColourByItsCoverage) {
    std::string why;
    if (!platform::gpu::executorAvailable(platform::gpu::Executor::Vulkan, &why))
        GTEST_SKIP() << "no Vulkan device: " << why;
    ScopedVariable executor("NERITH_GPU", "vulkan"), validation("NERITH_GPU_VALIDATION", "1"),
        frames("NERITH_GPU_RENDER_FRAMES", nullptr);
    testsupport::TestGraphicsDevice device;
    ASSERT_NE(device.get(), nullptr);
    ASSERT_EQ(platform::gpu::deviceExecutor(*device->getGpuDevice()), platform::gpu::Executor::Vulkan);

    // The font file as the demo set writes it: the 16 x 8 grid of 8 x 16 cells, 128 x 128 texels.
    demodata::art::Canvas font;
    std::string error;
    ASSERT_TRUE(demodata::art::consoleFont(&font, &error)) << error;
    texfile::File file;
    file.textures.push_back(texfile::makeRgbaTexture(font.rgba(), 128, 128, false));
    const std::vector<uint8_t> bytes = texfile::writeTextureFile(file);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CDX11TexContext* texture = device->createTextureFromFile(&stream);
    ASSERT_NE(texture, nullptr);

    // "H l" in green from (8, 8): cells x 8-16, 16-24 (blank) and 24-32, y 8-24.
    vxgl::S_DEBUG_CONSOLE console;
    ASSERT_TRUE(console.initFont(device.get(), 8, 8, 6, 128, 128, 8, 16, texture, 0));
    console.setColor(0xFF00FF00u);
    ASSERT_TRUE(device->beginFrame(vxgl::CLEAR_COLOR | vxgl::CLEAR_DEPTH, 0xFF000000u));
    // The state the device's information overlay draws its console in: alpha blending, 2D mode.
    device->setBlendEnable(0, true);
    device->setBlendMode(0x00554400u);
    device->pushRenderState();
    console.puts("H l");
    device->popRenderState();
    device->endFrame();
    device->present();
    platform::gpu::GpuTest gpu(device->getGpuDevice());
    EXPECT_EQ(gpu.validationErrorCount(), 0u)
        << (gpu.validationErrors().empty() ? std::string() : gpu.validationErrors().front());
    const std::vector<uint8_t> screen = gpu.subresourceBytes(device->getBackBuffer()->getTexture(), 0);
    ASSERT_EQ(screen.size(), size_t(kWidth) * kHeight * 4);

    // A cell's pixels follow the font's own texels of that character: the default textured role
    // outputs twice texture x colour, so green is blended in by twice the texel's coverage (its
    // alpha), red and blue stay at the clear colour's 0; nothing else is lit on the screen.
    const auto litInCell = [&](uint32_t left, char c, int* wrong) {
        int lit = 0;
        const uint32_t u0 = uint32_t(c % 16) * 8, v0 = uint32_t(c / 16) * 16;
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                const uint8_t* p = &screen[(size_t(8 + y) * kWidth + left + x) * 4];
                const int alpha = font.at(u0 + x, v0 + y).a;
                lit += p[1] > 128 ? 1 : 0;
                if (std::abs(int(p[1]) - std::min(255, 2 * alpha)) > 3 || p[0] != 0 || p[2] != 0)
                    ++*wrong;
            }
        return lit;
    };
    int wrong = 0;
    EXPECT_GT(litInCell(8, 'H', &wrong), 15) << "the H's strokes";
    EXPECT_EQ(litInCell(16, ' ', &wrong), 0) << "the blank cell";
    EXPECT_GT(litInCell(24, 'l', &wrong), 8) << "the l's stroke";
    EXPECT_EQ(wrong, 0) << "pixels that differ from the font's texels of their character";
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const bool inside = x >= 8 && x < 32 && y >= 8 && y < 24;
            if (!inside) {
                ASSERT_EQ(screen[(size_t(y) * kWidth + x) * 4 + 1], 0) << "outside the line at " << x << ", " << y;
            }
        }
    texture->release();
}

} // namespace consoledraw
