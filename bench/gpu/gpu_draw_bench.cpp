// N textured, alpha-blended quads on a 1280x720 target, each sampling one of four textures with a
// texture change between draws, one frame an iteration (clear, the draws, one texel copied back and
// waited for):
// - through the GPU seam on its Vulkan executor (Device and DeviceContext calls, Flush, Map(READ)
//   of a staging texel);
// - the same work written directly against Vulkan: its own instance, device, pipeline, one
//   descriptor set a texture, a command buffer recorded and submitted every frame and a fence. It
//   clears as the executor does (vkCmdClearColorImage, then a rendering that loads the target).
// Both run the engine's 2D programs (primitive2d_vertex and primitive2d_textured) from the same
// program containers, and each checks that its last frame, read back after the timing, holds the
// same bytes as the other's. Items are draws. Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 0,1 gpu_draw_bench
// Both set glibc's trim threshold before they make their device, as the executor does at start-up:
// without it the driver's freed memory goes back to the system and its pages fault in again.
#include <benchmark/benchmark.h>

#include "GpuBenchDevice.h"
#include "platform/gpu/GpuProgram.h"

#include "shaderprograms/ShaderPrograms.h"

#include <vulkan/vulkan.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

// Two classes, SeamDraws and DirectVulkan, each build their objects in create(), render one
// waited-for frame per frame() call and hand the finished target back through lastFrame(), in that
// order. The quads, texels and constants defined first feed both alike, which is what lets their
// frames be compared byte for byte. Two benchmark functions time one side each and meet in
// pictures(), a process-wide store of reference frames that comparePicture() fills and reads. A
// third function runs both sides in alternation and compares their frames directly. Failures in
// set-up, in a frame or in a comparison are reported through SkipWithError.
constexpr uint32_t kWidth = benchgpu::kTargetWidth;
constexpr uint32_t kHeight = benchgpu::kTargetHeight;
// Sizes the texture arrays, the descriptor pool and the modulo that picks a draw's texture on both
// sides. The colour sums in texels() stay within a byte for t up to 4, so more than five textures
// would wrap there.
constexpr uint32_t kTextures = 4;
constexpr uint32_t kTextureSize = 64;
// A float, so that the grid arithmetic in quads() is done in floats and cut to whole columns and
// rows at the end. Neighbouring quads sit half of this apart and therefore overlap.
constexpr float kQuadSize = 48;
// The trim threshold both sides run with (the executor sets the same at start-up).
constexpr int kTrimThreshold = 512 << 20;

// Nine packed floats, 36 bytes, with the position at 0, the colour at 12 and the uv at 28.
// DirectVulkan::pipeline() writes these offsets as plain numbers, and both sides pass
// sizeof(Vertex) as the stride, so a change of layout has to be carried there too.
struct Vertex {
    float position[3];
    float color[4];
    float uv[2];
};

// N quads over the target in rows, each two triangles of pixel coordinates, half transparent.
std::vector<Vertex> quads(uint32_t count) {
    std::vector<Vertex> vertices;
    // With a 1280 wide target this is (1280 - 48) / 24 = 51.33, cut to 51 columns. The quad size
    // is taken off first so that the last column still ends inside the target: 50 * 24 + 48 =
    // 1248.
    const uint32_t perRow = uint32_t((kWidth - kQuadSize) / (kQuadSize / 2));
    for (uint32_t i = 0; i < count; ++i) {
        const float x = float(i % perRow) * kQuadSize / 2;
        // There are (720 - 48) / 24 = 28 rows, after which the grid starts again at the top. Quad
        // 1428 (51 * 28) lies exactly over quad 0, so 4096 draws cover the grid almost three times
        // and the blending order shows in the result.
        const float y =
            float((i / perRow) % uint32_t((kHeight - kQuadSize) / (kQuadSize / 2))) * kQuadSize / 2;
        // Runs from 0.5 to 1.0 in seven steps. Quad 3 gets 0.5 + 0.5 * 3 / 6 = 0.75, which gives
        // it a red of 0.75 and a blue of 1 - 0.375 = 0.625.
        const float tint = 0.5f + 0.5f * float(i % 7) / 6.0f;
        // The corner offsets dx and dy are 0 or 1 and serve as the texture coordinates as well, so
        // each quad shows its whole texture once.
        auto at = [&](float dx, float dy) {
            return Vertex{{x + dx * kQuadSize, y + dy * kQuadSize, 0.5f},
                          {tint, 1.0f, 1.0f - tint * 0.5f, 0.5f},
                          {dx, dy}};
        };
        // Two triangles sharing the diagonal from (1, 0) to (0, 1), written out without an index
        // buffer. Quad i therefore fills vertices i * 6 to i * 6 + 5, which is what the draw loops
        // on both sides count on.
        for (const Vertex& v : {at(0, 0), at(1, 0), at(0, 1), at(1, 0), at(1, 1), at(0, 1)})
            vertices.push_back(v);
    }
    return vertices;
}

// Texels of texture t: a checker of two colours of its own.
std::vector<uint8_t> texels(uint32_t t) {
    std::vector<uint8_t> bytes(kTextureSize * kTextureSize * 4);
    for (uint32_t y = 0; y < kTextureSize; ++y)
        for (uint32_t x = 0; x < kTextureSize; ++x) {
            uint8_t* texel = &bytes[(y * kTextureSize + x) * 4];
            // The squares are 8 texels wide. Texel (8, 0) gives 1 ^ 0 = 1 and is odd, while (8, 8)
            // gives 1 ^ 1 = 0 and is even.
            const bool odd = ((x / 8) ^ (y / 8)) & 1;
            // For t = 3 an odd square holds 180, 200, 105, 255 and an even one 135, 90, 90, 160.
            // The even squares are partly transparent, so a texture's alpha takes part in the
            // picture too.
            texel[0] = uint8_t(odd ? 60 * t : 255 - 40 * t);
            texel[1] = uint8_t(odd ? 200 : 30 * t);
            texel[2] = uint8_t(odd ? 255 - 50 * t : 90);
            texel[3] = uint8_t(odd ? 255 : 160);
        }
    return bytes;
}

// Pixels to clip space with Direct3D's y up: x * 2 / width - 1, 1 - y * 2 / height.
const float kViewportConstants[4] = {2.0f / kWidth, -2.0f / kHeight, -1.0f, 1.0f};
// Written as n / 255 so that an 8-bit normalized target stores exactly the bytes of kClearTexel.
// The two have to change together, or the checks for an untouched target no longer recognise one.
const float kClearColor[4] = {32.0f / 255, 64.0f / 255, 96.0f / 255, 1.0f};
const uint8_t kClearTexel[4] = {32, 64, 96, 255};

