// The wallpaper change app inside a running phone: the carousel's slots, the choice stored before
// the fade and the home screen rebuilt under black, deciding the wallpaper in use, wrapping, and a
// phone without wallpaper records.
#include "../phone/PhoneTestSupport.h"

#include <algorithm>

#include "DemoTables.h"
#include "freespace/apps/FreeSpaceOptionWnd.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataSNS.h"
#include "screenlayout/PaneBase.h"

namespace {

using namespace phonetest;
using freespace::FreeSpaceOptionWnd;

// Drives the wallpaper app inside a running phone with key presses and frames, then checks its
// cursor, slots, panes and the stored wallpaper numbers. The fixture registers the app and caches
// a small hand-made layout, and both must be in place before openApp enters the app. A test also
// has to load its wallpaper records and store the current number before that, because the app
// takes its starting cursor from them. Between steps the tests wait for kStateInput, since a turn
// or a change of wallpaper keeps the app out of that state for some frames.
void cacheWallpaperLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_wallpaper_change", 0, false}, {"wpc_cursor", 1, false}};
    std::vector<std::string> slots;
    char name[32];
    for (int slot = 0; slot < FreeSpaceOptionWnd::kSlotCount; ++slot) {
        std::snprintf(name, sizeof name, "Null_slot_%02d", slot);
        // The name buffer is overwritten by the inner loop, so the slot's own name is kept apart
        // to serve as the parent of the three panes below.
        const std::string null = name;
        d.panes.push_back({null, 0, false});
        slots.push_back(null);
        for (const char* format : {"Tex_wpc_pic_%02d", "Txt_pic_name_%02d", "Swt_wpc_new_%02d"}) {
            std::snprintf(name, sizeof name, format, slot);
            // Only the text pane gets 2: the second letter of "Txt" is x, while "Tex" has e and
            // "Swt" has w, so those two get 1.
            d.panes.push_back({name, uint8_t(format[1] == 'x' ? 2 : 1), false});
            d.parents.push_back({name, null});
        }
    }
    // Both slot tags list every slot pane, so one tag covers the whole carousel. Their range of 0
    // to 6 is long enough for a test to see several frames of turning.
    d.animationTags = {{"Tag_wallpaper_change_in", 0, 10, {"Root_wallpaper_change"}},
                       {"Tag_wallpaper_change_out", 0, 10, {"Root_wallpaper_change"}},
                       {"Tag_cursor_loop", 0, 20, {"wpc_cursor"}},
                       {"Tag_slot_act_r", 0, 6, slots},
                       {"Tag_slot_act_l", 0, 6, slots}};
    layoutfile::cacheLayoutDescription(FreeSpaceOptionWnd::kLayoutName, d);
}

class WallpaperAppTest : public PhoneTest {
protected:
    void SetUp() override {
        PhoneTest::SetUp();
        freespace::registerWallpaperApp();
        // The run record is read through free functions and can still be read after the app has
        // closed, so an entry from an earlier test would otherwise show up in this one.
        freespace::resetWallpaperRunRecord();
        cacheWallpaperLayout();
    }
    void TearDown() override {
        freespace::registerWallpaperApp(false);
        PhoneTest::TearDown();
    }

    // Opens the extras phone (the wallpaper icon is the fourth, first of the second row) and the
    // app, and runs it until it takes input.
    FreeSpaceOptionWnd* openApp() {
        if (!open(GAME_MODE_TYPE_EXTRA))
            return nullptr;
        press({"DOWN_ARROW"});
        press({kDecide});
        auto* app = dynamic_cast<FreeSpaceOptionWnd*>(phone()->getTop());
        // The null test has to come first, because the lambda calls through app. A phone that
        // shows something else on top and an app that does not reach its input state both end as
        // null here.
        if (app == nullptr || !runUntil([app] { return app->getState() == FreeSpaceOptionWnd::kStateInput; }))
            return nullptr;
        return app;
    }
    // A pane the layout does not have counts as not visible, so expecting a slot to be shown also
    // proves that its pane exists.
    bool visible(FreeSpaceOptionWnd* app, const char* pane) {
        vxgl::scl::CPaneBase* found = app->getLayout()->findPane(pane);
        return found != nullptr && found->isVisible();
    }
};

