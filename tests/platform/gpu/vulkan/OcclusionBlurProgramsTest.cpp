// The occlusion's compute blurs on the Vulkan executor: the rows pass over lines longer than a
// group (three groups, the last one partly past the line's end) and the columns pass likewise.
// Every output pixel is checked against the depth-aware blur worked out here tap by tap: the
// occlusion and the depth read at the pixel's place scaled to their own sizes, the taps clamped
// at the line's ends, each weighed by its distance and its depth's difference from the middle.
// The inputs are made as the occlusion pass makes its targets: the occlusion in four 8-bit
// channels, the depth in one 32-bit float, both for unordered access (the blurs read them as
// storage images).
#include "VulkanExecutorFixture.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

// A texture of one float a texel, row by row.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<float> texels;
    float at(int x, int y) const { return texels[size_t(y) * width + size_t(x)]; }
};

// The texel of `image` at an output pixel's place, scaled from the output's size to the image's.
float scaledAt(const Image& image, int x, int y, uint32_t width, uint32_t height) {
    const int sx = int((float(x) + 0.5f) * float(image.width) * (1.0f / float(width)));
    const int sy = int((float(y) + 0.5f) * float(image.height) * (1.0f / float(height)));
    return image.at(std::clamp(sx, 0, int(image.width) - 1), std::clamp(sy, 0, int(image.height) - 1));
}

// The blur of one output pixel along (dx, dy): taps -radius to radius, clamped to the output.
float expectedBlur(const Image& depth, const Image& occlusion, int x, int y, int dx, int dy, uint32_t width,
                   uint32_t height, const std::array<float, 4>& blur) {
    const float centre = scaledAt(depth, x, y, width, height);
    const int radius = std::min(int(blur[0]), 16);
    float sum = 0.0f;
    float weights = 0.0f;
    for (int k = -radius; k <= radius; ++k) {
        const int tx = std::clamp(x + dx * k, 0, int(width) - 1);
        const int ty = std::clamp(y + dy * k, 0, int(height) - 1);
        const float sharp = (scaledAt(depth, tx, ty, width, height) - centre) * blur[2];
        const float weight = std::exp2(-float(k * k) * blur[1] - sharp * sharp);
        sum += scaledAt(occlusion, tx, ty, width, height) * weight;
        weights += weight;
    }
    return sum / std::max(weights, 1e-6f);
}

// Depths in two flat steps with a slope between (the depth weights matter at the steps), and an
// occlusion that varies from texel to texel.
Image makeDepth(uint32_t width, uint32_t height) {
    Image image{width, height, std::vector<float>(size_t(width) * height)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            image.texels[size_t(y) * width + x] = ((x + 2 * y) / 37) % 2 == 0 ? 4.0f + 0.01f * float(x % 7) : 4.3f;
    return image;
}

// Values an 8-bit channel holds exactly (n / 255).
Image makeOcclusion(uint32_t width, uint32_t height) {
    Image image{width, height, std::vector<float>(size_t(width) * height)};
    for (uint32_t i = 0; i < image.texels.size(); ++i)
        image.texels[i] = float((i * 7919u) % 256u) / 255.0f;
    return image;
}

class OcclusionBlurProgramsTest : public vulkantest::VulkanExecutorFixture {
protected:
    Texture2D* texture(const Image& image, uint32_t bindFlags) {
        Texture2DDesc desc;
        desc.Width = image.width;
        desc.Height = image.height;
        desc.Format = kFormatR32Float;
        desc.BindFlags = bindFlags;
        SubresourceData data;
        data.pSysMem = image.texels.data();
        data.SysMemPitch = image.width * sizeof(float);
        Texture2D* out = nullptr;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, &data, &out), kOk);
        return own(out);
    }
    // The occlusion in the red channel of four 8-bit channels (the others hold other values).
    Texture2D* occlusionTexture(const Image& image, uint32_t bindFlags) {
        std::vector<uint8_t> bytes(image.texels.size() * 4);
        for (size_t i = 0; i < image.texels.size(); ++i) {
            bytes[4 * i] = uint8_t(std::lround(image.texels[i] * 255.0f));
            bytes[4 * i + 1] = uint8_t(i * 31u);
            bytes[4 * i + 2] = 255;
            bytes[4 * i + 3] = uint8_t(i);
        }
        Texture2DDesc desc;
        desc.Width = image.width;
        desc.Height = image.height;
        desc.Format = kFormatR8G8B8A8Unorm;
        desc.BindFlags = bindFlags;
        SubresourceData data;
        data.pSysMem = bytes.data();
        data.SysMemPitch = image.width * 4;
        Texture2D* out = nullptr;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, &data, &out), kOk);
        return own(out);
    }
    View* view(Texture2D* texture, bool unordered) {
        ViewDesc desc;
        desc.Dimension = kViewTexture2D;
        View* out = nullptr;
        if (unordered)
            EXPECT_EQ(m_device->CreateUnorderedAccessView(texture, &desc, &out), kOk);
        else
            EXPECT_EQ(m_device->CreateShaderResourceView(texture, &desc, &out), kOk);
        return own(out);
    }

    // Runs `program` into a width x height output with the depth at t5 and the occlusion at t4,
    // over the given groups; the output read back.
    Image run(const char* program, const Image& depth, const Image& occlusion, uint32_t width, uint32_t height,
              const std::array<float, 4>& blur, std::array<uint32_t, 2> groups) {
        const std::span<const uint8_t> bytes = shaderprograms::findProgram(program);
        EXPECT_FALSE(bytes.empty()) << program;
        Shader* shader = nullptr;
        EXPECT_EQ(m_device->CreateShader(5, bytes.data(), bytes.size(), &shader), kOk);
        own(shader);
        ProgramImage image;
        EXPECT_TRUE(readProgram(bytes.data(), bytes.size(), image));
        const std::map<std::string, std::array<float, 4>> values = {
            {"vResolutionParam", {float(width), float(height), 1.0f / float(width), 1.0f / float(height)}},
            {"vBlurParam", blur}};
        for (const ProgramConstantBuffer& block : image.constantBuffers) {
            std::vector<uint8_t> data((block.size + 15) / 16 * 16);
            for (const ProgramVariable& variable : block.variables)
                if (const auto value = values.find(variable.name); value != values.end())
                    std::memcpy(data.data() + variable.offset, value->second.data(),
                                std::min<size_t>(sizeof(value->second), variable.size));
            uint32_t slot = ~0u;
            for (const ProgramResource& resource : image.resources)
                if (resource.type == kInputCBuffer && resource.name == block.name)
                    slot = resource.bindPoint;
            EXPECT_NE(slot, ~0u) << block.name;
            Buffer* buffer = constantBuffer(data);
            m_context->CSSetConstantBuffers(slot, 1, &buffer);
        }
        // Texels the blur never writes keep a value no blur gives.
        const Image untouched{width, height, std::vector<float>(size_t(width) * height, -7.0f)};
        Texture2D* output = texture(untouched, kBindShaderResource | kBindUnorderedAccess);
        View* inputs[2] = {view(occlusionTexture(occlusion, kBindShaderResource | kBindUnorderedAccess), false),
                           view(texture(depth, kBindShaderResource | kBindUnorderedAccess), false)};
        View* outputs[1] = {view(output, true)};
        m_context->CSSetShader(shader);
        m_context->CSSetShaderResources(4, 2, inputs);
        m_context->CSSetUnorderedAccessViews(0, 1, outputs, nullptr);
        m_context->Dispatch(groups[0], groups[1], 1);
        EXPECT_TRUE(GpuTest(m_device).validationErrors().empty());
        const std::vector<uint8_t> read = GpuTest(m_device).subresourceBytes(output, 0);
        Image out{width, height, std::vector<float>(size_t(width) * height)};
        EXPECT_EQ(read.size(), out.texels.size() * sizeof(float));
        std::memcpy(out.texels.data(), read.data(), std::min(read.size(), out.texels.size() * sizeof(float)));
        return out;
    }
};

