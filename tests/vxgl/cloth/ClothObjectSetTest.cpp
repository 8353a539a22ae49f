// Cloth object sets made from model data, and model objects that make, keep and drop them.
#include <gtest/gtest.h>

#include "vxgl/cloth/ClothObject.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/model/ClothModelObject.h"
#include "vxgl/model/ModelData.h"

namespace {

vxgl::CModelData* modelWithCloth(uint32_t cloth, uint32_t skinned) {
    vxgl::S_MODEL_DATA_DESC desc;
    desc.nodes.resize(1);
    desc.clothRecords[0] = cloth;
    desc.clothRecords[4] = skinned;
    return vxgl::CModelData::create(desc);
}

} // namespace

TEST(ClothObjectSet, OneObjectPerRecordInListOrderAndNoneWithoutRecords) {
    vxgl::CModelData* none = modelWithCloth(0, 0);
    EXPECT_EQ(vxgl::createClothObjectSet(none, nullptr), nullptr);
    none->release();

    vxgl::CModelData* data = modelWithCloth(2, 1);
    int owner = 0;
    vxgl::ClothObjectSet* set = vxgl::createClothObjectSet(data, &owner);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getCount(0), 2u);
    EXPECT_EQ(set->getCount(4), 1u);
    EXPECT_EQ(set->getCount(1), 0u);
    EXPECT_NE(dynamic_cast<vxgl::CClothObject*>(set->getObject(0, 1)), nullptr)
        << "the first list holds cloth objects";
    EXPECT_EQ(set->getObject(0, 2), nullptr);
    EXPECT_EQ(set->getObject(6, 0), nullptr);
    EXPECT_EQ(set->getBoundObject(), &owner);

    // Requests wait for the next step, which serves and clears them.
    set->requestTimedReset(0, 0.5f);
    set->requestReset();
    set->stepAll(0.02f);
    const vxgl::CClothBaseObject* object = set->getObject(4, 0);
    EXPECT_EQ(object->getLastServedResets(),
              vxgl::CClothBaseObject::kResetPending | vxgl::CClothBaseObject::kRebaseRoot);
    EXPECT_EQ(object->getResetTime(), 0.5f);
    set->stepAll(0.02f);
    EXPECT_EQ(object->getLastServedResets(), 0u);
    EXPECT_EQ(object->getStepCount(), 2u);
    vxgl::destroyClothObjectSet(set);
    data->release();
}

TEST(ClothObjectSet, SwitchedOffClothObjectsAreNotSteppedWhileTheOtherKindsAre) {
    vxgl::CModelData* data = modelWithCloth(2, 1);
    vxgl::ClothObjectSet* set = vxgl::createClothObjectSet(data, nullptr);
    ASSERT_NE(set, nullptr);
    set->setClothEnabled(false);
    set->stepAll(0.02f);
    for (uint32_t i = 0; i < 2; ++i) {
        const auto* cloth = dynamic_cast<const vxgl::CClothObject*>(set->getObject(0, i));
        ASSERT_NE(cloth, nullptr);
        EXPECT_TRUE(cloth->isSwitchedOff());
        EXPECT_EQ(cloth->getStepCount(), 0u);
    }
    EXPECT_EQ(set->getObject(4, 0)->getStepCount(), 1u) << "a skinned cloth has no switch";
    set->setClothEnabled(true);
    set->stepAll(0.02f);
    EXPECT_EQ(set->getObject(0, 1)->getStepCount(), 1u);
    vxgl::destroyClothObjectSet(set);
    data->release();
}

TEST(ClothModelObject, NewModelDataMakesANewSetAndTheSameDataKeepsIt) {
    vxgl::CModelData* first = modelWithCloth(1, 0);
    vxgl::CModelData* second = modelWithCloth(0, 2);
    vxgl::CModelData* bare = modelWithCloth(0, 0);
    vxgl::CClothModelObject object;
    ASSERT_TRUE(object.setup(nullptr, first, nullptr));
    vxgl::ClothObjectSet* set = object.getClothObjectSet();
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(object.setup(nullptr, first, nullptr));
    EXPECT_EQ(object.getClothObjectSet(), set) << "the same data keeps its set";
    ASSERT_TRUE(object.setup(nullptr, second, nullptr));
    ASSERT_NE(object.getClothObjectSet(), nullptr);
    EXPECT_EQ(object.getClothObjectSet()->getCount(4), 2u);
    ASSERT_TRUE(object.setup(nullptr, bare, nullptr));
    EXPECT_EQ(object.getClothObjectSet(), nullptr);
    EXPECT_FALSE(object.setup(nullptr, nullptr, nullptr));
    object.releaseModelData();
    EXPECT_EQ(object.getModelData(), nullptr);
    // Only the creation references are left.
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(second->getRefCount(), 1);
    first->release();
    second->release();
    bare->release();
}