// The first whole frame of each draw count either side rendered; the other side must render the
// same bytes, or it did other work than its peer.
std::map<uint32_t, std::vector<uint8_t>>& pictures() {
    // Made at the first call and kept until the process ends, so a frame outlives the benchmark
    // function that stored it. That is how two separately registered benchmarks can be compared.
    static std::map<uint32_t, std::vector<uint8_t>> frames;
    return frames;
}

// Empty when the picture matches the peer's (or is the first), else what differs.
std::string comparePicture(uint32_t draws, std::vector<uint8_t> picture) {
    // try_emplace leaves its argument unmoved when the key is already there, so picture is still
    // whole for the comparison below. With insert or emplace that would not be guaranteed. The
    // library may call a benchmark function several times while it settles on an iteration count,
    // so a side can also meet its own earlier frame here.
    auto [known, first] = pictures().try_emplace(draws, std::move(picture));
    if (first)
        return {};
    const std::vector<uint8_t>& other = known->second;
    // Compared before the loop, which indexes both vectors by the size of the stored one.
    if (other.size() != picture.size())
        return "the frame read back has another size than the peer's";
    size_t differing = 0;
    for (size_t i = 0; i < other.size(); ++i)
        differing += other[i] != picture[i] ? 1 : 0;
    return differing == 0 ? std::string()
                          : std::to_string(differing) + " bytes of the frame differ from the peer's";
}

// True only when the name is found, the container parses and it holds code for a shader module.
// The checks run in that order, so readProgram is not given an empty span. Nothing is recorded
// about which of them failed, so the caller has to supply the message.
bool loadProgram(const char* name, platform::gpu::ProgramImage& image) {
    const std::span<const uint8_t> bytes = shaderprograms::findProgram(name);
    return !bytes.empty() && platform::gpu::readProgram(bytes.data(), bytes.size(), image) &&
           !image.code.empty();
}

// The work through the GPU seam: every object it needs, made once on the bench device.
class SeamDraws {
public:
    // Only the draw count is stored here. The device is opened in create(), which has to succeed
    // before frame() or lastFrame() is called.
    explicit SeamDraws(uint32_t draws) : m_draws(draws) {}

    // Empty when everything was made, else what failed.
    std::string create();
    // One frame: clear, the draws, the texel at (1, 1) copied out and mapped.
    bool frame(uint8_t (&pixel)[4]);
    // The whole target as the last frame left it, rows packed.
    bool lastFrame(std::vector<uint8_t>& picture) { return m_gpu.readTarget(picture); }

private:
    uint32_t m_draws;
    benchgpu::GpuBenchDevice m_gpu;
    // Plain pointers obtained from m_gpu. This class has no destructor and releases none of them
    // itself.
    platform::gpu::View* m_textureViews[kTextures] = {};
    platform::gpu::SamplerState* m_sampler = nullptr;
    benchgpu::TexturedQuadDraw m_draw;
    platform::gpu::Buffer* m_stream = nullptr;
    platform::gpu::Buffer* m_constants = nullptr;
};

// Opens the device first, since everything after it is made through m_gpu. The results of the
// single calls are not looked at one by one: allMade() is asked once at the end and stands for
// them all.
std::string SeamDraws::create() {
    using namespace platform::gpu;
    if (std::string why = m_gpu.open(); !why.empty())
        return why;

    for (uint32_t t = 0; t < kTextures; ++t) {
        const std::vector<uint8_t> bytes = texels(t);
        m_textureViews[t] = m_gpu.shaderResourceView(m_gpu.sampledTexture(kTextureSize, bytes.data()));
    }
    // A default description. The direct peer spells out its sampler by hand, so a change to this
    // one has to be matched in DirectVulkan::create() for the frames to stay equal.
    m_sampler = m_gpu.samplerState(SamplerDesc{});
    m_draw = m_gpu.texturedQuadDraw();

    const std::vector<Vertex> vertices = quads(m_draws);
    m_stream = m_gpu.immutableBuffer(kBindVertexBuffer, vertices.data(), uint32_t(vertices.size() * sizeof(Vertex)));
    m_constants = m_gpu.immutableBuffer(kBindConstantBuffer, kViewportConstants, sizeof kViewportConstants);
    return m_gpu.allMade() ? std::string() : "a GPU object could not be made";
}

// Sets all the state anew each frame, then changes just the texture between draws, and ends in a
// readback, so the time measured includes the device finishing its work. The result is that of the
// readback alone.
bool SeamDraws::frame(uint8_t (&pixel)[4]) {
    using namespace platform::gpu;
    DeviceContext* context = m_gpu.context();
    context->ClearRenderTargetView(m_gpu.targetView(), kClearColor);
    m_gpu.bindTexturedQuadDraw(m_draw, m_stream, sizeof(Vertex));
    // The vertex program reads the pixel-to-clip scale and offset from slot 0, which is binding 0
    // on the direct side.
    context->VSSetConstantBuffers(0, 1, &m_constants);
    context->PSSetShader(m_draw.pixelProgram);
    context->PSSetSamplers(0, 1, &m_sampler);
    for (uint32_t i = 0; i < m_draws; ++i) {
        // Rebinding for each draw is part of the load being measured. Draw 5 takes texture 5 % 4 =
        // 1 and vertices 30 to 35.
        context->PSSetShaderResources(0, 1, &m_textureViews[i % kTextures]);
        context->Draw(6, i * 6);
    }
    // Texel (1, 1) lies inside quad 0, which covers 0 to 48 both ways, so it changes from the
    // clear colour as soon as the first draw lands.
    return m_gpu.readTexel(1, 1, pixel);
}

