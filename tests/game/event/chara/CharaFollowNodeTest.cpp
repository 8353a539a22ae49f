// The follow node on a moving scene node: bones along the recorded path at the spacing, midpoints
// for half frame times, the first frame after attaching, paused frames, the offset, the trimmed
// history and the bone records the model takes; and a node without bones.
#include "event/chara/CharaFollowNode.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ambrix/model/AXNode.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelObject.h"

namespace {

constexpr float kFollowSpacing = 0.25f;

class CharaFollowNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_target.localMatrix() = Matrix4::identity();
        moveTargetTo(0.0f);
    }
    void moveTargetTo(float x) { m_target.localMatrix().setTranslation(Vector3(x, 0.0f, 0.0f)); }
    static float boneX(const CharaFollowNode& node, size_t bone) { return node.getOutputs()[bone].translation().getX(); }

    ambrix::AXNode m_target;
};

TEST_F(CharaFollowNodeTest, WithFramesOfTheSpacingEachBoneTakesTheSampleThatManyFramesOld) {
    std::vector<CharaFollowNode::Bone> bones;
    for (int32_t i = 3; i >= 0; --i)
        bones.push_back({"bone" + std::to_string(i), 10 + i});
    CharaFollowNode node(nullptr, bones);
    node.initialize();
    EXPECT_EQ(node.getBones().front().name, "bone0");
    ASSERT_EQ(node.getOutputs().size(), 4u);
    node.setSpacing(kFollowSpacing);
    node.setTarget(&m_target);
    ASSERT_EQ(node.getHistory().size(), 1u);

    // The target moves 10 units a frame; frame n has x = 10 n.
    for (int32_t frame = 1; frame <= 6; ++frame) {
        moveTargetTo(10.0f * float(frame));
        EXPECT_TRUE(node.update(kFollowSpacing));
    }
    for (size_t bone = 0; bone < 4; ++bone)
        EXPECT_NEAR(boneX(node, bone), 60.0f - 10.0f * float(bone), 1e-4f) << bone;
    EXPECT_LE(node.getHistory().size(), 5u) << "only the path the chain needs is kept";

    ASSERT_EQ(node.getBoneRecords().size(), 4u);
    EXPECT_EQ(node.getBoneRecords()[2].boneId, 12);
    EXPECT_EQ(node.getBoneRecords()[2].kind, CharaFollowNode::kRecordKind);
    EXPECT_EQ(node.getBoneRecords()[2].matrix, &node.getOutputs()[2]);
}

TEST_F(CharaFollowNodeTest, HalfFrameTimesGiveMidpointsAndPausedFramesMoveNothing) {
    std::vector<CharaFollowNode::Bone> bones{{"a", 1}, {"b", 2}, {"c", 3}};
    CharaFollowNode node(nullptr, bones);
    node.initialize();
    node.setSpacing(kFollowSpacing);
    node.setTarget(&m_target);
    for (int32_t frame = 1; frame <= 8; ++frame) {
        moveTargetTo(10.0f * float(frame));
        node.update(kFollowSpacing / 2.0f);
    }
    // Bone i is i x 0.25 s back: two half frames per bone, here exactly on samples 0, 2, 4.
    EXPECT_NEAR(boneX(node, 0), 80.0f, 1e-4f);
    EXPECT_NEAR(boneX(node, 1), 60.0f, 1e-4f);
    EXPECT_NEAR(boneX(node, 2), 40.0f, 1e-4f);

    // With a spacing of 1.5 frames, bone 1 falls between two samples.
    node.setSpacing(kFollowSpacing * 0.75f);
    moveTargetTo(90.0f);
    node.update(kFollowSpacing / 2.0f);
    EXPECT_NEAR(boneX(node, 1), 75.0f, 1e-3f);

    const std::vector<Matrix4> before = node.getOutputs();
    node.update(0.0f);
    for (size_t bone = 0; bone < before.size(); ++bone)
        EXPECT_NEAR(boneX(node, bone), before[bone].translation().getX(), 1e-4f) << "a paused frame";
}

