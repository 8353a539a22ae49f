// The Vulkan executor's own workings: its format table, clears and copies executed on the device
// and read back into the CPU bytes (compared with what the recorder computes for the same calls),
// streamed dynamic buffers that a later discard does not change under an earlier draw, programs
// without code skipped and counted, the work of frames NERITH_GPU_RENDER_FRAMES leaves out that
// still runs and the steady work they leave out, and validation-layer messages reaching the
// device's list.
#include "gpu/GpuInternals.h"
#include "gpu/vulkan/VulkanExecutor.h"
#include "gpu/vulkan/VulkanResources.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "platform/threads/Threads.h"
#include "shaderprograms/ShaderPrograms.h"
#include "shaderprograms/TestShaderPrograms.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;
using platform::gpu::vulkan::vulkanFormat;
using platform::gpu::vulkan::vulkanImageFormat;
using platform::gpu::vulkan::vulkanViewFormat;

// One device of each executor, released at the end.
struct TestDevice {
    explicit TestDevice(Executor executor) {
        EXPECT_EQ(CreateDevice(&device, executor), kOk);
        if (device != nullptr)
            device->GetImmediateContext(&context);
    }
    ~TestDevice() {
        if (context != nullptr)
            context->Release();
        if (device != nullptr)
            device->Release();
    }
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    Texture2D* texture(uint32_t width, uint32_t height, uint32_t format, uint32_t bind, uint32_t usage = kUsageDefault,
                       uint32_t mips = 1, const SubresourceData* data = nullptr) {
        Texture2DDesc desc;
        desc.Width = width;
        desc.Height = height;
        desc.Format = format;
        desc.BindFlags = bind;
        desc.Usage = usage;
        desc.MipLevels = mips;
        desc.CPUAccessFlags = usage == kUsageStaging ? kCpuAccessRead | kCpuAccessWrite : 0;
        Texture2D* made = nullptr;
        EXPECT_EQ(device->CreateTexture2D(&desc, data, &made), kOk);
        return made;
    }
    Buffer* buffer(uint32_t bytes, uint32_t usage, uint32_t bind, const void* data = nullptr) {
        BufferDesc desc;
        desc.ByteWidth = bytes;
        desc.Usage = usage;
        desc.BindFlags = bind;
        desc.CPUAccessFlags = usage == kUsageDynamic ? kCpuAccessWrite
                              : usage == kUsageStaging ? kCpuAccessRead | kCpuAccessWrite
                                                       : 0;
        SubresourceData initial;
        initial.pSysMem = data;
        Buffer* made = nullptr;
        EXPECT_EQ(device->CreateBuffer(&desc, data ? &initial : nullptr, &made), kOk);
        return made;
    }
    std::vector<uint8_t> mapRead(Resource* resource, uint32_t subresource) {
        MappedSubresource mapped;
        EXPECT_EQ(context->Map(resource, subresource, kMapRead, 0, &mapped), kOk);
        std::vector<uint8_t> bytes;
        if (mapped.pData != nullptr) {
            const auto* at = static_cast<const uint8_t*>(mapped.pData);
            bytes.assign(at, at + resource->byteSize(subresource));
        }
        context->Unmap(resource, subresource);
        return bytes;
    }
    ExecutorCounters counters() const { return executorCounters(*device); }

    Device* device = nullptr;
    DeviceContext* context = nullptr;
};

class VulkanExecutorTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(executorAvailable(Executor::Vulkan, &why)) << why;
    }
};

TEST(VulkanFormatTest, SeamFormatsMapToVulkanFormatsOfTheirBytes) {
    struct Case {
        uint32_t format;
        uint32_t bind;
        VkFormat image;
    };
    const Case cases[] = {
        {kFormatR8G8B8A8Unorm, kBindRenderTarget, VK_FORMAT_R8G8B8A8_UNORM},
        {kFormatR8G8B8A8UnormSrgb, 0, VK_FORMAT_R8G8B8A8_SRGB},
        {kFormatB8G8R8A8Unorm, kBindRenderTarget, VK_FORMAT_B8G8R8A8_UNORM},
        {kFormatB5G6R5Unorm, 0, VK_FORMAT_R5G6B5_UNORM_PACK16},
        {kFormatB5G5R5A1Unorm, 0, VK_FORMAT_A1R5G5B5_UNORM_PACK16},
        {kFormatR11G11B10Float, 0, VK_FORMAT_B10G11R11_UFLOAT_PACK32},
        {kFormatR10G10B10A2Unorm, 0, VK_FORMAT_A2B10G10R10_UNORM_PACK32},
        {kFormatR16G16B16A16Float, 0, VK_FORMAT_R16G16B16A16_SFLOAT},
        {kFormatBC1Unorm, 0, VK_FORMAT_BC1_RGBA_UNORM_BLOCK},
        {kFormatBC7Unorm, 0, VK_FORMAT_BC7_UNORM_BLOCK},
        {kFormatD24UnormS8Uint, kBindDepthStencil, VK_FORMAT_D24_UNORM_S8_UINT},
        {kFormatD32FloatS8X24Uint, kBindDepthStencil, VK_FORMAT_D32_SFLOAT_S8_UINT},
        {kFormatD16Unorm, kBindDepthStencil, VK_FORMAT_D16_UNORM},
        // Typeless formats of depth targets make depth images; without the depth bind, colour ones.
        {44, kBindDepthStencil | kBindShaderResource, VK_FORMAT_D24_UNORM_S8_UINT},
        {39, kBindDepthStencil | kBindShaderResource, VK_FORMAT_D32_SFLOAT},
        {39, kBindShaderResource, VK_FORMAT_R32_SFLOAT},
        {53, kBindDepthStencil, VK_FORMAT_D16_UNORM},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vulkanImageFormat(c.format, c.bind), c.image) << "format " << c.format;
    // Views read the depth or the stencil of a depth image, and X8 formats read alpha as one.
    EXPECT_EQ(vulkanViewFormat(46, VK_FORMAT_D24_UNORM_S8_UINT).aspect, VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT));
    EXPECT_EQ(vulkanViewFormat(47, VK_FORMAT_D24_UNORM_S8_UINT).aspect, VkImageAspectFlags(VK_IMAGE_ASPECT_STENCIL_BIT));
    EXPECT_EQ(vulkanViewFormat(kFormatR32Float, VK_FORMAT_D32_SFLOAT).format, VK_FORMAT_D32_SFLOAT);
    EXPECT_EQ(vulkanViewFormat(88, VK_FORMAT_B8G8R8A8_UNORM).swizzle.a, VK_COMPONENT_SWIZZLE_ONE);
    // Every format the seam stores has a Vulkan format.
    for (uint32_t format = 1; format < 128; ++format) {
        if (formatBytes(format) != 0) {
            EXPECT_NE(vulkanFormat(format), VK_FORMAT_UNDEFINED) << "format " << format;
        }
    }
    EXPECT_EQ(vulkanFormat(kFormatUnknown), VK_FORMAT_UNDEFINED);
}

// What a sequence of calls leaves in a texture's first subresource, on each executor.
std::vector<uint8_t> clearedTexel(Executor executor, uint32_t format, const float color[4], uint64_t* transfers) {
    TestDevice gpu(executor);
    Texture2D* target = gpu.texture(8, 8, format, kBindRenderTarget);
    if (target == nullptr)
        return {};
    View* view = nullptr;
    EXPECT_EQ(gpu.device->CreateRenderTargetView(target, nullptr, &view), kOk);
    gpu.context->ClearRenderTargetView(view, color);
    std::vector<uint8_t> texel = GpuTest(gpu.device).texel(target, 0, 5, 6);
    if (transfers != nullptr)
        *transfers = gpu.counters().transfersExecuted;
    view->Release();
    target->Release();
    return texel;
}