void BM_ExecutorTexturedDraws(benchmark::State& state) {
    const uint32_t draws = uint32_t(state.range(0));
    SeamDraws seam(draws);
    // An empty string means success, here and for DirectVulkan::create().
    if (const std::string error = seam.create(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    uint8_t pixel[4] = {};
    for (auto _ : state) {
        if (!seam.frame(pixel)) {
            state.SkipWithError("a frame's texel could not be mapped");
            // SkipWithError does not leave the loop by itself, so the function has to return or
            // break after it.
            return;
        }
        // Keeps the compiler from treating the texel as unused and dropping work that leads to it.
        benchmark::DoNotOptimize(pixel);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * draws);
    // pixel still holds the texel of the last frame. This catches a run whose first quad never
    // arrived, and the whole-frame comparison below covers the rest of the target.
    if (std::memcmp(pixel, kClearTexel, 4) == 0)
        state.SkipWithError("the draws left the target as it was cleared");
    // The whole last frame, outside the timing, against the direct peer's.
    std::vector<uint8_t> picture;
    if (!seam.lastFrame(picture))
        state.SkipWithError("the frame could not be read back");
    else if (const std::string differs = comparePicture(draws, std::move(picture)); !differs.empty())
        state.SkipWithError(differs.c_str());
}

// A Vulkan description of its structure type, every other member zero.
template <typename T> T vulkanInfo(VkStructureType type) {
    // The braces zero the whole structure, pNext included. The callers rely on this, since they
    // fill in just the members that differ from zero.
    T info{};
    info.sType = type;
    return info;
}

// The direct peer: every Vulkan object it needs, made once.
class DirectVulkan {
public:
    explicit DirectVulkan(uint32_t draws) : m_draws(draws) {}
    ~DirectVulkan() { destroy(); }
    DirectVulkan(const DirectVulkan&) = delete;
    DirectVulkan& operator=(const DirectVulkan&) = delete;

    // Empty when everything was made, else what failed.
    std::string create();
    // One frame: clear, the draws, the texel at (1, 1) copied out and waited for.
    bool frame(uint8_t (&pixel)[4]);
    // The whole target as the last frame left it, rows packed.
    bool lastFrame(std::vector<uint8_t>& picture);

private:
    // Keeps the first failure and ignores later ones, so the message names the cause and not its
    // consequences. Anything but VK_SUCCESS counts as a failure, the positive status codes such as
    // VK_TIMEOUT included.
    bool check(VkResult result, const char* what) {
        if (result != VK_SUCCESS && m_error.empty())
            m_error = std::string(what) + " failed (" + std::to_string(int(result)) + ")";
        return result == VK_SUCCESS;
    }
    uint32_t memoryType(uint32_t bits, VkMemoryPropertyFlags wanted) const;
    bool buffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer, VkDeviceMemory& memory,
                void** mapped);
    bool image(uint32_t width, uint32_t height, VkImageUsageFlags usage, VkImage& image,
               VkDeviceMemory& memory, VkImageView& view);
    bool pipeline();
    bool submitAndWait();
    void destroy();

    // Fixes the size of the vertex buffer in create() and the length of the draw loop in frame(),
    // so it must not change in between. It has to be at least 1, as Vulkan does not accept a
    // buffer of size zero.
    uint32_t m_draws;
    std::string m_error;
    VkInstance m_instance = VK_NULL_HANDLE;
    VkPhysicalDevice m_physical = VK_NULL_HANDLE;
    VkPhysicalDeviceMemoryProperties m_memory{};
    VkDevice m_device = VK_NULL_HANDLE;
    uint32_t m_family = 0;
    VkQueue m_queue = VK_NULL_HANDLE;
    VkCommandPool m_pool = VK_NULL_HANDLE;
    VkCommandBuffer m_commands = VK_NULL_HANDLE;
    VkFence m_fence = VK_NULL_HANDLE;
    VkImage m_target = VK_NULL_HANDLE;
    VkDeviceMemory m_targetMemory = VK_NULL_HANDLE;
    VkImageView m_targetView = VK_NULL_HANDLE;
    VkImage m_textures[kTextures] = {};
    VkDeviceMemory m_textureMemory[kTextures] = {};
    VkImageView m_textureViews[kTextures] = {};
    VkSampler m_sampler = VK_NULL_HANDLE;
    VkBuffer m_vertices = VK_NULL_HANDLE;
    VkDeviceMemory m_vertexMemory = VK_NULL_HANDLE;
    VkBuffer m_constants = VK_NULL_HANDLE;
    VkDeviceMemory m_constantMemory = VK_NULL_HANDLE;
    VkBuffer m_readBack = VK_NULL_HANDLE;
    VkDeviceMemory m_readBackMemory = VK_NULL_HANDLE;
    // The mapping of m_readBack, set up once in create() and read after each frame. It ends when
    // m_readBackMemory is freed.
    void* m_readBackBytes = nullptr;
    VkDescriptorSetLayout m_setLayout = VK_NULL_HANDLE;
    VkDescriptorPool m_descriptorPool = VK_NULL_HANDLE;
    VkDescriptorSet m_sets[kTextures] = {};
    VkPipelineLayout m_layout = VK_NULL_HANDLE;
    VkShaderModule m_modules[2] = {};
    VkPipeline m_pipeline = VK_NULL_HANDLE;
};

// Bit i of bits says whether the resource may live in memory type i. The first allowed type that
// has all the wanted flags is taken, even if it has others besides: with bits 0b0110, type 0 is
// passed over and type 1 is tried first.
uint32_t DirectVulkan::memoryType(uint32_t bits, VkMemoryPropertyFlags wanted) const {
    for (uint32_t i = 0; i < m_memory.memoryTypeCount; ++i)
        if ((bits & (1u << i)) && (m_memory.memoryTypes[i].propertyFlags & wanted) == wanted)
            return i;
    return UINT32_MAX;
}

// Makes a buffer with its own host-visible allocation and leaves it mapped. Host-coherent memory
// is asked for so that a plain memcpy through the mapping needs no flush before a submit. The
// handles go straight into the caller's variables, so after a failure partway the members among
// them are still cleaned up by destroy().
bool DirectVulkan::buffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& made, VkDeviceMemory& memory,
                          void** mapped) {
    auto info = vulkanInfo<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    info.size = size;
    info.usage = usage;
    if (!check(vkCreateBuffer(m_device, &info, nullptr, &made), "vkCreateBuffer"))
        return false;
    VkMemoryRequirements needs;
    vkGetBufferMemoryRequirements(m_device, made, &needs);
    auto allocate = vulkanInfo<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    // The size Vulkan reports may be larger than the one asked for, because of alignment, and the
    // allocation must cover it.
    allocate.allocationSize = needs.size;
    allocate.memoryTypeIndex = memoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                                                    VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    return check(vkAllocateMemory(m_device, &allocate, nullptr, &memory), "vkAllocateMemory") &&
           check(vkBindBufferMemory(m_device, made, memory, 0), "vkBindBufferMemory") &&
           check(vkMapMemory(m_device, memory, 0, VK_WHOLE_SIZE, 0, mapped), "vkMapMemory");
}

