// The decal program alone on the seam's Vulkan executor: one decal box over the whole 1280x720
// target (every pixel's surface inside it, the box's far face drawn once), the scene depth a
// 32-bit depth with stencil as the field's is, cleared each frame as the scene pass rewrites it.
// The program reads that depth filtered (a linear sampler, the executor converting the depth to a
// colour copy to filter it each time the depth was written) or at its texel (read where it lies),
// and the decal's record in each pixel or as flat values its vertex program read.
// Every item is one frame: the depth's clear (in the *_unchanged cases only once, before the first
// frame), the target's clear, the draw, then one texel copied back and waited for;
// BM_DecalDraw/nothing is that frame without the draw.
// Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 0,1 decal_draw_bench
// Given another build's shader folder instead, it draws that build's pass program and this build's
// in turn in one process (which goes first alternating by round; ROUNDS and FRAMES in the
// environment set the rounds and the frames a round), the depth cleared each frame, and prints
// each side's processor time a frame (the median over the rounds), this build's over the other's,
// and how many bytes of the two whole targets differ:
//   LP_NUM_THREADS=2 taskset -c 0,1 decal_draw_bench OTHER_BUILD/shaders
// (LAY_TWO=1: the decal lays two of its textures, as the field's do). Given "targets" instead of a
// folder, it draws this build's program over the albedo with the G-buffer's specular and normal
// targets bound beside it (their writes masked off) and over the albedo alone, in turn.
#include <benchmark/benchmark.h>

#include "GpuBenchDevice.h"
#include "GpuBenchRounds.h"

#include "platform/gpu/GpuProgram.h"
#include "shaderprograms/ShaderPrograms.h"
#include "shaderprograms/TestShaderPrograms.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

// The pixel programs: the pass's as it was (the depth filtered, the decal's record read for each
// pixel), with one of its two changes alone, and the pass's now (the depth read at its texel, the
// record handed on by the vertex program as flat values).
// Other: another build's pass program, made only when its folder is given.
enum class Program { None, Previous, FilteredDepth, PerPixelRecords, Current, Other, Count };
const char* const kProgramNames[] = {nullptr, "decal_bench_previous_pixel", "decal_bench_filtered_depth_pixel",
                                     "decal_bench_per_pixel_records_pixel", "demo_deferred_decal_pixel",
                                     "demo_deferred_decal_pixel"};

struct DecalCase {
    const char* name;
    Program program;
    bool rewritesDepth; // the depth cleared each frame (else once, before the first frame)
    // With the G-buffer's specular and normal targets bound beside the albedo, their writes
    // masked off, as the pass bound them before it drew into the albedo alone.
    bool threeTargets = false;
};

// The field frame rewrites its depth each frame, but its depth is copied for other filtered
// readers before the decals read it: the unchanged cases time the decals' program alone, a
// filtered read with its colour copy already made.
const DecalCase kCases[] = {
    {"nothing", Program::None, true},
    {"previous", Program::Previous, true},
    {"current", Program::Current, true},
    {"previous_unchanged", Program::Previous, false},
    {"filtered_depth_unchanged", Program::FilteredDepth, false},
    {"per_pixel_records_unchanged", Program::PerPixelRecords, false},
    {"current_unchanged", Program::Current, false},
};

// The depth's formats: the texture typeless, its depth view D32S8, its shader view the depth's
// float with the stencil left out.
constexpr uint32_t kDepthTypeless = 19;
constexpr uint32_t kDepthShaderView = 21;
constexpr float kSurfaceDepth = 0.2f;
constexpr uint32_t kDecalTextureSize = 32;

class Frame {
public:
    // Makes the other build's pass program from `otherFolder` as well, when one is given.
    std::string create(const std::string& otherFolder = std::string());
    bool run(const DecalCase& c);
    bool readTarget(std::vector<uint8_t>& picture) { return m_gpu.readTarget(picture); }
    uint8_t texel[4] = {};

private:
    View* buffer(const std::vector<float>& values);
    Buffer* pixelConstants(std::span<const uint8_t> program, std::string& why);

