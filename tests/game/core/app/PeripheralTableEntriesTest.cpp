// The peripheral tables in the application's loading: the demo data set's tables load through the
// data-load pass from the mounted language archive, the skin-cloth registry is created by its
// step, and the data-load table's release destroys them all.
#include <gtest/gtest.h>

#include <string>

#include "../DataLoadTestSupport.h"
#include "core/app/AppSteps.h"
#include "core/app/PeripheralTableEntries.h"
#include "PeripheralTableEntriesSupport.h"
#include "data/items/BonusData.h"
#include "data/story/DayEventData.h"
#include "data/story/EventShadowParamTable.h"
#include "data/story/FriendData.h"
#include "data/character/SkinClothExtensionCore.h"
#include "data/tags/TagTables.h"

namespace {

class PeripheralTableEntriesTest : public dataloadtest::DataLoadFileTest {
protected:
    void TearDown() override {
        dataloadtest::DataLoadFileTest::TearDown();
        removePeripheralTableEntries();
    }
};

TEST_F(PeripheralTableEntriesTest, TheDemoSetsPeripheralTablesLoadWithTheDataLoadPass) {
    mountDemoSet(true);

    installPeripheralTableEntries();
    ASSERT_TRUE(DataLoadTable::loadAll());
    EXPECT_EQ(FriendData::getInstance()->findReactionLevel(90.0f), 0);
    // All six friend files load, so the point, present, return and message queries have records.
    EXPECT_EQ(FriendData::getInstance()->getPoint(3).defaultPoints, 13);
    EXPECT_EQ(FriendData::getInstance()->getPresentBase(3).points[3], 5.0f);
    EXPECT_EQ(FriendData::getInstance()->getSpecialPresents(0).size(), 1u);
    EXPECT_EQ(FriendData::getInstance()->getReturnEntry(3, 4).friendPoints, 200);
    EXPECT_EQ(FriendData::getInstance()->getMessageRow(3).messages[10], 10);
    EXPECT_EQ(BonusData::getInstance()->getRecords().size(), size_t(kBonusTagCount));
    EXPECT_EQ(DayEventData::getInstance()->getRecords().size(), 6u);
    EXPECT_EQ(EventShadowParamTable::getInstance()->size(), 2u);

    EXPECT_EQ(SkinClothExtensionCore::getInstance(), nullptr);
    EXPECT_EQ(runAppStep(APP_STEP_CREATE_SKIN_CLOTH), APP_STEP_DONE);
    EXPECT_NE(SkinClothExtensionCore::getInstance(), nullptr);
    DataLoadTable::releaseAll();
    EXPECT_EQ(SkinClothExtensionCore::getInstance(), nullptr);
}

TEST_F(PeripheralTableEntriesTest, AMissingBonusTableEndsThePass) {
    mountDemoSet(false);
    installPeripheralTableEntries();
    DataLoadTable::setEntry(kFriendDataLoadEntry, nullptr);  // no friend file either
    EXPECT_FALSE(DataLoadTable::loadAll());
    EXPECT_TRUE(BonusData::getInstance()->getRecords().empty());
}

} // namespace
