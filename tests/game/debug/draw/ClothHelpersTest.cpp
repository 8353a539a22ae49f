// The cloth debug helpers over a built cloth set: the fixed overrides reach the first sheet and the
// first Verlet cloth only and close the skirt's rows into rings, and the collider switch takes the
// kind-1 groups off and back on every object but the second-generation cloth.
#include "debug/draw/ClothHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cloth/ClothModelBuilder.h"
#include "vxgl/cloth/ClothObject.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/VerletClothObject.h"

namespace {

using namespace vxgl;
using clothtest::ClothModelBuilder;
using clothtest::ClothRecordSpec;

// The skirt's records and the ring checks share these sizes, so the expected row ends follow when
// they change.
constexpr int32_t kColumns = 10, kRows = 6;

// A skirt of 6 rows of 10 points on a circle of radius 50 (rows 10 apart), the first row pinned.
void skirt(ClothRecordSpec& spec, int32_t palette) {
    // Ten steps make the full circle, so the last column stops one step short of the first. The
    // gap between them is a chord of about 30.9, not zero.
    constexpr float kStep = 2.0f * 3.14159265f / float(kColumns);
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c) {
            const int32_t i = r * kColumns + c;
            spec.rest.push_back(Vector4(50.0f * std::cos(kStep * float(c)), -10.0f * float(r),
                                        50.0f * std::sin(kStep * float(c)), 1.0f));
            // Links run left, right, up, down, with -1 where the sheet ends. The first and last
            // columns are therefore not linked here, and the ring has to come from the override
            // under test.
            spec.neighbours.push_back({c > 0 ? i - 1 : -1, c + 1 < kColumns ? i + 1 : -1, r > 0 ? i - kColumns : -1,
                                       r + 1 < kRows ? i + kColumns : -1, 10.0f, 10.0f});
            if (r == 0) {
                S_CLOTH_PIN pin{};
                pin.normal[2] = 1.0f;
                pin.boneCount = 1;
                pin.weight[0] = 1.0f;
                spec.pins.push_back(pin);
            }
        }
    spec.setWord(0x0C, uint32_t(kColumns));
    spec.setWord(0x10, uint32_t(kRows));
    spec.setWord(0x20, uint32_t(palette));
    // This has to differ from the override's 3.0. The second sheet keeps 0.5, and that is how the
    // test sees that it was passed over.
    spec.setFloat(0x24, 0.5f);  // gravity
    spec.setFloat(0x28, 0.25f); // air drag, not overridden
    spec.setFloat(0x44, 60.0f); // step rate
    spec.head[0x48] = 1;
}

class ClothHelpersTest : public ::testing::Test, protected clothtest::ClothSetScene {
protected:
    // Collider groups and the palette come first because the cloth records refer to them by the
    // values returned here, and makeSet comes last, once every record is in place. A fatal failure
    // in here keeps the test body from running, so the tests can use the pointers unchecked.
    void SetUp() override {
        kindOne = builder.addColliderGroup(1, {ClothModelBuilder::shape(kClothShapeEllipsoid, 2)});
        kindTwo = builder.addColliderGroup(2, {ClothModelBuilder::shape(kClothShapeCapsule, 3)});
        builder.addVariant({0, 1, 2, 3, 4, 5, 6, 7});
        const int32_t palette = builder.addPalette({{2, 2, 2}});
        // Only the first sheet lists both kinds of group and the second lists none, which lets the
        // switch test tell a wrong kind from a wrong object.
        skirt(builder.addCloth(1, 0, {kindOne, kindTwo}), palette);
        skirt(builder.addCloth(1, 0), palette);
        ClothRecordSpec& verlet = builder.addVerletCloth(1, 0, {kindOne});
        verlet.setWord(0x10, uint32_t(palette));
        // Two points 10 apart, one below the other, linked down and back up, are enough for the
        // parameter checks.
        verlet.rest = {{0, 0, 0, 1}, {0, -10, 0, 1}};
        verlet.neighbours = {{-1, -1, -1, 1, 0, 10}, {-1, -1, 0, -1, 0, 0}};
        verlet.setFloat(0x14 + 4 * 1, 0.75f); // air drag, not overridden
        builder.addCloth2(1, 2, {kindOne});
        ASSERT_NE(makeSet(), nullptr);
        // The casts also check the type: an object of another class gives null and stops at the
        // assertions below.
        first = dynamic_cast<CClothObject*>(set->getObject(kClothKindCloth, 0));
        second = dynamic_cast<CClothObject*>(set->getObject(kClothKindCloth, 1));
        verletCloth = dynamic_cast<CVerletClothObject*>(set->getObject(kClothKindVerletCloth, 0));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(verletCloth, nullptr);
        ASSERT_NE(set->getObject(kClothKindCloth2, 0), nullptr);
    }

