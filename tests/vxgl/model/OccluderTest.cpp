// Occluders: the file reader and its refusals, the slot pool and its groups, the per-view volumes
// (unchanged views, disabled and hidden quads, back faces, quads wider than the screen) and the box
// test against them.
#include "vxgl/model/Occluder.h"

#include <gtest/gtest.h>

#include <vector>

#include "OccluderFileWriter.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace occludertest {

using vxgl::COccluder;
using vxgl::CollVector;

class OccluderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_memory.resize(1u << 20);
        m_heap.init(m_memory.data(), m_memory.size(), 4, 4, 16);
        m_occluder = COccluder::create(COccluder::kFieldCapacity, &m_heap);
        ASSERT_NE(m_occluder, nullptr);
        m_camera.setLookAt(Vector4(0, 0, 10, 1), Vector3(0, 0, 0), Vector3(0, 1, 0), 0.0f, 1.0f, 1.0f, 1000.0f,
                           16.0f / 9.0f, 0.0f);
    }
    void TearDown() override {
        m_occluder->release();
        EXPECT_EQ(m_heap.getUsedBlockCount(), 0);
    }
    int32_t load(const modelfile::OccluderFile& file) {
        const std::vector<uint8_t> bytes = modelfile::writeOccluderFile(file);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return m_occluder->load(stream);
    }
    uint32_t add(const modelfile::OccluderQuad& quad) {
        CollVector corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = CollVector(quad[i][0], quad[i][1], quad[i][2], quad[i][3]);
        return m_occluder->addQuad(corners);
    }
    void look(const Vector4& eye) {
        m_camera.setLookAt(eye, Vector3(0, 0, 0), Vector3(0, 1, 0), 0.0f, 1.0f, 1.0f, 1000.0f, 16.0f / 9.0f, 0.0f);
        m_occluder->updateView(m_camera.getBlock());
    }
    bool occluded(float x, float y, float z, float half = 0.5f) const {
        vxgl::S_COLL_OBB box{CollVector(x, y, z, 1), CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0),
                             CollVector(0, 0, 1, 0), CollVector(half, half, half, 0)};
        return m_occluder->isBoxOccluded(box);
    }

    std::vector<uint8_t> m_memory;
    vxgl::CMemoryAllocator m_heap;
    COccluder* m_occluder = nullptr;
    vxgl::CCamera m_camera;
};

TEST_F(OccluderTest, LoadedQuadsFormOneGroupHeadedByTheLastSlot) {
    modelfile::OccluderFile file;
    for (int i = 0; i < 3; ++i) {
        file.quads.push_back(modelfile::makeWallQuad(-1, 1, -1, 1, -float(i)));
        file.quads.back()[0][3] = 7.0f;
    }
    EXPECT_EQ(load(file), 2);
    EXPECT_EQ(m_occluder->getUsedCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_occluder->getSlot(i).group, 2);
        EXPECT_EQ(m_occluder->getSlot(i).fromFile, 1);
        EXPECT_EQ(m_occluder->getSlot(i).corners[0].w(), 1.0f);
        EXPECT_EQ(m_occluder->getSlot(i).corners[0].z(), -float(i));
    }
    // Only a quad added alone is found or updated by index.
    EXPECT_EQ(m_occluder->findQuad(2), nullptr);
    EXPECT_FALSE(m_occluder->updateQuad(2, m_occluder->getSlot(2).corners));
    EXPECT_FALSE(m_occluder->removeGroup(0));
    EXPECT_FALSE(m_occluder->removeGroup(COccluder::kFieldCapacity));
    EXPECT_TRUE(m_occluder->removeGroup(2));
    EXPECT_EQ(m_occluder->getUsedCount(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_occluder->getSlot(i).group, -1);
    EXPECT_FALSE(m_occluder->removeGroup(2));
    // The freed slots serve again, and a second load stacks on what is there.
    EXPECT_EQ(add(modelfile::makeWallQuad(0, 1, 0, 1, 0)), 0u);
    EXPECT_EQ(load(file), 3);
    EXPECT_EQ(m_occluder->getUsedCount(), 4);
    EXPECT_EQ(m_occluder->getSlot(0).group, 0);
}

