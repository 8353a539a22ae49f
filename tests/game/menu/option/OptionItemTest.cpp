// The options list's rows and the window that binds them over "24_config": the names each row is
// bound by, the switches stepping and wrapping, slider clamping, focus animations played once,
// filling the rows from the settings (damaged values included) and rows whose names are missing.
#include <gtest/gtest.h>

#include <cstring>

#include "../../core/SmallModeTestSupport.h"
#include "DemoTables.h"
#include "LayoutFromDescription.h"
#include "ambrix/layout/AXLayout.h"
#include "menu/option/OptionItem.h"
#include "menu/option/OptionWindow.h"
#include "save/systemdata/SystemDataOption.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace option_item_test {

using Names = OptionWindow::RowNames;

// Drives an OptionWindow directly, without a mode or key input. SetUp caches the demo layout
// descriptions and puts the settings block at its defaults. The window is then built on first use,
// so a test can still change the settings or replace a description before the rows are bound.
// Tests reach the rows through the window and move time on by hand. The settings are static state
// shared by the whole process, which is why TearDown puts the block's earlier bytes back.
class OptionItemTest : public modetest::SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        for (const auto& [name, description] : demodata::optionLayoutDescriptions())
            ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description)) << name;
        // Copied before the reset below. The other way round TearDown would put the defaults back
        // instead of what the block held before the test.
        std::memcpy(m_saved, SystemDataOption::getOptionBlock(), sizeof m_saved);
        SystemDataOption::resetToDefaults();
    }
    void TearDown() override {
        // The window goes while the base's environment still stands; the base, set up first, is
        // torn down last.
        destroyGameObject(m_window);
        SystemDataOption::setOptionBlock(m_saved);
        SmallModeTest::TearDown();
    }
    // Builds the window on the first call and returns the same one afterwards. switchAt, sliderAt
    // and steps all come through here, so a test that needs another layout has to cache it before
    // using any of them.
    OptionWindow* window() {
        if (m_window == nullptr)
            m_window = createGameObject<OptionWindow>();
        return m_window;
    }
    // Gives null when the row is of another kind, so a test can check a row's type by checking the
    // pointer.
    OptionSwitchItem* switchAt(int32_t row) { return dynamic_cast<OptionSwitchItem*>(window()->getItem(row)); }
    OptionScrollItem* sliderAt(int32_t row) { return dynamic_cast<OptionScrollItem*>(window()->getItem(row)); }
    // Runs n updates of a sixtieth of a second each, so steps(20) is a third of a second. It
    // updates the window alone.
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            window()->update(1.0f / 60.0f);
    }

    uint8_t m_saved[SystemDataOption::kBlockBytes] = {};
    OptionWindow* m_window = nullptr;
};

