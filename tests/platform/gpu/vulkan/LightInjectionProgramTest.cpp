// The light propagation volume's injection programs on the Vulkan executor: a 2 x 2 reflective
// shadow map of known texels is drawn as four points into the red, green and blue volumes (two
// cascades of 4 x 4 x 4 cells stacked along z, each volume attached as the array of its slices).
// A texel lands in the cell its position and normal give, in the slab of the cascade drawn, with
// the two-band coefficients of its flux in each volume; texels that leave the cascade, or carry no
// light, inject nothing, and every other cell keeps what it held.
#include "VulkanExecutorFixture.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

constexpr uint32_t kSide = 4;
constexpr uint32_t kCascades = 2;
constexpr uint32_t kDepth = kSide * kCascades;
constexpr uint32_t kCells = kSide * kSide * kDepth;

using Cell = std::array<float, 4>;
using Volume = std::vector<Cell>;
using ConstantWords = std::map<std::string, std::vector<float>>;

uint32_t at(uint32_t x, uint32_t y, uint32_t z) { return (z * kSide + y) * kSide + x; }
float word(int32_t value) { return std::bit_cast<float>(value); }

// A texel of the map: its flux, its normal as the map stores it (n / 2 + 0.5) and its depth.
struct Texel {
    Cell flux;
    Cell normal;
    float depth;
};

