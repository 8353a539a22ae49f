// The capsule sweep against a height field: resting on flat ground and pushed down, moved along the
// ground, a contact exactly at the end of the step, a grazing approach that needs too many advances,
// terrain beyond the cells around the start, a slope's normal, and a step of no length.
#include "vxgl/collision/HeightFieldSweep.h"

#include "CollisionTestSupport.h"
#include "HeightFieldImageWriter.h"

#include <limits>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;

class CollisionHeightFieldSweep : public ::testing::Test {
protected:
    void TearDown() override {
        for (CHeightField* f : m_fields)
            f->release();
        EXPECT_EQ(m_heap.blocks, 0);
    }

    template <class F> CHeightField* field(uint16_t cells, float cellSize, F height) {
        nerithcollision::HeightFieldGrid grid;
        grid.cellsX = cells;
        grid.cellsZ = cells;
        grid.cellSize = cellSize;
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
                grid.heights.push_back(height(x, z));
        const std::vector<uint8_t> image = nerithcollision::buildHeightFieldImage(grid);
        CHeightField* f = CHeightField::createFromImage(image.data(), image.size(), &m_heap);
        EXPECT_NE(f, nullptr);
        if (f != nullptr)
            m_fields.push_back(f);
        return f;
    }

    CountingHeap m_heap;
    std::vector<CHeightField*> m_fields;
};

// Upright capsule whose bottom is at y = bottom.
S_COLL_CAPSULE standing(float x, float bottom, float z) {
    S_COLL_CAPSULE c;
    initCylinder(c, CollVector(x, bottom + 1.0f, z, 1.0f), CollVector(0, 1, 0, 0), 0.5f, 0.5f);
    return c;
}

TEST_F(CollisionHeightFieldSweep, FlatGround) {
    CHeightField* flat = field(8, 1.0f, [](int, int) { return 0.0f; });
    ASSERT_NE(flat, nullptr);
    float t = -1.0f;
    CollVector n(9, 9, 9, 9);

    // Resting on the ground and pushed down: contact at once, the ground's normal.
    ASSERT_TRUE(sweepCapsuleHeightField(*flat, t, n, standing(4.3f, 0.0f, 4.6f), CollVector(0, -1, 0, 0)));
    EXPECT_EQ(t, 0.0f);
    expectNear(n, CollVector(0, 1, 0, 0));

    // Falling from 0.5 above by 2: touches half a unit in, a quarter of the step.
    ASSERT_TRUE(sweepCapsuleHeightField(*flat, t, n, standing(4.3f, 0.5f, 4.6f), CollVector(0, -2, 0, 0)));
    EXPECT_NEAR(t, 0.25f, 1e-3f);
    expectNear(n, CollVector(0, 1, 0, 0), 1e-4f);

    // Moving along the ground: no triangle faces against the motion.
    n = CollVector(9, 9, 9, 9);
    EXPECT_FALSE(sweepCapsuleHeightField(*flat, t, n, standing(4.3f, 0.0f, 4.6f), CollVector(1, 0, 0, 0)));
    EXPECT_EQ(t, 1.0f);
    EXPECT_TRUE(equals(n, CollVector(9, 9, 9, 9)));

    // Exactly reaching the ground at the end of the step is not a contact.
    EXPECT_FALSE(sweepCapsuleHeightField(*flat, t, n, standing(4.3f, 1.0f, 4.6f), CollVector(0, -1, 0, 0)));
    EXPECT_EQ(t, 1.0f);

    // No motion: nothing to meet, and no division by the zero length.
    EXPECT_FALSE(sweepCapsuleHeightField(*flat, t, n, standing(4.3f, 0.0f, 4.6f), CollVector(0, 0, 0, 0)));
    EXPECT_EQ(t, 1.0f);

    // Damaged input meets nothing either.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(sweepCapsuleHeightField(*flat, t, n, standing(nan, 0.0f, 4.6f), CollVector(0, -1, 0, 0)));
    EXPECT_FALSE(sweepCapsuleHeightField(*flat, t, n, standing(4.3f, 0.0f, 4.6f), CollVector(0, nan, 0, 0)));
    EXPECT_EQ(t, 1.0f);
}

TEST_F(CollisionHeightFieldSweep, GrazingApproachAndFarTerrain) {
    CHeightField* flat = field(16, 1.0f, [](int, int) { return 0.0f; });
    ASSERT_NE(flat, nullptr);
    float t;
    CollVector n;
    // Down by a twentieth of the step while moving far sideways: slower than the least approach speed.
    EXPECT_FALSE(sweepCapsuleHeightField(*flat, t, n, standing(8.5f, 0.2f, 8.5f), CollVector(10, -0.3f, 0, 0)));
    EXPECT_EQ(t, 1.0f);

    // A wall of terrain five cells away is never reached, however long the step.
    CHeightField* wall = field(16, 1.0f, [](int x, int) { return x >= 13 ? 10.0f : 0.0f; });
    ASSERT_NE(wall, nullptr);
    EXPECT_FALSE(sweepCapsuleHeightField(*wall, t, n, standing(8.5f, 1.0f, 8.5f), CollVector(8, 0, 0, 0)));
    // The same wall one cell away is hit.
    EXPECT_TRUE(sweepCapsuleHeightField(*wall, t, n, standing(11.5f, 1.0f, 8.5f), CollVector(3, 0, 0, 0)));
    EXPECT_LT(n.x(), -0.5f);
}

TEST_F(CollisionHeightFieldSweep, SlopeNormal) {
    // Rising by 0.5 per cell along x.
    CHeightField* slope = field(8, 1.0f, [](int x, int) { return 0.5f * float(x); });
    ASSERT_NE(slope, nullptr);
    float t;
    CollVector n;
    ASSERT_TRUE(sweepCapsuleHeightField(*slope, t, n, standing(4.5f, 3.5f, 4.5f), CollVector(0, -3, 0, 0)));
    expectNear(n, normalize3(CollVector(-0.5f, 1, 0, 0)), 1e-3f);
    EXPECT_GT(t, 0.0f);
    EXPECT_LT(t, 1.0f);
}

} // namespace
