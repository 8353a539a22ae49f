// The title menu controller: the title animation chosen by the story marks, the prompt, the
// entries offered by save data and the extras flag, cursor animations, the decision.
#include <algorithm>
#include <map>

#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "DemoTables.h"
#include "../SmallModeTestSupport.h"
#include "../TitleTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "core/rules/SystemDataQueries.h"
#include "core/title/TitleMenuCtrl.h"
#include "core/title/TitleObserver.h"
#include "event/Contrast.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/PaneBase.h"

using namespace modetest;
using vxgl::scl::CAnimatorBase;

namespace {

constexpr float kTitleMenuDt = 0.1f;

// Answers for the system data queries: the mark of an event id, where a missing id means 0, and
// whether the extras are offered. Globals, because the query functions capture nothing.
std::map<int32_t, uint32_t> g_marks;
bool g_extras = false;

struct CountingObserver final : TitleObserver {
    std::vector<int32_t> notes;
    void notify(int32_t what) override { notes.push_back(what); }
};

const char* const* const kEntries = kTitleEntryNames;

class TitleMenuCtrlTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        g_marks.clear();
        g_extras = false;
        SystemDataQueries queries;
        queries.getEventMark = [](int32_t id) -> uint32_t {
            auto found = g_marks.find(id);
            return found != g_marks.end() ? found->second : 0;
        };
        queries.getFlagRecord0 = [] { return g_extras; };
        setSystemDataQueries(queries);

        addLayout(TitleMenuCtrl::kLayoutName, titleLayoutPanes(), titleLayoutTags());
    }
    void TearDown() override {
        setSystemDataQueries(SystemDataQueries());
        SmallModeTest::TearDown();
    }
    // One frame with the given keys held, input before update, so a press takes effect in the same
    // step. A call without keys releases them; a key held over two calls is one long press.
    void step(TitleMenuCtrl& ctrl, std::initializer_list<const char*> keys = {}) {
        holdKeys(keys);
        ctrl.updateInput(kTitleMenuDt);
        ctrl.update(kTitleMenuDt);
    }
    // Runs with nothing pressed until the controller reaches a step.
    void runTo(TitleMenuCtrl& ctrl, int32_t target) {
        // At most 200 steps, 20 seconds at this step length. It stops as soon as the step number
        // changes, before the new step's first update, and runs nothing when the controller is
        // already there.
        for (int i = 0; i < 200 && ctrl.getStep() != target; ++i)
            step(ctrl);
        ASSERT_EQ(ctrl.getStep(), target);
    }
    // From load to the select step, passing the prompt with SQUARE.
    void toSelect(TitleMenuCtrl& ctrl) {
        runTo(ctrl, TitleMenuCtrl::STEP_PROMPT);
        // The idle steps let the prompt's opening animation run into its loop before the button is
        // pressed. The last step of this helper runs the first update of the select step, after
        // which input is active.
        for (int i = 0; i < 5; ++i)
            step(ctrl);
        step(ctrl, {"SPACE"});
        runTo(ctrl, TitleMenuCtrl::STEP_SELECT);
        step(ctrl);
    }
    CAnimatorBase* animator(TitleMenuCtrl& ctrl, const std::string& name) {
        return ctrl.getLayout()->findAnimator(name.c_str());
    }
    // The demo set's title layout in place of the test's own.
    static bool useDemoTitleLayout() {
        const auto& demo = demodata::demoLayoutDescriptions();
        const auto title = std::find_if(demo.begin(), demo.end(),
                                        [](const auto& entry) { return entry.first == TitleMenuCtrl::kLayoutName; });
        return title != demo.end() && layoutfile::cacheLayoutDescription(TitleMenuCtrl::kLayoutName, title->second);
    }
    bool paneVisible(TitleMenuCtrl& ctrl, const std::string& name) {
        return ctrl.getLayout()->findPane(name.c_str())->isVisible();
    }

    Contrast contrast{1};
    CountingObserver observer;
};

} // namespace

