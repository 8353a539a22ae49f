// The particle hair chain: its parameters from the record, one sub-step a frame, the one-sided
// distance moves, the 25-degree windows, the anchored tip, collision and the refusals of short
// chains.
#include "vxgl/cloth/VerletPonytailObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "cloth/ClothModelBuilder.h"
#include "vxgl/cloth/ClothObjectSet.h"

namespace verlet_ponytail_test {

using namespace vxgl;
using clothtest::ClothModelBuilder;
using clothtest::ClothRecordSpec;

class VerletPonytailTest : public ::testing::Test {
protected:
    // A chain of `joints` segments 10 long hanging straight down from root bone 1 (bones 2, 3, ...),
    // made directly from the record (model data never makes one).
    CVerletPonytailObject* make(uint32_t joints, float offset24 = 0.0f,
                                const std::function<void(ClothRecordSpec&)>& edit = nullptr) {
        builder.addVariant({0, 1, 2, 3, 4, 5, 6, 7});
        const float h = std::sqrt(0.5f);
        builder.setNodeBind(2, Quaternion(0.0f, 0.0f, -h, h), Vector4(0, 0, 0, 1));
        for (uint32_t b = 3; b < 2 + joints; ++b)
            builder.setNodeBind(b, Quaternion(0, 0, 0, 1), Vector4(10, 0, 0, 1));
        std::vector<int32_t> bones;
        for (uint32_t i = 0; i < joints; ++i)
            bones.push_back(int32_t(2 + i));
        ClothRecordSpec& spec = builder.addPonytail(1, bones);
        spec.setFloat(24, offset24);
        if (edit)
            edit(spec);
        model = builder.build();
        instance.primary.modelData = model;
        set = createClothObjectSet(&instance, &this->bones, &heap, 0, false, false);
        if (set == nullptr)
            return nullptr;
        object = createVerletPonytail(set, clothRecord(model, kClothKindPonytail, 0), model, &this->bones, nullptr, 0,
                                      false);
        return object;
    }
    void TearDown() override {
        if (object != nullptr)
            object->destroySelf();
        destroyClothObjectSet(set);
        if (model != nullptr)
            model->release();
        EXPECT_EQ(heap.getUsedBlockCount(), 0);
    }

    ClothModelBuilder builder;
    clothtest::CountingAllocator heap;
    clothtest::TestBoneSource bones;
    clothtest::TestInstance instance;
    CModelData* model = nullptr;
    ClothObjectSet* set = nullptr;
    CVerletPonytailObject* object = nullptr;
};

TEST(VerletPonytailParams, DistanceStiffnessFromTheRecord) {
    struct Case {
        float value, stiffness;
    };
    const Case cases[] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {0.001f, 1.0f}, {-0.001f, 1.0f},
                          {-0.5f, 1.0f}, {0.5f, 0.5f}};
    for (const Case& c : cases) {
        ClothRecordSpec spec;
        spec.setFloat(24, c.value);
        spec.setFloat(48, 60.0f);
        const VerletPonytailParams p = verletPonytailParams(spec.head.data());
        EXPECT_EQ(p.distanceStiffness, c.stiffness) << c.value;
        EXPECT_EQ(p.iterations, 1u);
        EXPECT_FLOAT_EQ(p.azimuthLimit, 0.43633232f);
        EXPECT_EQ(p.motionLoss, 0.25f);
    }
}

TEST_F(VerletPonytailTest, OneSubStepAFrameWithABoundedRemainder) {
    CVerletPonytailObject* chain = make(3);
    ASSERT_NE(chain, nullptr);
    chain->updateVerletPonytail(1.0f / 60.0f, nullptr); // the reset
    for (int frame = 1; frame <= 4; ++frame) {
        chain->updateVerletPonytail(1.0f / 20.0f, nullptr); // three sub-steps' worth
        EXPECT_EQ(chain->getStepCount(), uint64_t(frame));
        EXPECT_LE(chain->getTimeRemainder(), 1.0f / 60.0f + 1e-6f) << "the excess is dropped";
    }
    // Hanging at rest the tips stay under each other, 10 apart.
    const VerletPonytailParticle* p = chain->getParticles();
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(p[i].position[1], -10.0f * float(i + 1), 0.5f) << i;
}

