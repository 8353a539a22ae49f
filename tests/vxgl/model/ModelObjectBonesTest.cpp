// The model object's bones: the hierarchy passes against a plain reference on random skeletons,
// the attached pass on a base object, bone ids with bit 31, the rest pose, the attachment
// interface's defaults, and motions and matrix operations written into the bone matrices.
#include "vxgl/model/ModelObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "MotionFileWriter.h"
#include "SkeletonImage.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/MotionData2.h"

namespace modelobjectbones {

void expectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance, const char* what = "") {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            ASSERT_NEAR(a.at(r, c), b.at(r, c), tolerance) << what << " element " << r << "," << c;
}

Matrix4 product(const Matrix4& a, const Matrix4& b) {
    Matrix4 m;
    Matrix4::multiply(&m, a, b);
    return m;
}

// A model object over model data whose nodes are described here, with its own matrix storage.
struct Posed {
    explicit Posed(const std::vector<vxgl::S_MODEL_NODE>& nodes) {
        vxgl::S_MODEL_DATA_DESC desc;
        desc.nodes = nodes;
        data = vxgl::CModelData::create(desc);
        EXPECT_NE(data, nullptr);
        object.setup(nullptr, data, nullptr);
        matrices.resize(nodes.size());
        object.setBoneMatrices(matrices.data());
    }
    ~Posed() {
        object.releaseModelData();
        data->release();
    }
    vxgl::CModelData* data = nullptr;
    vxgl::CModelObject object;
    std::vector<Matrix4> matrices;
};

vxgl::S_MODEL_NODE node(int32_t parent, uint32_t id, float x = 0.0f) {
    vxgl::S_MODEL_NODE n;
    n.parent = parent;
    n.id = id;
    n.bind.translation = Vector4(x, 0.0f, 0.0f, 1.0f);
    return n;
}

// Random skeletons: parents before their bones, several roots; local transforms with a uniform
// scale per bone.
struct RandomSkeleton {
    explicit RandomSkeleton(uint32_t seed, uint32_t bones) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
        for (uint32_t k = 0; k < bones; ++k) {
            const int32_t parent = k == 0 || random() % 6 == 0 ? -1 : int32_t(random() % k);
            nodes.push_back(node(parent, 100 + k));
            Quaternion q(spread(random), spread(random), spread(random), spread(random));
            Quaternion::normalize(&q, q);
            const float s = 0.5f + 0.5f * (spread(random) + 1.0f);
            Matrix4 m;
            Matrix4::composeScaleRotationTranslation(&m, Vector3(s, s, s), q,
                                                     Vector3(spread(random), spread(random), spread(random)));
            locals.push_back(m);
        }
    }
    // World k = local k x (world of its parent, or root).
    std::vector<Matrix4> reference(const Matrix4& root) const {
        std::vector<Matrix4> world(locals.size());
        for (size_t k = 0; k < locals.size(); ++k)
            world[k] = product(locals[k], nodes[k].parent >= 0 ? world[size_t(nodes[k].parent)] : root);
        return world;
    }
    std::vector<vxgl::S_MODEL_NODE> nodes;
    std::vector<Matrix4> locals;
};

TEST(ModelObjectBonesTest, HierarchyPassesMatchThePlainReference) {
    Matrix4 world;
    Matrix4::composeScaleRotationTranslation(&world, Vector3(2, 2, 2), Quaternion(0, 0.6f, 0, 0.8f), Vector3(1, 2, 3));
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        const RandomSkeleton skeleton(seed, 40);
        Posed posed(skeleton.nodes);
        for (uint8_t scaleMode : {uint8_t(0), uint8_t(1)}) {
            // With uniform scales the scale-compensated pass gives the plain products.
            posed.object.scaleMode = scaleMode;
            for (const Matrix4* root : std::vector<const Matrix4*>{nullptr, &world}) {
                posed.matrices = skeleton.locals;
                posed.object.updateWorldMatrices(root);
                const std::vector<Matrix4> expected = skeleton.reference(root != nullptr ? *root : Matrix4::identity());
                for (size_t k = 0; k < expected.size(); ++k)
                    expectMatrixNear(posed.matrices[k], expected[k], 2e-4f, scaleMode ? "compensated" : "plain");
            }
        }
        // A persistent root matrix wins over the argument and stays set.
        posed.object.scaleMode = 0;
        posed.object.attachMatrix = &world;
        posed.matrices = skeleton.locals;
        posed.object.updateWorldMatrices(nullptr);
        EXPECT_EQ(posed.object.attachMatrix, &world);
        expectMatrixNear(posed.matrices.back(), skeleton.reference(world).back(), 2e-4f);
    }
}

