// The cloth sheet: its springs from the rest shape, spring forces, pinned-point skinning, the
// double-buffered output, sub-step counting, the single step, the reset with pre-roll, the speed
// limit, and a sheet at rest staying at rest.
#include "vxgl/cloth/ClothObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cloth/ClothModelBuilder.h"
#include "vxgl/cloth/ClothObjectSet.h"

namespace cloth_object_test {

using namespace vxgl;
using clothtest::ClothModelBuilder;
using clothtest::ClothRecordSpec;

constexpr uint32_t kGravity = 0x24, kHorizontalBend = 0x30, kVerticalBend = 0x34, kShear = 0x38,
                   kStretchLimit = 0x3C, kStepRate = 0x44, kStepMultiplier = 0x48, kPinSprings = 0x4B,
                   kPrerollTime = 0x4C, kPrerollStep = 0x50;

S_CLOTH_PIN pin(std::initializer_list<std::pair<uint8_t, float>> bones, Vector4 normal = Vector4(0, 0, 1, 0)) {
    S_CLOTH_PIN p{};
    for (int c = 0; c < 4; ++c)
        p.normal[c] = normal[c];
    for (const auto& [bone, weight] : bones) {
        p.bone[p.boneCount] = bone;
        p.weight[p.boneCount] = weight;
        ++p.boneCount;
    }
    return p;
}

// A grid of cols x rows points 10 apart (x across, -y down); the first pinnedRows rows are pinned
// to palette slot 0; chains: every column from the top, every row from the left.
void grid(ClothRecordSpec& spec, int32_t cols, int32_t rows, int32_t pinnedRows) {
    spec.rest.clear();
    spec.neighbours.clear();
    spec.pins.clear();
    spec.chains.clear();
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            spec.rest.push_back(Vector4(10.0f * float(c), -10.0f * float(r), 0.0f, 1.0f));
            const int32_t i = r * cols + c;
            spec.neighbours.push_back({c > 0 ? i - 1 : -1, c + 1 < cols ? i + 1 : -1, r > 0 ? i - cols : -1,
                                       r + 1 < rows ? i + cols : -1, c + 1 < cols ? 10.0f : 0.0f,
                                       r + 1 < rows ? 10.0f : 0.0f});
            if (r < pinnedRows)
                spec.pins.push_back(pin({{0, 1.0f}}));
        }
    for (int32_t c = 0; c < cols; ++c)
        spec.chains.push_back(c);
    for (int32_t r = 0; r < rows; ++r)
        spec.chains.push_back(r * cols);
    spec.setWord(0x0C, uint32_t(cols));
    spec.setWord(0x10, uint32_t(rows));
}

class ClothObjectTest : public ::testing::Test, protected clothtest::ClothSetScene {
protected:
    // A record on root bone 1 with a one-entry palette (model bone 2, pose slot 2), 60 sub-steps
    // a second and nothing else acting unless a test sets it.
    ClothRecordSpec& record() {
        builder.addVariant({0, 1, 2, 3, 4, 5, 6, 7});
        const int32_t palette = builder.addPalette({{2, 2, 2}, {3, 3, 3}});
        ClothRecordSpec& spec = builder.addCloth(1, 0);
        spec.setWord(0x20, uint32_t(palette));
        spec.setFloat(kStepRate, 60.0f);
        spec.head[kStepMultiplier] = 1;
        spec.setFloat(kStretchLimit, 10.0f);
        return spec;
    }
    CClothObject* make(bool doubleBuffered = false) {
        return makeSet(doubleBuffered) != nullptr ? dynamic_cast<CClothObject*>(set->getObject(kClothKindCloth, 0)) : nullptr;
    }
    void remake() { clear(); }
    void TearDown() override {
        clear();
        EXPECT_EQ(heap.getUsedBlockCount(), 0);
    }
};

