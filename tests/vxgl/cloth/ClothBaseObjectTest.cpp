// The cloth object base: collider capacity and storage, duplicate pairs, removals, collider
// matrices from the rest pose, variant skip bits, the limits, the state switches and the
// double-buffered snapshot hand-over.
#include "vxgl/cloth/ClothBaseObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "cloth/ClothModelBuilder.h"
#include "vxgl/camera/UpVector.h"
#include "vxgl/cloth/ClothObjectSet.h"

namespace cloth_base_test {

using namespace vxgl;
using clothtest::ClothModelBuilder;

// A bare base object in a block of its own, owned by a real set (its allocator and arena).
class BareObject final : public CClothBaseObject {
public:
    using CClothBaseObject::CClothBaseObject;
    // The object was placed at the start of a raw heap block by make(), so it is torn down in
    // place and a plain delete would not match how it was made.
    void destroySelf() override { destroyInBlock(); }
    // As after a reset: no reset pending.
    void markReady() { setFlag(kResetPending, false); }
};

// Gives each test one model, one set made from it and make() for objects in blocks of the counting
// heap. Every object has to be released before the test body ends, because TearDown destroys the
// set and then expects no used block.
class ClothBaseObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Group A is of kind 1 with two shapes, on bones 2 and 3. Group B is of kind 2 with one
        // shape, on bone 4. The counts 2, 1 and 3 in the tests come from here.
        groupA = builder.addColliderGroup(1, {ClothModelBuilder::shape(kClothShapeEllipsoid, 2),
                                              ClothModelBuilder::shape(kClothShapePlane, 3)});
        groupB = builder.addColliderGroup(2, {ClothModelBuilder::shape(kClothShapeCapsule, 4)});
        builder.addPonytail(1, {2});
        builder.addVariant({0, 1, 2});        // bones 0-2
        // The index in a map is the bone and -1 marks a bone the variant does not have. The first
        // map ends at bone 2, so bone 3 lies past its end, while this one reaches bone 4.
        builder.addVariant({0, 1, -1, 3, 4}); // lacks bone 2
        model = builder.build();
        instance.primary.modelData = model;
        set = createClothObjectSet(&instance, &bones, &heap, 0, false, false);
        ASSERT_NE(set, nullptr);
        groups[0] = groupA;
        groups[1] = groupB;
    }
    void TearDown() override {
        // The block count is read last, after the set and the fixture's model reference are gone,
        // so that anything still held shows up as a leak.
        destroyClothObjectSet(set);
        model->release();
        EXPECT_EQ(heap.getUsedBlockCount(), 0);
    }

    // An object whose block has room for extra entries beyond its groups' shapes.
    BareObject* make(uint32_t groupCount, uint32_t extra, bool doubleBuffered = false) {
        // The collider area starts at this offset, rounded up to a multiple of 16. Both the block
        // size and the offset go to the constructor, so they must come from the same head value.
        const uint32_t head = clothRoundUp16(sizeof(BareObject));
        // The area is sized for the shapes of all the given groups plus the extra entries,
        // whatever their kind. With both groups and no extra that is 2 + 1 = 3 entries, although
        // attaching fills only two.
        const uint32_t size =
            head + CClothBaseObject::colliderAreaSize(groupCount, groups, model, extra, doubleBuffered);
        void* block = heap.allocate(size, S_ALLOC_TAG{});
        // The argument 1 is the root bone, whose rest frame the collider matrices are expressed
        // in.
        auto* object = new (block) BareObject(size, head, set, model, &bones, 1, nullptr, doubleBuffered);
        object->attachColliderGroups(groupCount, groups);
        return object;
    }

    ClothModelBuilder builder;
    clothtest::CountingAllocator heap;
    clothtest::TestBoneSource bones;
    clothtest::TestInstance instance;
    // The fixture holds one reference, which TearDown gives back.
    CModelData* model = nullptr;
    ClothObjectSet* set = nullptr;
    uint32_t groupA = 0, groupB = 0;
    // make(1, ...) uses group A alone and make(0, ...) uses neither, leaving just the extra
    // entries as capacity.
    uint32_t groups[2] = {};
};