// The names are first checked as a plain calculation from the row number, with no window. After
// that the built window has to resolve them to real panes and animators in the demo layout.
TEST_F(OptionItemTest, EachRowIsBoundByTheNamesMadeFromItsNumberAndKey) {
    // What a switch row needs for one of its choices. Sliders and the defaults row have a single
    // select and loop pair on the row itself, while a switch has a pair for each choice.
    struct Choice {
        const char *text, *dot, *cursor, *selectIn, *selectLoop;
    };
    struct Row {
        int32_t row;
        const char *root, *head, *cursorA, *cursorB, *gauge, *headIn, *selectIn, *selectLoop;
        std::vector<Choice> choices;
    };
    // Root, head and cursor names carry the row number, but a switch's dot names carry the row
    // number less three: row 5 uses _02 and row 9 uses _06. The row's own cursor ends in _00, so
    // the choices' cursors start at _01. Row 6 has two choices and still takes the l and m dots,
    // not l and r. Row 10 follows its own pattern: Txt_setdef, a cursor without a second number,
    // and an "enter" animation where sliders have "in".
    const std::vector<Row> rows = {
        {0, "Null_set_00", "Txt_head_00", "cursor_00_00", "cursor_00_01", "Gg_cfg_gauge_00", "Tag_head_bgm_in",
         "Tag_sel_bgm_in", "Tag_sel_bgm_loop", {}},
        {3, "Null_set_03", "Txt_head_03", "cursor_03_00", "cursor_03_01", "Gg_cfg_gauge_03", "Tag_head_movie_in",
         "Tag_sel_movie_in", "Tag_sel_movie_loop", {}},
        {5, "Null_set_05", "Txt_head_05", "cursor_05_00", "", "", "Tag_head_comskip_in", "", "",
         {{"Txt_on_00_02", "Swt_dot_cursor_l_02", "cursor_05_01", "Tag_sel_comskip_on_in", "Tag_sel_comskip_on_loop"},
          {"Txt_off_00_02", "Swt_dot_cursor_r_02", "cursor_05_02", "Tag_sel_comskip_off_in",
           "Tag_sel_comskip_off_loop"}}},
        {6, "Null_set_06", "Txt_head_06", "cursor_06_00", "", "", "Tag_head_iveskip_in", "", "",
         {{"Txt_alr_on", "Swt_dot_cursor_l_03", "cursor_06_01", "Tag_sel_iveskip_alr_on_in",
           "Tag_sel_iveskip_alr_on_loop"},
          {"Txt_all_on", "Swt_dot_cursor_m_03", "cursor_06_02", "Tag_sel_iveskip_all_on_in",
           "Tag_sel_iveskip_all_on_loop"}}},
        {7, "Null_set_07", "Txt_head_07", "cursor_07_00", "", "", "Tag_head_cam_updown_in", "", "",
         {{"Txt_nor_00_00", "Swt_dot_cursor_l_04", "cursor_07_01", "Tag_sel_cam_updown_nor_in",
           "Tag_sel_cam_updown_nor_loop"},
          {"Txt_rev_00_00", "Swt_dot_cursor_r_04", "cursor_07_02", "Tag_sel_cam_updown_rev_in",
           "Tag_sel_cam_updown_rev_loop"}}},
        {8, "Null_set_08", "Txt_head_08", "cursor_08_00", "", "", "Tag_head_cam_lr_in", "", "",
         {{"Txt_nor_00_01", "Swt_dot_cursor_l_05", "cursor_08_01", "Tag_sel_cam_lr_nor_in", "Tag_sel_cam_lr_nor_loop"},
          {"Txt_rev_00_01", "Swt_dot_cursor_r_05", "cursor_08_02", "Tag_sel_cam_lr_rev_in",
           "Tag_sel_cam_lr_rev_loop"}}},
        {9, "Null_set_09", "Txt_head_09", "cursor_09_00", "", "", "Tag_head_btldif_in", "", "",
         {{"Txt_easy", "Swt_dot_cursor_l_06", "cursor_09_01", "Tag_sel_btldif_easy_in", "Tag_sel_btldif_easy_loop"},
          {"Txt_normal", "Swt_dot_cursor_m_06", "cursor_09_02", "Tag_sel_btldif_normal_in",
           "Tag_sel_btldif_normal_loop"},
          {"Txt_hard", "Swt_dot_cursor_r_06", "cursor_09_03", "Tag_sel_btldif_hard_in", "Tag_sel_btldif_hard_loop"}}},
        {10, "Null_set_10", "Txt_setdef", "cursor_10", "", "", "Tag_head_setdef_in", "Tag_head_setdef_enter",
         "Tag_head_setdef_loop", {}},
    };
    for (const Row& want : rows) {
        const Names got = OptionWindow::rowNames(want.row);
        EXPECT_EQ(got.root, want.root);
        EXPECT_EQ(got.head, want.head) << want.row;
        EXPECT_EQ(got.cursorA, want.cursorA) << want.row;
        EXPECT_EQ(got.cursorB, want.cursorB) << want.row;
        EXPECT_EQ(got.gauge, want.gauge) << want.row;
        EXPECT_EQ(got.headIn, want.headIn) << want.row;
        EXPECT_EQ(got.selectIn, want.selectIn) << want.row;
        EXPECT_EQ(got.selectLoop, want.selectLoop) << want.row;
        // Fatal on purpose: the loop below indexes got.choices by the expected count and would
        // read past the end of a shorter list.
        ASSERT_EQ(got.choices.size(), want.choices.size()) << want.row;
        for (size_t c = 0; c < want.choices.size(); ++c) {
            EXPECT_EQ(got.choices[c].text, want.choices[c].text) << want.row;
            EXPECT_EQ(got.choices[c].dot, want.choices[c].dot) << want.row;
            EXPECT_EQ(got.choices[c].cursor, want.choices[c].cursor) << want.row;
            EXPECT_EQ(got.choices[c].selectIn, want.choices[c].selectIn) << want.row;
            EXPECT_EQ(got.choices[c].selectLoop, want.choices[c].selectLoop) << want.row;
        }
    }

    // Every row but the vibration row finds all its parts in the demo layout.
    for (int32_t row = 0; row < OptionWindow::kRowCount; ++row) {
        const OptionItem* item = window()->getItem(row);
        ASSERT_NE(item, nullptr) << row;
        // This row is still an OptionSwitchItem, which is why switchAt gives a usable pointer, but
        // it has no choices. The checks after the continue would fail for it.
        if (row == OptionWindow::kRowVibration) {
            EXPECT_EQ(item->getRootPane(), nullptr);
            EXPECT_EQ(item->getHeadAnimator(), nullptr);
            EXPECT_EQ(switchAt(row)->getChoiceCount(), 0) << "built without panes or choices";
            continue;
        }
        EXPECT_NE(item->getRootPane(), nullptr) << row;
        EXPECT_NE(item->getCursorPaneA(), nullptr) << row;
        EXPECT_NE(item->getHeadAnimator(), nullptr) << row;
        // A switch holds its select and loop animators per choice, so the row-level pair is looked
        // for only on the other kinds of row.
        if (const OptionSwitchItem* sw = dynamic_cast<const OptionSwitchItem*>(item)) {
            for (const auto* list : {&sw->getChoiceTextPanes(), &sw->getChoiceDotPanes(), &sw->getChoiceCursorPanes()})
                for (const auto* pane : *list)
                    EXPECT_NE(pane, nullptr) << row;
            for (const auto* list : {&sw->getChoiceSelectAnimators(), &sw->getChoiceLoopAnimators()})
                for (const auto* animator : *list)
                    EXPECT_NE(animator, nullptr) << row;
        } else {
            EXPECT_NE(item->getSelectAnimator(), nullptr) << row;
            EXPECT_NE(item->getLoopAnimator(), nullptr) << row;
        }
    }
    EXPECT_NE(sliderAt(0)->getGauge().getPane(), nullptr);
    // The defaults row uses one text for both purposes: Txt_setdef is its head name in the table
    // above and also its plain pane.
    EXPECT_EQ(window()->getItem(10)->getPlainPane(), window()->getLayout()->findPane("Txt_setdef"));
}