TEST_F(ClothObjectTest, SpringsFromTheRestShape) {
    struct Case {
        const char* name;
        int32_t cols, rows, pinnedRows;
        float horizontal, vertical, shear;
        bool pinSprings;
        uint32_t bend, shears, pins;
    };
    const Case cases[] = {
        // 3 x 3, one pinned row: 2 horizontal bends (the free row middles) and 3 vertical ones
        // (the middle row), 2 cells with a free top-left corner, 3 pinned points pulling down.
        {"all families", 3, 3, 1, 1, 1, 1, true, 5, 2, 3},
        {"every point pinned", 3, 2, 2, 1, 1, 1, false, 0, 0, 0},
        {"no horizontal bend: only vertical pin springs", 3, 3, 1, 0, 1, 0, true, 3, 0, 3},
        {"stiffness of 0 or less disables", 3, 3, 1, -1, 0, -2, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ClothRecordSpec& spec = record();
        grid(spec, c.cols, c.rows, c.pinnedRows);
        spec.setFloat(kHorizontalBend, c.horizontal);
        spec.setFloat(kVerticalBend, c.vertical);
        spec.setFloat(kShear, c.shear);
        spec.setByte(kPinSprings, c.pinSprings ? 1 : 0);
        CClothObject* cloth = make();
        ASSERT_NE(cloth, nullptr) << c.name;
        EXPECT_EQ(cloth->getBendSpringCount(), c.bend) << c.name;
        EXPECT_EQ(cloth->getShearSpringCount(), c.shears) << c.name;
        EXPECT_EQ(cloth->getPinSpringCount(), c.pins) << c.name;
        remake();
    }
}

TEST_F(ClothObjectTest, SpringStiffnessDampingAndDirection) {
    ClothRecordSpec& spec = record();
    grid(spec, 2, 3, 1);
    spec.setFloat(kVerticalBend, 2.0f);
    spec.setFloat(kShear, 1.0f);
    spec.setByte(kPinSprings, 1);
    CClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(cloth->getBendSpringCount(), 2u);
    // A straight rest line of length D: k = K / D.
    const S_CLOTH_BEND_SPRING& bend = cloth->getBendSprings()[0];
    EXPECT_EQ(bend.a, 0);
    EXPECT_EQ(bend.b, 4);
    EXPECT_EQ(bend.mid, 2);
    EXPECT_FLOAT_EQ(bend.k, 9800.0f / 20.0f);
    EXPECT_FLOAT_EQ(bend.c, std::sqrt(2.0f * bend.k));
    // A square cell: weights 1 / sqrt 2, k = K x 0.5 / diagonal.
    ASSERT_EQ(cloth->getShearSpringCount(), 1u);
    const S_CLOTH_SHEAR_SPRING& shear = cloth->getShearSprings()[0];
    EXPECT_EQ(std::vector<int>({shear.p0, shear.p1, shear.p2, shear.p3}), std::vector<int>({2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(shear.a0, 20.0f / (2.0f * std::sqrt(200.0f)));
    EXPECT_FLOAT_EQ(shear.k, 4900.0f * 0.5f / std::sqrt(200.0f));
    // Pinned points 0 and 1 each pull their free lower neighbour; the sides are ordered so that
    // (partner - pin) x (v - u) points along the pinned normal (0, 0, 1).
    ASSERT_EQ(cloth->getPinSpringCount(), 2u);
    for (uint32_t s = 0; s < 2; ++s) {
        const S_CLOTH_PIN_SPRING& p = cloth->getPinSprings()[s];
        EXPECT_EQ(p.partner, p.pin + 2);
        EXPECT_FLOAT_EQ(p.k, 9800.0f / 10.0f);
        EXPECT_FLOAT_EQ(p.c, 2.0f * std::sqrt(p.k));
        const Vector4 pinAt = cloth->getRestPosition(uint32_t(p.pin));
        const Vector4 d = cloth->getRestPosition(uint32_t(p.partner));
        const Vector4 u = cloth->getRestPosition(uint32_t(p.u));
        const Vector4 v = cloth->getRestPosition(uint32_t(p.v));
        const float z = (d[0] - pinAt[0]) * (v[1] - u[1]) - (d[1] - pinAt[1]) * (v[0] - u[0]);
        EXPECT_GT(z, 0.0f) << "spring " << s;
    }
}

TEST_F(ClothObjectTest, PinSpringPartnersAndShearCorners) {
    // Point 0 pinned with only an upper neighbour (2): a spring towards it while 2 is free, none
    // once 2 is pinned too.
    for (const uint32_t pinned : {1u, 3u}) {
        ClothRecordSpec& spec = record();
        spec.rest = {{0, 0, 0, 1}, {10, 0, 0, 1}, {0, 10, 0, 1}};
        spec.neighbours = {{-1, 1, 2, -1, 10, 0}, {0, -1, -1, -1, 0, 0}, {-1, -1, -1, 0, 0, 10}};
        spec.pins.assign(pinned, pin({{0, 1.0f}}));
        spec.setFloat(kVerticalBend, 1.0f);
        spec.setByte(kPinSprings, 1);
        CClothObject* cloth = make();
        ASSERT_NE(cloth, nullptr);
        ASSERT_EQ(cloth->getPinSpringCount(), pinned == 1 ? 1u : 0u) << pinned;
        if (pinned == 1) {
            EXPECT_EQ(cloth->getPinSprings()[0].partner, 2);
        }
        remake();
    }
    // A cell whose lower row continues through points without upper neighbours: the corner is the
    // first point along that row that has one; if the row ends first there is no spring.
    //   0 - 1
    //   |   |      (1's down is 5; 2's right is 3, which has no up; 4 has up 1 ... or not)
    //   2 - 3 - 4
    for (const bool cornerHasUp : {true, false}) {
        ClothRecordSpec& spec = record();
        spec.rest = {{0, 0, 0, 1}, {10, 0, 0, 1}, {0, -10, 0, 1}, {10, -10, 0, 1}, {20, -10, 0, 1}, {10, -12, 0, 1}};
        spec.neighbours = {{-1, 1, -1, 2, 10, 10},
                           {0, -1, -1, 5, 0, 12},
                           {-1, 3, 0, -1, 10, 0},
                           {2, 4, -1, -1, 10, 0},
                           {3, -1, cornerHasUp ? 1 : -1, -1, 0, 0},
                           {-1, -1, 1, -1, 0, 0}};
        spec.setFloat(kShear, 1.0f);
        CClothObject* cloth = make();
        ASSERT_NE(cloth, nullptr);
        ASSERT_EQ(cloth->getShearSpringCount(), cornerHasUp ? 1u : 0u);
        if (cornerHasUp) {
            EXPECT_EQ(cloth->getShearSprings()[0].p3, 4);
        }
        remake();
    }
}

TEST_F(ClothObjectTest, BendForceIsZeroWhenStraightAndGrowsWithTheAngle) {
    ClothRecordSpec& spec = record();
    spec.rest = {{-1, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}};
    spec.neighbours = {{-1, 1, -1, -1, 1, 0}, {0, 2, -1, -1, 1, 0}, {1, -1, -1, -1, 0, 0}};
    spec.setFloat(kHorizontalBend, 1.0f);
    CClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(cloth->getBendSpringCount(), 1u);
    const float k = cloth->getBendSprings()[0].k;
    std::vector<Vector4> forces(3, Vector4(0, 0, 0, 0));
    std::vector<Vector4> normals(3, Vector4(0, 0, 1, 0));
    cloth->applySpringForces(forces.data(), normals.data());
    EXPECT_NEAR(forces[0][0], 0.0f, 1e-3f * k) << "a straight triple pushes nothing";
    // Bent by 90 degrees with unit segments: (2 - sqrt 2) k along the outer points' line.
    cloth->getPositions()[0] = Vector4(0, 1, 0, 1);
    forces.assign(3, Vector4(0, 0, 0, 0));
    cloth->applySpringForces(forces.data(), normals.data());
    const float f = std::sqrt(forces[0][0] * forces[0][0] + forces[0][1] * forces[0][1]);
    EXPECT_NEAR(f, (2.0f - std::sqrt(2.0f)) * k, 1e-3f * k);
    EXPECT_NEAR(forces[0][0] + forces[2][0], 0.0f, 1e-3f) << "equal and opposite";
    EXPECT_EQ(forces[1], Vector4(0, 0, 0, 0)) << "the middle point takes no force";
}

TEST_F(ClothObjectTest, PinnedPointsAreSkinnedThroughThePalette) {
    ClothRecordSpec& spec = record();
    spec.rest = {{1, 0, 0, 1}, {0, 2, 0, 1}, {0, -5, 0, 1}};
    spec.neighbours.assign(3, S_CLOTH_NEIGHBOR{-1, -1, -1, -1, 0, 0});
    spec.pins = {pin({{0, 1.0f}}, Vector4(1, 0, 0, 0.25f)), pin({{0, 0.5f}, {1, 0.5f}})};
    CClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    bones.current[1] = clothtest::translation(0, 100, 0); // the root
    bones.current[2] = clothtest::rotationY(1.5707964f, Vector3(0, 100, 0));
    bones.current[3] = clothtest::translation(10, 100, 0);
    std::vector<Vector4> positions(3), normals(3);
    cloth->skinPinnedPoints(positions.data(), normals.data(), nullptr);
    // Bone 2 turns the point a quarter about y inside the root's space.
    const Vector4 turned = positions[0];
    EXPECT_NEAR(std::fabs(turned[2]), 1.0f, 1e-5f);
    EXPECT_NEAR(turned[0], 0.0f, 1e-5f);
    EXPECT_NEAR(turned[1], 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(normals[0][2]), 1.0f, 1e-5f) << "the normal turns with it";
    EXPECT_EQ(normals[0][3], 0.25f) << "w comes from the pin";
    // Half bone 2, half bone 3: the blend of the two placements.
    EXPECT_NEAR(positions[1][0], 5.0f, 1e-5f);
    EXPECT_NEAR(positions[1][1], 2.0f, 1e-5f);
}

TEST_F(ClothObjectTest, ASingularRootKeepsThePinnedPointsWhereTheyWere) {
    ClothRecordSpec& spec = record();
    spec.rest = {{3, 0, 0, 1}, {0, -5, 0, 1}};
    spec.neighbours.assign(2, S_CLOTH_NEIGHBOR{-1, -1, -1, -1, 0, 0});
    spec.pins = {pin({{0, 1.0f}})};
    CClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    bones.current[1] = clothtest::translation(0, 100, 0);
    bones.current[2] = clothtest::translation(0, 100, 0);
    cloth->update(1.0f / 60.0f, nullptr);
    EXPECT_EQ(cloth->getPositions()[0], Vector4(3, 0, 0, 1));
    bones.current[1] = clothtest::scaled(0, 0, 0, Vector3(0, 100, 0)); // a root with no inverse
    cloth->update(1.0f / 60.0f, nullptr);
    EXPECT_EQ(cloth->getPositions()[0], Vector4(3, 0, 0, 1)) << "not collapsed to the origin";
}

TEST_F(ClothObjectTest, DoubleBufferedOutputHoldsThePreviousStep) {
    for (const bool doubled : {false, true}) {
        ClothRecordSpec& spec = record();
        grid(spec, 1, 2, 0);
        spec.setFloat(kGravity, 1.0f);
        CClothObject* cloth = make(doubled);
        ASSERT_NE(cloth, nullptr);
        cloth->update(1.0f / 60.0f, nullptr);
        cloth->update(1.0f / 60.0f, nullptr);
        const Vector4 previous = cloth->getPositions()[1];
        cloth->update(1.0f / 60.0f, nullptr);
        EXPECT_LT(cloth->getPositions()[1][1], previous[1]) << "falling";
        if (doubled) {
            EXPECT_NE(cloth->getOutputPositions(), cloth->getPositions());
            EXPECT_EQ(cloth->getOutputPositions()[1], previous);
        } else {
            EXPECT_EQ(cloth->getOutputPositions(), cloth->getPositions());
        }
        remake();
    }
}

TEST_F(ClothObjectTest, SubStepsPerFrameAndTheRemainder) {
    struct Case {
        std::vector<float> frames;
        std::vector<uint64_t> substeps;
        float remainder;
    };
    const Case cases[] = {
        {{1.0f / 60.0f, 1.0f / 60.0f}, {1, 1}, 0.0f},
        {{1.0f / 30.0f}, {2}, 0.0f},
        {{0.005f, 0.005f}, {0, 1}, 0.01f - 1.0f / 60.0f},
    };
    for (const Case& c : cases) {
        ClothRecordSpec& spec = record();
        grid(spec, 1, 2, 0);
        CClothObject* cloth = make();
        ASSERT_NE(cloth, nullptr);
        cloth->update(1.0f / 60.0f, nullptr); // the first frame resets
        ASSERT_EQ(cloth->getSubstepCount(), 1u);
        std::vector<uint64_t> perFrame;
        for (const float dt : c.frames) {
            const uint64_t before = cloth->getSubstepCount();
            cloth->update(dt, nullptr);
            perFrame.push_back(cloth->getSubstepCount() - before);
        }
        EXPECT_EQ(perFrame, c.substeps);
        EXPECT_NEAR(cloth->getTimeRemainder(), c.remainder, 1e-6f);
        remake();
    }
}

TEST_F(ClothObjectTest, ResetsPrerollAndLeaveEveryVelocityZero) {
    struct Case {
        float time, step;
        uint64_t substeps; // the reset's, final step included
    };
    const Case cases[] = {
        {0.0f, 0.1f, 1},   // no pre-roll: only the frame's step
        {0.1f, 0.05f, 3},  // steps above 2 / rate pre-roll one at a time
        {0.5f, 0.0f, 1},   // a step of 0 would never end: no pre-roll
        {0.5f, -0.1f, 1},
    };
    for (const Case& c : cases) {
        ClothRecordSpec& spec = record();
        grid(spec, 2, 3, 1);
        spec.setFloat(kGravity, 1.0f);
        spec.setFloat(kPrerollTime, c.time);
        spec.setFloat(kPrerollStep, c.step);
        CClothObject* cloth = make();
        ASSERT_NE(cloth, nullptr);
        cloth->update(1.0f / 60.0f, nullptr);
        EXPECT_EQ(cloth->getSubstepCount(), c.substeps) << c.time << " / " << c.step;
        EXPECT_TRUE(cloth->isReadyToStep());
        for (uint32_t i = 0; i < cloth->pointCount(); ++i)
            EXPECT_EQ(cloth->getVelocities()[i], Vector4(0, 0, 0, 0)) << i;
        remake();
    }
}

TEST_F(ClothObjectTest, SingleStepsApplyNoSprings) {
    // A bent triple with a stiff bend spring: sub-steps straighten it, single steps do not.
    for (const int32_t mode : {2, 1}) {
        ClothRecordSpec& spec = record();
        spec.rest = {{-10, 0, 0, 1}, {0, 0, 0, 1}, {10, 0, 0, 1}};
        spec.neighbours = {{-1, 1, -1, -1, 10, 0}, {0, 2, -1, -1, 10, 0}, {1, -1, -1, -1, 0, 0}};
        spec.setFloat(kHorizontalBend, 1.0f);
        CClothObject* cloth = make();
        ASSERT_NE(cloth, nullptr);
        cloth->update(1.0f / 60.0f, nullptr);
        cloth->setSimulationSwitch(mode);
        cloth->getPositions()[0] = Vector4(-7, 7, 0, 1);
        cloth->update(1.0f / 60.0f, nullptr);
        const float moved = std::fabs(cloth->getPositions()[0][0] + 7.0f) + std::fabs(cloth->getPositions()[0][1] - 7.0f);
        if (mode == 1) {
            EXPECT_EQ(moved, 0.0f);
        } else {
            EXPECT_GT(moved, 0.01f);
        }
        remake();
    }
}

TEST_F(ClothObjectTest, SpeedLimitAboveOneOnly) {
    struct Case {
        float limit; // per second, as stored
        float expected;
    };
    const Case cases[] = {{300.0f, 300.0f}, {0.9f, 600.0f}};
    for (const Case& c : cases) {
        ClothRecordSpec& spec = record();
        spec.rest = {{0, 0, 0, 1}};
        spec.neighbours = {{-1, -1, -1, -1, 0, 0}};
        CClothObject* cloth = make();
        ASSERT_NE(cloth, nullptr);
        cloth->update(1.0f / 60.0f, nullptr);
        cloth->setStepDistanceLimitEnabled(true);
        cloth->setMaxStepDistance(c.limit / 1000.0f);
        cloth->getVelocities()[0] = Vector4(600, 0, 0, 0);
        cloth->update(1.0f / 60.0f, nullptr);
        EXPECT_NEAR(cloth->getVelocities()[0][0], c.expected, 1e-2f) << c.limit;
        remake();
    }
}

// Shear springs are left out: their diagonal estimate sums two full-length terms, so they carry a
// tension even at rest.
TEST_F(ClothObjectTest, ASheetAtRestStaysAtRest) {
    ClothRecordSpec& spec = record();
    grid(spec, 4, 4, 1);
    spec.setFloat(kHorizontalBend, 1.0f);
    spec.setFloat(kVerticalBend, 1.0f);
    spec.setByte(kPinSprings, 1);
    spec.setFloat(kStretchLimit, 1.1f);
    CClothObject* cloth = make(true);
    ASSERT_NE(cloth, nullptr);
    bones.current[2] = Matrix4::identity();
    for (int frame = 0; frame < 30; ++frame)
        cloth->update(1.0f / 60.0f, nullptr);
    for (uint32_t i = 0; i < cloth->pointCount(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(cloth->getOutputPositions()[i][c], cloth->getRestPosition(i)[c], 1e-3f) << i;
}

TEST_F(ClothObjectTest, ChainsHoldAFallingSheetAtItsRestLengths) {
    // A sheet lying flat (rows along z) swings down from its pinned edge.
    ClothRecordSpec& spec = record();
    grid(spec, 3, 4, 1);
    for (Vector4& r : spec.rest)
        r = Vector4(r[0], 0.0f, -r[1], 1.0f);
    spec.setFloat(kGravity, 1.0f);
    spec.setFloat(kStretchLimit, 1.01f);
    CClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    bones.current[2] = Matrix4::identity();
    for (int frame = 0; frame < 20; ++frame)
        cloth->update(1.0f / 60.0f, nullptr);
    const Vector4* p = cloth->getPositions();
    EXPECT_LT(p[11][1], -10.0f) << "the free edge fell";
    for (uint32_t i = 0; i < cloth->pointCount(); ++i) {
        const S_CLOTH_NEIGHBOR& n = cloth->getNeighbor(i);
        for (const int32_t j : {n.down, n.right}) {
            if (j < 0)
                continue;
            const float dx = p[j][0] - p[i][0], dy = p[j][1] - p[i][1], dz = p[j][2] - p[i][2];
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 10.0f, 0.15f) << i << " to " << j;
        }
        EXPECT_EQ(p[i][3], 1.0f);
    }
    EXPECT_EQ(p[0], Vector4(0, 0, 0, 1)) << "the pinned row stays with its bone";
}

TEST_F(ClothObjectTest, RecordsWithMorePointsThanSixteenBitsAreRefused) {
    ClothRecordSpec& spec = record();
    spec.rest.assign(kClothSheetMaxPoints + 1, Vector4(0, 0, 0, 1));
    spec.neighbours.assign(kClothSheetMaxPoints + 1, S_CLOTH_NEIGHBOR{-1, -1, -1, -1, 0, 0});
    model = builder.build();
    const char* reason = nullptr;
    EXPECT_FALSE(checkClothRecord(model, kClothKindCloth, clothRecord(model, kClothKindCloth, 0), &reason));
    EXPECT_STREQ(reason, "more points than a sheet can index");
}

} // namespace cloth_object_test
