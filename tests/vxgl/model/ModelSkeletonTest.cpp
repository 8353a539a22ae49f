// Skeleton and motion track views over byte-array images, a model object's parent matrix, and the
// Euler-with-translation and Z-rotation math the characters use.
#include "vxgl/model/ModelSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/model/MotionData.h"

namespace {

// Stores the value low byte first. If the field would end past the vector, the vector grows with
// zero bytes first, so fields can be written in any order.
void put16(std::vector<uint8_t>& image, size_t at, int16_t value) {
    if (image.size() < at + 2)
        image.resize(at + 2);
    image[at] = uint8_t(value);
    // The cast to unsigned comes before the shift, so a negative value yields its plain bit
    // pattern: -2 is 0xFFFE and is stored as FE, FF.
    image[at + 1] = uint8_t(uint16_t(value) >> 8);
}

void put32(std::vector<uint8_t>& image, size_t at, int32_t value) {
    if (image.size() < at + 4)
        image.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        image[at + i] = uint8_t(uint32_t(value) >> (8 * i));
}

// A skeleton image: the node table at 0 (bones, node-to-bone entries), bone records at 64 with
// the given parent fields.
std::vector<uint8_t> skeletonImage(const std::vector<int16_t>& nodeBones,
                                   const std::vector<int32_t>& parents) {
    // Each bone record takes 48 bytes and stays zero apart from its parent field. The node entries
    // start at byte 12, so up to 26 of them fit before the records at 64; more would be
    // overwritten by, or run into, the records.
    std::vector<uint8_t> image(64 + parents.size() * 48, 0);
    put16(image, 4, int16_t(parents.size()));
    put16(image, 6, int16_t(nodeBones.size()));
    for (size_t i = 0; i < nodeBones.size(); ++i)
        put16(image, 12 + 2 * i, nodeBones[i]);
    // The parent field sits 12 bytes into its record, so bone 1's is at 64 + 48 + 12 = 124.
    for (size_t b = 0; b < parents.size(); ++b)
        put32(image, 64 + 48 * b + 12, parents[b]);
    return image;
}

TEST(ModelSkeleton, BindChecksTheImageAndParentsResolveThroughNodes) {
    const std::vector<uint8_t> parentImage = skeletonImage({2, 0, 1}, {-1, 0, 1});
    vxgl::S_MODEL_SKELETON parent;
    ASSERT_TRUE(parent.bind(parentImage.data(), parentImage.size(), 0, 64));
    EXPECT_EQ(parent.getBoneCount(), 3);
    EXPECT_EQ(parent.getNodeBone(0), 2);
    // The table has three entries, so node 3 is the first index past its end.
    EXPECT_EQ(parent.getNodeBone(3), -1);

    // Bone 0 hangs from node 1 of the parent (top bit set), bone 1 from bone 0.
    const std::vector<uint8_t> childImage = skeletonImage({0, 1}, {int32_t(0x80000001u), 0});
    vxgl::S_MODEL_SKELETON child;
    ASSERT_TRUE(child.bind(childImage.data(), childImage.size(), 0, 64));
    // Without its top bit, 0x80000001 leaves node 1, and the parent's node table {2, 0, 1} maps
    // node 1 to bone 0.
    EXPECT_EQ(child.getParentBone(0, &parent), 0);
    EXPECT_EQ(child.getParentBone(1, nullptr), 0) << "a bone parent needs no parent skeleton";
    // A node reference can't be resolved without the parent's table, so the result is -1 and not
    // the raw node number.
    EXPECT_EQ(child.getParentBone(0, nullptr), -1);
    EXPECT_EQ(child.getParentBone(2, &parent), -1);
    EXPECT_EQ(child.getParentBone(-1, &parent), -1);

    // Images too short for their counts, or naming bones without records, bind nothing.
    std::vector<uint8_t> shortImage = childImage;
    // The header still counts two bones, which need 64 + 96 = 160 bytes, but only 112 remain.
    shortImage.resize(64 + 48);
    vxgl::S_MODEL_SKELETON broken;
    EXPECT_FALSE(broken.bind(shortImage.data(), shortImage.size(), 0, 64));
    // A node table starting 4 bytes before the end leaves its count fields, at offsets 4 and 6,
    // outside the image.
    EXPECT_FALSE(broken.bind(childImage.data(), childImage.size(), childImage.size() - 4, 64));
    // Node 0 names bone 5 while there is a single record. The temporary image lives until the end
    // of this statement, which covers the call.
    EXPECT_FALSE(broken.bind(skeletonImage({5}, {0}).data(), 64 + 48, 0, 64));
    std::vector<uint8_t> negative = childImage;
    put16(negative, 4, -1);
    EXPECT_FALSE(broken.bind(negative.data(), negative.size(), 0, 64));
    // After the failed binds the skeleton still answers as an empty one.
    EXPECT_EQ(broken.getBoneCount(), 0);
    EXPECT_EQ(broken.getParentBone(0, &parent), -1);
}

// A motion image of one motion whose track list (at unit 2 from byte 32, byte 64) holds tracks
// with the given node ids; each track's data offset is 1 unit plus its index.
std::vector<uint8_t> motionImage(const std::vector<int32_t>& nodes, uint16_t countField) {
    std::vector<uint8_t> image(64, 0);
    put32(image, 32, 2);
    // The count is passed separately from the nodes, so a test can claim more tracks than it
    // writes.
    put16(image, 64, int16_t(countField));
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Tracks are pairs of 32-bit words, node id then data offset, starting 4 bytes into the
        // list.
        put32(image, 64 + 4 + 8 * i, nodes[i]);
        put32(image, 64 + 8 + 8 * i, int32_t(1 + i));
    }
    // Units are 16 bytes. Three nodes give 64 + 16 * 5 = 144 bytes, so the start of the last
    // track's data, at 64 + 48 = 112, is still inside.
    image.resize(64 + 16 * (nodes.size() + 2), 0);
    return image;
}

