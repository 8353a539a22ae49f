// The GPU particle programs run on the Vulkan executor: the initialise pass lays a new particle
// buffer out as attribute arrays, word k of particle i at byte 4 x (k x capacity + i); the three
// update passes move, push and retire particles frame by frame under a known force.
#include "VulkanExecutorFixture.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform::gpu;

// Capacity, record size and the words the passes keep behind the records (draw arguments, then
// the live counter).
constexpr uint32_t kCapacity = 5;
constexpr uint32_t kRecordBytes = 64;
constexpr uint32_t kCounterOffset = kCapacity * kRecordBytes + 16;
constexpr uint32_t kBufferBytes = kCapacity * kRecordBytes + 20;
constexpr uint32_t kUntouched = 0xDEADBEEFu;
constexpr uint32_t kRawViewFormat = 39;

using ConstantWords = std::map<std::string, std::vector<uint32_t>>;

class GpuParticleProgramsTest : public vulkantest::VulkanExecutorFixture {
protected:
    void SetUp() override {
        VulkanExecutorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::vector<uint32_t> initial(kBufferBytes / 4, kUntouched);
        BufferDesc desc;
        desc.ByteWidth = kBufferBytes;
        desc.BindFlags = kBindUnorderedAccess | kBindShaderResource;
        desc.MiscFlags = kMiscBufferAllowRawViews;
        SubresourceData data;
        data.pSysMem = initial.data();
        ASSERT_EQ(m_device->CreateBuffer(&desc, &data, &m_particles), kOk);
        own(m_particles);
        ViewDesc view;
        view.Format = kRawViewFormat;
        view.Dimension = kViewBuffer;
        view.NumElements = kBufferBytes / 4;
        ASSERT_EQ(m_device->CreateUnorderedAccessView(m_particles, &view, &m_view), kOk);
        own(m_view);
    }
    // One dispatch of a program over the particle buffer, its constants filled by name.
    void dispatch(const char* name, const ConstantWords& values) {
        const std::span<const uint8_t> bytes = shaderprograms::findProgram(name);
        ASSERT_FALSE(bytes.empty()) << name;
        Shader* shader = nullptr;
        ASSERT_EQ(m_device->CreateShader(5, bytes.data(), bytes.size(), &shader), kOk) << name;
        own(shader);
        bindBlocks(5, name, bytes, values);
        if (HasFatalFailure())
            return;
        m_context->CSSetShader(shader);
        m_context->CSSetUnorderedAccessViews(0, 1, &m_view, nullptr);
        m_context->Dispatch(1, 1, 1);
    }
    // A structured buffer of `count` elements of `stride` bytes, all `element`, and its view (an
    // unordered-access view when `unordered`).
    std::pair<Buffer*, View*> structured(const void* element, uint32_t stride, uint32_t count, bool unordered) {
        std::vector<uint8_t> bytes(size_t(stride) * count);
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(bytes.data() + size_t(i) * stride, element, stride);
        BufferDesc desc;
        desc.ByteWidth = uint32_t(bytes.size());
        desc.BindFlags = unordered ? kBindUnorderedAccess : kBindShaderResource;
        desc.MiscFlags = kMiscBufferStructured;
        desc.StructureByteStride = stride;
        SubresourceData data;
        data.pSysMem = bytes.data();
        Buffer* buffer = nullptr;
        EXPECT_EQ(m_device->CreateBuffer(&desc, &data, &buffer), kOk);
        own(buffer);
        ViewDesc view;
        view.Dimension = kViewBuffer;
        view.NumElements = count;
        View* out = nullptr;
        if (unordered)
            EXPECT_EQ(m_device->CreateUnorderedAccessView(buffer, &view, &out), kOk);
        else
            EXPECT_EQ(m_device->CreateShaderResourceView(buffer, &view, &out), kOk);
        return {buffer, own(out)};
    }
    std::vector<uint32_t> words() {
        const std::vector<uint8_t> bytes = GpuTest(m_device).subresourceBytes(m_particles, 0);
        std::vector<uint32_t> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }

    Buffer* m_particles = nullptr;
    View* m_view = nullptr;
};

TEST_F(GpuParticleProgramsTest, TheInitialisePassWritesEachRecordWordAsOneArray) {
    const std::vector<uint32_t> prototype = {100, 101, 102, 103, 104, 105, 106, 107};
    dispatch("gpu_particle_initialise",
             {{"nMaxParticleNum", {kCapacity}}, {"nCounterOffset", {kCounterOffset}}, {"prototype", prototype}});
    const std::vector<uint32_t> w = words();
    ASSERT_EQ(w.size(), kBufferBytes / 4);
    for (uint32_t i = 0; i < kCapacity; ++i)
        for (uint32_t k = 0; k < kRecordBytes / 4; ++k) {
            // The prototype words, then position, age, velocity and life at 0.
            const uint32_t expected = k < 8 ? prototype[k] : 0u;
            EXPECT_EQ(w[k * kCapacity + i], expected) << "particle " << i << " word " << k;
        }
    for (uint32_t at = kCapacity * kRecordBytes; at < kCounterOffset; at += 4)
        EXPECT_EQ(w[at / 4], kUntouched) << "the draw arguments are not the initialise pass's";
    EXPECT_EQ(w[kCounterOffset / 4], 0u) << "the live counter is cleared";
    EXPECT_TRUE(GpuTest(m_device).validationErrors().empty());
}

