// The cluster culling programs on the Vulkan executor over a 128 x 64 screen (two tiles of 64
// pixels across, one down, 16 slices one unit deep). The light culling: each cluster's header
// names its share of the pool behind the headers and the lights that reach its box, in their
// order, whatever order the groups ran in; a cluster reached by more lights than its share keeps
// the first ones. The decal culling: each cluster takes one run of the pool from the counter for
// all its hits and lists them in their order.
#include "VulkanExecutorFixture.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

constexpr uint32_t kTilesX = 2, kTilesY = 1, kSlices = 16;
constexpr uint32_t kClusters = kTilesX * kTilesY * kSlices;
constexpr uint32_t kHeaders = kClusters * 2;
constexpr uint32_t kShare = 4;
// The decal culling program's work group: 4 tiles across, 4 down, 4 slices.
constexpr uint32_t kDecalGroupTiles = 4, kDecalGroupSlices = 4;
constexpr uint32_t kElements = kHeaders + kClusters * kShare;

using Light = std::array<float, 4>;

uint32_t clusterAt(uint32_t x, uint32_t y, uint32_t z) { return (z * kTilesY + y) * kTilesX + x; }

class ClusterCullingProgramsTest : public vulkantest::VulkanExecutorFixture {
protected:
    Buffer* typedBuffer(const void* data, uint32_t bytes, uint32_t bind) {
        BufferDesc desc;
        desc.ByteWidth = bytes;
        desc.BindFlags = bind;
        SubresourceData initial;
        initial.pSysMem = data;
        Buffer* buffer = nullptr;
        EXPECT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
        return own(buffer);
    }
    View* view(Buffer* buffer, uint32_t format, uint32_t elements, bool unordered) {
        ViewDesc desc;
        desc.Format = format;
        desc.Dimension = kViewBuffer;
        desc.NumElements = elements;
        View* out = nullptr;
        if (unordered)
            EXPECT_EQ(m_device->CreateUnorderedAccessView(buffer, &desc, &out), kOk);
        else
            EXPECT_EQ(m_device->CreateShaderResourceView(buffer, &desc, &out), kOk);
        return own(out);
    }