TEST_F(VulkanExecutorTest, ColourClearsOnTheDeviceReadBackAsTheRecorderPacksThem) {
    // Values every format holds exactly or rounds one way; sRGB may differ by one step.
    const float unorm[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    const float exact[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    struct Case {
        uint32_t format;
        const float* color;
        int tolerance;
    };
    const Case cases[] = {
        {kFormatR8G8B8A8Unorm, unorm, 0},     {kFormatB8G8R8A8Unorm, unorm, 0},
        {kFormatR8G8B8A8UnormSrgb, unorm, 1}, {kFormatB8G8R8A8UnormSrgb, unorm, 1},
        {kFormatR8Unorm, unorm, 0},           {kFormatR10G10B10A2Unorm, unorm, 0},
        {kFormatB5G6R5Unorm, unorm, 0},       {kFormatR32G32B32A32Float, exact, 0},
        {kFormatR16G16B16A16Float, exact, 0}, {kFormatR32G32Float, exact, 0},
        {kFormatR16G16Float, exact, 0},       {kFormatR32Float, exact, 0},
        {kFormatR16Float, exact, 0},          {kFormatR11G11B10Float, exact, 0},
    };
    for (const Case& c : cases) {
        uint64_t transfers = 0;
        const std::vector<uint8_t> recorded = clearedTexel(Executor::Record, c.format, c.color, nullptr);
        const std::vector<uint8_t> device = clearedTexel(Executor::Vulkan, c.format, c.color, &transfers);
        EXPECT_EQ(transfers, 1u) << "format " << c.format << " was not cleared on the device";
        ASSERT_EQ(device.size(), recorded.size()) << "format " << c.format;
        for (size_t i = 0; i < device.size(); ++i) {
            EXPECT_LE(std::abs(int(device[i]) - int(recorded[i])), c.tolerance) << "format " << c.format << " byte " << i;
        }
    }
}

TEST_F(VulkanExecutorTest, DepthStencilClearsOnTheDeviceKeepTheAspectTheyLeaveOut) {
    for (uint32_t format : {kFormatD24UnormS8Uint, kFormatD32FloatS8X24Uint, kFormatD32Float, kFormatD16Unorm}) {
        std::vector<uint8_t> results[2];
        uint64_t transfers = 0;
        for (Executor executor : {Executor::Record, Executor::Vulkan}) {
            TestDevice gpu(executor);
            Texture2D* target = gpu.texture(4, 4, format, kBindDepthStencil);
            View* view = nullptr;
            ViewDesc desc;
            desc.Dimension = kDsvTexture2D;
            ASSERT_EQ(gpu.device->CreateDepthStencilView(target, &desc, &view), kOk);
            gpu.context->ClearDepthStencilView(view, kClearDepth | kClearStencil, 0.25f, 7);
            gpu.context->ClearDepthStencilView(view, kClearDepth, 1.0f, 0);
            // A staging texture takes the planes the device keeps depth and stencil in as texels.
            Texture2D* staging = gpu.texture(4, 4, format, 0, kUsageStaging);
            gpu.context->CopyResource(staging, target);
            const std::vector<uint8_t> copied = gpu.mapRead(staging, 0);
            results[executor == Executor::Vulkan] = GpuTest(gpu.device).texel(target, 0, 1, 2);
            EXPECT_EQ(std::vector<uint8_t>(copied.begin() + 6 * results[executor == Executor::Vulkan].size(),
                                           copied.begin() + 7 * results[executor == Executor::Vulkan].size()),
                      results[executor == Executor::Vulkan])
                << "format " << format << " through staging";
            if (executor == Executor::Vulkan)
                transfers = gpu.counters().transfersExecuted;
            staging->Release();
            view->Release();
            target->Release();
        }
        EXPECT_EQ(results[1], results[0]) << "format " << format;
        EXPECT_EQ(transfers, 3u) << "format " << format;
    }
}

// A clear through a view of one mip of one slice reaches that subresource alone, colour and depth
// alike (a depth clear keeping the stencil, then a stencil clear keeping the depth), over what a
// clear of the whole array left.
TEST_F(VulkanExecutorTest, ClearsOfOneSubresourceLeaveTheOthersAsTheyWere) {
    struct Case {
        uint32_t format;
        uint32_t bind;
    };
    const Case cases[] = {{kFormatR8G8B8A8Unorm, kBindRenderTarget | kBindShaderResource},
                          {kFormatR16G16B16A16Float, kBindRenderTarget},
                          {kFormatD32FloatS8X24Uint, kBindDepthStencil},
                          {kFormatD24UnormS8Uint, kBindDepthStencil}};
    for (const Case& c : cases) {
        const bool depth = c.bind == kBindDepthStencil;
        std::vector<std::vector<uint8_t>> results[2];
        for (Executor executor : {Executor::Record, Executor::Vulkan}) {
            TestDevice gpu(executor);
            Texture2DDesc desc;
            desc.Width = 8;
            desc.Height = 8;
            desc.MipLevels = depth ? 1 : 2;
            desc.ArraySize = 2;
            desc.Format = c.format;
            desc.BindFlags = c.bind;
            Texture2D* target = nullptr;
            ASSERT_EQ(gpu.device->CreateTexture2D(&desc, nullptr, &target), kOk);
            // Views of the whole array and of the last mip of slice 1.
            ViewDesc all;
            all.Dimension = depth ? uint32_t(kDsvTexture2DArray) : uint32_t(kViewTexture2DArray);
            all.ArraySize = 2;
            ViewDesc one = all;
            one.MostDetailedMip = desc.MipLevels - 1;
            one.FirstArraySlice = 1;
            one.ArraySize = 1;
            View* whole = nullptr;
            View* part = nullptr;
            const float first[4] = {0.25f, 0.5f, 0.75f, 1.0f};
            const float second[4] = {1.0f, 0.0f, 0.5f, 0.25f};
            if (depth) {
                ASSERT_EQ(gpu.device->CreateDepthStencilView(target, &all, &whole), kOk);
                ASSERT_EQ(gpu.device->CreateDepthStencilView(target, &one, &part), kOk);
                gpu.context->ClearDepthStencilView(whole, kClearDepth | kClearStencil, 0.25f, 7);
                gpu.context->ClearDepthStencilView(part, kClearDepth, 1.0f, 0);
                gpu.context->ClearDepthStencilView(part, kClearStencil, 0.0f, 3);
            } else {
                ASSERT_EQ(gpu.device->CreateRenderTargetView(target, &all, &whole), kOk);
                ASSERT_EQ(gpu.device->CreateRenderTargetView(target, &one, &part), kOk);
                gpu.context->ClearRenderTargetView(whole, first);
                gpu.context->ClearRenderTargetView(part, second);
            }
            for (uint32_t subresource = 0; subresource < desc.MipLevels * desc.ArraySize; ++subresource)
                results[executor == Executor::Vulkan].push_back(GpuTest(gpu.device).texel(target, subresource, 1, 1));
            part->Release();
            whole->Release();
            target->Release();
        }
        EXPECT_EQ(results[1], results[0]) << "format " << c.format;
        // The whole view's clear reaches the first mip of each slice; the part's clear changed its
        // own subresource (the last) and no other.
        const size_t last = results[0].size() - 1;
        const size_t mips = depth ? 1 : 2;
        EXPECT_NE(results[0][last], results[0][0]) << "format " << c.format;
        for (size_t i = mips; i < last; i += mips)
            EXPECT_EQ(results[0][i], results[0][0]) << "format " << c.format << " subresource " << i;
    }
}

// Copies of texture subresources, whole and in part, and of buffer ranges into staging resources,
// read with Map(READ).
std::vector<std::vector<uint8_t>> copiedBytes(Executor executor, uint64_t* transfers) {
    TestDevice gpu(executor);
    std::vector<uint8_t> mip0(8 * 8 * 4), mip1(4 * 4 * 4);
    for (size_t i = 0; i < mip0.size(); ++i)
        mip0[i] = uint8_t(i * 7 + 1);
    for (size_t i = 0; i < mip1.size(); ++i)
        mip1[i] = uint8_t(200 - i);
    const SubresourceData data[2] = {{mip0.data(), 32, 0}, {mip1.data(), 16, 0}};
    Texture2D* source = gpu.texture(8, 8, kFormatR8G8B8A8Unorm, kBindShaderResource, kUsageDefault, 2, data);
    Texture2D* whole = gpu.texture(8, 8, kFormatR8G8B8A8Unorm, 0, kUsageStaging, 2);
    Texture2D* part = gpu.texture(8, 8, kFormatR8G8B8A8Unorm, 0, kUsageStaging, 1);
    gpu.context->CopyResource(whole, source);
    const Box box{2, 1, 0, 6, 4, 1};
    gpu.context->CopySubresourceRegion(part, 0, 3, 4, 0, source, 0, &box);

    std::vector<uint8_t> words(64);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint8_t(i ^ 0x5A);
    Buffer* buffer = gpu.buffer(64, kUsageDefault, kBindVertexBuffer, words.data());
    Buffer* staging = gpu.buffer(64, kUsageStaging, 0);
    const Box range{8, 0, 0, 40, 1, 1};
    gpu.context->CopySubresourceRegion(staging, 0, 16, 0, 0, buffer, 0, &range);

    // Block-compressed texels: one block of four moved by a block into a staging texture.
    std::vector<uint8_t> blocks(2 * 2 * 8);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = uint8_t(i * 13 + 5);
    const SubresourceData blockData{blocks.data(), 16, 0};
    Texture2D* compressed = gpu.texture(8, 8, kFormatBC1Unorm, kBindShaderResource, kUsageDefault, 1, &blockData);
    Texture2D* blockPart = gpu.texture(8, 8, kFormatBC1Unorm, 0, kUsageStaging, 1);
    const Box block{4, 0, 0, 8, 4, 1};
    gpu.context->CopySubresourceRegion(blockPart, 0, 0, 4, 0, compressed, 0, &block);

    std::vector<std::vector<uint8_t>> out = {gpu.mapRead(whole, 0), gpu.mapRead(whole, 1), gpu.mapRead(part, 0),
                                             gpu.mapRead(staging, 0), gpu.mapRead(blockPart, 0)};
    *transfers = gpu.counters().transfersExecuted;
    for (Resource* resource :
         std::initializer_list<Resource*>{source, whole, part, buffer, staging, compressed, blockPart})
        resource->Release();
    return out;
}

TEST_F(VulkanExecutorTest, CopiesRunOnTheDeviceAndStagingMapsReadWhatTheyWrote) {
    uint64_t recorderTransfers = 0, deviceTransfers = 0;
    const auto recorded = copiedBytes(Executor::Record, &recorderTransfers);
    const auto device = copiedBytes(Executor::Vulkan, &deviceTransfers);
    EXPECT_EQ(recorderTransfers, 0u);
    EXPECT_EQ(deviceTransfers, 4u);
    ASSERT_EQ(device.size(), recorded.size());
    for (size_t i = 0; i < device.size(); ++i)
        EXPECT_EQ(device[i], recorded[i]) << "read " << i;
    // The second block of the first row went to the first of the second.
    EXPECT_EQ(std::vector<uint8_t>(device[4].begin() + 16, device[4].begin() + 24),
              std::vector<uint8_t>(recorded[4].begin() + 16, recorded[4].begin() + 24));
    EXPECT_EQ(device[4][16], uint8_t(8 * 13 + 5));
    // The part copy put the box's first texel at (3, 4).
    EXPECT_EQ(device[2][(4 * 8 + 3) * 4], uint8_t((1 * 32 + 2 * 4) * 7 + 1));
}

// On the Vulkan executor a resource holds CPU bytes only while the CPU uses them: an immutable
// texture's data goes to the device with its creation, a target the device writes holds none
// until the CPU reads it, and what the CPU maps keeps its bytes. The recorder holds every
// resource's bytes from the start. Both read the same contents.
TEST_F(VulkanExecutorTest, AResourceHoldsCpuBytesOnlyWhileTheCpuUsesThem) {
    const std::vector<uint8_t> texels(4 * 4 * 4, 77);
    const SubresourceData data{texels.data(), 16, 0};
    const float green[4] = {0, 1, 0, 1}, red[4] = {1, 0, 0, 1};
    for (Executor executor : {Executor::Vulkan, Executor::Record}) {
        SCOPED_TRACE(executor == Executor::Vulkan ? "Vulkan" : "Record");
        const bool holdsAll = executor == Executor::Record;
        TestDevice gpu(executor);
        GpuTest test(gpu.device);
        Texture2D* image = gpu.texture(4, 4, kFormatR8G8B8A8Unorm, kBindShaderResource, kUsageImmutable, 1, &data);
        Texture2D* target = gpu.texture(4, 4, kFormatR8G8B8A8Unorm, kBindRenderTarget);
        Texture2D* staging = gpu.texture(4, 4, kFormatR8G8B8A8Unorm, 0, kUsageStaging);
        Buffer* dynamic = gpu.buffer(64, kUsageDynamic, kBindVertexBuffer);
        ASSERT_TRUE(image && target && staging && dynamic);
        View* view = nullptr;
        ASSERT_EQ(gpu.device->CreateRenderTargetView(target, nullptr, &view), kOk);
        EXPECT_EQ(image->holdsBytes(0), holdsAll) << "the initial data";
        EXPECT_EQ(target->holdsBytes(0), holdsAll) << "a target nothing wrote";

        gpu.context->ClearRenderTargetView(view, green);
        EXPECT_EQ(target->holdsBytes(0), holdsAll) << "a target cleared";
        EXPECT_EQ(test.texel(target, 0, 1, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
        EXPECT_TRUE(target->holdsBytes(0)) << "read by the CPU";
        gpu.context->ClearRenderTargetView(view, red);
        EXPECT_EQ(target->holdsBytes(0), holdsAll) << "written again after the read";
        EXPECT_EQ(test.texel(image, 0, 3, 2), (std::vector<uint8_t>{77, 77, 77, 77}));

        MappedSubresource mapped;
        ASSERT_EQ(gpu.context->Map(dynamic, 0, kMapWriteDiscard, 0, &mapped), kOk);
        std::memset(mapped.pData, 5, 64);
        gpu.context->Unmap(dynamic, 0);
        ASSERT_EQ(gpu.context->Map(staging, 0, kMapWrite, 0, &mapped), kOk);
        gpu.context->Unmap(staging, 0);
        gpu.context->CopyResource(staging, target);
        gpu.context->Flush();
        EXPECT_TRUE(dynamic->holdsBytes(0)) << "a dynamic buffer the CPU wrote";
        EXPECT_TRUE(staging->holdsBytes(0)) << "a staging texture the device wrote";
        EXPECT_EQ(gpu.mapRead(staging, 0)[0], 255) << "the red the copy brought";

        view->Release();
        for (Resource* made : std::initializer_list<Resource*>{image, target, staging, dynamic})
            made->Release();
    }
}

// A staging copy lands in host memory within the submission that makes it: the map that reads it
// submits once and waits for that submission only, and one made before work that has since been
// waited for is read without a wait.
TEST_F(VulkanExecutorTest, AStagingCopyIsReadFromHostMemoryAfterItsOwnSubmission) {
    TestDevice gpu(Executor::Vulkan);
    Texture2D* target = gpu.texture(8, 8, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    Texture2D* early = gpu.texture(1, 1, kFormatR8G8B8A8Unorm, 0, kUsageStaging);
    Texture2D* late = gpu.texture(2, 1, kFormatR8G8B8A8Unorm, 0, kUsageStaging);
    ASSERT_TRUE(target && early && late);
    View* view = nullptr;
    ASSERT_EQ(gpu.device->CreateRenderTargetView(target, nullptr, &view), kOk);
    const float green[4] = {0, 1, 0, 1}, red[4] = {1, 0, 0, 1};
    const Box corner{3, 2, 0, 4, 3, 1};

    gpu.context->ClearRenderTargetView(view, green);
    gpu.context->CopySubresourceRegion(early, 0, 0, 0, 0, target, 0, &corner);
    gpu.context->Flush();
    gpu.context->ClearRenderTargetView(view, red);
    gpu.context->CopySubresourceRegion(late, 0, 1, 0, 0, target, 0, &corner);
    const uint64_t submissions = gpu.counters().submissions;
    EXPECT_EQ(gpu.mapRead(late, 0), (std::vector<uint8_t>{0, 0, 0, 0, 255, 0, 0, 255}));
    EXPECT_EQ(gpu.counters().submissions, submissions + 1) << "the map submitted the copy alone";
    // The earlier copy's submission came before the one just waited for.
    const uint64_t waits = gpu.counters().deviceWaits;
    EXPECT_EQ(gpu.mapRead(early, 0), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(gpu.counters().deviceWaits, waits);
    EXPECT_EQ(gpu.counters().submissions, submissions + 1);
    view->Release();
    for (Resource* made : std::initializer_list<Resource*>{target, early, late})
        made->Release();
}

// A copy out of bytes the CPU holds newest is made on the CPU: a dynamic buffer's range read
// through a staging copy, and a texture the CPU writes through staging copies (as a lock does)
// and then locks again, need nothing from the device. Once the device writes the texture, its
// bytes come from the device again.
TEST_F(VulkanExecutorTest, CopiesOutOfBytesTheCpuHoldsNewestWaitOnNothing) {
    TestDevice gpu(Executor::Vulkan);
    Buffer* dynamic = gpu.buffer(64, kUsageDynamic, kBindVertexBuffer);
    Buffer* stagingBuffer = gpu.buffer(64, kUsageStaging, 0);
    const std::vector<uint8_t> initial(4 * 4 * 4, 40);
    const SubresourceData data{initial.data(), 16, 0};
    Texture2D* texture = gpu.texture(4, 4, kFormatR8G8B8A8Unorm, kBindShaderResource | kBindRenderTarget,
                                     kUsageDefault, 1, &data);
    ASSERT_TRUE(dynamic && stagingBuffer && texture);

    MappedSubresource mapped;
    ASSERT_EQ(gpu.context->Map(dynamic, 0, kMapWriteDiscard, 0, &mapped), kOk);
    for (uint32_t i = 0; i < 64; ++i)
        static_cast<uint8_t*>(mapped.pData)[i] = uint8_t(i * 3);
    gpu.context->Unmap(dynamic, 0);
    const Box range{8, 0, 0, 24, 1, 1};
    gpu.context->CopySubresourceRegion(stagingBuffer, 0, 4, 0, 0, dynamic, 0, &range);
    const std::vector<uint8_t> copied = gpu.mapRead(stagingBuffer, 0);
    EXPECT_EQ(copied[4], 24);
    EXPECT_EQ(copied[19], 69);
    EXPECT_EQ(gpu.counters().readBacks, 0u);
    EXPECT_EQ(gpu.counters().transfersExecuted, 0u);

    // A write lock: staging copy, write, copy back; then the next lock reads what it wrote.
    auto lock = [&](uint8_t write) {
        Texture2D* staging = gpu.texture(4, 4, kFormatR8G8B8A8Unorm, 0, kUsageStaging);
        gpu.context->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, 0, nullptr);
        MappedSubresource bytes;
        EXPECT_EQ(gpu.context->Map(staging, 0, kMapReadWrite, 0, &bytes), kOk);
        const uint8_t held = static_cast<uint8_t*>(bytes.pData)[5];
        std::memset(bytes.pData, write, 4 * 4 * 4);
        gpu.context->Unmap(staging, 0);
        gpu.context->CopySubresourceRegion(texture, 0, 0, 0, 0, staging, 0, nullptr);
        staging->Release();
        return held;
    };
    EXPECT_EQ(lock(90), 40);
    EXPECT_EQ(gpu.counters().readBacks, 1u) << "the first lock reads what the device holds";
    EXPECT_EQ(lock(120), 90);
    EXPECT_EQ(lock(150), 120);
    EXPECT_EQ(gpu.counters().readBacks, 1u) << "later locks read what the CPU wrote";

    View* view = nullptr;
    ASSERT_EQ(gpu.device->CreateRenderTargetView(texture, nullptr, &view), kOk);
    const float grey[4] = {0.2f, 0.2f, 0.2f, 0.2f};
    gpu.context->ClearRenderTargetView(view, grey);
    EXPECT_EQ(lock(7), 51) << "the device's clear";
    EXPECT_EQ(gpu.counters().readBacks, 2u);
    view->Release();
    for (Resource* made : std::initializer_list<Resource*>{dynamic, stagingBuffer, texture})
        made->Release();
}

// A triangle list of the 2D primitive vertex: position, colour, texture coordinate.
struct Vertex2D {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};

std::vector<Vertex2D> quad(float left, float right, float height, const float color[4], float depth = 0.5f) {
    auto at = [&](float x, float y) { return Vertex2D{x, y, depth, color[0], color[1], color[2], color[3], 0, 0}; };
    return {at(left, 0), at(right, 0), at(left, height), at(right, 0), at(right, height), at(left, height)};
}

// An engine program, or else a test program, by name.
Shader* makeProgram(Device* device, int stage, const char* name, bool withoutCode = false) {
    std::span<const uint8_t> bytes = shaderprograms::findProgram(name);
    if (bytes.empty())
        bytes = shaderprograms::test::findProgram(name);
    EXPECT_FALSE(bytes.empty()) << name;
    std::vector<uint8_t> container(bytes.begin(), bytes.end());
    if (withoutCode) {
        ProgramImage image;
        EXPECT_TRUE(readProgram(bytes.data(), bytes.size(), image));
        image.code.clear();
        image.entryPoint.clear();
        container = writeProgram(image);
    }
    Shader* shader = nullptr;
    EXPECT_EQ(device->CreateShader(stage, container.data(), container.size(), &shader), kOk);
    return shader;
}

// Draws two quads from one dynamic vertex buffer, the second written with a discard after the
// first draw: the first quad must still show what it was drawn with.
class StreamedDrawTest : public VulkanExecutorTest {
protected:
    void SetUp() override {
        VulkanExecutorTest::SetUp();
        // With the validation layer where it is installed: its messages join the validation list.
        {
            ScopedVariable validation("NERITH_GPU_VALIDATION", "1");
            if (executorAvailable(Executor::Vulkan))
                gpu = std::make_unique<TestDevice>(Executor::Vulkan);
        }
        if (!gpu)
            gpu = std::make_unique<TestDevice>(Executor::Vulkan);
        target = gpu->texture(kWidth, kHeight, kFormatR8G8B8A8Unorm, kBindRenderTarget);
        ASSERT_EQ(gpu->device->CreateRenderTargetView(target, nullptr, &targetView), kOk);
        vertices = gpu->buffer(sizeof(Vertex2D) * 6, kUsageDynamic, kBindVertexBuffer);
        // Pixels to clip space, y down.
        const float viewport[4] = {2.0f / kWidth, -2.0f / kHeight, -1.0f, 1.0f};
        constants = gpu->buffer(16, kUsageDefault, kBindConstantBuffer, viewport);
        vertexProgram = makeProgram(gpu->device, 0, "primitive2d_vertex");
        pixelProgram = makeProgram(gpu->device, 4, "primitive2d_colour");
        const std::span<const uint8_t> vs = shaderprograms::findProgram("primitive2d_vertex");
        const InputElementDesc elements[3] = {
            {"POSITION", 0, kFormatR32G32B32Float, 0, 0, kInputPerVertex, 0},
            {"COLOR", 0, kFormatR32G32B32A32Float, 0, 12, kInputPerVertex, 0},
            {"TEXCOORD", 0, kFormatR32G32Float, 0, 28, kInputPerVertex, 0},
        };
        ASSERT_EQ(gpu->device->CreateInputLayout(elements, 3, vs.data(), vs.size(), &layout), kOk);
        RasterizerDesc raster;
        raster.CullMode = kCullNone;
        ASSERT_EQ(gpu->device->CreateRasterizerState(&raster, &rasterizer), kOk);

        DeviceContext* context = gpu->context;
        const float black[4] = {0, 0, 0, 1};
        context->ClearRenderTargetView(targetView, black);
        context->OMSetRenderTargets(1, &targetView, nullptr);
        const Viewport whole{0, 0, float(kWidth), float(kHeight), 0, 1};
        context->RSSetViewports(1, &whole);
        context->RSSetState(rasterizer);
        context->IASetInputLayout(layout);
        context->IASetPrimitiveTopology(kTopologyTriangleList);
        const uint32_t stride = sizeof(Vertex2D), offset = 0;
        context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
        context->VSSetShader(vertexProgram);
        context->VSSetConstantBuffers(0, 1, &constants);
        context->PSSetShader(pixelProgram);
    }
    void TearDown() override {
        for (Object* object : std::initializer_list<Object*>{targetView, target, vertices, constants, vertexProgram,
                                                              pixelProgram, layout, rasterizer})
            if (object != nullptr)
                object->Release();
        gpu.reset();
    }
    void writeVertices(const std::vector<Vertex2D>& quadVertices) {
        MappedSubresource mapped;
        ASSERT_EQ(gpu->context->Map(vertices, 0, kMapWriteDiscard, 0, &mapped), kOk);
        std::memcpy(mapped.pData, quadVertices.data(), quadVertices.size() * sizeof(Vertex2D));
        gpu->context->Unmap(vertices, 0);
    }
    std::vector<uint8_t> pixel(uint32_t x, uint32_t y) { return GpuTest(gpu->device).texel(target, 0, x, y); }
    // A depth target of a typeless format (R32) that shaders read through a float view.
    struct ReadableDepth {
        Texture2D* texture = nullptr;
        View* depthView = nullptr;
        View* readView = nullptr;
        void release() {
            for (Object* object : std::initializer_list<Object*>{readView, depthView, texture})
                if (object != nullptr)
                    object->Release();
        }
    };
    // A 32-bit depth (withStencil: with 8 bits of stencil) read as a float.
    ReadableDepth readableDepth(uint32_t width, uint32_t height, bool withStencil = false) {
        ReadableDepth depth;
        Texture2DDesc desc;
        desc.Width = width;
        desc.Height = height;
        desc.Format = withStencil ? 19 : 39; // R32G8X24_TYPELESS, R32_TYPELESS
        desc.BindFlags = kBindDepthStencil | kBindShaderResource;
        EXPECT_EQ(gpu->device->CreateTexture2D(&desc, nullptr, &depth.texture), kOk);
        ViewDesc depthDesc;
        depthDesc.Format = withStencil ? kFormatD32FloatS8X24Uint : kFormatD32Float;
        depthDesc.Dimension = kDsvTexture2D;
        EXPECT_EQ(gpu->device->CreateDepthStencilView(depth.texture, &depthDesc, &depth.depthView), kOk);
        ViewDesc readDesc;
        readDesc.Format = withStencil ? 21u : uint32_t(kFormatR32Float); // R32_FLOAT_X8X24_TYPELESS
        EXPECT_EQ(gpu->device->CreateShaderResourceView(depth.texture, &readDesc, &depth.readView), kOk);
        return depth;
    }
    SamplerState* linearSampler() {
        SamplerDesc linear;
        linear.Filter = kFilterMinMagMipLinear;
        SamplerState* sampler = nullptr;
        EXPECT_EQ(gpu->device->CreateSamplerState(&linear, &sampler), kOk);
        return sampler;
    }

    static constexpr uint32_t kWidth = 32, kHeight = 16;
    std::unique_ptr<TestDevice> gpu;
    Texture2D* target = nullptr;
    View* targetView = nullptr;
    Buffer* vertices = nullptr;
    Buffer* constants = nullptr;
    Shader* vertexProgram = nullptr;
    Shader* pixelProgram = nullptr;
    InputLayout* layout = nullptr;
    RasterizerState* rasterizer = nullptr;
};

TEST_F(StreamedDrawTest, ADiscardAfterADrawLeavesWhatTheDrawReadAlone) {
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    writeVertices(quad(0, kWidth / 2, kHeight, red));
    gpu->context->Draw(6, 0);
    writeVertices(quad(kWidth / 2, kWidth, kHeight, green));
    gpu->context->Draw(6, 0);
    EXPECT_EQ(gpu->counters().drawsExecuted, 2u);
    EXPECT_EQ(pixel(4, 8), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(28, 8), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_TRUE(GpuTest(gpu->device).validationErrors().empty());
}

TEST_F(StreamedDrawTest, DrawsOfProgramsWithoutCodeAreSkippedAndCounted) {
    const float red[4] = {1, 0, 0, 1};
    writeVertices(quad(0, kWidth, kHeight, red));
    Shader* reflectionOnly = makeProgram(gpu->device, 4, "primitive2d_colour", true);
    gpu->context->PSSetShader(reflectionOnly);
    gpu->context->Draw(6, 0);
    EXPECT_EQ(gpu->counters().drawsWithoutCode, 1u);
    EXPECT_EQ(gpu->counters().drawsExecuted, 0u);
    // The target keeps its clear.
    EXPECT_EQ(pixel(4, 8), (std::vector<uint8_t>{0, 0, 0, 255}));
    gpu->context->PSSetShader(pixelProgram);
    reflectionOnly->Release();
}

// NERITH_GPU_RENDER_FRAMES=16: frames 14 to 16 run, 1 to 13 are left out; a target counts as
// written steadily once 8 frames in a row wrote it. The fixture's target is cleared and drawn in
// frame 1 only and shown in frame 16; a second target is drawn every frame; a third takes a copy of
// the first in frame 2, a fourth one of the second (stale, as its work was left out) in frame 10.
class LeftOutFramesTest : public StreamedDrawTest {
protected:
    ScopedVariable frames{"NERITH_GPU_RENDER_FRAMES", "16"};
    void present() { gpu->device->internals().executor->present(true); }
    static constexpr uint32_t kListed = 16;
};

TEST_F(LeftOutFramesTest, ATargetDrawnOnceInAFrameLeftOutHoldsItsPictureInTheListedFrame) {
    const float red[4] = {1, 0, 0, 1}, black[4] = {0, 0, 0, 1};
    // Frame 1: the fixture cleared the target; the picture's left half is drawn.
    writeVertices(quad(0, kWidth / 2, kHeight, red));
    gpu->context->Draw(6, 0);
    Texture2D* everyFrame = gpu->texture(kWidth, kHeight, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    Texture2D* copy = gpu->texture(kWidth, kHeight, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    Texture2D* staleCopy = gpu->texture(kWidth, kHeight, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    View* everyFrameView = nullptr;
    ASSERT_EQ(gpu->device->CreateRenderTargetView(everyFrame, nullptr, &everyFrameView), kOk);
    uint64_t skippedBefore = 0;
    for (uint32_t frame = 1; frame <= kListed; ++frame) {
        // The second target: cleared to a colour of the frame and drawn over its left half.
        const float shade = float(frame) / float(kListed);
        const float colour[4] = {0, shade, 0, 1};
        gpu->context->OMSetRenderTargets(1, &everyFrameView, nullptr);
        gpu->context->ClearRenderTargetView(everyFrameView, black);
        writeVertices(quad(0, kWidth / 2, kHeight, colour));
        gpu->context->Draw(6, 0);
        if (frame == 2)
            gpu->context->CopyResource(copy, target);
        if (frame == 10)
            gpu->context->CopyResource(staleCopy, everyFrame);
        if (frame == 10) {
            // What the CPU reads in a frame left out is what the device drew.
            EXPECT_EQ(pixel(4, 8), (std::vector<uint8_t>{255, 0, 0, 255}));
            skippedBefore = gpu->counters().drawsLeftOut;
        }
        present();
    }
    EXPECT_EQ(pixel(4, 8), (std::vector<uint8_t>{255, 0, 0, 255})) << "the picture drawn in frame 1";
    EXPECT_EQ(pixel(28, 8), (std::vector<uint8_t>{0, 0, 0, 255}));
    GpuTest test(gpu->device);
    EXPECT_EQ(test.texel(copy, 0, 4, 8), (std::vector<uint8_t>{255, 0, 0, 255}))
        << "the copy made in frame 2";
    EXPECT_EQ(test.texel(copy, 0, 28, 8), (std::vector<uint8_t>{0, 0, 0, 255}));
    // The copy of what frames left out did not draw was left out too: the CPU copied the clear
    // its bytes hold, not the device's picture of frame 9.
    EXPECT_EQ(test.texel(staleCopy, 0, 4, 8), (std::vector<uint8_t>{0, 0, 0, 255}));
    // The target drawn every frame ran in frames 1 to 8 (not yet written 8 frames in a row) and
    // from frame 14 on; frames 9 to 13 were left out.
    EXPECT_EQ(test.texel(everyFrame, 0, 4, 8), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(test.texel(everyFrame, 0, 28, 8), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(skippedBefore, 2u) << "frames 9 and 10 left out the target drawn every frame";
    EXPECT_EQ(gpu->counters().drawsLeftOut, 5u);
    EXPECT_EQ(gpu->counters().drawsSkipped, 0u) << "work left out is no draw the executor could not make";
    EXPECT_EQ(gpu->counters().drawsExecuted, 1u + 8u + 3u);
    EXPECT_EQ(gpu->counters().targetsCarried, 3u) << "the picture, the copy and the first frames of the other";
    EXPECT_TRUE(test.validationErrors().empty());
    everyFrameView->Release();
    everyFrame->Release();
    copy->Release();
    staleCopy->Release();
}

// A target drawn only when what it shows changes (a number's text counting down) is drawn in a
// few frames in a row, then left alone: the last of those draws, in a frame left out, is what the
// listed frame must show, as the lead frames do not draw it again.
TEST_F(LeftOutFramesTest, AShortRunOfDrawsEndingInAFrameLeftOutShowsItsLastDraw) {
    Texture2D* burst = gpu->texture(kWidth, kHeight, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    View* burstView = nullptr;
    ASSERT_EQ(gpu->device->CreateRenderTargetView(burst, nullptr, &burstView), kOk);
    const float black[4] = {0, 0, 0, 1};
    const float colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (uint32_t frame = 1; frame <= kListed; ++frame) {
        if (frame >= 3 && frame <= 5) {
            gpu->context->OMSetRenderTargets(1, &burstView, nullptr);
            gpu->context->ClearRenderTargetView(burstView, black);
            writeVertices(quad(0, kWidth, kHeight, colours[frame - 3]));
            gpu->context->Draw(6, 0);
        }
        present();
    }
    GpuTest test(gpu->device);
    EXPECT_EQ(test.texel(burst, 0, 4, 8), (std::vector<uint8_t>{0, 0, 255, 255})) << "drawn in frame 5";
    EXPECT_EQ(gpu->counters().drawsLeftOut, 0u);
    EXPECT_TRUE(test.validationErrors().empty());
    burstView->Release();
    burst->Release();
}

// NERITH_GPU_RENDER_FRAMES=24: frames 22 to 24 run. One target is drawn in the odd frames, as one
// of a pair taking turns is: its first nine draws run, later ones in frames left out do not, and
// the lead frames draw it again (as they draw the other of such a pair). Another is drawn only in
// frames 2 and 4 and shown after: both of its draws run.
class EveryOtherFrameTest : public StreamedDrawTest {
protected:
    ScopedVariable frames{"NERITH_GPU_RENDER_FRAMES", "24"};
};

TEST_F(EveryOtherFrameTest, ATargetDrawnEveryOtherFrameIsLeftToTheLeadFramesAndAPairOfDrawsIsNot) {
    Texture2D* alternate = gpu->texture(kWidth, kHeight, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    Texture2D* pair = gpu->texture(kWidth, kHeight, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    View* alternateView = nullptr;
    View* pairView = nullptr;
    ASSERT_EQ(gpu->device->CreateRenderTargetView(alternate, nullptr, &alternateView), kOk);
    ASSERT_EQ(gpu->device->CreateRenderTargetView(pair, nullptr, &pairView), kOk);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    std::vector<uint64_t> executedAfter;
    for (uint32_t frame = 1; frame <= 24; ++frame) {
        const uint64_t before = gpu->counters().drawsExecuted;
        if (frame % 2 == 1) {
            const float shade[4] = {0, float(frame) / 32.0f, 0, 1};
            gpu->context->OMSetRenderTargets(1, &alternateView, nullptr);
            writeVertices(quad(0, kWidth, kHeight, shade));
            gpu->context->Draw(6, 0);
        }
        if (frame == 2 || frame == 4) {
            gpu->context->OMSetRenderTargets(1, &pairView, nullptr);
            writeVertices(frame == 2 ? quad(0, kWidth / 2, kHeight, red) : quad(kWidth / 2, kWidth, kHeight, green));
            gpu->context->Draw(6, 0);
        }
        executedAfter.push_back(gpu->counters().drawsExecuted - before);
        gpu->device->internals().executor->present(true);
    }
    // Frames 1 to 24: the alternate target's draws in 1 to 17 run (the second turn of a pair
    // starts its count), 19 and 21 are left out, 23 runs; the pair's in 2 and 4 both run.
    EXPECT_EQ(executedAfter, (std::vector<uint64_t>{1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0,
                                                    1, 0, 0, 0, 0, 0, 1, 0}));
    GpuTest test(gpu->device);
    EXPECT_EQ(test.texel(pair, 0, 4, 8), (std::vector<uint8_t>{255, 0, 0, 255})) << "drawn in frame 2";
    EXPECT_EQ(test.texel(pair, 0, 28, 8), (std::vector<uint8_t>{0, 255, 0, 255})) << "drawn in frame 4";
    EXPECT_EQ(test.texel(alternate, 0, 4, 8)[1], uint8_t(std::lround(23.0 / 32.0 * 255.0))) << "drawn in frame 23";
    EXPECT_TRUE(test.validationErrors().empty());
    alternateView->Release();
    pairView->Release();
    alternate->Release();
    pair->Release();
}

// Draws that change only the texture push only that descriptor; each still shows its own texture,
// also after a draw of programs with another layout and in a texture the CPU fed through a staging
// copy.
TEST_F(StreamedDrawTest, DrawsThatChangeTheirTextureEachShowTheirOwn) {
    const uint8_t texels[3][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {0, 128, 0, 255}};
    Texture2D* textures[3] = {};
    View* views[3] = {};
    for (int t = 0; t < 3; ++t) {
        const SubresourceData data{texels[t], 4, 0};
        textures[t] = gpu->texture(1, 1, kFormatR8G8B8A8Unorm, kBindShaderResource, kUsageDefault, 1, &data);
        ASSERT_EQ(gpu->device->CreateShaderResourceView(textures[t], nullptr, &views[t]), kOk);
    }
    // The third texture takes its colour from the CPU through a staging copy after its creation.
    Texture2D* staging = gpu->texture(1, 1, kFormatR8G8B8A8Unorm, 0, kUsageStaging);
    MappedSubresource mapped;
    ASSERT_EQ(gpu->context->Map(staging, 0, kMapWrite, 0, &mapped), kOk);
    const uint8_t yellow[4] = {255, 255, 0, 255};
    std::memcpy(mapped.pData, yellow, 4);
    gpu->context->Unmap(staging, 0);
    gpu->context->CopyResource(textures[2], staging);
    SamplerState* sampler = nullptr;
    SamplerDesc point;
    ASSERT_EQ(gpu->device->CreateSamplerState(&point, &sampler), kOk);
    Shader* copy = makeProgram(gpu->device, 4, "primitive2d_copy");
    const float white[4] = {1, 1, 1, 1}, green[4] = {0, 1, 0, 1};
    auto texturedQuad = [&](float left, float right, int t) {
        writeVertices(quad(left, right, kHeight, white));
        gpu->context->PSSetShader(copy);
        gpu->context->PSSetShaderResources(0, 1, &views[t]);
        gpu->context->PSSetSamplers(0, 1, &sampler);
        gpu->context->Draw(6, 0);
    };
    texturedQuad(0, 6, 0);
    texturedQuad(6, 12, 1);
    texturedQuad(12, 18, 0);
    writeVertices(quad(18, 24, kHeight, green));
    gpu->context->PSSetShader(pixelProgram);
    gpu->context->Draw(6, 0);
    texturedQuad(24, 28, 1);
    texturedQuad(28, 32, 2);
    EXPECT_EQ(gpu->counters().drawsExecuted, 6u);
    EXPECT_EQ(pixel(3, 8), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(9, 8), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(15, 8), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(21, 8), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(26, 8), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(30, 8), (std::vector<uint8_t>{255, 255, 0, 255}));

    // Two views of one texture, its first mip and its second, taken in turn: each draw reads
    // through its own view.
    const uint8_t mipTexels[2][16] = {{200, 0, 200, 255, 200, 0, 200, 255, 200, 0, 200, 255, 200, 0, 200, 255},
                                      {0, 200, 200, 255}};
    const SubresourceData mipData[2] = {{mipTexels[0], 8, 0}, {mipTexels[1], 4, 0}};
    Texture2D* mipped = gpu->texture(2, 2, kFormatR8G8B8A8Unorm, kBindShaderResource, kUsageDefault, 2, mipData);
    ViewDesc mipDescs[2];
    View* mipViews[2] = {};
    for (int m = 0; m < 2; ++m) {
        mipDescs[m].Format = kFormatR8G8B8A8Unorm;
        mipDescs[m].MostDetailedMip = uint32_t(m);
        mipDescs[m].MipLevels = 1;
        ASSERT_EQ(gpu->device->CreateShaderResourceView(mipped, &mipDescs[m], &mipViews[m]), kOk);
    }
    auto mipQuad = [&](float left, float right, int m) {
        writeVertices(quad(left, right, kHeight, white));
        gpu->context->PSSetShaderResources(0, 1, &mipViews[m]);
        gpu->context->Draw(6, 0);
    };
    gpu->context->PSSetShader(copy);
    mipQuad(0, 8, 0);
    mipQuad(8, 16, 1);
    mipQuad(16, 24, 0);
    mipQuad(24, 32, 1);
    EXPECT_EQ(pixel(3, 8), (std::vector<uint8_t>{200, 0, 200, 255}));
    EXPECT_EQ(pixel(11, 8), (std::vector<uint8_t>{0, 200, 200, 255}));
    EXPECT_EQ(pixel(19, 8), (std::vector<uint8_t>{200, 0, 200, 255}));
    EXPECT_EQ(pixel(27, 8), (std::vector<uint8_t>{0, 200, 200, 255}));

    View* none = nullptr;
    gpu->context->PSSetShaderResources(0, 1, &none);
    gpu->context->PSSetShader(pixelProgram);
    for (int t = 0; t < 3; ++t) {
        views[t]->Release();
        textures[t]->Release();
    }
    for (Object* object : std::initializer_list<Object*>{mipViews[0], mipViews[1], mipped, staging, sampler, copy})
        object->Release();
}

// A shader view read as a storage image: a program declares the storage format it reads, and no
// declared format is blue first, so a blue-first 8-bit image is viewed red first over the same bytes
// and the program sees its channels in the order they lie (red and blue swapped); a red-first image
// reads as it is. The same view sampled as a texture between those draws still reads its colours.
TEST_F(StreamedDrawTest, AShaderViewReadAsAStorageImageShowsAnEightBitImagesChannelsInTheOrderItsBytesLie) {
    const std::span<const uint8_t> bytes = shaderprograms::test::findProgram("executor_storage_read");
    ASSERT_FALSE(bytes.empty());
    Shader* storageRead = nullptr;
    ASSERT_EQ(gpu->device->CreateShader(4, bytes.data(), bytes.size(), &storageRead), kOk);
    Shader* copy = makeProgram(gpu->device, 4, "primitive2d_copy");
    SamplerState* sampler = nullptr;
    SamplerDesc point;
    ASSERT_EQ(gpu->device->CreateSamplerState(&point, &sampler), kOk);
    // The same four bytes in both: in the blue-first image they are blue 10, green 20, red 200.
    std::vector<uint8_t> texels(kWidth * kHeight * 4);
    for (size_t i = 0; i < texels.size(); i += 4) {
        const uint8_t lying[4] = {10, 20, 200, 255};
        std::memcpy(&texels[i], lying, 4);
    }
    const SubresourceData data{texels.data(), kWidth * 4, 0};
    Texture2D* images[2] = {
        gpu->texture(kWidth, kHeight, kFormatB8G8R8A8Unorm, kBindShaderResource | kBindUnorderedAccess,
                     kUsageDefault, 1, &data),
        gpu->texture(kWidth, kHeight, kFormatR8G8B8A8Unorm, kBindShaderResource | kBindUnorderedAccess,
                     kUsageDefault, 1, &data)};
    View* views[2] = {};
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(gpu->device->CreateShaderResourceView(images[i], nullptr, &views[i]), kOk);
    const float white[4] = {1, 1, 1, 1};
    auto draw = [&](float left, float right, Shader* program, View* view) {
        writeVertices(quad(left, right, kHeight, white));
        gpu->context->PSSetShader(program);
        gpu->context->PSSetShaderResources(0, 1, &view);
        gpu->context->PSSetSamplers(0, 1, &sampler);
        gpu->context->Draw(6, 0);
    };
    draw(0, 8, storageRead, views[0]);
    draw(8, 16, copy, views[0]);
    draw(16, 24, storageRead, views[0]);
    draw(24, 32, storageRead, views[1]);
    EXPECT_EQ(gpu->counters().drawsExecuted, 4u);
    EXPECT_EQ(pixel(3, 8), (std::vector<uint8_t>{10, 20, 200, 255})) << "blue first, read as storage";
    EXPECT_EQ(pixel(11, 8), (std::vector<uint8_t>{200, 20, 10, 255})) << "blue first, sampled";
    EXPECT_EQ(pixel(19, 8), (std::vector<uint8_t>{10, 20, 200, 255})) << "blue first, read as storage again";
    EXPECT_EQ(pixel(27, 8), (std::vector<uint8_t>{10, 20, 200, 255})) << "red first, read as storage";
    const std::vector<std::string>& errors = GpuTest(gpu->device).validationErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();

    View* none = nullptr;
    gpu->context->PSSetShaderResources(0, 1, &none);
    gpu->context->PSSetShader(pixelProgram);
    for (Object* object : std::initializer_list<Object*>{views[0], views[1], images[0], images[1], sampler, copy,
                                                          storageRead})
        object->Release();
}

// A typed view of four floats read by a program as a storage buffer binds all its bytes (four
// floats an element), not four bytes an element.
TEST_F(StreamedDrawTest, ATypedViewOfFourFloatsReadAsAStorageBufferBindsEveryElementWhole) {
    const std::span<const uint8_t> bytes = shaderprograms::test::findProgram("executor_storage_buffer_read");
    ASSERT_FALSE(bytes.empty());
    Shader* storageRead = nullptr;
    ASSERT_EQ(gpu->device->CreateShader(4, bytes.data(), bytes.size(), &storageRead), kOk);
    // Eight elements, the view holding the four from the second on.
    std::vector<float> values(8 * 4);
    for (size_t i = 0; i < 8; ++i) {
        values[i * 4] = 0.1f * float(i);
        values[i * 4 + 3] = 1.0f - 0.1f * float(i);
    }
    Buffer* buffer = gpu->buffer(uint32_t(values.size() * sizeof(float)), kUsageDefault, kBindShaderResource,
                                 values.data());
    ViewDesc desc;
    desc.Format = kFormatR32G32B32A32Float;
    desc.Dimension = kViewBuffer;
    desc.FirstElement = 1;
    desc.NumElements = 4;
    View* view = nullptr;
    ASSERT_EQ(gpu->device->CreateShaderResourceView(buffer, &desc, &view), kOk);
    const float white[4] = {1, 1, 1, 1};
    writeVertices(quad(0, kWidth, kHeight, white));
    gpu->context->PSSetShader(storageRead);
    gpu->context->PSSetShaderResources(0, 1, &view);
    gpu->context->Draw(6, 0);
    EXPECT_EQ(gpu->counters().drawsExecuted, 1u);
    // Four elements; the last is the buffer's fifth: 0.4 and 0.6.
    const std::vector<uint8_t> seen = pixel(5, 5);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], 4) << "elements bound";
    EXPECT_NEAR(seen[1], 102, 1) << "the last element's first float";
    EXPECT_NEAR(seen[2], 153, 1) << "the last element's fourth float";
    const std::vector<std::string>& errors = GpuTest(gpu->device).validationErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();

    View* none = nullptr;
    gpu->context->PSSetShaderResources(0, 1, &none);
    gpu->context->PSSetShader(pixelProgram);
    for (Object* object : std::initializer_list<Object*>{view, buffer, storageRead})
        object->Release();
}

// A vertex program reading the textures at t0, t1 and t2, its bindings mapped from the registers
// or given in the source as 16 to 18: both read the vertex stage's slots 0 to 2, each texture at its
// own slot (red from the first, green from the second, blue from the third).
TEST_F(StreamedDrawTest, AVertexProgramReadsTheTexturesOfItsSlotsWhetherItsBindingsAreMappedOrGiven) {
    const uint8_t texels[3][4] = {{200, 7, 7, 255}, {7, 150, 7, 255}, {7, 7, 100, 255}};
    Texture2D* textures[3] = {};
    View* views[3] = {};
    for (int t = 0; t < 3; ++t) {
        const SubresourceData data{texels[t], 4, 0};
        textures[t] = gpu->texture(1, 1, kFormatR8G8B8A8Unorm, kBindShaderResource, kUsageDefault, 1, &data);
        ASSERT_EQ(gpu->device->CreateShaderResourceView(textures[t], nullptr, &views[t]), kOk);
    }
    gpu->context->VSSetShaderResources(0, 3, views);
    const float white[4] = {1, 1, 1, 1};
    const char* const names[2] = {"executor_vertex_texture_read", "executor_vertex_texture_read_explicit"};
    Shader* programs[2] = {};
    for (int p = 0; p < 2; ++p) {
        const std::span<const uint8_t> bytes = shaderprograms::test::findProgram(names[p]);
        ASSERT_FALSE(bytes.empty()) << names[p];
        ASSERT_EQ(gpu->device->CreateShader(0, bytes.data(), bytes.size(), &programs[p]), kOk) << names[p];
        writeVertices(quad(float(p) * 16, float(p) * 16 + 16, kHeight, white));
        gpu->context->VSSetShader(programs[p]);
        gpu->context->Draw(6, 0);
    }
    EXPECT_EQ(gpu->counters().drawsExecuted, 2u);
    EXPECT_EQ(pixel(5, 8), (std::vector<uint8_t>{200, 150, 100, 255})) << names[0];
    EXPECT_EQ(pixel(21, 8), (std::vector<uint8_t>{200, 150, 100, 255})) << names[1];
    const std::vector<std::string>& errors = GpuTest(gpu->device).validationErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();

    View* none[3] = {};
    gpu->context->VSSetShaderResources(0, 3, none);
    gpu->context->VSSetShader(vertexProgram);
    for (Object* object : std::initializer_list<Object*>{views[0], views[1], views[2], textures[0], textures[1],
                                                          textures[2], programs[0], programs[1]})
        object->Release();
}

// An image read as a storage image, then drawn into, then read as one again: the storage images
// a pipeline pushed are cleared when the next render-pass instance begins (drivers may keep them
// for every later draw), which must leave the later draws' own bindings whole.
TEST_F(StreamedDrawTest, AnImageReadAsStorageThenDrawnIntoReadsItsNewPixelsWhenReadAgain) {
    const std::span<const uint8_t> bytes = shaderprograms::test::findProgram("executor_storage_read");
    ASSERT_FALSE(bytes.empty());
    Shader* storageRead = nullptr;
    ASSERT_EQ(gpu->device->CreateShader(4, bytes.data(), bytes.size(), &storageRead), kOk);
    std::vector<uint8_t> texels(kWidth * kHeight * 4);
    for (size_t i = 0; i < texels.size(); i += 4) {
        const uint8_t first[4] = {200, 20, 10, 255};
        std::memcpy(&texels[i], first, 4);
    }
    const SubresourceData data{texels.data(), kWidth * 4, 0};
    Texture2D* image = gpu->texture(kWidth, kHeight, kFormatR8G8B8A8Unorm,
                                    kBindShaderResource | kBindUnorderedAccess | kBindRenderTarget, kUsageDefault,
                                    1, &data);
    View* read = nullptr;
    View* drawn = nullptr;
    ASSERT_EQ(gpu->device->CreateShaderResourceView(image, nullptr, &read), kOk);
    ASSERT_EQ(gpu->device->CreateRenderTargetView(image, nullptr, &drawn), kOk);
    View* none = nullptr;
    const float white[4] = {1, 1, 1, 1};
    const float green[4] = {0, 1, 0, 1};
    auto readInto = [&](float left, float right) {
        writeVertices(quad(left, right, kHeight, white));
        gpu->context->OMSetRenderTargets(1, &targetView, nullptr);
        gpu->context->PSSetShader(storageRead);
        gpu->context->PSSetShaderResources(0, 1, &read);
        gpu->context->Draw(6, 0);
    };
    const uint64_t clearsBefore = gpu->counters().storageImageClears;
    readInto(0, 8);
    // The image as the target of its own draw, its shader view unbound.
    gpu->context->PSSetShaderResources(0, 1, &none);
    gpu->context->OMSetRenderTargets(1, &drawn, nullptr);
    gpu->context->PSSetShader(pixelProgram);
    writeVertices(quad(0, float(kWidth), kHeight, green));
    gpu->context->Draw(6, 0);
    readInto(8, 16);
    readInto(16, 24);
    EXPECT_EQ(gpu->counters().drawsExecuted, 4u);
    // Only the instance drawing into the image follows a pipeline that pushed storage images: the
    // one after it follows the plain draw, whose pipeline pushed none.
    EXPECT_EQ(gpu->counters().storageImageClears - clearsBefore, 1u);
    EXPECT_EQ(pixel(3, 8), (std::vector<uint8_t>{200, 20, 10, 255})) << "before it was drawn into";
    EXPECT_EQ(pixel(11, 8), (std::vector<uint8_t>{0, 255, 0, 255})) << "after it was drawn into";
    EXPECT_EQ(pixel(19, 8), (std::vector<uint8_t>{0, 255, 0, 255})) << "read again in the same instance";
    const std::vector<std::string>& errors = GpuTest(gpu->device).validationErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();

    gpu->context->PSSetShaderResources(0, 1, &none);
    gpu->context->PSSetShader(pixelProgram);
    for (Object* object : std::initializer_list<Object*>{read, drawn, image, storageRead})
        object->Release();
}

// Draws that change one binding, then two at once (the texture and the vertex program's
// constants), then the other alone: each shows its own texture where its own constants place it.
TEST_F(StreamedDrawTest, DrawsThatChangeOneBindingOrSeveralKeepEveryChange) {
    const uint8_t texels[2][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}};
    Texture2D* textures[2] = {};
    View* views[2] = {};
    for (int t = 0; t < 2; ++t) {
        const SubresourceData data{texels[t], 4, 0};
        textures[t] = gpu->texture(1, 1, kFormatR8G8B8A8Unorm, kBindShaderResource, kUsageDefault, 1, &data);
        ASSERT_EQ(gpu->device->CreateShaderResourceView(textures[t], nullptr, &views[t]), kOk);
    }
    // The same pixels-to-clip constants, moved 16 pixels to the right.
    const float shifted[4] = {2.0f / kWidth, -2.0f / kHeight, -1.0f + 32.0f / kWidth, 1.0f};
    Buffer* shiftedConstants = gpu->buffer(16, kUsageDefault, kBindConstantBuffer, shifted);
    SamplerState* sampler = nullptr;
    SamplerDesc point;
    ASSERT_EQ(gpu->device->CreateSamplerState(&point, &sampler), kOk);
    Shader* copy = makeProgram(gpu->device, 4, "primitive2d_copy");
    const float white[4] = {1, 1, 1, 1};
    gpu->context->PSSetShader(copy);
    gpu->context->PSSetSamplers(0, 1, &sampler);
    auto draw = [&](float left, float right, int t, Buffer* placing) {
        writeVertices(quad(left, right, kHeight, white));
        gpu->context->VSSetConstantBuffers(0, 1, &placing);
        gpu->context->PSSetShaderResources(0, 1, &views[t]);
        gpu->context->Draw(6, 0);
    };
    draw(0, 4, 0, constants);
    draw(4, 8, 1, shiftedConstants); // both change: drawn at 20 to 24
    draw(8, 12, 1, constants);       // the constants alone
    draw(12, 16, 0, constants);      // the texture alone
    EXPECT_EQ(gpu->counters().drawsExecuted, 4u);
    const std::vector<uint8_t> red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    EXPECT_EQ(pixel(2, 8), red);
    EXPECT_EQ(pixel(6, 8), black);
    EXPECT_EQ(pixel(22, 8), blue);
    EXPECT_EQ(pixel(10, 8), blue);
    EXPECT_EQ(pixel(14, 8), red);

    View* none = nullptr;
    gpu->context->PSSetShaderResources(0, 1, &none);
    gpu->context->PSSetShader(pixelProgram);
    gpu->context->VSSetConstantBuffers(0, 1, &constants);
    for (Object* object :
         std::initializer_list<Object*>{views[0], views[1], textures[0], textures[1], shiftedConstants, sampler, copy})
        object->Release();
}

// Draws between discards of a dynamic constant buffer that places them, with nothing else
// changed or with a texture, the vertices or another constant buffer changed as well: each draw
// lands where its own constants put it, with its own texture and vertices.
TEST_F(StreamedDrawTest, DrawsBetweenDiscardsOfTheirConstantsEachLandWhereTheirOwnPutThem) {
    const uint8_t texels[2][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}};
    Texture2D* textures[2] = {};
    View* views[2] = {};
    for (int t = 0; t < 2; ++t) {
        const SubresourceData data{texels[t], 4, 0};
        textures[t] = gpu->texture(1, 1, kFormatR8G8B8A8Unorm, kBindShaderResource, kUsageDefault, 1, &data);
        ASSERT_EQ(gpu->device->CreateShaderResourceView(textures[t], nullptr, &views[t]), kOk);
    }
    auto placing = [](float pixels) {
        return std::array<float, 4>{2.0f / kWidth, -2.0f / kHeight, -1.0f + pixels * 2.0f / kWidth, 1.0f};
    };
    Buffer* streamed = gpu->buffer(16, kUsageDynamic, kBindConstantBuffer);
    const std::array<float, 4> sixteen = placing(16);
    Buffer* fixed = gpu->buffer(16, kUsageDefault, kBindConstantBuffer, sixteen.data());
    SamplerState* sampler = nullptr;
    SamplerDesc point;
    ASSERT_EQ(gpu->device->CreateSamplerState(&point, &sampler), kOk);
    Shader* copy = makeProgram(gpu->device, 4, "primitive2d_copy");
    const float white[4] = {1, 1, 1, 1};
    DeviceContext* context = gpu->context;
    context->PSSetShader(copy);
    context->PSSetSamplers(0, 1, &sampler);
    context->VSSetConstantBuffers(0, 1, &streamed);
    auto place = [&](float pixels) {
        MappedSubresource mapped;
        ASSERT_EQ(context->Map(streamed, 0, kMapWriteDiscard, 0, &mapped), kOk);
        const std::array<float, 4> constants = placing(pixels);
        std::memcpy(mapped.pData, constants.data(), sizeof constants);
        context->Unmap(streamed, 0);
    };
    writeVertices(quad(0, 4, kHeight, white));
    context->PSSetShaderResources(0, 1, &views[0]);
    place(0);
    context->Draw(6, 0); // red at 0 to 4
    place(4);
    context->Draw(6, 0); // the constants alone: red at 4 to 8
    place(8);
    context->PSSetShaderResources(0, 1, &views[1]);
    context->Draw(6, 0); // and the texture: blue at 8 to 12
    place(8);
    writeVertices(quad(4, 8, kHeight, white));
    context->Draw(6, 0); // and the vertices: blue at 12 to 16
    place(0);
    context->VSSetConstantBuffers(0, 1, &fixed);
    context->PSSetShaderResources(0, 1, &views[0]);
    context->Draw(6, 0); // another buffer bound: red at 20 to 24
    context->VSSetConstantBuffers(0, 1, &streamed);
    place(24);
    context->PSSetShaderResources(0, 1, &views[1]);
    context->Draw(6, 0); // the streamed one again: blue at 28 to 32
    EXPECT_EQ(gpu->counters().drawsExecuted, 6u);
    const std::vector<uint8_t> red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    const std::pair<uint32_t, std::vector<uint8_t>> expected[] = {{2, red},    {6, red},   {10, blue}, {14, blue},
                                                                   {18, black}, {22, red},  {26, black}, {30, blue}};
    for (const auto& [x, colour] : expected)
        EXPECT_EQ(pixel(x, 8), colour) << "at x " << x;
    EXPECT_TRUE(GpuTest(gpu->device).validationErrors().empty());

    View* none = nullptr;
    context->PSSetShaderResources(0, 1, &none);
    context->PSSetShader(pixelProgram);
    context->VSSetConstantBuffers(0, 1, &constants);
    for (Object* object : std::initializer_list<Object*>{views[0], views[1], textures[0], textures[1], streamed,
                                                         fixed, sampler, copy})
        object->Release();
}

// Draws that bind the same vertex buffer at another offset, or the index buffer at another
// offset, with nothing else changed: each draws the vertices and indices its own offsets give.
TEST_F(StreamedDrawTest, DrawsThatMoveOnlyTheirBufferOffsetsEachDrawTheirOwnVertices) {
    const float colours[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    std::vector<Vertex2D> all;
    for (int q = 0; q < 4; ++q) {
        const std::vector<Vertex2D> one = quad(float(q * 8), float(q * 8 + 4), kHeight, colours[q]);
        all.insert(all.end(), one.begin(), one.end());
    }
    Buffer* quads = gpu->buffer(uint32_t(all.size() * sizeof(Vertex2D)), kUsageImmutable, kBindVertexBuffer,
                                all.data());
    // Six indices no draw may take, then the second quad's and the fourth's.
    const uint16_t indices[18] = {0, 0, 0, 0, 0, 0, 6, 7, 8, 9, 10, 11, 18, 19, 20, 21, 22, 23};
    Buffer* indexBuffer = gpu->buffer(sizeof indices, kUsageImmutable, kBindIndexBuffer, indices);
    DeviceContext* context = gpu->context;
    const uint32_t stride = sizeof(Vertex2D);
    auto bindQuad = [&](uint32_t q) {
        const uint32_t offset = q * 6 * stride;
        context->IASetVertexBuffers(0, 1, &quads, &stride, &offset);
    };
    bindQuad(0);
    context->Draw(6, 0);
    bindQuad(2);
    context->Draw(6, 0);
    bindQuad(0);
    context->IASetIndexBuffer(indexBuffer, kFormatR16Uint, 12);
    context->DrawIndexed(6, 0, 0);
    context->IASetIndexBuffer(indexBuffer, kFormatR16Uint, 24); // the index offset alone
    context->DrawIndexed(6, 0, 0);
    EXPECT_EQ(gpu->counters().drawsExecuted, 4u);
    const std::vector<uint8_t> red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
        white{255, 255, 255, 255}, black{0, 0, 0, 255};
    const std::pair<uint32_t, std::vector<uint8_t>> expected[] = {{2, red},    {6, black},  {10, green},
                                                                   {18, blue},  {22, black}, {26, white}};
    for (const auto& [x, colour] : expected)
        EXPECT_EQ(pixel(x, 8), colour) << "at x " << x;

    const uint32_t zero = 0;
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &zero);
    context->IASetIndexBuffer(nullptr, 0, 0);
    quads->Release();
    indexBuffer->Release();
}

// Draws that change one thing of their vertex input after a draw with the same state otherwise:
// the stride the same buffer is read at, the format the same index bytes are read in, or the vertex
// buffer itself. In each case the first draw gives a red quad over x 0 to 4 and the second a green
// quad over x 8 to 12, which the second draw only reaches through its own input.
TEST_F(StreamedDrawTest, DrawsThatChangeOnlyTheirStrideIndexFormatOrVertexBufferDrawWhatTheirInputGives) {
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    const std::vector<Vertex2D> first = quad(0, 4, kHeight, red), second = quad(8, 12, kHeight, green);
    // Read from vertex 6: at one stride elements 6 to 11 (the red quad), at twice the stride
    // elements 12, 14, .. 22 (the green one). The zeros between draw nothing.
    std::vector<Vertex2D> strided(24, Vertex2D{});
    for (size_t i = 0; i < 6; ++i) {
        strided[6 + i] = first[i];
        strided[12 + 2 * i] = second[i];
    }
    std::vector<Vertex2D> both = first;
    both.insert(both.end(), second.begin(), second.end());
    // Read from index 6: as 16-bit indices words 6 to 11 give vertices 0 to 5 (the red quad); as
    // 32-bit indices words 12 to 23, in low and high halves, give 6 to 11 (the green one).
    uint16_t indexWords[24] = {};
    for (uint16_t i = 0; i < 6; ++i) {
        indexWords[6 + i] = i;
        indexWords[12 + 2 * i] = uint16_t(6 + i);
    }
    Buffer* stridedBuffer = gpu->buffer(uint32_t(strided.size() * sizeof(Vertex2D)), kUsageImmutable,
                                        kBindVertexBuffer, strided.data());
    Buffer* bothBuffer =
        gpu->buffer(uint32_t(both.size() * sizeof(Vertex2D)), kUsageImmutable, kBindVertexBuffer, both.data());
    Buffer* secondBuffer =
        gpu->buffer(uint32_t(second.size() * sizeof(Vertex2D)), kUsageImmutable, kBindVertexBuffer, second.data());
    Buffer* indexBuffer = gpu->buffer(sizeof indexWords, kUsageImmutable, kBindIndexBuffer, indexWords);
    DeviceContext* context = gpu->context;
    const uint32_t stride = sizeof(Vertex2D), doubled = 2 * stride, zero = 0;
    struct Change {
        const char* name;
        std::function<void()> before, after; // each binds and draws
    };
    const Change changes[] = {
        {"the same buffer at another stride",
         [&] {
             context->IASetVertexBuffers(0, 1, &stridedBuffer, &stride, &zero);
             context->Draw(6, 6);
         },
         [&] {
             context->IASetVertexBuffers(0, 1, &stridedBuffer, &doubled, &zero);
             context->Draw(6, 6);
         }},
        {"the same index bytes as 32-bit indices after 16-bit ones",
         [&] {
             context->IASetVertexBuffers(0, 1, &bothBuffer, &stride, &zero);
             context->IASetIndexBuffer(indexBuffer, kFormatR16Uint, 0);
             context->DrawIndexed(6, 6, 0);
         },
         [&] {
             context->IASetIndexBuffer(indexBuffer, kFormatR32Uint, 0);
             context->DrawIndexed(6, 6, 0);
         }},
        {"another vertex buffer at offset 0",
         [&] {
             context->IASetVertexBuffers(0, 1, &bothBuffer, &stride, &zero);
             context->Draw(6, 0);
         },
         [&] {
             context->IASetVertexBuffers(0, 1, &secondBuffer, &stride, &zero);
             context->Draw(6, 0);
         }},
    };
    const std::vector<uint8_t> redPixel{255, 0, 0, 255}, greenPixel{0, 255, 0, 255}, black{0, 0, 0, 255};
    const std::pair<uint32_t, std::vector<uint8_t>> expected[] = {
        {2, redPixel}, {6, black}, {10, greenPixel}, {14, black}, {26, black}};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const float clear[4] = {0, 0, 0, 1};
        context->ClearRenderTargetView(targetView, clear);
        const uint64_t drawn = gpu->counters().drawsExecuted;
        change.before();
        change.after();
        EXPECT_EQ(gpu->counters().drawsExecuted, drawn + 2);
        for (const auto& [x, colour] : expected)
            EXPECT_EQ(pixel(x, 8), colour) << "at x " << x;
        context->IASetIndexBuffer(nullptr, 0, 0);
    }
    const std::vector<std::string>& errors = GpuTest(gpu->device).validationErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();

    context->IASetVertexBuffers(0, 1, &vertices, &stride, &zero);
    for (Object* object : std::initializer_list<Object*>{stridedBuffer, bothBuffer, secondBuffer, indexBuffer})
        object->Release();
}

// A draw that binds only another sampler to the last draw's state: the texture it reads is
// filtered through the new sampler (the last draw, over the same quad, is what the target shows).
TEST_F(StreamedDrawTest, ADrawThatBindsOnlyAnotherSamplerFiltersThroughIt) {
    const uint8_t texels[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    const SubresourceData data{texels, 8, 0};
    Texture2D* texture = gpu->texture(2, 1, kFormatR8G8B8A8Unorm, kBindShaderResource, kUsageDefault, 1, &data);
    View* view = nullptr;
    ASSERT_EQ(gpu->device->CreateShaderResourceView(texture, nullptr, &view), kOk);
    SamplerDesc pointDesc, linearDesc;
    pointDesc.Filter = kFilterMinMagMipPoint;
    linearDesc.Filter = kFilterMinMagMipLinear;
    SamplerState* samplers[2] = {};
    ASSERT_EQ(gpu->device->CreateSamplerState(&pointDesc, &samplers[0]), kOk);
    ASSERT_EQ(gpu->device->CreateSamplerState(&linearDesc, &samplers[1]), kOk);
    Shader* copy = makeProgram(gpu->device, 4, "primitive2d_copy");
    // The whole target, the texture across it from left to right.
    std::vector<Vertex2D> across = quad(0, kWidth, kHeight, std::array<float, 4>{1, 1, 1, 1}.data());
    for (Vertex2D& vertex : across) {
        vertex.u = vertex.x / kWidth;
        vertex.v = vertex.y / kHeight;
    }
    // An immutable buffer: the records read nothing back from it between the draws.
    Buffer* acrossBuffer =
        gpu->buffer(uint32_t(across.size() * sizeof(Vertex2D)), kUsageImmutable, kBindVertexBuffer, across.data());
    const uint32_t stride = sizeof(Vertex2D), offset = 0;
    gpu->context->IASetVertexBuffers(0, 1, &acrossBuffer, &stride, &offset);
    gpu->context->PSSetShader(copy);
    gpu->context->PSSetShaderResources(0, 1, &view);
    // Point, then linear, then point, then linear: the target shows the last.
    for (int i = 0; i < 4; ++i) {
        gpu->context->PSSetSamplers(0, 1, &samplers[i % 2]);
        gpu->context->Draw(6, 0);
    }
    EXPECT_EQ(gpu->counters().drawsExecuted, 4u);
    // Just left of the middle: the black texel through a point sampler, a blend through a linear one.
    const std::vector<uint8_t> middle = pixel(kWidth / 2 - 1, 8);
    EXPECT_GT(middle[0], 60);
    EXPECT_LT(middle[0], 200);
    EXPECT_EQ(pixel(1, 8), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(kWidth - 2, 8), (std::vector<uint8_t>{255, 255, 255, 255}));

    View* none = nullptr;
    gpu->context->PSSetShaderResources(0, 1, &none);
    gpu->context->PSSetShader(pixelProgram);
    gpu->context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    for (Object* object : std::initializer_list<Object*>{view, texture, samplers[0], samplers[1], copy, acrossBuffer})
        object->Release();
}

// A texture updated between two draws that read it, still bound and with nothing else changed:
// the update lands between the draws (the second reads the new bytes, the first keeps the old)
// and leaves the texture's other mip as it was.
TEST_F(StreamedDrawTest, ATextureUpdatedBetweenDrawsShowsItsNewBytesToTheNextDraw) {
    const uint8_t mip0[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const uint8_t mip1[4] = {0, 0, 255, 255};
    const SubresourceData data[2] = {{mip0, 8, 0}, {mip1, 4, 0}};
    Texture2D* texture = gpu->texture(2, 2, kFormatR8G8B8A8Unorm, kBindShaderResource, kUsageDefault, 2, data);
    View* view = nullptr;
    ASSERT_EQ(gpu->device->CreateShaderResourceView(texture, nullptr, &view), kOk);
    SamplerState* sampler = nullptr;
    SamplerDesc point;
    ASSERT_EQ(gpu->device->CreateSamplerState(&point, &sampler), kOk);
    Shader* copy = makeProgram(gpu->device, 4, "primitive2d_copy");
    const float white[4] = {1, 1, 1, 1};
    gpu->context->PSSetShader(copy);
    gpu->context->PSSetShaderResources(0, 1, &view);
    gpu->context->PSSetSamplers(0, 1, &sampler);
    writeVertices(quad(0, kWidth / 2, kHeight, white));
    gpu->context->Draw(6, 0);
    const uint8_t green[16] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    gpu->context->UpdateSubresource(texture, 0, nullptr, green, 8, 0);
    writeVertices(quad(kWidth / 2, kWidth, kHeight, white));
    gpu->context->Draw(6, 0);
    EXPECT_EQ(gpu->counters().drawsExecuted, 2u);
    EXPECT_EQ(pixel(4, 8), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(28, 8), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(GpuTest(gpu->device).texel(texture, 1, 0, 0), (std::vector<uint8_t>{0, 0, 255, 255}));

    View* none = nullptr;
    gpu->context->PSSetShaderResources(0, 1, &none);
    gpu->context->PSSetShader(pixelProgram);
    for (Object* object : std::initializer_list<Object*>{view, texture, sampler, copy})
        object->Release();
}

// Thousands of draws from one vertex buffer, the texture changing each draw: the executor hands the
// device what is recorded when it has run everything before (between draws of one render-pass
// instance too), and the columns still show the texture of the last draw over each.
TEST_F(StreamedDrawTest, ManyDrawsHandedToTheDeviceInPartsShowTheirLastTexture) {
    const uint8_t texels[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    View* views[3] = {};
    Texture2D* textures[3] = {};
    for (int t = 0; t < 3; ++t) {
        const SubresourceData data{texels[t], 4, 0};
        textures[t] = gpu->texture(1, 1, kFormatR8G8B8A8Unorm, kBindShaderResource, kUsageDefault, 1, &data);
        ASSERT_EQ(gpu->device->CreateShaderResourceView(textures[t], nullptr, &views[t]), kOk);
    }
    SamplerState* sampler = nullptr;
    SamplerDesc point;
    ASSERT_EQ(gpu->device->CreateSamplerState(&point, &sampler), kOk);
    Shader* copy = makeProgram(gpu->device, 4, "primitive2d_copy");
    constexpr int kDraws = 3000;
    std::vector<Vertex2D> all;
    const float white[4] = {1, 1, 1, 1};
    for (int i = 0; i < kDraws; ++i) {
        const std::vector<Vertex2D> column = quad(float(i % kWidth), float(i % kWidth + 1), kHeight, white);
        all.insert(all.end(), column.begin(), column.end());
    }
    Buffer* columns =
        gpu->buffer(uint32_t(all.size() * sizeof(Vertex2D)), kUsageImmutable, kBindVertexBuffer, all.data());
    const uint32_t stride = sizeof(Vertex2D), offset = 0;
    gpu->context->IASetVertexBuffers(0, 1, &columns, &stride, &offset);
    gpu->context->PSSetShader(copy);
    gpu->context->PSSetSamplers(0, 1, &sampler);
    for (int i = 0; i < kDraws; ++i) {
        gpu->context->PSSetShaderResources(0, 1, &views[i % 3]);
        gpu->context->Draw(6, uint32_t(i) * 6);
    }
    EXPECT_EQ(gpu->counters().drawsExecuted, uint64_t(kDraws));
    for (int x = 0; x < int(kWidth); ++x) {
        const int last = (kDraws - 1 - x) / int(kWidth) * int(kWidth) + x;
        EXPECT_EQ(pixel(uint32_t(x), 8), std::vector<uint8_t>(texels[last % 3], texels[last % 3] + 4))
            << "column " << x;
    }

    View* none = nullptr;
    gpu->context->PSSetShaderResources(0, 1, &none);
    gpu->context->PSSetShader(pixelProgram);
    gpu->context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    for (int t = 0; t < 3; ++t) {
        views[t]->Release();
        textures[t]->Release();
    }
    for (Object* object : std::initializer_list<Object*>{columns, sampler, copy})
        object->Release();
}

// Whether a query is reached follows the calls made, not the device's pace: work the executor hands
// an idle device early does not reach a query ended before it until a flush, as without it.
TEST_F(StreamedDrawTest, AQueryIsReachedByAFlushNotByWorkSubmittedEarly) {
    Query* idle = nullptr;
    Query* event = nullptr;
    QueryDesc desc;
    desc.Query = kQueryEvent;
    ASSERT_EQ(gpu->device->CreateQuery(&desc, &idle), kOk);
    ASSERT_EQ(gpu->device->CreateQuery(&desc, &event), kOk);
    // The device runs everything so far.
    gpu->context->End(idle);
    int32_t done = 0;
    while (gpu->context->GetData(idle, &done, sizeof done, 0) != kOk) {
    }
    const uint64_t submissions = gpu->counters().submissions;
    // Blue: a clear of the fixture's black again would be left out, with nothing to submit.
    const float blue[4] = {0, 0, 1, 1}, red[4] = {1, 0, 0, 1};
    gpu->context->ClearRenderTargetView(targetView, blue);
    gpu->context->End(event);
    writeVertices(quad(0, kWidth, kHeight, red));
    gpu->context->Draw(6, 0);
    EXPECT_EQ(gpu->counters().submissions, submissions + 1) << "the clear went to the idle device early";
    EXPECT_EQ(gpu->context->GetData(event, &done, sizeof done, 1), kFalse) << "not flushed";
    EXPECT_EQ(gpu->context->GetData(event, &done, sizeof done, 0), kOk);
    EXPECT_EQ(pixel(3, 3), (std::vector<uint8_t>{255, 0, 0, 255}));
    idle->Release();
    event->Release();
}

// A read that does not flush never waits for the device nor hands it the work: a query ended
// since the last flush stays unreached, and after the flush polls find it reached in the device's
// own time. A read that flushes answers at once. Whether the device is still busy at any given
// read depends on its pace, so only what holds on any device is asserted.
TEST_F(StreamedDrawTest, AReadThatDoesNotFlushNeverWaitsForTheDeviceAndAFlushingReadDoes) {
    constexpr uint32_t kDoNotFlush = 0x1;
    Query* polled = nullptr;
    Query* waited = nullptr;
    QueryDesc desc;
    desc.Query = kQueryEvent;
    ASSERT_EQ(gpu->device->CreateQuery(&desc, &polled), kOk);
    ASSERT_EQ(gpu->device->CreateQuery(&desc, &waited), kOk);
    const float red[4] = {1, 0, 0, 1};
    writeVertices(quad(0, kWidth, kHeight, red));
    // Some ten million pixels, so that on most devices the polls below see the work running.
    auto longWork = [&] { gpu->context->DrawInstanced(6, 20000, 0, 0); };

    longWork();
    gpu->context->End(polled);
    const uint64_t waits = gpu->counters().deviceWaits;
    const uint64_t submissions = gpu->counters().submissions;
    int32_t done = 0;
    EXPECT_EQ(gpu->context->GetData(polled, &done, sizeof done, kDoNotFlush), kFalse) << "reached without a flush";
    EXPECT_EQ(gpu->counters().submissions, submissions) << "a read that does not flush handed the work over";

    gpu->context->Flush();
    Result polledResult = kFalse;
    for (int poll = 0; poll < 60000 && polledResult == kFalse; ++poll) {
        polledResult = gpu->context->GetData(polled, &done, sizeof done, kDoNotFlush);
        EXPECT_EQ(gpu->counters().deviceWaits, waits) << "a read that does not flush waited, poll " << poll;
        if (polledResult == kFalse)
            platform::Sleep(1);
    }
    EXPECT_EQ(polledResult, kOk) << "the query was never reached";
    EXPECT_EQ(done, 1);

    longWork();
    gpu->context->End(waited);
    const uint64_t beforeWait = gpu->counters().submissions;
    EXPECT_EQ(gpu->context->GetData(waited, &done, sizeof done, 0), kOk) << "the flushing read answers at once";
    EXPECT_EQ(gpu->counters().submissions, beforeWait + 1) << "it handed the draws over";
    EXPECT_EQ(pixel(3, 3), (std::vector<uint8_t>{255, 0, 0, 255}));
    polled->Release();
    waited->Release();
}

TEST_F(StreamedDrawTest, ADepthTextureSampledThroughALinearSamplerReadsItsDepth) {
    // The depth target of a typeless format, read by a float view: a device without linear
    // filtering of depth formats reads a colour copy, and the validation layer has nothing to say.
    ReadableDepth depth = readableDepth(8, 8);
    ASSERT_NE(depth.readView, nullptr);
    View* depthView = depth.depthView;
    View* readView = depth.readView;
    SamplerState* sampler = linearSampler();
    Shader* copy = makeProgram(gpu->device, 4, "primitive2d_copy");

    gpu->context->ClearDepthStencilView(depthView, kClearDepth, 0.25f, 0);
    const float white[4] = {1, 1, 1, 1};
    writeVertices(quad(0, kWidth, kHeight, white));
    gpu->context->PSSetShader(copy);
    gpu->context->PSSetShaderResources(0, 1, &readView);
    gpu->context->PSSetSamplers(0, 1, &sampler);
    gpu->context->Draw(6, 0);
    EXPECT_EQ(gpu->counters().drawsExecuted, 1u);
    // The depth is what a float view reads in red.
    EXPECT_EQ(pixel(10, 5)[0], 64);
    const std::vector<std::string>& errors = GpuTest(gpu->device).validationErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();

    View* none = nullptr;
    gpu->context->PSSetShaderResources(0, 1, &none);
    gpu->context->PSSetShader(pixelProgram);
    for (Object* object : std::initializer_list<Object*>{copy, sampler})
        object->Release();
    depth.release();
}

TEST_F(StreamedDrawTest, ADepthTextureIsCopiedForItsReadersAgainOnlyAfterItsDepthChanged) {
    ReadableDepth depth = readableDepth(kWidth, kHeight);
    ASSERT_NE(depth.readView, nullptr);
    View* depthView = depth.depthView;
    View* readView = depth.readView;
    SamplerState* sampler = linearSampler();
    Shader* copy = makeProgram(gpu->device, 4, "primitive2d_copy");
    const float white[4] = {1, 1, 1, 1};
    writeVertices(quad(0, kWidth, kHeight, white)); // at depth 0.5
    View* none = nullptr;
    // The depth's red as the copy program reads it over the target.
    auto read = [&]() {
        gpu->context->OMSetRenderTargets(1, &targetView, nullptr);
        gpu->context->PSSetShader(copy);
        gpu->context->PSSetShaderResources(0, 1, &readView);
        gpu->context->PSSetSamplers(0, 1, &sampler);
        gpu->context->Draw(6, 0);
        gpu->context->PSSetShaderResources(0, 1, &none);
        return pixel(10, 5)[0];
    };
    // A draw of the quad with the depth as its depth target under the given state.
    auto drawOver = [&](const DepthStencilDesc& state) {
        DepthStencilState* object = nullptr;
        ASSERT_EQ(gpu->device->CreateDepthStencilState(&state, &object), kOk);
        gpu->context->OMSetRenderTargets(1, &targetView, depthView);
        gpu->context->OMSetDepthStencilState(object, 3);
        gpu->context->PSSetShader(pixelProgram);
        gpu->context->Draw(6, 0);
        gpu->context->OMSetDepthStencilState(nullptr, 0);
        object->Release();
    };

    gpu->context->ClearDepthStencilView(depthView, kClearDepth, 0.25f, 0);
    EXPECT_EQ(read(), 64);
    const uint64_t first = gpu->counters().depthCopies;
    if (first == 0)
        GTEST_SKIP() << "this device filters the depth format: its readers take no copy";
    EXPECT_EQ(first, 1u);

    // Tests that leave the depth as it is: no copy is made again for the next reader.
    DepthStencilDesc keeps;
    keeps.DepthFunc = kComparisonAlways;
    keeps.DepthWriteMask = kDepthWriteZero;
    DepthStencilDesc untested; // Direct3D writes no depth where it tests none
    untested.DepthEnable = 0;
    DepthStencilDesc stencilOnly = keeps;
    stencilOnly.StencilEnable = 1;
    stencilOnly.FrontFace.StencilPassOp = stencilOnly.BackFace.StencilPassOp = kStencilOpIncrement;
    for (const DepthStencilDesc& state : {keeps, untested, stencilOnly}) {
        drawOver(state);
        EXPECT_EQ(read(), 64);
    }
    EXPECT_EQ(gpu->counters().depthCopies, first);

    // A draw that writes the quad's depth, and a clear, each bring one new copy with the new depth.
    DepthStencilDesc writes;
    writes.DepthFunc = kComparisonAlways;
    drawOver(writes);
    EXPECT_EQ(read(), 128);
    EXPECT_EQ(gpu->counters().depthCopies, first + 1);
    gpu->context->ClearDepthStencilView(depthView, kClearDepth, 0.75f, 0);
    EXPECT_EQ(read(), 191);
    EXPECT_EQ(gpu->counters().depthCopies, first + 2);
    const std::vector<std::string>& errors = GpuTest(gpu->device).validationErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();

    gpu->context->OMSetRenderTargets(1, &targetView, nullptr);
    gpu->context->PSSetShader(pixelProgram);
    for (Object* object : std::initializer_list<Object*>{copy, sampler})
        object->Release();
    depth.release();
}

// How a program reads a depth texture: sampled through a linear or a point sampler, or loaded.
struct DepthReader {
    const char* name;
    const char* program;
    uint32_t filter;  // the sampler's (unused by a load)
    bool filtered;    // it takes the colour copy where the device cannot filter the depth
};
constexpr DepthReader kDepthReaders[] = {
    {"linear", "primitive2d_copy", kFilterMinMagMipLinear, true},
    {"point", "primitive2d_copy", kFilterMinMagMipPoint, false},
    {"load", "primitive2d_texel_copy", kFilterMinMagMipLinear, false},
    {"hand filter", "primitive2d_depth_filtered_copy", kFilterMinMagMipLinear, false},
};

TEST_F(StreamedDrawTest, ADepthReadWithoutFilteringIsReadAsItLiesWithTheValuesOfTheColourCopy) {
    const float white[4] = {1, 1, 1, 1};
    writeVertices(quad(0, kWidth, kHeight, white));
    View* none = nullptr;
    for (bool withStencil : {false, true}) {
        for (const DepthReader& reader : kDepthReaders) {
            SCOPED_TRACE(std::string(reader.name) + (withStencil ? " with stencil" : ""));
            ReadableDepth depth = readableDepth(kWidth, kHeight, withStencil);
            ASSERT_NE(depth.readView, nullptr);
            SamplerDesc samplerDesc;
            samplerDesc.Filter = reader.filter;
            SamplerState* sampler = nullptr;
            ASSERT_EQ(gpu->device->CreateSamplerState(&samplerDesc, &sampler), kOk);
            Shader* program = makeProgram(gpu->device, 4, reader.program);
            auto read = [&] {
                gpu->context->OMSetRenderTargets(1, &targetView, nullptr);
                gpu->context->PSSetShader(program);
                gpu->context->PSSetShaderResources(0, 1, &depth.readView);
                gpu->context->PSSetSamplers(0, 1, &sampler);
                gpu->context->Draw(6, 0);
                gpu->context->PSSetShaderResources(0, 1, &none);
                return pixel(10, 5);
            };
            const uint64_t copies = gpu->counters().depthCopies;
            // Red holds the depth; green, blue and alpha read as a float view's: 0, 0, 1.
            gpu->context->ClearDepthStencilView(depth.depthView, kClearDepth | kClearStencil, 0.25f, 7);
            EXPECT_EQ(read(), (std::vector<uint8_t>{64, 0, 0, 255}));
            gpu->context->ClearDepthStencilView(depth.depthView, kClearDepth, 0.75f, 0);
            EXPECT_EQ(read(), (std::vector<uint8_t>{191, 0, 0, 255}));
            const uint64_t made = gpu->counters().depthCopies - copies;
            if (reader.filtered)
                EXPECT_TRUE(made == 2 || made == 0) << made << " copies (none: the device filters depth)";
            else
                EXPECT_EQ(made, 0u) << "a read that filters nothing took the colour copy";
            const std::vector<std::string>& errors = GpuTest(gpu->device).validationErrors();
            EXPECT_TRUE(errors.empty()) << errors.front();
            gpu->context->PSSetShader(pixelProgram);
            program->Release();
            sampler->Release();
            depth.release();
        }
    }
}

TEST_F(StreamedDrawTest, EveryDrawThatWritesADepthReachesItsReadersWhateverStateTheDrawsBeforeLeft) {
    const float white[4] = {1, 1, 1, 1};
    writeVertices(quad(0, kWidth, kHeight, white)); // at depth 0.5
    View* none = nullptr;
    DepthStencilDesc keepsDesc;
    keepsDesc.DepthFunc = kComparisonAlways;
    keepsDesc.DepthWriteMask = kDepthWriteZero;
    DepthStencilDesc writesDesc;
    writesDesc.DepthFunc = kComparisonAlways;
    DepthStencilState* keeps = nullptr;
    DepthStencilState* writes = nullptr;
    ASSERT_EQ(gpu->device->CreateDepthStencilState(&keepsDesc, &keeps), kOk);
    ASSERT_EQ(gpu->device->CreateDepthStencilState(&writesDesc, &writes), kOk);
    for (const DepthReader& reader : kDepthReaders) {
        SCOPED_TRACE(reader.name);
        ReadableDepth depth = readableDepth(kWidth, kHeight);
        ASSERT_NE(depth.readView, nullptr);
        SamplerDesc samplerDesc;
        samplerDesc.Filter = reader.filter;
        SamplerState* sampler = nullptr;
        ASSERT_EQ(gpu->device->CreateSamplerState(&samplerDesc, &sampler), kOk);
        Shader* program = makeProgram(gpu->device, 4, reader.program);
        gpu->context->PSSetSamplers(0, 1, &sampler);
        // Read in a pass of its own.
        auto read = [&] {
            gpu->context->OMSetRenderTargets(1, &targetView, nullptr);
            gpu->context->OMSetDepthStencilState(nullptr, 0);
            gpu->context->PSSetShader(program);
            gpu->context->PSSetShaderResources(0, 1, &depth.readView);
            gpu->context->Draw(6, 0);
            gpu->context->PSSetShaderResources(0, 1, &none);
            return pixel(10, 5)[0];
        };
        // A draw that leaves the depth, then one on the same targets that writes it at `at`: only
        // the depth-stencil state changes between them (the vertices stay bound, so the second
        // draw takes what the first made of every other group).
        auto keepThenWrite = [&](float at) {
            const std::vector<Vertex2D> corners = quad(0, kWidth, kHeight, white, at);
            Buffer* fixed = gpu->buffer(uint32_t(corners.size() * sizeof(Vertex2D)), kUsageImmutable,
                                        kBindVertexBuffer, corners.data());
            const uint32_t stride = sizeof(Vertex2D), offset = 0;
            gpu->context->IASetVertexBuffers(0, 1, &fixed, &stride, &offset);
            gpu->context->OMSetRenderTargets(1, &targetView, depth.depthView);
            gpu->context->PSSetShader(pixelProgram);
            gpu->context->OMSetDepthStencilState(keeps, 0);
            gpu->context->Draw(6, 0);
            gpu->context->OMSetDepthStencilState(writes, 0);
            gpu->context->Draw(6, 0);
            gpu->context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
            fixed->Release();
        };
        gpu->context->ClearDepthStencilView(depth.depthView, kClearDepth, 0.25f, 0);
        EXPECT_EQ(read(), 64);
        keepThenWrite(0.5f);
        EXPECT_EQ(read(), 128);
        keepThenWrite(0.75f);
        EXPECT_EQ(read(), 191);
        const std::vector<std::string>& errors = GpuTest(gpu->device).validationErrors();
        EXPECT_TRUE(errors.empty()) << errors.front();

        gpu->context->OMSetRenderTargets(1, &targetView, nullptr);
        gpu->context->OMSetDepthStencilState(nullptr, 0);
        gpu->context->PSSetShader(pixelProgram);
        program->Release();
        sampler->Release();
        depth.release();
    }
    keeps->Release();
    writes->Release();
}

TEST_F(StreamedDrawTest, ACopyOfTheSameDepthAgainLeavesTheDestinationsColourCopyCurrent) {
    // The depth a pass draws into, the copy of it its readers read, and another depth.
    ReadableDepth drawnDepth = readableDepth(kWidth, kHeight);
    ReadableDepth copiedDepth = readableDepth(kWidth, kHeight);
    ReadableDepth otherDepth = readableDepth(kWidth, kHeight);
    ASSERT_NE(otherDepth.readView, nullptr);
    Texture2D* drawn = drawnDepth.texture;
    Texture2D* copied = copiedDepth.texture;
    Texture2D* other = otherDepth.texture;
    View* drawnView = drawnDepth.depthView;
    View* otherView = otherDepth.depthView;
    View* readView = copiedDepth.readView;
    SamplerState* sampler = linearSampler();
    Shader* copy = makeProgram(gpu->device, 4, "primitive2d_copy");
    const float white[4] = {1, 1, 1, 1};
    writeVertices(quad(0, kWidth, kHeight, white));
    View* none = nullptr;
    // The copied depth's red as a reader sees it, at a pixel in the middle and one in the corner.
    auto read = [&](uint32_t x = 10, uint32_t y = 5) {
        gpu->context->PSSetShader(copy);
        gpu->context->PSSetShaderResources(0, 1, &readView);
        gpu->context->PSSetSamplers(0, 1, &sampler);
        gpu->context->Draw(6, 0);
        gpu->context->PSSetShaderResources(0, 1, &none);
        return pixel(x, y)[0];
    };
    Box whole{0, 0, 0, kWidth, kHeight, 1};
    // Each way of copying the whole depth: the resource, and its one subresource.
    const std::function<void()> copies[2] = {
        [&] { gpu->context->CopyResource(copied, drawn); },
        [&] { gpu->context->CopySubresourceRegion(copied, 0, 0, 0, 0, drawn, 0, &whole); }};
    for (const std::function<void()>& copyDepth : copies) {
        gpu->context->ClearDepthStencilView(drawnView, kClearDepth, 0.25f, 0);
        copyDepth();
        EXPECT_EQ(read(), 64);
        const uint64_t first = gpu->counters().depthCopies;
        if (first == 0)
            GTEST_SKIP() << "this device filters the depth format: its readers take no copy";
        copyDepth();
        EXPECT_EQ(read(), 64);
        EXPECT_EQ(gpu->counters().depthCopies, first) << "the same depth copied again";
        // A change of the source, or of the destination itself, is read through a new copy.
        gpu->context->ClearDepthStencilView(drawnView, kClearDepth, 0.75f, 0);
        copyDepth();
        EXPECT_EQ(read(), 191);
        EXPECT_EQ(gpu->counters().depthCopies, first + 1);
        // A corner of another depth copied in, then the unchanged source again: the corner is
        // the source's once more.
        Box corner{0, 0, 0, 4, 4, 1};
        gpu->context->ClearDepthStencilView(otherView, kClearDepth, 0.5f, 0);
        gpu->context->CopySubresourceRegion(copied, 0, 0, 0, 0, other, 0, &corner);
        EXPECT_EQ(read(1, 1), 128);
        copyDepth();
        EXPECT_EQ(read(1, 1), 191);
        EXPECT_EQ(gpu->counters().depthCopies, first + 3);
    }
    const std::vector<std::string>& errors = GpuTest(gpu->device).validationErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();

    gpu->context->PSSetShader(pixelProgram);
    for (Object* object : std::initializer_list<Object*>{copy, sampler})
        object->Release();
    for (ReadableDepth* depth : {&drawnDepth, &copiedDepth, &otherDepth})
        depth->release();
}

// A clear that repeats the clear an image holds, nothing having written it since, is left out;
// every way of writing the image in between makes the next clear run again (a read does not).
TEST_F(StreamedDrawTest, AClearTheImageHoldsIsLeftOutUntilSomethingWritesIt) {
    constexpr uint32_t kFloatTexel = 16;
    Texture2D* image = gpu->texture(kWidth, kHeight, kFormatR32G32B32A32Float,
                                    kBindRenderTarget | kBindUnorderedAccess | kBindShaderResource);
    View* imageTarget = nullptr;
    View* imageStorage = nullptr;
    ASSERT_EQ(gpu->device->CreateRenderTargetView(image, nullptr, &imageTarget), kOk);
    ASSERT_EQ(gpu->device->CreateUnorderedAccessView(image, nullptr, &imageStorage), kOk);
    // Sources of the copies: 0.5 in every channel, on the device and in bytes the CPU wrote.
    const std::vector<float> halves(kWidth * kHeight * 4, 0.5f);
    const SubresourceData halfData{halves.data(), kWidth * kFloatTexel, 0};
    Texture2D* onDevice = gpu->texture(kWidth, kHeight, kFormatR32G32B32A32Float, kBindShaderResource,
                                       kUsageImmutable, 1, &halfData);
    Texture2D* staged = gpu->texture(kWidth, kHeight, kFormatR32G32B32A32Float, 0, kUsageStaging);
    MappedSubresource mapped;
    ASSERT_EQ(gpu->context->Map(staged, 0, kMapWrite, 0, &mapped), kOk);
    for (uint32_t row = 0; row < kHeight; ++row)
        std::memcpy(static_cast<uint8_t*>(mapped.pData) + row * mapped.RowPitch,
                    halves.data() + row * kWidth * 4, kWidth * kFloatTexel);
    gpu->context->Unmap(staged, 0);
    const std::span<const uint8_t> computeBytes = shaderprograms::test::findProgram("conformance_compute");
    Shader* compute = nullptr;
    ASSERT_EQ(gpu->device->CreateShader(5, computeBytes.data(), computeBytes.size(), &compute), kOk);
    const std::span<const uint8_t> storageWriteBytes = shaderprograms::test::findProgram("executor_storage_write");
    Shader* storageWrite = nullptr;
    ASSERT_EQ(gpu->device->CreateShader(4, storageWriteBytes.data(), storageWriteBytes.size(), &storageWrite), kOk);
    Buffer* values = nullptr;
    {
        BufferDesc desc;
        desc.ByteWidth = 64 * 4;
        desc.BindFlags = kBindUnorderedAccess;
        desc.MiscFlags = kMiscBufferStructured;
        desc.StructureByteStride = 4;
        ASSERT_EQ(gpu->device->CreateBuffer(&desc, nullptr, &values), kOk);
    }
    View* valueStorage = nullptr;
    ViewDesc valueDesc;
    valueDesc.Format = kFormatUnknown;
    valueDesc.Dimension = kViewBuffer;
    valueDesc.NumElements = 64;
    ASSERT_EQ(gpu->device->CreateUnorderedAccessView(values, &valueDesc, &valueStorage), kOk);
    const uint32_t dispatchConstants[4] = {64, kWidth, 1, 0};
    Buffer* dispatchBuffer = gpu->buffer(16, kUsageDefault, kBindConstantBuffer, dispatchConstants);

    const float cleared[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    auto red = [&](uint32_t x, uint32_t y) {
        const std::vector<uint8_t> texel = GpuTest(gpu->device).texel(image, 0, x, y);
        float value = -1;
        if (texel.size() == kFloatTexel)
            std::memcpy(&value, texel.data(), sizeof value);
        return value;
    };
    const float green[4] = {0, 1, 0, 1};
    const Box corner{0, 0, 0, 4, 4, 1};
    struct Write {
        const char* name;
        std::function<void()> write;
        float redAtOrigin; // what the write leaves at texel (0, 0)
    };
    const Write writes[] = {
        {"a draw into it as a target",
         [&] {
             writeVertices(quad(0, kWidth, kHeight, green));
             gpu->context->OMSetRenderTargets(1, &imageTarget, nullptr);
             gpu->context->Draw(6, 0);
             gpu->context->OMSetRenderTargets(1, &targetView, nullptr);
         },
         0.0f},
        {"a pixel program's storage write",
         [&] {
             // Drawn into the other target: the image is written only through its storage view.
             writeVertices(quad(0, kWidth, kHeight, green));
             gpu->context->OMSetRenderTargetsAndUnorderedAccessViews(1, &targetView, nullptr, 1, 1, &imageStorage,
                                                                      nullptr);
             gpu->context->PSSetShader(storageWrite);
             gpu->context->Draw(6, 0);
             gpu->context->PSSetShader(pixelProgram);
             View* none = nullptr;
             gpu->context->OMSetRenderTargetsAndUnorderedAccessViews(1, &targetView, nullptr, 1, 1, &none, nullptr);
         },
         0.0f},
        {"a storage write of a dispatch",
         [&] {
             View* storage[2] = {valueStorage, imageStorage};
             View* none[2] = {};
             gpu->context->CSSetShader(compute);
             gpu->context->CSSetConstantBuffers(0, 1, &dispatchBuffer);
             gpu->context->CSSetUnorderedAccessViews(0, 2, storage, nullptr);
             gpu->context->Dispatch(1, 1, 1);
             gpu->context->CSSetUnorderedAccessViews(0, 2, none, nullptr);
         },
         0.0f},
        {"a copy of the whole resource", [&] { gpu->context->CopyResource(image, onDevice); }, 0.5f},
        {"a copy into a corner",
         [&] { gpu->context->CopySubresourceRegion(image, 0, 0, 0, 0, onDevice, 0, &corner); }, 0.5f},
        {"a copy made on the CPU's bytes", [&] { gpu->context->CopyResource(image, staged); }, 0.5f},
        {"an upload", [&] { gpu->context->UpdateSubresource(image, 0, nullptr, halves.data(), kWidth * kFloatTexel, 0); },
         0.5f},
        {"a clear of another value", [&] { gpu->context->ClearRenderTargetView(imageTarget, green); }, 0.0f},
    };
    for (const Write& between : writes) {
        SCOPED_TRACE(between.name);
        gpu->context->ClearRenderTargetView(imageTarget, cleared);
        const ExecutorCounters before = gpu->counters();
        gpu->context->ClearRenderTargetView(imageTarget, cleared);
        EXPECT_EQ(gpu->counters().clearsLeftOut, before.clearsLeftOut + 1);
        EXPECT_EQ(red(9, 9), 0.25f);
        // Reading the image back changes nothing it holds.
        gpu->context->ClearRenderTargetView(imageTarget, cleared);
        EXPECT_EQ(gpu->counters().clearsLeftOut, before.clearsLeftOut + 2);
        EXPECT_EQ(gpu->counters().transfersExecuted, before.transfersExecuted) << "a repeated clear ran";

        between.write();
        EXPECT_EQ(red(0, 0), between.redAtOrigin) << "the write did not reach the image";
        const ExecutorCounters written = gpu->counters();
        gpu->context->ClearRenderTargetView(imageTarget, cleared);
        EXPECT_EQ(gpu->counters().clearsLeftOut, written.clearsLeftOut) << "the clear after the write was left out";
        EXPECT_EQ(red(0, 0), 0.25f);
        EXPECT_EQ(red(9, 9), 0.25f);
    }
    const std::vector<std::string>& errors = GpuTest(gpu->device).validationErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();
    for (Object* object : std::initializer_list<Object*>{dispatchBuffer, valueStorage, values, compute, storageWrite,
                                                          staged, onDevice, imageStorage, imageTarget, image})
        object->Release();
}

// A draw whose blend state masks every channel of a target off leaves that target as it was (it
// is not attached), so the clear it held is left out when repeated; the same targets drawn again
// with the channels on (only the blend state changed) are written, and the next clear runs.
TEST_F(StreamedDrawTest, ATargetADrawMasksOffKeepsItsClearUntilADrawWritesIt) {
    const float cleared[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    const float white[4] = {1, 1, 1, 1};
    const std::vector<uint8_t> clearedTexel{51, 102, 153, 255};
    BlendDesc masked;
    masked.RenderTarget[0].RenderTargetWriteMask = 0;
    BlendState* maskedState = nullptr;
    ASSERT_EQ(gpu->device->CreateBlendState(&masked, &maskedState), kOk);
    auto repeatedClearIsLeftOut = [&] {
        const uint64_t leftOut = gpu->counters().clearsLeftOut;
        gpu->context->ClearRenderTargetView(targetView, cleared);
        return gpu->counters().clearsLeftOut == leftOut + 1;
    };
    gpu->context->ClearRenderTargetView(targetView, cleared);
    writeVertices(quad(0, kWidth, kHeight, white));
    gpu->context->OMSetRenderTargets(1, &targetView, nullptr);
    gpu->context->OMSetBlendState(maskedState, nullptr, 0xFFFFFFFFu);
    gpu->context->Draw(6, 0);
    EXPECT_EQ(pixel(3, 3), clearedTexel) << "the masked draw wrote the target";
    EXPECT_TRUE(repeatedClearIsLeftOut()) << "the masked draw was taken for a write";

    // A masked draw first, so that the unmasked one meets the same targets as the draw before it.
    gpu->context->Draw(6, 0);
    gpu->context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
    gpu->context->Draw(6, 0);
    EXPECT_EQ(pixel(3, 3), (std::vector<uint8_t>{255, 255, 255, 255})) << "the unmasked draw was not drawn";
    EXPECT_FALSE(repeatedClearIsLeftOut()) << "the clear after an unmasked draw was left out";
    EXPECT_EQ(pixel(3, 3), clearedTexel);
    const std::vector<std::string>& errors = GpuTest(gpu->device).validationErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();
    maskedState->Release();
}

// Depth and stencil are held apart: a clear of one aspect keeps what the other holds, and a draw
// that writes the depth, or only the stencil, makes the next clear of that aspect run.
TEST_F(StreamedDrawTest, ADepthStencilClearIsLeftOutForTheAspectsItRepeats) {
    Texture2D* depth = gpu->texture(kWidth, kHeight, kFormatD32FloatS8X24Uint, kBindDepthStencil);
    View* depthView = nullptr;
    ViewDesc desc;
    desc.Dimension = kDsvTexture2D;
    ASSERT_EQ(gpu->device->CreateDepthStencilView(depth, &desc, &depthView), kOk);
    struct Step {
        uint32_t flags;
        float depth;
        uint8_t stencil;
        bool leftOut;
    };
    const Step steps[] = {
        {kClearDepth | kClearStencil, 1.0f, 0, false}, {kClearDepth | kClearStencil, 1.0f, 0, true},
        {kClearDepth, 1.0f, 9, true},                  {kClearStencil, 1.0f, 3, false},
        {kClearStencil, 0.0f, 3, true},                {kClearDepth | kClearStencil, 1.0f, 3, true},
        {kClearDepth, 0.5f, 3, false},                 {kClearDepth | kClearStencil, 0.5f, 0, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const uint64_t leftOut = gpu->counters().clearsLeftOut;
        gpu->context->ClearDepthStencilView(depthView, steps[i].flags, steps[i].depth, steps[i].stencil);
        EXPECT_EQ(gpu->counters().clearsLeftOut, leftOut + (steps[i].leftOut ? 1 : 0)) << "step " << i;
    }
    auto depthAt = [&](uint32_t x, uint32_t y) {
        const std::vector<uint8_t> texel = GpuTest(gpu->device).texel(depth, 0, x, y);
        float value = -1;
        if (texel.size() >= sizeof value)
            std::memcpy(&value, texel.data(), sizeof value);
        return value;
    };
    EXPECT_EQ(depthAt(3, 3), 0.5f);
    // A quad at depth 0.25 passes the default less-than test and writes its depth.
    const float white[4] = {1, 1, 1, 1};
    writeVertices(quad(0, kWidth, kHeight, white, 0.25f));
    gpu->context->OMSetRenderTargets(1, &targetView, depthView);
    gpu->context->Draw(6, 0);
    gpu->context->OMSetRenderTargets(1, &targetView, nullptr);
    EXPECT_EQ(depthAt(3, 3), 0.25f);
    const uint64_t leftOut = gpu->counters().clearsLeftOut;
    gpu->context->ClearDepthStencilView(depthView, kClearDepth | kClearStencil, 0.5f, 0);
    EXPECT_EQ(gpu->counters().clearsLeftOut, leftOut);
    EXPECT_EQ(depthAt(3, 3), 0.5f);

    // A draw that writes only the stencil (no depth write, the reference replacing the stencil)
    // makes the next clear of the held stencil run.
    auto stencilAt = [&](uint32_t x, uint32_t y) {
        const std::vector<uint8_t> texel = GpuTest(gpu->device).texel(depth, 0, x, y);
        return texel.size() == 8 ? int(texel[4]) : -1;
    };
    DepthStencilDesc stencilOnly;
    stencilOnly.DepthFunc = kComparisonAlways;
    stencilOnly.DepthWriteMask = kDepthWriteZero;
    stencilOnly.StencilEnable = 1;
    stencilOnly.FrontFace.StencilPassOp = stencilOnly.BackFace.StencilPassOp = 3; // replace
    DepthStencilState* stencilState = nullptr;
    ASSERT_EQ(gpu->device->CreateDepthStencilState(&stencilOnly, &stencilState), kOk);
    gpu->context->ClearDepthStencilView(depthView, kClearStencil, 0.5f, 0);
    EXPECT_EQ(gpu->counters().clearsLeftOut, leftOut + 1) << "the stencil does not hold its clear";
    gpu->context->OMSetRenderTargets(1, &targetView, depthView);
    gpu->context->OMSetDepthStencilState(stencilState, 7);
    gpu->context->Draw(6, 0);
    gpu->context->OMSetDepthStencilState(nullptr, 0);
    gpu->context->OMSetRenderTargets(1, &targetView, nullptr);
    EXPECT_EQ(stencilAt(3, 3), 7);
    EXPECT_EQ(depthAt(3, 3), 0.5f);
    const uint64_t beforeStencil = gpu->counters().clearsLeftOut;
    gpu->context->ClearDepthStencilView(depthView, kClearStencil, 0.5f, 0);
    EXPECT_EQ(gpu->counters().clearsLeftOut, beforeStencil) << "the stencil clear after the draw was left out";
    EXPECT_EQ(stencilAt(3, 3), 0);
    const std::vector<std::string>& errors = GpuTest(gpu->device).validationErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();
    stencilState->Release();
    depthView->Release();
    depth->Release();
}

TEST_F(VulkanExecutorTest, ValidationLayerMessagesReachTheDevicesValidationList) {
    ScopedVariable validation("NERITH_GPU_VALIDATION", "1");
    std::string why;
    if (!executorAvailable(Executor::Vulkan, &why))
        GTEST_SKIP() << "no validation layer here: " << why;
    TestDevice gpu(Executor::Vulkan);
    ASSERT_NE(gpu.device, nullptr);
    EXPECT_TRUE(GpuTest(gpu.device).validationErrors().empty());
    // A buffer of no bytes is invalid usage the layer reports.
    vulkan::VulkanContext& context = static_cast<vulkan::VulkanExecutor&>(*gpu.device->internals().executor).context();
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = 0;
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    if (vkCreateBuffer(context.device(), &info, nullptr, &buffer) == VK_SUCCESS)
        vkDestroyBuffer(context.device(), buffer, nullptr);
    const std::vector<std::string>& errors = GpuTest(gpu.device).validationErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().rfind("vulkan: ", 0), 0u) << errors.front();
}

} // namespace
