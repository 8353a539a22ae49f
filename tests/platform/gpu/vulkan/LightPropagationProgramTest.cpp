// The light propagation volume's propagation program on the Vulkan executor: one step over a small
// known volume of two cascades stacked along z. Each cell takes one sixth of each face
// neighbour's flux (times the flux amplifier); nothing comes from outside the volume or from the
// other cascade's slab, and the accumulation adds the three colours' gathered light to the frame's
// sum so far (none on the first iteration) in the first third of its depth; the last iteration
// blends the sum towards the previous frame's result and writes it into all three thirds, the
// colours' places.
// A larger volume of several groups checks every cell against the formula computed here. The
// volumes are four 16-bit floats a cell, as the game's are; the values given are exact in that
// format.
#include "VulkanExecutorFixture.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

// A cascade is 4 x 4 x 4 cells; two of them stand one above the other along z.
constexpr uint32_t kSide = 4;
constexpr uint32_t kCascades = 2;
constexpr uint32_t kDepth = kSide * kCascades;
constexpr uint32_t kCells = kSide * kSide * kDepth;

using Cell = std::array<float, 4>;
// A cell as the volumes hold it: four 16-bit floats, the format of the game's light volumes.
using HalfCell = std::array<_Float16, 4>;
using Volume = std::vector<Cell>;
using ConstantWords = std::map<std::string, std::vector<float>>;

uint32_t at(uint32_t x, uint32_t y, uint32_t z) { return (z * kSide + y) * kSide + x; }

class LightPropagationProgramTest : public vulkantest::VulkanExecutorFixture {
protected:
    Texture3D* volume(const Volume& cells, uint32_t bindFlags = kBindShaderResource | kBindUnorderedAccess) {
        Texture3DDesc desc;
        desc.Width = m_width;
        desc.Height = m_height;
        // The depth the cells fill: the accumulation's volumes hold three colours along z.
        desc.Depth = uint32_t(cells.size() / (size_t(m_width) * m_height));
        desc.Format = kFormatR16G16B16A16Float;
        desc.BindFlags = bindFlags;
        std::vector<HalfCell> halves(cells.size());
        for (size_t i = 0; i < cells.size(); ++i)
            for (int c = 0; c < 4; ++c)
                halves[i][c] = _Float16(cells[i][c]);
        SubresourceData data;
        data.pSysMem = halves.data();
        data.SysMemPitch = m_width * sizeof(HalfCell);
        data.SysMemSlicePitch = m_width * m_height * sizeof(HalfCell);
        Texture3D* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture3D(&desc, &data, &texture), kOk);
        return own(texture);
    }
    View* view(Texture3D* texture, bool unordered) {
        ViewDesc desc;
        desc.Dimension = kViewTexture3D;
        View* out = nullptr;
        if (unordered)
            EXPECT_EQ(m_device->CreateUnorderedAccessView(texture, &desc, &out), kOk);
        else
            EXPECT_EQ(m_device->CreateShaderResourceView(texture, &desc, &out), kOk);
        return own(out);
    }
    Volume read(Texture3D* texture, uint32_t depth) {
        const std::vector<uint8_t> bytes = GpuTest(m_device).subresourceBytes(texture, 0);
        std::vector<HalfCell> halves(size_t(m_width) * m_height * depth);
        EXPECT_EQ(bytes.size(), halves.size() * sizeof(HalfCell));
        std::memcpy(halves.data(), bytes.data(), std::min(bytes.size(), halves.size() * sizeof(HalfCell)));
        Volume out(halves.size());
        for (size_t i = 0; i < halves.size(); ++i)
            for (int c = 0; c < 4; ++c)
                out[i][c] = float(halves[i][c]);
        return out;
    }

    // One step of cascade `level`: red, green and blue sources, the accumulation so far and the
    // previous frame's result (none: zeros), both of the three colours one behind the other along
    // z (three times the sources' cells); the outputs come back in m_red, m_green, m_blue and
    // m_accumulation. A group covers 8 x 8 x 4 cells; one group covers a cascade of the small
    // volume.
    void propagate(const std::array<Volume, 3>& sources, const Volume& history, const ConstantWords& values,
                   std::array<uint32_t, 3> groups = {1, 1, 1}, const Volume* previous = nullptr) {
        const std::span<const uint8_t> bytes = shaderprograms::findProgram("demo_lpv_propagate");
        ASSERT_FALSE(bytes.empty());
        Shader* shader = nullptr;
        ASSERT_EQ(m_device->CreateShader(5, bytes.data(), bytes.size(), &shader), kOk);
        own(shader);
        bindBlocks(5, "demo_lpv_propagate", bytes, values);
        if (HasFatalFailure())
            return;
        const Volume empty(sources[0].size(), Cell{-1, -1, -1, -1});
        const Volume emptyAccumulation(history.size(), Cell{-1, -1, -1, -1});
        std::array<View*, 5> inputs{};
        for (int i = 0; i < 3; ++i)
            inputs[i] = view(volume(sources[i], m_sourceBindFlags), false);
        inputs[3] = view(volume(history), false);
        inputs[4] = view(volume(previous != nullptr ? *previous : Volume(history.size())), false);
        m_outputs = {volume(empty), volume(empty), volume(empty), volume(emptyAccumulation)};
        std::array<View*, 4> outputs{};
        for (int i = 0; i < 4; ++i)
            outputs[i] = view(m_outputs[i], true);
        m_context->CSSetShader(shader);
        m_context->CSSetShaderResources(0, 5, inputs.data());
        m_context->CSSetUnorderedAccessViews(0, 4, outputs.data(), nullptr);
        m_context->Dispatch(groups[0], groups[1], groups[2]);
        m_red = read(m_outputs[0], m_depth);
        m_green = read(m_outputs[1], m_depth);
        m_blue = read(m_outputs[2], m_depth);
        m_accumulation = read(m_outputs[3], 3 * m_depth);
        EXPECT_TRUE(GpuTest(m_device).validationErrors().empty());
    }

    uint32_t m_sourceBindFlags = kBindShaderResource | kBindUnorderedAccess;
    uint32_t m_width = kSide;
    uint32_t m_height = kSide;
    uint32_t m_depth = kDepth;
    std::array<Texture3D*, 4> m_outputs{};
    Volume m_red, m_green, m_blue, m_accumulation;
};