// The left-right camera row has two choices and starts on index 1, so the first next() already has
// to wrap.
TEST_F(OptionItemTest, SwitchesWrapBothWaysAndIgnoreIndicesOutsideTheirChoices) {
    OptionSwitchItem* camera = switchAt(OptionWindow::kRowCameraLeftRight);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getIndex(), 1) << "starts at the setting: reversed";
    camera->next();
    EXPECT_EQ(camera->getIndex(), 0) << "next from the last wraps to the first";
    camera->previous();
    EXPECT_EQ(camera->getIndex(), 1) << "previous from the first wraps to the last";
    const auto& dots = camera->getChoiceDotPanes();
    EXPECT_FALSE(dots[0]->isVisible());
    EXPECT_TRUE(dots[1]->isVisible()) << "only the chosen dot shows";
    // No update has run since the step, so the animation of the chosen entry is playing without
    // waiting for a frame.
    EXPECT_TRUE(camera->getChoiceSelectAnimators()[1]->isPlaying());

    // A bad index is refused, not clamped or wrapped: with 1 current, clamping -1 or wrapping 2
    // would give 0. The value 2 is the nearest one past the end of two choices.
    for (int32_t bad : {2, -1, 100}) {
        camera->setIndex(bad);
        EXPECT_EQ(camera->getIndex(), 1) << bad;
    }
    camera->setIndex(0);
    EXPECT_EQ(camera->getIndex(), 0);
    EXPECT_TRUE(dots[0]->isVisible());
    EXPECT_FALSE(dots[1]->isVisible());

    OptionSwitchItem* difficulty = switchAt(OptionWindow::kRowDifficulty);
    // Put on the first choice by hand, so that the step back has to wrap over three choices, from
    // 0 to 2. A plain two-way toggle would give 1.
    difficulty->setIndex(0);
    difficulty->previous();
    EXPECT_EQ(difficulty->getIndex(), 2) << "easy steps left to hard";

    // A switch without choices (the vibration row) ignores every step.
    OptionSwitchItem* vibration = switchAt(OptionWindow::kRowVibration);
    // With a choice count of zero there is no last entry to wrap to, and a remainder by the count
    // would divide by zero. The index is expected to stay 0.
    vibration->next();
    vibration->setIndex(1);
    EXPECT_EQ(vibration->getIndex(), 0);
}

