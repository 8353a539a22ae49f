// The phone screens' shared helpers: the pad controller's own input sounds, textures from icon
// lists and by name, the exclusive animation play that settles overlapping animations, text ids
// into panes, and the wallpaper table's fallback to row 0.
#include "PhoneTestSupport.h"

#include "SoundFrontEndScope.h"
#include "TableXml.h"
#include "ambrix/sound/SoundUtil.h"
#include "freespace/phone/FreeSpaceWallpapers.h"
#include "freespace/screen/FSPadConStrID.h"
#include "freespace/screen/FreeSpaceLayoutUtil.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"

namespace {

using namespace phonetest;
using ambrix::AXPadController;
using freespace::FSPadConStrID;

// Builds on the phone fixture but drives a small layout of its own, which a test gets only by
// calling loadAnimated. Until then m_layout is empty, and the last two tests never load it.
class PhoneScreenUtilTest : public PhoneTest {
protected:
    // A layout with two panes driven by an "in" and an "out" animation, one more animation on a
    // third pane, and a picture pane whose file names the texture "placeholder".
    ambrix::AXLayout& loadAnimated() {
        layoutfile::LayoutDescription d;
        // The number after a name sets the pane's place in these tests: "band" has the texture
        // stage that the icon tests write to, while "label" is the text box.
        d.panes = {{"Root", 0, false}, {"band", 1, false}, {"label", 2, false}, {"other", 1, false}};
        // "in" and "out" overlap only in "label". That one shared pane has to be enough for
        // playing "in" to settle "out", while "alone" shares nothing and must keep running.
        d.animationTags = {{"in", 0, 10, {"band", "label"}}, {"out", 0, 10, {"label"}}, {"alone", 0, 10, {"other"}}};
        // The description has to be in the cache before load asks for it under the same name.
        layoutfile::cacheLayoutDescription("util_test", d);
        m_layout.load("util_test");
        // The animation tags alone give no animators; each is created by its tag's name, and the
        // exclusive play finds them by that name.
        for (const char* name : {"in", "out", "alone"})
            m_layout.createAnimator(name);
        return m_layout;
    }
    // The tests dereference the result directly, so pass only a name that loadAnimated has
    // created.
    vxgl::scl::CAnimatorBase* animator(const char* name) { return m_layout.findAnimator(name); }
    ambrix::AXLayout m_layout;
};

// Checks the id table first, which needs no sound system, then brings sound up and reads the
// effect pool to see what a decide press really started.
TEST_F(PhoneScreenUtilTest, ThePadPlaysThePhonesOwnSoundsAndNoneWithItsSoundsOff) {
    FSPadConStrID pad;
    // Ordered by sound kind, so kind 0 is 327 and kind 2 is 326; the ids are not in rising order.
    const int32_t expected[] = {327, 328, 326, 329};
    for (int kind = 0; kind < AXPadController::kSoundKindCount; ++kind)
        EXPECT_EQ(pad.getSoundId(kind), expected[kind]) << kind;
    // Kind 4 is one past the last of the four kinds and reads as 0 instead of running off the
    // table.
    EXPECT_EQ(pad.getSoundId(4), 0);
    pad.setInputSound(2, 400);
    pad.setInputSound(4, 401); // no such kind: nothing changes
    EXPECT_EQ(pad.getSoundId(2), 400);
    // Kind 3 lies next to the refused kind 4, so its unchanged 329 shows that the refused write
    // did not spill into it.
    EXPECT_EQ(pad.getSoundId(3), 329);

    testsupport::SoundFrontEndScope sound;
    ASSERT_TRUE(sound.ok);
    ambrix::AXSoundEffectPool& pool = *SoundUtil::getSePlayer();
    // Empties the pool so that anything found playing below was started by the controllers here.
    pool.reset();
    // Plays one full key press: held for an input update, seen by the controller, then released
    // with a second input update. The release lets the next controller see a fresh press instead
    // of a key still held.
    auto decide = [](FSPadConStrID& controller) {
        controller.setOption(AXPadController::kOptionDecide, true);
        hold({kDecide});
        ambrix::updateInput();
        const int32_t result = controller.update(kFrame);
        hold({});
        ambrix::updateInput();
        return result;
    };
    // Rebuilds sound ids from the buffers in use as bank * 128 + cue; 327, for example, is bank 2
    // and cue 71. Any state other than idle counts as playing.
    auto playing = [&pool] {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < ambrix::AXSoundEffectPool::kBufferCount; ++i)
            if (pool.getBuffer(i)->getState() != ambrix::AXSoundBuffer::kIdle)
                ids.push_back(pool.getBuffer(i)->getBank() * 128 + pool.getBuffer(i)->getCue());
        return ids;
    };
    // The quiet controller goes first because both share the pool: a sound left by the loud one
    // would make the emptiness check fail.
    FSPadConStrID quiet(1, 2, -1);
    quiet.setOption(AXPadController::kOptionSounds, false);
    // Turning sounds off silences the press but must not swallow its result.
    EXPECT_EQ(decide(quiet), AXPadController::kResultDecide);
    EXPECT_TRUE(playing().empty());
    FSPadConStrID loud(1, 2, -1);
    EXPECT_EQ(decide(loud), AXPadController::kResultDecide);
    EXPECT_EQ(playing(), (std::vector<int32_t>{327}));
}