TEST_F(OccluderTest, BrokenFilesAreRefusedWithNothingTaken) {
    const modelfile::OccluderQuad quad = modelfile::makeWallQuad(-1, 1, -1, 1, 0);
    struct Case {
        const char* what;
        modelfile::OccluderFile file;
    };
    std::vector<Case> cases(8);
    cases[0] = {"count 0 with a size of one header", {}};
    cases[1] = {"wrong magic", {{quad}, 0x5F564F51u}};
    cases[2] = {"wrong version", {{quad}, 0x564F515Fu, 0x30303230u}};
    cases[3] = {"size not count * 64 + 16", {{quad}, 0x564F515Fu, 0x30303130u, 16 + 64 + 4}};
    // 2^26 quads make a size of 2^32 + 16, which a 32-bit product would take for 16.
    cases[4] = {"count wrapping a 32-bit size", {{}, 0x564F515Fu, 0x30303130u, 16, 0x04000000}};
    cases[5] = {"more quads than free slots", {{}, 0x564F515Fu, 0x30303130u, 16 + 1025 * 64, 1025}};
    cases[6] = {"record cut short", {{quad, quad, quad}, 0x564F515Fu, 0x30303130u, -1, -1, 10}};
    cases[7] = {"header cut short", {{}, 0x564F515Fu, 0x30303130u, -1, -1, 4}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(c.file), -1);
        EXPECT_EQ(m_occluder->getUsedCount(), 0);
    }
    // The cut-short load gave its slots back: every slot can still be taken, starting from 0.
    for (uint32_t i = 0; i < uint32_t(COccluder::kFieldCapacity); ++i)
        ASSERT_NE(add(quad), COccluder::kNoSlot);
    EXPECT_EQ(add(quad), COccluder::kNoSlot);
    EXPECT_EQ(m_occluder->getSlot(0).group, 0);
    EXPECT_EQ(COccluder::create(0, &m_heap), nullptr);
}

TEST_F(OccluderTest, CapacityIsCheckedAgainstWhatIsAlreadyUsed) {
    COccluder* small = COccluder::create(3, &m_heap);
    ASSERT_NE(small, nullptr);
    CollVector corners[4] = {};
    small->addQuad(corners);
    modelfile::OccluderFile file;
    file.quads.assign(3, modelfile::makeWallQuad(-1, 1, -1, 1, 0));
    const std::vector<uint8_t> bytes = modelfile::writeOccluderFile(file);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    EXPECT_EQ(small->load(stream), -1);
    EXPECT_EQ(small->getUsedCount(), 1);
    small->clear();
    stream.setBuffer(bytes.data(), 0, bytes.size());
    EXPECT_EQ(small->load(stream), 2);
    small->release();
}

TEST_F(OccluderTest, ChangesInvalidateTheVolumesAndUnchangedViewsDoNothing) {
    const uint32_t wall = add(modelfile::makeWallQuad(-2, 2, -2, 2, 0));
    EXPECT_FALSE(occluded(0, 0, -5)) << "no view built yet";
    look(Vector4(0, 0, 10, 1));
    EXPECT_TRUE(m_occluder->isValid());
    EXPECT_EQ(m_occluder->getRebuildCount(), 1u);
    look(Vector4(0, 0, 10, 1));
    EXPECT_EQ(m_occluder->getRebuildCount(), 1u);

    CollVector corners[4];
    std::copy(m_occluder->getSlot(int32_t(wall)).corners, m_occluder->getSlot(int32_t(wall)).corners + 4, corners);
    EXPECT_TRUE(m_occluder->updateQuad(wall, corners));
    EXPECT_TRUE(m_occluder->isValid()) << "same corners";
    corners[0].x() = -3.0f;
    EXPECT_TRUE(m_occluder->updateQuad(wall, corners));
    EXPECT_FALSE(m_occluder->isValid());
    EXPECT_FALSE(occluded(0, 0, -5)) << "a stale view occludes nothing";
    look(Vector4(0, 0, 10, 1));
    EXPECT_EQ(m_occluder->getRebuildCount(), 2u);

    // Disabling drops the quad from the view; enabling it again when already enabled changes nothing.
    EXPECT_TRUE(m_occluder->setGroupEnabled(wall, true));
    EXPECT_TRUE(m_occluder->isValid());
    EXPECT_TRUE(m_occluder->setGroupEnabled(wall, false));
    EXPECT_FALSE(m_occluder->isValid());
    look(Vector4(0, 0, 10, 1));
    EXPECT_EQ(m_occluder->getVolumeCount(), 0);
    EXPECT_FALSE(occluded(0, 0, -5));
    EXPECT_FALSE(m_occluder->setGroupEnabled(wall + 1, true));
}