TEST(ClothColliderCapacity, TheLargestCountThatFits) {
    // Bytes for n colliders: 96 each, 48 fixed, and for each buffer 56 plus 8 per collider,
    // rounded up to 16. With one buffer, n = 1 gives 96 + 48 + 64 = 208 and n = 2 gives 192 + 48 +
    // 80 = 320.
    auto area = [](uint32_t n, uint32_t buffers) {
        return n * 96 + 48 + buffers * ((8 * n + 56 + 15) & ~15u);
    };
    for (uint32_t buffers : {1u, 2u}) {
        // Even the empty layout does not fit here (111 bytes with one buffer), and the result has
        // to be 0 and not a wrapped unsigned number.
        EXPECT_EQ(CClothBaseObject::colliderCapacityFor(area(0, buffers) - 1, buffers), 0u);
        for (uint32_t n : {0u, 1u, 2u, 7u, 16u, 100u}) {
            EXPECT_EQ(CClothBaseObject::colliderCapacityFor(area(n, buffers), buffers), n)
                << n << " " << buffers;
            // One byte short of the next size still yields n. With one buffer, 208 to 319 bytes
            // all hold one collider.
            EXPECT_EQ(CClothBaseObject::colliderCapacityFor(area(n + 1, buffers) - 1, buffers), n);
        }
    }
}

TEST_F(ClothBaseObjectTest, GroupsOfKindOneAreAttachedAndDuplicatesRefused) {
    BareObject* object = make(2, 0);
    EXPECT_EQ(object->getColliderCapacity(), 3u) << "room for both groups' shapes";
    ASSERT_EQ(object->getColliderCount(), 2u) << "only the kind-1 group is attached at construction";
    const S_CLOTH_COLLIDER_DESC* ellipsoid = clothGroupShapes(clothColliderGroup(model, groupA));
    EXPECT_FALSE(object->appendCollider(ellipsoid, &bones));
    EXPECT_EQ(object->getColliderCount(), 2u);
    clothtest::TestBoneSource other;
    // An entry is identified by shape and bone source together. This third one takes the last free
    // place, so the storage does not have to grow.
    EXPECT_TRUE(object->appendCollider(ellipsoid, &other)) << "the same shape on another source";
    EXPECT_EQ(object->getColliderCount(), 3u);
    EXPECT_TRUE(object->hasCollider(ellipsoid, &other));
    EXPECT_TRUE(object->hasEnabledColliders());
    // Switching off kind 1 also silences the entry appended by hand, since no enabled collider is
    // left.
    object->setColliderGroupKindEnabled(1, false);
    EXPECT_FALSE(object->hasEnabledColliders());
    object->release();
}

TEST_F(ClothBaseObjectTest, OutgrownCollidersMoveToBlocksOfSixteenThenDouble) {
    BareObject* object = make(0, 0);
    ASSERT_EQ(object->getColliderCapacity(), 0u);
    // The shapes have equal contents but distinct addresses, and that is enough for them not to
    // count as duplicates. The vector is never resized, so the stored pointers stay valid.
    std::vector<S_CLOTH_COLLIDER_DESC> shapes(17, ClothModelBuilder::shape(kClothShapeEllipsoid, 0));
    // Taken after make(), so the object's own block is already counted and the difference is the
    // collider storage alone.
    const int64_t before = heap.getUsedBlockCount();
    ASSERT_TRUE(object->appendCollider(&shapes[0], &bones));
    EXPECT_EQ(object->getColliderCapacity(), 16u);
    EXPECT_EQ(heap.getUsedBlockCount(), before + 1);
    const void* sixteen = object->getColliders();
    for (int i = 1; i < 17; ++i)
        ASSERT_TRUE(object->appendCollider(&shapes[size_t(i)], &bones)) << i;
    EXPECT_EQ(object->getColliderCapacity(), 32u);
    EXPECT_EQ(heap.getUsedBlockCount(), before + 1) << "the 16-entry block was freed";
    ASSERT_FALSE(heap.freed.empty());
    // The entries begin at the very start of their block, so the pointer from getColliders() is
    // also the one handed back to the heap.
    EXPECT_EQ(heap.freed.back(), sixteen);
    for (uint32_t i = 0; i < 17; ++i)
        EXPECT_EQ(object->getCollider(i)->shape, &shapes[i]) << "entries keep their order";
    object->release();
}

