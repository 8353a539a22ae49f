// The skin-string chain against a synthetic skeleton: steps computed by hand for gravity alone,
// the bend limit, the speed limit and the rest pull, the plane and ellipsoid push-outs, and the
// pose kept by a chain at rest, also with turned bones.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/character/SkinStringChain.h"
#include "data/character/SkinStringController.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/math/Quaternion.h"

namespace {

struct TestBone {
    int32_t parent;  // -1 for the root
    vxgl::S_POSE_BONE bind;
};

std::vector<vxgl::S_POSE_BONE> bindPoseOf(const std::vector<TestBone>& bones) {
    std::vector<vxgl::S_POSE_BONE> pose;
    for (const TestBone& bone : bones)
        pose.push_back(bone.bind);
    return pose;
}

// A model of bones in a parent chain, with the hierarchy update the character does for the chains
// (local x parent world, parents first).
class TestOwner : public SkinStringController {
public:
    explicit TestOwner(const std::vector<TestBone>& bones) : m_model(bindPoseOf(bones), false) {
        for (const TestBone& bone : bones)
            m_parents.push_back(bone.parent);
        m_matrices.resize(bones.size());
        m_model.setBoneMatrices(m_matrices.data());
    }
    vxgl::CModelObject* getModelObject() override { return &m_model; }
    void rebuildChains() override {}

    // The bind pose, the chain made from it, then the world matrices, as the character does.
    SkinStringChain makeChain(const SkinStringParam& param, const SkinStringGroups& groups = {}) {
        m_model.resetBindPose();
        SkinStringChain chain = SkinStringChain::create(this, param, groups);
        updateWorld();
        chain.resetPose();
        return chain;
    }
    void updateWorld() {
        for (size_t i = 0; i < m_parents.size(); ++i) {
            if (m_parents[i] >= 0)
                Matrix4::multiply(&m_matrices[i], m_matrices[i], m_matrices[size_t(m_parents[i])]);
        }
    }
    Matrix4& bone(int i) { return m_matrices[size_t(i)]; }

private:
    std::vector<int32_t> m_parents;
    std::vector<Matrix4> m_matrices;
    vxgl::CModelObject m_model;
};

TestBone boneAt(int32_t parent, float x, float y, float z, const Quaternion& turn = {0, 0, 0, 1}) {
    return {parent, {Vector4(1.0f), turn, Vector4(x, y, z, 0.0f)}};
}

// A root at (0, 10, 0) and a child one unit along +X.
std::vector<TestBone> horizontalPair() { return {boneAt(-1, 0, 10, 0), boneAt(0, 1, 0, 0)}; }

SkinStringParam chainParam(int32_t head, int32_t tail) {
    SkinStringParam param;
    param.headBone = head;
    param.tailBone = tail;
    param.maxAngle = 90.0f;
    param.limitSpeed = 100.0f;
    return param;
}

void expectNear(const Vector3& actual, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual[0], x, tolerance);
    EXPECT_NEAR(actual[1], y, tolerance);
    EXPECT_NEAR(actual[2], z, tolerance);
}

void expectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.at(r, c), b.at(r, c), tolerance) << r << "," << c;
}

