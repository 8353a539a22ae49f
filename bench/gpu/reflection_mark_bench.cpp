// The reflection's stencil mark at the field's sizes, through the GPU seam on its Vulkan executor:
// the full-screen alpha mark (the half-float program over every pixel of the 1280x720 screen,
// testing the map's stencil bits and setting the reflection's bit where the filtered alpha of the
// 640x360 reflection passes) against the same program over 16 x 16 tiles alone: a mask of 80 x 45
// texels reduced from the reflection's alpha (a pixel program over the mask), then one draw of six
// vertices a tile, without a stream, whose vertex program folds the tiles of mask 0 to a point.
// The mask alone is timed against a frame of the stencil's clear and the read-back alone. The two sides
// are drawn in turn in one process (processor time a frame), and what each marked is painted into
// the bench target through the reflection's stencil bit and compared byte for byte.
// The reflection's alpha is not 0 over REACH percent of the 16 x 16 tiles (13 unless given), in blobs of
// about a 3 x 3 block of tiles with alphas from the half float's smallest to 1.
// TILE=32 draws the mask and the quads over 32 x 32 tiles.
// Then the merge's draws after the tiled mark: a program tested on the reflection's bit over the
// whole screen against the same program over the tiles of the mask (the tile vertex program), the
// pixels shaded the same on both sides; what differs is the rasterizer's early stencil test over
// the tiles of no reach against the tiles' vertex work. Their pictures are compared byte for byte.
// Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 4,5 reflection_mark_bench
#include "GpuBenchDevice.h"
#include "GpuBenchRounds.h"

#include "shaderprograms/ShaderPrograms.h"
#include "shaderprograms/TestShaderPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

constexpr uint32_t kWidth = benchgpu::kTargetWidth;
constexpr uint32_t kHeight = benchgpu::kTargetHeight;
constexpr uint32_t kReflectionWidth = kWidth / 2;
constexpr uint32_t kReflectionHeight = kHeight / 2;
// The tiles' side: 16, or 32 with TILE=32.
uint32_t kTile = 16;
uint32_t kMaskWidth = 0, kMaskHeight = 0;
// The map's stencil bits and the reflection's, as the deferred frame has them.
constexpr uint8_t kStencilMap = 1;
constexpr uint8_t kMergeMapMask = 1 | 4 | 8;
constexpr uint8_t kStencilReflected = 128;
// The alpha test "greater than 0" as the context writes it: a tenth of an 8-bit step.
constexpr float kAlphaGreaterZero = 0.1f / 255.0f;

struct Vertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};

// A float's half-precision bits, rounded to nearest (no infinities or NaNs asked for here).
uint16_t halfBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t sign = bits >> 16 & 0x8000u;
    const float magnitude = std::fabs(value);
    if (magnitude < 6.103515625e-5f) // below the smallest normal: a multiple of 2^-24
        return uint16_t(sign | uint32_t(std::lround(magnitude * 16777216.0f)));
    int exponent = 0;
    const float mantissa = std::frexp(magnitude, &exponent); // [0.5, 1)
    const auto fraction = uint32_t(std::lround((mantissa * 2.0f - 1.0f) * 1024.0f));
    return uint16_t(sign | ((uint32_t(exponent + 14) << 10) + fraction));
}

// The reflection: RGBA halves, alpha not 0 in blobs whose centres a fixed sequence spreads until
// about `percent` of the screen's tiles are reached.
std::vector<uint16_t> reflectionTexels(int percent) {
    std::vector<uint16_t> texels(size_t(kReflectionWidth) * kReflectionHeight * 4, 0);
    // The reach is counted in 16 x 16 tiles whatever side the mask's tiles have.
    constexpr uint32_t side = 16, across = kWidth / side;
    std::vector<bool> reached(size_t(across) * (kHeight / side), false);
    size_t count = 0;
    const size_t wanted = reached.size() * size_t(percent) / 100;
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    while (count < wanted) {
        const int cx = int(next() % kReflectionWidth), cy = int(kReflectionHeight / 3 + next() % (kReflectionHeight * 2 / 3));
        const int radius = 8 + int(next() % 10);
        for (int y = std::max(0, cy - radius); y < std::min(int(kReflectionHeight), cy + radius); ++y)
            for (int x = std::max(0, cx - radius); x < std::min(int(kReflectionWidth), cx + radius); ++x) {
                const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d >= radius * radius)
                    continue;
                // From 1 at the centre to the smallest half at the rim, so the rim's filtered
                // alphas straddle the test.
                const float alpha = std::max(std::pow(1.0f - float(d) / float(radius * radius), 6.0f), 5.96e-8f);
                uint16_t* texel = &texels[(size_t(y) * kReflectionWidth + size_t(x)) * 4];
                texel[0] = halfBits(0.5f), texel[1] = halfBits(0.25f), texel[2] = halfBits(0.125f);
                texel[3] = halfBits(alpha);
                const size_t tile = size_t(y * 2 / int(side)) * across + size_t(x * 2 / int(side));
                count += reached[tile] ? 0 : 1;
                reached[tile] = true;
            }
    }
    return texels;
}

