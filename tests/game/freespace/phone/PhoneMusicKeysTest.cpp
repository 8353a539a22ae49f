// The phone's music keys over the music list: nothing without a playlist or while an app holds
// them, L1 and R1 together go back only, START pauses, and leaving a paused phone resumes.
#include "PhoneTestSupport.h"

#include "../../../sound/SoundTestSupport.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "data/sound/BgmTable.h"
#include "data/sound/JukeboxDataTable.h"
#include "data/sound/SoundUtil.h"
#include "data/tags/TagTables.h"

namespace {

using namespace phonetest;

uint32_t g_status = 1;

class PhoneMusicKeysTest : public PhoneTest {
protected:
    void SetUp() override {
        PhoneTest::SetUp();
        files = std::make_unique<soundtest::MountedSoundFolder>(nullptr, std::vector<const char*>{"DISC:"});
        for (int32_t id = 0; id < SoundUtil::kBgmCount; ++id)
            files->writeEngineFile(SoundUtil::getBgmRow(id)->streamPath, {0});
        ASSERT_TRUE(ambrix::initSound(&heap));
        SoundUtil::resetBgmState();
        BgmListMgr::setStatusSource([](int32_t) { return g_status; });
        g_status = 1;
        loadChannels({""});
    }
    void TearDown() override {
        PhoneTest::TearDown();
        SoundUtil::resetBgmState();
        ambrix::terminateSound();
        files.reset();
    }
    // Three tracks, those with state 2 in the playlist.
    static BgmListMgr& music(std::initializer_list<int32_t> states) {
        std::vector<JukeboxRecord> rows;
        int32_t k = 0;
        for (int32_t state : states) {
            JukeboxRecord row;
            row.refBgmTag = getTagName(TagGroup::Bgm, 10 + k, "");
            row.sec = 100;
            row.useTag = 1;
            row.volume = 1.0f;
            rows.push_back(row);
            UserDataSNS::setJukeBoxState(k++, state);
        }
        JukeboxDataTable::getInstance()->setRecords(rows);
        return *BgmListMgr::get();
    }
    // Holds the keys the default bindings give these logical buttons for one frame, then lets go.
    void pressButtons(std::initializer_list<int> buttons) {
        hold({});
        for (int button : buttons)
            platform::setScriptedKey(platform::kKeyNames[platform::findKeyName(ambrix::kDefaultKeyBindings[button])].code,
                                     true);
        frame();
        hold({});
        frame();
    }

    // The old track's fade ends: the music list moves to the chosen one.
    static int32_t settled(BgmListMgr& list) {
        g_status = 0;
        list.update(kFrame);
        list.update(kFrame);
        g_status = 1;
        return list.getCurrentIndex();
    }

    soundtest::CountingHeap heap;
    std::unique_ptr<soundtest::MountedSoundFolder> files;
};

TEST_F(PhoneMusicKeysTest, BothShouldersGoBackOnlyStartPausesAndLeavingResumes) {
    BgmListMgr& list = music({2, 2, 2});
    list.play(1, false, 0.0f);
    ASSERT_TRUE(open(GAME_MODE_TYPE_FREE_SPACE));
    pressButtons({ambrix::INPUT_L1, ambrix::INPUT_R1});
    EXPECT_EQ(settled(list), 0) << "previous only";
    pressButtons({ambrix::INPUT_R1});
    EXPECT_EQ(settled(list), 1);
    pressButtons({ambrix::INPUT_START});
    EXPECT_TRUE(list.isPaused());

    phone()->setMusicKeysSuspended(true);
    pressButtons({ambrix::INPUT_R1});
    EXPECT_EQ(settled(list), 1) << "an app holds the keys";
    phone()->setMusicKeysSuspended(false);

    press({kCancel});
    ASSERT_TRUE(runUntil([&] { return phone() == nullptr; }));
    EXPECT_FALSE(list.isPaused()) << "leaving the phone resumes the music";
}

TEST_F(PhoneMusicKeysTest, WithoutAPlaylistTheKeysDoNothingAndShowNoCaption) {
    BgmListMgr& list = music({3, 3, 3});
    list.play(0, false, 0.0f);
    ASSERT_TRUE(open(GAME_MODE_TYPE_FREE_SPACE));
    ambrix::clearInputCaptions();
    pressButtons({ambrix::INPUT_R1});
    EXPECT_EQ(settled(list), 0);
    const char* caption = ambrix::getButtonCaption(ambrix::INPUT_R1);
    EXPECT_TRUE(caption == nullptr || caption[0] == '\0');
}

} // namespace