TEST(SkinStringChain, GravityStepMatchesTheHandComputedSwing) {
    TestOwner owner(horizontalPair());
    SkinStringParam param = chainParam(0, 1);
    param.weight = 1.0f;
    SkinStringChain chain = owner.makeChain(param);
    ASSERT_EQ(chain.getJoints().size(), 2u);
    expectNear(chain.getJoints()[1].position, 1, 10, 0);

    // Candidate: (1, 10, 0) + 0.5 x (0, -9.8, 0) x 0.1^2 = (1, 9.951, 0); in the root's frame
    // (1, -0.049, 0). The child bone turns onto that direction, keeping its length.
    const float dt = 0.1f;
    chain.update(dt);
    const float length = std::sqrt(1.0f + 0.049f * 0.049f);
    const float x = 1.0f / length, y = -0.049f / length;
    expectNear(owner.bone(1).translation(), x, 10.0f + y, 0);
    expectNear(owner.bone(0).translation(), 0, 10, 0);
    // The root bone itself turned: its X axis points at the child.
    expectNear(Vector3(owner.bone(0).at(0, 0), owner.bone(0).at(0, 1), owner.bone(0).at(0, 2)), x, y, 0);
    expectNear(chain.getJoints()[1].velocity, (x - 1.0f) / dt, y / dt, 0, 1e-4f);
    expectNear(chain.getJoints()[0].velocity, 0, 0, 0);
    // The joint's current matrix is its rest matrix turned the same way.
    expectNear(Vector3(chain.getJoints()[0].current.at(0, 0), chain.getJoints()[0].current.at(0, 1), 0), x, y, 0);
}

TEST(SkinStringChain, SteadyWindSwingsTheChainDownwind) {
    TestOwner owner(horizontalPair());
    SkinStringParam param = chainParam(0, 1);
    param.windScale = 2.0f;
    owner.setWind(Vector3(0.0f, 0.0f, 2.5f));  // a force of (0, 0, 5) with no noise
    SkinStringChain chain = owner.makeChain(param);
    // Candidate (1, 10, 0) + 0.5 x (0, 0, 5) x 0.1^2 = (1, 10, 0.025).
    chain.update(0.1f);
    const float length = std::sqrt(1.0f + 0.025f * 0.025f);
    expectNear(owner.bone(1).translation(), 1.0f / length, 10, 0.025f / length);
}

TEST(SkinStringChain, StepsPushCandidatesOutOfTheChainsShapes) {
    // The plane y = 10 through the root holds the child up: with dt = 0.1 the whole depth of the
    // fallen candidate is taken back, so the child keeps its rest direction.
    TestOwner owner(horizontalPair());
    SkinStringShape plane;
    plane.kind = SkinStringShape::kPlane;
    plane.bone = 0;
    SkinStringParam param = chainParam(0, 1);
    param.weight = 1.0f;
    param.collisionGroups[0] = 0;
    SkinStringChain chain = owner.makeChain(param, {{0, {&plane}}});
    ASSERT_EQ(chain.getShapes().size(), 1u);
    chain.update(0.1f);
    expectNear(owner.bone(1).translation(), 1, 10, 0);
    expectNear(chain.getJoints()[1].velocity, 0, 0, 0);
}

TEST(SkinStringChain, BendAndSpeedLimits) {
    TestOwner owner(horizontalPair());
    SkinStringParam param = chainParam(0, 1);
    param.weight = 100.0f;  // candidate (1, 10 - 4.9, 0): far below the rest direction
    param.maxAngle = 10.0f;
    param.limitSpeed = 0.5f;
    SkinStringChain chain = owner.makeChain(param);
    const float dt = 0.1f;
    chain.update(dt);
    // Wanted direction (1, -4.9) normalised; limited by a chord step t = 10 / angle from the
    // rest direction (1, 0).
    const float angle = std::atan(4.9f) * 57.29578f;
    const float t = 10.0f / angle;
    const float ax = t / std::sqrt(1.0f + 4.9f * 4.9f) + (1.0f - t), ay = -4.9f * t / std::sqrt(1.0f + 4.9f * 4.9f);
    const float n = std::sqrt(ax * ax + ay * ay);
    const Vector3 tip = owner.bone(1).translation();
    expectNear(tip, ax / n, 10.0f + ay / n, 0);
    EXPECT_LT(std::atan2(-(tip[1] - 10.0f), tip[0]) * 57.29578f, 10.0f);
    EXPECT_NEAR(chain.getJoints()[1].velocity.length(), 0.5f, 1e-5f);
}