    // Before the device: the device keeps reading a program's bytes until it closes.
    std::vector<uint8_t> m_otherBytes;
    benchgpu::GpuBenchDevice m_gpu;
    DeviceContext* m_context = nullptr;
    Shader* m_vertex = nullptr;
    Shader* m_pixel[size_t(Program::Count)] = {};
    Buffer* m_constants[size_t(Program::Count)] = {};
    uint32_t m_constantSlot[size_t(Program::Count)] = {};
    View* m_boxes = nullptr;
    View* m_params = nullptr;
    View* m_depthTarget = nullptr;
    View* m_depthRead = nullptr;
    View* m_decalTextures[4] = {};
    BlendState* m_blend = nullptr;
    BlendState* m_blendThree = nullptr;
    View* m_others[2] = {};
    RasterizerState* m_plain = nullptr;
    DepthStencilState* m_noTest = nullptr;
    SamplerState* m_linear = nullptr;
};

View* Frame::buffer(const std::vector<float>& values) {
    Buffer* made = m_gpu.immutableBuffer(kBindShaderResource, values.data(), uint32_t(values.size() * 4));
    if (made == nullptr)
        return m_gpu.keep<View>(nullptr);
    ViewDesc desc;
    desc.Format = kFormatR32G32B32A32Float;
    desc.Dimension = kViewBuffer;
    desc.NumElements = uint32_t(values.size() / 4);
    View* view = nullptr;
    m_gpu.device()->CreateShaderResourceView(made, &desc, &view);
    return m_gpu.keep(view);
}