void expectCell(const Volume& volume, uint32_t cell, const Cell& expected, const char* what) {
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(volume[cell][c], expected[c], 1e-5f) << what << " cell " << cell << " component " << c;
}

// A stored 16-bit float keeps 11 significant bits: within half a step (2^-11 of the value) of the
// exact result, and a little more for the sums' own rounding.
bool closeToHalf(float stored, float exact) { return std::abs(stored - exact) <= 1e-3f * std::max(1.0f, std::abs(exact)); }

TEST_F(LightPropagationProgramTest, EachFaceNeighbourOfALitCellTakesASixthOfItsFluxAndTheAccumulationAddsIt) {
    // One lit cell inside the upper cascade (z 4 to 7); the second of eight iterations, so the
    // accumulation so far (2 everywhere) is added to and the interpolation is not yet applied.
    const uint32_t lit = at(1, 2, 5);
    std::array<Volume, 3> sources{Volume(kCells), Volume(kCells), Volume(kCells)};
    sources[0][lit] = {6, 12, 18, 24};
    sources[1][lit] = {3, 0, 0, 0};
    sources[2][lit] = {0, 0, 0, 1.5f};
    const Volume history(3 * kCells, Cell{2, 2, 2, 2});
    propagate(sources, history,
              {{"fFluxAmplifier", {2.0f}},
               {"fReflectAmplifier", {0.25f}},
               {"fInterpolate", {0.5f}},
               {"nLPV3DDepth", {std::bit_cast<float>(int32_t(kSide))}},
               {"nCasLevel", {std::bit_cast<float>(int32_t(1))}},
               {"nIterateCount", {std::bit_cast<float>(int32_t(1))}},
               {"nIterateMax", {std::bit_cast<float>(int32_t(8))}},
               {"periFadeFactor", {1.0f}},
               {"periFadeStart", {std::bit_cast<float>(int32_t(-1))}}});
    const std::array<uint32_t, 6> neighbours = {at(0, 2, 5), at(2, 2, 5), at(1, 1, 5),
                                                at(1, 3, 5), at(1, 2, 4), at(1, 2, 6)};
    for (uint32_t z = kSide; z < kDepth; ++z)
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x) {
                const uint32_t cell = at(x, y, z);
                const bool near = std::find(neighbours.begin(), neighbours.end(), cell) != neighbours.end();
                // A sixth of the flux, twice (the amplifier): a third of the lit cell's values.
                expectCell(m_red, cell, near ? Cell{2, 4, 6, 8} : Cell{0, 0, 0, 0}, "red");
                expectCell(m_green, cell, near ? Cell{1, 0, 0, 0} : Cell{0, 0, 0, 0}, "green");
                expectCell(m_blue, cell, near ? Cell{0, 0, 0, 0.5f} : Cell{0, 0, 0, 0}, "blue");
                // The sum so far, 2, plus a quarter of the three colours' light, in the first third;
                // the other thirds wait for the last iteration.
                expectCell(m_accumulation, cell, near ? Cell{2.75f, 3, 3.5f, 4.125f} : Cell{2, 2, 2, 2},
                           "accumulation");
                expectCell(m_accumulation, kCells + cell, {-1, -1, -1, -1}, "second third");
                expectCell(m_accumulation, 2 * kCells + cell, {-1, -1, -1, -1}, "third third");
            }
    // The lower cascade is not this step's: its cells keep what the outputs held.
    expectCell(m_red, at(1, 2, 3), {-1, -1, -1, -1}, "red, lower cascade");
    for (uint32_t colour = 0; colour < 3; ++colour)
        expectCell(m_accumulation, colour * kCells + at(1, 2, 3), {-1, -1, -1, -1}, "accumulation, lower cascade");
}