class LightInjectionProgramTest : public vulkantest::VulkanExecutorFixture {
protected:
    // With the validation layer where it is installed: the layered targets' views and the layer
    // the geometry program writes must be what the device allows.
    void SetUp() override { createDevice(true); }
    Shader* program(int stage, const char* name) {
        const std::span<const uint8_t> bytes = shaderprograms::findProgram(name);
        EXPECT_FALSE(bytes.empty()) << name;
        Shader* shader = nullptr;
        EXPECT_EQ(m_device->CreateShader(stage, bytes.data(), bytes.size(), &shader), kOk) << name;
        ProgramImage image;
        EXPECT_TRUE(readProgram(bytes.data(), bytes.size(), image));
        // Each constant block the program declares, filled from `m_values` by name.
        for (const ProgramConstantBuffer& block : image.constantBuffers) {
            std::vector<uint8_t> data((block.size + 15) / 16 * 16);
            for (const ProgramVariable& variable : block.variables) {
                const auto value = m_values.find(variable.name);
                if (value != m_values.end())
                    std::memcpy(data.data() + variable.offset, value->second.data(),
                                std::min<size_t>(value->second.size() * 4, variable.size));
            }
            uint32_t slot = ~0u;
            for (const ProgramResource& resource : image.resources)
                if (resource.type == kInputCBuffer && resource.name == block.name)
                    slot = resource.bindPoint;
            EXPECT_NE(slot, ~0u) << block.name;
            Buffer* buffer = constantBuffer(data);
            m_context->SetConstantBuffers(stage, slot, 1, &buffer);
        }
        return own(shader);
    }
    View* map(const std::vector<Cell>& texels, uint32_t format) {
        Texture2DDesc desc;
        desc.Width = 2;
        desc.Height = 2;
        desc.Format = format;
        desc.BindFlags = kBindShaderResource;
        std::vector<float> words;
        for (const Cell& texel : texels)
            words.insert(words.end(), texel.begin(), texel.begin() + (format == kFormatR32Float ? 1 : 4));
        SubresourceData data;
        data.pSysMem = words.data();
        data.SysMemPitch = uint32_t(words.size() / 2 * sizeof(float));
        Texture2D* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, &data, &texture), kOk);
        own(texture);
        View* view = nullptr;
        EXPECT_EQ(m_device->CreateShaderResourceView(texture, nullptr, &view), kOk);
        return own(view);
    }
    Texture3D* volume(float fill) {
        Texture3DDesc desc;
        desc.Width = kSide;
        desc.Height = kSide;
        desc.Depth = kDepth;
        desc.Format = kFormatR32G32B32A32Float;
        desc.BindFlags = kBindShaderResource | kBindRenderTarget;
        const Volume filled(kCells, Cell{fill, fill, fill, fill});
        SubresourceData data;
        data.pSysMem = filled.data();
        data.SysMemPitch = kSide * sizeof(Cell);
        data.SysMemSlicePitch = kSide * kSide * sizeof(Cell);
        Texture3D* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture3D(&desc, &data, &texture), kOk);
        return own(texture);
    }
    Volume read(Texture3D* texture) {
        const std::vector<uint8_t> bytes = GpuTest(m_device).subresourceBytes(texture, 0);
        Volume out(kCells);
        EXPECT_EQ(bytes.size(), out.size() * sizeof(Cell));
        std::memcpy(out.data(), bytes.data(), std::min(bytes.size(), out.size() * sizeof(Cell)));
        return out;
    }

    // Draws the four texels (row by row) into fresh volumes, every cell `fill` before the draw;
    // the result in m_volumes.
    void inject(const std::array<Texel, 4>& texels, float fill = 0.0f) {
        Shader* vertex = program(0, "demo_lpv_inject_vertex");
        Shader* geometry = program(3, "demo_lpv_inject_geometry");
        Shader* pixel = program(4, "demo_lpv_inject_pixel");
        ASSERT_FALSE(HasFailure());
        std::vector<Cell> flux, normal, depth;
        for (const Texel& texel : texels) {
            flux.push_back(texel.flux);
            normal.push_back(texel.normal);
            depth.push_back({texel.depth, 0, 0, 0});
        }
        std::array<View*, 3> inputs = {map(flux, kFormatR32G32B32A32Float), map(normal, kFormatR32G32B32A32Float),
                                       map(depth, kFormatR32Float)};
        std::array<Texture3D*, 3> volumes = {volume(fill), volume(fill), volume(fill)};
        std::array<View*, 3> targets{};
        for (int i = 0; i < 3; ++i) {
            ViewDesc desc;
            desc.Dimension = kViewTexture3D;
            desc.ArraySize = kDepth;
            ASSERT_EQ(m_device->CreateRenderTargetView(volumes[i], &desc, &targets[i]), kOk);
            own(targets[i]);
        }
        m_context->VSSetShader(vertex);
        m_context->GSSetShader(geometry);
        m_context->PSSetShader(pixel);
        m_context->VSSetShaderResources(0, 3, inputs.data());
        m_context->OMSetRenderTargets(3, targets.data(), nullptr);
        const Viewport viewport{0, 0, float(kSide), float(kSide), 0, 1};
        m_context->RSSetViewports(1, &viewport);
        m_context->IASetPrimitiveTopology(kTopologyPointList);
        m_context->Draw(4, 0);
        for (int i = 0; i < 3; ++i)
            m_volumes[i] = read(volumes[i]);
        EXPECT_EQ(GpuTest(m_device).validationErrors(), std::vector<std::string>{});
    }

    ConstantWords m_values;
    std::array<Volume, 3> m_volumes;
};

// The constants of a draw into the upper cascade of the 2 x 2 map: the map's clip space onto the
// cascade's box (x and y halved and moved by 0.55, depth as z), a whole cell along the normal.
ConstantWords upperCascade(float fluxScale, float scatter) {
    return {{"mP2LPV", {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.55f, 0.55f, 0, 1}},
            {"nRSMWidth", {word(2)}},
            {"nRSMHeight", {word(2)}},
            {"nLPV3DWidth", {word(kSide)}},
            {"nLPV3DHeight", {word(kSide)}},
            {"nLPV3DDepth", {word(kSide)}},
            {"fDisplacement", {2.0f}},
            {"nCasLevel", {word(1)}},
            {"nFace", {word(0)}},
            {"nArraySlice", {word(-1)}},
            {"fFluxScale", {fluxScale}},
            {"fScatterInjection", {scatter}}};
}

