// Cloth object sets: which records become objects, refused records, failed creation, mesh masks,
// skipped variants, the step order, bone write-back, broadcasts, release order, and the model
// objects that make, keep and drop their sets.
#include "vxgl/cloth/ClothObjectSet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cloth/ClothModelBuilder.h"
#include "vxgl/camera/UpVector.h"
#include "vxgl/cloth/Cloth2Object.h"
#include "vxgl/cloth/ClothRecordObject.h"
#include "vxgl/cloth/SkinnedClothObject.h"
#include "vxgl/cloth/VerletClothObject.h"
#include "vxgl/model/ClothModelObject.h"

namespace cloth_set_test {

using namespace vxgl;
using clothtest::ClothModelBuilder;
using clothtest::ClothRecordSpec;

// Each test describes its records in the builder, gets a set from make() and destroys that set
// itself before it ends. Objects hold references on the model and blocks of the counting heap, so
// a set left alive would show up in TearDown. A test that needs another order of steps builds its
// model and creates its set without make().
class ClothObjectSetTest : public ::testing::Test {
protected:
    // The model is stored in the member before the set is created, so TearDown can release it even
    // when creation returns null. That happens when the model has no cloth records, hence the null
    // checks in the tests. The 0 and the first false ask for no extra collider room and
    // single-buffered objects.
    ClothObjectSet* make(uint32_t nodes = 8) {
        model = builder.build(nodes);
        instance.primary.modelData = model;
        // The instance just points at the test's array, so the count must match its 8 entries, and
        // the array must outlive the set that writes to it.
        instance.primary.boneMatrices = instanceBones;
        instance.primary.boneMatrixCount = 8;
        return createClothObjectSet(&instance, &bones, &heap, 0, false, true);
    }
    void TearDown() override {
        // The model stays null in a test that never calls make() or assigns it.
        if (model != nullptr)
            model->release();
        EXPECT_EQ(heap.getUsedBlockCount(), 0) << "every block given back";
    }