TEST_F(LightPropagationProgramTest, NoLightComesFromBeyondTheVolumesSidesOrFromTheOtherCascade) {
    // The lower cascade (z 0 to 3) is dark; every cell of the upper one is lit. Each cell of the
    // lower cascade gathers only inside its own slab, so it stays dark, the top layer (z 3)
    // included; the cells on the sides do not wrap round to the far side.
    std::array<Volume, 3> sources{Volume(kCells), Volume(kCells), Volume(kCells)};
    for (uint32_t cell = at(0, 0, kSide); cell < kCells; ++cell)
        sources[0][cell] = {6, 6, 6, 6};
    sources[0][at(3, 1, 1)] = {12, 0, 0, 0};
    // The first iteration: what the accumulation held from the frame before is not added.
    const Volume history(3 * kCells, Cell{5, 5, 5, 5});
    propagate(sources, history,
              {{"fFluxAmplifier", {1.0f}},
               {"fReflectAmplifier", {1.0f}},
               {"nLPV3DDepth", {std::bit_cast<float>(int32_t(kSide))}},
               {"nCasLevel", {std::bit_cast<float>(int32_t(0))}},
               {"nIterateMax", {std::bit_cast<float>(int32_t(8))}},
               {"periFadeFactor", {1.0f}},
               {"periFadeStart", {std::bit_cast<float>(int32_t(-1))}}});
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x)
            expectCell(m_red, at(x, y, kSide - 1), {0, 0, 0, 0}, "top layer of the lower cascade");
    // The lit cell on the x = 3 side reaches x = 2, not x = 0.
    expectCell(m_red, at(2, 1, 1), {2, 0, 0, 0}, "inner neighbour");
    expectCell(m_red, at(0, 1, 1), {0, 0, 0, 0}, "far side");
    expectCell(m_accumulation, at(2, 1, 1), {2, 0, 0, 0}, "accumulation of the inner neighbour");
}

