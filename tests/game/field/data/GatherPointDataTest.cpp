// The field's gather-point data holder as the hand-over values make it: installed with the field's
// application steps, made at each reset, freed at release, and the plain holder again once the
// field's steps are removed.
#include <gtest/gtest.h>

#include "core/gamemode/FieldTransition.h"
#include "field/data/GatherPointData.h"
#include "field/mode/FieldAppSteps.h"

namespace {

TEST(GatherPointDataTest, TheFieldsStepsMakeTheResetHolderTheFieldsOwnUntilTheyAreRemoved) {
    installFieldAppSteps();
    FieldTransition::reset();
    GatherPointData* holder = GatherPointData::find();
    ASSERT_NE(holder, nullptr) << "reset makes the field's holder once the field is installed";
    EXPECT_EQ(static_cast<FieldTransition::GatherHolder*>(holder), FieldTransition::getGatherHolder());
    FieldTransition::release();
    EXPECT_EQ(FieldTransition::getGatherHolder(), nullptr);
    EXPECT_EQ(GatherPointData::find(), nullptr);

    removeFieldAppSteps();
    FieldTransition::reset();
    EXPECT_NE(FieldTransition::getGatherHolder(), nullptr) << "without the field the plain holder stands in";
    EXPECT_EQ(GatherPointData::find(), nullptr);
    FieldTransition::release();
}

} // namespace