TEST_F(LightInjectionProgramTest, ATexelInjectsItsFluxsCoefficientsIntoItsCellOfTheCascadeAndNothingElsewhere) {
    m_values = upperCascade(0.5f, 0.25f);
    // Texel centres in clip space: x -0.5 / 0.5, y 0.5 (top row) / -0.5; in cells (x4) the box
    // puts them at x 1.2 / 3.2 and y 3.2 (top row) / 1.2.
    inject({Texel{{2, 4, 8, 1}, {1, 0.5f, 0.5f, 0}, 0.6f},  // +x: cell (2, 3, 2)
            Texel{{5, 5, 5, 1}, {1, 0.5f, 0.5f, 0}, 0.6f},  // +x: x 4.2, beyond the cascade
            Texel{{1, 0, 0, 1}, {0.5f, 0, 0.5f, 0}, 0.1f},  // -y: cell (1, 0, 0)
            Texel{{7, 7, 7, 1}, {0.5f, 0.5f, 0, 0}, 0.05f}}); // -z: z -0.8, below the cascade
    ASSERT_FALSE(HasFailure());
    // Per unit flux: band 0 1 / (2 sqrt(pi)), band 1 n / sqrt(3 pi), three quarters of it left by
    // the scatter, times the flux scale.
    const float band0 = 0.282094792f * 0.5f;
    const float band1 = 0.325735008f * 0.75f * 0.5f;
    struct Expected {
        uint32_t cell;
        Cell red, green, blue;
    };
    // The cascade drawn is the upper one: its cells are slices 4 to 7.
    const Expected lit[] = {
        {at(2, 3, kSide + 2),
         {2 * band0, 2 * band1, 0, 0},
         {4 * band0, 4 * band1, 0, 0},
         {8 * band0, 8 * band1, 0, 0}},
        {at(1, 0, kSide + 0), {band0, 0, -band1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    const char* names[3] = {"red", "green", "blue"};
    for (uint32_t cell = 0; cell < kCells; ++cell) {
        const Expected* hit = nullptr;
        for (const Expected& e : lit)
            if (e.cell == cell)
                hit = &e;
        for (int v = 0; v < 3; ++v) {
            const Cell expected = hit == nullptr ? Cell{0, 0, 0, 0} : v == 0 ? hit->red : v == 1 ? hit->green : hit->blue;
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(m_volumes[v][cell][c], expected[c], 1e-5f)
                    << names[v] << " cell " << cell << " coefficient " << c;
        }
    }
}

TEST_F(LightInjectionProgramTest, ATexelWithoutLightDrawsNothingWhereItLands) {
    // As above, but the texel that lands in cell (2, 3, 2) carries no light, and every cell holds 3
    // before the draw (the draw blends nothing, so a point drawn would overwrite its cell).
    m_values = upperCascade(1.0f, 0.0f);
    inject({Texel{{0, 0, 0, 1}, {1, 0.5f, 0.5f, 0}, 0.6f},  // no light: cell (2, 3, 2)
            Texel{{5, 5, 5, 1}, {1, 0.5f, 0.5f, 0}, 0.6f},  // beyond the cascade
            Texel{{1, 0, 0, 1}, {0.5f, 0, 0.5f, 0}, 0.1f},  // -y: cell (1, 0, 0)
            Texel{{7, 7, 7, 1}, {0.5f, 0.5f, 0, 0}, 0.05f}}, // below the cascade
           3.0f);
    ASSERT_FALSE(HasFailure());
    const uint32_t lit = at(1, 0, kSide + 0);
    const Cell litRed{0.282094792f, 0, -0.325735008f, 0};
    for (uint32_t cell = 0; cell < kCells; ++cell)
        for (int v = 0; v < 3; ++v) {
            const Cell expected = cell != lit ? Cell{3, 3, 3, 3} : v == 0 ? litRed : Cell{0, 0, 0, 0};
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(m_volumes[v][cell][c], expected[c], 1e-5f) << "volume " << v << " cell " << cell;
        }
}

} // namespace
