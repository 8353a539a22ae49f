// Pane clones and their pool, group look-up by the shorter name, layout lists over row layouts,
// and placing panes at screen positions.
#include <gtest/gtest.h>

#include "LayoutFromDescription.h"
#include "HeapTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/layout/PanePlacement.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"

using ambrix::AXLayout;
using ambrix::AXLayoutSystem;

namespace {

class LayoutCloneListTest : public ::testing::Test {
protected:
    void SetUp() override {
        layoutfile::LayoutDescription layout;
        layout.panes = {{"Root_c", 0, false}, {"Tpl_a", 0, false}, {"Txt_a", 2, false}, {"Other", 0, false}};
        // A group is made for an animation that names panes.
        layout.animationTags = {{"Grp_a_long", 0, 3, {"Tpl_a"}}};
        layoutfile::cacheLayoutDescription("00_clone_test", layout);
        layoutfile::LayoutDescription list;
        list.panes = {{"Root_list", 0, false}, {"scroll_base", 0, false}, {"scroll_slider", 0, false}};
        for (int r = 0; r < 4; ++r)
            list.panes.push_back({"Null_slot_0" + std::to_string(r), 0, false});
        layoutfile::cacheLayoutDescription("00_list_test", list);
        layoutfile::LayoutDescription row;
        row.panes = {{"Root_row", 0, false}, {"Txt_row", 2, false}};
        layoutfile::cacheLayoutDescription("00_row_test", row);
    }
    void TearDown() override { AXLayoutSystem::destroyInstance(); }
};

} // namespace

TEST_F(LayoutCloneListTest, ClonesCopyTheSubtreeUnderThePrefixJoinTheGroupsAndComeBackThroughThePool) {
    AXLayout handle;
    handle.load("00_clone_test");
    ASSERT_TRUE(handle.isReady());
    vxgl::scl::CPaneBase* source = handle.findPane("Tpl_a");
    vxgl::scl::CPaneBase* text = handle.findPane("Txt_a");
    // Put the text under the template so the clone has a subtree.
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->reserveChildren(1));
    ASSERT_NE(vxgl::scl::CPaneBase::attachTo(source, text, false), nullptr);
    EXPECT_EQ(ambrix::countPanesInTree(source), 1);
    vxgl::scl::CPaneGroup* group = handle.findPaneGroup("Grp_a");
    ASSERT_NE(group, nullptr) << "found over the shorter of the two names";
    EXPECT_EQ(handle.findPaneGroup(""), nullptr);
    EXPECT_EQ(handle.findPaneGroup("Grp_b"), nullptr);

    EXPECT_EQ(handle.takeClonedPane(source), nullptr) << "nothing cloned yet";
    vxgl::scl::CPaneBase* clone = handle.clonePane("P_001_", source, &group, 1);
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->getName(), "P_001_Tpl_a");
    ASSERT_EQ(clone->getChildCount(), 1u);
    EXPECT_STREQ(clone->getChild(0)->getName(), "P_001_Txt_a");
    EXPECT_EQ(handle.findPane("P_001_Txt_a"), clone->getChild(0));
    EXPECT_EQ(group->getPaneCount(), 2u) << "the copy of a group member joins the group";
    EXPECT_EQ(group->getPane(1), clone);

    // In use from the start: the pool gives it out only after a release.
    EXPECT_EQ(handle.takeClonedPane(source), nullptr);
    EXPECT_TRUE(handle.releaseClonedPane(clone));
    EXPECT_FALSE(clone->isVisible());
    EXPECT_FALSE(handle.releaseClonedPane(source)) << "not a clone";
    EXPECT_EQ(handle.takeClonedPane(handle.findPane("Other")), nullptr);
    EXPECT_EQ(handle.takeClonedPane(source), clone);
    EXPECT_EQ(handle.takeClonedPane(source), nullptr);
    // Panes of another layout are not cloned.
    AXLayout other;
    other.load("00_row_test");
    EXPECT_EQ(handle.clonePane("X_", other.findPane("Txt_row"), nullptr, 0), nullptr);
}

TEST_F(LayoutCloneListTest, AListLoadsARowPerMarkedSlotAndShowsItsScrollBarOnlyWhenTheItemsOverflow) {
    // The rows' layout handles come from the User heap.
    testsupport::SmallFrameworkHeaps heaps;
    AXLayout item, list;
    item.load("00_row_test");
    list.load("00_list_test");
    ambrix::AXLayoutList rows(&item, &list);
    ASSERT_EQ(rows.getSlotCount(), 4);
    ASSERT_NE(rows.getItemLayout(3), nullptr);
    EXPECT_NE(rows.getItemLayout(3)->findPane("Txt_row"), nullptr);
    EXPECT_EQ(rows.getItemLayout(4), nullptr);
    rows.setScrollBar(list.findPane("scroll_base"), list.findPane("scroll_slider"), 3);
    rows.setItemCount(3);
    EXPECT_FALSE(list.findPane("scroll_base")->isVisible());
    EXPECT_EQ(rows.getItemIndex(2), 2);
    EXPECT_EQ(rows.getItemIndex(3), -1) << "a row past the items shows none";
    rows.setItemCount(6);
    EXPECT_TRUE(list.findPane("scroll_slider")->isVisible());
    rows.setTopIndex(4);
    EXPECT_EQ(rows.getItemIndex(0), 4);
    EXPECT_EQ(rows.getItemIndex(2), -1);
    rows.setTopIndex(99);
    EXPECT_EQ(rows.getTopIndex(), 5);
    EXPECT_EQ(rows.findSlotOfItem(1), 1);
    EXPECT_EQ(rows.findSlotOfItem(-1), -1);
    rows.setVisible(false);
    EXPECT_FALSE(rows.getItemLayout(0)->getPane(0)->isVisible());
    EXPECT_FALSE(list.findPane("scroll_base")->isVisible());
    // Without a kept texture a row gets none.
    EXPECT_EQ(rows.registerItemTexture(0, "icon_00", "item_icon", true), nullptr);

    AXLayout missing;
    ambrix::AXLayoutList empty(&item, &missing);
    EXPECT_EQ(empty.getSlotCount(), 0);
}

TEST_F(LayoutCloneListTest, AScreenPositionBecomesLayoutUnitsFromTheMiddleWithYUp) {
    AXLayout handle;
    handle.load("00_clone_test");
    vxgl::scl::CPaneBase* pane = handle.findPane("Other");
    ASSERT_NE(pane, nullptr);
    struct Case {
        float x, y;
        float lx, ly;
    };
    // The settings' default screen is 1280 x 720; layouts are 1920 x 1080.
    const Case cases[] = {
        {640.0f, 360.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -960.0f, 540.0f}, {1280.0f, 720.0f, 960.0f, -540.0f}};
    for (const Case& c : cases) {
        ambrix::setPaneScreenPosition(pane, c.x, c.y);
        handle.update(0.0f);
        EXPECT_NEAR(pane->getWorldPosition().x, c.lx, 1e-3f) << c.x;
        EXPECT_NEAR(pane->getWorldPosition().y, c.ly, 1e-3f) << c.y;
    }
    ambrix::setPaneScreenPosition(nullptr, 1.0f, 1.0f);
    EXPECT_EQ(ambrix::countPanesInTree(nullptr), 0);
}