TEST_F(WallpaperAppTest, ADifferentWallpaperIsStoredBeforeTheFadeAndTheHomeScreenIsRebuiltUnderBlack) {
    loadChannels({}, 9);
    // The two stores get different numbers, so the cursor at 0 shows that the extras variant reads
    // SystemData and not the game save's 4.
    SystemData::setOpSkin(0);
    UserDataSNS::setSkin(4);
    FreeSpaceOptionWnd* app = openApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->getCursor(), 0);
    // Slot s shows the wallpaper at cursor + s - 1, wrapped over the nine records: with the cursor
    // at 0, slot 0 gives -1, which wraps to 8, and slot 6 gives 5.
    EXPECT_EQ(app->slotPosition(0), 8) << "slot 0 shows the wallpaper before the cursor";
    EXPECT_EQ(app->slotPosition(1), 0);
    EXPECT_EQ(app->slotPosition(6), 5);

    // The carousel's slide plays to its end before the cursor takes input again.
    hold({kRight});
    // The key is down for a single frame, so the checks below follow the turn from its first
    // frame.
    frame();
    hold({});
    EXPECT_EQ(app->getCursor(), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(app->getState(), FreeSpaceOptionWnd::kStateTurning) << "frame " << i;
        frame();
    }
    EXPECT_EQ(app->slotPosition(0), 0);
    ASSERT_TRUE(runUntil([app] { return app->getState() == FreeSpaceOptionWnd::kStateInput; }));

    EXPECT_STREQ(top()->getScreen()->getWallpaperLayout().getName(), "17_freespe_top_00");
    hold({kDecide});
    frame();
    hold({});
    EXPECT_EQ(SystemData::getOpSkin(), 1) << "stored at once, before any fade";
    EXPECT_EQ(UserDataSNS::getSkin(), 4) << "the extras variant leaves the game save alone";
    EXPECT_NE(app->getState(), FreeSpaceOptionWnd::kStateInput);
    // The contrast is busy as soon as the fade starts, which is still before black, so the home
    // screen must show the old layout here. The new one is expected only once input is back.
    ASSERT_TRUE(runUntil([&] { return phone()->isContrastBusy(); }));
    EXPECT_STREQ(top()->getScreen()->getWallpaperLayout().getName(), "17_freespe_top_00")
        << "not rebuilt before the screen is black";
    ASSERT_TRUE(runUntil([app] { return app->getState() == FreeSpaceOptionWnd::kStateInput; }));
    EXPECT_STREQ(top()->getScreen()->getWallpaperLayout().getName(), "17_freespe_top_01");
    EXPECT_FALSE(phone()->isContrastBusy());

    // Deciding the wallpaper now in use changes nothing.
    hold({kDecide});
    // Had this started a change, the state would have left kStateInput after this one frame, as it
    // did for the first decision.
    frame();
    hold({});
    EXPECT_EQ(app->getState(), FreeSpaceOptionWnd::kStateInput);

    press({kCancel});
    ASSERT_TRUE(runUntil([&] { return phone()->getTop() == top(); }));
    EXPECT_EQ(freespace::getWallpaperRunRecord().from, 0);
    EXPECT_EQ(freespace::getWallpaperRunRecord().to, 1);
    press({kCancel});
    EXPECT_TRUE(top() == nullptr || top()->isSaving()) << "the changed setting is saved on closing";
}

TEST_F(WallpaperAppTest, TheCarouselHidesSlotsPastTheWallpapersAndWrapsAtTheEnds) {
    struct Case {
        int32_t wallpapers;
        int32_t current;
        int32_t cursor;
        int32_t afterLeft;
    };
    // The last case stores 7 with only records 0 to 4, so the cursor falls back to 0 and a step
    // left wraps to 4. With a single wallpaper the step left ends on 0 again.
    for (const Case& c : {Case{3, 2, 2, 1}, Case{1, 0, 0, 0}, Case{9, 0, 0, 8}, Case{5, 7, 0, 4}}) {
        SCOPED_TRACE(testing::Message() << c.wallpapers << " wallpapers, current " << c.current);
        loadChannels({}, c.wallpapers);
        SystemData::setOpSkin(c.current);
        FreeSpaceOptionWnd* app = openApp();
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->getCursor(), c.cursor) << "a number without a record leaves the cursor at 0";
        for (int32_t slot = 0; slot < FreeSpaceOptionWnd::kSlotCount; ++slot) {
            char name[32];
            std::snprintf(name, sizeof name, "Null_slot_%02d", slot);
            EXPECT_EQ(visible(app, name), slot < c.wallpapers) << name;
        }
        if (c.wallpapers == 1) {
            // The cursor's wallpaper otherwise sits in slot 1, but with one record only slot 0 is
            // visible, so it has to move there.
            EXPECT_EQ(app->slotPosition(0), 0) << "one wallpaper shows in slot 0";
        }
        press({"LEFT_ARROW"});
        EXPECT_EQ(app->getCursor(), c.afterLeft);
        ASSERT_TRUE(runUntil([app] { return app->getState() == FreeSpaceOptionWnd::kStateInput; }));
        // The phone is closed completely in each pass, so that the next case opens a new one with
        // its own records and current wallpaper.
        press({kCancel});
        ASSERT_TRUE(runUntil([&] { return phone()->getTop() == top(); }));
        press({kCancel});
        ASSERT_TRUE(runUntil([&] { return phone() == nullptr; }, 120));
    }
}