TEST(ModelSkeleton, MotionTrackListsAreReadWithinTheImage) {
    // The two nodes map to swapped bones, so returning a node id in place of its bone would fail
    // the checks below.
    const std::vector<uint8_t> skeletonBytes = skeletonImage({1, 0}, {-1, 0});
    vxgl::S_MODEL_SKELETON skeleton;
    ASSERT_TRUE(skeleton.bind(skeletonBytes.data(), skeletonBytes.size(), 0, 64));

    const std::vector<uint8_t> image = motionImage({0, 1, 7}, 3);
    vxgl::S_MOTION_BINDING binding;
    binding.skeleton = &skeleton;
    binding.trackList = vxgl::getMotionTrackList(image.data(), image.size(), 0, &binding.trackListBytes);
    ASSERT_EQ(binding.trackList, image.data() + 64);
    EXPECT_EQ(binding.getTrackCount(), 3);
    EXPECT_EQ(binding.getTrackNodeId(2), 7);
    EXPECT_EQ(binding.getTrackBone(0), 1);
    EXPECT_EQ(binding.getTrackBone(1), 0);
    EXPECT_EQ(binding.getTrackBone(2), -1) << "node id beyond the skeleton's table";
    EXPECT_EQ(binding.getTrackBone(3), -1);
    // Track 1 stores offset 2, and 2 * 16 = 32 bytes are counted from the start of the track list,
    // not of the image.
    EXPECT_EQ(binding.getTrackData(1), image.data() + 64 + 32);
    EXPECT_EQ(binding.getTrackData(-1), nullptr);

    EXPECT_EQ(vxgl::getMotionTrackList(image.data(), image.size(), 100000, nullptr), nullptr)
        << "entry past the image";
    EXPECT_EQ(vxgl::getMotionTrackList(image.data(), image.size(), -1, nullptr), nullptr);

    // A count field of 0x8000 is 32768 tracks: read unsigned, and far more than the image holds.
    const std::vector<uint8_t> big = motionImage({0}, 0x8000);
    EXPECT_EQ(vxgl::getMotionTrackList(big.data(), big.size(), 0, nullptr), nullptr);
    std::vector<uint8_t> room = big;
    // This is the exact size needed: 4 bytes of list header plus 8 for each of 32768 tracks. The
    // added tracks are all zero.
    room.resize(64 + 4 + 8 * 0x8000);
    vxgl::S_MOTION_BINDING wide;
    wide.trackList = vxgl::getMotionTrackList(room.data(), room.size(), 0, &wide.trackListBytes);
    ASSERT_NE(wide.trackList, nullptr);
    EXPECT_EQ(wide.getTrackCount(), 32768);

    // Through the motion data and the model data's skeleton directory.
    vxgl::S_MODEL_DATA_DESC desc;
    desc.nodes.resize(2);
    vxgl::CModelData* model = vxgl::CModelData::create(desc);
    ASSERT_NE(model, nullptr);
    // The directory keeps the address of the local skeleton, as the comparison below shows, so the
    // skeleton has to outlive its use through the model.
    model->setSkeletonRows({{&skeleton}});
    vxgl::CMotionData motion(10.0f, {{0, {}}, {1, {}}, {7, {}}});
    vxgl::S_MOTION_BINDING bound;
    motion.bindSkeleton(bound, *model, 0, 0);
    EXPECT_EQ(bound.skeleton, &skeleton);
    EXPECT_EQ(bound.getTrackCount(), 3);
    // The binding is reused on purpose: a lookup outside the directory must clear the skeleton
    // left by the previous call.
    motion.bindSkeleton(bound, *model, 1, 0);
    EXPECT_EQ(bound.skeleton, nullptr);
    EXPECT_EQ(model->getSkeletonAt(1, 0), nullptr);
    model->release();
}