TEST_F(LightPropagationProgramTest, SourceVolumesMadeOnlyForShadingAreRefusedAndTheStepWritesNothing) {
    // The program reads its sources as storage images: a volume made without unordered access
    // cannot back one, so the dispatch is dropped and the outputs keep what they held.
    m_sourceBindFlags = kBindShaderResource;
    std::array<Volume, 3> sources{Volume(kCells, Cell{6, 6, 6, 6}), Volume(kCells), Volume(kCells)};
    propagate(sources, Volume(3 * kCells),
              {{"fFluxAmplifier", {1.0f}},
               {"fReflectAmplifier", {1.0f}},
               {"nLPV3DDepth", {std::bit_cast<float>(int32_t(kSide))}},
               {"nIterateMax", {std::bit_cast<float>(int32_t(8))}},
               {"periFadeFactor", {1.0f}},
               {"periFadeStart", {std::bit_cast<float>(int32_t(-1))}}});
    for (uint32_t cell = 0; cell < kSide * kSide * kSide; ++cell) {
        expectCell(m_red, cell, {-1, -1, -1, -1}, "red");
        for (uint32_t colour = 0; colour < 3; ++colour)
            expectCell(m_accumulation, colour * kCells + cell, {-1, -1, -1, -1}, "accumulation");
    }
}

// One cascade of several groups; every cell holds a value of its own.
struct VolumeShape {
    uint32_t width, height, depth;
    std::array<uint32_t, 3> groups;
};
void PrintTo(const VolumeShape& shape, std::ostream* out) {
    *out << shape.width << " x " << shape.height << " x " << shape.depth << " cells";
}

class LightPropagationVolumeShapes : public LightPropagationProgramTest,
                                     public ::testing::WithParamInterface<VolumeShape> {};

TEST_P(LightPropagationVolumeShapes, EveryCellGathersItsSixNeighbours) {
    m_width = GetParam().width;
    m_height = GetParam().height;
    m_depth = GetParam().depth;
    const int w = int(m_width), h = int(m_height), d = int(m_depth);
    const size_t cells = size_t(w) * size_t(h) * size_t(d);
    auto index = [&](int x, int y, int z) { return size_t((z * h + y) * w + x); };
    std::array<Volume, 3> sources{Volume(cells), Volume(cells), Volume(cells)};
    Volume history(3 * cells);
    uint32_t state = 7;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 24) / 256.0f;
    };
    for (Volume* volume : {&sources[0], &sources[1], &sources[2], &history})
        for (Cell& cell : *volume)
            for (float& value : cell)
                value = next();
    propagate(sources, history,
              {{"fFluxAmplifier", {1.5f}},
               {"fReflectAmplifier", {0.5f}},
               {"fInterpolate", {0.25f}},
               {"nLPV3DDepth", {std::bit_cast<float>(int32_t(d))}},
               {"nIterateCount", {std::bit_cast<float>(int32_t(2))}},
               {"nIterateMax", {std::bit_cast<float>(int32_t(8))}},
               {"periFadeFactor", {1.0f}},
               {"periFadeStart", {std::bit_cast<float>(int32_t(-1))}}},
              GetParam().groups);
    const int offsets[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    int wrongCells = 0;
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Cell gathered[3] = {};
                for (const auto& o : offsets) {
                    const int nx = x + o[0], ny = y + o[1], nz = z + o[2];
                    if (nx < 0 || ny < 0 || nz < 0 || nx >= w || ny >= h || nz >= d)
                        continue;
                    for (int channel = 0; channel < 3; ++channel)
                        for (int c = 0; c < 4; ++c)
                            gathered[channel][c] += sources[channel][index(nx, ny, nz)][c] * 1.5f / 6.0f;
                }
                const size_t cell = index(x, y, z);
                const Volume* outputs[3] = {&m_red, &m_green, &m_blue};
                bool wrong = false;
                for (int c = 0; c < 4; ++c) {
                    for (int channel = 0; channel < 3; ++channel)
                        wrong = wrong || !closeToHalf((*outputs[channel])[cell][c], gathered[channel][c]);
                    const float accumulated =
                        history[cell][c] + (gathered[0][c] + gathered[1][c] + gathered[2][c]) * 0.5f;
                    wrong = wrong || !closeToHalf(m_accumulation[cell][c], accumulated);
                }
                if (wrong && ++wrongCells <= 3)
                    ADD_FAILURE() << "cell " << x << ", " << y << ", " << z << " differs from the formula";
            }
    EXPECT_EQ(wrongCells, 0) << "cells that differ from the formula";
}

