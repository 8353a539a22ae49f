// The music list over the game's stream player, with channel 6's status word scripted: tracks
// advancing by their length, a playlist of one restarting, the current track kept, choices during
// a fade, the hold, the unlock tables of both modes and the event unlocks with their marquee
// message.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "../../sound/SoundTestSupport.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "data/sound/BgmRequest.h"
#include "data/sound/BgmTable.h"
#include "data/sound/JukeboxDataTable.h"
#include "data/sound/SoundUtil.h"
#include "data/tags/TagTables.h"
#include "freespace/FreeTimeServices.h"
#include "freespace/music/BgmListMgr.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataSNS.h"
#include "sound/SoundCallRecorder.h"

namespace {

// These tests drive the music list frame by frame through play, stop and update, while g_status
// stands in for the channel: the installed status source returns it, so a test decides when a
// track falls silent. A typical path is a play during sound, which starts a fade, then g_status
// set to 0, then an update that starts the pending track. The tracks come from build, which must
// run before any list call. What was started is read back from SoundUtil, and the unlock states
// from the two save tables.
uint32_t g_status = 0;
// Kinds of the queued marquee messages in order; the value that comes with each is dropped.
std::vector<int32_t> g_marquee;
// The bit a test sets while the channel sounds; a status of 0 means silence, which is what lets a
// switch finish.
constexpr uint32_t kPlaying = 0x1;

class MusicListTest : public ::testing::Test {
protected:
    void SetUp() override {
        vxsl::setSoundCallRecording(true);
        vxsl::clearSoundCalls();
        files = std::make_unique<soundtest::MountedSoundFolder>(nullptr, std::vector<const char*>{"DISC:", "RES:"});
        // Every BGM id gets a file at its stream path, so whichever tag a test gives a track can
        // be opened.
        for (int32_t id = 0; id < SoundUtil::kBgmCount; ++id)
            files->writeEngineFile(SoundUtil::getBgmRow(id)->streamPath, {0});
        ASSERT_TRUE(ambrix::initSound(&heap));
        SoundUtil::resetBgmState();
        g_status = 0;
        g_marquee.clear();
        // The lambda captures nothing and ignores the channel number, so later writes to g_status
        // are seen by the next status query.
        BgmListMgr::setStatusSource([](int32_t) { return g_status; });
        FreeTimeServices services;
        services.addMarqueeEntry = [](int32_t kind, int32_t) {
            g_marquee.push_back(kind);
            return true;
        };
        setFreeTimeServices(services);
    }
    void TearDown() override {
        // The list goes first, while its status source and the sound system still exist; the
        // mounted files go last, after the sound system that streams from them has ended.
        BgmListMgr::release();
        BgmListMgr::setStatusSource(nullptr);
        JukeboxDataTable::releaseInstance();
        setFreeTimeServices({});
        // Both save tables outlive the fixture, so a state left here would put tracks into the
        // next test's playlist.
        for (int32_t k = 0; k < UserDataSNS::kJukeBoxCount; ++k) {
            UserDataSNS::setJukeBoxState(k, 0);
            SystemData::setJukeBoxState(k, 0);
        }
        SoundUtil::resetBgmState();
        ambrix::terminateSound();
        vxsl::setSoundCallRecording(false);
        files.reset();
    }
    // Tracks of the given lengths, BGM 10 + k, in use, with the game table's states.
    static BgmListMgr& build(const std::vector<int32_t>& seconds, const std::vector<int32_t>& states) {
        // States must hold at least as many values as seconds, since it is indexed without a
        // check. State 2 puts a track in the playlist, 3 lists it outside the playlist and 0
        // leaves it unlisted.
        std::vector<JukeboxRecord> rows;
        for (size_t k = 0; k < seconds.size(); ++k) {
            JukeboxRecord row;
            row.refBgmTag = getTagName(TagGroup::Bgm, int32_t(10 + k), "");
            // All tracks share start event 50, which is why a single event can unlock several at
            // once.
            row.startEventTag = getTagName(TagGroup::Event, 50, "");
            row.sec = seconds[k];
            row.useTag = 1;
            row.volume = 1.0f;
            rows.push_back(row);
            UserDataSNS::setJukeBoxState(int32_t(k), states[k]);
        }
        JukeboxDataTable::getInstance()->setRecords(rows);
        // The list is fetched last, so that it is made from the records and states set above.
        return *BgmListMgr::get();
    }
    static int32_t startedBgm() { return SoundUtil::getCurrentBgm(BgmListMgr::kChannel); }

