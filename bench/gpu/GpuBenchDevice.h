// What every GPU benchmark opens before its cases: the seam's Vulkan device and its immediate
// context, a 1280x720 8-bit RGBA target the cases draw into, a one-texel staging texture to read
// a frame's result back through, and the objects a bench makes, released in reverse order when the
// device goes. A bench makes its own objects through the device() and keeps them with keep(), or
// through the makers below, which keep what they make; allMade() then says whether any failed.
// A bench whose cases share one frame object (a class with std::string create()) makes it through
// sharedFrame and times its cases with timeFrames.
#pragma once

#include "platform/gpu/Gpu.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace benchgpu {

constexpr uint32_t kTargetWidth = 1280;
constexpr uint32_t kTargetHeight = 720;

// What textured 2D quads are drawn with: the 2D primitive programs over a position, colour and
// texture-coordinate stream (12, 16 and 8 bytes), alpha blending, no culling and no depth test.
struct TexturedQuadDraw {
    platform::gpu::Shader* vertexProgram = nullptr;
    platform::gpu::Shader* pixelProgram = nullptr;
    platform::gpu::InputLayout* layout = nullptr;
    platform::gpu::BlendState* blend = nullptr;
    platform::gpu::RasterizerState* rasterizer = nullptr;
    platform::gpu::DepthStencilState* depth = nullptr;
};

class GpuBenchDevice {
public:
    GpuBenchDevice() = default;
    ~GpuBenchDevice() { close(); }
    GpuBenchDevice(const GpuBenchDevice&) = delete;
    GpuBenchDevice& operator=(const GpuBenchDevice&) = delete;

    // Makes the device, the target with its view and the read-back texel; empty when all was
    // made, else why not (no Vulkan device, or which object failed).
    std::string open();
    // Makes only the device and its context, for a bench that draws into targets of its own.
    std::string openDevice();
    // Releases every kept object, the context and the device (the destructor does it too).
    void close();

    platform::gpu::Device* device() const { return m_device; }
    platform::gpu::DeviceContext* context() const { return m_context; }
    platform::gpu::Texture2D* target() const { return m_target; }
    platform::gpu::View* targetView() const { return m_targetView; }

    // The target's description (1280x720, 8-bit RGBA, render target and shader resource), for
    // textures made like it.
    static platform::gpu::Texture2DDesc targetDesc();
    // The viewport over the whole target.
    static platform::gpu::Viewport targetViewport();

    // Keeps an object for release with the device; a null is kept too, so allMade() reports it.
    template <typename T> T* keep(T* object) {
        m_made.push_back(object);
        return object;
    }
    // True when no kept object is null.
    bool allMade() const;

    // A stage program (0 vertex ... 4 pixel, as CreateShader takes it) from its bytes; null
    // (and kept) when the bytes are empty or the device refuses them.
    platform::gpu::Shader* program(uint32_t stage, std::span<const uint8_t> bytes);
    platform::gpu::InputLayout* inputLayout(std::span<const platform::gpu::InputElementDesc> elements,
                                            std::span<const uint8_t> vertexProgram);
    // An immutable buffer of the given binding (vertex, constant) holding the bytes.
    platform::gpu::Buffer* immutableBuffer(uint32_t bindFlags, const void* data, uint32_t bytes);
    platform::gpu::Texture2D* texture(const platform::gpu::Texture2DDesc& desc,
                                      const platform::gpu::SubresourceData* initial = nullptr);
    // An immutable 8-bit RGBA texture of side x side texels (rows packed) to sample.
    platform::gpu::Texture2D* sampledTexture(uint32_t side, const uint8_t* texels);
    // The programs, layout and states of a textured quad draw, each kept.
    TexturedQuadDraw texturedQuadDraw();
    // Binds the target as the only render target, the draw's states, the whole target's viewport,
    // its layout over the stream (from offset 0), a triangle list and its vertex program.
    void bindTexturedQuadDraw(const TexturedQuadDraw& draw, platform::gpu::Buffer* stream, uint32_t stride);
    // A full-screen pass's states: no culling, and no depth test or write.
    platform::gpu::RasterizerState* unculledRasterizer();
    platform::gpu::DepthStencilState* noDepthTest();
    platform::gpu::View* renderTargetView(platform::gpu::Texture2D* texture);
    platform::gpu::View* shaderResourceView(platform::gpu::Texture2D* texture);
    platform::gpu::View* depthStencilView(platform::gpu::Texture2D* texture);
    platform::gpu::BlendState* blendState(const platform::gpu::BlendDesc& desc);
    platform::gpu::RasterizerState* rasterizerState(const platform::gpu::RasterizerDesc& desc);
    platform::gpu::DepthStencilState* depthStencilState(const platform::gpu::DepthStencilDesc& desc);
    platform::gpu::SamplerState* samplerState(const platform::gpu::SamplerDesc& desc);

    // Copies the texel at (x, y) of an 8-bit RGBA texture (the target unless given) out, submits
    // and waits for it: the end of a bench's frame. False when the read-back cannot be mapped.
    bool readTexel(uint32_t x, uint32_t y, uint8_t (&texel)[4]) { return readTexel(m_target, x, y, texel); }
    bool readTexel(platform::gpu::Texture2D* from, uint32_t x, uint32_t y, uint8_t (&texel)[4]);
    // The whole target (or another texture of 4 bytes a texel), rows packed, through a staging
    // copy made for the call.
    bool readTarget(std::vector<uint8_t>& picture) { return readTarget(m_target, picture); }
    bool readTarget(platform::gpu::Texture2D* from, std::vector<uint8_t>& picture);

private:
    platform::gpu::Device* m_device = nullptr;
    platform::gpu::DeviceContext* m_context = nullptr;
    std::vector<platform::gpu::Object*> m_made;
    platform::gpu::Texture2D* m_target = nullptr;
    platform::gpu::View* m_targetView = nullptr;
    platform::gpu::Texture2D* m_readBack = nullptr;
};

// True when the texel's red, green and blue each lie within tolerance of rgb's.
bool texelNear(const uint8_t* texel, const uint8_t (&rgb)[3], int tolerance);

// Registers one benchmark a case, named prefix/the case's name, timed in milliseconds of real time.
template <typename Case, size_t N>
void registerCases(const std::string& prefix, void (*run)(benchmark::State&, const Case&), const Case (&cases)[N]) {
    for (const Case& c : cases)
        benchmark::RegisterBenchmark((prefix + "/" + c.name).c_str(), run, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

// The frame every case of the process draws with, made at first use; what its create() answered
// is kept (empty: made).
template <typename Frame> Frame& sharedFrame() {
    static Frame made;
    return made;
}
template <typename Frame> const std::string& sharedFrameError() {
    static const std::string error = sharedFrame<Frame>().create();
    return error;
}

// Times step (one frame on the shared frame, false when its texel could not be read back) once an
// iteration; false, with the benchmark skipped, when the frame was not made or a step failed.
template <typename Frame, typename Step> bool timeFrames(benchmark::State& state, Step step) {
    if (const std::string& error = sharedFrameError<Frame>(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return false;
    }
    for (auto _ : state)
        if (!step(sharedFrame<Frame>())) {
            state.SkipWithError("the frame's texel could not be mapped");
            return false;
        }
    return true;
}

// After timeFrames: skips the benchmark with what when the shared frame's texel is not within
// tolerance of rgb.
template <typename Frame>
void checkTexel(benchmark::State& state, const uint8_t (&rgb)[3], int tolerance, const char* what) {
    if (!texelNear(sharedFrame<Frame>().texel, rgb, tolerance))
        state.SkipWithError(what);
}

} // namespace benchgpu
