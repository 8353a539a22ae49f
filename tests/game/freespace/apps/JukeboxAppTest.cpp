// The jukebox inside a running phone, over the music list with a scripted channel: opening stops
// the list, tracks of executed events are listed and marked new, a chosen track plays on repeat
// (choosing it again does nothing), the cursor makes new tracks known, SQUARE edits the playlist
// (not between the two story events), and closing resumes the track that played at opening or
// hands the music back to the field.
#include "freespace/FreeSpaceProbe.h"
#include "AppTestSupport.h"

#include "data/sound/JukeboxDataTable.h"
#include "freespace/apps/JukeBoxMenuWnd.h"
#include "freespace/music/BgmListMgr.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataSNS.h"
#include "screenlayout/PaneBase.h"

namespace {

using namespace phonetest;
using freespace::JukeBoxMenuWnd;

// Counts how often the app hands the music back to the field. It stands at file level so that the
// callback needs no capture, and SetUp sets it to zero for each test.
int g_handBacks = 0;

// Caches small layouts under the four names the app uses: frame, list, row and background. The
// short animations let the tests reach the end of a transition within a few frames.
void cacheJukeboxLayouts() {
    layoutfile::LayoutDescription frame;
    frame.panes = {{"Root_frame", 0, false}, {"Root_viewlayout", 0, false}, {"caption_text", 2, false},
                   {"scroll_base", 1, false}, {"scroll_slider", 1, false}};
    frame.animationTags = {{"caption", 0, 4, {"caption_text"}}, {"caption_out", 0, 4, {"caption_text"}}};
    layoutfile::cacheLayoutDescription(JukeBoxMenuWnd::kFrameLayout, frame);

    layoutfile::LayoutDescription list;
    // The list is 120 high and a row 40, so three rows fit, enough for the longest list shown in
    // these tests.
    list.panes = {{"Root_list", 0, false, 400, 3 * 40, 0}};
    layoutfile::cacheLayoutDescription(JukeBoxMenuWnd::kListLayout, list);

    layoutfile::LayoutDescription row;
    row.panes = {{"Root_row", 0, false, 400, 40, 0}};
    for (const char* pane : {"music_name_off_0001", "music_name_on_0001"})
        row.panes.push_back({pane, 2, false});
    for (const char* pane : {"17_playback01_0001", "17_playback02_0001", "17_playlist01_0001", "17_playlist02_0001",
                             "17_playlist03_0001", "17_text_new", "hilight"})
        row.panes.push_back({pane, 1, false});
    row.animationTags = {{"select", 0, 10, {"hilight"}}};
    layoutfile::cacheLayoutDescription(JukeBoxMenuWnd::kItemLayout, row);

    layoutfile::LayoutDescription background;
    background.panes = {{"Root_bg", 0, false}, {"17_juke_bg", 1, false}};
    background.animationTags = {{"bg", 0, 4, {"17_juke_bg"}}, {"bg_out", 0, 4, {"17_juke_bg"}}};
    layoutfile::cacheLayoutDescription(JukeBoxMenuWnd::kBackgroundLayout, background);
}

// Fixture for the jukebox on top of the phone with a graphics device. It ties together the track
// table, the saved track states, the music list manager and the app, so that a key press can be
// followed to the music list and back.
class JukeboxAppTest : public apptest::PhoneWithDeviceTest {
protected:
    void SetUp() override {
        PhoneWithDeviceTest::SetUp();
        freespace::registerJukeboxApp();
        g_handBacks = 0;
        freespace::setFieldMusicHandBack([] { ++g_handBacks; });
        cacheJukeboxLayouts();
        // Each track's status is a constant 0 here, so the results do not depend on real sound
        // playback.
        BgmListMgr::setStatusSource([](int32_t) { return uint32_t(0); });
    }
    // Undoes the app's own set-up first, while the phone still exists, and leaves the phone and
    // the device to the base class.
    void TearDown() override {
        freespace::setFieldMusicHandBack(nullptr);
        freespace::registerJukeboxApp(false);
        PhoneWithDeviceTest::TearDown();
    }
    // Tracks unlocked by the given events (event tags by id), in use, with game-table states.
    static BgmListMgr& tracks(const std::vector<int32_t>& events, const std::vector<int32_t>& states) {
        // Row k takes the event and the state at position k, so both vectors need the same length.
        // The music tag is number 10 + k, which keeps tag ids apart from track indices.
        std::vector<JukeboxRecord> rows;
        for (size_t k = 0; k < events.size(); ++k) {
            JukeboxRecord row;
            row.refBgmTag = getTagName(TagGroup::Bgm, int32_t(10 + k), "");
            row.startEventTag = getTagName(TagGroup::Event, events[k], "");
            row.sec = 100;
            row.useTag = 1;
            row.volume = 1.0f;
            rows.push_back(row);
            UserDataSNS::setJukeBoxState(int32_t(k), states[k]);
        }
        JukeboxDataTable::getInstance()->setRecords(rows);
        // The manager is dropped and fetched again after the records and states are in place, so
        // that it is built from them. A reference returned by an earlier call must not be used
        // after this.
        BgmListMgr::release();
        return *BgmListMgr::get();
    }
    // The field phone with the chat and jukebox channels; the jukebox is the second icon.
    JukeBoxMenuWnd* openApp() {
        // Two channels give two icons, so one step to the right reaches the jukebox.
        loadChannels({"", ""});
        if (!open(GAME_MODE_TYPE_FREE_SPACE))
            return nullptr;
        press({kRight});
        press({kDecide});
        auto* app = dynamic_cast<JukeBoxMenuWnd*>(phone()->getTop());
        // Waits for the opening to finish, so that a test's first key press reaches an active
        // window. The result is null if another mode is on top or the window does not become
        // active.
        if (app == nullptr || !runUntil([app] { return app->getWindowState() == JukeBoxMenuWnd::kStateActive; }))
            return nullptr;
        return app;
    }
    // The row counts within the shown list, not within the tracks: with tracks 0, 1 and 3 listed,
    // row 2 is track 3. This method hides the base class's function of the same name, hence the
    // qualified call.
    bool shown(JukeBoxMenuWnd* app, int32_t row, const char* pane) {
        return PhoneWithDeviceTest::shown(app->getItemList()->getItemLayout(row), pane);
    }
};

TEST_F(JukeboxAppTest, OpeningListsUnlockedTracksPlaysTheChosenOneAndClosingResumesThePlaylist) {
    // The saved states set the scene: 0 for tracks that become new once listed, 2 for track 1 in
    // the playlist and 3 for track 3, already known. Track 2 waits for event 52, which is not run.
    BgmListMgr& music = tracks({50, 51, 52, 50}, {0, 2, 0, 3});
    run(50);
    run(51);
    // A track must be playing before the app opens, because its index is what the app keeps for
    // resuming.
    music.play(1, false, 0.0f);
    ASSERT_EQ(music.getCurrentIndex(), 1);

    JukeBoxMenuWnd* app = openApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->getResumeIndex(), 1);
    EXPECT_EQ(music.getCurrentIndex(), -1) << "opening stops the music list at once";
    EXPECT_TRUE(phone()->areMusicKeysSuspended());
    EXPECT_EQ(FreeSpaceProbe::shownEntries(*app), (std::vector<int32_t>{0, 1, 3})) << "track 2's event has not run";
    EXPECT_EQ(music.getEntry(0)->getState(), BgmListEntry::kNew);
    EXPECT_EQ(music.getEntry(3)->getState(), BgmListEntry::kKnown);
    EXPECT_TRUE(shown(app, 0, "17_text_new"));
    EXPECT_TRUE(shown(app, 1, "17_playlist02_0001")) << "in the playlist, not under the cursor";

