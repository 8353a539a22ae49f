// The music and voice rooms on the extras mode's stack, driven by scripted keys over fixture scenes
// of their pages, with the music requests read back from the sound library's call log: the
// preview delay, a preview pending when the room is left, SQUARE, and the voice track stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../core/SmallModeTestSupport.h"
#include "ExtrasSceneFixtures.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/sound/BgmRequest.h"
#include "data/sound/SoundUtil.h"
#include "menu/extra/catalogue/ExtraCatalog.h"
#include "menu/extra/core/ExtraCore.h"
#include "menu/extra/core/ExtraStateCreators.h"
#include "menu/extra/menu/ExtraMenuPages.h"
#include "menu/extra/rooms/ExtraRoomStates.h"
#include "menu/extra/rooms/ExtraStateMusic.h"
#include "menu/extra/rooms/ExtraStateVoice.h"
#include "save/systemdata/SystemData.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/widgets/UIMenu.h"
#include "ui/text/UIText.h"
#include "sound/SoundCallRecorder.h"

namespace {

// The preview delay of 0.3 s is 7.5 of these frames. The crossing falls in the middle of a frame,
// so float rounding cannot move the start to another one.
constexpr float kRoomDt = 0.04f;
// All seven music rows and the voice track use this id, so a test tells rows apart by text or
// cursor, not by BGM.
constexpr int32_t kRoomMusic = 69;

// The music page: the extras page scene with the panel's description and the now-playing parts.
std::string extraRoomMusicScene() {
    // The extra nodes go in just before the last closing root tag, which keeps them children of
    // the root.
    std::string scene = extrastest::extrasPageScene();
    scene.insert(scene.rfind("</root>"),
                 "<text name='InfoMusicDescriptionText'/><text name='text_nowBGM'/><image name='img_nowBGM_BG'/>"
                 "<anim_ctrl name='anim_nowBGM'><bind_node node='text_nowBGM' anim='fade'/></anim_ctrl>");
    return scene;
}

// Each test starts with the core running and one state on its stack; an open room makes it two,
// and a popped room brings it back to one.
class ExtraRoomTest : public extrastest::ExtrasSceneTest {
protected:
    void SetUp() override {
        ExtrasSceneTest::SetUp();
        writeExtrasScenes();
        // This must follow writeExtrasScenes, so that the fuller music scene is the one on disk,
        // and come before the core starts. The substr drops the first two characters of the scene
        // path.
        writeText(std::string(ExtraMenuBgm::kScenePath).substr(2), extraRoomMusicScene());
        sound.start();
        SystemData::clearAll();
        installExtraRoomStates(true);
        core = createGameObject<ExtraCore>(nullptr);
        ASSERT_NE(core, nullptr);
        core->start();
        frames(2);
    }
    void TearDown() override {
        // The core goes first, while the room creators and the sound players it was started with
        // are still in place.
        destroyGameObject(core);
        installExtraRoomStates(false);
        setExtrasRunning(false);
        SystemData::clearAll();
        sound.stop();
        ExtrasSceneTest::TearDown();
    }
    // Pushes a room as a menu would open it.
    template <class T>
    T* open(int32_t kind) {
        // A state of another type gives null through the cast, although it has already been
        // pushed. Tests that use the room directly check the pointer or rely on the kind matching
        // T.
        ExtraStateBase* state = createExtraState(kind, *core, 0);
        core->getStateStack().push(state);
        return dynamic_cast<T*>(state);
    }
    void frames(int count) {
        while (count-- > 0) {
            core->animate(kRoomDt);
            core->update(kRoomDt);
            core->render();
        }
    }
    // A press costs one frame, so it also advances a running delay by 0.04 s. The keys are
    // released without a frame of their own; a test that needs one with the key up calls
    // frames(1).
    void press(const char* key) {
        holdKeys({key});
        frames(1);
        holdKeys({});
    }
    // Music that plays on the field's channel, and a clean log.
    void playMusic(int32_t id) {
        // The log is cleared after the start, so starts() and the fades count only what the room
        // does afterwards.
        BgmRequest request;
        request.id = id;
        request.play();
        vxsl::clearSoundCalls();
    }
    static size_t starts() { return vxsl::countSoundCalls("vxslStreamChannelPlaySimple"); }
    // The fade-in in milliseconds of the last start.
    static int32_t lastStartFade() {
        const auto call = vxsl::lastSoundCall("vxslStreamChannelPlaySimple");
        // No start at all gives -1, which stays distinct from 0, a start without a fade.
        return call.has_value() ? int32_t(call->args[6]) : -1;
    }
    UINode* musicNode(const char* name) {
        return UINode::findNode(core->getMusicPage()->getScene().getRoot(), name);
    }
    // A missing node, or one that is not a text, gives -2, so the comparison fails instead of the
    // test crashing.
    int32_t musicText(const char* name) {
        UINode* node = musicNode(name);
        return node != nullptr && node->asText() != nullptr ? node->asText()->getTextId() : -2;
    }

