// The column of obtained items at 1/60 s frames: five rows staggered 0.1 s from the bottom slot,
// 1.2 s each, the next batch only once all have gone; entries without an item or a count, items
// without a record, and entries dropped by disabling.
#include <gtest/gtest.h>

#include "DemoTables.h"
#include "HudLayoutFixtures.h"
#include "LayoutDrawingSupport.h"
#include "MenuDataTables.h"
#include "data/items/ItemStatusData.h"
#include "field/hud/FMItemImageLog.h"
#include "save/sections/UserDataMission.h"
#include "screenlayout/PaneBase.h"

using hudtest::kFrame;

namespace {

class FMItemImageLogTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        hudtest::addLayout("03_itemmenu_SL",
                           {{"itm_slot_off", 0}, {"itm_slot_on", 1}, {"Txt_itemname0", 2}, {"Num_itemstock0", 2},
                            {"Tex_item_icon0", 1}},
                           {{"Tag_itemget_slot_in", 6}, {"Tag_itemget_slot_out", 6}}, kRowHeight);
        // Four rows in the area: five slots with the spare.
        hudtest::addLayout("05_field_getitem_VL", {}, {}, 4 * kRowHeight);
        ASSERT_TRUE(drawing.setUp()) << "the column's list view needs the layout system's drawing";
        // Items 0 to 9 have records.
        const std::string items = itemTableXml(std::vector<ItemTableRow>(10)).text();
        ASSERT_TRUE(ItemStatusData::getInstance()->parseItems(items.data(), items.size()));
        log = std::make_unique<FMItemImageLog>();
        for (int32_t v = 0; v < FMItemImageLog::kRowCount; ++v)
            ASSERT_NE(log->getView(v)->getNamePane(), nullptr) << "view " << v << " shows a row of the list";
    }
    void TearDown() override {
        log.reset();
        ItemStatusData::releaseInstance();
        hudtest::HudTest::TearDown();
    }
    // The frame (from now) at which each view first comes in, within the frames given.
    std::vector<int> framesUntilIn(int limit) {
        std::vector<int> first(FMItemImageLog::kRowCount, -1);
        for (int f = 0; f < limit; ++f) {
            log->update(kFrame);
            for (int32_t v = 0; v < FMItemImageLog::kRowCount; ++v)
                if (first[size_t(v)] < 0 && log->getView(v)->isIn())
                    first[size_t(v)] = f;
        }
        return first;
    }
    static constexpr int16_t kRowHeight = 48;
    testsupport::LayoutDrawing drawing;
    std::unique_ptr<FMItemImageLog> log;
};

std::vector<FMItemLogRecord> items(std::initializer_list<int32_t> ids) {
    std::vector<FMItemLogRecord> list;
    for (int32_t id : ids)
        list.push_back({id, 2});
    return list;
}

} // namespace