TEST_F(PhoneScreenUtilTest, TexturesFromIconListsAndByNameOnlyWhenEverythingIsThere) {
    TableXml list;
    // The stamp list gets a single row, so entry 0 exists and entry 1 does not. No other icon list
    // is written.
    list.row().set("filename", "placeholder");
    writePlainText("Saves/Layout/freespace_stamp_icon.xml", list.text());
    ASSERT_TRUE(LayoutList::getInstance()->load());
    ambrix::AXLayout& layout = loadAnimated();
    vxgl::scl::CPaneBase* band = layout.findPane("band");
    ASSERT_NE(band, nullptr);
    // The list supplies just a name; the texture behind it comes from the layout, so it must be
    // there for the accepted call to succeed.
    ASSERT_NE(layout.findTexture("placeholder"), nullptr);

    struct Case {
        const char* what;
        ambrix::AXLayout* layout;
        vxgl::scl::CPaneBase* pane;
        int32_t n;
        int32_t list;
    };
    // Each case spoils one argument and keeps the rest usable, so a refusal can be traced to that
    // argument.
    const Case refused[] = {{"no layout", nullptr, band, 0, freespace::kIconListStamp},
                            {"no pane", &layout, nullptr, 0, freespace::kIconListStamp},
                            {"list 4", &layout, band, 0, 4},
                            {"list -1", &layout, band, 0, -1},
                            {"no second entry", &layout, band, 1, freespace::kIconListStamp},
                            {"a list not written", &layout, band, 0, freespace::kIconListEmotion}};
    vxgl::scl::S_TEXTURE_STAGE* stage = band->getTextureStage(0, 0);
    ASSERT_NE(stage, nullptr);
    // Clearing the handle gives a known start: a refused call that touched the stage would leave
    // something other than null, and the accepted call has to fill it.
    stage->property->setTextureHandle(nullptr);
    for (const Case& c : refused) {
        EXPECT_FALSE(freespace::setPaneTextureFromList(c.layout, c.pane, c.n, c.list)) << c.what;
        EXPECT_EQ(stage->property->getTextureHandle(), nullptr) << c.what << ": nothing changed";
    }
    EXPECT_TRUE(freespace::setPaneTextureFromList(&layout, band, 0, freespace::kIconListStamp));
    EXPECT_EQ(stage->property->getTextureHandle(), layout.findTexture("placeholder"));

    EXPECT_TRUE(freespace::setPaneTextureByName(&layout, "band", "placeholder"));
    EXPECT_FALSE(freespace::setPaneTextureByName(&layout, "missing", "placeholder"));
    EXPECT_FALSE(freespace::setPaneTextureByName(&layout, "band", "missing"));
    // A null texture name is refused like an unknown one.
    EXPECT_FALSE(freespace::setPaneTextureByName(&layout, "band", nullptr));
}

// Starts "out" and "alone", interrupts them with "in", then plays "in" again over itself, checking
// after each step who still runs and at which frame.
TEST_F(PhoneScreenUtilTest, AnInAnimationCutsAnOutOnSharedPanesToItsEndAndRestartsItselfFromItsStart) {
    loadAnimated();
    freespace::playAnimationExclusive(&m_layout, "out", 1.0f, false, true);
    freespace::playAnimationExclusive(&m_layout, "alone", 1.0f, false, true);
    // Four updates stay short of the ten-frame span, so "out" is caught midway and its later jump
    // to the end frame is visible.
    for (int i = 0; i < 4; ++i)
        m_layout.update(kFrame);
    ASSERT_TRUE(animator("out")->isPlaying());

    freespace::playAnimationExclusive(&m_layout, "in", 2.5f, false, true);
    EXPECT_FALSE(animator("out")->isPlaying());
    EXPECT_FLOAT_EQ(animator("out")->getCurrentFrame(), animator("out")->getEndFrame()) << "left in its end state";
    EXPECT_TRUE(animator("alone")->isPlaying()) << "drives none of the same panes";
    EXPECT_TRUE(animator("in")->isPlaying());
    EXPECT_FLOAT_EQ(animator("in")->getSpeed(), 2.5f);

    for (int i = 0; i < 3; ++i)
        m_layout.update(kFrame);
    // Without this progress the restart check below would pass even if the second play did
    // nothing.
    ASSERT_GT(animator("in")->getCurrentFrame(), animator("in")->getStartFrame());
    freespace::playAnimationExclusive(&m_layout, "in", 1.0f, false, true);
    EXPECT_TRUE(animator("in")->isPlaying());
    EXPECT_FLOAT_EQ(animator("in")->getCurrentFrame(), animator("in")->getStartFrame()) << "restarted";

    // Nothing without a layout, a name or an animator of that name.
    freespace::playAnimationExclusive(nullptr, "in", 1.0f, false, true);
    freespace::playAnimationExclusive(&m_layout, nullptr, 1.0f, false, true);
    freespace::playAnimationExclusive(&m_layout, "never_created", 1.0f, false, true);
    // "alone" has had 4 + 3 = 7 updates of its ten-frame span, so it has not run out by itself; it
    // would be stopped only if one of these calls had cut it.
    EXPECT_TRUE(animator("alone")->isPlaying());
}

