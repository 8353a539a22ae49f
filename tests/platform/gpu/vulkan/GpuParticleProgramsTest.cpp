// The GPU particle programs run on the Vulkan executor: the initialise pass lays a new particle
// buffer out as attribute arrays, word k of particle i at byte 4 x (k x capacity + i).
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"

#include <gtest/gtest.h>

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

class GpuParticleProgramsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!executorAvailable(Executor::Vulkan, &why))
            GTEST_SKIP() << "no Vulkan device here: " << why;
        ASSERT_EQ(CreateDevice(&m_device, Executor::Vulkan), kOk);
        m_device->GetImmediateContext(&m_context);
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
    void TearDown() override {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->Release();
        if (m_context != nullptr)
            m_context->Release();
        if (m_device != nullptr)
            m_device->Release();
    }
    template <class T> T* own(T* object) {
        if (object != nullptr)
            m_objects.push_back(object);
        return object;
    }
    // One dispatch of a program over the particle buffer, its constants filled by name.
    void dispatch(const char* name, const ConstantWords& values) {
        const std::span<const uint8_t> bytes = shaderprograms::findProgram(name);
        ASSERT_FALSE(bytes.empty()) << name;
        Shader* shader = nullptr;
        ASSERT_EQ(m_device->CreateShader(5, bytes.data(), bytes.size(), &shader), kOk) << name;
        own(shader);
        ProgramImage image;
        ASSERT_TRUE(readProgram(bytes.data(), bytes.size(), image)) << name;
        for (const ProgramConstantBuffer& block : image.constantBuffers) {
            std::vector<uint8_t> data((block.size + 15) / 16 * 16);
            for (const ProgramVariable& variable : block.variables) {
                const auto value = values.find(variable.name);
                if (value != values.end())
                    std::memcpy(data.data() + variable.offset, value->second.data(),
                                std::min<size_t>(value->second.size() * 4, variable.size));
            }
            uint32_t slot = ~0u;
            for (const ProgramResource& resource : image.resources)
                if (resource.type == kInputCBuffer && resource.name == block.name)
                    slot = resource.bindPoint;
            ASSERT_NE(slot, ~0u) << name << ": block " << block.name;
            BufferDesc desc;
            desc.ByteWidth = uint32_t(data.size());
            desc.BindFlags = kBindConstantBuffer;
            SubresourceData initial;
            initial.pSysMem = data.data();
            Buffer* buffer = nullptr;
            ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
            own(buffer);
            m_context->CSSetConstantBuffers(slot, 1, &buffer);
        }
        m_context->CSSetShader(shader);
        m_context->CSSetUnorderedAccessViews(0, 1, &m_view, nullptr);
        m_context->Dispatch(1, 1, 1);
    }
    std::vector<uint32_t> words() {
        const std::vector<uint8_t> bytes = GpuTest(m_device).subresourceBytes(m_particles, 0);
        std::vector<uint32_t> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }

    Device* m_device = nullptr;
    DeviceContext* m_context = nullptr;
    Buffer* m_particles = nullptr;
    View* m_view = nullptr;
    std::vector<Object*> m_objects;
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

} // namespace