    uint32_t kindOne = 0, kindTwo = 0;
    CClothObject* first = nullptr;
    CClothObject* second = nullptr;
    CVerletClothObject* verletCloth = nullptr;
};

TEST_F(ClothHelpersTest, OverridesTuneTheFirstSheetAndVerletClothAndCloseTheRows) {
    overrideClothParameters(set);
    const ClothSheetSettings& s = first->getSettings();
    const float expected[] = {3.0f, 1.0f, 1.0f, 2.0f, 10.0f, 1.0f, 2.0f, 1.0f, 0.5f};
    const float actual[] = {s.gravityScale, s.horizontalBend, s.verticalBend,   s.shear,         s.stretchLimit,
                            s.slideFactor,  s.noiseAmplitude, s.noiseFrequency, s.loopRelaxation};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(actual[i], expected[i]) << i;
    // The record's own values must survive, which shows that the override changes single fields
    // rather than replacing the whole block.
    EXPECT_EQ(s.airDrag, 0.25f);
    EXPECT_EQ(s.stepRate, 60.0f);
    EXPECT_EQ(second->getSettings().gravityScale, 0.5f) << "only the first sheet";

    for (uint32_t r = 0; r < kRows; ++r) {
        // For row 1 these are points 10 and 19.
        const uint32_t start = kColumns * r, end = kColumns * (r + 1) - 1;
        EXPECT_EQ(first->getNeighbor(start).left, int32_t(end)) << r;
        EXPECT_EQ(first->getNeighbor(end).right, int32_t(start)) << r;
        const Vector4& a = first->getPositions()[start];
        const Vector4& b = first->getPositions()[end];
        const float distance = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                         (a[2] - b[2]) * (a[2] - b[2]));
        // Without this bound, two coinciding points would let the rest length check pass with zero
        // on both sides.
        EXPECT_GT(distance, 1.0f);
        // The record gave every link a rest length of 10, so a match with the chord of about 30.9
        // means that joining measured the positions.
        EXPECT_FLOAT_EQ(first->getNeighbor(end).restRight, distance) << r;
        EXPECT_EQ(first->getNeighbor(start + 1).left, int32_t(start)) << "inner links stay";
    }

    const VerletClothParams& v = verletCloth->getParams();
    EXPECT_EQ(v.gravityScale, 1.0f);
    EXPECT_EQ(v.diagonalStiffness, 2.0f);
    EXPECT_EQ(v.azimuthLower, 1.0f);
    EXPECT_EQ(v.elevationGain, 2.0f);
    EXPECT_EQ(v.slideFactor, 1.0f);
    EXPECT_EQ(v.airDrag, 0.75f);

    overrideClothParameters(static_cast<ClothObjectSet*>(nullptr));
}

TEST_F(ClothHelpersTest, JoiningRowsPastTheSheetWritesNothing) {
    // Seven rows of 10 would need 70 points where the sheet has 60. The size is checked before any
    // link is written, so the six rows that do fit are not joined either.
    EXPECT_FALSE(joinRowEnds(first, kColumns, kRows + 1));
    EXPECT_FALSE(joinRowEnds(first, 0, 1));
    EXPECT_FALSE(joinRowEnds(nullptr, kColumns, 1));
    EXPECT_EQ(first->getNeighbor(0).left, -1);
    // The row length comes from the caller, not from the sheet: a length of 5 links point 0 to
    // point 4, in the middle of a real row.
    EXPECT_TRUE(joinRowEnds(first, 5, 1));
    EXPECT_EQ(first->getNeighbor(0).left, 4);
}

TEST_F(ClothHelpersTest, TheColliderSwitchSkipsTheSecondGenerationCloth) {
    CClothBaseObject* cloth2 = set->getObject(kClothKindCloth2, 0);
    // The count is taken before switching because the test asks only that it stays the same,
    // whatever it is.
    const uint32_t cloth2Count = cloth2->getColliderCount();
    ASSERT_EQ(first->getColliderCount(), 1u) << "the kind-1 group at construction";
    ASSERT_EQ(verletCloth->getColliderCount(), 1u);

    enableClothObjects(set, &bones, false);
    EXPECT_EQ(first->getColliderCount(), 0u);
    EXPECT_EQ(verletCloth->getColliderCount(), 0u);
    EXPECT_EQ(cloth2->getColliderCount(), cloth2Count);

    enableClothObjects(set, &bones, true);
    // The first sheet also lists a kind-2 group, so switching on every listed group would give 2
    // here.
    EXPECT_EQ(first->getColliderCount(), 1u) << "kind 1 only, not the kind-2 group";
    EXPECT_EQ(verletCloth->getColliderCount(), 1u);
    EXPECT_EQ(second->getColliderCount(), 0u) << "an object without groups gets none";

    // A null set is accepted and does nothing, as with the overrides.
    enableClothObjects(static_cast<ClothObjectSet*>(nullptr), &bones, true);
}

} // namespace