// 16 x 24 x 12 cells: two groups across, three along y and three along z, so neighbours cross
// from thread to thread and from group to group on every axis. 13 x 9 x 5: an odd width, height and
// depth, whose last cell of a row, column and layer lies alone in its thread and group.
INSTANTIATE_TEST_SUITE_P(Shapes, LightPropagationVolumeShapes,
                         ::testing::Values(VolumeShape{16, 24, 12, {2, 3, 3}}, VolumeShape{13, 9, 5, {2, 2, 2}}));

TEST_F(LightPropagationProgramTest, TheLastIterationBlendsTheSumTowardsThePreviousFramesResultWhereTheVolumeWas) {
    // The last of eight iterations, nothing lit: the accumulation so far (8 everywhere) is blended
    // a quarter of the way to the previous frame's result, read one cell further along +x, where
    // the volume's move since that frame (a quarter of the 4-cell box along x) takes each cell,
    // and written into all three thirds. The upper cascade is the one propagated; its cells at x 3
    // have no old cell and keep their sum. Without the temporal factor (a reset) the previous
    // result is not read. The colours this step would pass on are read by nothing (the next
    // frame's injection starts from a clear), so it writes none: the outputs keep what they held.
    const std::array<Volume, 3> dark{Volume(kCells), Volume(kCells), Volume(kCells)};
    const Volume sum(3 * kCells, Cell{8, 8, 8, 8});
    Volume previous(3 * kCells);
    for (uint32_t colour = 0; colour < 3; ++colour)
        for (uint32_t z = 0; z < kDepth; ++z)
            for (uint32_t y = 0; y < kSide; ++y)
                for (uint32_t x = 0; x < kSide; ++x)
                    previous[colour * kCells + at(x, y, z)] = {float(4 * x), float(colour), 16, float(z)};
    const std::vector<float> moved = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0, 1};
    for (const float temporal : {0.25f, 0.0f}) {
        SCOPED_TRACE("temporal factor " + std::to_string(temporal));
        propagate(dark, sum,
                  {{"fFluxAmplifier", {1.0f}},
                   {"fReflectAmplifier", {1.0f}},
                   {"fInterpolate", {temporal}},
                   {"mTrsNew2Old", moved},
                   {"nLPV3DDepth", {std::bit_cast<float>(int32_t(kSide))}},
                   {"nCasLevel", {std::bit_cast<float>(int32_t(1))}},
                   {"nIterateCount", {std::bit_cast<float>(int32_t(7))}},
                   {"nIterateMax", {std::bit_cast<float>(int32_t(8))}},
                   {"periFadeFactor", {1.0f}},
                   {"periFadeStart", {std::bit_cast<float>(int32_t(-1))}}},
                  {1, 1, 1}, &previous);
        for (uint32_t colour = 0; colour < 3; ++colour)
            for (uint32_t z = kSide; z < kDepth; ++z)
                for (uint32_t x = 0; x < kSide; ++x) {
                    Cell expected{8, 8, 8, 8};
                    if (temporal > 0.0f && x + 1 < kSide) {
                        const Cell& old = previous[at(x + 1, 2, z)];
                        for (int c = 0; c < 4; ++c)
                            expected[c] = 8 + (old[c] - 8) * temporal;
                    }
                    expectCell(m_accumulation, colour * kCells + at(x, 2, z), expected, "accumulation");
                }
        for (const Volume* colour : {&m_red, &m_green, &m_blue})
            for (uint32_t cell = 0; cell < kCells; ++cell)
                expectCell(*colour, cell, {-1, -1, -1, -1}, "colour of the last iteration");
    }
}

} // namespace