TEST_F(WallpaperAppTest, WithoutWallpaperRecordsDecideDoesNothingAndTheFieldVariantWritesTheGameSave) {
    loadChannels({}, 0);
    SystemData::setOpSkin(2);
    FreeSpaceOptionWnd* app = openApp();
    ASSERT_NE(app, nullptr);
    // With no records there is nothing to wrap over, and the slot answers -1 instead of a
    // wallpaper position.
    EXPECT_EQ(app->slotPosition(0), -1);
    press({kDecide});
    EXPECT_EQ(app->getState(), FreeSpaceOptionWnd::kStateInput);
    EXPECT_EQ(SystemData::getOpSkin(), 2);
    press({kCancel});
    ASSERT_TRUE(runUntil([&] { return phone()->getTop() == top(); }));
    press({kCancel});
    ASSERT_TRUE(runUntil([&] { return phone() == nullptr; }, 120));

    // The field phone: the wallpaper channel is its sixth app.
    loadChannels({"", "", "", "", "", ""}, 9);
    // The roles are swapped against the first test: the field variant must start at the game
    // save's 3 and leave SystemData's 0 alone.
    UserDataSNS::setSkin(3);
    SystemData::setOpSkin(0);
    ASSERT_TRUE(open(GAME_MODE_TYPE_FREE_SPACE));
    // The icons stand three to a row, so down goes from the first to the fourth, and two steps
    // right reach the sixth.
    press({"DOWN_ARROW"});
    press({kRight});
    press({kRight});
    press({kDecide});
    auto* field = dynamic_cast<FreeSpaceOptionWnd*>(phone()->getTop());
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(runUntil([field] { return field->getState() == FreeSpaceOptionWnd::kStateInput; }));
    EXPECT_EQ(field->getCursor(), 3);
    press({kRight});
    ASSERT_TRUE(runUntil([field] { return field->getState() == FreeSpaceOptionWnd::kStateInput; }));
    press({kDecide});
    EXPECT_EQ(UserDataSNS::getSkin(), 4);
    EXPECT_EQ(SystemData::getOpSkin(), 0);
}

} // namespace

// On the demo set's window a turn slides the slots, which already show their new wallpapers, in
// from the side the carousel turned from, and leaves them at their resting places once the cursor
// takes input again.
TEST_F(WallpaperAppTest, TheDemoCarouselsTurnsSlideTheSlotsInFromTheSideTheyCameFrom) {
    // This puts the demo set's description in the place of the one cached by SetUp under the same
    // name, so it has to happen before the app is opened.
    for (const auto& [name, description] : demodata::demoLayoutDescriptions())
        if (name == FreeSpaceOptionWnd::kLayoutName) {
            ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description));
        }
    loadChannels({}, 9);
    FreeSpaceOptionWnd* app = openApp();
    ASSERT_NE(app, nullptr);
    vxgl::scl::CPaneBase* slot = app->getLayout()->findPane("Null_slot_01");
    ASSERT_NE(slot, nullptr);
    const float rest = slot->getPosition().x;
    for (const char* key : {kRight, "LEFT_ARROW"}) {
        SCOPED_TRACE(key);
        hold({key});
        frame();
        hold({});
        // Both extremes start at the resting place, so the one on the side the slots do not come
        // from stays exactly there unless the slide overshoots.
        float least = rest, most = rest;
        // The position is sampled before each frame is run, which catches the first offset of the
        // slide. The limit of 120 ends the loop if the turn does not finish.
        for (int i = 0; i < 120 && app->getState() == FreeSpaceOptionWnd::kStateTurning; ++i) {
            least = std::min(least, slot->getPosition().x);
            most = std::max(most, slot->getPosition().x);
            frame();
        }
        // This compares addresses, not text, which works because the loop's first entry is kRight
        // itself.
        if (key == kRight) {
            EXPECT_GT(most, rest + 20.0f) << "in from the right";
            EXPECT_FLOAT_EQ(least, rest);
        } else {
            EXPECT_LT(least, rest - 20.0f) << "in from the left";
            EXPECT_FLOAT_EQ(most, rest);
        }
        ASSERT_TRUE(runUntil([app] { return app->getState() == FreeSpaceOptionWnd::kStateInput; }));
        EXPECT_FLOAT_EQ(slot->getPosition().x, rest) << "back at rest";
    }
}