    modetest::SoundPlayers sound;
    // Created in SetUp and destroyed in TearDown by hand, as a plain pointer does not do it.
    ExtraCore* core = nullptr;
};

using ExtraMusicRoomTest = ExtraRoomTest;
using ExtraVoiceRoomTest = ExtraRoomTest;

} // namespace

TEST_F(ExtraMusicRoomTest, OpeningListsTheMusicAndNamesWhatPlays) {
    playMusic(kRoomMusic);
    ExtraStateMusic* room = open<ExtraStateMusic>(EXTRA_STATE_MUSIC);
    ASSERT_NE(room, nullptr);
    ExtraMenuBgm& page = *core->getMusicPage();
    ASSERT_NE(page.getMenu(), nullptr) << page.getScene().dump();
    // The seven rows share BGM 69, so the playing id alone cannot pick a row and the page names
    // the first match.
    ASSERT_EQ(room->getEntries().size(), 7u);
    EXPECT_EQ(page.getMenu()->getItemCount(), 7);
    EXPECT_EQ(musicText("text_nowBGM"), kExtraMusicText) << "the first row of BGM 69";
    EXPECT_TRUE(page.findController("anim_nowBGM")->isPlaying());
    // The information panel follows the cursor.
    EXPECT_TRUE(page.isInfoShown());
    EXPECT_EQ(musicText("InfoMusicNameText"), kExtraMusicText);
    EXPECT_EQ(musicText("InfoMusicDescriptionText"), kExtraMusicDescriptionText);
    press("DOWN_ARROW");
    EXPECT_EQ(room->getCursor(), 1);
    EXPECT_EQ(musicText("InfoMusicNameText"), kExtraMusicText + 1);
    EXPECT_EQ(musicText("InfoMusicDescriptionText"), kExtraMusicDescriptionText + 1);
    EXPECT_EQ(starts(), 0u) << "moving the cursor plays nothing";
}

TEST_F(ExtraMusicRoomTest, TheBgmThatPlaysFadesOutAndStartsAgainAfterTheDelay) {
    playMusic(kRoomMusic);
    ExtraStateMusic* room = open<ExtraStateMusic>(EXTRA_STATE_MUSIC);
    // The row gets a string of its own, so the now-playing text can match it only by copying the
    // row and not by looking up its text id.
    core->getMusicPage()->getEntryText(0)->setString("first track");
    press("ENTER");
    // The playing music fades out over 100 ms at the decision, even though the chosen row is the
    // same BGM.
    EXPECT_EQ(sound.stopFades(0), (std::vector<int32_t>{100}));
    EXPECT_EQ(room->getPendingBgm(), kRoomMusic);
    EXPECT_EQ(musicNode("text_nowBGM")->asText()->getString(), "first track") << "the row's own text, copied";
    // 0.3 s: seven more frames of 0.04 s leave it pending, the eighth starts it without a fade.
    frames(7);
    EXPECT_EQ(starts(), 0u);
    frames(1);
    EXPECT_EQ(starts(), 1u);
    EXPECT_EQ(lastStartFade(), 0);
    EXPECT_EQ(room->getPendingBgm(), -1);
    // Eight frames take 0.32 s from 0.3, which leaves about -0.02. With no BGM pending, the ten
    // frames below start nothing more.
    EXPECT_LT(room->getPreviewDelay(), 0.0f);
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), kRoomMusic);
    frames(10);
    EXPECT_EQ(starts(), 1u);
}

TEST_F(ExtraMusicRoomTest, ASecondDecisionWithinTheDelayRestartsItAndOnlyOnePreviewPlays) {
    ExtraStateMusic* room = open<ExtraStateMusic>(EXTRA_STATE_MUSIC);
    press("ENTER");
    // These four frames and the DOWN_ARROW frame use 0.2 s of the first delay. Without a restart
    // the preview would start in the third frame after the second decision.
    frames(4);
    press("DOWN_ARROW");
    press("ENTER");
    EXPECT_EQ(room->getCursor(), 1);
    // The delay still reads in full after the ENTER frame, so the frame of the decision is not
    // counted against it.
    EXPECT_FLOAT_EQ(room->getPreviewDelay(), ExtraStateMusic::kPreviewDelay);
    frames(7);
    EXPECT_EQ(starts(), 0u);
    frames(1);
    EXPECT_EQ(starts(), 1u);
    EXPECT_TRUE(sound.stopFades(0).empty()) << "nothing played before: nothing to fade";
}