TEST_F(CharaFollowNodeTest, RightAfterAttachingEveryBoneTakesTheNodeTimesTheOffset) {
    std::vector<CharaFollowNode::Bone> bones{{"a", 1}, {"b", 2}, {"c", 3}};
    CharaFollowNode node(nullptr, bones);
    node.initialize();
    moveTargetTo(5.0f);
    node.setTarget(&m_target);
    node.setOffsetTranslation(Vector3(0.0f, 2.0f, 0.0f));
    node.update(0.0f);
    for (size_t bone = 0; bone < 3; ++bone) {
        const Matrix4& out = node.getOutputs()[bone];
        EXPECT_NEAR(out.translation().getX(), 5.0f, 1e-5f);
        EXPECT_NEAR(out.translation().getY(), 2.0f, 1e-5f);
    }
    // The offset applies after the pose: its scale scales the pose's translation too.
    node.setOffsetScale(Vector3(3.0f, 3.0f, 3.0f));
    node.update(0.0f);
    EXPECT_NEAR(node.getOutputs()[2].at(0, 0), 3.0f, 1e-5f);
    EXPECT_NEAR(boneX(node, 2), 15.0f, 1e-4f);

    // Detaching leaves the outputs and stops the updates.
    node.setTarget(nullptr);
    moveTargetTo(50.0f);
    node.update(1.0f);
    EXPECT_NEAR(boneX(node, 0), 15.0f, 1e-4f);
    EXPECT_TRUE(node.getHistory().empty());
}

TEST_F(CharaFollowNodeTest, ANodeWithoutBonesStoresItsSettingsAndPosesNothing) {
    CharaFollowNode node(nullptr, {});
    node.initialize();
    node.setTarget(&m_target);
    node.setSpacing(0.5f);
    EXPECT_TRUE(node.update(0.1f));
    EXPECT_EQ(node.getTarget(), &m_target);
    EXPECT_FLOAT_EQ(node.getSpacing(), 0.5f);
    EXPECT_TRUE(node.getOutputs().empty());
    EXPECT_TRUE(node.getBoneRecords().empty());
    EXPECT_EQ(node.getHistory().size(), 1u) << "no sample is taken without bones";
}

} // namespace

// The poses replace the matrices of the model's bones of those ids; an id the model lacks is
// skipped.
TEST_F(CharaFollowNodeTest, TheModelTakesThePosesOfTheBonesItHas) {
    vxgl::S_MODEL_DATA_DESC desc;
    desc.nodes.resize(2);
    desc.nodes[0].id = 10;
    desc.nodes[1].parent = 0;
    desc.nodes[1].id = 11;
    vxgl::CModelData* data = vxgl::CModelData::create(desc);
    ASSERT_NE(data, nullptr);
    vxgl::CModelObject model;
    model.setup(nullptr, data, nullptr);
    std::vector<Matrix4> matrices(2, Matrix4::identity());
    model.setBoneMatrices(matrices.data());
    {
        CharaFollowNode node(&model, {{"a", 10}, {"b", 11}, {"c", 99}});
        node.initialize();
        node.setSpacing(kFollowSpacing);
        node.setTarget(&m_target);
        for (int32_t frame = 1; frame <= 3; ++frame) {
            moveTargetTo(10.0f * float(frame));
            node.update(kFollowSpacing);
        }
        EXPECT_NEAR(matrices[0].translation().getX(), 30.0f, 1e-4f);
        EXPECT_NEAR(matrices[1].translation().getX(), 20.0f, 1e-4f);
        EXPECT_NEAR(node.getOutputs()[2].translation().getX(), 10.0f, 1e-4f);
    }
    model.setBoneMatrices(nullptr);
    model.releaseModelData();
    data->release();
}