TEST_F(TitleMenuCtrlTest, TheLatestMarkedStoryPointChoosesTheTitleAnimation) {
    struct Case {
        std::map<int32_t, uint32_t> marks;
        // Of several marks the latest point wins: with 21 and 105 set the name is Tag_title_in,
        // not the Tag_title_in_03 of 21 alone. With no mark it is Tag_title_in_00.
        const char* name;
    } cases[] = {{{}, "Tag_title_in_00"}, {{{21, 1}}, "Tag_title_in_03"}, {{{21, 1}, {105, 1}}, "Tag_title_in"},
                 {{{7, 1}}, "Tag_title_in_02"}};
    for (const Case& c : cases) {
        g_marks = c.marks;
        TitleMenuCtrl ctrl(&observer);
        ctrl.load(&contrast);
        EXPECT_STREQ(ctrl.getTitleInName(), c.name);
        EXPECT_EQ(ctrl.getStep(), TitleMenuCtrl::STEP_TITLE_IN);
    }
}

TEST_F(TitleMenuCtrlTest, CircleSkipsTheTitleAnimationOnceTheFadeIsDone) {
    TitleMenuCtrl ctrl(&observer);
    ctrl.load(&contrast);
    step(ctrl, {"ESC"});
    EXPECT_EQ(ctrl.getStep(), TitleMenuCtrl::STEP_TITLE_IN) << "ignored while the fader is busy";
    // Four steps, 0.4 seconds, let the fade end while the title animation still runs. They also
    // release the key, so the next ESC is a new press.
    for (int i = 0; i < 4; ++i)
        step(ctrl);
    EXPECT_EQ(ctrl.getStep(), TitleMenuCtrl::STEP_TITLE_IN);
    step(ctrl, {"ESC"});
    step(ctrl);
    step(ctrl);
    EXPECT_EQ(ctrl.getStep(), TitleMenuCtrl::STEP_PROMPT);
}

TEST_F(TitleMenuCtrlTest, ThePromptWaitsForAButtonNotADirection) {
    TitleMenuCtrl ctrl(&observer);
    ctrl.load(&contrast);
    runTo(ctrl, TitleMenuCtrl::STEP_PROMPT);
    EXPECT_FALSE(paneVisible(ctrl, "fnt_press_any_btn")) << "the step's enter runs with its first update";
    step(ctrl);
    EXPECT_TRUE(paneVisible(ctrl, "fnt_press_any_btn"));
    for (int i = 0; i < 5; ++i)
        step(ctrl);
    EXPECT_TRUE(animator(ctrl, "Tag_press_any_btn_loop")->isPlaying());
    // A direction neither starts the enter animation nor makes a sound; the idle step after it
    // would show a late reaction.
    step(ctrl, {"DOWN_ARROW"});
    step(ctrl);
    EXPECT_FALSE(animator(ctrl, "Tag_press_any_btn_enter")->isPlaying());
    EXPECT_TRUE(sound.effects().empty());
    // The enter animation replaces the loop in the step of the press. The sound list then holds
    // one entry, so the direction before it added nothing.
    step(ctrl, {"SPACE"});
    EXPECT_TRUE(animator(ctrl, "Tag_press_any_btn_enter")->isPlaying());
    EXPECT_FALSE(animator(ctrl, "Tag_press_any_btn_loop")->isPlaying());
    EXPECT_EQ(sound.effects(), (std::vector<int32_t>{268}));
    runTo(ctrl, TitleMenuCtrl::STEP_MENU_IN);
}