// Makes a one-level RGBA8 image in device-local memory together with its view, for the target and
// the textures alike. The image starts in the undefined layout, so a barrier has to move it to a
// usable one before its first use.
bool DirectVulkan::image(uint32_t width, uint32_t height, VkImageUsageFlags usage, VkImage& made,
                         VkDeviceMemory& memory, VkImageView& view) {
    auto info = vulkanInfo<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
    info.imageType = VK_IMAGE_TYPE_2D;
    // The same format is repeated in the view below and in pipeline(), where it has to agree with
    // the target being drawn to. It is a plain normalized format, so no sRGB conversion takes
    // place.
    info.format = VK_FORMAT_R8G8B8A8_UNORM;
    info.extent = {width, height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (!check(vkCreateImage(m_device, &info, nullptr, &made), "vkCreateImage"))
        return false;
    VkMemoryRequirements needs;
    vkGetImageMemoryRequirements(m_device, made, &needs);
    auto allocate = vulkanInfo<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    allocate.allocationSize = needs.size;
    allocate.memoryTypeIndex = memoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (!check(vkAllocateMemory(m_device, &allocate, nullptr, &memory), "vkAllocateMemory") ||
        !check(vkBindImageMemory(m_device, made, memory, 0), "vkBindImageMemory"))
        return false;
    auto viewInfo = vulkanInfo<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
    viewInfo.image = made;
    viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    viewInfo.format = VK_FORMAT_R8G8B8A8_UNORM;
    viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    return check(vkCreateImageView(m_device, &viewInfo, nullptr, &view), "vkCreateImageView");
}

// Submits m_commands, which must have been ended, and blocks until the device is done with it. At
// most one submission is therefore under way, which is why one command buffer and one fence are
// enough and why the callers may reset the pool or release a staging buffer afterwards.
bool DirectVulkan::submitAndWait() {
    auto submit = vulkanInfo<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &m_commands;
    // The fence is reset last so that it is unsignalled for the next submit, which Vulkan
    // requires. The wait has no time limit.
    return check(vkQueueSubmit(m_queue, 1, &submit, m_fence), "vkQueueSubmit") &&
           check(vkWaitForFences(m_device, 1, &m_fence, VK_TRUE, UINT64_MAX), "vkWaitForFences") &&
           check(vkResetFences(m_device, 1, &m_fence), "vkResetFences");
}

// Records a layout change for a one-level colour image along with the dependency that orders it:
// work in the source stage finishes before work in the destination stage starts. Passing
// VK_IMAGE_LAYOUT_UNDEFINED as the old layout allows the image's contents to be thrown away, so it
// fits only where they are about to be overwritten.
void imageBarrier(VkCommandBuffer commands, VkImage image, VkImageLayout from, VkImageLayout to,
                  VkPipelineStageFlags2 sourceStage, VkAccessFlags2 sourceAccess,
                  VkPipelineStageFlags2 destinationStage, VkAccessFlags2 destinationAccess) {
    auto barrier = vulkanInfo<VkImageMemoryBarrier2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2);
    barrier.srcStageMask = sourceStage;
    barrier.srcAccessMask = sourceAccess;
    barrier.dstStageMask = destinationStage;
    barrier.dstAccessMask = destinationAccess;
    barrier.oldLayout = from;
    barrier.newLayout = to;
    // Both ignored means that the image stays with its queue family.
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    auto dependency = vulkanInfo<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
    dependency.imageMemoryBarrierCount = 1;
    dependency.pImageMemoryBarriers = &barrier;
    vkCmdPipelineBarrier2(commands, &dependency);
}

