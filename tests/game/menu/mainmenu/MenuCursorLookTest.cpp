// Where the cursor stands on the demo set's menu layouts: the top menu's items and the status
// page's selector driven through the menu, and the rows of the lists (missions, items and the
// members they are used on, the fragment screen's three lists) as their cursor animations leave
// them. A cursor animation that drives no pane, or that leaves its look on the row it left, fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuScreenFixture.h"
#include "menu/mainmenu/MainMenuStateStatus.h"
#include "menu/mainmenu/MainMenuWinMenu.h"
#include "menu/mainmenu/MainMenuWinStatus.h"

namespace {

// The pane's own visibility and alpha: what the look shows of it.
struct Look {
    bool visible = false;
    int alpha = -1;
};

Look lookOf(const ambrix::AXLayout* layout, const std::string& name) {
    vxgl::scl::CPaneBase* pane = layout != nullptr ? layout->findPane(name.c_str()) : nullptr;
    EXPECT_NE(pane, nullptr) << name;
    if (pane == nullptr || pane->getBlendInfo(0) == nullptr)
        return {};
    return {pane->isVisible(), pane->getBlendInfo(0)->alpha};
}

// Whether the cursor's look (its bar and its mark) stands on an entry at full strength; a look
// caught between shown and gone counts as neither and fails.
bool cursorOn(const ambrix::AXLayout* layout, const std::vector<std::string>& panes) {
    bool on = true, gone = true;
    for (const std::string& pane : panes) {
        const Look look = lookOf(layout, pane);
        on = on && look.visible && look.alpha >= 200;
        gone = gone && !look.visible;
    }
    EXPECT_TRUE(on || gone) << panes.front() << " stands between the two looks";
    return on;
}

class MenuCursorFlowTest : public menuscreen::MenuFlowTest {
protected:
    void expectCursorOnly(const ambrix::AXLayout* layout, const std::vector<std::string>& tags, const char* format,
                          const char* markFormat, const std::string& at) {
        for (const std::string& tag : tags) {
            const std::vector<std::string> panes = {mainmenu::PaneName(format, tag.c_str()).text,
                                                    mainmenu::PaneName(markFormat, tag.c_str()).text};
            EXPECT_EQ(cursorOn(layout, panes), tag == at) << tag;
        }
    }
};

class MenuCursorRowTest : public menuscreen::MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        for (const auto* list : {&demodata::fragmentLayoutDescriptions(), &demodata::itemScreenLayoutDescriptions()})
            for (const auto& [name, description] : *list)
                ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description)) << name;
    }
    static vxgl::scl::CAnimatorBase* animator(ambrix::AXLayout& layout, const char* name) {
        vxgl::scl::CAnimatorBase* found = layout.findAnimator(name);
        return found != nullptr ? found : layout.createAnimator(name);
    }
    // Plays an animation of the layout once, from its start, and runs the layout until it ends.
    static void play(ambrix::AXLayout& layout, const char* name, int frames = 90) {
        vxgl::scl::CAnimatorBase* animator = MenuCursorRowTest::animator(layout, name);
        ASSERT_NE(animator, nullptr) << name;
        animator->play(vxgl::scl::CAnimatorBase::kPlayOnce, true);
        for (int i = 0; i < frames; ++i)
            layout.update(kDt);
    }
};

const std::vector<std::string> kTopTags = {"itm", "msn", "stt", "sav", "db", "cfg"};
const std::vector<std::string> kStatusTags = {"grw", "frg"};

} // namespace