TEST_F(VerletPonytailTest, DistanceMovesAreOneSidedAndSeparateCoincidentTips) {
    CVerletPonytailObject* chain = make(3, 0.5f);
    ASSERT_NE(chain, nullptr);
    chain->updateVerletPonytail(1.0f / 60.0f, nullptr);
    VerletPonytailParticle* p = chain->getParticles();
    // Tip 1 on tip 0: pushed by its rest length along +x.
    p[1].position = p[0].position;
    const Vector4 before = p[0].position;
    chain->verletDistanceConstraints();
    EXPECT_NEAR(p[1].position[0], before[0] + 10.0f, 1e-4f);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(p[0].position[k], before[k], 1e-4f) << "the tip a move is aimed at stays";
    // Half of the error with stiffness 0.5: 20 from the root, rest 10, moves 5 closer.
    p[0].position = Vector4(0, -20, 0, 1);
    chain->verletDistanceConstraints();
    EXPECT_NEAR(p[0].position[1], -15.0f, 1e-4f);
}

TEST_F(VerletPonytailTest, AngleWindowsPullBackThirtyPercentOfTheExcess) {
    CVerletPonytailObject* chain = make(2);
    ASSERT_NE(chain, nullptr);
    chain->updateVerletPonytail(1.0f / 60.0f, nullptr);
    VerletPonytailParticle* p = chain->getParticles();
    const float deg = 3.1415927f / 180.0f;
    struct Case {
        float angle, expected; // degrees from straight down, in the x-y plane
    };
    const Case cases[] = {{45.0f, 45.0f - 0.3f * 20.0f}, {20.0f, 20.0f}, {-60.0f, -60.0f + 0.3f * 35.0f}};
    for (const Case& c : cases) {
        p[0].position = Vector4(10.0f * std::sin(c.angle * deg), -10.0f * std::cos(c.angle * deg), 0, 1);
        chain->verletAngleLimits();
        const float now = std::atan2(p[0].position[0], -p[0].position[1]) / deg;
        EXPECT_NEAR(now, c.expected, 0.05f) << c.angle;
        EXPECT_NEAR(std::hypot(p[0].position[0], p[0].position[1]), 10.0f, 1e-4f);
    }
}

// The anchored tip goes on the end target in the root bone's space (where the end attachment
// aims the last frame), not on the end offset's own translation; the tip before it keeps its rest
// distance from it.
TEST_F(VerletPonytailTest, AnAnchoredTipSitsOnTheEndTarget) {
    CVerletPonytailObject* chain = make(2, 0.0f, [](ClothRecordSpec& spec) { spec.setWord(4, 6); });
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(chain->getEndOffset(), nullptr);
    chain->updateVerletPonytail(1.0f / 60.0f, nullptr); // the reset
    bones.current[6] = clothtest::translation(3, -2, 0);
    chain->updateVerletPonytail(1.0f / 60.0f, nullptr);
    const VerletPonytailParticle* p = chain->getParticles();
    EXPECT_NEAR(p[1].position[0], 3.0f, 1e-3f);
    EXPECT_NEAR(p[1].position[1], -22.0f, 1e-3f);
    const float dx = p[1].position[0] - p[0].position[0], dy = p[1].position[1] - p[0].position[1],
                dz = p[1].position[2] - p[0].position[2];
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 10.0f, 1e-3f);
}

// A chain lying along +x falls onto a floor 5 below it, one of the record's collider groups: a
// plane holds its tips, a capsule never touches them.
TEST_F(VerletPonytailTest, TipsCollideWithPlanesButNotCapsules) {
    struct Case {
        uint32_t type;
        bool held;
    };
    const Case cases[] = {{kClothShapePlane, true}, {kClothShapeCapsule, false}};
    for (const Case& c : cases) {
        CVerletPonytailObject* chain = make(2, 0.0f, [&](ClothRecordSpec& spec) {
            spec.setFloat(16, 1.0f); // gravity
            builder.setNodeBind(2, Quaternion(0, 0, 0, 1), Vector4(0, 0, 0, 1));
            const Matrix4 floor(Vector4(1, 0, 0, 0), Vector4(0, 0, -1, 0), Vector4(0, 1, 0, 0),
                                Vector4(0, -5, 0, 1));
            spec.groups = {builder.addColliderGroup(1, {ClothModelBuilder::shape(c.type, 1, floor, 1.0f, 100.0f)})};
        });
        ASSERT_NE(chain, nullptr);
        for (int frame = 0; frame < 40; ++frame)
            chain->updateVerletPonytail(1.0f / 60.0f, nullptr);
        const float lowest = std::min(chain->getParticles()[0].position[1], chain->getParticles()[1].position[1]);
        if (c.held) {
            EXPECT_GT(lowest, -5.5f) << c.type;
        } else {
            EXPECT_LT(lowest, -6.0f) << c.type;
        }
        TearDown();
        object = nullptr;
        set = nullptr;
        model = nullptr;
        builder = ClothModelBuilder();
    }
}

TEST_F(VerletPonytailTest, ChainsShorterThanTwoAreRefused) {
    EXPECT_EQ(make(1), nullptr);
}

} // namespace verlet_ponytail_test
