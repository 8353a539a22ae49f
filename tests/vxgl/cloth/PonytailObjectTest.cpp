// The hair chain: construction from its record (widths, side limits, rest-relative bends, end
// offset), sub-step timing, a hanging chain's invariants, the anchored end, over-stretch
// recovery, the velocity projection, collision of the tips, resets and pre-roll.
#include "vxgl/cloth/PonytailObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cloth/ClothModelBuilder.h"
#include "vxgl/cloth/ClothChains.h"
#include "vxgl/cloth/ClothObjectSet.h"

namespace ponytail_test {

using namespace vxgl;
using clothtest::ClothModelBuilder;
using clothtest::ClothRecordSpec;

constexpr uint32_t kEndBone = 4, kGravity = 16, kDrag = 20, kSideStiffness = 24, kBendY = 32, kBendZ = 36,
                   kMaxStretch = 40, kStepRate = 48, kStepMultiplier = 52, kKeepRestBends = 53, kSideMask = 55,
                   kPrerollTime = 56, kPrerollStep = 60;

float length3(const Vector4& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

class PonytailTest : public ::testing::Test, protected clothtest::ClothSetScene {
protected:
    // A chain on root bone 1 of `joints` segments (bones 2, 3, ...), 10 long, hanging straight down
    // at rest: bone 2 turns x onto -y, each later bone sits 10 along its parent's x.
    ClothRecordSpec& record(uint32_t joints) {
        builder.addVariant({0, 1, 2, 3, 4, 5, 6, 7});
        const float h = std::sqrt(0.5f);
        builder.setNodeBind(2, Quaternion(0.0f, 0.0f, -h, h), Vector4(0, 0, 0, 1));
        for (uint32_t b = 3; b < 2 + joints; ++b)
            builder.setNodeBind(b, Quaternion(0, 0, 0, 1), Vector4(10, 0, 0, 1));
        std::vector<int32_t> jointBones;
        for (uint32_t i = 0; i < joints; ++i)
            jointBones.push_back(int32_t(2 + i));
        return builder.addPonytail(1, jointBones);
    }
    CPonytailObject* make() {
        return makeSet() != nullptr ? dynamic_cast<CPonytailObject*>(set->getObject(kClothKindPonytail, 0)) : nullptr;
    }
    void remake() { clear(); }
    void TearDown() override {
        clear();
        EXPECT_EQ(heap.getUsedBlockCount(), 0);
    }
    static void expectOrthonormal(const PonytailJoint& j, const char* where) {
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(length3(j.frame.row(a)), 1.0f, 1e-4f) << where;
            for (int b = a + 1; b < 3; ++b) {
                const Vector4 &p = j.frame.row(a), &q = j.frame.row(b);
                EXPECT_NEAR(p[0] * q[0] + p[1] * q[1] + p[2] * q[2], 0.0f, 1e-4f) << where;
            }
        }
    }
};

TEST_F(PonytailTest, RestPoseWidthsAndOptionalArrays) {
    ClothRecordSpec& spec = record(3);
    for (S_PONYTAIL_JOINT& j : spec.joints)
        j.halfWidthY = j.halfWidthZ = 0.3f;
    spec.joints[1].halfWidthY = 2.0f;
    CPonytailObject* chain = make();
    ASSERT_NE(chain, nullptr);
    const PonytailJoint* j = chain->getJoints();
    // Means (0.3 + 2 + 0.3) / 3 and 0.3, each raised to 1, halved: 0.5 at least.
    EXPECT_FLOAT_EQ(j[0].radiusY, 0.5f * (2.6f / 3.0f < 1.0f ? 1.0f : 2.6f / 3.0f));
    EXPECT_FLOAT_EQ(j[0].radiusZ, 0.5f);
    EXPECT_FLOAT_EQ(j[1].radiusY, 2.0f);
    EXPECT_FLOAT_EQ(j[0].inverseMass, 1.0f / (3.1415927f * 0.5f * 0.5f));
    // Hanging straight down, each root end at the previous tip.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(j[i].frame.at(0, 1), -1.0f, 1e-6f) << i;
        EXPECT_NEAR(j[i].frame.at(3, 1), -10.0f * float(i), 1e-5f) << i;
    }
    EXPECT_EQ(chain->getRestRelative(), nullptr);
    EXPECT_EQ(chain->getEndOffset(), nullptr) << "a free end has no offset";
    EXPECT_EQ(chain->getSideLimitCount(), 0u);
}