TEST(ModelObjectBonesTest, ScaledUpdateScalesOffsetsByTheParentThenTheAxes) {
    Posed posed({node(-1, 0), node(0, 1), node(1, 2)});
    for (Matrix4& m : posed.matrices)
        Matrix4::makeTranslation(&m, Vector3(1, 0, 0));
    const Vector4 scales[3] = {Vector4(2, 1, 1, 0), Vector4(3, 1, 1, 0), Vector4(1, 1, 5, 0)};
    posed.object.updateWorldMatricesScaled(nullptr, scales);
    // Offsets: bone 1 moves 1 x 2 along x, bone 2 1 x 3 more.
    EXPECT_FLOAT_EQ(posed.matrices[1].at(3, 0), 3.0f);
    EXPECT_FLOAT_EQ(posed.matrices[2].at(3, 0), 6.0f);
    // Then each bone's axes take its own scale.
    EXPECT_FLOAT_EQ(posed.matrices[0].at(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(posed.matrices[2].at(2, 2), 5.0f);
    EXPECT_FLOAT_EQ(posed.matrices[2].at(0, 0), 1.0f);
}

// A base object of three bones (node ids 0, 1, 2 -> bones 2, 0, 1) with the matching skeleton image,
// and an attached object of two roots whose records name base node ids 1 and 2.
struct AttachedPair {
    AttachedPair()
        : baseImage(skeletonimage::build({2, 0, 1}, {-1, 0, 1})),
          childImage(skeletonimage::build({0, 1}, {int32_t(0x80000001u), int32_t(0x80000002u)})),
          base({node(-1, 0, 0), node(0, 1, 0), node(1, 2, 0)}), child({node(-1, 0), node(-1, 1)}) {
        EXPECT_TRUE(baseSkeleton.bind(baseImage.data(), baseImage.size(), 0, skeletonimage::kBoneRecords));
        EXPECT_TRUE(childSkeleton.bind(childImage.data(), childImage.size(), 0, skeletonimage::kBoneRecords));
        base.data->setSkeletonRows({{&baseSkeleton}});
        child.data->setSkeletonRows({{&childSkeleton}});
        for (int b = 0; b < 3; ++b)
            Matrix4::makeTranslation(&base.matrices[size_t(b)], Vector3(0, float(10 * (b + 1)), 0));
        child.object.parent = &base.object;
    }
    void pose() {
        for (Matrix4& m : child.matrices)
            Matrix4::makeTranslation(&m, Vector3(1, 0, 0));
        child.object.updateWorldMatrices(nullptr);
    }
    std::vector<uint8_t> baseImage, childImage;
    vxgl::S_MODEL_SKELETON baseSkeleton, childSkeleton;
    Posed base, child;
};

TEST(ModelObjectBonesTest, AttachedRootsFollowTheirBaseBones) {
    AttachedPair pair;
    // Attach bone -1: root 0 names base node 1 (bone 0, y 10), root 1 node 2 (bone 1, y 20).
    pair.pose();
    EXPECT_EQ(pair.child.matrices[0].translation()[1], 10.0f);
    EXPECT_EQ(pair.child.matrices[1].translation()[1], 20.0f);
    // An attach bone: every root follows base node 0 (bone 2, y 30).
    pair.child.object.parentNodeId = 0;
    pair.pose();
    EXPECT_EQ(pair.child.matrices[0].translation()[1], 30.0f);
    EXPECT_EQ(pair.child.matrices[1].translation()[1], 30.0f);
    // A base bone that resolves to nothing leaves the roots unmultiplied.
    pair.child.object.parentNodeId = 9;
    pair.pose();
    EXPECT_EQ(pair.child.matrices[0].translation()[1], 0.0f);
    EXPECT_EQ(pair.child.matrices[0].translation()[0], 1.0f);
    pair.child.object.parentNodeId = -1;

    // Bit 31 reads the base object's skeleton (by its ids); unknown ids leave out untouched.
    Matrix4 out = Matrix4::identity();
    ASSERT_NE(pair.child.object.getWorldMatrix(int32_t(0x80000002u), &out), nullptr);
    EXPECT_EQ(out.translation()[1], 30.0f) << "base node id 2: base bone 2";
    EXPECT_EQ(pair.child.object.getWorldMatrixPointer(int32_t(0x80000002u)), &pair.base.matrices[2]);
    Matrix4 untouched = Matrix4::identity();
    untouched.at(3, 3) = 7.0f;
    out = untouched;
    EXPECT_EQ(pair.child.object.getWorldMatrix(9, &out), nullptr);
    EXPECT_EQ(pair.child.object.getInverseWorldMatrix(int32_t(0x80000009u), &out), nullptr);
    EXPECT_EQ(pair.child.object.multiplyWorldMatrix(-5, &out, Matrix4::identity()), nullptr);
    EXPECT_TRUE(Matrix4::isEqual(out, untouched));
    pair.child.object.parent = nullptr;
    EXPECT_EQ(pair.child.object.getWorldMatrixPointer(int32_t(0x80000000u)), nullptr) << "no base object";

    // multiplyWorldMatrix gives m x bone; the inverse undoes the bone.
    Matrix4 m, inverse, shouldBeIdentity;
    Matrix4::makeTranslation(&m, Vector3(0, 0, 4));
    pair.child.object.multiplyWorldMatrix(1, &out, m);
    expectMatrixNear(out, product(m, pair.child.matrices[1]), 1e-6f);
    pair.child.object.getInverseWorldMatrix(1, &inverse);
    Matrix4::multiply(&shouldBeIdentity, pair.child.matrices[1], inverse);
    expectMatrixNear(shouldBeIdentity, Matrix4::identity(), 1e-5f);
}

// The framework poses its models through setWorldMatrix: the bones from the pose, then the
// per-frame update with the world matrix, so it gives what the bind pose and updateWorldMatrices
// give (the persistent root matrix first), and under a base object the roots follow its bones.
TEST(ModelObjectBonesTest, SetWorldMatrixIsThePoseAndTheHierarchyUpdate) {
    Matrix4 world, root;
    Matrix4::composeScaleRotationTranslation(&world, Vector3(2, 2, 2), Quaternion(0, 0.6f, 0, 0.8f), Vector3(1, 2, 3));
    Matrix4::makeTranslation(&root, Vector3(0, 0, 9));
    Posed posed({node(-1, 0, 1), node(0, 1, 2), node(1, 2, 4), node(-1, 3, 8)});
    for (const Matrix4* persistent : std::vector<const Matrix4*>{nullptr, &root}) {
        posed.object.attachMatrix = persistent;
        posed.object.resetBindPose();
        posed.object.updateWorldMatrices(&world);
        const std::vector<Matrix4> expected = posed.matrices;
        for (Matrix4& m : posed.matrices)
            m = Matrix4::identity();
        posed.object.setWorldMatrix(&world);
        for (size_t k = 0; k < expected.size(); ++k)
            expectMatrixNear(posed.matrices[k], expected[k], 1e-5f, persistent ? "root matrix" : "world");
        EXPECT_EQ(posed.object.attachMatrix, persistent);
    }

    AttachedPair pair;
    pair.child.object.setWorldMatrix(&world);
    EXPECT_EQ(pair.child.matrices[0].translation()[1], 10.0f) << "root 0 follows base node 1";
    EXPECT_EQ(pair.child.matrices[1].translation()[1], 20.0f) << "root 1 follows base node 2";
}

// A matrix after a node acts on that node's evaluated matrix alone, kept whole (a scale after a
// turn shears): the children were placed from the node before it.
TEST(ModelObjectBonesTest, MatricesAfterANodeChangeThatNodeOnly) {
    Matrix4 world;
    Matrix4::composeScaleRotationTranslation(&world, Vector3(1, 1, 1), Quaternion(0, 0.6f, 0, 0.8f), Vector3(1, 2, 3));
    Posed posed({node(-1, 0, 1), node(0, 1, 2), node(1, 2, 4)});
    posed.object.resetBindPose();
    posed.object.setWorldMatrix(&world);
    const std::vector<Matrix4> plain = posed.matrices;
    Matrix4 turn, after;
    Matrix4::setEulerAngles(&turn, Vector3(0.0f, 0.0f, 0.7f));
    Matrix4::scale(&after, turn, Vector3(3.0f, 1.0f, 1.0f));
    posed.object.setNodeAfterMatrices({{1, after}, {7, after}});
    posed.object.setWorldMatrix(&world);
    expectMatrixNear(posed.matrices[0], plain[0], 1e-5f, "parent");
    expectMatrixNear(posed.matrices[1], product(plain[1], after), 1e-5f, "node");
    expectMatrixNear(posed.matrices[2], plain[2], 1e-5f, "child");
    const Vector4 x = posed.matrices[1].row(0), y = posed.matrices[1].row(1);
    EXPECT_GT(std::fabs(x[0] * y[0] + x[1] * y[1] + x[2] * y[2]), 0.1f) << "the shear is kept";
    posed.object.setNodeAfterMatrices({});
    posed.object.setWorldMatrix(&world);
    expectMatrixNear(posed.matrices[1], plain[1], 1e-5f, "emptied");
}

TEST(ModelObjectBonesTest, RestPoseChainsBindTransformsIntoTheBase) {
    AttachedPair pair;
    // Base bind: node 0 at x 0 (root), node 1 at x 0 under it... give them offsets.
    Posed base({node(-1, 0, 1), node(0, 1, 2), node(1, 2, 4)});
    base.data->setSkeletonRows({{&pair.baseSkeleton}});
    Matrix4 out;
    ASSERT_NE(base.object.getBindPoseWorldMatrix(2, &out), nullptr);
    EXPECT_FLOAT_EQ(out.translation()[0], 7.0f) << "4 + 2 + 1 up the chain";
    EXPECT_EQ(base.object.getBindPoseWorldMatrix(5, &out), nullptr);

    // The attached root 1 follows base bone 1 (node 2): its rest pose adds that bone's.
    pair.child.object.parent = &base.object;
    ASSERT_NE(pair.child.object.getBindPoseWorldMatrix(1, &out), nullptr);
    EXPECT_FLOAT_EQ(out.translation()[0], 3.0f) << "the base bone 1 (x 2 + 1)";
    ASSERT_NE(pair.child.object.getBindPoseWorldMatrix(int32_t(0x80000002u), &out), nullptr);
    EXPECT_FLOAT_EQ(out.translation()[0], 7.0f);
}

TEST(ModelObjectBonesTest, BonePositionBoundsFromTheStartBoneOn) {
    Posed posed({node(-1, 0), node(0, 1), node(1, 2), node(2, 3)});
    const Vector3 positions[4] = {Vector3(-50, 50, 0), Vector3(1, -2, 3), Vector3(-1, 4, 0), Vector3(2, 0, -5)};
    for (size_t k = 0; k < 4; ++k)
        Matrix4::makeTranslation(&posed.matrices[k], positions[k]);
    posed.matrices[1].at(3, 3) = 0.5f;
    Vector4 lo(9, 9, 9, 9), hi(9, 9, 9, 9);
    ASSERT_TRUE(posed.object.getBonePositionBounds(1, &lo, &hi));
    EXPECT_TRUE(lo == Vector4(-1, -2, -5, 0.5f)) << "bone 0 lies before the start";
    EXPECT_TRUE(hi == Vector4(2, 4, 3, 0.5f));
    EXPECT_FALSE(posed.object.getBonePositionBounds(4, &lo, &hi));
    EXPECT_TRUE(hi == Vector4(2, 4, 3, 0.5f));
}

TEST(ModelObjectBonesTest, PoseBuffersBecomeBoneMatrices) {
    Posed posed({node(-1, 0, 1), node(0, 1, 2)});
    std::vector<vxgl::BoneTransform> records(2);
    vxgl::PoseBuffer pose(posed.object.getSkeletonView(), records.data());
    pose.setFromBindPose();
    const float half = 0.5f * kHalfPi;
    records[1].rotation = Quaternion(0, 0, std::sin(half), std::cos(half));
    records[1].scale = Vector4(2, 3, 4, 0);
    posed.object.setPose(pose);
    Matrix4 expected;
    Matrix4::composeScaleRotationTranslation(&expected, Vector3(2, 3, 4), records[1].rotation, Vector3(2, 0, 0));
    expectMatrixNear(posed.matrices[1], expected, 1e-6f, "quaternion buffer");

    // The rotation-vector form: R x diag(scale), then the translation row.
    pose.setFromBindPoseRotationVectors();
    records[1].rotation = Quaternion(0, 0, kHalfPi, 0);
    records[1].scale = Vector4(2, 3, 4, 0);
    posed.object.setPoseFromRotationVectors(pose);
    Matrix4 turn;
    Matrix4::rotationAxis(&turn, Vector3(0, 0, 1), kHalfPi);
    Matrix4::scale(&expected, turn, Vector3(2, 3, 4));
    expected.setTranslation(Vector3(2, 0, 0));
    expectMatrixNear(posed.matrices[1], expected, 1e-6f, "rotation-vector buffer");
}

TEST(ModelObjectBonesTest, AnInterfaceOnlyObjectAnswersNothing) {
    vxgl::IModelAttachment plain;
    Matrix4 out = Matrix4::identity();
    out.at(0, 1) = 5.0f;
    const Matrix4 before = out;
    EXPECT_EQ(plain.getWorldMatrixPointer(3), nullptr);
    EXPECT_EQ(plain.getWorldMatrix(3, &out), nullptr);
    EXPECT_EQ(plain.getInverseWorldMatrix(3, &out), nullptr);
    EXPECT_EQ(plain.multiplyWorldMatrix(3, &out, Matrix4::identity()), nullptr);
    EXPECT_EQ(plain.getBindPoseWorldMatrix(3, &out), nullptr);
    EXPECT_TRUE(Matrix4::isEqual(out, before));
}

TEST(ModelObjectBonesTest, ReleasingTwiceAndRebindingKeepTheCounts) {
    vxgl::S_MODEL_DATA_DESC desc;
    desc.nodes = {node(-1, 0)};
    vxgl::CModelData* data = vxgl::CModelData::create(desc);
    vxgl::CModelObject object;
    ASSERT_TRUE(object.setup(nullptr, data, nullptr));
    EXPECT_EQ(data->getRefCount(), 2);
    ASSERT_TRUE(object.setup(nullptr, data, nullptr));
    EXPECT_EQ(data->getRefCount(), 2);
    vxgl::CModelObject base;
    object.parentNodeId = 4;
    object.attachMatrix = &Matrix4::identity();
    object.setBaseObject(&base);
    EXPECT_EQ(object.parentNodeId, -1);
    EXPECT_EQ(object.attachMatrix, nullptr);
    object.attachMatrix = &Matrix4::identity();
    object.releaseModelData();
    object.releaseModelData();
    EXPECT_EQ(data->getRefCount(), 1);
    EXPECT_EQ(object.getModelData(), nullptr);
    EXPECT_EQ(object.parent, nullptr) << "the base link goes with the data";
    EXPECT_EQ(object.attachMatrix, nullptr);
    // Binding other data releases the old first: its reference, the base link and the root matrix.
    vxgl::CModelData* other = vxgl::CModelData::create(desc);
    ASSERT_TRUE(object.setup(nullptr, data, nullptr));
    object.setBaseObject(&base);
    object.attachMatrix = &Matrix4::identity();
    ASSERT_TRUE(object.setup(nullptr, other, nullptr));
    EXPECT_EQ(data->getRefCount(), 1) << "the old data let go";
    EXPECT_EQ(other->getRefCount(), 2);
    EXPECT_EQ(object.parent, nullptr);
    EXPECT_EQ(object.attachMatrix, nullptr);
    object.releaseModelData();
    other->release();
    data->release();
}

// ---- motions into bone matrices ----

vxgl::CMotionData* loadCurve(const modelfile::CurveMotionFile& file, vxgl::IMemoryAllocator* allocator) {
    const std::vector<uint8_t> bytes = writeCurveMotion(file);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return vxgl::CMotionData::createMotionData(stream, allocator);
}

// One kind-1 (Euler) channel for bone id 1 holding the angles.
modelfile::CurveMotionFile eulerMotion(const Vector3& angles) {
    modelfile::MotionChannel channel{1, vxgl::CMotionData::kKindEuler, {}};
    for (int i = 0; i < 3; ++i)
        channel.curves.push_back(modelfile::constantCurve(angles[i], 2.0f));
    modelfile::CurveMotionFile file;
    file.objects = {{channel}};
    return file;
}

struct Heap {
    Heap() : memory(1u << 20) { allocator.init(memory.data(), memory.size(), 4, 4, 16); }
    std::vector<uint8_t> memory;
    vxgl::CMemoryAllocator allocator;
};

TEST(ModelObjectBonesTest, EulerBlendsUnwrapTowardTheNearerTriple) {
    Heap heap;
    const float b = kPi - 0.1f;
    vxgl::CMotionData* a = loadCurve(eulerMotion(Vector3(0, 0, 0)), &heap.allocator);
    vxgl::CMotionData* far = loadCurve(eulerMotion(Vector3(b, b, b)), &heap.allocator);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(far, nullptr);
    Posed posed({node(-1, 0, 0), node(0, 1, 5)});
    Matrix4 expected;
    const Vector3 unit(1, 1, 1), offset(5, 0, 0);
    for (bool unwrap : {false, true}) {
        posed.object.blendMotion(0, 0, *a, *far, 0.5f, 0.5f, 0.5f, unwrap);
        const Vector3 half = unwrap ? Vector3(-0.05f, 0.05f, -0.05f) : Vector3(b / 2, b / 2, b / 2);
        Matrix4::composeScaleEulerTranslation(&expected, unit, half, offset);
        expectMatrixNear(posed.matrices[1], expected, 1e-5f, unwrap ? "unwrapped" : "direct");
    }
    // Weight 0 and 1 give the ends; selection 0 leaves the bone alone, 1 takes A alone.
    posed.object.blendMotion(0, 0, *a, *far, 0.5f, 0.5f, 1.0f, false);
    Matrix4::composeScaleEulerTranslation(&expected, unit, Vector3(b, b, b), offset);
    expectMatrixNear(posed.matrices[1], expected, 1e-5f, "weight 1");
    uint8_t selection[2] = {0, 0};
    posed.object.blendMotionSelected(0, 0, selection, 2, *a, *far, 0.5f, 0.5f, 0.5f, true);
    expectMatrixNear(posed.matrices[1], expected, 0.0f, "selection 0");
    selection[1] = 1;
    posed.object.blendMotionSelected(0, 0, selection, 2, *a, *far, 0.5f, 0.5f, 0.5f, true);
    Matrix4::composeScaleEulerTranslation(&expected, unit, Vector3(0, 0, 0), offset);
    expectMatrixNear(posed.matrices[1], expected, 1e-6f, "selection 1");

    // applyMotion writes the channel's pose; the bone ids must exist for canApplyMotion.
    posed.object.applyMotion(*far, 0, 0.0f);
    Matrix4::composeScaleEulerTranslation(&expected, unit, Vector3(b, b, b), offset);
    expectMatrixNear(posed.matrices[1], expected, 1e-6f, "applyMotion");
    EXPECT_TRUE(posed.object.canApplyMotion(0, *far));
    vxgl::CMotionData stray(1.0f, {{7, {}}});
    EXPECT_FALSE(posed.object.canApplyMotion(0, stray));
    a->release();
    far->release();
}

TEST(ModelObjectBonesTest, PackedMotionsAndMatrixOperations) {
    Heap heap;
    modelfile::PackedMotionFile file;
    for (uint32_t bone : {0u, 1u, 5u, 2u}) {
        modelfile::PackedChannel position;
        position.kind = 1;
        position.keys = {modelfile::constantKey(float(bone), 1, 2)};
        file.bones.push_back({bone, {position}});
    }
    const std::vector<uint8_t> bytes = writePackedMotion(file);
    vxgl::CMotionData2* motion = vxgl::CMotionData2::createMotionData2FromMemory(bytes.data(), bytes.size(), &heap.allocator);
    ASSERT_NE(motion, nullptr);
    Posed posed({node(-1, 0), node(0, 1), node(1, 2), node(2, 3)});
    for (Matrix4& m : posed.matrices)
        m = Matrix4::identity();
    posed.object.applyMotion2(*motion, 0.0f);
    EXPECT_EQ(posed.matrices[1].translation()[0], 1.0f);
    EXPECT_EQ(posed.matrices[2].translation()[0], 0.0f) << "the walk stopped at bone 5";
    // Blending a motion with itself gives the same pose.
    posed.object.blendMotion2(*motion, *motion, 0.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(posed.matrices[1].translation()[2], 2.0f);
    motion->release();

    // Matrix operations on bone id 1 (translation (1, 2, 3)), X a turn about Y moved by (4, 5, 6).
    Matrix4 x;
    Matrix4::composeRotationTranslation(&x, Quaternion(0, std::sin(0.4f), 0, std::cos(0.4f)), Vector3(4, 5, 6));
    Matrix4 start;
    Matrix4::makeTranslation(&start, Vector3(1, 2, 3));
    Matrix4 rowScaled = start;
    rowScaled.setTranslation(Vector3(4, 10, 18));
    Matrix4 upper = x;
    upper.setTranslation(Vector3(0, 0, 0));
    struct Case {
        uint8_t op;
        Matrix4 expected;
    };
    const Case cases[] = {{0, product(start, x)}, {1, upper}, {2, product(x, start)}, {3, x}, {4, rowScaled}, {9, start}};
    for (const Case& c : cases) {
        posed.matrices[1] = start;
        const vxgl::CModelObject::BoneMatrixOperation ops[] = {{1, c.op, &x}, {77, 3, &x}};
        posed.object.applyBoneMatrixOperations(ops, 2);
        expectMatrixNear(posed.matrices[1], c.expected, 1e-6f, "operation");
    }
    std::vector<Matrix4> all(4, x);
    for (Matrix4& m : posed.matrices)
        m = start;
    posed.object.applyBoneMatrixOperationToAll(1, all.data());
    EXPECT_EQ(posed.matrices[3].translation()[1], 0.0f);
}

} // namespace modelobjectbones
