// The Verlet cloth sheet: one step a frame with the remainder, damping and noise clamps, the
// constraint pass (across, diagonal, rest bend, angle limits, child), iterations and collision,
// and sheets without a rest frame.
#include "vxgl/cloth/VerletClothObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cloth/ClothModelBuilder.h"
#include "vxgl/cloth/ClothObjectSet.h"

namespace verlet_cloth_test {

using namespace vxgl;
using clothtest::ClothModelBuilder;
using clothtest::ClothRecordSpec;

// Offsets into the cloth record, handed to the spec's setters. The rest bend and iteration fields
// are written with setByte, the others with setFloat, so a test must pick the setter that matches
// the field.
constexpr uint32_t kGravity = 0x14, kDamping = 0x20, kAcross = 0x24, kChild = 0x28, kDiagonal = 0x2C,
                   kAzimuthLower = 0x30, kAzimuthUpper = 0x34, kAzimuthGain = 0x38, kElevationLower = 0x3C,
                   kElevationUpper = 0x40, kElevationGain = 0x44, kStepRate = 0x4C, kNoiseAmplitude = 0x58,
                   kRestBend = 0x60, kIterations = 0x62;

// Tests fill a record through record() or sheet(), edit its fields, and then call make(). After
// that they either step the cloth with update() or move points by hand and call
// solveVerletConstraints() alone, which leaves integration out of the expected numbers.
class VerletClothTest : public ::testing::Test, protected clothtest::ClothSetScene {
protected:
    // Points on the given rest positions and neighbours; the first `pinned` pinned to palette
    // slot 0 (bone 2); 60 steps a second; nothing else acting unless a test sets it.
    ClothRecordSpec& record(std::vector<Vector4> rest, std::vector<S_CLOTH_NEIGHBOR> neighbours, uint32_t pinned) {
        builder.addVariant({0, 1, 2, 3, 4, 5, 6, 7});
        const int32_t palette = builder.addPalette({{2, 2, 2}});
        ClothRecordSpec& spec = builder.addVerletCloth(1, 0);
        spec.setWord(0x10, uint32_t(palette));
        spec.setFloat(kStepRate, 60.0f);
        spec.rest = std::move(rest);
        spec.neighbours = std::move(neighbours);
        // Value-initialised, so the bone slot stays 0; one bone with weight 1 carries the whole
        // pin. The same pin is repeated for each pinned point.
        S_CLOTH_PIN p{};
        p.normal[2] = 1.0f;
        p.boneCount = 1;
        p.weight[0] = 1.0f;
        spec.pins.assign(pinned, p);
        return spec;
    }
    // A column 0 - 1 - 2 (down, 10 apart) with 3 to the right of 0 and 4 to the right of 1.
    ClothRecordSpec& sheet(uint32_t pinned) {
        // Each neighbour row reads left, right, up, down, then the rest lengths to the right and
        // down. -1 means no link, and its length is 0. Links must agree in both directions: 0
        // names 3 as its right, and 3 names 0 as its left.
        return record({{0, 0, 0, 1}, {0, -10, 0, 1}, {0, -20, 0, 1}, {10, 0, 0, 1}, {10, -10, 0, 1}},
                      {{-1, 3, -1, 1, 10, 10},
                       {-1, 4, 0, 2, 10, 10},
                       {-1, -1, 1, -1, 0, 0},
                       {0, -1, -1, 4, 0, 10},
                       {1, -1, 3, -1, 0, 0}},
                      pinned);
    }
    // Null when the set can't be made or the object is of another class, so tests assert on the
    // result before using it.
    CVerletClothObject* make() {
        return makeSet() != nullptr ? dynamic_cast<CVerletClothObject*>(set->getObject(kClothKindVerletCloth, 0)) : nullptr;
    }
    void remake() { clear(); }
    // The scene is cleared before the count is read, since a live set would still hold heap
    // blocks.
    void TearDown() override {
        clear();
        EXPECT_EQ(heap.getUsedBlockCount(), 0);
    }
};

TEST_F(VerletClothTest, OneStepAFrameAndTheRemainderGrows) {
    sheet(1);
    CVerletClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    cloth->update(1.0f / 60.0f, nullptr); // the reset
    ASSERT_EQ(cloth->getStepCount(), 1u);
    for (int frame = 1; frame <= 3; ++frame) {
        // Each frame brings two steps' worth of time but runs one, so 1/60 s is left over every
        // time: after frame 3 the remainder is 3/60 = 0.05.
        cloth->update(1.0f / 30.0f, nullptr);
        EXPECT_EQ(cloth->getStepCount(), 1u + uint64_t(frame));
        EXPECT_NEAR(cloth->getTimeRemainder(), float(frame) / 60.0f, 1e-5f);
    }
}

TEST_F(VerletClothTest, DampingAndNoiseAreClampedToOne) {
    ClothRecordSpec& spec = sheet(1);
    spec.setFloat(kDamping, 1.5f);
    spec.setFloat(kNoiseAmplitude, 2.0f);
    CVerletClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->getNoiseAmplitude(), 1.0f);
    cloth->update(1.0f / 60.0f, nullptr);
    // A displacement from the previous step is dropped entirely.
    Vector4* previous = cloth->getPreviousPositions();
    const Vector4 start = cloth->getPositions()[2];
    // Placing the previous position 5 behind gives the point a displacement of 5 to carry on. The
    // update before this is needed because the first one resets the cloth.
    previous[2] = Vector4(start[0] - 5.0f, start[1], start[2], 1.0f);
    cloth->update(1.0f / 60.0f, nullptr);
    EXPECT_EQ(cloth->getPositions()[2], start);
}