    // The culling dispatch of the grid over the lights: the cluster index buffer read back. By
    // default a buffer of 32-bit indices of kElements elements, two header elements a cluster;
    // sixteen-bit indices take four (the pool starts at kClusters * 4). Planes, when given, stand in
    // for the frustum's six.
    std::vector<uint32_t> cull(const std::vector<Light>& lights, bool sixteenBit = false, uint32_t elements = kElements,
                               const std::array<Light, 6>* planes = nullptr) {
        const uint32_t pool = sixteenBit ? kClusters * 4 : kHeaders;
        const std::span<const uint8_t> bytes = shaderprograms::findProgram("demo_cluster_light_culling");
        EXPECT_FALSE(bytes.empty());
        Shader* shader = nullptr;
        EXPECT_EQ(m_device->CreateShader(5, bytes.data(), bytes.size(), &shader), kOk);
        own(shader);
        ProgramImage image;
        EXPECT_TRUE(readProgram(bytes.data(), bytes.size(), image));
        for (const ProgramConstantBuffer& block : image.constantBuffers) {
            std::vector<uint8_t> data((block.size + 15) / 16 * 16);
            auto put = [&](const ProgramVariable& variable, uint32_t at, uint32_t word) {
                if (at + 4 <= variable.size)
                    std::memcpy(data.data() + variable.offset + at, &word, 4);
            };
            for (const ProgramVariable& variable : block.variables) {
                if (variable.name == "nPntLightNum")
                    put(variable, 0, uint32_t(lights.size()));
                else if (variable.name == "nClrBuf")
                    put(variable, 0, pool);
                else if (variable.name == "vScrnSize") {
                    // Written as two integers.
                    put(variable, 0, 128);
                    put(variable, 4, 64);
                } else if (variable.name == "vFrustum" && planes != nullptr) {
                    for (uint32_t plane = 0; plane < 6; ++plane)
                        for (uint32_t c = 0; c < 4; ++c)
                            put(variable, plane * 16 + c * 4, std::bit_cast<uint32_t>((*planes)[plane][c]));
                } else if (variable.name == "vFrustum") {
                    // Six outward-facing planes every light is inside of, but the sixth: it keeps
                    // out what lies beyond view depth 10 by more than its radius.
                    for (uint32_t plane = 0; plane < 5; ++plane)
                        put(variable, plane * 16 + 12, std::bit_cast<uint32_t>(-1.0f));
                    put(variable, 5 * 16 + 8, std::bit_cast<uint32_t>(1.0f));
                    put(variable, 5 * 16 + 12, std::bit_cast<uint32_t>(-10.0f));
                } else if (variable.name == "mP2V") {
                    for (uint32_t d = 0; d < 4; ++d)
                        put(variable, d * 20, std::bit_cast<uint32_t>(d == 2 ? -1.0f : 1.0f));
                } else if (variable.name == "mWV") {
                    // The view looks down -z: the lights' world z is their view depth.
                    for (uint32_t d = 0; d < 3; ++d)
                        put(variable, d * 20, std::bit_cast<uint32_t>(d == 2 ? -1.0f : 1.0f));
                } else if (variable.name == "fClstZ") {
                    // Slice s runs from view depth s to s + 1; array elements are 16 bytes apart.
                    for (uint32_t s = 0; s <= kSlices; ++s)
                        put(variable, s * 16, std::bit_cast<uint32_t>(float(s)));
                }
            }
            uint32_t slot = ~0u;
            for (const ProgramResource& resource : image.resources)
                if (resource.type == kInputCBuffer && resource.name == block.name)
                    slot = resource.bindPoint;
            EXPECT_NE(slot, ~0u) << block.name;
            Buffer* buffer = typedBuffer(data.data(), uint32_t(data.size()), kBindConstantBuffer);
            m_context->CSSetConstantBuffers(slot, 1, &buffer);
        }
        std::vector<Light> positions = lights;
        positions.resize(std::max<size_t>(positions.size(), 1));
        Buffer* lightBuffer = typedBuffer(positions.data(), uint32_t(positions.size() * sizeof(Light)), kBindShaderResource);
        View* lightView = view(lightBuffer, kFormatR32G32B32A32Float, uint32_t(positions.size()), false);
        const uint32_t elementBytes = sixteenBit ? 2 : 4;
        const std::vector<uint8_t> untouched(size_t(elements) * elementBytes, 0xEE);
        Buffer* indices = typedBuffer(untouched.data(), elements * elementBytes, kBindUnorderedAccess);
        const uint32_t zero = 0;
        Buffer* counter = typedBuffer(&zero, 4, kBindUnorderedAccess);
        View* outputs[2] = {view(indices, sixteenBit ? kFormatR16Uint : kFormatR32Uint, elements, true),
                            view(counter, kFormatR32Uint, 1, true)};
        m_context->CSSetShader(shader);
        m_context->CSSetShaderResources(0, 1, &lightView);
        m_context->CSSetUnorderedAccessViews(0, 2, outputs, nullptr);
        m_context->Dispatch(kTilesX, kTilesY, kSlices);
        EXPECT_TRUE(GpuTest(m_device).validationErrors().empty());
        const std::vector<uint8_t> read = GpuTest(m_device).subresourceBytes(indices, 0);
        std::vector<uint32_t> words(read.size() / elementBytes);
        for (size_t i = 0; i < words.size(); ++i) {
            words[i] = 0;
            std::memcpy(&words[i], read.data() + i * elementBytes, elementBytes);
        }
        return words;
    }