TEST(ModelSkeleton, ParentMatrixPrefersTheExplicitMatrixThenTheAttachment) {
    const std::vector<uint8_t> parentBytes = skeletonImage({2, 0, 1}, {-1, 0, 1});
    // Bone 0 refers to node 2 of the parent skeleton, which is the parent's bone 1.
    const std::vector<uint8_t> childBytes = skeletonImage({0}, {int32_t(0x80000002u)});
    vxgl::S_MODEL_SKELETON parentSkeleton, childSkeleton;
    ASSERT_TRUE(parentSkeleton.bind(parentBytes.data(), parentBytes.size(), 0, 64));
    ASSERT_TRUE(childSkeleton.bind(childBytes.data(), childBytes.size(), 0, 64));
    vxgl::S_MODEL_DATA_DESC desc;
    desc.nodes.resize(3);
    vxgl::CModelData* parentData = vxgl::CModelData::create(desc);
    vxgl::CModelData* childData = vxgl::CModelData::create(desc);
    ASSERT_NE(parentData, nullptr);
    ASSERT_NE(childData, nullptr);
    parentData->setSkeletonRows({{&parentSkeleton}});
    childData->setSkeletonRows({{&childSkeleton}});

    vxgl::CModelObject parent, child;
    ASSERT_TRUE(parent.setup(nullptr, parentData, nullptr));
    ASSERT_TRUE(child.setup(nullptr, childData, nullptr));
    // The matrices are all equal, so the checks compare addresses to tell which bone was chosen.
    Matrix4 bones[3] = {Matrix4::identity(), Matrix4::identity(), Matrix4::identity()};
    parent.setBoneMatrices(bones);

    EXPECT_EQ(child.getParentMatrix(), nullptr);
    child.parent = &parent;
    child.parentNodeId = 0;
    // Node 0 maps to bone 2 in the parent's table, and the result points straight into the array
    // given to setBoneMatrices.
    EXPECT_EQ(child.getParentMatrix(), &bones[2]);
    child.parentNodeId = -1; // bone 0's external parent: node 2, bone 1
    EXPECT_EQ(child.getParentMatrix(), &bones[1]);
    child.parentNodeId = 9;
    EXPECT_EQ(child.getParentMatrix(), nullptr) << "a node without a bone";
    const Matrix4 explicitMatrix = Matrix4::identity();
    child.explicitParentMatrix = &explicitMatrix;
    EXPECT_EQ(child.getParentMatrix(), &explicitMatrix);
    // The explicit matrix needs no parent object at all.
    child.parent = nullptr;
    EXPECT_EQ(child.getParentMatrix(), &explicitMatrix);

    // The objects let go of the data before the test releases what create returned, so neither is
    // left holding released data.
    child.releaseModelData();
    parent.releaseModelData();
    parentData->release();
    childData->release();
}

TEST(ModelSkeleton, EulerTranslationAndZRotation) {
    Matrix4 m;
    // The fourth components, 7 and 9, must not reach the matrix: the translation lands in row 3
    // and its last element stays 1.
    Matrix4::setEulerAnglesTranslation(&m, Vector4(0, 0, 0, 7), Vector4(1, 2, 3, 9));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(m.at(row, col), row == col ? 1.0f : 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(m.at(3, 0), 1.0f);
    EXPECT_FLOAT_EQ(m.at(3, 1), 2.0f);
    EXPECT_FLOAT_EQ(m.at(3, 2), 3.0f);
    EXPECT_FLOAT_EQ(m.at(3, 3), 1.0f);

    Matrix4 rotation, expected;
    // With no translation the result must equal the plain Euler rotation. Three different angles
    // make a swapped axis or sign visible.
    Matrix4::setEulerXYZTranslation(&rotation, 0.3f, -0.7f, 1.1f, Vector4(0, 0, 0, 0));
    Matrix4::setEulerAngles(&expected, Vector3(0.3f, -0.7f, 1.1f));
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(rotation.at(row, col), expected.at(row, col), 1e-6f);

    Vector4 v(1, 0, 5, 6);
    // The vector is both source and destination, so x has to survive until the new y is computed.
    // A quarter turn takes (1, 0) to (0, 1) and leaves z and w alone.
    Vector4::rotateZ(&v, v, float(M_PI / 2));
    EXPECT_NEAR(v[0], 0.0f, 2e-3f);
    EXPECT_NEAR(v[1], 1.0f, 2e-3f);
    EXPECT_FLOAT_EQ(v[2], 5.0f);
    EXPECT_FLOAT_EQ(v[3], 6.0f);
}

} // namespace

namespace {

TEST(ModelSkeleton, TheMaterialListCountsOneGroupPerMaterial) {
    vxgl::S_MODEL_DATA_DESC desc;
    desc.nodes.resize(1);
    // The blocks differ in length, one record and two, so the record count checked below also
    // shows that the groups keep the order of the blocks.
    desc.parameterBlocks = {{{"ccrMCol", 0, {1.0f, 1.0f, 1.0f, 1.0f}}},
                            {{"ccrMCol", 0, {0.5f, 0.5f, 0.5f, 1.0f}}, {"gloss", 0, {2.0f}}}};
    vxgl::CModelData* data = vxgl::CModelData::create(desc);
    ASSERT_NE(data, nullptr);
    const vxgl::ModelDataTable* materials = data->getMaterialList();
    ASSERT_NE(materials, nullptr);
    uint32_t count = 0;
    std::memcpy(&count, materials, sizeof(count)); // the list's first word
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(materials->groups[1]->recordCount, 2u);
    data->release();
}

} // namespace