void quad(std::vector<Vertex>& out, float right, float bottom) {
    auto at = [&](float x, float y, float u, float v) { out.push_back({x, y, 0.0f, 1, 1, 1, 1, u, v}); };
    at(0, 0, 0, 0), at(right, 0, 1, 0), at(0, bottom, 0, 1);
    at(right, 0, 1, 0), at(right, bottom, 1, 1), at(0, bottom, 0, 1);
}

class Frame {
public:
    std::string create(int percent);
    // What a frame draws after the stencil's clear.
    enum Work { FullScreen, Tiles, Nothing, MaskOnly, MergeFullScreen, MergeTiles };
    bool run(Work work);
    // Paints the marked pixels white into the cleared target and reads it back.
    std::vector<uint8_t> marked();
    // The target as the last frame left it.
    std::vector<uint8_t> target();

private:
    Shader* program(uint32_t stage, std::span<const uint8_t> bytes) { return m_gpu.program(stage, bytes); }
    void markFullScreen();
    void buildMask();
    void drawTiles();
    void merge(bool overTiles);

    benchgpu::GpuBenchDevice m_gpu;
    benchgpu::TexturedQuadDraw m_draw;
    Shader* m_mark = nullptr;
    Shader* m_reach = nullptr;
    Shader* m_tileVertex = nullptr;
    Shader* m_flat = nullptr;
    Buffer* m_stream = nullptr;
    Buffer* m_screenConstants = nullptr;
    Buffer* m_maskConstants = nullptr;
    Buffer* m_alphaTest = nullptr;
    Buffer* m_reachConstants = nullptr;
    BlendState* m_noColour = nullptr;
    BlendState* m_write = nullptr;
    DepthStencilState* m_markState = nullptr;
    DepthStencilState* m_paintState = nullptr;
    benchgpu::BenchSurface m_reflection;
    benchgpu::BenchSurface m_mask;
    benchgpu::BenchSurface m_depth;
    std::vector<uint8_t> m_maskTexels;
};