TEST(SkinStringChain, FullResetPullShowsTheRestPoseAndAChainAtRestKeepsItsPose) {
    // Turned bones: every joint's rest matrix carries a rotation, so the products' order shows.
    const float s = std::sqrt(0.5f);
    TestOwner owner({boneAt(-1, 2, 10, 1, {0, 0, s, s}), boneAt(0, 1, 0, 0, {s, 0, 0, s}), boneAt(1, 0, 0.5f, 0)});
    SkinStringChain atRest = owner.makeChain(chainParam(0, 2));
    const std::vector<Matrix4> pose = {owner.bone(0), owner.bone(1), owner.bone(2)};
    atRest.update(1.0f / 60.0f);
    for (int i = 0; i < 3; ++i)
        expectMatrixNear(owner.bone(i), pose[size_t(i)]);

    SkinStringParam pulled = chainParam(0, 2);
    pulled.weight = 50.0f;
    pulled.windScale = 3.0f;
    pulled.resetPower = 60.0f;  // x dt = 1
    owner.setWind(Vector3(5.0f, 0.0f, 0.0f));
    SkinStringChain chain = owner.makeChain(pulled);
    chain.update(1.0f / 60.0f);
    for (int i = 0; i < 3; ++i)
        expectMatrixNear(owner.bone(i), pose[size_t(i)]);
}

TEST(SkinStringChain, OneJointAndZeroTimeSteps) {
    TestOwner owner(horizontalPair());
    SkinStringParam single = chainParam(1, 1);
    single.weight = 1.0f;
    SkinStringChain one = owner.makeChain(single);
    const Matrix4 before = owner.bone(1);
    one.update(0.1f);
    expectMatrixNear(owner.bone(1), before, 0.0f);
    expectNear(one.getJoints()[0].velocity, 0, 0, 0, 0.0f);

    // dt = 0 turns toward the last child positions but moves no velocity or later position.
    SkinStringParam pair = chainParam(0, 1);
    SkinStringChain chain = owner.makeChain(pair);
    chain.update(0.0f);
    owner.bone(0).setTranslation(Vector3(0.0f, 12.0f, 0.0f));  // the animation moved the root
    chain.update(0.0f);
    expectNear(chain.getJoints()[0].position, 0, 12, 0);
    expectNear(chain.getJoints()[1].position, 1, 10, 0);
    // The child points back at its old place: from (0, 12) toward (1, 10).
    const Vector3 tip = owner.bone(1).translation();
    expectNear(tip, 1.0f / std::sqrt(5.0f), 12.0f - 2.0f / std::sqrt(5.0f), 0);
}

TEST(SkinStringChain, PlanePushesAShareOfTheDepthPerStep) {
    TestOwner owner(horizontalPair());
    SkinStringChain chain = owner.makeChain(chainParam(0, 1));
    SkinStringShape plane;
    plane.kind = SkinStringShape::kPlane;
    plane.bone = 0;  // the plane y = 10 through the root
    expectNear(chain.collide(Vector3(0.5f, 9.8f, 0.0f), plane, 1.0f / 60.0f), 0.5f, 9.8f + 0.2f / 6.0f, 0);
    expectNear(chain.collide(Vector3(0.5f, 9.8f, 0.0f), plane, 0.5f), 0.5f, 10.0f, 0);
    expectNear(chain.collide(Vector3(0.5f, 10.3f, 0.0f), plane, 0.5f), 0.5f, 10.3f, 0);
    // Turned a quarter about Z and moved one unit up in the bone's frame: the plane x = 0 with
    // its normal along -X.
    plane.rotation[2] = 1.5707964f;
    plane.position[1] = 1.0f;
    expectNear(chain.collide(Vector3(0.4f, 3.0f, 0.0f), plane, 1.0f), 0.0f, 3.0f, 0);
    expectNear(chain.collide(Vector3(-0.4f, 3.0f, 0.0f), plane, 1.0f), -0.4f, 3.0f, 0);
}