TEST_F(ClothBaseObjectTest, RemovalsKeepTheOrderOfTheRest) {
    BareObject* object = make(0, 8);
    std::vector<S_CLOTH_COLLIDER_DESC> shapes(7, ClothModelBuilder::shape(kClothShapeEllipsoid, 0));
    for (auto& s : shapes)
        ASSERT_TRUE(object->appendCollider(&s, &bones));
    // The end is exclusive: entries 2, 3 and 4 go, and the former 5 and 6 move down to 2 and 3.
    object->removeColliderRange(2, 5);
    ASSERT_EQ(object->getColliderCount(), 4u);
    const S_CLOTH_COLLIDER_DESC* expected[] = {&shapes[0], &shapes[1], &shapes[5], &shapes[6]};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(object->getCollider(i)->shape, expected[i]);
    // An end past the count is cut to it. With four entries, 3 to 99 removes just the last one,
    // shapes[6].
    object->removeColliderRange(3, 99);
    EXPECT_EQ(object->getColliderCount(), 3u);

    // One shape on two sources in adjacent entries goes in one removal.
    clothtest::TestBoneSource other;
    ASSERT_TRUE(object->appendCollider(&shapes[5], &other));
    // The entries are now shapes 0, 1, 5 and 5 again. A loop that stepped on after each removal
    // would skip the second 5, because it slides into the place of the first.
    object->removeCollidersOfShape(&shapes[5]);
    ASSERT_EQ(object->getColliderCount(), 2u);
    EXPECT_EQ(object->getCollider(0)->shape, &shapes[0]);
    EXPECT_EQ(object->getCollider(1)->shape, &shapes[1]);
    object->removeCollidersOfSource(&bones);
    EXPECT_EQ(object->getColliderCount(), 0u);
    object->release();
}

TEST_F(ClothBaseObjectTest, GroupsOfAKindComeAndGo) {
    BareObject* object = make(2, 0);
    clothtest::TestBoneSource other;
    // The capsule of group B comes in as the third entry and fits the capacity already reserved
    // for it.
    object->addColliderGroupsOfKind(&other, 2);
    ASSERT_EQ(object->getColliderCount(), 3u);
    // The ellipsoid and the plane leave, so the capsule moves from index 2 to index 0.
    object->removeColliderGroupsOfKind(1);
    ASSERT_EQ(object->getColliderCount(), 1u);
    EXPECT_EQ(object->getCollider(0)->shape->type, uint32_t(kClothShapeCapsule));
    // Unlike the removals, this gives up the storage too, so the capacity falls to 0 and a later
    // append would have to allocate.
    object->releaseColliders();
    EXPECT_EQ(object->getColliderCount(), 0u);
    EXPECT_EQ(object->getColliderCapacity(), 0u);
    object->release();
}

