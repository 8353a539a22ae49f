// The field's terrain pre-render and main pass on the seam's Vulkan executor: the demo floor's
// 16 x 16 chunks (the blend-map terrain's own batches, vertices and blend map) seen from a field
// camera, drawn two ways in turn in one process (which goes first alternating by round):
// - the blended chunks pre-rendered (the chunks the blend map reaches): the pre-render draws each
//   into a 1280 x 720 8-bit colour target with its depth, then the main pass draws each chunk into
//   the G-buffer's first three targets (of five, all cleared) and a depth, the blended ones
//   loading the pre-rendered colour at their pixel, the others reading their one layer;
// - this build's data: the chunks whose pre-render flag is set are pre-rendered and load that
//   colour; the other blended chunks' main pass blends the layers itself.
// The layers are 64 x 64 sRGB with mips, wrapped, read linearly within a level: the grass at its
// first level, the dirt at its nearest mip (the field's sampler words); the blend map is the demo's.
// A frame is both passes and one texel read back. Prints the process's processor time a frame (the
// median over the rounds) of each way, this build's over the other's, and how many bytes of the
// five G-buffer targets differ and by how much at most. Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 4,5 terrain_chunks_bench [OTHER_BUILD/shaders pre-render|third-layer | five-targets]
// With "pre-render" after another build's folder, both ways pre-render the blended chunks and
// differ only in the pre-render program: the other build's, then this build's. With "third-layer"
// there, both ways draw this build's data with the chunks it pre-renders laid as the stone yard's
// are (a third layer, 64 x 64 sRGB with mips, over the two by the blend map's green, through the
// third layer's own vertex program) and differ only in that pre-render program. With
// "five-targets" alone, both ways draw this build's data and programs, the main pass first with
// all five G-buffer targets bound (as the G-buffer's push leaves them: the two the programs do not
// write, a half-float and an 8-bit one, keep their clear), then with the three it writes.
// (ROUNDS, FRAMES, EYE_X and EYE_Z in the environment set the rounds, the frames a round and the
// camera's sideways and forward place; EYE_X=0 EYE_Z=200 has the stone yard's chunks ahead, in the
// middle of the view.)
#include "DemoTables.h"
#include "GpuBenchDevice.h"
#include "GpuBenchRounds.h"
#include "TerrainFileWriter.h"
#include "TextureFileWriter.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuTest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace platform::gpu;

namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;
constexpr uint32_t kLayerSize = 64;
// The G-buffer's targets; the ground's programs write the first three.
constexpr uint32_t kGBufferTargets = 5;
constexpr uint32_t kGroundTargets = 3;
// Minification and magnification linear, the nearest mip.
constexpr uint32_t kLinearNearestMip = 0x14;

using Rows = benchgpu::ConstantRows;
using Matrix = std::array<float, 16>;

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r[size_t(i * 4 + j)] += a[size_t(i * 4 + k)] * b[size_t(k * 4 + j)];
    return r;
}

using Program = benchgpu::BenchProgram;
using Surface = benchgpu::BenchSurface;

// One chunk of the floor: its first vertex in the bench's vertex buffer, whether the blend map
// reaches it (its main batches blend two layers) and whether the terrain pre-renders it.
struct Chunk {
    uint32_t firstVertex;
    bool blended;
    bool preRendered;
};

// The programs of one way of drawing: the pre-render's (for the blended chunks the way
// pre-renders: all of them, or those of the data), the main pass's for the pre-rendered chunks,
// the other blended ones and the one-layer ones.
struct Way {
    bool preRenderEveryBlended;
    // Whether the pre-rendered chunks are laid with a third layer (preBlended is then that program).
    bool thirdLayer;
    // The G-buffer targets bound for the main pass: the three its programs write, or all five.
    uint32_t boundTargets;
    const Program* preBlended;
    const Program* mainPreRendered;
    const Program* mainBlended;
    const Program* mainOneLayer;
    bool preRenders(const Chunk& chunk) const {
        return chunk.blended && (preRenderEveryBlended || chunk.preRendered);
    }
    const Program& main(const Chunk& chunk) const {
        return preRenders(chunk) ? *mainPreRendered : chunk.blended ? *mainBlended : *mainOneLayer;
    }
};