    soundtest::CountingHeap heap;
    std::unique_ptr<soundtest::MountedSoundFolder> files;
};

TEST_F(MusicListTest, AShortTrackAdvancesOnItsFirstFrameAndAPlaylistOfOneRestarts) {
    BgmListMgr& list = build({3, 100, 100}, {2, 2, 3});
    EXPECT_EQ(list.countInPlaylist(), 2);
    // Index -1 asks for the first playlist entry, here 0. Entry 2 has state 3 and is never picked.
    list.play(-1, false, BgmListMgr::kFadeSeconds);
    EXPECT_EQ(list.getCurrentIndex(), 0);
    EXPECT_EQ(startedBgm(), 10);
    g_status = kPlaying;
    list.update(0.016f);
    EXPECT_EQ(list.getPlayState(), BgmListMgr::kSwitching) << "3 s or less: fades at once";
    list.update(0.016f);
    EXPECT_EQ(list.getPlayState(), BgmListMgr::kSwitching) << "while the channel still sounds";
    g_status = 0;
    list.update(0.016f);
    EXPECT_EQ(list.getCurrentIndex(), 1);
    EXPECT_EQ(startedBgm(), 11);

    // Entry 1 alone in the playlist: at its end the scan comes back to it.
    list.togglePlaylist(0);
    g_status = kPlaying;
    // A 100 s track begins its fade 3 s before the end, at 97 s: 96 s leaves it playing and one
    // more second switches it.
    list.update(96.0f);
    EXPECT_EQ(list.getPlayState(), BgmListMgr::kPlaying);
    list.update(1.0f);
    EXPECT_EQ(list.getPlayState(), BgmListMgr::kSwitching);
    g_status = 0;
    list.update(0.016f);
    EXPECT_EQ(list.getCurrentIndex(), 1);
    EXPECT_EQ(list.getPlayState(), BgmListMgr::kPlaying);
}

TEST_F(MusicListTest, ReplayingTheCurrentTrackAndChoosingDuringAFade) {
    BgmListMgr& list = build({100, 100, 100}, {2, 2, 2});
    std::vector<int32_t> changes;
    // The callback reports changes made by update. The direct starts by play on a silent channel,
    // and the immediate stop below, add nothing to the list.
    list.setChangeCallback([&changes](int32_t index) { changes.push_back(index); });
    list.play(0, false, 0.0f);
    g_status = kPlaying;
    list.play(0, false, 0.0f);
    EXPECT_EQ(list.getPlayState(), BgmListMgr::kPlaying) << "fade 0: the track keeps playing";
    list.play(0, false, BgmListMgr::kFadeSeconds);
    EXPECT_EQ(list.getPlayState(), BgmListMgr::kSwitching) << "fade 3: out and in again";
    // Each choice made during the fade replaces the pending one, so track 1 is never started or
    // reported.
    list.play(1, false, BgmListMgr::kFadeSeconds);
    list.play(2, false, BgmListMgr::kFadeSeconds);
    list.update(0.016f);
    EXPECT_TRUE(changes.empty());
    g_status = 0;
    list.update(0.016f);
    EXPECT_EQ(changes, (std::vector<int32_t>{2})) << "once, with the last choice";
    EXPECT_EQ(list.getCurrentIndex(), 2);
    EXPECT_EQ(startedBgm(), 12);

    // Stops: on a silent channel at once without the callback, on a sounding one on the next update.
    list.stop(false);
    EXPECT_EQ(list.getCurrentIndex(), -1);
    EXPECT_EQ(changes.size(), 1u);
    list.play(1, false, 0.0f);
    g_status = kPlaying;
    // The channel still sounds here, so the stop stays pending until an update sees silence, and
    // only then is -1 reported.
    list.stop(true);
    g_status = 0;
    list.update(0.016f);
    EXPECT_EQ(changes, (std::vector<int32_t>{2, -1}));
}

TEST_F(MusicListTest, HoldLeavesAPendingTrackUnstartedButARepeatRestarts) {
    BgmListMgr& list = build({100, 100}, {2, 2});
    list.play(0, false, 0.0f);
    g_status = kPlaying;
    // The hold is set while track 0 sounds, so the fade to track 1 still runs; it only stops the
    // start at the end, leaving the list idle with index -1.
    list.setHold();
    list.play(1, false, BgmListMgr::kFadeSeconds);
    g_status = 0;
    list.update(0.016f);
    EXPECT_EQ(list.getPlayState(), BgmListMgr::kIdle);
    EXPECT_EQ(list.getCurrentIndex(), -1);
    list.clearHold();
    list.update(0.016f);
    EXPECT_EQ(list.getCurrentIndex(), -1) << "clearing the hold does not start it";

    list.play(0, true, 0.0f);
    g_status = kPlaying;
    list.setHold();
    // The same steps as above, but the pending track is the repeated one, and for it the hold is
    // ignored.
    list.play(0, true, BgmListMgr::kFadeSeconds);
    g_status = 0;
    list.update(0.016f);
    EXPECT_EQ(list.getCurrentIndex(), 0) << "the repeated track restarts";
    EXPECT_EQ(list.getPlayState(), BgmListMgr::kPlaying);
    // Playing and not held: a silent repeated track is played again through a fade.
    list.clearHold();
    list.update(0.016f);
    EXPECT_EQ(list.getPlayState(), BgmListMgr::kSwitching);
}

TEST_F(MusicListTest, UnlockTablesOfBothModes) {
    BgmListMgr& list = build({100, 100, 100}, {2, 3, 2});
    // The system table differs from the game table on purpose: only track 1 is in its playlist, so
    // the counts show which table is in force.
    SystemData::setJukeBoxState(1, 2);
    list.setHold();
    // Changing the mode reloads the entry states from the other table and also drops the hold set
    // just before.
    list.setMode(BgmListMgr::kSystemTable, false);
    EXPECT_EQ(list.countInPlaylist(), 1);
    EXPECT_TRUE(list.getEntry(1)->isInPlaylist());
    EXPECT_FALSE(list.isHeld());
    // A state change is written to the table of the current mode alone, so the game table keeps
    // its 2 and still counts two tracks when it is chosen again.
    EXPECT_TRUE(list.setEntryState(2, 1));
    EXPECT_EQ(SystemData::getJukeBoxState(2), 1);
    EXPECT_EQ(UserDataSNS::getJukeBoxState(2), 2);

    list.setMode(BgmListMgr::kGameTable, false);
    EXPECT_EQ(list.countInPlaylist(), 2);
    // With true the states are locked instead of loaded, and the zeros are written back to the
    // save table.
    list.setMode(BgmListMgr::kGameTable, true);
    EXPECT_EQ(list.countInPlaylist(), 0);
    EXPECT_EQ(UserDataSNS::getJukeBoxState(0), 0) << "the game table is locked again";
    list.play(-1, false, BgmListMgr::kFadeSeconds);
    EXPECT_EQ(list.getCurrentIndex(), -1) << "an empty playlist plays nothing";
}

TEST_F(MusicListTest, AnEventUnlocksTracksNotListedYetWithOneMarqueeMessage) {
    BgmListMgr& list = build({100, 100, 100}, {0, 0, 3});
    // Tracks 0 and 1 go from 0 to new, while track 2 is already listed and keeps its state. Two
    // unlocks queue one message of kind 1.
    list.unlockByEvent(50);
    EXPECT_EQ(list.getEntry(0)->getState(), BgmListEntry::kNew);
    EXPECT_EQ(list.getEntry(1)->getState(), BgmListEntry::kNew);
    EXPECT_EQ(list.getEntry(2)->getState(), BgmListEntry::kKnown);
    EXPECT_TRUE(list.hasNewEntry());
    EXPECT_EQ(g_marquee, (std::vector<int32_t>{1}));
    // The repeated event finds no unlisted track left, and event 51 belongs to no track, so
    // neither queues a message.
    list.unlockByEvent(50);
    list.unlockByEvent(51);
    EXPECT_EQ(g_marquee.size(), 1u) << "nothing changed";
}

TEST_F(MusicListTest, EntriesFromTheJukeboxRecordsAndIndexChecks) {
    // Two records more than the list holds: it keeps 63 entries, so index 63 is already out of
    // range.
    std::vector<JukeboxRecord> rows(65);
    rows[0].useTag = 1;
    // NaN fails every ordered comparison, so a simple range check could let it through; it has to
    // end as 0 like the negative volume.
    rows[0].volume = std::nanf("");
    rows[1].useTag = 1;
    rows[1].volume = -2.0f;
    rows[2].useTag = 1;
    rows[2].volume = 0.5f;
    rows[2].refBgmTag = "BGM_NOT_A_TAG";
    JukeboxDataTable::getInstance()->setRecords(rows);
    BgmListMgr& list = *BgmListMgr::get();
    EXPECT_FLOAT_EQ(list.getEntry(0)->getVolume(), 0.0f);
    EXPECT_FLOAT_EQ(list.getEntry(1)->getVolume(), 0.0f);
    EXPECT_FLOAT_EQ(list.getEntry(2)->getVolume(), 0.5f);
    EXPECT_EQ(list.getEntry(2)->getBgmId(), -1);
    EXPECT_EQ(list.getEntry(3), nullptr) << "not in use";
    EXPECT_EQ(list.getEntry(63), nullptr);
    EXPECT_EQ(list.getEntry(-1), nullptr);
    // State 4 is above the highest accepted value, and the next call fails on the index instead.
    EXPECT_FALSE(list.setEntryState(0, 4));
    EXPECT_FALSE(list.setEntryState(63, 1));
    EXPECT_FALSE(list.togglePlaylist(3));
    // A track whose BGM tag is unknown is still an entry and can join the playlist.
    EXPECT_TRUE(list.togglePlaylist(2));
    EXPECT_EQ(list.getEntryCount(), 63);
}

} // namespace