TEST_F(OccluderTest, BoxesBehindAWallAreHiddenFromEitherSide) {
    add(modelfile::makeWallQuad(-2, 2, -2, 2, 0));
    struct Case {
        float eyeZ, x, y, z;
        bool hidden;
    };
    const Case cases[] = {
        {10, 0, 0, -5, true},     // straight behind
        {10, 1, 1, -1, true},     // behind, near a corner, inside the widening volume
        {10, 0, 0, 5, false},     // in front of the wall
        {10, 0, 0, -0.3f, false}, // reaches through the wall
        {10, 6, 0, -5, false},    // behind, beside the wall's shadow
        {10, 0, 4, -5, false},    // behind, above it
        {-10, 0, 0, 5, true},     // seen from the back: behind is now +z
        {-10, 0, 0, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "eye z " << c.eyeZ << " box " << c.x << ", " << c.y << ", " << c.z);
        look(Vector4(0, 0, c.eyeZ, 1));
        ASSERT_EQ(m_occluder->getVolumeCount(), 1);
        EXPECT_EQ(occluded(c.x, c.y, c.z), c.hidden);
    }
    // The volume's own plane faces away from the eye either way.
    look(Vector4(0, 0, -10, 1));
    EXPECT_GT(m_occluder->getVolume(0).quadPlane.c, 0.0f);
    look(Vector4(0, 0, 10, 1));
    EXPECT_LT(m_occluder->getVolume(0).quadPlane.c, 0.0f);
}

TEST_F(OccluderTest, QuadsBehindNearerQuadsAndOutOfViewAreDropped) {
    add(modelfile::makeWallQuad(-1, 1, -1, 1, -4));  // hidden by the wall in front
    add(modelfile::makeWallQuad(-3, 3, -3, 3, 0));
    add(modelfile::makeWallQuad(2, 5, -1, 1, -4));   // sticks out beside it
    add(modelfile::makeWallQuad(-1, 1, -1, 1, 20));  // behind the eye
    look(Vector4(0, 0, 10, 1));
    ASSERT_EQ(m_occluder->getVolumeCount(), 2);
    EXPECT_EQ(m_occluder->getVolume(0).source, &m_occluder->getSlot(1));
    EXPECT_EQ(m_occluder->getVolume(1).source, &m_occluder->getSlot(2));
    EXPECT_LE(m_occluder->getVolume(0).nearestDepth, m_occluder->getVolume(1).nearestDepth);
    // A box nearer than the nearest wall stops the search at once.
    EXPECT_FALSE(occluded(4, 0, 5));
    EXPECT_TRUE(occluded(4.2f, 0, -8, 0.2f));
}

TEST_F(OccluderTest, AQuadWiderThanTheScreenKeepsOnlyItsTopAndBottom) {
    const vxgl::S_COLL_PLANE none{0.0f, 0.0f, 0.0f, 3.4028235e38f};
    const auto isNull = [&](const vxgl::S_COLL_PLANE& p) {
        return p.a == none.a && p.b == none.b && p.c == none.c && p.d == none.d;
    };
    // Corners listed from another starting corner, so the side planes must be turned to the screen.
    modelfile::OccluderQuad wide = modelfile::makeWallQuad(-1000, 1000, -1, 1, 0);
    std::rotate(wide.begin(), wide.begin() + 1, wide.end());
    add(wide);
    look(Vector4(0, 0, 10, 1));
    ASSERT_EQ(m_occluder->getVolumeCount(), 1);
    const vxgl::S_OCCLUDER_VOLUME& volume = m_occluder->getVolume(0);
    EXPECT_TRUE(isNull(volume.sidePlanes[0]));
    EXPECT_TRUE(isNull(volume.sidePlanes[1]));
    EXPECT_FALSE(isNull(volume.sidePlanes[2]));
    EXPECT_FALSE(isNull(volume.sidePlanes[3]));
    EXPECT_TRUE(occluded(0, 0, -5));
    EXPECT_TRUE(occluded(30, 0, -200, 1.0f));
    EXPECT_FALSE(occluded(0, 3, -5));
    EXPECT_FALSE(occluded(0, -3, -5));
}

} // namespace occludertest