TEST_F(PonytailTest, SideLimitsByStiffnessAndMaskInItsBitOrder) {
    struct Case {
        float stiffness;
        uint8_t mask;
        std::vector<Vector4> centres; // + y, - y, - z, + z of the first segment, 10 from its root
    };
    // The first segment's y axis is world x (x turned onto -y), its z axis world z.
    const Case cases[] = {
        {0.0f, 0xF, {}},
        {-1.0f, 0x1, {}},
        {1.0f, 0x1 | 0x8, {{10, 0, 0, 1}, {0, 0, 10, 1}}},
        {1.0f, 0x2 | 0x4, {{-10, 0, 0, 1}, {0, 0, -10, 1}}},
    };
    for (const Case& c : cases) {
        ClothRecordSpec& spec = record(2);
        spec.setFloat(kSideStiffness, c.stiffness);
        spec.setByte(kSideMask, c.mask);
        spec.setByte(kKeepRestBends, 1);
        CPonytailObject* chain = make();
        ASSERT_NE(chain, nullptr);
        ASSERT_EQ(chain->getSideLimitCount(), c.centres.size()) << int(c.mask);
        for (size_t s = 0; s < c.centres.size(); ++s) {
            const PonytailSideLimit& limit = chain->getSideLimits()[s];
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(limit.centre[k], c.centres[s][k], 1e-4f) << int(c.mask) << " limit " << s;
            EXPECT_FLOAT_EQ(limit.radius, 10.0f * 1.4142135f);
        }
        EXPECT_NE(chain->getRestRelative(), nullptr) << "two joints keep their rest bend";
        remake();
    }
    ClothRecordSpec& single = record(1);
    single.setByte(kKeepRestBends, 1);
    CPonytailObject* chain = make();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->getRestRelative(), nullptr) << "one joint has no pair to relate";
}

TEST_F(PonytailTest, SubStepsFollowTheRoundedTime) {
    struct Case {
        float dt;
        uint64_t substeps;
        float remainder;
    };
    const Case cases[] = {
        {0.004f, 0, 0.004f},                 // 60 x 0.004 = 0.24: carried
        {1.0f / 120.0f, 1, 1.0f / 120.0f - 1.0f / 60.0f}, // exactly 0.5: one, a negative remainder
        {1.0f / 30.0f, 2, 0.0f},
    };
    for (const Case& c : cases) {
        record(2);
        CPonytailObject* chain = make();
        ASSERT_NE(chain, nullptr);
        chain->update(1.0f / 60.0f, nullptr); // the reset, no pre-roll
        ASSERT_EQ(chain->getSubstepCount(), 0u);
        chain->update(c.dt, nullptr);
        EXPECT_EQ(chain->getSubstepCount(), c.substeps) << c.dt;
        EXPECT_NEAR(chain->getTimeRemainder(), c.remainder, 1e-6f) << c.dt;
        remake();
    }
}

TEST_F(PonytailTest, ASwingingChainKeepsItsLengthsAndFrames) {
    ClothRecordSpec& spec = record(4);
    spec.setFloat(kGravity, 1.0f);
    spec.setFloat(kDrag, 0.01f);
    spec.setFloat(kBendY, 0.5f);
    spec.setFloat(kBendZ, 0.5f);
    spec.setFloat(kMaxStretch, 1.2f);
    CPonytailObject* chain = make();
    ASSERT_NE(chain, nullptr);
    chain->update(1.0f / 60.0f, nullptr);
    // The root swings sideways: the chain trails and swings back.
    for (int frame = 0; frame < 40; ++frame) {
        bones.current[1] = clothtest::translation(20.0f * std::sin(float(frame) * 0.3f), 0, 0);
        chain->update(1.0f / 60.0f, nullptr);
        const PonytailJoint* j = chain->getJoints();
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_LE(j[i].currentLength, 1.2f * j[i].restLength + 1e-3f) << frame << " joint " << i;
            expectOrthonormal(j[i], "after a step");
        }
        for (uint32_t i = 0; i + 1 < 4; ++i) {
            const Vector4 tip = ponytailTip(j[i]);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(tip[k], j[i + 1].frame.at(3, k), 1e-3f) << "the tip is the next root end";
        }
    }
    EXPECT_GT(std::fabs(chain->getChainEnd()[0]), 0.5f) << "the chain moved with its root";
    // The set writes every segment's frame times the root into its bone.
    Matrix4 expected;
    Matrix4::multiply(&expected, chain->getJoints()[2].frame, chain->getRootMatrix());
    set->writeDrivenBones(chain, &instance);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(instanceBones[4].at(3, k), expected.at(3, k), 1e-4f);
}

