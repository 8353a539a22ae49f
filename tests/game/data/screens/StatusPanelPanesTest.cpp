// The status panel's pane set: names built from the panel number, absent panes left null and
// left alone by the visibility operations.
#include <gtest/gtest.h>

#include "LayoutFromDescription.h"
#include "HeapTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "data/screens/StatusPanelPanes.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace {

// Builds small layouts from lists of pane and animation names and checks which of them a status
// panel picks up. define caches a description under the layout's name, AXLayout::load finds it by
// that name, and the panel's constructor looks its panes up in the loaded layout. The order is
// therefore fixed: define, load, then the panel.
class StatusPanelPanesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_heaps.ok()); }
    // m_heaps is a member and lives until the fixture is destroyed, so the layout system goes
    // first.
    void TearDown() override { ambrix::AXLayoutSystem::destroyInstance(); }
    void define(const std::vector<std::string>& panes, const std::vector<std::string>& tags) {
        layoutfile::LayoutDescription d;
        for (const std::string& p : panes)
            d.panes.push_back({p, 0, false});
        for (const std::string& t : tags)
            d.animationTags.push_back({t, 0, 2, {}});
        layoutfile::cacheLayoutDescription("04x_status", d);
    }
    testsupport::SmallFrameworkHeaps m_heaps;
};

} // namespace

TEST_F(StatusPanelPanesTest, PanelOneFindsItsNumberedPanesAndAnimations) {
    // Num_hp_00 is there as a wrong choice: panel 1 has to take the name ending in 01. The two
    // "in" tags differ by one underscore, and the panel has to pick the one without it.
    define({"Root", "Num_hp_01", "Num_hp_00", "Num_lck_add_01", "Root_status_pc_01", "Tex_stt_eval_03_01",
            "Root_atr_01", "Null_grw_l_graph_01", "Gg_graph_gauge_LB_01"},
           {"Tag_status_pc01_in", "Tag_status_pc01_out", "Tag_status_pc_01_in"});
    ambrix::AXLayout layout;
    layout.load("04x_status");
    StatusPanelPanes panel(layout, 1);
    EXPECT_EQ(panel.getValue(StatusPanelPanes::VALUE_HP), layout.findPane("Num_hp_01"));
    EXPECT_EQ(panel.getValue(StatusPanelPanes::VALUE_LUCK_BONUS), layout.findPane("Num_lck_add_01"));
    // The name carries the evaluation's index first and the panel number last, so index 3 on panel
    // 1 gives 03_01. No pane was defined for index 0, which stays null.
    EXPECT_EQ(panel.getEvaluation(3), layout.findPane("Tex_stt_eval_03_01"));
    EXPECT_EQ(panel.getEvaluation(0), nullptr);
    EXPECT_EQ(panel.getGraph(4), layout.findPane("Gg_graph_gauge_LB_01"));
    ASSERT_NE(panel.getInAnimation(), nullptr);
    EXPECT_EQ(panel.getInAnimation(), layout.findAnimator("Tag_status_pc01_in"));
    EXPECT_NE(panel.getOutAnimation(), nullptr);
    EXPECT_FALSE(panel.isAnimating());
    // Playing the out animation alone is enough to make the panel count as animating.
    panel.getOutAnimation()->play(0, true);
    EXPECT_TRUE(panel.isAnimating());
    panel.setPanelVisible(false);
    panel.setAttributeVisible(false);
    EXPECT_FALSE(layout.findPane("Root_status_pc_01")->isVisible());
    EXPECT_FALSE(layout.findPane("Root_atr_01")->isVisible());
}

TEST_F(StatusPanelPanesTest, ALayoutWithoutAGraphLeavesItsPanesNullAndHidingThemIsHarmless) {
    define({"Root", "Num_hp_02"}, {});
    ambrix::AXLayout layout;
    layout.load("04x_status");
    StatusPanelPanes panel(layout, 2);
    for (int32_t i = 0; i < StatusPanelPanes::kGraphCount; ++i)
        EXPECT_EQ(panel.getGraph(i), nullptr);
    EXPECT_EQ(panel.getInAnimation(), nullptr);
    // Panel 2 has no graph, root or attribute pane in this layout, so each call meets null
    // pointers. Getting past them without a crash is the check.
    panel.setGraphVisible(false);
    panel.setPanelVisible(false);
    panel.setAttributeVisible(true);
    EXPECT_FALSE(panel.isAnimating());
}