// The order follows the dependencies: the texture upload needs the command buffer and the fence,
// and pipeline() comes last because it writes the constants, the texture views and the sampler
// into descriptor sets. Most failures return m_error as filled in by check().
std::string DirectVulkan::create() {
    auto application = vulkanInfo<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
    application.pApplicationName = "gpu_draw_bench";
    application.apiVersion = VK_API_VERSION_1_3;
    auto instanceInfo = vulkanInfo<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
    instanceInfo.pApplicationInfo = &application;
    if (!check(vkCreateInstance(&instanceInfo, nullptr, &m_instance), "vkCreateInstance"))
        return m_error;
    // The usual pair of calls: the first asks for the count alone, the second fills the array
    // sized by it. The queue families and the device extensions below are fetched the same way.
    uint32_t count = 0;
    vkEnumeratePhysicalDevices(m_instance, &count, nullptr);
    std::vector<VkPhysicalDevice> physical(count);
    vkEnumeratePhysicalDevices(m_instance, &count, physical.data());
    for (VkPhysicalDevice candidate : physical) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(candidate, &properties);
        // Dynamic rendering and synchronization2 are used as core functions, without loading
        // extension entry points, so older devices are passed over.
        if (properties.apiVersion < VK_API_VERSION_1_3)
            continue;
        uint32_t families = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, nullptr);
        std::vector<VkQueueFamilyProperties> familyProperties(families);
        vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, familyProperties.data());
        // The loop ends at the first family with graphics, and the outer one at the first device
        // that has such a family, so the enumeration order decides. A graphics queue can also do
        // the transfers, so one queue serves for the upload, the clear, the drawing and the
        // readback.
        for (uint32_t f = 0; f < families && m_physical == VK_NULL_HANDLE; ++f)
            if (familyProperties[f].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
                m_physical = candidate;
                m_family = f;
            }
        if (m_physical != VK_NULL_HANDLE)
            break;
    }
    // Returned directly, as no Vulkan call failed and m_error is still empty.
    if (m_physical == VK_NULL_HANDLE)
        return "no Vulkan 1.3 device with a graphics queue";
    // Must come before the first buffer() or image() call, because memoryType() searches this
    // table.
    vkGetPhysicalDeviceMemoryProperties(m_physical, &m_memory);

    const float priority = 1.0f;
    auto queueInfo = vulkanInfo<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
    queueInfo.queueFamilyIndex = m_family;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    auto features13 =
        vulkanInfo<VkPhysicalDeviceVulkan13Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES);
    // A 1.3 device has to support both features, but they still must be switched on here: the
    // first for vkCmdBeginRendering, the second for vkCmdPipelineBarrier2.
    features13.dynamicRendering = VK_TRUE;
    features13.synchronization2 = VK_TRUE;
    // The programs are compiled with the HLSL semantics and counter-buffer decorations kept, which
    // need the extensions that declare them where the device has them.
    uint32_t extensionCount = 0;
    vkEnumerateDeviceExtensionProperties(m_physical, nullptr, &extensionCount, nullptr);
    std::vector<VkExtensionProperties> available(extensionCount);
    vkEnumerateDeviceExtensionProperties(m_physical, nullptr, &extensionCount, available.data());
    std::vector<const char*> extensions;
    // An extension the device does not list is left out, since asking for it would make
    // vkCreateDevice fail.
    for (const char* wanted :
         {VK_GOOGLE_HLSL_FUNCTIONALITY_1_EXTENSION_NAME, VK_GOOGLE_USER_TYPE_EXTENSION_NAME})
        for (const VkExtensionProperties& extension : available)
            if (std::strcmp(extension.extensionName, wanted) == 0)
                extensions.push_back(wanted);
    auto deviceInfo = vulkanInfo<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
    deviceInfo.pNext = &features13;
    deviceInfo.enabledExtensionCount = uint32_t(extensions.size());
    deviceInfo.ppEnabledExtensionNames = extensions.data();
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    if (!check(vkCreateDevice(m_physical, &deviceInfo, nullptr, &m_device), "vkCreateDevice"))
        return m_error;
    vkGetDeviceQueue(m_device, m_family, 0, &m_queue);
    // The pool is made without the flag for resetting single command buffers, so m_commands can be
    // recorded again only after the whole pool has been reset.
    auto poolInfo = vulkanInfo<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    poolInfo.queueFamilyIndex = m_family;
    auto commandInfo =
        vulkanInfo<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
    commandInfo.commandBufferCount = 1;
    commandInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    auto fenceInfo = vulkanInfo<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
    // The pool's handle is known only once the first call has succeeded, so the comma expression
    // stores it in commandInfo between the two calls. The || chain stops at the first failure.
    if (!check(vkCreateCommandPool(m_device, &poolInfo, nullptr, &m_pool), "vkCreateCommandPool") ||
        (commandInfo.commandPool = m_pool,
         !check(vkAllocateCommandBuffers(m_device, &commandInfo, &m_commands), "vkAllocateCommandBuffers")) ||
        !check(vkCreateFence(m_device, &fenceInfo, nullptr, &m_fence), "vkCreateFence"))
        return m_error;

    // The three usages match what a frame does to the target: it is cleared (transfer
    // destination), drawn to, and copied from (transfer source).
    if (!image(kWidth, kHeight,
               VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT |
                   VK_IMAGE_USAGE_TRANSFER_DST_BIT,
               m_target, m_targetMemory, m_targetView))
        return m_error;
    const std::vector<Vertex> vertices = quads(m_draws);
    void* mapped = nullptr;
    // A quad takes 6 * 36 = 216 bytes, so 4096 draws make a buffer of 884736 bytes. mapped is
    // reused for the next buffers, while the mapping itself lasts until the memory is freed.
    if (!buffer(vertices.size() * sizeof(Vertex), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, m_vertices,
                m_vertexMemory, &mapped))
        return m_error;
    std::memcpy(mapped, vertices.data(), vertices.size() * sizeof(Vertex));
    // Sixteen bytes are the four floats of kViewportConstants, and the descriptor written in
    // pipeline() covers the same range.
    if (!buffer(16, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, m_constants, m_constantMemory, &mapped))
        return m_error;
    std::memcpy(mapped, kViewportConstants, 16);
    // Room for a single RGBA8 texel, the one that frame() copies out.
    if (!buffer(4, VK_BUFFER_USAGE_TRANSFER_DST_BIT, m_readBack, m_readBackMemory, &m_readBackBytes))
        return m_error;

    // The textures, uploaded once through one staging buffer.
    VkBuffer upload = VK_NULL_HANDLE;
    VkDeviceMemory uploadMemory = VK_NULL_HANDLE;
    const VkDeviceSize textureBytes = kTextureSize * kTextureSize * 4;
    // A texture takes 64 * 64 * 4 = 16384 bytes, and texture t starts at t * 16384, so the fourth
    // begins at 49152 in a buffer of 65536.
    if (!buffer(textureBytes * kTextures, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, upload, uploadMemory, &mapped))
        return m_error;
    auto begin = vulkanInfo<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(m_commands, &begin);
    for (uint32_t t = 0; t < kTextures; ++t) {
        if (!image(kTextureSize, kTextureSize, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                   m_textures[t], m_textureMemory[t], m_textureViews[t]))
            return m_error;
        const std::vector<uint8_t> bytes = texels(t);
        std::memcpy(static_cast<uint8_t*>(mapped) + t * textureBytes, bytes.data(), bytes.size());
        // A new image has no contents to keep and no earlier work to wait for, hence the undefined
        // layout and the empty source stage.
        imageBarrier(m_commands, m_textures[t], VK_IMAGE_LAYOUT_UNDEFINED,
                     VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_2_NONE, 0,
                     VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT);
        VkBufferImageCopy region{};
        // The row length stays zero, which tells Vulkan that the rows are tightly packed, as
        // texels() lays them out.
        region.bufferOffset = t * textureBytes;
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {kTextureSize, kTextureSize, 1};
        vkCmdCopyBufferToImage(m_commands, upload, m_textures[t], VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                               &region);
        // Moves the texture to the layout its descriptor names in pipeline(). The textures are not
        // written again, so frame() needs no barrier for them.
        imageBarrier(m_commands, m_textures[t], VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                     VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_PIPELINE_STAGE_2_COPY_BIT,
                     VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT,
                     VK_ACCESS_2_SHADER_SAMPLED_READ_BIT);
    }
    vkEndCommandBuffer(m_commands);
    // The outcome is kept in a variable so that the staging buffer is released whether or not the
    // submit worked. It has to exist until the wait is over, because the device reads from it.
    const bool uploaded = submitAndWait();
    vkDestroyBuffer(m_device, upload, nullptr);
    vkFreeMemory(m_device, uploadMemory, nullptr);
    if (!uploaded)
        return m_error;

    // Has to sample as the seam's default SamplerDesc does, because the frames are compared byte
    // for byte. A 64 texel texture on a 48 pixel quad steps 1.33 texels a pixel, so linear
    // filtering does affect the picture. The textures have a single level, so the mip settings
    // choose nothing.
    auto samplerInfo = vulkanInfo<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
    samplerInfo.magFilter = samplerInfo.minFilter = VK_FILTER_LINEAR;
    samplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    samplerInfo.addressModeU = samplerInfo.addressModeV = samplerInfo.addressModeW =
        VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.maxLod = VK_LOD_CLAMP_NONE;
    if (!check(vkCreateSampler(m_device, &samplerInfo, nullptr, &m_sampler), "vkCreateSampler") ||
        !pipeline())
        return m_error;
    return {};
}

