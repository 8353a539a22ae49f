// The star field on a graphics device: the stars land in the vertex buffer as the file holds them,
// every refused file (tags, short header or vertices, a count whose bytes overflow 32 bits, a
// failed buffer) leaves nothing behind, the phase wraps once per step and the texture is held.
#include "../dx11/TestDevice.h"
#include "../dx11/Dx11TestSupport.h"

#include "StarFileWriter.h"
#include "TextureFileWriter.h"

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/sky/StarField.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fixture that opens a device on a counting allocator. The blocks the device holds are noted once
// it is open, so a test can tell whether a refused star field left something of its own behind.
class StarFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dx11test::openTestDevice(&m_allocator, &m_device, &m_baseline));
        m_deviceBlocks = m_allocator.liveBlocks();
    }
    void TearDown() override {
        // Released objects can wait in the device's queue; it is emptied first so that their
        // memory is back before the device closes and the counts are compared.
        m_device->processReleaseQueue();
        m_device->release();
        dx11test::expectDeviceClosed(m_allocator, m_baseline);
    }
    // The stream ends with this call, so the field must have read everything by the time create
    // returns. The caller owns the one reference of the result; a null texture is accepted.
    vxgl::CStarField* read(const std::vector<uint8_t>& bytes, vxgl::CDX11TexContext* texture = nullptr) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return vxgl::CStarField::create(&stream, texture, m_device, &m_allocator);
    }

    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    int64_t m_baseline = 0;
    // What the device itself holds of the allocator.
    size_t m_deviceBlocks = 0;
};

TEST_F(StarFieldTest, ReadsTheStarsIntoTheVertexBufferWithTheirDeclaration) {
    starfile::StarFileDesc desc;
    desc.stars = starfile::makeSky(3, 7);
    desc.stars[1].size = 2.5f;
    const std::vector<uint8_t> bytes = starfile::writeStarFile(desc);
    // A 16-byte header and 20 bytes per star, 76 bytes for three stars.
    ASSERT_EQ(bytes.size(), 16u + 3 * 20u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "_DVS1000");

    vxgl::CStarField* stars = read(bytes);
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getStarCount(), 3u);
    EXPECT_EQ(stars->getIntensity(), 1.0f);
    EXPECT_EQ(stars->getPhaseScale(), 1.0f);
    EXPECT_EQ(stars->getPhase(), 0.0f);
    EXPECT_EQ(stars->getPhaseSpeed(), 0.5f);
    ASSERT_NE(stars->getVertexStream(), nullptr);
    EXPECT_EQ(stars->getVertexStream()->getSize(), 60u);
    void* mapped = nullptr;
    // The mapped pointer is valid just until unlock, so the comparison is made in between.
    stars->getVertexStream()->lock(&mapped, vxgl::GPU_LOCK_READ);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::memcmp(mapped, bytes.data() + 16, 60), 0) << "the vertices as the file holds them";
    stars->getVertexStream()->unlock();

    ASSERT_NE(stars->getDeclaration(), nullptr);
    // The offsets 0, 12 and 16 split the 20-byte vertex into 12 bytes of position, 4 of size and 4
    // of colour.
    const vxgl::S_VERTEX_ELEMENT expected[3] = {{0, 0, 2, 0, 0, 0}, {0, 12, 0, 0, 4, 0}, {0, 16, 13, 0, 10, 0}};
    // Asking for equal elements returns the same declaration with a reference of its own, which is
    // given back below.
    vxgl::CDX11VertexDeclaration* same = m_device->getVertexDeclaration(expected, 3);
    EXPECT_EQ(same, stars->getDeclaration()) << "position, point size and colour";
    same->release();
    EXPECT_EQ(stars->release(), 0u);
}