TEST_F(TitleMenuCtrlTest, EntriesFollowSaveDataAndTheExtrasFlag) {
    struct Case {
        bool save;
        bool extras;
        // Entry numbers in menu order: 1 is there with save data and 3 with the extras.
        std::vector<int32_t> entries;
        // With save data the cursor starts on entry 1, load game; without it on entry 0.
        int32_t cursor;
        const char* menuIn;
    } cases[] = {
        {false, true, {0, 2, 3, 4}, 0, "Tag_title_menu_in_loadgame_ghost"},
        {false, false, {0, 2, 4}, 0, "Tag_title_menu_in_loadgame_ghost"},
        {true, false, {0, 1, 2, 4}, 1, "Tag_title_menu_in"},
    };
    for (const Case& c : cases) {
        g_extras = c.extras;
        TitleMenuCtrl ctrl(&observer);
        ctrl.load(&contrast);
        // Told after load but before the menu comes in, in time for the entry list, which is
        // checked after the first update of the menu step.
        ctrl.setHasSaveData(c.save);
        runTo(ctrl, TitleMenuCtrl::STEP_PROMPT);
        for (int i = 0; i < 5; ++i)
            step(ctrl);
        step(ctrl, {"SPACE"});
        runTo(ctrl, TitleMenuCtrl::STEP_MENU_IN);
        step(ctrl);
        EXPECT_EQ(ctrl.getEntries(), c.entries);
        EXPECT_EQ(ctrl.getCursor(), c.cursor);
        // Either state proves that the animation was started, whether or not it is over after this
        // step of 0.1 seconds.
        EXPECT_TRUE(animator(ctrl, c.menuIn)->isPlaying() || animator(ctrl, c.menuIn)->isFinished()) << c.menuIn;
        EXPECT_EQ(paneVisible(ctrl, "fnt_extrachannel0"), c.extras);
        EXPECT_EQ(paneVisible(ctrl, "fnt_extrachannel1"), c.extras);
        runTo(ctrl, TitleMenuCtrl::STEP_SELECT);
        step(ctrl);
        EXPECT_TRUE(ctrl.isInputActive());
        EXPECT_TRUE(animator(ctrl, std::string("Tag_menu_sel_") + kEntries[c.cursor] + "_on")->isPlaying());
    }
}

TEST_F(TitleMenuCtrlTest, MovingAndDecidingPlayTheEntryAnimationsAndNotifyOnce) {
    g_extras = true;
    TitleMenuCtrl ctrl(&observer);
    ctrl.load(&contrast);
    ctrl.setHasSaveData(true);
    toSelect(ctrl);
    ASSERT_EQ(ctrl.getCursor(), 1);
    // From entry 1 the cursor moves to 2. The row left behind plays its off animation while the
    // new one plays its on animation.
    step(ctrl, {"DOWN_ARROW"});
    EXPECT_EQ(ctrl.getCursor(), 2);
    EXPECT_TRUE(animator(ctrl, "Tag_menu_sel_loadgame_off")->isPlaying());
    EXPECT_TRUE(animator(ctrl, "Tag_menu_sel_config_on")->isPlaying());
    step(ctrl);
    // The decision closes the input at once, but the observer hears of it later, on the way out.
    step(ctrl, {"ENTER"});
    EXPECT_EQ(ctrl.getStep(), TitleMenuCtrl::STEP_DECIDED);
    EXPECT_FALSE(ctrl.isInputActive());
    EXPECT_TRUE(animator(ctrl, "Tag_menu_sel_config_enter")->isPlaying());
    EXPECT_TRUE(animator(ctrl, "Tag_title_out")->isPlaying());
    EXPECT_TRUE(observer.notes.empty());
    // ENTER stays held through the way out, so a second decision or a repeated notification would
    // show in the notes.
    for (int i = 0; i < 10; ++i)
        step(ctrl, {"ENTER"});
    EXPECT_EQ(observer.notes, (std::vector<int32_t>{1}));
    EXPECT_TRUE(ctrl.isDecided());
    EXPECT_EQ(ctrl.getStep(), -1) << "the machine is left empty";
    EXPECT_EQ(ctrl.getDecidedItem(), TitleMenuCtrl::ITEM_CONFIG);
    EXPECT_EQ(host.clearColor, 0u);
    EXPECT_EQ(contrast.getMode(), CONTRAST_MODE_BLACK_OUT);
}

TEST_F(TitleMenuCtrlTest, WithoutItsLayoutTheMenuStillReachesADecision) {
    // Taken out of the cache before load, so the controller finds no layout and has no animations
    // to wait for. That is why one idle step after ENTER is enough for the decision. With no save
    // reported, the cursor starts on entry 0, the new game.
    ambrix::AXLayoutSystem::getInstance()->releaseLayoutFile(TitleMenuCtrl::kLayoutName);
    TitleMenuCtrl ctrl(&observer);
    ctrl.load(&contrast);
    runTo(ctrl, TitleMenuCtrl::STEP_PROMPT);
    step(ctrl, {"SPACE"});
    runTo(ctrl, TitleMenuCtrl::STEP_SELECT);
    step(ctrl);
    step(ctrl, {"ENTER"});
    step(ctrl);
    EXPECT_TRUE(ctrl.isDecided());
    EXPECT_EQ(ctrl.getDecidedItem(), TitleMenuCtrl::ITEM_NEW_GAME);
}