std::string Frame::create(int percent) {
    if (std::string why = m_gpu.open(); !why.empty())
        return why;
    m_draw = m_gpu.texturedQuadDraw();
    m_mark = program(4, shaderprograms::findProgram("primitive2d_alpha_mark_half_float"));
    m_flat = program(4, shaderprograms::findProgram("primitive2d_colour"));
    const bool wide = kTile == 32;
    m_reach = program(4, wide ? shaderprograms::test::findProgram("reach_bench_tiles_32")
                              : shaderprograms::findProgram("reflection_reach_tiles"));
    m_tileVertex = program(0, wide ? shaderprograms::test::findProgram("reach_bench_tile_vertex_32")
                                   : shaderprograms::findProgram("reflection_reach_tile_vertex"));

    std::vector<Vertex> vertices;
    quad(vertices, float(kWidth), float(kHeight));
    quad(vertices, float(kMaskWidth), float(kMaskHeight));
    m_stream = m_gpu.immutableBuffer(kBindVertexBuffer, vertices.data(), uint32_t(vertices.size() * sizeof(Vertex)));
    const float screen[4] = {2.0f / kWidth, -2.0f / kHeight, -1.0f, 1.0f};
    m_screenConstants = m_gpu.immutableBuffer(kBindConstantBuffer, screen, sizeof screen);
    const float mask[4] = {2.0f / kMaskWidth, -2.0f / kMaskHeight, -1.0f, 1.0f};
    m_maskConstants = m_gpu.immutableBuffer(kBindConstantBuffer, mask, sizeof mask);
    const float alphaTest[4] = {kAlphaGreaterZero, 0, 0, 0};
    m_alphaTest = m_gpu.immutableBuffer(kBindConstantBuffer, alphaTest, sizeof alphaTest);
    uint32_t reach[4];
    const float size[2] = {float(kWidth), float(kHeight)};
    std::memcpy(reach, size, sizeof size);
    reach[2] = kMaskWidth, reach[3] = 0;
    m_reachConstants = m_gpu.immutableBuffer(kBindConstantBuffer, reach, sizeof reach);

    BlendDesc blend;
    m_write = m_gpu.blendState(blend);
    blend.RenderTarget[0].RenderTargetWriteMask = 0;
    m_noColour = m_gpu.blendState(blend);
    DepthStencilDesc markDesc;
    markDesc.DepthEnable = 0;
    markDesc.StencilEnable = 1;
    markDesc.StencilReadMask = kMergeMapMask;
    markDesc.StencilWriteMask = kStencilReflected;
    markDesc.FrontFace.StencilFunc = markDesc.BackFace.StencilFunc = 6; // not equal
    markDesc.FrontFace.StencilPassOp = markDesc.BackFace.StencilPassOp = 3; // replace
    m_markState = m_gpu.depthStencilState(markDesc);
    DepthStencilDesc paintDesc;
    paintDesc.DepthEnable = 0;
    paintDesc.StencilEnable = 1;
    paintDesc.StencilReadMask = kStencilReflected;
    paintDesc.StencilWriteMask = 0;
    paintDesc.FrontFace.StencilFunc = paintDesc.BackFace.StencilFunc = 3; // equal
    m_paintState = m_gpu.depthStencilState(paintDesc);

    const std::vector<uint16_t> texels = reflectionTexels(percent);
    m_reflection = benchgpu::benchSurface(m_gpu, kReflectionWidth, kReflectionHeight, kFormatR16G16B16A16Float,
                                          kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess, texels.data(),
                                          kReflectionWidth * 8);
    m_mask = benchgpu::benchSurface(m_gpu, kMaskWidth, kMaskHeight, kFormatR8Unorm,
                                    kBindShaderResource | kBindRenderTarget);
    m_depth = benchgpu::benchSurface(m_gpu, kWidth, kHeight, kFormatD32FloatS8X24Uint, kBindDepthStencil);
    return m_gpu.allMade() ? std::string() : "a GPU object could not be made";
}

void Frame::markFullScreen() {
    DeviceContext* context = m_gpu.context();
    m_gpu.bindTexturedQuadDraw(m_draw, m_stream, sizeof(Vertex));
    View* target = m_gpu.targetView();
    context->OMSetRenderTargets(1, &target, m_depth.target);
    context->OMSetBlendState(m_noColour, nullptr, 0xFFFFFFFFu);
    context->OMSetDepthStencilState(m_markState, kStencilReflected);
    context->VSSetConstantBuffers(0, 1, &m_screenConstants);
    context->PSSetShader(m_mark);
    context->PSSetConstantBuffers(0, 1, &m_alphaTest);
    context->PSSetShaderResources(0, 1, &m_reflection.read);
    context->Draw(6, 0);
    View* none = nullptr;
    context->PSSetShaderResources(0, 1, &none);
}

void Frame::buildMask() {
    DeviceContext* context = m_gpu.context();
    View* none = nullptr;
    // One pixel a tile.
    m_gpu.bindTexturedQuadDraw(m_draw, m_stream, sizeof(Vertex));
    context->OMSetRenderTargets(1, &m_mask.target, nullptr);
    const Viewport maskViewport{0, 0, float(kMaskWidth), float(kMaskHeight), 0, 1};
    context->RSSetViewports(1, &maskViewport);
    context->OMSetBlendState(m_write, nullptr, 0xFFFFFFFFu);
    context->VSSetConstantBuffers(0, 1, &m_maskConstants);
    context->PSSetShader(m_reach);
    context->PSSetConstantBuffers(0, 1, &m_reachConstants);
    context->PSSetShaderResources(0, 1, &m_reflection.read);
    context->Draw(6, 6);
    context->PSSetShaderResources(0, 1, &none);
}