TEST_F(ClothBaseObjectTest, ColliderMatricesComeFromTheRestPose) {
    bones.rest[1] = clothtest::translation(0.0f, 10.0f, 0.0f); // root
    bones.rest[2] = clothtest::translation(5.0f, 10.0f, 0.0f); // the ellipsoid's bone
    bones.rest[3] = clothtest::rotationY(1.5707964f);          // the plane's bone
    BareObject* object = make(0, 4);
    const S_CLOTH_COLLIDER_DESC ellipsoid =
        ClothModelBuilder::shape(kClothShapeEllipsoid, 2, clothtest::scaled(2, 3, 4));
    // A plane whose local axes are neither unit nor square to each other.
    const Matrix4 skew(Vector4(3, 0, 0, 0), Vector4(1, 2, 0, 0), Vector4(0, 0, 5, 0), Vector4(1, 2, 3, 1));
    // Bone 3's quarter turn about y takes (x, y, z) to (z, y, -x). The shape's origin (1, 2, 3)
    // becomes (3, 2, -1), and the root's rest height of 10 then makes it (3, -8, -1), as checked
    // below.
    const S_CLOTH_COLLIDER_DESC plane = ClothModelBuilder::shape(kClothShapePlane, 3, skew);
    ASSERT_NE(object->addCollider(&ellipsoid, &bones), nullptr);
    EXPECT_TRUE(Matrix4::isEqual(object->getCollider(0)->stored, Matrix4::identity()))
        << "a pending reset computes nothing";

    object->markReady();
    object->refreshColliderMatrices();
    // An ellipsoid keeps the scale of its shape matrix in the rows, here 2 and 4, whereas a
    // plane's rows are brought to unit length. Its place is (5, 10, 0) less the root's (0, 10, 0).
    const Matrix4& e = object->getCollider(0)->stored;
    EXPECT_EQ(e.row(0), Vector4(2, 0, 0, 0));
    EXPECT_EQ(e.row(2), Vector4(0, 0, 4, 0));
    EXPECT_EQ(e.row(3), Vector4(5, 0, 0, 1)) << "the bone's rest place in the root's rest frame";

    // With no reset pending, adding computes the matrix at once, so no refresh is needed before
    // reading it.
    S_CLOTH_COLLIDER_STATE* p = object->addCollider(&plane, &bones);
    ASSERT_NE(p, nullptr);
    const Matrix4& m = p->stored;
    for (int r = 0; r < 3; ++r) {
        const Vector4& row = m.row(r);
        EXPECT_NEAR(row[0] * row[0] + row[1] * row[1] + row[2] * row[2], 1.0f, 1e-5f) << r;
        EXPECT_EQ(row[3], 0.0f);
    }
    // The first two rows start out as (3, 0, 0) and (1, 2, 0), which are not square to each other.
    // They are made so, while the third row keeps its direction and merely turns from z to x with
    // the bone.
    EXPECT_NEAR(m.at(0, 0) * m.at(1, 0) + m.at(0, 1) * m.at(1, 1) + m.at(0, 2) * m.at(1, 2), 0.0f, 1e-5f);
    EXPECT_NEAR(m.at(2, 0), 1.0f, 1e-5f) << "the plane keeps its normal's direction";
    EXPECT_NEAR(m.at(3, 0), 3.0f, 1e-5f);
    EXPECT_NEAR(m.at(3, 1), -8.0f, 1e-5f);
    EXPECT_NEAR(m.at(3, 2), -1.0f, 1e-5f);
    object->release();
}

TEST_F(ClothBaseObjectTest, ResumingRefreshesCollidersOnlyWithoutAPendingReset) {
    bones.rest[2] = clothtest::translation(0.0f, 7.0f, 0.0f);
    BareObject* object = make(1, 0);
    object->setActive(false);
    EXPECT_FALSE(object->isActive());
    object->setActive(true);
    EXPECT_TRUE(object->isActive());
    EXPECT_TRUE(Matrix4::isEqual(object->getCollider(0)->stored, Matrix4::identity()));
    object->markReady();
    object->setActive(false);
    object->setActive(true);
    // Nothing calls refreshColliderMatrices() here. The switch back to active alone fills the
    // matrix, with the bone's rest offset of 7.
    EXPECT_EQ(object->getCollider(0)->stored.row(3), Vector4(0, 7, 0, 1));
    object->release();
}

