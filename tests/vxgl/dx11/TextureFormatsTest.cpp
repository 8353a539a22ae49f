// The texture format code table: the rows the GPU seam must be able to store, their sizes against
// the seam's own, the depth and block sets, and the codes without formats.
#include <gtest/gtest.h>

#include "platform/gpu/Gpu.h"
#include "vxgl/dx11/TextureFormats.h"

namespace {

using namespace vxgl;
namespace gpu = platform::gpu;

// Codes whose resource format stays 0 have no row and are skipped, so every check in the loop runs
// on mapped codes only.
TEST(TextureFormatsTest, EveryMappedFormatIsOneTheSeamStoresAndItsSizeAgrees) {
    int32_t mapped = 0;
    for (int32_t code = 0; code < kTextureFormatCodeCount; ++code) {
        S_FORMAT_INFO info;
        getDefaultFormatInfo(info, code);
        if (info.resourceFormat == 0)
            continue;
        ++mapped;
        EXPECT_EQ(info.uavFormat, info.shaderViewFormat) << "code " << code;
        for (uint32_t format : {info.resourceFormat, info.shaderViewFormat, info.shaderViewFormatSrgb,
                                info.targetFormat, info.targetFormatSrgb})
            if (format != 0) {
                EXPECT_NE(gpu::formatBytes(format), 0u) << "code " << code << " format " << format;
            }
        // An 8-byte block works out at 8 * 8 / 16 = 4 bits per pixel and a 16-byte block at 8,
        // while a 4-byte plain texel gives 32.
        const uint32_t bytes = gpu::formatBytes(info.resourceFormat);
        // A block is 16 pixels; anything else is one pixel.
        const uint32_t bits = gpu::isBlockCompressed(info.resourceFormat) ? bytes * 8 / 16 : bytes * 8;
        EXPECT_EQ(int32_t(bits), getFormatCodeBitsPerPixel(code)) << "code " << code;
        EXPECT_EQ(gpu::isBlockCompressed(info.resourceFormat), isBlockFormatCode(code)) << "code " << code;
    }
    // The loop passes over unmapped codes without complaint, so only this count notices a row that
    // has gone missing or been added.
    EXPECT_EQ(mapped, 62);
}

TEST(TextureFormatsTest, NamedRowsSetsAndUnmappedCodes) {
    S_FORMAT_INFO info;
    getDefaultFormatInfo(info, 0);
    EXPECT_EQ(info.shaderViewFormat, uint32_t(gpu::kFormatR8G8B8A8Unorm));
    EXPECT_EQ(info.targetFormatSrgb, uint32_t(gpu::kFormatR8G8B8A8UnormSrgb));
    getDefaultFormatInfo(info, 5);
    EXPECT_EQ(info.targetFormat, uint32_t(gpu::kFormatD24UnormS8Uint));
    EXPECT_EQ(info.shaderViewFormatSrgb, 0u) << "no sRGB view of a depth format";
    getDefaultFormatInfo(info, 42);
    EXPECT_EQ(info.resourceFormat, uint32_t(gpu::kFormatR8Unorm));

    // The record still holds the row of code 42 here, so a zero resource format also proves that
    // an unmapped code clears what was there before. The -1 tests the lower bound.
    for (int32_t code : {14, 27, 31, 109, 112, 113, -1}) {
        getDefaultFormatInfo(info, code);
        EXPECT_EQ(info.resourceFormat, 0u) << "code " << code;
    }
    // Having a size does not depend on having a row: 27 and 31 are unmapped yet report their bits,
    // while 14 reports none.
    EXPECT_EQ(getFormatCodeBitsPerPixel(27), 16);
    EXPECT_EQ(getFormatCodeBitsPerPixel(31), 32);
    EXPECT_EQ(getFormatCodeBitsPerPixel(14), 0);
    // The depth set is also wider than the mapped rows, since 31 belongs to it without a format.
    for (int32_t code : {5, 19, 20, 21, 78, 79, 108, 31, 110})
        EXPECT_TRUE(isDepthFormatCode(code)) << code;
    EXPECT_FALSE(isDepthFormatCode(0));
    EXPECT_TRUE(isBlockFormatCode(81)) << "an unmapped block code";
    EXPECT_FALSE(isBlockFormatCode(42));
    EXPECT_EQ(getStencilReadFormat(19), 47u);
    EXPECT_EQ(getStencilReadFormat(109), 22u);
    EXPECT_EQ(getStencilReadFormat(0), 0u);
}

} // namespace