    ClothModelBuilder builder;
    clothtest::CountingAllocator heap;
    clothtest::TestBoneSource bones;
    clothtest::TestInstance instance;
    // The entries start as default matrices, which lets a test tell a bone that was never written
    // from one that was.
    Matrix4 instanceBones[8]{};
    CModelData* model = nullptr;
};

TEST_F(ClothObjectSetTest, OnlySkinnedRecordsFillOnlyTheSkinnedList) {
    builder.addVariant({0, 1, 2, 3, 4, 5, 6, 7});
    ClothRecordSpec& skinned = builder.addSkinned(1, {4});
    skinned.ranges.clear(); // a kinematic particle on bone 4
    skinned.skins.push_back(S_SKINNED_CLOTH_SKIN{0, 1, {4, 0, 0, 0}, {1.0f, 0, 0, 0}, {}});
    ClothObjectSet* set = make();
    ASSERT_NE(set, nullptr);
    // The other lists are checked as well, so a record that landed in two lists would be noticed.
    for (int list = 0; list < ClothObjectSet::kListCount; ++list)
        EXPECT_EQ(set->getCount(list), list == kClothKindSkinned ? 1u : 0u) << list;
    // The list number alone does not prove the class, so the cast checks that the right type was
    // created.
    EXPECT_NE(dynamic_cast<CSkinnedClothObject*>(set->getObject(kClothKindSkinned, 0)), nullptr);
    // The bone source is what the cloth reads and instanceBones is what it writes. They are given
    // different values for bone 4, so the translation (7, 8, 9) can arrive in the instance just by
    // the write-back.
    bones.current[1] = clothtest::translation(0, 1, 0);
    bones.current[4] = clothtest::translation(7, 8, 9);
    instanceBones[4] = Matrix4::identity();
    set->stepAll(1.0f / 60.0f);
    EXPECT_EQ(instanceBones[4].row(3), Vector4(7, 8, 9, 1)) << "the driven bone is written back";
    destroyClothObjectSet(set);
}

TEST_F(ClothObjectSetTest, NoRecordsNoSet) {
    // A collider group alone is no reason for a set: creation has to return null before it asks
    // the heap for anything.
    builder.addColliderGroup(1, {ClothModelBuilder::shape(kClothShapeEllipsoid, 0)});
    EXPECT_EQ(make(), nullptr);
    EXPECT_EQ(heap.getAllocationCount(), 0u);
    EXPECT_EQ(createClothObjectSet(nullptr, &bones, &heap, 0, false, true), nullptr);
}

TEST_F(ClothObjectSetTest, AFailedCreationUndoesTheSet) {
    builder.addCloth(1, 2);
    builder.addCloth(1, 2);
    builder.addCloth(1, 2);
    // Built here rather than by make(), so that the refusal can be set up between the model and
    // the creation. Storing the model in the member still leaves its release to TearDown.
    model = builder.build();
    instance.primary.modelData = model;
    heap.refuseSmallAllocation(3); // the set, the first object, then the second object
    // The set and the first object succeed and the second object is refused, so the third record
    // is never reached. A partly filled set is not handed out: what was made is undone and the
    // result is null.
    EXPECT_EQ(createClothObjectSet(&instance, &bones, &heap, 0, false, true), nullptr);
    EXPECT_GE(heap.freed.size(), 2u) << "the first object's block and the set's";
    const int32_t references = model->getRefCount();
    // The one reference left is the test's own. A count of 2 would mean that the first object was
    // freed without letting go of the model.
    EXPECT_EQ(references, 1) << "the first object gave back its reference on the model";
}

TEST_F(ClothObjectSetTest, RecordsThatDoNotFitTheDataMakeNoObject) {
    ClothRecordSpec& badNeighbour = builder.addCloth(1, 3);
    // Three points have the indices 0 to 2, so 3 is the first one out of range.
    badNeighbour.neighbours[2].down = 3;
    builder.addCloth(1, 3, {5}); // no such collider group
    ClothRecordSpec& badPalette = builder.addCloth2(1, 2);
    badPalette.setWord(16, 4);
    ClothRecordSpec& badSkin = builder.addSkinned(1, {2, 3});
    // The skin names bone 9, while the model is built with the 8 nodes 0 to 7.
    badSkin.skins.push_back(S_SKINNED_CLOTH_SKIN{0, 1, {9, 0, 0, 0}, {-1.0f, 0, 0, 0}, {}});
    ClothRecordSpec& badRange = builder.addSkinned(1, {2});
    badRange.ranges = {0, 1};
    ClothRecordSpec& badPin = builder.addVerletCloth(1, 2);
    badPin.pins.push_back(S_CLOTH_PIN{{0, 1, 0, 0}, {1, 0, 0, 0}, 1, {3, 0, 0, 0}, {}});
    badPin.setWord(0x10, uint32_t(builder.addPalette({{1, 0, 0}})));
    builder.addPonytail(1, {2, 3});
    ClothObjectSet* set = make();
    ASSERT_NE(set, nullptr);
    // A refused record keeps its place as a null entry instead of being left out. Indices
    // therefore go on matching the record numbers, which the cloth numbers of the meshes rely on,
    // and callers of getObject must expect null.
    EXPECT_EQ(set->getCount(kClothKindCloth), 2u);
    EXPECT_EQ(set->getObject(kClothKindCloth, 0), nullptr);
    EXPECT_EQ(set->getObject(kClothKindCloth, 1), nullptr);
    EXPECT_EQ(set->getObject(kClothKindCloth2, 0), nullptr);
    EXPECT_EQ(set->getObject(kClothKindSkinned, 0), nullptr);
    EXPECT_EQ(set->getObject(kClothKindSkinned, 1), nullptr);
    EXPECT_EQ(set->getObject(kClothKindVerletCloth, 0), nullptr);
    EXPECT_NE(set->getObject(kClothKindPonytail, 0), nullptr) << "a sound record next to them is made";
    // Both the broadcast and the step walk over the lists, so each has to pass the null entries
    // and still reach the ponytail.
    set->requestReset();
    set->stepAll(0.02f); // null entries are skipped
    destroyClothObjectSet(set);
}

TEST_F(ClothObjectSetTest, MeshMasksShowAVerletRecordOnlyWithItsClothNumber) {
    for (int i = 0; i < 3; ++i)
        builder.addVerletCloth(1, 2);
    // Each pair is a visible flag and a cloth number, and Verlet record i has the number 10000 +
    // i. Record 2 is shown in variants 0 and 2. In variant 1 its mesh is hidden, and the visible
    // mesh there has number 2, which is not 10002.
    builder.addVariant({0, 1}, {{1, 10002}});
    builder.addVariant({0, 1}, {{1, 2}, {0, 10002}});
    builder.addVariant({0, 1}, {{1, 10001}, {1, 10002}});
    ClothObjectSet* set = make();
    ASSERT_NE(set, nullptr);
    // Bit v is set when variant v does not show the record. Record 2 lacks just variant 1, giving
    // 0b010; record 1 appears in variant 2 alone, giving 0b011; record 0 has no mesh in any
    // variant, giving 0b111.
    EXPECT_EQ(set->getObject(kClothKindVerletCloth, 2)->getVariantSkipMask(), 0b010u);
    EXPECT_EQ(set->getObject(kClothKindVerletCloth, 1)->getVariantSkipMask(), 0b011u);
    EXPECT_EQ(set->getObject(kClothKindVerletCloth, 0)->getVariantSkipMask(), 0b111u);
    destroyClothObjectSet(set);
}

TEST_F(ClothObjectSetTest, ASkippedVariantIsNeitherSteppedNorWrittenButHearsBroadcasts) {
    builder.addVariant({0, 1, 2, 3});
    builder.addVariant({0, 1, 2, -1}); // lacks the joint bone 3
    builder.addPonytail(1, {3});
    ClothObjectSet* set = make();
    ASSERT_NE(set, nullptr);
    CClothBaseObject* ponytail = set->getObject(kClothKindPonytail, 0);
    EXPECT_TRUE(ponytail->isSkippedInVariant(1));
    instance.primary.variant = 1;
    // The root and the joint bone get different heights, 5 and 9, so that the later check can tell
    // a simulated joint from a copy of the source bone.
    bones.current[1] = clothtest::translation(0, 5, 0);
    bones.current[3] = clothtest::translation(0, 9, 0);
    set->stepAll(0.02f);
    EXPECT_TRUE(Matrix4::isEqual(ponytail->getRootMatrix(), Matrix4::identity())) << "not stepped";
    EXPECT_TRUE(Matrix4::isEqual(instanceBones[3], Matrix4())) << "not written";
    // The limits are kept squared, ready for comparing with squared speeds, and without a change
    // of unit: 565.4867 squared is about 319775.2. They must arrive although the current variant
    // skips the object, or it would return with old limits.
    set->setTeleportLimits(10800.0f, 565.4867f);
    EXPECT_EQ(ponytail->getTeleportLinearSq(), 10800.0f * 10800.0f);
    EXPECT_NEAR(ponytail->getTeleportAngularSq(), 319775.2f, 0.1f);
    // The skip is looked up at each step, so switching the variant back is enough for the same set
    // to move and write again.
    instance.primary.variant = 0;
    set->stepAll(0.02f);
    EXPECT_EQ(ponytail->getRootMatrix().row(3), Vector4(0, 5, 0, 1));
    EXPECT_EQ(instanceBones[3].row(3), Vector4(0, 5, 0, 1)) << "the joint's rest frame times the root";
    destroyClothObjectSet(set);
}

TEST_F(ClothObjectSetTest, TheSixListsAreSteppedInOrder) {
    // The records are added in an order unlike that of the lists, and each has its own root bone,
    // so the bone numbers asked for reveal the order of stepping. No record has root 4, so that
    // number does not appear.
    builder.addCloth2(6, 1);
    builder.addSkinned(5, {});
    builder.addVerletCloth(3, 1);
    builder.addPonytail(2, {4});
    builder.addCloth(1, 1);
    ClothObjectSet* set = make();
    ASSERT_NE(set, nullptr);
    // Creating the objects may already have asked for bones; only the queries of the step count.
    bones.queries.clear();
    set->stepAll(0.02f);
    // An object may ask for its root more than once; the roots come in list order.
    bones.queries.erase(std::unique(bones.queries.begin(), bones.queries.end()), bones.queries.end());
    EXPECT_EQ(bones.queries, (std::vector<int32_t>{1, 2, 3, 5, 6}));
    destroyClothObjectSet(set);
}

TEST_F(ClothObjectSetTest, SuspendedObjectsOnlyTrackTheirRoot) {
    builder.addCloth(1, 2);
    builder.addSkinned(1, {2});
    ClothObjectSet* set = make();
    ASSERT_NE(set, nullptr);
    set->setActive(false);
    bones.current[1] = clothtest::translation(100, 0, 0);
    set->stepAll(0.5f);
    // The root moved 100 units in 0.5 s, which gives the velocity of 200. Tracking goes on while
    // suspended, so the objects know their root's motion when they are switched on again.
    for (int list : {kClothKindCloth, kClothKindSkinned}) {
        CClothBaseObject* object = set->getObject(list, 0);
        EXPECT_FALSE(object->isActive());
        EXPECT_FALSE(object->isReadyToStep()) << "the pending reset waits for the simulation";
        EXPECT_EQ(object->getRootLinearVelocity()[0], 200.0f);
    }
    set->setActive(true);
    // The root has not moved since the last step; this one carries out the pending reset, after
    // which the object is ready.
    set->stepAll(0.5f);
    EXPECT_TRUE(set->getObject(kClothKindCloth, 0)->isReadyToStep());
    destroyClothObjectSet(set);
}

TEST_F(ClothObjectSetTest, ReleaseRunsFromTheLastEntry) {
    for (int i = 0; i < 3; ++i)
        builder.addPonytail(1, {2});
    ClothObjectSet* set = make();
    ASSERT_NE(set, nullptr);
    // The addresses are noted beforehand because the set can no longer be asked once it has let go
    // of its objects.
    std::vector<void*> objects;
    for (uint32_t i = 0; i < 3; ++i)
        objects.push_back(set->getObject(kClothKindPonytail, i));
    heap.freed.clear();
    set->releaseObjects();
    // More blocks may follow, but the first three freed must be the objects themselves, with no
    // other block given back before or between them.
    ASSERT_GE(heap.freed.size(), 3u);
    EXPECT_EQ(heap.freed[0], objects[2]);
    EXPECT_EQ(heap.freed[1], objects[1]);
    EXPECT_EQ(heap.freed[2], objects[0]);
    // The set outlives its objects with empty lists and still has to be destroyed on its own.
    EXPECT_EQ(set->getCount(kClothKindPonytail), 0u);
    destroyClothObjectSet(set);
}

TEST_F(ClothObjectSetTest, BroadcastsReachEveryObject) {
    builder.addCloth(1, 1);
    builder.addPonytail(1, {2});
    builder.addCloth2(1, 1);
    ClothObjectSet* set = make();
    ASSERT_NE(set, nullptr);
    set->setOwnTeleportLimitsEnabled(false);
    set->setInertiaLimits(2.0f, 3.0f);
    set->setWind(Vector3(1.0f, 0.0f, 0.0f));
    set->requestResetWithPreroll(2.0f);
    set->setElementPair(0.4f, 0.008f);
    for (int list : {kClothKindCloth, kClothKindPonytail, kClothKindCloth2}) {
        CClothBaseObject* object = set->getObject(list, 0);
        EXPECT_FALSE(object->usesOwnTeleportLimits());
        // The second limit is the angular one, stored squared: 3 becomes 9.
        EXPECT_EQ(object->getInertiaAngularSq(), 9.0f);
        EXPECT_EQ(object->getWind(), Vector4(1, 0, 0, 0));
        EXPECT_EQ(object->getFlags() & CClothBaseObject::kResetWithPreroll,
                  CClothBaseObject::kResetWithPreroll);
        EXPECT_EQ(object->getPrerollScale(), 2.0f);
        // Second-generation cloth does not take the element pair and stays at 0; the others take
        // 0.4.
        EXPECT_EQ(object->getElementPair()[0], list == kClothKindCloth2 ? 0.0f : 0.4f);
    }
    // The Cloth2 object takes the reader's index and hands its other output buffer over.
    auto* cloth2 = dynamic_cast<CCloth2Object*>(set->getObject(kClothKindCloth2, 0));
    ASSERT_NE(cloth2, nullptr);
    // Noted before the flip, as afterwards the two buffers must have changed places, not been
    // replaced by new ones.
    Vector4* const before[2] = {cloth2->getOutputBuffer(0), cloth2->getOutputBuffer(1)};
    set->flipOutputBuffers(5);
    EXPECT_EQ(cloth2->getOutputIndex(), 5u);
    EXPECT_EQ(cloth2->getOutputBuffer(0), before[1]);
    EXPECT_EQ(cloth2->getOutputBuffer(1), before[0]);
    // A replacement object is held by the set; the old one goes.
    CClothBaseObject* first = set->getObject(kClothKindCloth, 0);
    // Without this extra reference the set would hold the last one, and putting null in its place
    // would destroy the object. The count goes from 2 to 1 when the set lets go, back to 2 when it
    // takes the object again, and to 1 after the release below, with the set as sole holder.
    first->addRef();
    set->setObject(kClothKindCloth, 0, nullptr);
    EXPECT_EQ(first->getRefCount(), 1);
    set->setObject(kClothKindCloth, 0, first);
    first->release();
    EXPECT_EQ(set->getObject(kClothKindCloth, 0), first);
    destroyClothObjectSet(set);
}

// Each class's gravity is its record's scale times 980 along minus the program's up vector.
TEST_F(ClothObjectSetTest, EveryClassFallsAlongMinusTheUpVector) {
    // Each record's gravity scale (at its class's own place in the record) is 0.5.
    builder.addCloth(1, 1).setFloat(0x24, 0.5f);
    builder.addVerletCloth(1, 1).setFloat(0x14, 0.5f);
    builder.addPonytail(1, {2}).setFloat(16, 0.5f);
    builder.addSkinned(1, {2}).setFloat(48, 0.5f);
    builder.addCloth2(1, 1).setFloat(48, 0.5f);
    const float sideways[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    // The up vector belongs to the whole program. It is turned before the set is made, because the
    // objects work out their gravity at creation, and turned back before the first assertion, so
    // that a failing test does not leave it sideways for the next one.
    setUpVector(sideways);
    ClothObjectSet* set = make();
    const float upright[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    setUpVector(upright);
    ASSERT_NE(set, nullptr);
    for (int list : {kClothKindCloth, kClothKindVerletCloth, kClothKindPonytail, kClothKindSkinned,
                     kClothKindCloth2}) {
        SCOPED_TRACE(list);
        ASSERT_NE(set->getObject(list, 0), nullptr);
        // 0.5 x 980 = 490 along minus z. The up vector is y again by now, so the value must have
        // been stored when the object was made.
        EXPECT_EQ(set->getObject(list, 0)->getGravity(), Vector4(0, 0, -490, 0));
    }
    destroyClothObjectSet(set);
}

// The drawing finds each sheet by its mesh's cloth number: cloth objects by their index, Verlet
// cloth from 10000, second-generation cloth from 20000 with its published positions; hair and
// skinned cloth draw no sheet.
TEST_F(ClothObjectSetTest, TheDrawnSheetsGoByTheirClothNumbers) {
    // The point counts 2, 3, 4 and 5 all differ, so sheets that were mixed up could not pass by
    // chance.
    builder.addCloth(1, 2);
    builder.addCloth(1, 3);
    builder.addVerletCloth(1, 4);
    builder.addCloth2(1, 5);
    builder.addPonytail(1, {2});
    builder.addSkinned(1, {});
    ClothObjectSet* set = make();
    ASSERT_NE(set, nullptr);
    struct Sheet {
        const CClothBaseObject* object;
        uint32_t number;
        const Vector4* points;
        uint32_t count;
    };
    std::vector<Sheet> sheets;
    forEachDrawnClothSheet(*set, [&](const CClothBaseObject& object, uint32_t number, const Vector4* points,
                                     uint32_t count) { sheets.push_back({&object, number, points, count}); });
    ASSERT_EQ(sheets.size(), 4u);
    // The list an object is in decides its class, so a static cast will do here.
    const auto* cloth0 = static_cast<const CClothObject*>(set->getObject(kClothKindCloth, 0));
    const auto* cloth1 = static_cast<const CClothObject*>(set->getObject(kClothKindCloth, 1));
    const auto* verlet = static_cast<const CVerletClothObject*>(set->getObject(kClothKindVerletCloth, 0));
    const auto* cloth2 = static_cast<const CCloth2Object*>(set->getObject(kClothKindCloth2, 0));
    const Sheet expected[] = {{cloth0, 0, cloth0->getOutputPositions(), 2},
                              {cloth1, 1, cloth1->getOutputPositions(), 3},
                              {verlet, 10000, verlet->getOutputPositions(), 4},
                              {cloth2, 20000, cloth2->getPublishedPositions(), 5}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sheets[i].object, expected[i].object) << i;
        EXPECT_EQ(sheets[i].number, expected[i].number) << i;
        EXPECT_EQ(sheets[i].points, expected[i].points) << i;
        EXPECT_EQ(sheets[i].count, expected[i].count) << i;
    }
    EXPECT_EQ(cloth2->getPublishedPositions(), cloth2->getPositions()) << "single-buffered";
    destroyClothObjectSet(set);
}

TEST_F(ClothObjectSetTest, ModelObjectsMakeKeepAndDropTheirSets) {
    builder.addCloth(0, 1);
    CModelData* first = builder.build();
    ClothModelBuilder other;
    other.addSkinned(0, {});
    other.addSkinned(0, {});
    CModelData* second = other.build();
    ClothModelBuilder none;
    CModelData* bare = none.build();
    {
        CClothModelObject object;
        ASSERT_TRUE(object.setup(&heap, first, nullptr));
        ClothObjectSet* set = object.getClothObjectSet();
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(object.setup(&heap, first, nullptr));
        EXPECT_EQ(object.getClothObjectSet(), set) << "the same data keeps its set";
        // Other data replaces the set: the two skinned records take the place of the single cloth.
        ASSERT_TRUE(object.setup(&heap, second, nullptr));
        ASSERT_NE(object.getClothObjectSet(), nullptr);
        EXPECT_EQ(object.getClothObjectSet()->getCount(kClothKindSkinned), 2u);
        // A model without cloth is no error: setup succeeds, and the former set is dropped without
        // a new one.
        ASSERT_TRUE(object.setup(&heap, bare, nullptr));
        EXPECT_EQ(object.getClothObjectSet(), nullptr);
        ASSERT_TRUE(object.setup(&heap, first, nullptr));
        // The option and flags reach the set: the framework's make single-buffered objects with
        // no extra collider room; others are passed through.
        const CClothBaseObject* bound = object.getClothObjectSet()->getObject(kClothKindCloth, 0);
        ASSERT_NE(bound, nullptr);
        EXPECT_FALSE(bound->isDoubleBuffered());
        // This makes a further set that belongs to the caller, apart from the object's own, so it
        // has to be destroyed here.
        ClothObjectSet* doubled = object.createClothFor(&heap, 3, true, true);
        ASSERT_NE(doubled, nullptr);
        const CClothBaseObject* apart = doubled->getObject(kClothKindCloth, 0);
        ASSERT_NE(apart, nullptr);
        EXPECT_TRUE(apart->isDoubleBuffered());
        EXPECT_EQ(apart->getColliderCapacity(), bound->getColliderCapacity() + 3);
        destroyClothObjectSet(doubled);
        // Letting go of the model data takes the set with it, since its objects depend on that
        // model.
        object.releaseModelData();
        EXPECT_EQ(object.getClothObjectSet(), nullptr);
    }
    // One reference is left on each, the one from build(), after setup was run on the first model
    // three times and on the second once.
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(second->getRefCount(), 1);
    first->release();
    second->release();
    bare->release();
}

} // namespace cloth_set_test
