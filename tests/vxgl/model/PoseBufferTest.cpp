// Pose buffers: channel walks of both motion formats, blends and their weights, selections and
// bone overrides.
#include "vxgl/model/PoseBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MotionFileWriter.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/MotionData2.h"

namespace posebuffertest {

// The allocator hands out blocks from the vector's storage, so the vector is declared first and
// must never be resized after init. A Heap has to outlive every motion created from it.
struct Heap {
    Heap() : memory(1u << 20) { allocator.init(memory.data(), memory.size(), 4, 4, 16); }
    std::vector<uint8_t> memory;
    vxgl::CMemoryAllocator allocator;
};

// Unit scale, no rotation and a translation of x. Giving each bone its own x lets a test tell a
// bone left in its bind pose from one that was written: bone 2 untouched reads 2.
vxgl::BoneTransform bindBone(float x) {
    return {Vector4(1, 1, 1, 0), Quaternion(0, 0, 0, 1), Vector4(x, 0, 0, 1)};
}

// Four bones, ids equal to local indices.
struct Skeleton {
    std::vector<vxgl::BoneTransform> bind{bindBone(0), bindBone(1), bindBone(2), bindBone(3)};
    // Copied from bind, so bind must stay declared before it.
    std::vector<vxgl::BoneTransform> records = bind;
    // The view points into bind. Later writes to a bind element show through it, but resizing bind
    // or ending the Skeleton would leave the pose buffer with a dangling pointer.
    vxgl::SkeletonView view() const { return vxgl::SkeletonView{bind.data(), uint32_t(bind.size())}; }
};

// The byte vector ends with this function, so the returned motion must not depend on it. The
// caller holds a reference and gives it back with release() before the heap goes away.
vxgl::CMotionData2* packed(const modelfile::PackedMotionFile& file, Heap& heap) {
    const std::vector<uint8_t> bytes = writePackedMotion(file);
    return vxgl::CMotionData2::createMotionData2FromMemory(bytes.data(), bytes.size(), &heap.allocator);
}

// One channel of kind 1, the position, with a single constant key, so the sampled value is x at
// whatever time the motion is applied.
modelfile::PackedBone positionBone(uint32_t bone, float x) {
    modelfile::PackedChannel channel;
    channel.kind = 1;
    channel.keys = {modelfile::constantKey(x, 0, 0)};
    return {bone, {channel}};
}

TEST(PoseBufferTest, PackedWalkStopsAtTheFirstBoneOutsideTheSkeleton) {
    Heap heap;
    modelfile::PackedMotionFile file;
    // Bone 5 does not exist in the four-bone skeleton and stands before bone 2 on purpose: bone 2
    // then shows whether the walk stopped there (it stays 2) or passed over it (it becomes 12).
    file.bones = {positionBone(0, 10), positionBone(1, 11), positionBone(5, 15), positionBone(2, 12)};
    vxgl::CMotionData2* byIndex = packed(file, heap);
    ASSERT_NE(byIndex, nullptr);
    Skeleton s;
    vxgl::PoseBuffer pose(s.view(), s.records.data());
    pose.applyMotion2(*byIndex, 0.0f);
    EXPECT_EQ(s.records[0].translation[0], 10.0f);
    EXPECT_EQ(s.records[1].translation[0], 11.0f);
    EXPECT_EQ(s.records[2].translation[0], 2.0f) << "the walk stopped at local bone 5";

    // By id, absent ids are skipped and the walk goes on.
    file.mode = 1;
    vxgl::CMotionData2* byId = packed(file, heap);
    ASSERT_NE(byId, nullptr);
    // The first walk left 10 and 11 in the records, so the bind pose is restored before the next
    // check.
    pose.setFromBindPose();
    pose.applyMotion2(*byId, 0.0f);
    EXPECT_EQ(s.records[2].translation[0], 12.0f);

    // Selection by local bone: 2 sets, 3 blends, 0 skips.
    pose.setFromBindPose();
    const uint8_t selection[4] = {2, 3, 0, 0};
    pose.applyMotion2Selected(selection, 4, *byId, 0.0f, 0.5f);
    // A selection byte of 2 ignores the weight: bone 0 gets the full 10, not the 5 a half blend
    // would give.
    EXPECT_EQ(s.records[0].translation[0], 10.0f);
    // Half of the bind's 1 plus half of the motion's 11.
    EXPECT_FLOAT_EQ(s.records[1].translation[0], 6.0f);
    EXPECT_EQ(s.records[2].translation[0], 2.0f);
    // The packed blend: position (1 - w) old + w new, w toward 1; the rotation kept from the bind
    // (no rotation channel) and the scale too.
    pose.setFromBindPose();
    // The bind has w = 1, which a blend toward 1 would leave alone at any weight. Starting from 0
    // makes the step visible: 0.75 * 0 + 0.25 * 1 = 0.25.
    s.records[0].translation.setW(0.0f);
    s.records[3].translation.setW(0.0f);
    pose.blendMotion2(*byId, 0.0f, 0.25f);
    EXPECT_FLOAT_EQ(s.records[0].translation[0], 2.5f);
    EXPECT_FLOAT_EQ(s.records[0].translation[3], 0.25f);
    EXPECT_EQ(s.records[3].translation[3], 0.0f) << "bone 3 has no channel: untouched";
    EXPECT_FLOAT_EQ(s.records[0].rotation.w(), 1.0f);
    byIndex->release();
    byId->release();
}

TEST(PoseBufferTest, CurveBlendsWeightEndsAndSelection) {
    // Bone 1 turned a quarter about Y and moved to x = 5 with scale 2.
    Quaternion turn(0, std::sin(kHalfPi / 2), 0, std::cos(kHalfPi / 2));
    // A single key, so sampling at time 0.5 gives this same transform.
    vxgl::CMotionData::Key key{0.0f, Vector4(2, 2, 2, 0), turn, Vector4(5, 0, 0, 1)};
    // Id 9 matches no bone of the skeleton and must be passed over.
    vxgl::CMotionData motion(1.0f, {{1, {key}}, {9, {key}}});
    Skeleton s;
    // Neither the bind nor the key holds a 7 here, so finding it afterwards proves that the blend
    // left this word alone.
    s.records[1].scale[3] = 7.0f;
    vxgl::PoseBuffer pose(s.view(), s.records.data());
    pose.blendMotion(0, motion, 0.5f, 0.0f);
    EXPECT_EQ(s.records[1].translation[0], 1.0f) << "weight 0 keeps the pose";
    EXPECT_NEAR(s.records[1].rotation.w(), 1.0f, 1e-6f);
    pose.blendMotion(0, motion, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(s.records[1].translation[0], 5.0f) << "weight 1 is the motion";
    EXPECT_NEAR(s.records[1].rotation.y(), turn.y(), 1e-5f);
    EXPECT_EQ(s.records[1].scale[3], 7.0f) << "the fourth scale word is kept";

    pose.setFromBindPose();
    pose.blendMotion(0, motion, 0.5f, 0.5f);
    // Halfway from 1 to 5; the scale below goes halfway from 1 to 2.
    EXPECT_FLOAT_EQ(s.records[1].translation[0], 3.0f);
    EXPECT_FLOAT_EQ(s.records[1].scale[0], 1.5f);
    const Quaternion& r = s.records[1].rotation;
    EXPECT_NEAR(Quaternion::dot(r, r), 1.0f, 1e-6f) << "normalised after the slerp";
    // For a turn of angle a about Y, y is sin(a/2) and w is cos(a/2), so twice the arctangent
    // gives a back: half of the quarter turn.
    EXPECT_NEAR(std::atan2(r.y(), r.w()) * 2.0f, kHalfPi / 2, 2e-3f);

    // Selection bytes are indexed by bone id: 0 leaves bone 1 alone, 2 sets it.
    pose.setFromBindPose();
    uint8_t selection[2] = {2, 0};
    pose.blendMotionSelected(0, selection, 2, motion, 0.5f, 0.5f);
    EXPECT_EQ(s.records[1].translation[0], 1.0f);
    // With byte 2 the bone takes the motion's 5 outright, although the weight of 0.5 would blend
    // it to 3.
    selection[1] = 2;
    pose.blendMotionSelected(0, selection, 2, motion, 0.5f, 0.5f);
    EXPECT_EQ(s.records[1].translation[0], 5.0f);
}

TEST(PoseBufferTest, BoneOverrides) {
    const Vector4 v(2, 3, 4, 0.5f);
    const Quaternion q(0, 0, std::sin(0.25f), std::cos(0.25f));
    // Override operands are passed as Vector4 pointers, so the quaternion is repacked with its
    // components in x, y, z, w order.
    const Vector4 qv(q.x(), q.y(), q.z(), q.w());
    const Vector4 identity(0, 0, 0, 1);
    Quaternion start(std::sin(0.3f), 0, 0, std::cos(0.3f));
    Quaternion qs, sq;
    Quaternion::multiply(&qs, start, q);
    Quaternion::multiply(&sq, q, start);
    struct Case {
        uint8_t op;
        const Vector4* operand;
        Vector4 translation, scale;
        Quaternion rotation;
    };
    // Each row gives the whole transform expected of bone 1, starting from translation 1, scale 1
    // and rotation start. Ops 1 to 3 set, add and multiply the translation, 4 to 6 do so for the
    // scale, and 7 to 9 work on the rotation. Op 3 gives (1 * 2, 0 * 3, 0 * 4). The operand's
    // fourth word of 0.5 must never reach the result, and op 10 must change nothing.
    const Case cases[] = {
        {1, &v, Vector4(2, 3, 4, 1), Vector4(1, 1, 1, 0), start},
        {2, &v, Vector4(3, 3, 4, 1), Vector4(1, 1, 1, 0), start},
        {3, &v, Vector4(2, 0, 0, 1), Vector4(1, 1, 1, 0), start},
        {4, &v, Vector4(1, 0, 0, 1), Vector4(2, 3, 4, 0), start},
        {5, &v, Vector4(1, 0, 0, 1), Vector4(3, 4, 5, 0), start},
        {6, &v, Vector4(1, 0, 0, 1), Vector4(2, 3, 4, 0), start},
        {7, &qv, Vector4(1, 0, 0, 1), Vector4(1, 1, 1, 0), q},
        {8, &qv, Vector4(1, 0, 0, 1), Vector4(1, 1, 1, 0), qs},
        {9, &qv, Vector4(1, 0, 0, 1), Vector4(1, 1, 1, 0), sq},
        {8, &identity, Vector4(1, 0, 0, 1), Vector4(1, 1, 1, 0), start},
        {10, &v, Vector4(1, 0, 0, 1), Vector4(1, 1, 1, 0), start},
    };
    for (const Case& c : cases) {
        Skeleton s;
        s.records[1].rotation = start;
        vxgl::PoseBuffer pose(s.view(), s.records.data());
        // The second command names bone 7, which has no record here, so it must write nothing.
        const vxgl::PoseBuffer::BoneOverride commands[] = {{1, c.op, c.operand}, {7, 1, &v}};
        pose.applyBoneOverrides(commands, 2);
        const vxgl::BoneTransform& r = s.records[1];
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(r.translation[i], c.translation[i]) << "op " << int(c.op);
            EXPECT_FLOAT_EQ(r.scale[i], c.scale[i]) << "op " << int(c.op);
        }
        EXPECT_NEAR(r.rotation.x(), c.rotation.x(), 1e-6f) << "op " << int(c.op);
        EXPECT_NEAR(r.rotation.z(), c.rotation.z(), 1e-6f) << "op " << int(c.op);
        EXPECT_NEAR(r.rotation.w(), c.rotation.w(), 1e-6f) << "op " << int(c.op);
    }
}

TEST(PoseBufferTest, RotationVectorBuffers) {
    Skeleton s;
    // A half angle of 0.5 is a turn of 1 radian. The view reads bind directly, so this change
    // reaches the pose set below.
    s.bind[2].rotation = Quaternion(0, 0, std::sin(0.5f), std::cos(0.5f));
    vxgl::PoseBuffer pose(s.view(), s.records.data());
    // In this form the rotation's x, y and z hold the axis times the angle, and w is 0.
    pose.setFromBindPoseRotationVectors();
    EXPECT_NEAR(s.records[2].rotation.z(), 1.0f, 1e-6f) << "a turn of 1 about Z";
    EXPECT_EQ(s.records[2].rotation.w(), 0.0f);

    Heap heap;
    modelfile::PackedMotionFile file;
    modelfile::PackedChannel rotation;
    rotation.kind = 0;
    // The key is itself a rotation vector: 2 radians about Z.
    rotation.keys = {modelfile::constantKey(0, 0, 2.0f)};
    file.bones = {{2, {rotation}}};
    vxgl::CMotionData2* motion = packed(file, heap);
    ASSERT_NE(motion, nullptr);
    pose.blendMotion2RotationVectors(*motion, 0.0f, 0.5f);
    EXPECT_NEAR(s.records[2].rotation.z(), 1.5f, 1e-3f) << "halfway from a turn of 1 to one of 2";
    // No reset is needed after the blend, since applying replaces the rotation.
    pose.applyMotion2RotationVectors(*motion, 0.0f);
    EXPECT_NEAR(s.records[2].rotation.z(), 2.0f, 1e-4f);
    motion->release();
}

} // namespace posebuffertest