TEST_F(VerletClothTest, IterationsZeroMovesByVerletOnly) {
    // The same fall runs with and without a constraint pass. Collision belongs to that pass, so
    // with 0 iterations the floor has no effect.
    for (const uint8_t iterations : {0, 1}) {
        ClothRecordSpec& spec = sheet(1);
        spec.setByte(kIterations, iterations);
        // A floor just below the sheet's free end (the plane's local z turned to world y).
        const Matrix4 floor(Vector4(1, 0, 0, 0), Vector4(0, 0, -1, 0), Vector4(0, 1, 0, 0), Vector4(0, -25, 0, 1));
        spec.groups = {builder.addColliderGroup(1, {ClothModelBuilder::shape(kClothShapePlane, 1, floor)})};
        spec.setFloat(kGravity, 1.0f);
        CVerletClothObject* cloth = make();
        ASSERT_NE(cloth, nullptr);
        cloth->update(1.0f / 60.0f, nullptr);
        for (int frame = 0; frame < 30; ++frame)
            cloth->update(1.0f / 60.0f, nullptr);
        const float y = cloth->getPositions()[2][1];
        if (iterations == 0) {
            // The free end starts at -20 and the floor is at -25, so -30 is clearly past it.
            EXPECT_LT(y, -30.0f) << "free fall through the floor";
        } else {
            EXPECT_NEAR(y, -25.0f, 0.5f) << "stopped by the floor";
        }
        remake();
    }
}

TEST_F(VerletClothTest, AcrossCorrectionsMoveFreePointsByTheStiffness) {
    ClothRecordSpec& spec = sheet(1);
    spec.setFloat(kAcross, 0.5f);
    CVerletClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    Vector4* p = cloth->getPositions();
    // Pinned 0 and free 3: 3 alone moves, by half its error (it is 14 away, rest 10).
    p[3] = Vector4(14, 0, 0, 1);
    // Free 1 and free 4: both move, each by half of half the error (18 apart).
    p[4] = Vector4(18, -10, 0, 1);
    cloth->solveVerletConstraints();
    // The error is 14 - 10 = 4, and half of it moves point 3 from 14 to 12.
    EXPECT_NEAR(p[3][0], 12.0f, 1e-5f);
    EXPECT_EQ(p[0], Vector4(0, 0, 0, 1));
    // The error is 18 - 10 = 8, half is 4, shared as 2 each: point 1 goes from 0 to 2 and point 4
    // from 18 to 16.
    EXPECT_NEAR(p[1][0], 2.0f, 1e-5f);
    EXPECT_NEAR(p[4][0], 16.0f, 1e-5f);
}