// The pixel block the pass writes: the identity camera, no offset, full fade, the target's size.
Buffer* Frame::pixelConstants(std::span<const uint8_t> program, std::string& why) {
    ProgramImage image;
    if (!readProgram(program.data(), program.size(), image, &why))
        return nullptr;
    const std::map<std::string, std::vector<float>> values = {
        {"mP2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"uvOffset", {0, 0}},
        {"dcFade", {1}},
        {"emiScale", {1}},
        {"rcpScreenSize", {1.0f / benchgpu::kTargetWidth, 1.0f / benchgpu::kTargetHeight}}};
    for (const ProgramConstantBuffer& block : image.constantBuffers) {
        if (block.name != "GBufferEditPixel")
            continue;
        std::vector<uint8_t> data((block.size + 15) / 16 * 16);
        for (const ProgramVariable& variable : block.variables)
            if (const auto value = values.find(variable.name); value != values.end())
                std::memcpy(data.data() + variable.offset, value->second.data(),
                            std::min<size_t>(value->second.size() * 4, variable.size));
        return m_gpu.immutableBuffer(kBindConstantBuffer, data.data(), uint32_t(data.size()));
    }
    why = "the decal program has no pixel block";
    return nullptr;
}

std::string Frame::create(const std::string& otherFolder) {
    if (std::string why = m_gpu.open(); !why.empty())
        return why;
    m_context = m_gpu.context();

    m_vertex = m_gpu.program(0, shaderprograms::findProgram("demo_deferred_decal_vertex"));
    std::string why;
    m_otherBytes =
        otherFolder.empty() ? std::vector<uint8_t>() : benchgpu::otherBuildProgram(otherFolder, kProgramNames[4]);
    const std::vector<uint8_t>& other = m_otherBytes;
    if (!otherFolder.empty() && other.empty())
        return "the other build's decal program could not be read from " + otherFolder;
    for (size_t p = 1; p < size_t(Program::Count); ++p) {
        std::span<const uint8_t> bytes = shaderprograms::findProgram(kProgramNames[p]);
        if (p == size_t(Program::Other)) {
            if (other.empty())
                continue;
            bytes = other;
        } else if (bytes.empty()) {
            bytes = shaderprograms::test::findProgram(kProgramNames[p]);
        }
        m_pixel[p] = m_gpu.program(4, bytes);
        m_constants[p] = m_gpu.keep(pixelConstants(bytes, why));
        ProgramImage image;
        if (readProgram(bytes.data(), bytes.size(), image))
            for (const ProgramResource& resource : image.resources)
                if (resource.type == kInputCBuffer && resource.name == "GBufferEditPixel")
                    m_constantSlot[p] = resource.bindPoint;
    }
    if (!why.empty())
        return why;

    // Decal 0: the box x -1..1, y -1..1, z 0.1..0.3 of the identity camera; its first channel lays
    // texture 1 at strength 0.5, the others nothing. Its record: the world-to-box columns, the
    // texture indices, the strengths, then (0, 0, angle 0, pi) and (0.5, 0, 0, 0).
    // With LAY_TWO=1 in the environment its second channel lays texture 2 at strength 0.5 as well,
    // as the field's decals each lay two (the cases' texel check then no longer holds).
    const bool two = std::getenv("LAY_TWO") != nullptr && std::atoi(std::getenv("LAY_TWO")) != 0;
    m_params = buffer({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 5, -1, 1, two ? 2.0f : -1.0f, -1, -1, 0.5f, two ? 0.5f : 0.0f,
                       0, 0, 0, 0, 0, 3.14159265f, 0.5f, 0, 0, 0});
    // Its draw box: the decal number and the eye in the box's unit space (before it along z, so its
    // near face is dropped), then the eight corners in clip space.
    std::vector<float> box = {0, 0, 0, -10};
    for (int corner = 0; corner < 8; ++corner)
        box.insert(box.end(), {(corner & 1) != 0 ? 1.0f : -1.0f, (corner & 2) != 0 ? 1.0f : -1.0f,
                               (corner & 4) != 0 ? 0.3f : 0.1f, 1.0f});
    m_boxes = buffer(box);

    Texture2DDesc depthDesc = benchgpu::GpuBenchDevice::targetDesc();
    depthDesc.Format = kDepthTypeless;
    depthDesc.BindFlags = kBindDepthStencil | kBindShaderResource;
    Texture2D* depth = m_gpu.texture(depthDesc);
    if (depth != nullptr) {
        ViewDesc target;
        target.Format = kFormatD32FloatS8X24Uint;
        target.Dimension = kDsvTexture2D;
        m_gpu.device()->CreateDepthStencilView(depth, &target, &m_depthTarget);
        ViewDesc read;
        read.Format = kDepthShaderView;
        m_gpu.device()->CreateShaderResourceView(depth, &read, &m_depthRead);
    }
    m_gpu.keep(m_depthTarget);
    m_gpu.keep(m_depthRead);
    if (m_depthTarget != nullptr)
        m_gpu.context()->ClearDepthStencilView(m_depthTarget, kClearDepth | kClearStencil, kSurfaceDepth, 0);

    // The decal textures: opaque black but texture 1, opaque orange.
    Texture2DDesc decalDesc;
    decalDesc.Width = decalDesc.Height = kDecalTextureSize;
    decalDesc.Format = kFormatR8G8B8A8Unorm;
    decalDesc.BindFlags = kBindShaderResource;
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> texels(kDecalTextureSize * kDecalTextureSize * 4);
        for (size_t t = 0; t < texels.size(); t += 4) {
            const uint8_t colour[4] = {uint8_t(i == 1 ? 200 : 0), uint8_t(i == 1 ? 100 : 0), uint8_t(i == 1 ? 50 : 0),
                                       255};
            std::memcpy(&texels[t], colour, 4);
        }
        SubresourceData initial;
        initial.pSysMem = texels.data();
        initial.SysMemPitch = kDecalTextureSize * 4;
        m_decalTextures[i] = m_gpu.shaderResourceView(m_gpu.texture(decalDesc, &initial));
    }

    // Laid by the source alpha into the colour channels, as the pass blends the albedo.
    BlendDesc blend;
    blend.RenderTarget[0].BlendEnable = 1;
    blend.RenderTarget[0].SrcBlend = blend.RenderTarget[0].SrcBlendAlpha = kBlendSrcAlpha;
    blend.RenderTarget[0].DestBlend = blend.RenderTarget[0].DestBlendAlpha = kBlendInvSrcAlpha;
    blend.RenderTarget[0].RenderTargetWriteMask = 7;
    m_blend = m_gpu.blendState(blend);
    // The same over three targets, the second and third written by nothing.
    BlendDesc three = blend;
    three.IndependentBlendEnable = 1;
    three.RenderTarget[1].RenderTargetWriteMask = three.RenderTarget[2].RenderTargetWriteMask = 0;
    m_blendThree = m_gpu.blendState(three);
    // The specular (8-bit) and normal (four 16-bit channels) targets of the G-buffer's size.
    for (int i = 0; i < 2; ++i) {
        Texture2DDesc other = benchgpu::GpuBenchDevice::targetDesc();
        other.Format = i == 0 ? kFormatR8G8B8A8Unorm : kFormatR16G16B16A16Unorm;
        m_others[i] = m_gpu.renderTargetView(m_gpu.texture(other));
    }
    m_plain = m_gpu.unculledRasterizer();
    m_noTest = m_gpu.noDepthTest();
    m_linear = m_gpu.samplerState(SamplerDesc{});
    return m_gpu.allMade() ? std::string() : "a GPU object could not be made";
}