TEST_F(PonytailTest, AnEndOnTheRootBoneStaysAtItsRestPlace) {
    ClothRecordSpec& spec = record(3);
    spec.setWord(kEndBone, 1);
    spec.setFloat(kGravity, 1.0f);
    CPonytailObject* chain = make();
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(chain->getEndOffset(), nullptr);
    for (int frame = 0; frame < 20; ++frame) {
        bones.current[1] = clothtest::translation(5.0f * float(frame), 0, 0);
        chain->update(1.0f / 60.0f, nullptr);
        const Vector4 end = chain->getChainEnd();
        EXPECT_NEAR(end[0], 0.0f, 1e-3f) << frame;
        EXPECT_NEAR(end[1], -30.0f, 1e-3f) << frame;
    }
}

TEST_F(PonytailTest, AnEndOnAnotherBoneFollowsItAndJumpsResetLater) {
    ClothRecordSpec& spec = record(2);
    spec.setWord(kEndBone, 6);
    CPonytailObject* chain = make();
    ASSERT_NE(chain, nullptr);
    chain->update(1.0f / 60.0f, nullptr);
    // dt 0 only re-aims the last segment: no velocity.
    bones.current[6] = clothtest::translation(3, -2, 0);
    chain->update(0.0f, nullptr);
    const Vector4 end = chain->getChainEnd();
    EXPECT_NEAR(end[0], 3.0f, 1e-3f);
    EXPECT_NEAR(end[1], -22.0f, 1e-3f);
    EXPECT_EQ(chain->getJoints()[1].tipVelocity, Vector4(0, 0, 0, 0));
    // A jump of the end bone beyond the teleport limit asks for a reset, run by the next update.
    chain->setOwnTeleportLimitsEnabled(true);
    chain->setTeleportLimits(100.0f, 100.0f);
    bones.current[6] = clothtest::translation(300, -2, 0);
    chain->update(1.0f / 60.0f, nullptr);
    EXPECT_FALSE(chain->isReadyToStep()) << "asked, not yet run";
    const uint64_t steps = chain->getSubstepCount();
    chain->update(1.0f / 60.0f, nullptr);
    EXPECT_TRUE(chain->isReadyToStep());
    EXPECT_EQ(chain->getSubstepCount(), steps) << "the reset ran instead of a step";
}

TEST_F(PonytailTest, OverStretchedChainsRecoverInOneSubStep) {
    ClothRecordSpec& spec = record(3);
    spec.setFloat(kMaxStretch, 1.2f);
    CPonytailObject* chain = make();
    ASSERT_NE(chain, nullptr);
    chain->update(1.0f / 60.0f, nullptr);
    PonytailJoint* j = chain->getJoints();
    // Pull the middle joint's root end sideways and stretch the first segment to 15.
    j[1].frame.row(3) = Vector4(9, -12, 0, 1);
    ponytailAimAt(&j[0], Vector4(9, -12, 0, 1));
    ponytailAimAt(&j[1], ponytailTip(j[2]) );
    chain->update(1.0f / 60.0f, nullptr);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(j[i].currentLength, 10.0f, 0.05f) << i;
}

TEST_F(PonytailTest, LengthSolveAndVelocityProjection) {
    // Two free joints along x; the tips move apart along the chain at 6 per second.
    PonytailJoint joints[2]{};
    for (uint32_t i = 0; i < 2; ++i) {
        joints[i].frame = clothtest::translation(10.0f * float(i), 0, 0);
        joints[i].restLength = joints[i].currentLength = 10.0f;
        joints[i].inverseMass = 1.0f;
    }
    joints[0].tipVelocity = Vector4(3, 0, 0, 0);
    joints[1].tipVelocity = Vector4(6, 0, 0, 0);
    S_CLOTH_SOLVER_ROW rows[2];
    Vector4 directions[2];
    ASSERT_TRUE(solvePonytailLengths(2, joints, 0.1f, rows, false, directions));
    // To first order every predicted length is the rest length again: no velocity along x left.
    EXPECT_NEAR(joints[0].tipVelocity[0], 0.0f, 1e-4f);
    EXPECT_NEAR(joints[1].tipVelocity[0], 0.0f, 1e-4f);

    joints[0].tipVelocity = Vector4(1, 2, 0, 0);
    joints[1].tipVelocity = Vector4(4, -1, 0, 0);
    projectPonytailVelocities(2, joints, rows, false);
    EXPECT_NEAR(joints[0].tipVelocity[0], 0.0f, 1e-5f);
    EXPECT_NEAR(joints[1].tipVelocity[0], 0.0f, 1e-5f);
    EXPECT_NEAR(joints[0].tipVelocity[1], 2.0f, 1e-5f) << "sideways motion stays";

    // A single free joint keeps motion away from its root and loses motion towards it.
    joints[0].tipVelocity = Vector4(5, 1, 0, 0);
    projectPonytailVelocities(1, joints, rows, false);
    EXPECT_EQ(joints[0].tipVelocity, Vector4(5, 1, 0, 0));
    joints[0].tipVelocity = Vector4(-5, 1, 0, 0);
    projectPonytailVelocities(1, joints, rows, false);
    EXPECT_NEAR(joints[0].tipVelocity[0], 0.0f, 1e-6f);
    EXPECT_NEAR(joints[0].tipVelocity[1], 1.0f, 1e-6f);

    // Folded back on itself, the solve has no pivot: it declines and changes nothing.
    joints[1].frame = Matrix4(Vector4(-1, 0, 0, 0), Vector4(0, -1, 0, 0), Vector4(0, 0, 1, 0), Vector4(10, 0, 0, 1));
    joints[0].inverseMass = joints[1].inverseMass = 1.0f;
    joints[0].tipVelocity = joints[1].tipVelocity = Vector4(0, 0, 0, 0);
    joints[1].currentLength = 10.0f;
    S_CLOTH_SOLVER_ROW folded[2];
    EXPECT_FALSE(solvePonytailLengths(2, joints, 0.0f, folded, true, directions));
}