TEST_F(MenuCursorFlowTest, TheTopMenuAndTheStatusSelectorShowTheCursorOnTheEntryItStandsOn) {
    release({"ITEM", "MISSION", "STATUS", "SAVE", "DATABASE", "CONFIG"}, {"GROWTH", "FRAGMENT"});
    joinMembers({0});
    ASSERT_NE(openMenu(), nullptr);
    steps(90);
    const ambrix::AXLayout* top = windows().getMenu()->getLayout();
    expectCursorOnly(top, kTopTags, "Pic_mm_cursor_%s", "Pic_mm_mark_%s", "itm");
    press("DOWN_ARROW");
    steps(20);
    expectCursorOnly(top, kTopTags, "Pic_mm_cursor_%s", "Pic_mm_mark_%s", "msn");
    press("DOWN_ARROW");
    steps(20);
    expectCursorOnly(top, kTopTags, "Pic_mm_cursor_%s", "Pic_mm_mark_%s", "stt");

    press("ENTER");
    ASSERT_NE(dynamic_cast<MainMenuStateStatus*>(topState()), nullptr);
    steps(120);
    const ambrix::AXLayout* select = windows().getStatusSelect()->getLayout();
    expectCursorOnly(select, kStatusTags, "Pic_mm_%s_cursor", "Pic_mm_%s_mark", "grw");
    press("DOWN_ARROW");
    steps(30);
    expectCursorOnly(select, kStatusTags, "Pic_mm_%s_cursor", "Pic_mm_%s_mark", "frg");
    // The top menu under the status page holds no cursor while it is not the one taking input.
    for (const std::string& tag : kTopTags)
        EXPECT_FALSE(lookOf(top, mainmenu::PaneName("Pic_mm_cursor_%s", tag.c_str()).text).visible) << tag;
}

// Each list row's cursor animations over its own layout: in shows the bar at full strength, the
// loop keeps it while the cursor rests, out takes it away, and the decide flash leaves it dimmed
// on the decided row (where the list has one); the member panel's bar only comes in.
TEST_F(MenuCursorRowTest, EachListRowsCursorAnimationsShowAndTakeAwayItsBar) {
    struct Case {
        const char* layout;
        const char* bar;
        const char* in;
        const char* out;
        const char* loop;
        const char* enter;
    } cases[] = {
        {"09x_missionmenu_SL", "Pic_msn_cursor", "Tag_cursor_in", "Tag_cursor_out", "Tag_cursor_loop", nullptr},
        {"03_itemmenu_SL", "Pic_itm_cursor", "Tag_cursor_in", "Tag_cursor_out", "Tag_cursor_loop", nullptr},
        {"03_itemmenu", "Pic_member_cursor_01", "Tag_pc_cursor_01", nullptr, nullptr, nullptr},
        {"13_fragment_SL_00", "Pic_Root_fragment_SL_00_cursor", "Tag_skill_cursor_in", "Tag_skill_cursor_out",
         "Tag_skill_cursor_loop", "Tag_skill_cursor_enter"},
        {"13_fragment_SL_01", "Pic_Root_fragment_SL_01_cursor", "Tag_fragment_cursor_in", "Tag_fragment_cursor_out",
         "Tag_fragment_cursor_loop", "Tag_fragment_cursor_enter"},
        {"13_fragment_SL_02", "Pic_Root_fragment_SL_02_cursor", "Tag_fragment_cursor2_in",
         "Tag_fragment_cursor2_out", "Tag_fragment_cursor2_loop", "Tag_fragment_slot2_enter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ambrix::AXLayout layout;
        layout.load(c.layout);
        ASSERT_TRUE(layout.isReady());
        EXPECT_FALSE(lookOf(&layout, c.bar).visible) << "no cursor before it comes in";
        play(layout, c.in);
        EXPECT_TRUE(cursorOn(&layout, {c.bar}));
        if (c.loop != nullptr) {
            vxgl::scl::CAnimatorBase* loop = animator(layout, c.loop);
            ASSERT_NE(loop, nullptr);
            loop->play(vxgl::scl::CAnimatorBase::kPlayLoop, true);
            for (int i = 0; i < 100; ++i) {
                layout.update(kDt);
                const Look look = lookOf(&layout, c.bar);
                ASSERT_TRUE(look.visible && look.alpha >= 200) << "frame " << i << " alpha " << look.alpha;
            }
            loop->stop();
        }
        if (c.out != nullptr) {
            play(layout, c.out);
            EXPECT_FALSE(cursorOn(&layout, {c.bar}));
            EXPECT_FALSE(lookOf(&layout, c.bar).visible);
        }
        if (c.enter != nullptr) {
            play(layout, c.in);
            play(layout, c.enter);
            const Look decided = lookOf(&layout, c.bar);
            EXPECT_TRUE(decided.visible);
            EXPECT_GT(decided.alpha, 100);
            EXPECT_LT(decided.alpha, 200) << "the decided row keeps a dimmed cursor";
        }
    }
}
