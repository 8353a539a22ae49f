// The crafting gimmick's tab screen on a running field: opening behind the background, the two
// tabs clamped without wrap (the tab already chosen plays nothing), the chosen mode pushed over
// the field with the background, closing with the cancel button, a top layout without the tab
// animations, and the craft mode itself built over the station's background and backed out of.
#include "LayoutFromDescription.h"
#include "../FieldStateFixture.h"

#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/system/AppProfile.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/picture/IpuManager.h"
#include "data/text/TextDataXml.h"
#include "field/world/FMWorld.h"
#include "field/event/FMPictureEventExec.h"
#include "field/states/FMStateGimmickMakeSystem.h"
#include "menu/MakingBackground.h"
#include "menu/craft/CraftRecipeData.h"
#include "menu/craft/GameModeCraft.h"
#include "platform/input/Input.h"
#include "screenlayout/AnimatorBase.h"

namespace {

// The keys of the decide (1) and cancel (2) buttons.
constexpr uint8_t kDecideKey = platform::kKeyEnter;
constexpr uint8_t kCancelKey = platform::kKeyEscape;

// Holds a copy of the last request createCraftMode was given. It is a global because the creator
// is registered as a plain function and has no fixture to write to; it isn't cleared between
// tests, so read it only after a push made in the same test.
GAMEMODE_CREATE_DATA g_craftRequest;

// Takes the place of the real craft mode: it keeps the request for the test to inspect and returns
// a mode that doesn't close itself, so the test has to destroy it.
IGameMode* createCraftMode(GameModeManager& modes, const GAMEMODE_CREATE_DATA& data) {
    g_craftRequest = data;
    return createGameObject<modetest::RecordingMode>(&modes, data.m_type, modetest::FakeSpec{}, nullptr);
}

// Builds a layout of one root, the background's box panes and one tag per animation, then caches
// it under the name. Call it before the screen is requested, so that the layout is there when the
// screen opens. The single-digit pane suffix holds for box indices 0 to 9.
void addAnimatedLayout(const char* name, std::initializer_list<const char*> animations, uint16_t frames) {
    layoutfile::LayoutDescription d;
    d.panes.push_back({std::string("Root_") + name, 0, false});
    for (int32_t i = 0; i < MakingBackground::kBoxCount; ++i)
        d.panes.push_back({"Null_15_making_box_0" + std::to_string(i), 0, false});
    for (const char* animation : animations)
        d.animationTags.push_back({animation, 0, frames, {}});
    layoutfile::cacheLayoutDescription(name, d);
}

// Runs the station on a started field with scripted keys and a recording craft mode. The
// background layout is common to the tests; each test adds its own top layout with addTop before
// opening the screen.
class FieldCraftingTest : public fieldstate::FieldStateTest {
protected:
    void SetUp() override {
        FieldStateTest::SetUp();
        startField();
        platform::resetScriptedInput();
        ambrix::setInputProfile(&m_profile);
        ambrix::initInput();
        // Runs one whole device poll interval, so that the first scripted press doesn't depend on
        // where in the interval a test starts.
        for (int i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
        addAnimatedLayout("15_making_bg", {"Tag_bg_mkg_all_IN", "Tag_bg_mkg_all_OUT", "Tag_bg_mkg_OUT", "Tag_bg_crt_IN"}, 6);
        registerGameModeCreator(GAME_MODE_TYPE_CRAFT, &createCraftMode);
    }
    void TearDown() override {
        registerGameModeCreator(GAME_MODE_TYPE_CRAFT, nullptr);
        // Input shuts down while the profile is still set, and the pointer is then cleared because
        // m_profile dies with the fixture.
        ambrix::shutdownInput();
        ambrix::setInputProfile(nullptr);
        platform::resetScriptedInput();
        FieldStateTest::TearDown();
    }
    void addTop(bool withTabs) {
        std::initializer_list<const char*> tabs = {"Tag_mkg_topmenu_IN", "Tag_mkg_topmenu_OUT", "Tag_mkg_crt_IN",
                                                   "Tag_mkg_crt_LOOP",   "Tag_mkg_crt_OUT",     "Tag_mkg_mmr_IN",
                                                   "Tag_mkg_mmr_LOOP",   "Tag_mkg_mmr_OUT"};
        std::initializer_list<const char*> none = {"Tag_mkg_topmenu_IN", "Tag_mkg_topmenu_OUT"};
        // The lists only refer to arrays that live as long as the locals tabs and none, so the
        // layout has to be built within this function.
        addAnimatedLayout("15_making_top", withTabs ? tabs : none, 6);
    }
    // One press of a key and its release, a frame each.
    void press(uint8_t key) {
        // Input is updated before the frame so that the frame sees the key go down, and again
        // after the release so that the same key can be pressed anew. Checks after a press
        // therefore see the field two frames on, with a six-frame animation started by it still
        // running.
        platform::setScriptedKey(key, true);
        ambrix::updateInput();
        frames(1);
        platform::setScriptedKey(key, false);
        ambrix::updateInput();
        frames(1);
    }
    FMStateGimmickMakeSystem* crafting() {
        return dynamic_cast<FMStateGimmickMakeSystem*>(states().getFrontState());
    }
    // A missing animator counts as not playing, so a false result doesn't prove that the animation
    // exists, while a true one does.
    static bool playing(const vxgl::scl::CAnimatorBase* animator) {
        return animator != nullptr && animator->isPlaying();
    }
    ambrix::AppProfile m_profile{nullptr};
};

} // namespace

TEST_F(FieldCraftingTest, TabsAreClampedTheChosenModeOpensOverTheFieldAndCancelCloses) {
    addTop(true);
    ASSERT_TRUE(states().requestGimmickMakeSystem());
    FMStateGimmickMakeSystem* screen = crafting();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getStateId(), FMStateGimmickMakeSystem::kStateId);
    // A still of the field behind the screens, with the crafting picture shader.
    IpuManager& pictures = FMWorld::getInstance()->getPictureExec()->getPictures();
    // The screen uses the world's own picture manager, so pictures can still be questioned after
    // the screen has closed.
    EXPECT_EQ(screen->getBackground()->getPictures(), &pictures);
    EXPECT_EQ(pictures.getNewestId(), int32_t(IPU_CAPTURE));
    EXPECT_EQ(pictures.getShaderId(), 25);
    frames(1);
    EXPECT_EQ(screen->getSubMode(), 0);
    EXPECT_TRUE(screen->getBackground()->isBusy());
    // With the frame above this makes 11, enough for the six-frame in animations to end.
    frames(10);
    ASSERT_EQ(screen->getSubMode(), 1) << "chooses once the background and the tab have come in";
    // The first index is the tab and the second the phase: 0 in, 1 loop, 2 out.
    EXPECT_TRUE(playing(screen->getAnimator(0, 1)));