    // The cursor starts on row 0, so this chooses track 0.
    press({kDecide});
    EXPECT_EQ(music.getCurrentIndex(), 0);
    EXPECT_EQ(app->getBackgroundState(), JukeBoxMenuWnd::kBackgroundOut);
    // The background goes out first and gets its picture by the time it is idle again. The test
    // checks just the range of the picture number, not which one was chosen.
    ASSERT_TRUE(runUntil([app] { return app->getBackgroundState() == JukeBoxMenuWnd::kBackgroundIdle; }));
    EXPECT_GE(app->getBackgroundPicture(), 0);
    EXPECT_LT(app->getBackgroundPicture(), JukeBoxMenuWnd::kBackgroundPictures);
    press({kDecide});
    EXPECT_EQ(app->getBackgroundState(), JukeBoxMenuWnd::kBackgroundIdle) << "the playing track: nothing changes";

    press({"DOWN_ARROW"});
    EXPECT_EQ(app->getCursor(), 1);
    EXPECT_EQ(music.getEntry(0)->getState(), BgmListEntry::kKnown) << "moving off a new track makes it known";
    EXPECT_TRUE(shown(app, 1, "17_playlist03_0001")) << "in the playlist, under the cursor";

    // SQUARE takes track 1 out of the playlist and puts track 3 in.
    press({"SPACE"});
    // Taking a track out makes it known, not new, and the row under the cursor changes from the
    // playlist03 pane to playlist01.
    EXPECT_FALSE(music.getEntry(1)->isInPlaylist());
    EXPECT_EQ(music.getEntry(1)->getState(), BgmListEntry::kKnown);
    EXPECT_TRUE(shown(app, 1, "17_playlist01_0001"));
    // One row down from track 1 is track 3, since track 2 is not listed.
    press({"DOWN_ARROW"});
    press({"SPACE"});
    EXPECT_TRUE(music.getEntry(3)->isInPlaylist());
    EXPECT_EQ(music.getEntry(3)->getState(), BgmListEntry::kInPlaylist);