TEST_F(OptionItemTest, SlidersClampToTheirRangeAndFocusPlaysItsAnimationsOnce) {
    OptionScrollItem* bgm = sliderAt(OptionWindow::kRowBgm);
    ASSERT_NE(bgm, nullptr);
    // Set on the item itself here. The window's setSliderValue further down acts on the row under
    // the cursor, so setCursor has to come before it.
    bgm->setValue(150.0f);
    EXPECT_FLOAT_EQ(bgm->getValue(), 100.0f);
    window()->setCursor(OptionWindow::kRowBgm);
    window()->setSliderValue(-20.0f);
    EXPECT_FLOAT_EQ(window()->getSliderValue(), 0.0f);

    vxgl::scl::CAnimatorBase* head = bgm->getHeadAnimator();
    ASSERT_TRUE(head->isPlaying());
    // The states this test walks through are kAnimEntering on gaining focus, kAnimLooping once the
    // select animation has ended, and kAnimLeft when the cursor moves away.
    EXPECT_EQ(bgm->getAnimState(), OptionItem::kAnimEntering);
    // Three updates bring the head animation past its first frame. From there a restart by the
    // second focus() would show as a jump back to the start frame.
    steps(3);
    const float frame = head->getCurrentFrame();
    EXPECT_GT(frame, head->getStartFrame());
    bgm->focus();
    EXPECT_FLOAT_EQ(head->getCurrentFrame(), frame) << "a second focus does not restart the animation";
    // Once the select animation has ended the loop runs.
    steps(20);
    EXPECT_EQ(bgm->getAnimState(), OptionItem::kAnimLooping);
    EXPECT_TRUE(bgm->getLoopAnimator()->isPlaying());

    // Moving the cursor: the old row leaves, the new one enters.
    window()->setCursor(OptionWindow::kRowDifficulty);
    // There is no update between the cursor move and these checks, so the old row has to stop its
    // loop, and the new one take the focus, within setCursor itself.
    EXPECT_FALSE(bgm->isFocused());
    EXPECT_EQ(bgm->getAnimState(), OptionItem::kAnimLeft);
    EXPECT_FALSE(bgm->getLoopAnimator()->isPlaying());
    EXPECT_TRUE(switchAt(OptionWindow::kRowDifficulty)->isFocused());
    EXPECT_EQ(window()->getCurrentKind(), OptionItem::kKindSwitch);
    EXPECT_FLOAT_EQ(window()->getSliderValue(), 0.0f) << "no slider under the cursor";
}