// The time left on the delay becomes the length of the fade-in: 0.3 - 3 * 0.04 = 0.18 s, or 180
// ms.
TEST_F(ExtraMusicRoomTest, LeavingWithAPreviewPendingStartsItAtOnceWithTheRemainingFadeIn) {
    ExtraStateMusic* room = open<ExtraStateMusic>(EXTRA_STATE_MUSIC);
    press("ENTER");
    frames(2); // 0.3 - 0.08 left
    press("ESC"); // the third frame: 0.18 left
    // ESC only deactivates the room. It stays on the stack until the next update, and with
    // deciding disabled on the menu no new preview can be chosen in between.
    EXPECT_FALSE(room->isActive());
    EXPECT_FALSE(core->getMusicPage()->isInfoShown());
    EXPECT_FALSE(core->getMusicPage()->getMenu()->isDecideEnabled());
    EXPECT_EQ(starts(), 0u);
    EXPECT_EQ(core->getStateStack().size(), 2u);
    frames(1);
    EXPECT_EQ(core->getStateStack().size(), 1u) << "popped on the next update";
    EXPECT_EQ(starts(), 1u);
    EXPECT_EQ(lastStartFade(), 180);
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), kRoomMusic);
    EXPECT_FALSE(musicNode("img_nowBGM_BG")->isVisible());
}

TEST_F(ExtraMusicRoomTest, SquareFadesThePlayingBgmOutAndLeavingResumesIt) {
    // The room opens in silence here, so the first SPACE, which stands for SQUARE, has no BGM to
    // fade and makes no sound effect.
    open<ExtraStateMusic>(EXTRA_STATE_MUSIC);
    // Nothing plays: SQUARE does nothing.
    press("SPACE");
    frames(1);
    EXPECT_TRUE(sound.stopFades(0).empty());
    EXPECT_TRUE(sound.effects().empty());

    playMusic(45);
    press("SPACE");
    EXPECT_EQ(sound.stopFades(0), (std::vector<int32_t>{100}));
    EXPECT_EQ(sound.effects(), (std::vector<int32_t>{ExtraStateMusic::kStopSe}));
    // The channel counts as not playing as soon as the fade is requested, without waiting out its
    // 100 ms.
    EXPECT_FALSE(SoundUtil::isBgmPlaying(SoundUtil::kActiveBgmChannel));
    // Leaving with nothing playing starts the last BGM again.
    press("ESC");
    frames(1);
    EXPECT_EQ(core->getStateStack().size(), 1u);
    EXPECT_EQ(starts(), 1u);
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), 45);
    EXPECT_TRUE(SoundUtil::isBgmPlaying(SoundUtil::kActiveBgmChannel));
}

// With no preview pending and the BGM still playing, leaving must neither restart nor stop it.
TEST_F(ExtraMusicRoomTest, LeavingWhileMusicPlaysLeavesItAlone) {
    playMusic(45);
    open<ExtraStateMusic>(EXTRA_STATE_MUSIC);
    press("ESC");
    frames(1);
    EXPECT_EQ(core->getStateStack().size(), 1u);
    EXPECT_EQ(starts(), 0u);
    EXPECT_TRUE(sound.stopFades(0).empty());
}

TEST_F(ExtraVoiceRoomTest, TheVoiceRowIsLockedWithoutTheClearFlag) {
    playMusic(45);
    ExtraStateVoice* room = open<ExtraStateVoice>(EXTRA_STATE_VOICE);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(sound.stopFades(0), (std::vector<int32_t>{500})) << "the BGM fades out on entry";
    ASSERT_EQ(room->getEntries().size(), 1u);
    EXPECT_EQ(room->getEntries()[0].locked, 1);
    UIMenu* menu = core->getVoicePage()->getMenu();
    ASSERT_NE(menu, nullptr);
    // The menu's line count comes from the room's constant, not from the single row in the list.
    EXPECT_EQ(menu->getCreateData().disp_lines, ExtraStateVoice::kVisibleRows);
    press("ENTER");
    // One more frame would reveal a start that came a frame late.
    frames(1);
    EXPECT_EQ(starts(), 0u) << "a locked row cannot be decided";
}

TEST_F(ExtraVoiceRoomTest, DecidingPlaysTheTrackAndLeavingStopsIt) {
    // The flag is set before the room opens, so that the row is listed unlocked.
    SystemData::setFlagRecord0(true);
    ExtraStateVoice* room = open<ExtraStateVoice>(EXTRA_STATE_VOICE);
    EXPECT_TRUE(sound.stopFades(0).empty()) << "no BGM played: nothing to fade";
    ASSERT_EQ(room->getEntries().size(), 1u);
    EXPECT_EQ(room->getEntries()[0].locked, 0);
    press("ENTER");
    // The track starts in the frame of the decision, without the delay the music room keeps.
    EXPECT_EQ(starts(), 1u);
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), kRoomMusic);
    EXPECT_EQ(room->getPreviousCursor(), 0);
    // The same track again: it already plays and is left alone.
    frames(1);
    press("ENTER");
    EXPECT_EQ(starts(), 1u);
    press("ESC");
    EXPECT_FALSE(room->isActive());
    EXPECT_FALSE(core->getVoicePage()->getMenu()->isDecideEnabled());
    frames(1);
    EXPECT_EQ(core->getStateStack().size(), 1u);
    // The voice track is cut with a fade of 0, unlike the BGM's 500 ms on entering this room. The
    // list has one entry, so the track is stopped once.
    EXPECT_EQ(sound.stopFades(0), (std::vector<int32_t>{0}));
    EXPECT_FALSE(SoundUtil::isBgmPlaying(SoundUtil::kActiveBgmChannel));
}