// The weights as the occlusion pass sets them for a kernel of 13 taps (radius 6) and sharpness 10
// with Gaussian weights, the widest radius the programs take, and the two narrowest, whose taps
// are fewer than a thread's run of pixels.
const std::array<std::array<float, 4>, 4> kBlurs = {{{6.0f, 1.442695f / 24.5f, 16.651093f, 0.0f},
                                                     {16.0f, 1.442695f / 144.5f, 16.651093f, 0.0f},
                                                     {1.0f, 1.442695f / 2.0f, 16.651093f, 0.0f},
                                                     {0.0f, 1.442695f / 0.5f, 16.651093f, 0.0f}}};

void expectBlurred(const Image& out, const Image& depth, const Image& occlusion, int dx, int dy,
                   const std::array<float, 4>& blur) {
    int wrong = 0;
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x) {
            const float expected = expectedBlur(depth, occlusion, int(x), int(y), dx, dy, out.width, out.height, blur);
            if (std::abs(out.at(int(x), int(y)) - expected) > 1e-4f && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << out.at(int(x), int(y)) << ", expected "
                              << expected;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(OcclusionBlurProgramsTest, TheRowsPassBlursEveryPixelOfLinesLongerThanAGroup) {
    // Rows of 700 and 698 pixels: three groups a row, the third running past the row's end (at
    // 698 one thread's run of pixels ends past it). The occlusion has half the output's width,
    // the depth twice its height, as the pass's targets.
    constexpr uint32_t kHeight = 3;
    for (const uint32_t width : {700u, 698u})
        for (const auto& blur : kBlurs) {
            SCOPED_TRACE(testing::Message() << width << " pixels, radius " << blur[0]);
            const Image depth = makeDepth(width, 2 * kHeight);
            const Image occlusion = makeOcclusion(width / 2, kHeight);
            const Image out = run("demo_occlusion_blur", depth, occlusion, width, kHeight, blur, {3, kHeight});
            expectBlurred(out, depth, occlusion, 1, 0, blur);
        }
}

TEST_F(OcclusionBlurProgramsTest, TheColumnsPassBlursEveryPixelOfLinesLongerThanAGroup) {
    // Eight neighbouring columns' groups share their pixels out in blocks of the eight columns:
    // 19 columns are two whole blocks and three columns past them, 3 columns no whole block. A
    // group's runs are shorter than its 320 pixels: 700 and 698 rows fit the three groups' runs
    // once, with some past the end; 1000 rows (four groups) take a second run for some threads.
    for (const uint32_t width : {3u, 19u})
        for (const uint32_t height : {700u, 698u, 1000u})
            for (const auto& blur : kBlurs) {
                SCOPED_TRACE(testing::Message() << width << " x " << height << " pixels, radius " << blur[0]);
                const Image depth = makeDepth(width, height);
                const Image occlusion = makeOcclusion(width, height / 2);
                const uint32_t groups = (height + 319) / 320;
                const Image out =
                    run("demo_occlusion_blur_columns", depth, occlusion, width, height, blur, {groups, width});
                expectBlurred(out, depth, occlusion, 0, 1, blur);
            }
}

} // namespace