class Bench {
public:
    std::string open() {
        if (std::string why = m_gpu.openDevice(); !why.empty())
            return why;
        if (std::string why = makeFloor(); !why.empty())
            return why;
        makeTargets();
        RasterizerDesc raster;
        raster.CullMode = kCullNone;
        m_rasterizer = m_gpu.rasterizerState(raster);
        DepthStencilDesc depth;
        depth.DepthFunc = kComparisonLess;
        m_depthState = m_gpu.depthStencilState(depth);
        // The layers as the field reads them (their sampler words): linear within a level, the
        // grass at its first level alone, the dirt at its nearest mip.
        SamplerDesc wrap;
        wrap.Filter = kLinearNearestMip;
        wrap.AddressU = wrap.AddressV = wrap.AddressW = kAddressWrap;
        wrap.MaxLOD = 0.0f;
        m_layerSampler = m_gpu.samplerState(wrap);
        wrap.MaxLOD = 3.402823466e+38f;
        m_secondLayerSampler = m_gpu.samplerState(wrap);
        SamplerDesc clamp;
        clamp.Filter = kFilterMinMagMipLinear;
        clamp.AddressU = clamp.AddressV = clamp.AddressW = kAddressClamp;
        m_clampSampler = m_gpu.samplerState(clamp);
        m_vertex = program(0, benchgpu::embeddedProgram(demodata::kDemoTerrainVertexProgram));
        m_thirdLayerVertex = program(0, benchgpu::embeddedProgram(demodata::kDemoTerrainThirdLayerVertexProgram));
        const InputElementDesc position{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0};
        m_layout = m_gpu.inputLayout({&position, 1}, m_vertex.bytes);
        Texture2DDesc one;
        one.Width = one.Height = 1;
        one.Usage = kUsageStaging;
        one.CPUAccessFlags = kCpuAccessRead;
        one.Format = kFormatR8G8B8A8Unorm;
        m_readBack = m_gpu.texture(one);
        return m_gpu.allMade() && m_vertex.shader != nullptr && m_thirdLayerVertex.shader != nullptr ? std::string() : "an input or a state could not be made";
    }

    Program program(uint32_t stage, std::vector<uint8_t> bytes) {
        return benchgpu::benchProgram(m_gpu, stage, std::move(bytes));
    }

    size_t chunkCount() const { return m_chunks.size(); }
    size_t preRenderedCount() const {
        return size_t(std::count_if(m_chunks.begin(), m_chunks.end(), [](const Chunk& c) { return c.preRendered; }));
    }
    size_t blendedCount() const {
        return size_t(std::count_if(m_chunks.begin(), m_chunks.end(), [](const Chunk& c) { return c.blended; }));
    }