TEST_F(FMItemImageLogTest, SevenItemsShowFiveStaggeredThenTheRestAfterAllHaveGone) {
    log->addEntries(items({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(log->getQueuedCount(), 7u);
    const std::vector<int> first = framesUntilIn(40);
    EXPECT_EQ(log->getQueuedCount(), 2u);
    EXPECT_EQ(first[0], 0);
    for (int32_t v = 1; v < FMItemImageLog::kRowCount; ++v)
        EXPECT_NEAR(first[size_t(v)] - first[size_t(v - 1)], 6, 2) << "view " << v << " a tenth after the one below";

    // Every row: its in animation, 1.2 s, its out animation; the last came in 0.4 s after the
    // first. Until all have gone nothing more comes.
    int frames = 0;
    while (log->getQueuedCount() == 2u && frames < 300) {
        log->update(kFrame);
        ++frames;
    }
    EXPECT_NEAR(40 + frames, 24 + 7 + 72 + 7, 4);
    EXPECT_EQ(log->getQueuedCount(), 0u);
    EXPECT_TRUE(log->getView(1)->isPending()) << "the second batch starts again from view 0";
}

TEST_F(FMItemImageLogTest, EmptyEntriesAreNeverQueuedAndItemsWithoutARecordTakeTheirTurn) {
    log->addEntries({{-1, 3}, {2, 0}, {3, -1}});
    EXPECT_EQ(log->getQueuedCount(), 0u);
    log->addEntries({{200, 1}, {4, 1}});  // item 200 has no record
    log->update(kFrame);
    EXPECT_EQ(log->getQueuedCount(), 0u) << "both consumed";
    EXPECT_FALSE(log->getView(0)->isBusy()) << "the row without a record never comes in";
    EXPECT_TRUE(log->getView(1)->isPending());
}

TEST_F(FMItemImageLogTest, DisablingDropsWhatWaitsAndRowsOnScreenFinish) {
    log->addEntries(items({1, 2, 3, 4, 5, 6}));
    log->update(kFrame);
    EXPECT_EQ(log->getQueuedCount(), 1u);
    log->setEnabled(false);
    EXPECT_EQ(log->getQueuedCount(), 0u);
    for (int f = 0; f < 200; ++f)
        log->update(kFrame);
    for (int32_t v = 0; v < FMItemImageLog::kRowCount; ++v)
        EXPECT_FALSE(log->getView(v)->isBusy()) << v;
    log->setEnabled(true);
    FMItemLog itemLog;
    itemLog.add({5, 1});
    FMItemLog::setReceiver(log.get());
    itemLog.update(kFrame);
    FMItemLog::setReceiver(nullptr);
    EXPECT_EQ(log->getQueuedCount(), 1u) << "the field's item log hands its records over";
}

// A column made after a load shows the entries the save kept waiting, in order; the save's empty
// places ({-1, 0}) and entries without a count give no row.
TEST_F(FMItemImageLogTest, AColumnMadeAfterALoadTakesTheSavedWaitingEntries) {
    UserDataMission::storeLog({3, 10, -1, 0, 8, 2, 5, 0});
    FMItemImageLog restored;
    UserDataMission::reset();
    std::vector<int32_t> pairs;
    restored.copyQueued(pairs);
    EXPECT_EQ(pairs, (std::vector<int32_t>{3, 10, 8, 2}));
    FMItemImageLog afterReset;
    EXPECT_EQ(afterReset.getQueuedCount(), 0u);
}

// The field's item log and the notices run as two jobs of one section: the frame an obtained item
// first shows on is the same whichever ran first, and a record handed over while the column is
// disabled is dropped either way.
TEST_F(FMItemImageLogTest, TheFrameAnItemShowsOnDoesNotHangOnWhichJobRanFirst) {
    auto play = [&](bool itemLogFirst, bool disabledMeanwhile) {
        FMItemImageLog column;
        FMItemLog itemLog;
        FMItemLog::setReceiver(&column);
        int shown = -1;
        for (int f = 0; f < 30 && shown < 0; ++f) {
            column.beginFrame();
            if (f == 2)
                itemLog.add({5, 1});
            if (itemLogFirst)
                itemLog.update(kFrame);
            if (f == 2 && disabledMeanwhile)
                column.setEnabled(false);
            column.update(kFrame);
            if (!itemLogFirst)
                itemLog.update(kFrame);
            // The notices enable the column again at the end of their first frame without an event.
            if (f == 3)
                column.setEnabled(true);
            if (column.getView(0)->isBusy())
                shown = f;
        }
        FMItemLog::setReceiver(nullptr);
        return shown;
    };
    const int itemLogFirst = play(true, false);
    EXPECT_EQ(itemLogFirst, 3) << "shown on the frame after the hand-over";
    EXPECT_EQ(play(false, false), itemLogFirst);
    EXPECT_EQ(play(true, true), -1);
    EXPECT_EQ(play(false, true), -1);
}

namespace {

// The column on the demo set's row: what a person sees of a row once its time is up.
class FMItemImageLogDemoRowTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        for (const auto& [name, description] : demodata::itemScreenLayoutDescriptions())
            if (name == "03_itemmenu_SL") {
                ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description));
            }
        hudtest::addLayout("05_field_getitem_VL", {}, {}, 5 * 40);
        ASSERT_TRUE(drawing.setUp());
        const std::string items = itemTableXml(std::vector<ItemTableRow>(10)).text();
        ASSERT_TRUE(ItemStatusData::getInstance()->parseItems(items.data(), items.size()));
    }
    void TearDown() override {
        ItemStatusData::releaseInstance();
        hudtest::HudTest::TearDown();
    }
    testsupport::LayoutDrawing drawing;
};

} // namespace

// A row shows while it is in and leaves the screen with its out animation, where before it stayed
// standing on the field; the next item's row comes back in its place, whole.
TEST_F(FMItemImageLogDemoRowTest, ARowLeavesTheScreenOnceItsTimeIsUpAndTheNextComesBackWhole) {
    FMItemImageLog log;
    vxgl::scl::CPaneBase* look = log.getView(0)->getNamePane()->getParent();
    ASSERT_NE(look, nullptr);
    ASSERT_STREQ(look->getName(), "itm_slot_off");
    for (int round = 0; round < 2; ++round) {
        log.addEntries(items({3}));
        int shownFor = 0, frames = 0;
        for (; frames < 300 && (frames == 0 || log.getView(0)->isBusy()); ++frames) {
            log.update(kFrame);
            if (look->isVisible() && look->getBlendInfo(0)->alpha == 255)
                ++shownFor;
        }
        EXPECT_GT(shownFor, 60) << round << ": shown whole for its 1.2 s";
        EXPECT_LT(frames, 300) << round;
        EXPECT_FALSE(look->isVisible()) << round << ": gone once its out animation has ended";
    }
}