    press({kCancel});
    ASSERT_TRUE(runUntil([&] { return phone()->getTop() == top(); }));
    EXPECT_FALSE(phone()->areMusicKeysSuspended());
    // Closing does not start the track by itself here; the next update of the music list does. The
    // remembered track 1 is no longer in the playlist, so track 3, its one remaining entry, plays.
    music.update(kFrame); // the field steps the music list once the app has gone
    EXPECT_EQ(music.getCurrentIndex(), 3) << "track 1 left the playlist: the first playlist entry plays";
    EXPECT_EQ(g_handBacks, 0);
}

TEST_F(JukeboxAppTest, AnEmptyPlaylistHandsTheMusicBackAndTheStoryEventsLockThePlaylistKey) {
    BgmListMgr& music = tracks({50, 50}, {0, 0});
    run(50);
    // The event is looked up by name, and a negative result means that the name is unknown.
    const int32_t start = findTag(TagGroup::Event, "EVENT_CE11_080");
    ASSERT_GE(start, 0);
    // Runs the first of the two story events but not the second, which leaves the playlist key
    // locked.
    run(start);
    JukeBoxMenuWnd* app = openApp();
    ASSERT_NE(app, nullptr);
    press({"SPACE"});
    EXPECT_FALSE(music.getEntry(0)->isInPlaylist()) << "no playlist key between the two story events";
    // TRIANGLE stops a playing track.
    press({kDecide});
    EXPECT_EQ(music.getCurrentIndex(), 0);
    ASSERT_TRUE(runUntil([app] { return app->getBackgroundState() == JukeBoxMenuWnd::kBackgroundIdle; }));
    // TAB stands for TRIANGLE. After it no track is current, and the row's playback mark is gone.
    press({"TAB"});
    EXPECT_EQ(music.getCurrentIndex(), -1);
    EXPECT_FALSE(shown(app, 0, "17_playback02_0001"));
    press({kCancel});
    // The cursor never left row 0, so it is the cancel that turns the new track into a known one.
    EXPECT_EQ(music.getEntry(0)->getState(), BgmListEntry::kKnown) << "cancel on a new track makes it known";
    ASSERT_TRUE(runUntil([&] { return phone()->getTop() == top(); }));
    // Both tracks are outside the playlist, so there is nothing to resume and the field gets its
    // music back exactly once.
    EXPECT_EQ(g_handBacks, 1);
    EXPECT_EQ(music.getCurrentIndex(), -1);
}

TEST_F(JukeboxAppTest, APlaylistKeyPressedWithCancelStillCountsAndClosingPlaysIt) {
    BgmListMgr& music = tracks({50, 50}, {0, 0});
    run(50);
    JukeBoxMenuWnd* app = openApp();
    ASSERT_NE(app, nullptr);
    // Both keys go down in the same press. The playlist change must be applied even though the
    // window starts closing at once.
    press({kCancel, "SPACE"});
    EXPECT_EQ(app->getWindowState(), JukeBoxMenuWnd::kStateClosing);
    EXPECT_TRUE(music.getEntry(0)->isInPlaylist());
    ASSERT_TRUE(runUntil([&] { return phone()->getTop() == top(); }));
    music.update(kFrame);
    // No track was playing when the app opened, so the choice falls on the first playlist entry,
    // track 0.
    EXPECT_EQ(music.getCurrentIndex(), 0) << "the playlist is not empty: it resumes";
    EXPECT_EQ(g_handBacks, 0);
}

TEST_F(JukeboxAppTest, TheClearFlagListsEveryTrackAndAnEmptyListOnlyCloses) {
    // With this flag set, the tracks are listed without their events having run.
    SystemData::setFlagRecord0(true);
    tracks({50, 51}, {0, 0});
    JukeBoxMenuWnd* app = openApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(FreeSpaceProbe::shownEntries(*app), (std::vector<int32_t>{0, 1})) << "no event has run";
    press({kCancel});
    ASSERT_TRUE(runUntil([&] { return phone()->getTop() == top(); }));
    // The first cancel closed the app and this one closes the phone. The phone must be gone before
    // openApp can open another one below.
    press({kCancel});
    ASSERT_TRUE(runUntil([&] { return phone() == nullptr; }));
    // Cleared so that the second half lists tracks by their events again, and so that the flag
    // does not stay set for later tests.
    SystemData::setFlagRecord0(false);

    // Event 50 has not run, so the list is empty. Decide and the playlist key then have no row to
    // act on and must leave track 0 alone.
    BgmListMgr& music = tracks({50}, {0});
    app = openApp();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(FreeSpaceProbe::shownEntries(*app).empty());
    press({kDecide});
    press({"SPACE"});
    EXPECT_EQ(music.getCurrentIndex(), -1);
    EXPECT_FALSE(music.getEntry(0)->isInPlaylist());
    press({kCancel});
    EXPECT_TRUE(runUntil([&] { return phone()->getTop() == top(); }));
}

} // namespace