TEST_F(StarFieldTest, RefusedFilesLeaveNothing) {
    // Each broken description starts as a copy of this good one with a single field changed, so a
    // refusal can have just that cause.
    starfile::StarFileDesc good;
    good.stars = starfile::makeSky(4, 1);
    const std::vector<uint8_t> whole = starfile::writeStarFile(good);

    starfile::StarFileDesc wrongMagic = good;
    wrongMagic.magic = 0x5356445Eu;
    starfile::StarFileDesc wrongVersion = good;
    wrongVersion.version = 0x30303032u; // "2000"
    starfile::StarFileDesc huge = good;
    huge.countOverride = 0x0CCCCCCD; // x 20 is 2^32 + 4: a 4-byte buffer if the product wrapped
    starfile::StarFileDesc empty;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"wrong magic", starfile::writeStarFile(wrongMagic)},
        {"wrong version", starfile::writeStarFile(wrongVersion)},
        {"short header", std::vector<uint8_t>(whole.begin(), whole.begin() + 15)},
        {"one byte short of the vertices", std::vector<uint8_t>(whole.begin(), whole.end() - 1)},
        {"count beyond 32-bit bytes", starfile::writeStarFile(huge)},
        {"no stars", starfile::writeStarFile(empty)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.bytes), nullptr) << c.what;
        // Without this a released object still in the queue would count as a live block and look
        // like a leak.
        m_device->processReleaseQueue();
        EXPECT_EQ(m_allocator.liveBlocks(), m_deviceBlocks) << c.what;
    }

    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(whole.data(), 0, whole.size());
    // One null argument at a time: stream, device, allocator. The texture is null in all three
    // calls, which is no reason for refusal.
    EXPECT_EQ(vxgl::CStarField::create(nullptr, nullptr, m_device, &m_allocator), nullptr);
    EXPECT_EQ(vxgl::CStarField::create(&stream, nullptr, nullptr, &m_allocator), nullptr);
    EXPECT_EQ(vxgl::CStarField::create(&stream, nullptr, m_device, nullptr), nullptr);

    // Each failure is armed for one call and used up by the read that follows: first the vertex
    // buffer, then the object's memory. The block count at the end covers the null arguments as
    // well.
    platform::gpu::GpuTest(m_device->getGpuDevice()).failNext(platform::gpu::Call::CreateBuffer);
    EXPECT_EQ(read(whole), nullptr) << "the vertex buffer is refused";
    m_allocator.refuseNext(1);
    EXPECT_EQ(read(whole), nullptr) << "no memory for the object";
    m_device->processReleaseQueue();
    EXPECT_EQ(m_allocator.liveBlocks(), m_deviceBlocks);
}

TEST_F(StarFieldTest, ThePhaseWrapsOncePerStepAndTheTextureIsHeld) {
    texfile::File file;
    file.textures.push_back(texfile::makeRgbaTexture(std::vector<uint8_t>(4 * 4 * 4, 0xFF), 4, 4, false));
    const std::vector<uint8_t> textureBytes = texfile::writeTextureFile(file);
    vxgl::CByteArrayInputStream textureStream;
    textureStream.setBuffer(textureBytes.data(), 0, textureBytes.size());
    vxgl::CDX11TexContext* texture = m_device->createTextureFromFile(&textureStream);
    ASSERT_NE(texture, nullptr);
    const int32_t held = texture->getRefCount();

    starfile::StarFileDesc desc;
    desc.stars = starfile::makeSky(2, 3);
    vxgl::CStarField* stars = read(starfile::writeStarFile(desc), texture);
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(texture->getRefCount(), held + 1);

    // The speed is 0.5, so the steps add 0.5, 0.25, 0.25, 1.5 and 0.5. The third reaches exactly 1
    // and becomes 0, which shows that 1 itself already wraps; the fourth gives 1.5 and wraps to
    // 0.5.
    const struct {
        float dt;
        float phase;
    } steps[] = {{1.0f, 0.5f}, {0.5f, 0.75f}, {0.5f, 0.0f}, {3.0f, 0.5f}, {1.0f, 0.0f}};
    for (const auto& step : steps) {
        stars->animate(step.dt);
        EXPECT_FLOAT_EQ(stars->getPhase(), step.phase) << "after a step of " << step.dt;
    }
    // A step of several turns wraps only once: the phase stays above 1 until the next step.
    stars->setPhase(0.0f);
    // 5 * 0.5 = 2.5, less a single turn, leaves 1.5.
    stars->animate(5.0f);
    EXPECT_FLOAT_EQ(stars->getPhase(), 1.5f);

    // The extra reference shows that the texture is let go by the last release and not by the
    // first.
    stars->addRef();
    EXPECT_EQ(stars->release(), 1u);
    EXPECT_EQ(stars->release(), 0u);
    EXPECT_EQ(texture->getRefCount(), held) << "the texture reference goes with the field";
    texture->release();
}

} // namespace
