// The phone from push to pop with the real loader thread: the field variant's apps by their
// channels' start events, the extras variant's four, the grid's cells, input held back until the
// intro is ready, an app opened and closed over the home screen, cancel through the intro's
// closing steps, and the extras variant's system-data save before it closes.
#include "PhoneTestSupport.h"

#include <filesystem>
#include <fstream>

#include "ambrix/file/PathAlias.h"
#include "freespace/phone/FreeSpaceMusicStrip.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataSNS.h"
#include "screenlayout/PaneBase.h"

namespace {

using namespace phonetest;
using freespace::FreeSpaceIntro;

class PhoneModeTest : public PhoneTest {
protected:
    bool iconsShown() {
        vxgl::scl::CPaneBase* root = top()->getScreen()->getIconLayout().findPane("Root_icon");
        return root != nullptr && root->isVisible();
    }
};

TEST_F(PhoneModeTest, FieldPhoneShowsTheAppsWhoseChannelsOpenedRunsOneAppAndClosesThroughTheIntro) {
    // Apps 0..5; the raising channel (3) waits for an event not yet run, the rest are open.
    const std::string pending = freetimetest::event(5);
    loadChannels({"", "", freetimetest::event(4), pending, "", ""});
    run(4);

    manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_FREE_SPACE));
    frame();
    freespace::GameModeFreeSpace* mode = phone();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getType(), GAME_MODE_TYPE_FREE_SPACE);
    EXPECT_EQ(mode->getVariant(), freespace::kVariantField);
    EXPECT_FALSE(mode->hasEffectManager());
    EXPECT_FALSE(mode->hasCamera());

    EXPECT_EQ(mode->getStackSize(), 1u);
    EXPECT_EQ(mode->getStripDraws(), 0u) << "no strip while only the intro is stacked";
    // Decide held while the intro still plays opens nothing.
    hold({kDecide});
    ASSERT_TRUE(runUntil([&] { return topStarted(); }));
    hold({});
    frame();
    EXPECT_TRUE(openedApps().empty()) << "input before the intro was ready";
    EXPECT_GT(mode->getStripDraws(), 0u);

    freespace::FreeSpaceTop* home = top();
    EXPECT_FALSE(home->getIntro()->builtWithoutThread());
    EXPECT_EQ(home->getScreen()->getShownApps(), (std::vector<int32_t>{0, 1, 2, 4, 5}));
    EXPECT_TRUE(home->getPad().isCellDecidable(1, 1)) << "slot 4: the fifth app";
    EXPECT_FALSE(home->getPad().isCellEnabled(2, 1)) << "slot 5 is empty";

    press({kRight});
    press({kDecide});
    ASSERT_EQ(openedApps().size(), 1u);
    FakeApp* app = openedApps()[0];
    EXPECT_EQ(app->appId, 1) << "the jukebox sits in the second slot";
    EXPECT_TRUE(app->initialised);
    EXPECT_EQ(app->args.parent, home);
    EXPECT_EQ(app->args.variant, freespace::kVariantField);
    EXPECT_EQ(mode->getTop(), app);
    EXPECT_FALSE(iconsShown());

    app->finishNow = true;
    frame();
    EXPECT_EQ(mode->getTop(), home);
    EXPECT_EQ(home->getRequestedMode(), nullptr);
    EXPECT_TRUE(iconsShown());

    press({kCancel});
    ASSERT_TRUE(runUntil([&] { return phone() == nullptr; }));
    EXPECT_EQ(openedApps().size(), 1u) << "the home screen was never pushed twice";
    const freespace::FreeSpaceRunRecord& record = freespace::getFreeSpaceRunRecord();
    EXPECT_EQ(record.variant, freespace::kVariantField);
    EXPECT_EQ(record.appCount, 5);
    EXPECT_GT(record.introFrames, 1);
}

TEST_F(PhoneModeTest, FieldPhoneWithNoChannelOpenOffersOnlyCancel) {
    const std::string never = freetimetest::event(5);
    // Five rows: the sixth app has no channel record at all and is not offered either.
    loadChannels({never, never, never, never, never});
    ASSERT_TRUE(open(GAME_MODE_TYPE_FREE_SPACE));
    EXPECT_TRUE(top()->getScreen()->getShownApps().empty());
    for (int32_t cell = 0; cell < freespace::kIconSlots; ++cell)
        EXPECT_FALSE(top()->getPad().isCellEnabled(cell % 3, cell / 3)) << cell;
    press({kDecide});
    EXPECT_TRUE(openedApps().empty());
    press({kCancel});
    EXPECT_TRUE(runUntil([&] { return phone() == nullptr; }));
}