    // The decal culling dispatch over decals (centre and radius in view space, the distance along
    // the view direction as z; the world lies one unit further along z, and the world-to-view
    // moves it back, turning it to face -z for a camera that looks that way): the cluster list
    // read back, its pool counter starting at the header count.
    std::vector<uint32_t> cullDecals(const std::vector<Light>& decals, uint32_t elements, float forward = 1.0f) {
        const std::span<const uint8_t> bytes = shaderprograms::findProgram("demo_decal_cluster_culling");
        EXPECT_FALSE(bytes.empty());
        Shader* shader = nullptr;
        EXPECT_EQ(m_device->CreateShader(5, bytes.data(), bytes.size(), &shader), kOk);
        own(shader);
        ProgramImage image;
        EXPECT_TRUE(readProgram(bytes.data(), bytes.size(), image));
        for (const ProgramConstantBuffer& block : image.constantBuffers) {
            std::vector<uint8_t> data((block.size + 15) / 16 * 16);
            auto put = [&](const ProgramVariable& variable, uint32_t at, uint32_t word) {
                if (at + 4 <= variable.size)
                    std::memcpy(data.data() + variable.offset + at, &word, 4);
            };
            for (const ProgramVariable& variable : block.variables) {
                if (variable.name == "vScreenSize") {
                    // Written as two integers.
                    put(variable, 0, 128);
                    put(variable, 4, 64);
                } else if (variable.name == "mP2V" || variable.name == "mW2V") {
                    for (uint32_t d = 0; d < 4; ++d)
                        put(variable, d * 20, std::bit_cast<uint32_t>(d == 2 ? forward : 1.0f));
                    // Rows one after another: the move is the last row's z.
                    if (variable.name == "mW2V")
                        put(variable, 56, std::bit_cast<uint32_t>(-forward));
                } else if (variable.name == "nDecalNum") {
                    put(variable, 0, uint32_t(decals.size()));
                } else if (variable.name == "fClusterZ") {
                    // Written one after another, four to a register.
                    for (uint32_t s = 0; s <= kSlices; ++s)
                        put(variable, s * 4, std::bit_cast<uint32_t>(float(s)));
                }
            }
            uint32_t slot = ~0u;
            for (const ProgramResource& resource : image.resources)
                if (resource.type == kInputCBuffer && resource.name == block.name)
                    slot = resource.bindPoint;
            EXPECT_NE(slot, ~0u) << block.name;
            Buffer* buffer = typedBuffer(data.data(), uint32_t(data.size()), kBindConstantBuffer);
            m_context->CSSetConstantBuffers(slot, 1, &buffer);
        }
        // Five float4 a decal as the decal system writes them (centre and radius, then the
        // rotation, the half extents and two axes, which the culling does not read), and the
        // visible decals' values: decal i's is 10 + i.
        std::vector<Light> bounds;
        std::vector<uint32_t> visible;
        for (const Light& decal : decals) {
            visible.push_back(10 + uint32_t(visible.size()));
            bounds.push_back({decal[0], decal[1], decal[2] + 1.0f, decal[3]});
            for (int filler = 0; filler < 4; ++filler)
                bounds.push_back({7.0f, 7.0f, 7.0f, 7.0f});
        }
        bounds.resize(std::max<size_t>(bounds.size(), 5));
        visible.resize(std::max<size_t>(visible.size(), 1));
        Buffer* boundsBuffer = typedBuffer(bounds.data(), uint32_t(bounds.size() * sizeof(Light)), kBindShaderResource);
        Buffer* indexBuffer = typedBuffer(visible.data(), uint32_t(visible.size() * 4), kBindShaderResource);
        View* inputs[2] = {view(boundsBuffer, kFormatR32G32B32A32Float, uint32_t(bounds.size()), false),
                           view(indexBuffer, kFormatR32Uint, uint32_t(visible.size()), false)};
        const std::vector<uint32_t> untouched(elements, 0xEEEEEEEEu);
        Buffer* list = typedBuffer(untouched.data(), elements * 4, kBindUnorderedAccess);
        const uint32_t start = kClusters * 3;
        Buffer* counter = typedBuffer(&start, 4, kBindUnorderedAccess);
        View* outputs[2] = {view(list, kFormatR32Uint, elements, true), view(counter, kFormatR32Uint, 1, true)};
        m_context->CSSetShader(shader);
        m_context->CSSetShaderResources(0, 2, inputs);
        m_context->CSSetUnorderedAccessViews(0, 2, outputs, nullptr);
        // Groups of 4 x 4 tiles by 4 slices, a cluster a thread: the one group across and down
        // holds the two tiles and fourteen threads past them.
        m_context->Dispatch((kTilesX + kDecalGroupTiles - 1) / kDecalGroupTiles,
                            (kTilesY + kDecalGroupTiles - 1) / kDecalGroupTiles, kSlices / kDecalGroupSlices);
        EXPECT_TRUE(GpuTest(m_device).validationErrors().empty());
        const std::vector<uint8_t> read = GpuTest(m_device).subresourceBytes(list, 0);
        std::vector<uint32_t> words(read.size() / 4);
        std::memcpy(words.data(), read.data(), words.size() * 4);
        return words;
    }

    // The lights cluster c lists.
    static std::vector<uint32_t> listOf(const std::vector<uint32_t>& words, uint32_t c) {
        const uint32_t first = words[c * 2], count = words[c * 2 + 1];
        EXPECT_EQ(first, kHeaders + c * kShare) << "cluster " << c << " lists in its own share";
        if (count > kShare || first + count > words.size())
            return {~0u};
        return {words.begin() + first, words.begin() + first + count};
    }
};