TEST_F(PhoneScreenUtilTest, TextIdsReachTextPanesAndPaneVisibilityIgnoresWhatIsMissing) {
    loadAnimated();
    vxgl::scl::CPaneBase* label = m_layout.findPane("label");
    vxgl::scl::CPaneBase* band = m_layout.findPane("band");
    // The result tells whether a marquee was running, not whether the pane accepted the text, so
    // it is false for a proper text box too.
    EXPECT_FALSE(freespace::setPaneTextId(label, -1, true)) << "no marquee was running";
    EXPECT_FALSE(freespace::setPaneTextId(band, -1, true)) << "not a text box: only the text";
    EXPECT_FALSE(freespace::setPaneTextId(nullptr, -1, true));
    freespace::setPaneVisibleByName(&m_layout, "band", false);
    EXPECT_FALSE(band->isVisible());
    freespace::setPaneVisibleByName(&m_layout, "missing", false);
    // Asks for true while the pane is hidden, so a call that wrongly reached it would show in the
    // check below.
    freespace::setPaneVisibleByName(nullptr, "band", true);
    freespace::setPaneVisible(nullptr, true);
    EXPECT_FALSE(band->isVisible());
    freespace::setPaneVisible(band, true);
    EXPECT_TRUE(band->isVisible());
}

TEST_F(PhoneScreenUtilTest, WallpapersWithoutARecordOrAboveTenShowRowZero) {
    // Three skins give records 0 to 2, which makes 3 the first number without one.
    loadChannels({}, 3);
    struct Case {
        int32_t number;
        const char* wallpaper;
        const char* icons;
    };
    // Wallpaper and icon layouts are chosen separately: number 2 has its own wallpaper but shares
    // the icons of number 0.
    const Case cases[] = {{0, "17_freespe_top_00", "17_freespe_top_channel00"},
                          {2, "17_freespe_top_02", "17_freespe_top_channel00"},
                          {3, "17_freespe_top_00", "17_freespe_top_channel00"}, // no fourth record
                          {-1, "17_freespe_top_00", "17_freespe_top_channel00"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(freespace::getWallpaperLayouts(c.number).wallpaper, c.wallpaper) << c.number;
        EXPECT_STREQ(freespace::getWallpaperLayouts(c.number).icons, c.icons) << c.number;
    }
    // Drops the loaded tables so that the second set is read into a new instance.
    freespace::FreeSpaceXml::release();
    // Twelve skins give number 11 a record, so its fall back to row 0 comes from the limit of 10
    // and not from a missing row.
    loadChannels({}, 12);
    EXPECT_STREQ(freespace::getWallpaperLayouts(8).icons, "17_freespe_top_channel02");
    EXPECT_STREQ(freespace::getWallpaperLayouts(8).music, "17_freespe_top_music_04");
    EXPECT_STREQ(freespace::getWallpaperLayouts(11).wallpaper, "17_freespe_top_00") << "above 10";
}

// The home screen shows what plays (here: nothing) as soon as it is set up, before any draw.
TEST_F(PhoneScreenUtilTest, TheHomeScreenShowsThePlayingMusicAsSoonAsItIsSetUp) {
    loadChannels({""});
    freespace::FreeSpaceTopScreen screen(freespace::kVariantField);
    // The screen is built directly, with no frame run after setup, so the hidden mark can only be
    // setup's work.
    screen.setup();
    const vxgl::scl::CPaneBase* playing = screen.getWallpaperLayout().findPane("17_playback02");
    ASSERT_NE(playing, nullptr);
    EXPECT_FALSE(playing->isVisible()) << "no track plays: the playback mark is hidden";
}

} // namespace