TEST_F(PhoneModeTest, ExtrasPhoneSkipsTheOpeningShowsFourAppsAndClosesAtOnceWithoutChanges) {
    loadChannels({});
    manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_EXTRA));
    frame();
    ASSERT_NE(phone(), nullptr);
    EXPECT_EQ(phone()->getType(), GAME_MODE_TYPE_FREE_SPACE) << "both variants report the field type";
    EXPECT_EQ(phone()->getVariant(), freespace::kVariantExtra);
    EXPECT_TRUE(runUntil([&] { return topStarted(); }, 6)) << "the opening steps are jumped to their end";
    EXPECT_EQ(top()->getScreen()->getShownApps(), (std::vector<int32_t>{6, 7, 1, 5}));
    EXPECT_TRUE(top()->getPad().isCellEnabled(0, 1));
    EXPECT_FALSE(top()->getPad().isCellEnabled(1, 1));
    // Down from the top row's second or third icon would land on an empty slot: the cursor stays.
    // The second row's one icon (the wallpaper app) is reached from the first column.
    for (int32_t column : {1, 2}) {
        press({kRight});
        ASSERT_EQ(top()->getPad().getColumn(), column);
        press({kDown});
        EXPECT_EQ(top()->getPad().getRow(), 0) << column;
        EXPECT_EQ(top()->getPad().getColumn(), column) << column;
    }
    press({"LEFT_ARROW"});
    press({"LEFT_ARROW"});
    ASSERT_EQ(top()->getPad().getColumn(), 0);
    press({kDown});
    EXPECT_EQ(top()->getPad().getRow(), 1);
    EXPECT_EQ(top()->getPad().getColumn(), 0);
    press({kCancel});
    EXPECT_FALSE(top() != nullptr && top()->isSaving());
    EXPECT_TRUE(runUntil([&] { return phone() == nullptr; }, 60));
}

// After a wallpaper change the extras phone writes the system data and closes once the save
// answers, written or not.
TEST_F(PhoneModeTest, ExtrasPhoneSavesTheSystemDataBeforeItClosesWhetherTheWriteSucceedsOrNot) {
    loadChannels({});
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable" : "not writable");
        // A plain file where the save folder should be makes the write fail.
        const std::filesystem::path documents = m_folder / (writable ? "docs" : "blocked");
        if (writable) {
            std::filesystem::create_directories(documents);
        } else {
            std::ofstream(documents) << "x";
        }
        ambrix::reregisterPathAlias(packtest::drivePath(documents / "sub").c_str(), ambrix::kAliasSaveData);
        if (writable)
            std::filesystem::create_directories(documents / "sub");
        SystemData::setOpSkin(3);
        ASSERT_TRUE(open(GAME_MODE_TYPE_EXTRA));
        top()->setSettingsChanged();
        press({kCancel});
        ASSERT_NE(top(), nullptr);
        EXPECT_TRUE(top()->isSaving());
        EXPECT_TRUE(runUntil([&] { return phone() == nullptr; }, 60)) << "the save's answer closes the phone";
        bool written = false;
        if (std::filesystem::is_directory(documents))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(documents))
                written = written || entry.path().filename() == "SYSTEM.DAT";
        EXPECT_EQ(written, writable);
    }
}

TEST_F(PhoneModeTest, WithoutALoaderThreadTheHomeScreenIsBuiltOnTheGameThread) {
    loadChannels({""});
    FreeSpaceIntro::setThreadSource([](FreeSpaceIntro*) -> vxgl::CDX11SimpleThread* { return nullptr; });
    const bool opened = open(GAME_MODE_TYPE_FREE_SPACE);
    FreeSpaceIntro::setThreadSource(nullptr);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(top()->getIntro()->builtWithoutThread());
    EXPECT_EQ(top()->getScreen()->getShownApps(), (std::vector<int32_t>{0}));
    press({kCancel});
    EXPECT_TRUE(runUntil([&] { return phone() == nullptr; }));
}

TEST_F(PhoneModeTest, AppsAskForTheEffectManagerAndCameraWhichGoAwayWhenReleased) {
    loadChannels({""});
    ASSERT_TRUE(open(GAME_MODE_TYPE_FREE_SPACE));
    freespace::GameModeFreeSpace* mode = phone();
    mode->releaseEffects(); // nothing made yet: nothing to do
    EXPECT_FALSE(mode->hasEffectManager());
    ASSERT_NE(mode->getEffectManager(), nullptr);
    EXPECT_EQ(mode->getEffectManager(), mode->getEffectManager());
    ASSERT_NE(mode->getModeCamera(), nullptr);
    frame();
    mode->releaseEffects();
    EXPECT_FALSE(mode->hasEffectManager());
    EXPECT_FALSE(mode->hasCamera());
    EXPECT_EQ(freespace::GameModeFreeSpace::fromRoot(top()->getRoot()), mode);
}

} // namespace