    // Left on the first tab: nothing moves, nothing plays.
    press(platform::kKeyLeftArrow);
    EXPECT_EQ(screen->getTab(), 0);
    EXPECT_FALSE(playing(screen->getAnimator(0, 2)));
    EXPECT_TRUE(playing(screen->getAnimator(0, 1)));
    press(platform::kKeyRightArrow);
    EXPECT_EQ(screen->getTab(), 1);
    EXPECT_TRUE(playing(screen->getAnimator(0, 2))) << "the old tab goes out";
    EXPECT_FALSE(playing(screen->getAnimator(0, 1)));
    press(platform::kKeyRightArrow);
    EXPECT_EQ(screen->getTab(), 1) << "no wrap to the first tab";
    press(platform::kKeyLeftArrow);
    EXPECT_EQ(screen->getTab(), 0);
    frames(10);

    press(kDecideKey);
    IGameMode* craft = manager->findMode(GAME_MODE_TYPE_CRAFT, 0);
    ASSERT_NE(craft, nullptr) << "crafting pushed on layer 0";
    // The background travels to the new mode as an integer in the caller argument, so the pointer
    // is converted the same way for the comparison.
    EXPECT_EQ(g_craftRequest.m_callerArg, int64_t(reinterpret_cast<intptr_t>(screen->getBackground())));
    EXPECT_EQ(screen->getBackground()->getPending(), MakingBackground::kStepCraftIn)
        << "the craft background comes in after the making background went out";
    EXPECT_EQ(screen->getSubMode(), 1) << "the tabs stay while the mode runs";
    // The recording mode neither closes itself nor touches the background, so the test does both
    // in its place.
    manager->destroyMode(0, craft);
    // Leaving, the craft mode takes its background out again and the tabs come back.
    screen->getBackground()->leaveCrt();
    frames(20);
    EXPECT_FALSE(screen->getBackground()->isBusy());