TEST(SkinStringChain, EllipsoidMovesInsidePointsOntoItsSurface) {
    TestOwner owner(horizontalPair());
    SkinStringChain chain = owner.makeChain(chainParam(0, 1));
    SkinStringShape ellipsoid;
    ellipsoid.bone = 0;
    ellipsoid.radius[0] = 1.0f;
    ellipsoid.radius[1] = 2.0f;
    ellipsoid.radius[2] = 1.0f;
    expectNear(chain.collide(Vector3(0, 11, 0), ellipsoid, 0.1f), 0, 12, 0);
    expectNear(chain.collide(Vector3(0, 12.5f, 0), ellipsoid, 0.1f), 0, 12.5f, 0);  // outside
    expectNear(chain.collide(Vector3(0, 10, 0), ellipsoid, 0.1f), 0, 12, 0);        // the centre
    // Turned a quarter about Z: the long axis lies along X in the model.
    ellipsoid.rotation[2] = 1.5707964f;
    expectNear(chain.collide(Vector3(-1, 10, 0), ellipsoid, 0.1f), -2, 10, 0);
    // The default radius of 0 would divide by zero: no collision at all.
    SkinStringShape flat;
    flat.bone = 0;
    expectNear(chain.collide(Vector3(0, 10.1f, 0), flat, 0.1f), 0, 10.1f, 0);
}

TEST(SkinStringChain, CollisionGroupsAndBoneIndicesFromDataAreChecked) {
    TestOwner owner({boneAt(-1, 0, 10, 0), boneAt(0, 1, 0, 0), boneAt(1, 1, 0, 0)});
    std::vector<SkinStringShape> shapes(3);
    shapes[0].bone = 0;
    shapes[1].bone = 7;  // not a bone of the model
    shapes[2].bone = 2;
    SkinStringGroups groups = {{1, {&shapes[0], &shapes[1]}}, {4, {&shapes[2]}}};
    SkinStringParam param = chainParam(0, 2);
    param.collisionGroups[0] = 4;
    param.collisionGroups[2] = 1;
    param.collisionGroups[3] = 9;  // an absent group adds nothing
    SkinStringChain chain = owner.makeChain(param, groups);
    EXPECT_EQ(chain.getShapes(), (std::vector<const SkinStringShape*>{&shapes[2], &shapes[0]}));
    EXPECT_EQ(chain.getJoints().size(), 3u);

    for (const auto& [head, tail] : {std::pair{0, 3}, std::pair{-1, 1}, std::pair{2, 1}, std::pair{0, 2000000000}}) {
        SkinStringChain bad = owner.makeChain(chainParam(head, tail));
        EXPECT_TRUE(bad.getJoints().empty()) << head << ".." << tail;
        bad.update(0.1f);  // harmless
    }
    SkinStringShape stray;
    stray.bone = 7;
    stray.radius[0] = stray.radius[1] = stray.radius[2] = 5.0f;
    expectNear(chain.collide(Vector3(0, 10, 0), stray, 0.1f), 0, 10, 0);
}

TEST(SkinStringChain, DisabledChainsFollowTheAnimatedPose) {
    TestOwner owner(horizontalPair());
    SkinStringParam param = chainParam(0, 1);
    param.weight = 1.0f;
    SkinStringChain chain = owner.makeChain(param);
    chain.update(0.1f);
    chain.setEnabled(false);
    const Matrix4 held = owner.bone(1);
    chain.update(0.1f);
    expectMatrixNear(owner.bone(1), held, 0.0f);

    owner.bone(1).setTranslation(Vector3(3.0f, 4.0f, 5.0f));
    chain.syncToBones(true);
    expectNear(chain.getJoints()[1].current.translation(), 3, 4, 5);
    EXPECT_NE(chain.getJoints()[1].velocity.length(), 0.0f);
    chain.syncToBones(false);
    expectNear(chain.getJoints()[1].position, 3, 4, 5);
    EXPECT_EQ(chain.getJoints()[1].velocity.length(), 0.0f);
}

} // namespace