TEST_F(ClusterCullingProgramsTest, EachClusterListsTheLightsThatReachItsBoxInTheirOrder) {
    // Light 0 sits inside the right tile's third slice (depth 2 to 3); light 1 stands on the
    // tiles' border near the third and fourth slices' boundary, so it reaches four clusters;
    // light 2 lies beyond the last slice; light 3 inside the right tile's thirteenth slice but
    // outside the frustum's far plane.
    const std::vector<Light> lights = {
        {0.5f, 0.0f, 2.5f, 0.1f}, {0.0f, 0.0f, 2.95f, 0.2f}, {0.0f, 0.0f, 20.0f, 0.5f}, {0.5f, 0.0f, 12.5f, 0.1f}};
    const std::vector<uint32_t> words = cull(lights);
    ASSERT_EQ(words.size(), kElements);
    std::map<uint32_t, std::vector<uint32_t>> expected = {{clusterAt(1, 0, 2), {0, 1}},
                                                          {clusterAt(0, 0, 2), {1}},
                                                          {clusterAt(0, 0, 3), {1}},
                                                          {clusterAt(1, 0, 3), {1}}};
    for (uint32_t c = 0; c < kClusters; ++c)
        EXPECT_EQ(listOf(words, c), expected[c]) << "cluster " << c;
    // The same lights culled again give the same buffer, element for element.
    EXPECT_EQ(cull(lights), words);
}

TEST_F(ClusterCullingProgramsTest, EachOfTheSixFrustumPlanesKeepsOutALightBeyondItByMoreThanItsRadius) {
    // One plane at a time is the far plane at view depth 10.25, the other five hold everything.
    // Light 0 lies well inside; light 1 touches the plane (its centre as far in front of it as its
    // radius), which still counts as inside; light 2 lies beyond it.
    const std::vector<Light> lights = {{0.5f, 0.0f, 2.5f, 0.1f}, {5.0f, 0.0f, 10.5f, 0.25f}, {0.5f, 0.0f, 12.5f, 0.1f}};
    std::map<uint32_t, std::vector<uint32_t>> expected = {{clusterAt(1, 0, 2), {0}}, {clusterAt(1, 0, 10), {1}}};
    for (uint32_t far = 0; far < 6; ++far) {
        SCOPED_TRACE("plane " + std::to_string(far));
        std::array<Light, 6> planes;
        planes.fill(Light{0.0f, 0.0f, 0.0f, -1.0f});
        planes[far] = Light{0.0f, 0.0f, 1.0f, -10.25f};
        const std::vector<uint32_t> words = cull(lights, false, kElements, &planes);
        ASSERT_EQ(words.size(), kElements);
        for (uint32_t c = 0; c < kClusters; ++c)
            EXPECT_EQ(listOf(words, c), expected[c]) << "cluster " << c;
    }
}

TEST_F(ClusterCullingProgramsTest, SixteenBitIndicesTakeFourHeaderElementsWithTheListsFirstElementInTwoHalves) {
    // The engine's index buffer: 16-bit elements, a pool big enough that the lists of the later
    // clusters start past what 16 bits hold. Light 0 sits inside the right tile's third slice, and
    // a light of radius 0 (a cleared entry) lists nowhere.
    const uint32_t share = 14000;
    const uint32_t elements = kClusters * 4 + kClusters * share;
    const std::vector<uint32_t> words = cull({{0.5f, 0.0f, 2.5f, 0.1f}, {0.5f, 0.0f, 2.5f, 0.0f}}, true, elements);
    ASSERT_EQ(words.size(), elements);
    for (uint32_t c = 0; c < kClusters; ++c) {
        const uint32_t first = kClusters * 4 + c * share;
        EXPECT_EQ(words[c * 4], first & 0xFFFF) << "cluster " << c;
        EXPECT_EQ(words[c * 4 + 1], first >> 16) << "cluster " << c;
        EXPECT_EQ(words[c * 4 + 2], c == clusterAt(1, 0, 2) ? 1u : 0u) << "cluster " << c;
        EXPECT_EQ(words[c * 4 + 3], 0u) << "cluster " << c;
    }
    const uint32_t lit = clusterAt(1, 0, 2);
    ASSERT_GT(kClusters * 4 + lit * share, 0xFFFFu) << "the fixture's list starts past 16 bits";
    EXPECT_EQ(words[kClusters * 4 + lit * share], 0u) << "the list names light 0";
}