TEST_F(GpuParticleProgramsTest, UnderAConstantForceALiveParticleMovesByTheStepsOfItsFramesAndADeadOneStops) {
    // Noise tables that make the field one constant force g: every lattice vector is g and every
    // value 1, so the noise's blend of its corners is g at full strength everywhere.
    const float g[4] = {0.0f, -2.0f, 1.0f, 0.0f};
    const float one = 1.0f;
    std::vector<int32_t> permutation(256);
    for (int32_t i = 0; i < 256; ++i)
        permutation[i] = i;
    BufferDesc desc;
    desc.ByteWidth = 256 * 4;
    desc.BindFlags = kBindShaderResource;
    desc.MiscFlags = kMiscBufferStructured;
    desc.StructureByteStride = 4;
    SubresourceData data;
    data.pSysMem = permutation.data();
    Buffer* permutationBuffer = nullptr;
    ASSERT_EQ(m_device->CreateBuffer(&desc, &data, &permutationBuffer), kOk);
    own(permutationBuffer);
    ViewDesc permutationView;
    permutationView.Dimension = kViewBuffer;
    permutationView.NumElements = 256;
    View* tables[3] = {};
    ASSERT_EQ(m_device->CreateShaderResourceView(permutationBuffer, &permutationView, &tables[0]), kOk);
    own(tables[0]);
    tables[1] = structured(&one, 4, 256, false).second;
    tables[2] = structured(g, 16, 256, false).second;
    const uint32_t zero = 0;
    auto [counter, counterView] = structured(&zero, 4, 1, true);
    m_context->CSSetShaderResources(125, 3, tables);
    m_context->CSSetUnorderedAccessViews(1, 1, &counterView, nullptr);

    // Particle 0 lives 10 s from (1, 2, 3) at (0.5, 0, 0); particle 1 lives 0.25 s from the
    // origin at (1, 0, 0); the other records are free.
    std::vector<uint32_t> w(kBufferBytes / 4, 0);
    auto put = [&](uint32_t i, uint32_t k, float value) { std::memcpy(&w[k * kCapacity + i], &value, 4); };
    const float start[2][8] = {{1, 2, 3, 0, 0.5f, 0, 0, 10}, {0, 0, 0, 0, 1, 0, 0, 0.25f}};
    for (uint32_t i = 0; i < 2; ++i)
        for (uint32_t k = 0; k < 8; ++k)
            put(i, 8 + k, start[i][k]);
    m_context->UpdateSubresource(m_particles, 0, nullptr, w.data(), 0, 0);

    // Ten frames of 0.1 s, each running the three updates in their order: move, feel the force,
    // retire.
    constexpr int kFrames = 10;
    constexpr float kStep = 0.1f;
    const ConstantWords values = {{"nMaxParticleNum", {kCapacity}},
                                  {"dt", {std::bit_cast<uint32_t>(kStep)}},
                                  {"vViewZ", {0, 0, 0, std::bit_cast<uint32_t>(100.0f)}},
                                  {"fFadeParam", {0}}};
    for (int frame = 0; frame < kFrames; ++frame)
        for (const char* pass : {"gpu_particle_update1_kind0", "gpu_particle_update2_kind0", "gpu_particle_update3_kind0"})
            dispatch(pass, values);

    const std::vector<uint32_t> after = words();
    ASSERT_EQ(after.size(), kBufferBytes / 4);
    auto word = [&](uint32_t i, uint32_t k) { return std::bit_cast<float>(after[k * kCapacity + i]); };
    // Frame k moves by v_k dt with v_k = v_0 + k g dt: p = p_0 + N dt v_0 + g dt^2 N (N - 1) / 2.
    const float moved[3] = {1.5f, 2.0f - 0.9f, 3.0f + 0.45f};
    const float velocity[3] = {0.5f, -2.0f, 1.0f};
    for (uint32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(word(0, 8 + c), moved[c], 1e-4f) << "position " << c;
        EXPECT_NEAR(word(0, 12 + c), velocity[c], 1e-4f) << "velocity " << c;
    }
    EXPECT_NEAR(word(0, 11), 1.0f, 1e-5f) << "age";
    EXPECT_EQ(word(0, 15), 10.0f) << "life";
    // Particle 1 moved three frames (its age reached its life in the third), felt the force in
    // the first two, then was retired where it stood: velocity, age and life 0.
    const float stopped[3] = {0.3f, -0.06f, 0.03f};
    for (uint32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(word(1, 8 + c), stopped[c], 1e-5f) << "position " << c;
        EXPECT_EQ(word(1, 12 + c), 0.0f) << "velocity " << c;
    }
    EXPECT_EQ(word(1, 11), 0.0f);
    EXPECT_EQ(word(1, 15), 0.0f);
    for (uint32_t i = 2; i < kCapacity; ++i)
        EXPECT_EQ(word(i, 8), 0.0f) << "a free record stays where it is, particle " << i;
    // The force pass counts each live particle once a frame: 10 for particle 0, 2 for particle 1.
    const std::vector<uint8_t> count = GpuTest(m_device).subresourceBytes(counter, 0);
    ASSERT_EQ(count.size(), 4u);
    EXPECT_EQ(count[0] | count[1] << 8 | count[2] << 16 | count[3] << 24, 12);
    EXPECT_TRUE(GpuTest(m_device).validationErrors().empty());
}

} // namespace
