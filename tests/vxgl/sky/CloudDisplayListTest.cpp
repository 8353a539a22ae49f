// The cloud display list: its quad indices, the buffer ring, what a recording takes and skips, its
// draw record for the particle shader with the draw as recorded on the device, and creations that
// fail leaving nothing behind.
#include <cstring>

#include "CloudTestSupport.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/sky/CloudDisplayList.h"
#include "vxgl/sky/CloudParticleObject.h"
#include "vxgl/sky/CloudParticleQuads.h"
#include "vxgl/sky/CloudParticleTexture.h"
#include "vxgl/sky/SkyShaders.h"

namespace {

using cloudtest::CloudDeviceTest;

// The exist range above the extinct range keeps every generated puff fully present.
constexpr vxgl::S_CLOUD_PARTICLE_FIELD kListField = {0.0f, 0.0f, 4100.0f, 4000.0f, 10000.0f, 1.0f, 1.0f, 0.0f};

// A line matches when it starts with the name and the name ends there or is followed by '(' or a
// space. That keeps a longer command sharing the prefix out of the count, so the size of the
// result is the number of commands with exactly this name.
std::vector<std::string> linesNamed(const std::vector<std::string>& lines, const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.rfind(name, 0) == 0 && (line.size() == name.size() || line[name.size()] == '(' ||
                                         line[name.size()] == ' '))
            out.push_back(line);
    return out;
}

// The fixture holds one reference to the shared atlas and one to each list and puff object its
// helpers create. Tests therefore release only what they create directly, as the skip test does
// with its second atlas.
class CloudDisplayListTest : public CloudDeviceTest {
protected:
    void SetUp() override {
        CloudDeviceTest::SetUp();
        m_camera.eye = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        m_camera.viewProjection = Matrix4::identity();
        // Only the first three diagonal entries shrink, so w stays 1 and a coordinate of 4000
        // lands at 0.04 in clip space. Puffs anywhere within the extinct range of 4000 thus stay
        // well inside the side planes.
        for (int i = 0; i < 3; ++i)
            m_camera.viewProjection.at(i, i) = 1e-5f;
        m_atlas = vxgl::CCloudParticleTexture::createWithNewTexContext(m_device, 4, &m_allocator);
        ASSERT_NE(m_atlas, nullptr);
    }
    // Lists and puff objects go first, then the atlas they were recorded with. The base class
    // comes last, because all of these were created on its device and from its allocator.
    void TearDown() override {
        for (vxgl::CResource* held : m_held)
            held->release();
        m_atlas->release();
        CloudDeviceTest::TearDown();
    }
    vxgl::CCloudDisplayList* list(uint32_t capacity, uint32_t buffers) {
        vxgl::CCloudDisplayList* made = vxgl::CCloudDisplayList::create(capacity, buffers, 1, m_device, &m_allocator);
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a pointer. Callers that go on to use the list get null after a
        // failure, and null is never put into m_held.
        EXPECT_NE(made, nullptr);
        if (made != nullptr)
            m_held.push_back(made);
        return made;
    }
    // count puffs, the lowest `visible` of them shown, all over the view.
    vxgl::CCloudParticleObject* puffs(uint32_t count, uint32_t visible, vxgl::CCloudParticleTexture* atlas) {
        vxgl::CCloudParticleObject* object = vxgl::CCloudParticleObject::create(&m_allocator, count, atlas);
        EXPECT_NE(object, nullptr);
        m_held.push_back(object);
        // The order matters: reset sets the size and field, the regeneration then gives the lowest
        // indices their opacity, and the update turns opacity into the alpha that the quad builder
        // tests. A puff whose alpha is still 0 yields no quad.
        object->reset(500.0f, kListField);
        object->setActiveCountAndRegenerate(visible, &kListField);
        // One still step so every visible puff has its alpha.
        object->update(0.0f);
        return object;
    }

    // The list's draw record, drawn on the device as the particle shader draws it.
    vxgl::S_CLOUD_PARTICLE_DRAW drawRecord(vxgl::CCloudDisplayList* quads) {
        vxgl::S_CLOUD_PARTICLE_DRAW record;
        quads->fillDrawRecord(record);
        EXPECT_NE(record.draw, nullptr);
        // The record carries a function pointer and the object to pass to it, so the draw is
        // issued through the record alone. The guard lets a missing function show up as a failed
        // expectation instead of a crash.
        if (record.draw != nullptr)
            record.draw(record.object, m_device);
        return record;
    }

    vxgl::S_CAMERA m_camera{};
    vxgl::CCloudParticleTexture* m_atlas = nullptr;
    // Each entry stands for one reference owned by the fixture, released in the order of creation.
    std::vector<vxgl::CResource*> m_held;
};