TEST_F(ClusterCullingProgramsTest, AClusterReachedByMoreLightsThanItsShareKeepsTheFirstAndLeavesItsNeighboursShare) {
    // Six lights inside the right tile's third slice; its share holds four.
    const std::vector<Light> lights(6, Light{0.5f, 0.0f, 2.5f, 0.1f});
    const std::vector<uint32_t> words = cull(lights);
    ASSERT_EQ(words.size(), kElements);
    const uint32_t full = clusterAt(1, 0, 2);
    EXPECT_EQ(listOf(words, full), (std::vector<uint32_t>{0, 1, 2, 3}));
    // The next cluster's share is left as it was.
    for (uint32_t at = kHeaders + (full + 1) * kShare; at < kHeaders + (full + 2) * kShare; ++at)
        EXPECT_EQ(words[at], 0xEEEEEEEEu) << "element " << at;
}

TEST_F(ClusterCullingProgramsTest, ListsKeepTheLightsOrderAcrossManyLightsAndAFullShareKeepsTheFirst) {
    // A hundred lights, most of them cleared (radius 0): the ones that reach the right tile's third
    // slice sit on both sides of every multiple of 32, more of them than its share holds; the left
    // tile's third slice is reached by two late ones only.
    std::vector<Light> lights(100, Light{0.5f, 0.0f, 2.5f, 0.0f});
    for (uint32_t i : {7u, 31u, 32u, 63u, 64u, 95u})
        lights[i][3] = 0.1f;
    for (uint32_t i : {65u, 99u})
        lights[i] = Light{-0.5f, 0.0f, 2.5f, 0.1f};
    const std::vector<uint32_t> words = cull(lights);
    ASSERT_EQ(words.size(), kElements);
    std::map<uint32_t, std::vector<uint32_t>> expected = {{clusterAt(1, 0, 2), {7, 31, 32, 63}},
                                                          {clusterAt(0, 0, 2), {65, 99}}};
    for (uint32_t c = 0; c < kClusters; ++c)
        EXPECT_EQ(listOf(words, c), expected[c]) << "cluster " << c;
}

TEST_F(ClusterCullingProgramsTest, EachClusterListsTheDecalsThatReachItsBoxInOneRunInTheirOrder) {
    // Decal 0 inside the right tile's third slice; decal 1 on the tiles' border near the third
    // and fourth slices' boundary (four clusters); decal 2 beyond the last slice; decal 3 like
    // decal 0. Room for every header and eight listed decals; the lists hold the decals' values,
    // 10 to 13.
    const std::vector<Light> decals = {
        {0.5f, 0.0f, 2.5f, 0.1f}, {0.0f, 0.0f, 2.95f, 0.2f}, {0.0f, 0.0f, 20.0f, 0.5f}, {0.6f, 0.1f, 2.4f, 0.1f}};
    const uint32_t elements = kClusters * 3 + 8;
    const std::map<uint32_t, std::vector<uint32_t>> expected = {{clusterAt(1, 0, 2), {10, 11, 13}},
                                                                {clusterAt(0, 0, 2), {11}},
                                                                {clusterAt(0, 0, 3), {11}},
                                                                {clusterAt(1, 0, 3), {11}}};
    auto lists = [&](const std::vector<uint32_t>& words) {
        std::map<uint32_t, std::vector<uint32_t>> out;
        std::vector<bool> taken(words.size(), false);
        for (uint32_t c = 0; c < kClusters; ++c) {
            const uint32_t first = words[c * 3], count = words[c * 3 + 1];
            EXPECT_EQ(words[c * 3 + 2], 0u);
            if (count == 0)
                continue;
            EXPECT_GE(first, kClusters * 3) << "cluster " << c << " lists behind the headers";
            EXPECT_LE(first + count, words.size()) << "cluster " << c;
            if (first < kClusters * 3 || first + count > words.size())
                continue;
            for (uint32_t at = first; at < first + count; ++at) {
                EXPECT_FALSE(taken[at]) << "cluster " << c << " shares element " << at;
                taken[at] = true;
            }
            out[c] = {words.begin() + first, words.begin() + first + count};
        }
        return out;
    };
    // A camera looking down +z, and one looking down -z as the game's right-handed view does.
    for (const float forward : {1.0f, -1.0f}) {
        SCOPED_TRACE(forward > 0.0f ? "looking down +z" : "looking down -z");
        const std::vector<uint32_t> words = cullDecals(decals, elements, forward);
        ASSERT_EQ(words.size(), elements);
        EXPECT_EQ(lists(words), expected);
        // Culled again, the runs may lie elsewhere but hold the same lists.
        EXPECT_EQ(lists(cullDecals(decals, elements, forward)), expected);
    }
}

} // namespace