// Six vertices a tile, no stream.
void Frame::drawTiles() {
    DeviceContext* context = m_gpu.context();
    View* none = nullptr;
    View* target = m_gpu.targetView();
    const Viewport viewport = benchgpu::GpuBenchDevice::targetViewport();
    context->OMSetRenderTargets(1, &target, m_depth.target);
    context->RSSetViewports(1, &viewport);
    context->OMSetBlendState(m_noColour, nullptr, 0xFFFFFFFFu);
    context->OMSetDepthStencilState(m_markState, kStencilReflected);
    context->IASetInputLayout(nullptr);
    context->VSSetShader(m_tileVertex);
    context->VSSetConstantBuffers(0, 1, &m_reachConstants);
    context->VSSetShaderResources(0, 1, &m_mask.read);
    context->PSSetShader(m_mark);
    context->PSSetConstantBuffers(0, 1, &m_alphaTest);
    context->PSSetShaderResources(0, 1, &m_reflection.read);
    context->Draw(6 * kMaskWidth * kMaskHeight, 0);
    context->PSSetShaderResources(0, 1, &none);
    context->VSSetShaderResources(0, 1, &none);
}

// The merge's stand-in: white over the pixels of the reflection's bit, over the whole screen or
// over the mask's tiles.
void Frame::merge(bool overTiles) {
    DeviceContext* context = m_gpu.context();
    View* target = m_gpu.targetView();
    const Viewport viewport = benchgpu::GpuBenchDevice::targetViewport();
    if (overTiles) {
        context->IASetInputLayout(nullptr);
        context->VSSetShader(m_tileVertex);
        context->VSSetConstantBuffers(0, 1, &m_reachConstants);
        context->VSSetShaderResources(0, 1, &m_mask.read);
    } else {
        m_gpu.bindTexturedQuadDraw(m_draw, m_stream, sizeof(Vertex));
        context->VSSetConstantBuffers(0, 1, &m_screenConstants);
    }
    context->OMSetRenderTargets(1, &target, m_depth.target);
    context->RSSetViewports(1, &viewport);
    context->OMSetBlendState(m_write, nullptr, 0xFFFFFFFFu);
    context->OMSetDepthStencilState(m_paintState, kStencilReflected);
    context->PSSetShader(m_flat);
    context->PSSetConstantBuffers(0, 1, &m_alphaTest);
    context->Draw(overTiles ? 6 * kMaskWidth * kMaskHeight : 6, 0);
    View* none = nullptr;
    context->VSSetShaderResources(0, 1, &none);
}

bool Frame::run(Work work) {
    // The map's bit everywhere, as a field frame's ground has it under the reflection.
    m_gpu.context()->ClearDepthStencilView(m_depth.target, kClearDepth | kClearStencil, 1.0f, kStencilMap);
    const bool merging = work == MergeFullScreen || work == MergeTiles;
    if (merging) {
        const float black[4] = {0, 0, 0, 0};
        m_gpu.context()->ClearRenderTargetView(m_gpu.targetView(), black);
    }
    if (work == FullScreen)
        markFullScreen();
    if (work == Tiles || work == MaskOnly || merging)
        buildMask();
    if (work == Tiles || merging)
        drawTiles();
    if (merging) {
        // The map's merge and the characters'.
        merge(work == MergeTiles);
        merge(work == MergeTiles);
    }
    uint8_t texel[4];
    return m_gpu.readTexel(0, 0, texel);
}

std::vector<uint8_t> Frame::marked() {
    DeviceContext* context = m_gpu.context();
    const float black[4] = {0, 0, 0, 0};
    context->ClearRenderTargetView(m_gpu.targetView(), black);
    m_gpu.bindTexturedQuadDraw(m_draw, m_stream, sizeof(Vertex));
    View* target = m_gpu.targetView();
    context->OMSetRenderTargets(1, &target, m_depth.target);
    context->OMSetDepthStencilState(m_paintState, kStencilReflected);
    context->VSSetConstantBuffers(0, 1, &m_screenConstants);
    context->PSSetShader(m_flat);
    context->PSSetConstantBuffers(0, 1, &m_alphaTest);
    context->Draw(6, 0);
    std::vector<uint8_t> picture;
    return m_gpu.readTarget(picture) ? picture : std::vector<uint8_t>();
}