// The demo set's title layout shows where the cursor is: the entry under it stands on the
// cursor's band with the mark beside it and its gold text over the white, and no other entry does;
// the cursor steps over Load Game, which comes in dimmed when there is nothing to load, and rests
// on it at full strength when there is a save.
TEST_F(TitleMenuCtrlTest, TheDemoTitleShowsTheCursorOnItsEntryAndDimsLoadGameWithoutASave) {
    ASSERT_TRUE(useDemoTitleLayout());
    // Reports a missing pane but returns null, so the helpers built on it test for null and the
    // loops go on to the other entries.
    const auto pane = [](TitleMenuCtrl& ctrl, const std::string& name) {
        vxgl::scl::CPaneBase* found = ctrl.getLayout()->findPane(name.c_str());
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    // -1 stands for a missing pane or blend info and equals none of the alphas expected here,
    // which are 0, 76 and 255.
    const auto alpha = [&](TitleMenuCtrl& ctrl, const std::string& name) -> int {
        vxgl::scl::CPaneBase* found = pane(ctrl, name);
        return found != nullptr && found->getBlendInfo(0) != nullptr ? found->getBlendInfo(0)->alpha : -1;
    };
    const auto shown = [&](TitleMenuCtrl& ctrl, const std::string& name) {
        vxgl::scl::CPaneBase* found = pane(ctrl, name);
        return found != nullptr && found->isVisible();
    };
    // Whether the cursor's look stands on the entry: shown and opaque, or gone.
    const auto cursorOn = [&](TitleMenuCtrl& ctrl, const char* entry) {
        const std::string band = std::string("Pic_title_cursor_") + entry;
        const std::string mark = std::string("Pic_title_mark_") + entry;
        // The band, the mark and the gold text have to agree. If the band shows while the gold
        // text has alpha 100, both flags are false and the check fails, so a false result that
        // passes means the whole look is gone.
        const bool on = shown(ctrl, band) && shown(ctrl, mark) && alpha(ctrl, band) == 255 &&
                        alpha(ctrl, mark) == 255 && alpha(ctrl, std::string("fnt_") + entry + "1") == 255;
        const bool gone =
            !shown(ctrl, band) && !shown(ctrl, mark) && alpha(ctrl, std::string("fnt_") + entry + "1") == 0;
        EXPECT_TRUE(on || gone) << entry << " stands between the two looks";
        return on;
    };
    const auto settle = [&](TitleMenuCtrl& ctrl) {
        for (int i = 0; i < 4; ++i)
            step(ctrl);
    };
    struct Case {
        bool save;
        // Load Game is dimmed to 76 of 255, about 30 percent, without a save.
        int loadGameAlpha;
        const char* first;
        // Config in both cases: down from newgame skips the dimmed loadgame, and down from
        // loadgame reaches the next row.
        const char* afterDown;
    } cases[] = {{false, 76, "newgame", "config"}, {true, 255, "loadgame", "config"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save ? "with a save" : "without a save");
        g_extras = true;
        TitleMenuCtrl ctrl(&observer);
        ctrl.load(&contrast);
        ctrl.setHasSaveData(c.save);
        runTo(ctrl, TitleMenuCtrl::STEP_PROMPT);
        for (const char* entry : kTitleEntryNames)
            EXPECT_FALSE(cursorOn(ctrl, entry)) << "no cursor before the menu: " << entry;
        toSelect(ctrl);
        settle(ctrl);
        EXPECT_EQ(alpha(ctrl, "fnt_loadgame0"), c.loadGameAlpha);
        EXPECT_EQ(alpha(ctrl, "fnt_newgame0"), 255);
        for (const char* entry : kTitleEntryNames)
            EXPECT_EQ(cursorOn(ctrl, entry), std::string(entry) == c.first) << entry;
        step(ctrl, {"DOWN_ARROW"});
        settle(ctrl);
        for (const char* entry : kTitleEntryNames)
            EXPECT_EQ(cursorOn(ctrl, entry), std::string(entry) == c.afterDown) << entry;
    }
}

// Without the extras the end game row moves up into their place, so no empty row is left between
// config and end game; with them it keeps its own row under the extras'.
TEST_F(TitleMenuCtrlTest, TheDemoTitleLeavesNoEmptyRowWhereTheExtrasAreNotOffered) {
    ASSERT_TRUE(useDemoTitleLayout());
    // The height of the row is that of the text's parent pane, not of the text itself. A missing
    // pane gives 0.
    const auto rowY = [](TitleMenuCtrl& ctrl, const char* text) {
        const vxgl::scl::CPaneBase* pane = ctrl.getLayout()->findPane(text);
        EXPECT_NE(pane, nullptr) << text;
        return pane != nullptr && pane->getParent() != nullptr ? pane->getParent()->getPosition().y : 0.0f;
    };
    for (const bool extras : {false, true}) {
        SCOPED_TRACE(extras ? "with the extras" : "without the extras");
        g_extras = extras;
        TitleMenuCtrl ctrl(&observer);
        ctrl.load(&contrast);
        toSelect(ctrl);
        const float config = rowY(ctrl, "fnt_config0"), extra = rowY(ctrl, "fnt_extrachannel0");
        const float end = rowY(ctrl, "fnt_endgame0");
        // y grows upwards here, so a lower row has the smaller value. This also keeps the row
        // distance from being zero, which would let the next check pass on equal numbers.
        ASSERT_LT(extra, config);
        // With config at 0 and the extras at -40, end game is expected at -80 with the extras and
        // at -40 without them.
        EXPECT_FLOAT_EQ(config - end, extras ? 2.0f * (config - extra) : config - extra);
        EXPECT_TRUE(ctrl.getLayout()->findPane("fnt_endgame0")->isVisibleInTree());
    }
}

// The demo set's title layout, drawn the way the title draws it: its pictures reach the layout
// shader as packets and the recording context as draws. (Its texts wait for a font set, which
// this test does not load; the seeded run draws them.) The layout had no picture and only text
// boxes of no size, which make no text target, so a title frame drew no packet at all.
TEST_F(TitleMenuCtrlTest, TheDemoTitleLayoutDrawsThroughTheLayoutShader) {
    ASSERT_TRUE(useDemoTitleLayout());

    // The display controls are shared beyond this test, so they are reset both before and after
    // it.
    platform::gpu::resetDisplayControls();
    platform::gpu::displayControls().noPacing = true;
    // Declared first so that it outlives the device and the shader, which are released at the end
    // of the test.
    dx11test::CountingAllocator gpuAllocator;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &gpuAllocator);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    vxgl::scl::CLayoutShader* shader = vxgl::scl::CLayoutShader::create(&gpuAllocator);
    ASSERT_TRUE(shader->initialize(device, nullptr, nullptr));
    ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::getInstance();
    // The layout system gets the device and shader before the controller loads its layout, and is
    // destroyed before both of them are released.
    ASSERT_TRUE(layouts->setupDrawing(device, shader));
    layouts->initialize(nullptr, "", nullptr, nullptr);
    {
        // The block ends the controller's life before the layout system, shader and device go.
        TitleMenuCtrl ctrl(&observer);
        ctrl.load(&contrast);
        runTo(ctrl, TitleMenuCtrl::STEP_PROMPT);
        step(ctrl);
        // The commands between this position and the one after draw are the title's own; what the
        // device recorded earlier is left out.
        const uint32_t* from = device->getCursor();
        ctrl.draw();
        const std::vector<scldraw::RecordedCommand> commands =
            scldraw::readRecordedCommands(from, device->getCursor());
        EXPECT_EQ(layouts->getPacketsDrawn(), 2u) << "the background and the logo";
        EXPECT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_DRAW_INDEXED), 1u) << "one instanced batch";
        // The prompt and the entries are sized for their texts.
        for (const char* name : {"fnt_press_any_btn", "fnt_newgame0", "fnt_endgame1"}) {
            const vxgl::scl::CPaneBase* pane = ctrl.getLayout()->findPane(name);
            ASSERT_NE(pane, nullptr) << name;
            EXPECT_GT(pane->getSize()[0], 0) << name;
            EXPECT_GT(pane->getSize()[1], 0) << name;
        }
    }
    ambrix::AXLayoutSystem::destroyInstance();
    shader->release();
    device->release();
    platform::gpu::resetDisplayControls();
}