// Builds all that a draw binds: the set layout, one filled descriptor set per texture, the
// pipeline layout, the shader modules and the graphics pipeline. It needs m_constants,
// m_textureViews and m_sampler to exist already. On false, m_error says why.
bool DirectVulkan::pipeline() {
    // The programs' fixed bindings in set 0: b0 at 0, t0 at 16, s0 at 160.
    const VkDescriptorSetLayoutBinding bindings[] = {
        {0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT,
         nullptr},
        {16, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
        {160, VK_DESCRIPTOR_TYPE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
    };
    auto setInfo =
        vulkanInfo<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
    setInfo.bindingCount = 3;
    setInfo.pBindings = bindings;
    if (!check(vkCreateDescriptorSetLayout(m_device, &setInfo, nullptr, &m_setLayout),
               "vkCreateDescriptorSetLayout"))
        return false;
    // Exactly enough for kTextures sets with one descriptor of each type. Another binding in the
    // layout needs room here as well, or the allocation can fail.
    const VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, kTextures},
                                          {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, kTextures},
                                          {VK_DESCRIPTOR_TYPE_SAMPLER, kTextures}};
    auto poolInfo = vulkanInfo<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
    poolInfo.maxSets = kTextures;
    poolInfo.poolSizeCount = 3;
    poolInfo.pPoolSizes = sizes;
    if (!check(vkCreateDescriptorPool(m_device, &poolInfo, nullptr, &m_descriptorPool),
               "vkCreateDescriptorPool"))
        return false;
    // The allocation wants one layout for each set, so the same handle is repeated.
    VkDescriptorSetLayout layouts[kTextures];
    for (VkDescriptorSetLayout& layout : layouts)
        layout = m_setLayout;
    auto allocate = vulkanInfo<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    allocate.descriptorPool = m_descriptorPool;
    allocate.descriptorSetCount = kTextures;
    allocate.pSetLayouts = layouts;
    if (!check(vkAllocateDescriptorSets(m_device, &allocate, m_sets), "vkAllocateDescriptorSets"))
        return false;
    // The sets differ in their texture alone. They are written once, before any of them is used,
    // so that frame() changes texture by binding another set.
    for (uint32_t t = 0; t < kTextures; ++t) {
        const VkDescriptorBufferInfo constants{m_constants, 0, 16};
        const VkDescriptorImageInfo texture{VK_NULL_HANDLE, m_textureViews[t],
                                            VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        // Image and sampler are separate descriptors here, so each description leaves the other's
        // member null.
        const VkDescriptorImageInfo sampler{m_sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
        VkWriteDescriptorSet writes[3] = {};
        // Entry w of writes follows entry w of bindings. The three assignments after the loop
        // depend on that order: buffer, image, sampler.
        for (uint32_t w = 0; w < 3; ++w) {
            writes[w].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            writes[w].dstSet = m_sets[t];
            writes[w].dstBinding = bindings[w].binding;
            writes[w].descriptorCount = 1;
            writes[w].descriptorType = bindings[w].descriptorType;
        }
        writes[0].pBufferInfo = &constants;
        writes[1].pImageInfo = &texture;
        writes[2].pImageInfo = &sampler;
        vkUpdateDescriptorSets(m_device, 3, writes, 0, nullptr);
    }
    auto layoutInfo = vulkanInfo<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
    layoutInfo.setLayoutCount = 1;
    layoutInfo.pSetLayouts = &m_setLayout;
    if (!check(vkCreatePipelineLayout(m_device, &layoutInfo, nullptr, &m_layout), "vkCreatePipelineLayout"))
        return false;

    // Must live until the pipeline has been created, because the stages keep pointers to its entry
    // point names. Index 0 is the vertex program and index 1 the fragment program, as the code
    // below assumes.
    platform::gpu::ProgramImage programs[2];
    if (!loadProgram("primitive2d_vertex", programs[0]) ||
        !loadProgram("primitive2d_textured", programs[1])) {
        // loadProgram() leaves no message. Without one, create() would return an empty string,
        // which its callers take for success.
        m_error = "the 2D programs carry no code";
        return false;
    }
    VkPipelineShaderStageCreateInfo stages[2] = {};
    for (int s = 0; s < 2; ++s) {
        auto moduleInfo = vulkanInfo<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
        // Vulkan wants the size in bytes while code holds 32-bit words, so 300 words give 1200.
        moduleInfo.codeSize = programs[s].code.size() * 4;
        moduleInfo.pCode = programs[s].code.data();
        if (!check(vkCreateShaderModule(m_device, &moduleInfo, nullptr, &m_modules[s]),
                   "vkCreateShaderModule"))
            return false;
        stages[s].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stages[s].stage = s == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
        stages[s].module = m_modules[s];
        stages[s].pName = programs[s].entryPoint.c_str();
    }
    // The vertex program's inputs at the locations its reflection names.
    VkVertexInputAttributeDescription attributes[3] = {};
    uint32_t attributeCount = 0;
    for (const platform::gpu::ProgramInput& input : programs[0].inputs) {
        // Inputs marked as system values are not fed from the vertex buffer and take no attribute.
        // The second test keeps the index within the array of three.
        if (input.systemValue != 0 || attributeCount == 3)
            continue;
        // The fields are location, binding, format and offset, the offsets being those of Vertex.
        // Whatever is neither POSITION nor COLOR is taken as the texture coordinates at 28.
        VkVertexInputAttributeDescription& attribute = attributes[attributeCount++];
        if (input.semanticName == "POSITION")
            attribute = {input.registerIndex, 0, VK_FORMAT_R32G32B32_SFLOAT, 0};
        else if (input.semanticName == "COLOR")
            attribute = {input.registerIndex, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 12};
        else
            attribute = {input.registerIndex, 0, VK_FORMAT_R32G32_SFLOAT, 28};
    }
    const VkVertexInputBindingDescription binding{0, sizeof(Vertex), VK_VERTEX_INPUT_RATE_VERTEX};
    auto vertexInput = vulkanInfo<VkPipelineVertexInputStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
    vertexInput.vertexBindingDescriptionCount = 1;
    vertexInput.pVertexBindingDescriptions = &binding;
    vertexInput.vertexAttributeDescriptionCount = attributeCount;
    vertexInput.pVertexAttributeDescriptions = attributes;
    auto assembly = vulkanInfo<VkPipelineInputAssemblyStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    auto viewport =
        vulkanInfo<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
    // Just the counts are given. The rectangles are dynamic state, so frame() has to set both
    // before it draws.
    viewport.viewportCount = viewport.scissorCount = 1;
    auto raster = vulkanInfo<VkPipelineRasterizationStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    // With culling off the winding does not matter, so the flipped viewport in frame() cannot make
    // quads vanish.
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.frontFace = VK_FRONT_FACE_CLOCKWISE;
    raster.lineWidth = 1.0f;
    auto multisample = vulkanInfo<VkPipelineMultisampleStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    // Left at zero, which turns the depth and stencil tests off. Overlapping quads, all at depth
    // 0.5, are therefore blended strictly in draw order.
    auto depth = vulkanInfo<VkPipelineDepthStencilStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO);
    VkPipelineColorBlendAttachmentState blendTarget{};
    // Colour is mixed by the source's alpha: a source red of 200 at alpha 0.5 over the cleared 32
    // gives 100 + 16 = 116. Alpha itself is not mixed, as the factors one and zero store the
    // source's value in place of the old one.
    blendTarget.blendEnable = VK_TRUE;
    blendTarget.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    blendTarget.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blendTarget.colorBlendOp = VK_BLEND_OP_ADD;
    blendTarget.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    blendTarget.dstAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
    blendTarget.alphaBlendOp = VK_BLEND_OP_ADD;
    blendTarget.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                                 VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    auto blend = vulkanInfo<VkPipelineColorBlendStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
    blend.attachmentCount = 1;
    blend.pAttachments = &blendTarget;
    const VkDynamicState dynamics[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    auto dynamic =
        vulkanInfo<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamics;
    const VkFormat format = VK_FORMAT_R8G8B8A8_UNORM;
    // Takes the place of a render pass object: the pipeline is told the attachment's format, which
    // must be the one the target was made with.
    auto rendering =
        vulkanInfo<VkPipelineRenderingCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO);
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachmentFormats = &format;
    auto info = vulkanInfo<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
    info.pNext = &rendering;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = m_layout;
    return check(vkCreateGraphicsPipelines(m_device, VK_NULL_HANDLE, 1, &info, nullptr, &m_pipeline),
                 "vkCreateGraphicsPipelines");
}

// Records, submits and waits in each call, so the cost of recording all draws is part of the time
// measured. It leaves the target in the transfer source layout, which lastFrame() relies on, and
// m_commands ready to be reset.
bool DirectVulkan::frame(uint8_t (&pixel)[4]) {
    // Allowed because submitAndWait() has seen the previous submission finish. The reset is needed
    // before m_commands can be recorded again.
    if (!check(vkResetCommandPool(m_device, m_pool, 0), "vkResetCommandPool"))
        return false;
    auto begin = vulkanInfo<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(m_commands, &begin);
    // Cleared as the executor clears a render-target view (a transfer before the drawing, which
    // then loads what the clear left), so both sides do the same work on the device.
    imageBarrier(m_commands, m_target, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                 VK_PIPELINE_STAGE_2_COPY_BIT, 0, VK_PIPELINE_STAGE_2_CLEAR_BIT,
                 VK_ACCESS_2_TRANSFER_WRITE_BIT);
    VkClearColorValue clear{};
    // Copies all four floats of the clear colour into the union member that suits a normalized
    // format.
    std::memcpy(clear.float32, kClearColor, 16);
    const VkImageSubresourceRange whole{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdClearColorImage(m_commands, m_target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &clear, 1, &whole);
    imageBarrier(m_commands, m_target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                 VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_2_CLEAR_BIT,
                 VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                 VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT);
    auto attachment = vulkanInfo<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
    attachment.imageView = m_targetView;
    attachment.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    // Keeps what the clear wrote. Clearing or discarding here would make the transfer above
    // pointless.
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    auto rendering = vulkanInfo<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
    rendering.renderArea = {{0, 0}, {kWidth, kHeight}};
    rendering.layerCount = 1;
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachments = &attachment;
    vkCmdBeginRendering(m_commands, &rendering);
    vkCmdBindPipeline(m_commands, VK_PIPELINE_BIND_POINT_GRAPHICS, m_pipeline);
    // Direct3D's y up through a viewport of negative height, as the seam maps it.
    const VkViewport viewport{0, float(kHeight), float(kWidth), -float(kHeight), 0, 1};
    const VkRect2D scissor{{0, 0}, {kWidth, kHeight}};
    // Nothing dynamic survives the pool's reset, so both are set again each frame. With an origin
    // of 720 and a height of -720, clip y 1 falls on row 0 and clip y -1 on row 720.
    vkCmdSetViewport(m_commands, 0, 1, &viewport);
    vkCmdSetScissor(m_commands, 0, 1, &scissor);
    const VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(m_commands, 0, 1, &m_vertices, &offset);
    // One bind and one draw per quad, matching the seam's loop call for call. Consecutive quads
    // use different textures, so no two of them could share a bind.
    for (uint32_t i = 0; i < m_draws; ++i) {
        vkCmdBindDescriptorSets(m_commands, VK_PIPELINE_BIND_POINT_GRAPHICS, m_layout, 0, 1,
                                &m_sets[i % kTextures], 0, nullptr);
        vkCmdDraw(m_commands, 6, 1, i * 6, 0);
    }
    vkCmdEndRendering(m_commands);
    // Makes the drawing finish and its writes visible before the copy reads the target, and moves
    // the target to the layout the copy names.
    imageBarrier(m_commands, m_target, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                 VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                 VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT, VK_PIPELINE_STAGE_2_COPY_BIT,
                 VK_ACCESS_2_TRANSFER_READ_BIT);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageOffset = {1, 1, 0};
    region.imageExtent = {1, 1, 1};
    vkCmdCopyImageToBuffer(m_commands, m_target, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, m_readBack, 1,
                           &region);
    vkEndCommandBuffer(m_commands);
    if (!submitAndWait())
        return false;
    // Read after the wait, since before it the copy may not have run yet.
    std::memcpy(pixel, m_readBackBytes, 4);
    return true;
}

// Needs at least one completed frame(), because it names the layout which that leaves the target
// in. It records into the same command buffer, so the frame's commands are gone afterwards, and
// frame() records its own again. The buffer is made for this call alone, and picture is left as it
// was on failure.
bool DirectVulkan::lastFrame(std::vector<uint8_t>& picture) {
    VkBuffer frame = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* bytes = nullptr;
    // 1280 * 720 * 4 = 3686400 bytes. The copy region gives no row length, so the rows arrive
    // without padding.
    const VkDeviceSize size = VkDeviceSize(kWidth) * kHeight * 4;
    bool done = buffer(size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, frame, memory, &bytes) &&
                check(vkResetCommandPool(m_device, m_pool, 0), "vkResetCommandPool");
    if (done) {
        auto begin = vulkanInfo<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(m_commands, &begin);
        // A frame leaves the target ready for copies.
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {kWidth, kHeight, 1};
        vkCmdCopyImageToBuffer(m_commands, m_target, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, frame, 1, &region);
        vkEndCommandBuffer(m_commands);
        done = submitAndWait();
    }
    // The bytes are copied out before the memory behind the mapping is freed below.
    if (done)
        picture.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    // Reached on failure too. Handles that were never made are null, which these calls ignore.
    vkDestroyBuffer(m_device, frame, nullptr);
    vkFreeMemory(m_device, memory, nullptr);
    return done;
}

// Children go before the device and the device before the instance. Members that create() never
// reached are null and are passed over by the calls themselves, so there is no test for each one.
void DirectVulkan::destroy() {
    if (m_device != VK_NULL_HANDLE) {
        // Nothing may be destroyed while the device still uses it.
        vkDeviceWaitIdle(m_device);
        vkDestroyPipeline(m_device, m_pipeline, nullptr);
        for (VkShaderModule module : m_modules)
            vkDestroyShaderModule(m_device, module, nullptr);
        vkDestroyPipelineLayout(m_device, m_layout, nullptr);
        // The descriptor sets go with their pool, as the command buffer goes with its own further
        // down, so neither is freed by itself.
        vkDestroyDescriptorPool(m_device, m_descriptorPool, nullptr);
        vkDestroyDescriptorSetLayout(m_device, m_setLayout, nullptr);
        vkDestroySampler(m_device, m_sampler, nullptr);
        for (uint32_t t = 0; t < kTextures; ++t) {
            // The view goes before its image, and the image before the memory bound to it.
            vkDestroyImageView(m_device, m_textureViews[t], nullptr);
            vkDestroyImage(m_device, m_textures[t], nullptr);
            vkFreeMemory(m_device, m_textureMemory[t], nullptr);
        }
        vkDestroyImageView(m_device, m_targetView, nullptr);
        vkDestroyImage(m_device, m_target, nullptr);
        vkFreeMemory(m_device, m_targetMemory, nullptr);
        for (auto [buffer, memory] :
             {std::pair{m_vertices, m_vertexMemory}, std::pair{m_constants, m_constantMemory},
              std::pair{m_readBack, m_readBackMemory}}) {
            vkDestroyBuffer(m_device, buffer, nullptr);
            vkFreeMemory(m_device, memory, nullptr);
        }
        vkDestroyFence(m_device, m_fence, nullptr);
        vkDestroyCommandPool(m_device, m_pool, nullptr);
        vkDestroyDevice(m_device, nullptr);
    }
    if (m_instance != VK_NULL_HANDLE)
        vkDestroyInstance(m_instance, nullptr);
    // With these two cleared, a second call does nothing. The other handles keep their old values,
    // but they are used only behind the device test.
    m_device = VK_NULL_HANDLE;
    m_instance = VK_NULL_HANDLE;
}

void BM_DirectVulkanTexturedDraws(benchmark::State& state) {
    const uint32_t draws = uint32_t(state.range(0));
    // Comes before the device is made, so that the driver's allocations already run under it. The
    // setting belongs to the whole process and stays in force for the benchmarks that follow. 512
    // << 20 is 536870912 bytes, which still fits the int that mallopt takes.
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    DirectVulkan vulkan(draws);
    if (const std::string error = vulkan.create(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    uint8_t pixel[4] = {};
    for (auto _ : state) {
        if (!vulkan.frame(pixel)) {
            state.SkipWithError("a frame failed");
            return;
        }
        benchmark::DoNotOptimize(pixel);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * draws);
    if (std::memcmp(pixel, kClearTexel, 4) == 0)
        state.SkipWithError("the draws left the target as it was cleared");
    std::vector<uint8_t> picture;
    if (!vulkan.lastFrame(picture))
        state.SkipWithError("the frame could not be read back");
    else if (const std::string differs = comparePicture(draws, std::move(picture)); !differs.empty())
        state.SkipWithError(differs.c_str());
}
// CPU time of the calling thread, in milliseconds.
double threadCpuMs() {
    timespec now{};
    // Counts only what this thread itself executes. Time spent blocked on a fence, or used by
    // other threads such as a driver's workers, is not in it, so it can be far below the wall
    // time.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Takes a copy because nth_element reorders its input. For an even count the upper of the two
// middle values is returned: 4, 1, 3, 2 gives 3. An empty list gives 0.
double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Both sides in one run, a frame of each in turn (which goes first alternating), so that what the
// machine's other work takes from one frame it takes from its pair too: the iteration time is the
// seam's frame; the counters give each side's median frame (wall and calling-thread CPU) and the
// median of the pairs' ratio, the direct frame's time over the seam's (above 1: the seam is faster).
void BM_SeamAgainstDirectVulkan(benchmark::State& state) {
    const uint32_t draws = uint32_t(state.range(0));
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    SeamDraws seam(draws);
    DirectVulkan vulkan(draws);
    // The direct side is set up only if the seam's set-up worked. Both are alive during the whole
    // run, so each frame is timed with the other side's objects in place as well.
    std::string error = seam.create();
    if (error.empty())
        error = vulkan.create();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> seamMs, directMs, seamCpu, directCpu, ratios;
    uint8_t pixel[4] = {};
    uint8_t directPixel[4] = {};
    bool seamFirst = true;
    for (auto _ : state) {
        // Index 0 is the seam and index 1 the direct side, whichever ran first.
        double wall[2] = {}, cpu[2] = {};
        bool ok = true;
        for (int turn = 0; turn < 2; ++turn) {
            // True in the first turn when the seam leads and in the second when it does not, so
            // each side gets exactly one turn.
            const bool seamTurn = (turn == 0) == seamFirst;
            const Clock::time_point start = Clock::now();
            const double cpuStart = threadCpuMs();
            // The frame is the left operand of &&, so the second side still runs after the first
            // has failed.
            ok = (seamTurn ? seam.frame(pixel) : vulkan.frame(directPixel)) && ok;
            cpu[seamTurn ? 0 : 1] = threadCpuMs() - cpuStart;
            wall[seamTurn ? 0 : 1] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        if (!ok) {
            state.SkipWithError("a frame failed");
            return;
        }
        seamFirst = !seamFirst;
        // Given in seconds, hence the division. Just the seam's frame counts towards the reported
        // time and the choice of the iteration count, although an iteration also runs the direct
        // frame.
        state.SetIterationTime(wall[0] / 1e3);
        seamMs.push_back(wall[0]);
        directMs.push_back(wall[1]);
        seamCpu.push_back(cpu[0]);
        directCpu.push_back(cpu[1]);
        // Kept per pair, so that the median is taken over ratios and a slow spell that hits both
        // frames of a pair largely cancels out. A direct frame of 3.0 ms against a seam frame of
        // 2.5 ms gives 1.2.
        ratios.push_back(wall[1] / wall[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * draws);
    state.counters["seam_ms"] = median(seamMs);
    state.counters["direct_ms"] = median(directMs);
    state.counters["seam_cpu_ms"] = median(seamCpu);
    state.counters["direct_cpu_ms"] = median(directCpu);
    state.counters["direct_over_seam"] = median(ratios);
    std::vector<uint8_t> seamPicture, directPicture;
    // The texels of the last pair are tested first, and the whole targets are read back only if
    // those agree. The two frames come from the same run, so pictures() is not involved.
    if (std::memcmp(pixel, kClearTexel, 4) == 0 || std::memcmp(directPixel, pixel, 4) != 0)
        state.SkipWithError("the draws left the target as it was cleared, or the sides' texels differ");
    else if (!seam.lastFrame(seamPicture) || !vulkan.lastFrame(directPicture))
        state.SkipWithError("a frame could not be read back");
    else if (seamPicture != directPicture)
        state.SkipWithError("the seam's frame differs from the direct peer's");
}

// Each draw count on both sides one after the other, so a change in the machine's load falls on the
// pair alike; then both sides frame by frame in one run.
BENCHMARK(BM_ExecutorTexturedDraws)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time is used because a frame mostly waits on work done outside the calling thread, which
// its CPU time would miss.
BENCHMARK(BM_DirectVulkanTexturedDraws)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExecutorTexturedDraws)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectVulkanTexturedDraws)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExecutorTexturedDraws)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectVulkanTexturedDraws)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
// Manual time makes the library use what SetIterationTime reports in place of its own clock around
// the whole iteration.
BENCHMARK(BM_SeamAgainstDirectVulkan)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
// Defines main(), so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
