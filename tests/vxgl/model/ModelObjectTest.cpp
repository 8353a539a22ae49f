// The model object's bind pose and bone range, and the 16-bit index tables of model data.
#include "vxgl/model/ModelObject.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/model/ShortIndexTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

vxgl::S_POSE_BONE bone(const Vector4& scale, const Quaternion& rotation, const Vector4& translation) {
    return {scale, rotation, translation};
}

TEST(ModelObject, BindPoseComposesEachBoneAndUsesScaleOnlyForScaledSkeletons) {
    const float s = std::sqrt(0.5f);
    const std::vector<vxgl::S_POSE_BONE> bindPose = {
        bone(Vector4(2, 2, 2, 0), Quaternion(0, 0, 0, 1), Vector4(1, 2, 3, 0)),
        bone(Vector4(1, 3, 1, 0), Quaternion(0, 0, s, s), Vector4(0, 5, 0, 0)),  // a quarter turn about Z
    };
    Matrix4 matrices[2];
    vxgl::CModelObject unscaled(bindPose, false);
    unscaled.setBoneMatrices(matrices);
    unscaled.resetBindPose();
    EXPECT_EQ(matrices[0].at(0, 0), 1.0f);  // scales ignored
    EXPECT_EQ(matrices[0].translation()[2], 3.0f);
    // The quarter turn about Z takes +X to +Y for a row vector.
    EXPECT_NEAR(matrices[1].at(0, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(matrices[1].at(1, 0), -1.0f, 1e-6f);
    EXPECT_EQ(matrices[1].translation()[1], 5.0f);

    vxgl::CModelObject scaled(bindPose);
    scaled.setBoneMatrices(matrices);
    scaled.resetBindPose();
    EXPECT_EQ(matrices[0].at(0, 0), 2.0f);
    EXPECT_NEAR(matrices[1].at(1, 0), -3.0f, 1e-6f);  // row 1 (the Y axis) scaled by 3
}

TEST(ModelObject, BonesIndexTheMatricesOnlyWithStorage) {
    vxgl::CModelObject model(std::vector<vxgl::S_POSE_BONE>(3, bone(Vector4(1.0f), Quaternion(0, 0, 0, 1), Vector4(0.0f))));
    EXPECT_EQ(model.getBoneCount(), 3u);
    EXPECT_FALSE(model.hasBone(0));  // no matrix storage yet
    model.resetBindPose();           // harmless without storage

    Matrix4 matrices[3];
    model.setBoneMatrices(matrices);
    EXPECT_TRUE(model.hasBone(2));
    EXPECT_FALSE(model.hasBone(3));
    EXPECT_FALSE(model.hasBone(-1));
}

TEST(ShortIndexTable, EntriesAreSignedAndCountedByTheHeader) {
    // Header words: three unused, the count (3), two unused; then the entries. One byte of
    // padding in front shows the table needs no alignment.
    const int16_t words[] = {0, 0, 0, 3, 0, 0, 7, -2, 300, 99};
    std::vector<unsigned char> bytes(1 + sizeof words);
    std::memcpy(bytes.data() + 1, words, sizeof words);
    const void* table = bytes.data() + 1;
    EXPECT_EQ(vxgl::ShortIndexTable::get(table, 0), 7);
    EXPECT_EQ(vxgl::ShortIndexTable::get(table, 1), -2);
    EXPECT_EQ(vxgl::ShortIndexTable::get(table, 2), 300);
    EXPECT_EQ(vxgl::ShortIndexTable::get(table, 3), -1);  // beyond the count, though a word is there
    EXPECT_EQ(vxgl::ShortIndexTable::get(table, -1), -1);
    EXPECT_EQ(vxgl::ShortIndexTable::get(nullptr, 0), -1);
}

} // namespace
