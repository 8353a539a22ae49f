// The peripheral tables in the application's loading: the demo data set's tables load through the
// data-load pass from the mounted language archive, the skin-cloth registry is created by its
// step, and the data-load table's release destroys them all.
#include <gtest/gtest.h>

#include <string>

#include "DataLoadTestSupport.h"
#include "core/AppSteps.h"
#include "core/PeripheralTableEntries.h"
#include "data/BonusData.h"
#include "data/DayEventData.h"
#include "data/EventShadowParamTable.h"
#include "data/FriendData.h"
#include "data/SkinClothExtensionCore.h"
#include "data/TagTables.h"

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
    EXPECT_EQ(FriendData::getInstance()->getPoint(0).defaultPoints, 0);  // only the levels load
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