TEST_F(PonytailTest, TipsCollideButNotWithCapsulesOrAnAnchoredEnd) {
    struct Case {
        uint32_t type;
        int32_t endBone;
        bool held; // the free end stopped above the floor
    };
    const Case cases[] = {
        {kClothShapePlane, -1, true},
        {kClothShapeCapsule, -1, false},
    };
    for (const Case& c : cases) {
        ClothRecordSpec& spec = record(1);
        spec.setFloat(kGravity, 1.0f);
        // The chain lies along +x; the floor is 5 below it.
        builder.setNodeBind(2, Quaternion(0, 0, 0, 1), Vector4(0, 0, 0, 1));
        const Matrix4 floor(Vector4(1, 0, 0, 0), Vector4(0, 0, -1, 0), Vector4(0, 1, 0, 0), Vector4(0, -5, 0, 1));
        spec.groups = {builder.addColliderGroup(1, {ClothModelBuilder::shape(c.type, 1, floor, 1.0f, 100.0f)})};
        spec.setWord(kEndBone, uint32_t(c.endBone));
        CPonytailObject* chain = make();
        ASSERT_NE(chain, nullptr);
        for (int frame = 0; frame < 30; ++frame)
            chain->update(1.0f / 60.0f, nullptr);
        const float y = chain->getChainEnd()[1];
        if (c.held) {
            EXPECT_GT(y, -5.5f) << c.type;
        } else {
            EXPECT_LT(y, -6.0f) << c.type;
        }
        remake();
    }
}

TEST_F(PonytailTest, PrerollTimes) {
    struct Case {
        float time, step, scale;
        uint64_t substeps;
    };
    const Case cases[] = {
        {0.0f, 0.1f, -1.0f, 0},
        {0.1f, 1.0f / 60.0f, -1.0f, 6},
        {0.1f, 1.0f / 60.0f, 2.0f, 12},
        {0.1f, 1.0f / 60.0f, -3.0f, 6}, // a negative scale leaves the time as it is
        {0.5f, 0.0f, -1.0f, 0},         // a step of 0 would never end: no pre-roll
    };
    for (const Case& c : cases) {
        ClothRecordSpec& spec = record(2);
        spec.setFloat(kPrerollTime, c.time);
        spec.setFloat(kPrerollStep, c.step);
        CPonytailObject* chain = make();
        ASSERT_NE(chain, nullptr);
        if (c.scale != -1.0f)
            chain->requestResetWithPreroll(c.scale);
        chain->update(1.0f / 60.0f, nullptr);
        EXPECT_EQ(chain->getSubstepCount(), c.substeps) << c.time << " x " << c.scale;
        EXPECT_TRUE(chain->isReadyToStep());
        // A reset asked for inside a reset does nothing.
        chain->beginReset();
        chain->getJoints()[0].twistVelocity = 7.0f;
        chain->resetPonytail(nullptr, false);
        EXPECT_EQ(chain->getJoints()[0].twistVelocity, 7.0f);
        chain->endReset();
        remake();
    }
}

TEST_F(PonytailTest, RecordsWithoutJointsOrStepRateAreRefused) {
    ClothRecordSpec& none = record(0);
    (void)none;
    ClothRecordSpec& still = builder.addPonytail(1, {2});
    still.setByte(kStepMultiplier, 0);
    ClothRecordSpec& zero = builder.addPonytail(1, {2});
    zero.setFloat(kStepRate, 0.0f);
    model = builder.build();
    for (uint32_t i = 0; i < 3; ++i) {
        const char* reason = nullptr;
        EXPECT_FALSE(checkClothRecord(model, kClothKindPonytail, clothRecord(model, kClothKindPonytail, i), &reason))
            << i;
    }
}

} // namespace ponytail_test