    press(kCancelKey);
    // Sub mode 2 is the closing phase: the state stays queued until the out animations have run.
    EXPECT_EQ(screen->getSubMode(), 2);
    frames(10);
    EXPECT_FALSE(states().isStateQueued(FMStateGimmickMakeSystem::kStateId));
    EXPECT_EQ(pictures.getShaderId(), kIpuLogoShader) << "later pictures take the normal shader again";
    EXPECT_FALSE(pictures.isAnyActive()) << "the still of the field leaves with the screens, so the field draws again";
}

TEST_F(FieldCraftingTest, WithoutTabAnimationsItOpensAndAModeThatCannotBeBuiltClosesIt) {
    addTop(false);
    ASSERT_TRUE(states().requestGimmickMakeSystem());
    FMStateGimmickMakeSystem* screen = crafting();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getAnimator(0, 0), nullptr);
    frames(10);
    EXPECT_EQ(screen->getSubMode(), 1) << "a missing in animation counts as finished";
    // Removed only now, with the screen already open, so that the decide key is what meets the
    // missing creator.
    registerGameModeCreator(GAME_MODE_TYPE_CRAFT, nullptr);
    press(kDecideKey);
    EXPECT_EQ(screen->getSubMode(), 2) << "nothing opened: the screen closes";
    EXPECT_TRUE(playing(screen->getBackground()->getBackgroundLayout()->findAnimator("Tag_bg_mkg_all_OUT")));
    frames(10);
    EXPECT_FALSE(states().isStateQueued(FMStateGimmickMakeSystem::kStateId));
}

TEST_F(FieldCraftingTest, TheStationBuildsTheCraftModeOverItsBackgroundAndTheModePopsItselfOnCancel) {
    addTop(true);
    // Has to follow SetUp, whose recording creator it replaces.
    installCraftMode(true);
    ASSERT_TRUE(states().requestGimmickMakeSystem());
    FMStateGimmickMakeSystem* screen = crafting();
    ASSERT_NE(screen, nullptr);
    frames(10);
    ASSERT_EQ(screen->getSubMode(), 1);
    press(kDecideKey);
    // The cast tells the real mode from the recording one, for which it would give null.
    auto* craft = dynamic_cast<GameModeCraft*>(manager->findMode(GAME_MODE_TYPE_CRAFT, 0));
    ASSERT_NE(craft, nullptr) << "the factory built the craft mode";
    EXPECT_EQ(craft->getBackground(), screen->getBackground()) << "the background is handed over";
    // The craft mode runs in the mode manager's frame; the field's frames do not reach it.
    const auto modeFrames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            manager->animate(1.0f / 60.0f);
            manager->update(1.0f / 60.0f);
        }
    };
    modeFrames(30);
    EXPECT_EQ(craft->getMode(), GameModeCraft::kModeSelect);
    // The key is driven by hand because press advances the field's frames, which the craft mode
    // doesn't get.
    platform::setScriptedKey(kCancelKey, true);
    ambrix::updateInput();
    modeFrames(1);
    platform::setScriptedKey(kCancelKey, false);
    ambrix::updateInput();
    EXPECT_TRUE(craft->isClosing());
    modeFrames(30);
    // The mode is gone from here on, so craft must not be used again.
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_CRAFT, 0), nullptr) << "the mode popped itself";
    // The station takes its input again and closes.
    frames(10);
    press(kCancelKey);
    frames(10);
    EXPECT_FALSE(states().isStateQueued(FMStateGimmickMakeSystem::kStateId));
    // The controllers' captions by text id created the text table, the list the recipe table.
    TextDataXml::releaseInstance();
    // Both tables are shared instances that outlive the fixture, so they are released here to keep
    // them from carrying over into later tests.
    CraftRecipeData::release();
}