    // One frame: the pre-render, the main pass, one texel read back.
    bool frame(const Way& way) {
        DeviceContext* context = m_gpu.context();
        const float black[4] = {0, 0, 0, 0};
        context->ClearDepthStencilView(m_preDepth.target, kClearDepth | kClearStencil, 1.0f, 0);
        beginDraws();
        View* none[4] = {};
        context->PSSetShaderResources(0, 4, none);
        context->OMSetRenderTargets(1, &m_preColour.target, m_preDepth.target);
        View* layers[5] = {m_layer0.read, m_layer1.read, m_blendMap.read, nullptr, m_layer2.read};
        context->PSSetShaderResources(0, way.thirdLayer ? 5 : 3, layers);
        if (way.thirdLayer) {
            bind(0, m_thirdLayerVertex);
            context->VSSetShader(m_thirdLayerVertex.shader);
        }
        for (const Chunk& chunk : m_chunks)
            if (way.preRenders(chunk))
                draw(*way.preBlended, chunk);
        if (way.thirdLayer) {
            bind(0, m_vertex);
            context->VSSetShader(m_vertex.shader);
        }
        View* cleared[5] = {};
        context->PSSetShaderResources(0, 5, cleared);
        for (const Surface& s : m_gBuffer)
            context->ClearRenderTargetView(s.target, black);
        context->ClearDepthStencilView(m_depth.target, kClearDepth | kClearStencil, 1.0f, 0);
        View* targets[kGBufferTargets] = {};
        for (uint32_t i = 0; i < kGBufferTargets; ++i)
            targets[i] = m_gBuffer[i].target;
        context->OMSetRenderTargets(way.boundTargets, targets, m_depth.target);
        View* inputs[4] = {m_layer0.read, m_layer1.read, m_blendMap.read, m_preColour.read};
        context->PSSetShaderResources(0, 4, inputs);
        for (const Chunk& chunk : m_chunks)
            draw(way.main(chunk), chunk);
        context->OMSetRenderTargets(0, nullptr, nullptr);
        context->PSSetShaderResources(0, 4, none);
        const Box corner{0, 0, 0, 1, 1, 1};
        context->CopySubresourceRegion(m_readBack, 0, 0, 0, 0, m_gBuffer[0].texture, 0, &corner);
        context->Flush();
        MappedSubresource mapped;
        if (context->Map(m_readBack, 0, kMapRead, 0, &mapped) != kOk)
            return false;
        context->Unmap(m_readBack, 0);
        return true;
    }

    // The G-buffer targets' bytes, one after the other.
    std::vector<uint8_t> gBufferBytes() {
        std::vector<uint8_t> all;
        for (const Surface& s : m_gBuffer) {
            const std::vector<uint8_t> bytes = GpuTest(m_gpu.device()).subresourceBytes(s.texture, 0);
            all.insert(all.end(), bytes.begin(), bytes.end());
        }
        return all;
    }

private:
    Surface surface(uint32_t width, uint32_t height, uint32_t format, uint32_t bind) {
        return benchgpu::benchSurface(m_gpu, width, height, format, bind);
    }

    void makeTargets() {
        const uint32_t colour = kBindShaderResource | kBindRenderTarget;
        m_preColour = surface(kWidth, kHeight, kFormatB8G8R8A8Unorm, colour);
        m_preDepth = surface(kWidth, kHeight, kFormatD24UnormS8Uint, kBindDepthStencil);
        m_gBuffer[0] = surface(kWidth, kHeight, kFormatR8G8B8A8Unorm, colour);
        m_gBuffer[1] = surface(kWidth, kHeight, kFormatR8G8B8A8Unorm, colour);
        m_gBuffer[2] = surface(kWidth, kHeight, kFormatR16G16B16A16Unorm, colour);
        m_gBuffer[3] = surface(kWidth, kHeight, kFormatR16G16B16A16Float, colour);
        m_gBuffer[4] = surface(kWidth, kHeight, kFormatB8G8R8A8Unorm, colour);
        m_depth = surface(kWidth, kHeight, kFormatD24UnormS8Uint, kBindDepthStencil);
    }