TEST_F(VerletClothTest, RestBendAndAngleLimits) {
    struct Case {
        const char* name;
        uint8_t restBend;
        float elevationGain;
        float expectedX; // of point 1, pushed out to x = 6 at y = -8
    };
    const Case cases[] = {
        {"neither", 0, 0.0f, 6.0f},
        {"rest bend turns it fully back", 1, 0.0f, 0.0f},
        {"an elevation range of 0 with gain 1 holds it on the rest direction", 0, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ClothRecordSpec& spec = sheet(1);
        spec.setFloat(kChild, 1.0f);
        spec.setByte(kRestBend, c.restBend);
        spec.setFloat(kElevationLower, 0.0f);
        spec.setFloat(kElevationUpper, 0.0f);
        spec.setFloat(kElevationGain, c.elevationGain);
        // Just over pi either way, so the azimuth window covers the full turn and only elevation
        // can limit the link.
        spec.setFloat(kAzimuthLower, -3.2f);
        spec.setFloat(kAzimuthUpper, 3.2f);
        spec.setFloat(kAzimuthGain, c.elevationGain);
        CVerletClothObject* cloth = make();
        ASSERT_NE(cloth, nullptr);
        ASSERT_TRUE(cloth->hasRestFrameInverse());
        Vector4* p = cloth->getPositions();
        // (6, -8) is already 10 from point 0, so the child distance has nothing to correct and any
        // change in x comes from the bend or the angle limit. Point 2 moves along to keep its own
        // link straight down.
        p[1] = Vector4(6, -8, 0, 1);
        p[2] = Vector4(6, -18, 0, 1);
        cloth->solveVerletConstraints();
        EXPECT_NEAR(p[1][0], c.expectedX, 1e-3f) << c.name;
        EXPECT_NEAR(std::sqrt(p[1][0] * p[1][0] + p[1][1] * p[1][1]), 10.0f, 1e-3f) << c.name << ": child distance";
        remake();
    }
}

TEST_F(VerletClothTest, DiagonalsPullTheCellsCorners) {
    ClothRecordSpec& spec = sheet(1);
    spec.setFloat(kDiagonal, 1.0f);
    CVerletClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    Vector4* p = cloth->getPositions();
    // This puts 4 about 28.28 from point 0, twice the rest diagonal of 14.14. Point 0 is pinned,
    // so 4 takes the whole correction, while the other diagonal, 1 to 3, is still at rest.
    p[4] = Vector4(20, -20, 0, 1);
    cloth->solveVerletConstraints();
    // From point 0: 1's right neighbour 4 goes to sqrt(10² + 10²) from it.
    EXPECT_NEAR(std::sqrt(p[4][0] * p[4][0] + p[4][1] * p[4][1]), std::sqrt(200.0f), 1e-3f);
}

TEST_F(VerletClothTest, ASheetWithoutDownLinksRunsWithoutAngleLimits) {
    // Two points side by side with no down link, so there is no direction to build a rest frame
    // from. The elevation gain is still set, to show that the limits are skipped rather than run
    // without a frame.
    ClothRecordSpec& spec = record({{0, 0, 0, 1}, {10, 0, 0, 1}}, {{-1, 1, -1, -1, 10, 0}, {0, -1, -1, -1, 0, 0}}, 1);
    spec.setFloat(kElevationGain, 1.0f);
    spec.setFloat(kGravity, 1.0f);
    spec.setByte(kIterations, 2);
    spec.setFloat(kAcross, 1.0f);
    CVerletClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    EXPECT_FALSE(cloth->hasRestFrameInverse());
    for (int frame = 0; frame < 10; ++frame)
        cloth->update(1.0f / 60.0f, nullptr);
    // A NaN or infinity in any component would show that a missing frame had leaked into the
    // solve.
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(std::isfinite(cloth->getPositions()[1][c]));
    EXPECT_LT(cloth->getPositions()[1][1], 0.0f) << "the free end swings down";
}

TEST_F(VerletClothTest, ResetsEndWithNoMotion) {
    ClothRecordSpec& spec = sheet(1);
    spec.setFloat(kGravity, 1.0f);
    // 0.2 of pre-roll in steps of 0.05 makes four steps, and the frame's own step brings the count
    // to 5.
    spec.setFloat(0x50, 0.2f); // pre-roll time
    spec.setFloat(0x54, 0.05f);
    CVerletClothObject* cloth = make();
    ASSERT_NE(cloth, nullptr);
    cloth->update(1.0f / 60.0f, nullptr);
    EXPECT_EQ(cloth->getStepCount(), 5u) << "four pre-roll steps and the frame's";
    // Verlet velocity is the difference between current and previous positions, so exact equality
    // means that nothing gained under gravity in the pre-roll carries into the next frame.
    for (uint32_t i = 0; i < cloth->pointCount(); ++i)
        EXPECT_EQ(cloth->getPositions()[i], cloth->getPreviousPositions()[i]) << i;
}

} // namespace verlet_cloth_test