TEST_F(OptionItemTest, TheRowsShowTheSettingsAndADamagedSwitchValueShowsTheFirstChoice) {
    SystemDataOption::setBgmVolume(30);
    // The setter stores 300 unchanged; it is the slider that limits it to 100 when the rows are
    // filled.
    SystemDataOption::setSeVolume(300); // a damaged file
    SystemDataOption::setKeepAutoForward(1);
    SystemDataOption::setEventSkipMode(7);
    SystemDataOption::setCameraInvertY(1);
    SystemDataOption::setCameraInvertX(-3);
    SystemDataOption::setGameOptionLevel(2);
    // The window is built by this call, after the settings were changed. The second loadValues
    // further down is the one that has to refill rows which already exist.
    window()->loadValues();
    EXPECT_FLOAT_EQ(sliderAt(OptionWindow::kRowBgm)->getValue(), 30.0f);
    EXPECT_FLOAT_EQ(sliderAt(OptionWindow::kRowSe)->getValue(), 100.0f);
    // Voice and movie are not set by this test, so these two sliders show the defaults, 60 and 70.
    EXPECT_FLOAT_EQ(sliderAt(OptionWindow::kRowVoice)->getValue(), 60.0f);
    EXPECT_FLOAT_EQ(sliderAt(OptionWindow::kRowMovie)->getValue(), 70.0f);
    // This row runs against its stored value: "on" is choice 0, so a stored 1 gives index 0 and a
    // stored 0 gives index 1. The camera and difficulty rows show the stored number as the index.
    EXPECT_EQ(switchAt(OptionWindow::kRowComskip)->getIndex(), 0) << "comskip 1 shows on";
    // An unknown value falls back to the first choice. Clamping 7 into the two choices would have
    // given 1.
    EXPECT_EQ(switchAt(OptionWindow::kRowEventSkip)->getIndex(), 0) << "7 is no choice";
    EXPECT_EQ(switchAt(OptionWindow::kRowCameraUpDown)->getIndex(), 1);
    EXPECT_EQ(switchAt(OptionWindow::kRowCameraLeftRight)->getIndex(), 0) << "-3 is no choice";
    EXPECT_EQ(switchAt(OptionWindow::kRowDifficulty)->getIndex(), 2);
    SystemDataOption::setKeepAutoForward(0);
    window()->loadValues();
    EXPECT_EQ(switchAt(OptionWindow::kRowComskip)->getIndex(), 1) << "comskip 0 shows off";
}

TEST_F(OptionItemTest, AWindowWhoseLayoutLacksTheNamesBuildsInertRows) {
    layoutfile::LayoutDescription bare;
    bare.panes = {{"Root_config", 0, false}};
    // Replaces the description SetUp cached under the same name. It has to come before the first
    // window() call, because the rows look up their panes when the window is built.
    ASSERT_TRUE(layoutfile::cacheLayoutDescription(OptionWindow::kLayoutName, bare));
    OptionWindow* w = window();
    for (int32_t row = 0; row < OptionWindow::kRowCount; ++row) {
        ASSERT_NE(w->getItem(row), nullptr);
        EXPECT_EQ(w->getItem(row)->getRootPane(), nullptr);
        EXPECT_FALSE(w->getItem(row)->isVisible());
    }
    w->open();
    EXPECT_TRUE(w->isOpen());
    // With no opening animation found, the window must not count as animating, or code waiting for
    // the opening to end would wait on nothing.
    EXPECT_FALSE(w->isAnimating()) << "no animation to wait for";
    w->setCursor(OptionWindow::kRowCameraLeftRight);
    // Nothing is expected of this call or of the updates after it except that they run through
    // with rows that have no panes or animators.
    w->decideCurrent();
    steps(2);
    // The values still work without panes.
    OptionSwitchItem* camera = switchAt(OptionWindow::kRowCameraLeftRight);
    // Wraps from 1 to 0, which shows that the two choices exist even though their panes were not
    // found. The vibration row differs: it has no choices at all.
    camera->next();
    EXPECT_EQ(camera->getIndex(), 0);
    w->setCursor(OptionWindow::kRowBgm);
    w->setSliderValue(40.0f);
    EXPECT_FLOAT_EQ(w->getSliderValue(), 40.0f);
    w->close();
    EXPECT_FALSE(w->isOpen());
}

} // namespace option_item_test