TEST_F(CloudDisplayListTest, QuadsAreTwoTrianglesOfFourVerticesEach) {
    vxgl::CCloudDisplayList* quads = list(2, 1);
    const std::vector<uint8_t> bytes = bytesOf(quads->getIndexStream()->getBuffer());
    std::vector<uint16_t> indices(bytes.size() / 2);
    // The stream is read back as raw bytes and copied into 16-bit values, two bytes per index. Two
    // quads of six indices make 12 values from 24 bytes.
    std::memcpy(indices.data(), bytes.data(), indices.size() * 2);
    // Quad n uses the vertices 4n to 4n + 3 in the pattern 0, 2, 1, 1, 2, 3, so the second quad is
    // the first with 4 added. The vector comparison also checks the length, so the buffer may hold
    // no spare indices.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7}));
    // Room for two quads of four vertices at 48 bytes each, 384 bytes in all. A change to the
    // vertex layout has to change this size and the declaration below together.
    EXPECT_EQ(quads->getVertexStream(0)->getSize(), 2u * 4u * 48u);
    EXPECT_TRUE(quads->getVertexStream(0)->isDynamic());
    EXPECT_EQ(quads->getVertexDeclaration()->getElementCount(), 5u);
}

TEST_F(CloudDisplayListTest, FramesRecordIntoTheRingAndDrawTheLastClosedBuffer) {
    vxgl::CCloudDisplayList* quads = list(8, 2);
    vxgl::CCloudParticleObject* object = puffs(6, 3, m_atlas);
    // Four frames go round the ring of two buffers twice, so the write index runs 0, 1, 0, 1. The
    // quad count must be 3 each time, which shows that begin starts from zero instead of adding to
    // the previous frame.
    for (uint32_t frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(quads->begin(&m_camera));
        EXPECT_FALSE(quads->begin(&m_camera)) << "a recording is open";
        EXPECT_EQ(quads->getWriteIndex(), frame % 2);
        quads->record(*object, false);
        quads->end();
        // Closing the recording is what makes its buffer the one to draw, so after end the draw
        // index equals the index just written.
        EXPECT_EQ(quads->getDrawIndex(), frame % 2);
        EXPECT_EQ(quads->getQuadCount(), 3u);
    }
    EXPECT_EQ(quads->getTexture(), m_atlas);
    EXPECT_EQ(quads->getShaderVariant(), 0x1022u);
    EXPECT_EQ(quads->getBindingBlock().totalCount, 1);
    EXPECT_EQ(quads->getBindingBlock().entries[0].firstCode, 3);

    // The buffer holds the quads as the builder writes them, the highest index first.
    vxgl::S_CLOUD_PARTICLE_VERTEX expected[4];
    // Of the six puffs only 0, 1 and 2 are visible, so the highest recorded index is 2 and its
    // quad comes first in the buffer. The expected vertices use the same camera, field and
    // thickness, and nothing updates the object in between, so a byte comparison is possible.
    ASSERT_TRUE(vxgl::buildQuad(object->getParticles()[2], expected, m_camera.viewProjection, m_camera.eye,
                                object->getField(), *m_atlas, object->getThickness(), false));
    const std::vector<uint8_t> bytes = bytesOf(quads->getVertexStream(quads->getDrawIndex())->getBuffer());
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);

    // All sixteen components differ, so a swapped row or component cannot pass unnoticed.
    const Vector4 colours[4] = {Vector4(1.0f, 2.0f, 3.0f, 4.0f), Vector4(5.0f, 6.0f, 7.0f, 8.0f),
                                Vector4(9.0f, 10.0f, 11.0f, 12.0f), Vector4(13.0f, 14.0f, 15.0f, 16.0f)};
    object->setShaderVariant(0x1021, colours);
    ASSERT_TRUE(quads->begin(&m_camera));
    quads->record(*object, false);
    quads->end();

    m_device->resetDisplayList();
    // The cursor is taken after the reset, so the recorded lines start exactly at this draw.
    const uint32_t* from = m_device->getCursor();
    const vxgl::S_CLOUD_PARTICLE_DRAW record = drawRecord(quads);
    EXPECT_EQ(record.particleCount, 3u) << "one particle per quad";
    EXPECT_EQ(record.formatMask, 0x1021u) << "the variant word of the last object recorded";
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(record.colors[i][c], colours[i][c]) << "colour " << i << " component " << c;
    const std::vector<std::string> lines = recordedSince(from);
    EXPECT_EQ(linesNamed(lines, "VERTEX_STREAM").size(), 1u);
    EXPECT_EQ(linesNamed(lines, "VERTEX_DECLARATION").size(), 1u);
    EXPECT_EQ(linesNamed(lines, "INDEX_STREAM").size(), 1u);
    // 0x12 is 18, the three quads times six indices.
    EXPECT_EQ(linesNamed(lines, "DRAW_INDEXED"), (std::vector<std::string>{"DRAW_INDEXED(0x3) 0x0 0x12"}));
    // There is no reset before this second draw, so the declaration set by the first one is still
    // current and must not be recorded again.
    const uint32_t* again = m_device->getCursor();
    drawRecord(quads);
    EXPECT_EQ(linesNamed(recordedSince(again), "VERTEX_DECLARATION").size(), 0u) << "current state is not set again";
}

