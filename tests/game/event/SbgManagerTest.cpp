// Background pictures: the layout table, show and remove commands, reloading on a new index, the
// looping animations and the field's ambient sound stop.
#include <gtest/gtest.h>

#include "LayoutFromDescription.h"
#include "HeapTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "event/SbgManager.h"
#include "screenlayout/AnimatorBase.h"

namespace {

// The counter stands at file scope because the stop hook is a lambda without captures and can
// reach no fixture member.
int g_sbgAmbientStops = 0;

class SbgManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, though TearDown still runs.
        ASSERT_TRUE(m_heaps.ok());
        // Descriptions are cached under the table's own layout names, so a show command for 0, 1
        // or 13 finds a picture without layout files. Index 3 is covered too, as it shares its
        // name with 0.
        for (int32_t index : {0, 1, 13}) {
            layoutfile::LayoutDescription picture;
            picture.panes = {{"root", 0, false}, {"sky", 1, false}};
            picture.animationTags = {{"loop_a", 0, 10, {"sky"}}, {"loop_b", 0, 20, {"sky"}}};
            layoutfile::cacheLayoutDescription(getSbgLayoutName(index), picture);
        }
        g_sbgAmbientStops = 0;
        SbgManager::setAmbientStop([] { ++g_sbgAmbientStops; });
    }
    void TearDown() override {
        // The hook is static and would outlast this test, so it is taken back before the next one.
        SbgManager::setAmbientStop(nullptr);
        ambrix::AXLayoutSystem::destroyInstance();
    }
    // Runs one command and answers whether the manager claimed it. The words must close with
    // ECT_END, which also marks where the arguments stop.
    bool run(SbgManager& manager, std::vector<uint32_t> words) {
        return manager.pushCommand(0.0f, EventCmdArgList(std::move(words)));
    }
    testsupport::SmallFrameworkHeaps m_heaps;
};

TEST(SbgLayoutNames, TableEndsAndSharedCrossing) {
    EXPECT_STREQ(getSbgLayoutName(0), "z03_crossing");
    // Two indices may share one layout name, so equal names do not mean equal indices. The table
    // ends at 32, and both sides outside it answer null.
    EXPECT_STREQ(getSbgLayoutName(3), "z03_crossing");
    EXPECT_STREQ(getSbgLayoutName(13), "z13_shrine");
    EXPECT_STREQ(getSbgLayoutName(32), "z32_plaza");
    EXPECT_EQ(getSbgLayoutName(33), nullptr);
    EXPECT_EQ(getSbgLayoutName(-1), nullptr);
}

TEST_F(SbgManagerTest, ShowLoadsForThe3DListWithLoopingAnimationsAndRemoveEndsDrawing) {
    SbgManager manager;
    // The return value of render tells whether there was a picture to draw, so it is false before
    // the first show and after a remove.
    EXPECT_FALSE(manager.render());
    ASSERT_TRUE(run(manager, {SbgManager::kShow, 13, ECT_END}));
    EXPECT_FALSE(manager.isBusy()) << "finishes in the frame it starts";
    EXPECT_EQ(g_sbgAmbientStops, 1);
    // The picture and its layout belong to the manager. Both pointers are used only up to the
    // remove command below, which drops the picture.
    Sbg* picture = manager.getBack();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getIndex(), 13);
    ambrix::AXLayout* layout = picture->getLayout();
    EXPECT_TRUE(layout->isReady());
    EXPECT_EQ(layout->getDrawList(), Sbg::kDrawList3D);
    for (const char* tag : {"loop_a", "loop_b"}) {
        ASSERT_NE(layout->findAnimator(tag), nullptr) << tag;
        EXPECT_TRUE(layout->findAnimator(tag)->isPlaying()) << tag;
    }
    EXPECT_TRUE(manager.render());
    ASSERT_TRUE(run(manager, {SbgManager::kRemove, ECT_END}));
    EXPECT_EQ(manager.getPictureCount(), 0u);
    EXPECT_FALSE(manager.render());
    // The count stays at 1: showing stops the ambient sound, removing does not.
    EXPECT_EQ(g_sbgAmbientStops, 1);
}

TEST_F(SbgManagerTest, SameIndexKeepsTheLoadAndAnotherIndexReloadsTheOnePicture) {
    SbgManager manager;
    run(manager, {SbgManager::kShow, 0, ECT_END});
    Sbg* picture = manager.getBack();
    // The animator's address serves as the mark of a load: it stays the same while the layout is
    // kept and differs after a reload.
    vxgl::scl::CAnimatorBase* first = picture->getLayout()->findAnimator("loop_a");
    run(manager, {SbgManager::kShow, 0, ECT_END});
    EXPECT_EQ(picture->getLayout()->findAnimator("loop_a"), first) << "no reload";
    // 3 names the same layout as 0 and still reloads.
    layoutfile::LayoutDescription crossing;
    crossing.panes = {{"root", 0, false}};
    crossing.animationTags = {{"loop_c", 0, 5, {}}};
    layoutfile::cacheLayoutDescription("z04_crossing_evening", crossing);
    run(manager, {SbgManager::kShow, 3, ECT_END});
    EXPECT_EQ(manager.getPictureCount(), 1u);
    // A reload happens inside the same picture object, so a pointer from getBack stays good across
    // a change of index.
    EXPECT_EQ(manager.getBack(), picture);
    EXPECT_EQ(picture->getIndex(), 3);
    // The old animator pointer is only compared here; after the reload it must not be followed.
    EXPECT_NE(picture->getLayout()->findAnimator("loop_a"), first);
    // An index without a layout keeps the picture on screen under the new index.
    run(manager, {SbgManager::kShow, 40, ECT_END});
    // The index follows the command even when nothing could be loaded, so getIndex does not prove
    // which layout is on screen: it says 40 while the layout of index 3 is still drawn.
    EXPECT_EQ(picture->getIndex(), 40);
    EXPECT_TRUE(picture->getLayout()->isReady());
    EXPECT_TRUE(manager.render());
}

TEST_F(SbgManagerTest, ShowWithoutArgumentRemovesAndStopsAmbientAndRemoveWithNoneIsHarmless) {
    SbgManager manager;
    // Removing with no picture shown also leaves the ambient count at 0, which the total further
    // down relies on.
    run(manager, {SbgManager::kRemove, ECT_END});
    EXPECT_EQ(manager.getPictureCount(), 0u);
    EXPECT_FALSE(manager.render());
    run(manager, {SbgManager::kShow, 1, ECT_END});
    // The end code directly after the command means that no index was given, and the show then
    // acts as a remove.
    run(manager, {SbgManager::kShow, ECT_END});
    EXPECT_EQ(manager.getPictureCount(), 0u);
    // One stop comes from showing index 1 and one from the show without an index.
    EXPECT_EQ(g_sbgAmbientStops, 2);
    // Commands of the item panel and pictures beyond the pair are not claimed.
    EXPECT_FALSE(run(manager, {0x75400000, ECT_END}));
    EXPECT_FALSE(run(manager, {0x75400003, ECT_END}));
}

} // namespace