bool Frame::run(const DecalCase& c) {
    const float black[4] = {0, 0, 0, 1};
    if (c.rewritesDepth)
        m_context->ClearDepthStencilView(m_depthTarget, kClearDepth | kClearStencil, kSurfaceDepth, 0);
    m_context->ClearRenderTargetView(m_gpu.targetView(), black);
    if (c.program != Program::None) {
        const size_t which = size_t(c.program);
        View* targets[3] = {m_gpu.targetView(), m_others[0], m_others[1]};
        const Viewport viewport = benchgpu::GpuBenchDevice::targetViewport();
        m_context->OMSetRenderTargets(c.threeTargets ? 3 : 1, targets, nullptr);
        m_context->RSSetViewports(1, &viewport);
        m_context->IASetInputLayout(nullptr);
        m_context->IASetPrimitiveTopology(kTopologyTriangleList);
        m_context->RSSetState(m_plain);
        m_context->OMSetBlendState(c.threeTargets ? m_blendThree : m_blend, nullptr, 0xFFFFFFFFu);
        m_context->OMSetDepthStencilState(m_noTest, 0);
        m_context->VSSetShader(m_vertex);
        m_context->PSSetShader(m_pixel[which]);
        m_context->PSSetConstantBuffers(m_constantSlot[which], 1, &m_constants[which]);
        m_context->VSSetShaderResources(16, 1, &m_boxes);
        m_context->VSSetShaderResources(14, 1, &m_params);
        m_context->PSSetShaderResources(0, 1, &m_depthRead);
        m_context->PSSetShaderResources(4, 4, m_decalTextures);
        m_context->PSSetShaderResources(14, 1, &m_params);
        for (uint32_t slot : {0u, 4u, 5u, 6u, 7u})
            m_context->PSSetSamplers(slot, 1, &m_linear);
        m_context->Draw(36, 0);
        View* none = nullptr;
        m_context->PSSetShaderResources(0, 1, &none);
    }
    return m_gpu.readTexel(700, 400, texel);
}

void BM_DecalDraw(benchmark::State& state, const DecalCase& c) {
    if (!benchgpu::timeFrames<Frame>(state, [&](Frame& frame) { return frame.run(c); }))
        return;
    // Half the orange over black where the decal lies; black without the draw.
    if (c.program != Program::None)
        benchgpu::checkTexel<Frame>(state, {100, 50, 25}, 3, "the texel is not the decal's colour");
    else
        benchgpu::checkTexel<Frame>(state, {0, 0, 0}, 0, "the texel is not black");
}

const bool registered = [] {
    benchgpu::registerCases("BM_DecalDraw", BM_DecalDraw, kCases);
    return true;
}();

// The other build's pass program against this build's, in turn in one process.
int drawAgainstOther(const char* otherFolder) {
    Frame frame;
    if (const std::string why = frame.create(std::strcmp(otherFolder, "targets") == 0 ? "" : otherFolder);
        !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    // "targets" instead of a folder: this build's program over the albedo with the specular and
    // normal targets bound beside it (side 0) and over the albedo alone (side 1).
    const bool targets = std::strcmp(otherFolder, "targets") == 0;
    const DecalCase sides[2] = {
        targets ? DecalCase{"three targets", Program::Current, true, true} : DecalCase{"other", Program::Other, true},
        {"this build", Program::Current, true}};
    benchgpu::SideBySide drawn;
    if (!benchgpu::drawSideBySide(
            benchgpu::environmentCount("ROUNDS", 9, 2), benchgpu::environmentCount("FRAMES", 8, 1),
            [&](int side) { return frame.run(sides[side]); },
            [&] {
                std::vector<uint8_t> picture;
                return frame.readTarget(picture) ? picture : std::vector<uint8_t>();
            },
            drawn)) {
        std::fprintf(stderr, "the texel could not be read back\n");
        return 1;
    }
    const benchgpu::ByteDifference difference = benchgpu::compareBytes(drawn.bytes[0], drawn.bytes[1]);
    const double median[2] = {drawn.median(0), drawn.median(1)};
    std::printf("other %7.3f ms, this build %7.3f ms (min %7.3f / %7.3f): %.3f; bytes %zu, differing %zu (at most %d)%s\n",
                median[0], median[1], drawn.least(0), drawn.least(1), median[1] / median[0], drawn.bytes[1].size(),
                difference.differing, difference.widest,
                !drawn.bytes[1].empty() && drawn.bytes[0].size() == drawn.bytes[1].size() ? "" : " SIZES DIFFER");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && argv[1][0] != '-')
        return drawAgainstOther(argv[1]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