TEST_F(CloudDisplayListTest, RecordingSkipsObjectsItCannotTake) {
    vxgl::CCloudDisplayList* quads = list(12, 1);
    vxgl::CCloudParticleObject* first = puffs(4, 4, m_atlas);
    vxgl::CCloudParticleObject* second = puffs(3, 3, m_atlas);
    vxgl::CCloudParticleObject* crowd = puffs(10, 10, m_atlas);
    vxgl::CCloudParticleTexture* otherAtlas = vxgl::CCloudParticleTexture::createWithNewTexContext(m_device, 4, &m_allocator);
    // Its two puffs would fit beside the seven recorded before it, since 7 + 2 is below 12. The
    // different atlas is therefore the only reason for the skip tested below.
    vxgl::CCloudParticleObject* stranger = puffs(2, 2, otherAtlas);
    // The test gives up its own reference here although the object is recorded later, so this
    // relies on the object keeping the atlas alive itself.
    otherAtlas->release();

    ASSERT_TRUE(quads->begin(&m_camera));
    quads->record(*first, false);
    quads->record(*second, false);
    EXPECT_EQ(quads->getQuadCount(), 7u) << "a shared atlas appends";
    quads->record(*stranger, false);
    EXPECT_EQ(quads->getQuadCount(), 7u) << "another atlas is skipped";
    // An object is taken whole or not at all: the five free quads are not filled with part of the
    // crowd.
    quads->record(*crowd, false);
    EXPECT_EQ(quads->getQuadCount(), 7u) << "10 live puffs do not fit into 5 quads of room";
    EXPECT_EQ(quads->reserve(6, m_atlas), nullptr);
    // Exactly the remaining room is granted, while one quad more was refused. Reserving does not
    // change the count; only a commit does, and it may be for less than was reserved, so the count
    // goes from 7 to 8.
    vxgl::S_CLOUD_PARTICLE_VERTEX* room = quads->reserve(5, m_atlas);
    ASSERT_NE(room, nullptr);
    quads->commit(1);
    // 8 + 9 would make 17 of 12 quads. The call leaves the count as it was and does not clamp it
    // to the capacity.
    quads->commit(9);
    EXPECT_EQ(quads->getQuadCount(), 8u) << "a commit past the capacity is ignored";
    quads->end();

    // A frame in which every puff is culled draws nothing at all.
    m_camera.eye = Vector4(0.0f, 0.0f, 1e9f, 1.0f);
    ASSERT_TRUE(quads->begin(&m_camera));
    quads->record(*first, false);
    quads->end();
    EXPECT_EQ(quads->getQuadCount(), 0u);
    m_device->resetDisplayList();
    const uint32_t* from = m_device->getCursor();
    // An empty recording still fills in a draw function, which the helper checks, but calling it
    // must leave no command behind.
    EXPECT_EQ(drawRecord(quads).particleCount, 0u);
    EXPECT_TRUE(recordedSince(from).empty());
}

TEST_F(CloudDisplayListTest, CreationRefusesWhatSixteenBitIndicesCannotReachAndFailsCleanly) {
    EXPECT_EQ(vxgl::CCloudDisplayList::create(0, 2, 1, m_device, &m_allocator), nullptr);
    EXPECT_EQ(vxgl::CCloudDisplayList::create(8, 0, 1, m_device, &m_allocator), nullptr);
    // Four vertices per quad and 65536 values of a 16-bit index allow 16384 quads, whose last
    // vertex is 65535. One quad more would need index 65536.
    EXPECT_EQ(vxgl::CCloudDisplayList::create(16385, 1, 1, m_device, &m_allocator), nullptr);
    EXPECT_EQ(vxgl::CCloudDisplayList::create(8, 1, 1, nullptr, &m_allocator), nullptr);
    vxgl::CCloudDisplayList* largest = list(16384, 1);
    ASSERT_NE(largest, nullptr);

    // Both counts are taken after the largest list exists, so it is part of the baseline. The
    // capacity and buffer count of the next call are valid, which leaves the usage as the reason
    // for its failure.
    const int64_t before = platform::gpu::liveObjectsTotal();
    const size_t blocks = m_allocator.liveBlocks();
    EXPECT_EQ(vxgl::CCloudDisplayList::create(8, 2, 7, m_device, &m_allocator), nullptr) << "no such usage";
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), before);
    EXPECT_EQ(m_allocator.liveBlocks(), blocks);
}

} // namespace