std::vector<uint8_t> Frame::target() {
    std::vector<uint8_t> picture;
    return m_gpu.readTarget(picture) ? picture : std::vector<uint8_t>();
}

size_t litPixels(const std::vector<uint8_t>& picture) {
    size_t lit = 0;
    for (size_t i = 0; i + 3 < picture.size(); i += 4)
        lit += picture[i] != 0 ? 1 : 0;
    return lit;
}

} // namespace

int main() {
    // The blobs lie in the lower two thirds of the screen, which bounds the reach they can give.
    const int percent = std::min(benchgpu::environmentCount("REACH", 13, 1), 60);
    kTile = benchgpu::environmentCount("TILE", 16, 16) == 32 ? 32 : 16;
    kMaskWidth = (kWidth + kTile - 1) / kTile;
    kMaskHeight = (kHeight + kTile - 1) / kTile;
    Frame frame;
    if (const std::string why = frame.create(percent); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    const int rounds = benchgpu::environmentCount("ROUNDS", 9, 2), frames = benchgpu::environmentCount("FRAMES", 8, 1);
    benchgpu::SideBySide drawn, alone, merged;
    // The marks against each other, then what the mask costs against a frame of the clear alone.
    if (!benchgpu::drawSideBySide(rounds, frames, [&](int side) { return frame.run(side == 0 ? Frame::FullScreen : Frame::Tiles); },
                                  [&] { return frame.marked(); }, drawn) ||
        !benchgpu::drawSideBySide(rounds, frames, [&](int side) { return frame.run(side == 0 ? Frame::Nothing : Frame::MaskOnly); },
                                  [] { return std::vector<uint8_t>(); }, alone) ||
        !benchgpu::drawSideBySide(rounds, frames,
                                  [&](int side) { return frame.run(side == 0 ? Frame::MergeFullScreen : Frame::MergeTiles); },
                                  [&] { return frame.target(); }, merged)) {
        std::fprintf(stderr, "a frame could not be read back\n");
        return 1;
    }
    const benchgpu::ByteDifference difference = benchgpu::compareBytes(drawn.bytes[0], drawn.bytes[1]);
    const double median[2] = {drawn.median(0), drawn.median(1)};
    std::printf("tiles of %u x %u; ", kTile, kTile);
    std::printf("reach %d %% of 16 x 16 tiles; marked pixels %zu of %u (tiles: %zu)\n", percent, litPixels(drawn.bytes[0]),
                kWidth * kHeight, litPixels(drawn.bytes[1]));
    std::printf("full-screen mark %7.3f ms, tiles %7.3f ms (min %7.3f / %7.3f): %.3f; bytes %zu, differing %zu%s\n",
                median[0], median[1], drawn.least(0), drawn.least(1), median[1] / median[0], drawn.bytes[1].size(),
                difference.differing,
                !drawn.bytes[1].empty() && drawn.bytes[0].size() == drawn.bytes[1].size() ? "" : " SIZES DIFFER");
    const double cleared = alone.median(0);
    std::printf("the clear and read-back alone %7.3f ms, with the mask %7.3f ms; less the clear: full-screen mark %.3f, "
                "tiles %.3f (%.3f), the mask %.3f\n",
                cleared, alone.median(1), median[0] - cleared, median[1] - cleared,
                (median[1] - cleared) / (median[0] - cleared), alone.median(1) - cleared);
    const benchgpu::ByteDifference mergeDifference = benchgpu::compareBytes(merged.bytes[0], merged.bytes[1]);
    std::printf("the tiled mark with two merges: full-screen merges %7.3f ms, over the tiles %7.3f ms: %.3f; "
                "the two merges alone %.3f against %.3f (%.3f); painted pixels %zu, bytes differing %zu\n",
                merged.median(0), merged.median(1), merged.median(1) / merged.median(0), merged.median(0) - median[1],
                merged.median(1) - median[1], (merged.median(1) - median[1]) / (merged.median(0) - median[1]),
                litPixels(merged.bytes[1]), mergeDifference.differing);
    return 0;
}