    // A grained 64 x 64 ground colour with its mips, sRGB.
    Surface groundLayer(const uint8_t (&base)[3], int spread, uint32_t seed) {
        std::vector<std::vector<uint8_t>> levels(1, std::vector<uint8_t>(size_t(kLayerSize) * kLayerSize * 4));
        for (uint32_t y = 0; y < kLayerSize; ++y)
            for (uint32_t x = 0; x < kLayerSize; ++x) {
                uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (seed * 83492791u);
                h ^= h >> 13;
                h *= 0x5bd1e995u;
                h ^= h >> 15;
                const float blotch = std::sin(float(x) * 0.39f + float(seed)) * std::cos(float(y) * 0.29f) * 0.5f;
                const int grain = int(h % uint32_t(2 * spread + 1)) - spread;
                uint8_t* p = &levels[0][(size_t(y) * kLayerSize + x) * 4];
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t(std::clamp(int(float(base[c]) * (1.0f + 0.25f * blotch)) + grain, 0, 255));
                p[3] = 255;
            }
        for (uint32_t size = kLayerSize; size > 1; size /= 2) {
            const uint32_t half = size / 2;
            const std::vector<uint8_t>& above = levels.back();
            std::vector<uint8_t> next(size_t(half) * half * 4);
            for (uint32_t y = 0; y < half; ++y)
                for (uint32_t x = 0; x < half; ++x)
                    for (uint32_t c = 0; c < 4; ++c) {
                        const auto at = [&](uint32_t tx, uint32_t ty) { return above[(size_t(ty) * size + tx) * 4 + c]; };
                        next[(size_t(y) * half + x) * 4 + c] =
                            uint8_t((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4);
                    }
            levels.push_back(std::move(next));
        }
        Texture2DDesc desc;
        desc.Width = desc.Height = kLayerSize;
        desc.MipLevels = uint32_t(levels.size());
        desc.Format = kFormatR8G8B8A8UnormSrgb;
        desc.BindFlags = kBindShaderResource;
        std::vector<SubresourceData> initial(levels.size());
        for (size_t i = 0; i < levels.size(); ++i)
            initial[i] = SubresourceData{levels[i].data(), (kLayerSize >> i) * 4, 0};
        Surface s;
        s.texture = m_gpu.texture(desc, initial.data());
        if (s.texture != nullptr)
            s.read = m_gpu.shaderResourceView(s.texture);
        return s;
    }

    // The blend-map terrain's leaves as the demo writes them: each chunk's four corners, whether its
    // pre-render batch is drawn, the blend map and its placement; a field camera.
    std::string makeFloor() {
        const terrainfile::TerrainDesc desc = demodata::demoGroundTerrainDesc(false);
        std::vector<float> corners;
        for (const terrainfile::Node& node : desc.nodes) {
            // The floor is drawn by its leaves alone (the branches carry no geometry).
            if (node.chunk < 0 || size_t(node.chunk) >= desc.chunks.size() ||
                (node.flags & vxgl::S_TERRAIN_NODE::kNoGeometry) != 0)
                continue;
            const terrainfile::Chunk& chunk = desc.chunks[size_t(node.chunk)];
            if (size_t(chunk.vertexOffset) + 48 > desc.vertexData.size())
                return "a chunk's vertices lie outside the terrain's vertex data";
            const size_t first = corners.size();
            corners.resize(first + 12);
            std::memcpy(&corners[first], &desc.vertexData[chunk.vertexOffset], 48);
            // A chunk's main batches name its layers: two where it blends them.
            const bool blended = chunk.split[0] < desc.batches.size() - chunk.firstBatch &&
                                 desc.batches[chunk.firstBatch + chunk.split[0]].layerCount == 2;
            m_chunks.push_back({uint32_t(first / 3), blended, (chunk.flags & vxgl::S_TERRAIN_CHUNK::kPreRenderBatches) != 0});
        }
        m_vertices = m_gpu.immutableBuffer(kBindVertexBuffer, corners.data(), uint32_t(corners.size() * sizeof(float)));
        const texfile::Texture map = demodata::demoBlendMap();
        const uint32_t side = 1u << map.log2Width;
        if (map.log2Width != map.log2Height || map.data.size() != size_t(side) * side * 4)
            return "the blend map is not a square of four 8-bit channels";
        m_blendMap.texture = m_gpu.sampledTexture(side, map.data.data());
        if (m_blendMap.texture != nullptr)
            m_blendMap.read = m_gpu.shaderResourceView(m_blendMap.texture);
        const uint8_t grass[3] = {78, 120, 52}, dirt[3] = {138, 112, 80}, stone[3] = {150, 146, 140};
        m_layer0 = groundLayer(grass, 18, 1);
        m_layer1 = groundLayer(dirt, 12, 2);
        m_layer2 = groundLayer(stone, 14, 5);
        const float* placement = desc.materials.front().parameterA;
        const float repeat0 = desc.layers[0].values[0], repeat1 = desc.layers[1].values[0];
        // The eye above and behind the floor's middle, looking at a point ahead of it
        // (rows: v x view x projection), a 45-degree field, near 10, far 20,000.
        const float side0 = std::getenv("EYE_X") != nullptr ? float(std::atof(std::getenv("EYE_X"))) : 300.0f;
        const float ahead = std::getenv("EYE_Z") != nullptr ? float(std::atof(std::getenv("EYE_Z"))) : -1100.0f;
        const float eye[3] = {side0, 450.0f, ahead}, at[3] = {side0, 0.0f, ahead + 1700.0f};
        float forward[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
        const auto normalise = [](float* v) {
            const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (int i = 0; i < 3; ++i)
                v[i] /= length;
        };
        normalise(forward);
        float right[3] = {forward[2], 0.0f, -forward[0]};
        normalise(right);
        const float up[3] = {forward[1] * right[2] - forward[2] * right[1], forward[2] * right[0] - forward[0] * right[2],
                             forward[0] * right[1] - forward[1] * right[0]};
        const auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
        const Matrix view = {right[0], up[0], forward[0], 0, right[1], up[1], forward[1], 0, right[2], up[2], forward[2], 0,
                             -dot(right, eye), -dot(up, eye), -dot(forward, eye), 1};
        const float n = 10.0f, f = 20000.0f, t = std::tan(0.5f * 0.7854f), aspect = float(kWidth) / float(kHeight);
        const Matrix projection = {1 / (t * aspect), 0, 0, 0, 0, 1 / t, 0, 0, 0, 0, f / (f - n), 1, 0, 0, -n * f / (f - n), 0};
        const Matrix toClip = multiply(view, projection);
        m_rows = Rows{{"mL2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
                      {"mW2P", std::vector<float>(toClip.begin(), toClip.end())},
                      {"scale", {1, 1, 1, 0}},
                      {"texsize0", {repeat0, repeat0, repeat1, repeat1}},
                      {"bmsize", {placement[0], placement[1], placement[2], placement[3]}},
                      {"vEye", {eye[0], eye[1], eye[2], 1}},
                      {"texsizeFar", {0.04f, 0.04f, 0.04f, 0}},
                      // The stone repeats every 2 m.
                      {"texsize1", {200.0f, 200.0f}}};
        return m_chunks.empty() ? "the terrain has no chunks" : "";
    }

    void beginDraws() {
        DeviceContext* context = m_gpu.context();
        const Viewport whole{0, 0, float(kWidth), float(kHeight), 0, 1};
        context->RSSetViewports(1, &whole);
        context->RSSetState(m_rasterizer);
        context->OMSetDepthStencilState(m_depthState, 0);
        context->IASetInputLayout(m_layout);
        context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        const uint32_t stride = 12, offset = 0;
        context->IASetVertexBuffers(0, 1, &m_vertices, &stride, &offset);
        bind(0, m_vertex);
        context->VSSetShader(m_vertex.shader);
        SamplerState* samplers[5] = {m_layerSampler, m_secondLayerSampler, m_clampSampler, m_clampSampler,
                                     m_secondLayerSampler};
        context->PSSetSamplers(0, 5, samplers);
    }

    void draw(const Program& pixel, const Chunk& chunk) {
        m_gpu.context()->PSSetShader(pixel.shader);
        m_gpu.context()->Draw(4, chunk.firstVertex);
    }

    void bind(int stage, const Program& p) { benchgpu::bindConstantRows(m_gpu, stage, p, m_rows); }

    benchgpu::GpuBenchDevice m_gpu;
    std::vector<Chunk> m_chunks;
    Rows m_rows;
    Buffer* m_vertices = nullptr;
    InputLayout* m_layout = nullptr;
    RasterizerState* m_rasterizer = nullptr;
    DepthStencilState* m_depthState = nullptr;
    SamplerState* m_layerSampler = nullptr;
    SamplerState* m_secondLayerSampler = nullptr;
    SamplerState* m_clampSampler = nullptr;
    Program m_vertex, m_thirdLayerVertex;
    Texture2D* m_readBack = nullptr;
    Surface m_layer0, m_layer1, m_layer2, m_blendMap, m_preColour, m_preDepth, m_depth;
    Surface m_gBuffer[kGBufferTargets];
};

} // namespace

int main(int argc, char** argv) {
    Bench bench;
    if (const std::string why = bench.open(); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    const Program blend = bench.program(4, benchgpu::embeddedProgram(demodata::kDemoTerrainPreRenderPixelProgram));
    const Program preRendered = bench.program(4, benchgpu::embeddedProgram(demodata::kDemoTerrainPreRenderedPixelProgram));
    const Program mainBlend = bench.program(4, benchgpu::embeddedProgram(demodata::kDemoTerrainPixelProgram));
    const Program oneLayer = bench.program(4, benchgpu::embeddedProgram(demodata::kDemoTerrainCoverPixelProgram));
    const Program third = bench.program(4, benchgpu::embeddedProgram(demodata::kDemoTerrainThirdLayerPreRenderPixelProgram));
    const bool preRenderOnly = argc > 2 && std::strcmp(argv[2], "pre-render") == 0;
    const bool thirdLayer = argc > 2 && std::strcmp(argv[2], "third-layer") == 0;
    const bool fiveTargets = argc > 1 && std::strcmp(argv[1], "five-targets") == 0;
    Program otherBlend;
    if (preRenderOnly || thirdLayer) {
        otherBlend = bench.program(4, benchgpu::otherBuildProgram(argv[1], thirdLayer ? demodata::kDemoTerrainThirdLayerPreRenderPixelProgram
                                                                                      : demodata::kDemoTerrainPreRenderPixelProgram));
        if (otherBlend.shader == nullptr) {
            std::fprintf(stderr, "the other build's pre-render could not be made from %s\n", argv[1]);
            return 1;
        }
    }
    if (blend.shader == nullptr || preRendered.shader == nullptr || mainBlend.shader == nullptr ||
        oneLayer.shader == nullptr || third.shader == nullptr) {
        std::fprintf(stderr, "a program of this build could not be made\n");
        return 1;
    }
    const Way ways[2] = {
        {!thirdLayer && !fiveTargets, thirdLayer, fiveTargets ? kGBufferTargets : kGroundTargets,
         preRenderOnly || thirdLayer ? &otherBlend : &blend, &preRendered, &mainBlend, &oneLayer},
        {preRenderOnly, thirdLayer, kGroundTargets, thirdLayer ? &third : &blend, &preRendered, &mainBlend, &oneLayer},
    };
    const char* names[2] = {fiveTargets                    ? "five targets bound"
                            : preRenderOnly || thirdLayer ? "the other's pre-render"
                                                          : "the blended chunks pre-rendered",
                            fiveTargets ? "the three written bound" : "this build's"};
    const int rounds = benchgpu::environmentCount("ROUNDS", 9, 2);
    const int frames = benchgpu::environmentCount("FRAMES", 2, 1);
    benchgpu::SideBySide sides;
    if (!benchgpu::drawSideBySide(
            rounds, frames, [&](int way) { return bench.frame(ways[way]); }, [&] { return bench.gBufferBytes(); },
            sides)) {
        std::fprintf(stderr, "the texel could not be read back\n");
        return 1;
    }
    const benchgpu::ByteDifference difference = benchgpu::compareBytes(sides.bytes[0], sides.bytes[1]);
    double median[2];
    for (int w = 0; w < 2; ++w) {
        median[w] = sides.median(w);
        std::printf("%-32s %7.3f ms a frame (min %7.3f)\n", names[w], median[w], sides.least(w));
    }
    std::printf("%zu chunks, %zu blended, %zu pre-rendered in this build's data; this build's / the other: %.3f; "
                "G-buffer bytes %zu, differing %zu (at most %d)%s\n",
                bench.chunkCount(), bench.blendedCount(), bench.preRenderedCount(), median[1] / median[0],
                sides.bytes[1].size(),
                difference.differing, difference.widest,
                sides.bytes[0].size() == sides.bytes[1].size() ? "" : " SIZES DIFFER");
    return 0;
}