TEST_F(ClothBaseObjectTest, VariantBitsLimitsAndSecondModelData) {
    BareObject* object = make(0, 0);
    object->markVariantsLackingBone(2);
    EXPECT_EQ(object->getVariantSkipMask(), 2u) << "variant 1 maps bone 2 to -1";
    // Variant 0 maps bones 0 to 2, so bone 3 is one past its end and counts as lacking. Variant 1
    // does map it, but its bit from the call before stays set, since marks add up: 2 | 1 = 3.
    object->markVariantsLackingBone(3);
    EXPECT_EQ(object->getVariantSkipMask(), 3u) << "a bone equal to variant 0's map length";
    object->markVariantsLackingBone(0x80000003u);
    EXPECT_EQ(object->getVariantSkipMask(), 3u) << "no second model: nothing";
    object->markVariantSkipped(33);
    EXPECT_TRUE(object->isSkippedInVariant(1));
    EXPECT_TRUE(object->isSkippedInVariant(33));
    EXPECT_FALSE(object->isSkippedInVariant(2));

    // The limits are kept squared, so 3 and 4 read back as 9 and 16.
    object->setTeleportLimits(3.0f, 4.0f);
    EXPECT_EQ(object->getTeleportLinearSq(), 9.0f);
    EXPECT_EQ(object->getTeleportAngularSq(), 16.0f);
    // The stored distance is the argument times 1000.
    object->setMaxStepDistance(0.5f);
    EXPECT_EQ(object->getMaxStepDistance(), 500.0f);
    object->setWind(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(object->getWind(), Vector4(1, 2, 3, 0));

    object->markReady();
    object->setSecondModelData(nullptr);
    EXPECT_TRUE(object->isReadyToStep()) << "unchanged second model data requests no reset";
    // Read while the object lives, so it already includes the object's reference to its first
    // model. Setting the second adds one, and the release drops both, which ends one below this
    // value.
    const int32_t references = model->getRefCount();
    object->setSecondModelData(model);
    EXPECT_FALSE(object->isReadyToStep());
    EXPECT_EQ(model->getRefCount(), references + 1);
    object->release();
    EXPECT_EQ(model->getRefCount(), references - 1) << "the object's references are given back";
}

// A new object's gravity is 980 against the program's up vector, taken when it is made.
TEST_F(ClothBaseObjectTest, GravityFollowsTheUpVectorAtConstruction) {
    BareObject* standard = make(0, 0);
    EXPECT_EQ(standard->getGravity(), Vector4(0, -980, 0, 0));
    const float sideways[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    // The up vector is shared by the whole program, so its four values are copied first and put
    // back straight after construction. Otherwise later tests would see the sideways one.
    const float original[4] = {getUpVector()[0], getUpVector()[1], getUpVector()[2], getUpVector()[3]};
    setUpVector(sideways);
    BareObject* turned = make(0, 0);
    setUpVector(original);
    EXPECT_EQ(turned->getGravity(), Vector4(-980, 0, 0, 0));
    EXPECT_EQ(standard->getGravity(), Vector4(0, -980, 0, 0)) << "an object keeps what it took";
    turned->release();
    standard->release();
}

TEST_F(ClothBaseObjectTest, SnapshotsAlternateBetweenProducerAndConsumer) {
    // Two attached shapes plus one spare entry, so the collider added at the end fits in both
    // buffers without moving the storage.
    BareObject* object = make(1, 1, true);
    ASSERT_TRUE(object->isDoubleBuffered());
    ClothPoseSnapshot* buffer0 = object->getSnapshotBuffer(0);
    ClothPoseSnapshot* buffer1 = object->getSnapshotBuffer(1);
    Matrix4 bonesOfInstance[3];
    instance.primary.boneMatrices = bonesOfInstance;
    instance.primary.boneMatrixCount = 3;
    object->publishSnapshot(&instance);
    // The snapshot holds pointers to the matrices and not copies, so the arrays have to outlive
    // the step that reads them.
    EXPECT_EQ(buffer0->primaryBones, bonesOfInstance);
    EXPECT_EQ(buffer0->primaryLength, 3);
    EXPECT_EQ(buffer0->root, &bones.current[1]);
    // The bone pointers run parallel to the collider entries: index 0 is the ellipsoid on bone 2.
    // They point at the current pose, while the stored collider matrices come from the rest pose.
    EXPECT_EQ(buffer0->colliderBones()[0], &bones.current[2]);
    EXPECT_EQ(object->takeSnapshotForStep(), buffer0);
    object->publishSnapshot(&instance);
    // Publishing fills buffers 0, 1, 0 in turn, and taking follows the same sequence on its own
    // counter. Both start at buffer 0, so each take returns the oldest snapshot not yet consumed.
    object->publishSnapshot(&instance); // the producer may run a frame ahead
    EXPECT_EQ(object->takeSnapshotForStep(), buffer1);
    EXPECT_EQ(object->takeSnapshotForStep(), buffer0);
    // A collider added now lands in the buffer published last.
    S_CLOTH_COLLIDER_DESC extra = ClothModelBuilder::shape(kClothShapeEllipsoid, 5);
    ASSERT_TRUE(object->appendCollider(&extra, &bones));
    // The third publish went to buffer 0 before this collider existed. Appending fills in its bone
    // pointer at index 2 there, or that snapshot would have no bone for the new entry.
    EXPECT_EQ(buffer0->colliderBones()[2], &bones.current[5]);
    object->release();
}

} // namespace cloth_base_test
