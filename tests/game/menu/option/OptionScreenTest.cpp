// The options screen as the game runs it: the options mode over the demo layout with scripted keys,
// the real sound players and the real system save into a temporary documents folder. Covers which
// page each request builds, the row cursor, sliders applied at once, switches, restoring the
// defaults, closing with and without a change (the system file read back through the real load),
// a save that cannot be written, and who ends the mode.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "../../core/SmallModeTestSupport.h"
#include "DemoTables.h"
#include "LayoutFromDescription.h"
#include "SaveFolderSupport.h"
#include "TempFolder.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/sound/AXSoundEffectPool.h"
#include "ambrix/sound/BgmStreamChannel.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "data/text/PadConStrID.h"
#include "menu/option/Option.h"
#include "menu/option/OptionBase.h"
#include "menu/option/OptionItem.h"
#include "menu/option/OptionRunLog.h"
#include "menu/option/OptionWindow.h"
#include "save/saveload/GameSaveSections.h"
#include "save/saveload/SaveDataManager.h"
#include "save/systemdata/SystemDataOption.h"

namespace option_screen_test {

namespace fs = std::filesystem;
// One frame at sixty per second; the frame counts in the tests are multiples of it, so 15 frames
// are a quarter of a second.
constexpr float kDt = 1.0f / 60.0f;

// Runs an Option mode on layer 0 with scripted keys. A test opens a page by number, presses keys a
// few frames apart, leaves, and then looks at the settings, the sound channels, the run log and
// the system file. Settings, registered save sections, the path alias table and the run log are
// shared by the whole process, so SetUp prepares them and TearDown undoes them once the modes are
// gone.
class OptionScreenTest : public modetest::SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        for (const auto& [name, description] : demodata::optionLayoutDescriptions())
            ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description)) << name;
        // The first section made in a process fills the block with the defaults: made here, so
        // that the save's own sections do not reset the settings the test changed.
        { SystemDataOption first; }
        // Taken after the first section has filled the block and before the reset, so TearDown
        // restores what was there before the test.
        std::memcpy(m_saved, SystemDataOption::getOptionBlock(), sizeof m_saved);
        SystemDataOption::resetToDefaults();
        // Both screen offsets get a known value here, separately from the reset, because restoring
        // the defaults on the options page leaves them alone.
        SystemDataOption::setScreenAreaX(100);
        SystemDataOption::setScreenAreaY(100);
        ASSERT_TRUE(ambrix::createPathAliasTable());
        // A folder inside the test's own temporary one. It is only named at this point: the test
        // that closes without a change expects no system file below it.
        useSaveFolder(m_temp.path() / "Documents" / "MarlQuint" / "NERITH");
        registerGameSaveSections();
        installOptionMode(true);
        OptionRunLog::reset();
        startInput();
    }
    void TearDown() override {
        // requestPop only queues the pop and processRequests carries it out, so both are needed on
        // each turn. The modes have to go first, while the option mode, save sections and alias
        // table they may use are still in place.
        while (manager->getTopMode(0) != nullptr) {
            manager->requestPop(0);
            manager->processRequests();
        }
        installOptionMode(false);
        unregisterGameSaveSections();
        ambrix::destroyPathAliasTable();
        SystemDataOption::setOptionBlock(m_saved);
        OptionRunLog::reset();
        SmallModeTest::TearDown();
    }
    // Remembers the folder as well as pointing the save at it, so systemFile() looks in the place
    // being written to, even when a test switches folders midway.
    void useSaveFolder(const fs::path& folder) {
        m_userFolder = folder;
        savetest::useSaveDataFolder(folder);
    }
    fs::path systemFile() const { return m_userFolder / "SAVEDATA" / "SYSTEM.DAT"; }

    // Pushes a mode for the given page and lets its opening animation run before any key is
    // pressed. The check for null is not fatal, since a fatal one cannot be used in a function
    // that returns a value; callers therefore assert the result themselves.
    Option* open(int32_t page) {
        GAMEMODE_CREATE_DATA request;
        request.setOption(page);
        Option* mode = pushNow<Option>(0, request);
        EXPECT_NE(mode, nullptr);
        frames(15); // the open animation
        return mode;
    }
    void frames(int count) {
        while (count-- > 0)
            frame(kDt);
    }
    // Holds the key for one frame and releases it for two, so the next press counts as a fresh
    // one. Without the release, repeated calls would look like one long hold.
    void press(const char* key) {
        holdKeys({key});
        frame(kDt);
        holdKeys({});
        frames(2);
    }
    // Cancels and runs until the page has finished (or 60 frames passed).
    void leave(Option* mode) {
        press("ESC");
        // The limit makes a page that does not finish fail the caller's check instead of hanging
        // the run. The loop stops on the frame the page finishes, so a caller can still query a
        // page that pops its own mode shortly afterwards.
        for (int i = 0; i < 60 && !mode->isFinished(); ++i)
            frame(kDt);
    }
    static int32_t row(Option* mode) { return mode->getOptionPage()->getCurrentRow(); }
    // The factor is a share of one: an option volume of 40 reads as 0.4.
    static float musicOptionVolume() {
        return SoundUtil::getBgmPlayer()->getChannel(0)->getFactor(ambrix::BgmStreamChannel::kFactorOption);
    }
    // The option volume of the stream channel the field's environment sounds play on.
    static float environmentOptionVolume() {
        return SoundUtil::getBgmPlayer()
            ->getChannel(ambrix::AXSoundEffectPool::kEnvironmentChannel)
            ->getFactor(ambrix::BgmStreamChannel::kFactorOption);
    }

    nerith_test::TempFolder m_temp;
    fs::path m_userFolder;
    uint8_t m_saved[SystemDataOption::kBlockBytes] = {};
};

// Pages 0, 1 and 2 have their own types; 3, and numbers outside the range such as 7 and -1, give
// kPageOther.
TEST_F(OptionScreenTest, EachPageNumberBuildsItsPageAndStartBuildsAFreshOne) {
    struct Case {
        int32_t page;
        int32_t type;
    };
    for (const Case& c : {Case{0, OptionBase::kPageTitle}, Case{1, OptionBase::kPageMenu},
                          Case{2, OptionBase::kPageMasterSelect}, Case{3, OptionBase::kPageOther},
                          Case{7, OptionBase::kPageOther}, Case{-1, OptionBase::kPageOther}}) {
        // Created directly and not pushed onto a layer, so no pop will remove it and the test
        // destroys it itself.
        auto* mode = createGameObject<Option>(manager, c.page);
        ASSERT_NE(mode, nullptr);
        ASSERT_NE(mode->getOptionPage(), nullptr);
        EXPECT_EQ(mode->getOptionPage()->getPageType(), c.type) << c.page;
        EXPECT_EQ(mode->getOptionPage()->getOwnerManager(), manager);
        EXPECT_EQ(mode->getOptionPage()->getMode(), OptionBase::kModeMain) << "started at once";
        destroyGameObject(mode);
    }
    auto* mode = createGameObject<Option>(manager, 1);
    // Changed after the page took its copy. Element 0 of that copy is the music volume, so it
    // still reads 60 until start() builds a new page, whose copy reads 20. The page is fetched
    // again after start() because the earlier one has been replaced.
    SystemDataOption::setBgmVolume(20);
    EXPECT_EQ(mode->getOptionPage()->getBackup()[0], 60) << "the copy taken when the page was made";
    mode->start();
    ASSERT_NE(mode->getOptionPage(), nullptr);
    EXPECT_EQ(mode->getOptionPage()->getBackup()[0], 20) << "a fresh page with a fresh copy";
    EXPECT_FALSE(mode->getOptionPage()->settingsChanged());
    destroyGameObject(mode);
}

TEST_F(OptionScreenTest, TheOptionModeIsBuiltForItsTypeButFoundByNone) {
    Option* mode = open(OptionBase::kPageMenu);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(manager->getTopMode(0), mode);
    EXPECT_EQ(mode->getTypeId(), GAME_MODE_TYPE_NONE);
    // The mode is on top of its layer yet reports no type, so a search by type misses it. Code
    // that needs it has to go through the layer's top mode.
    EXPECT_EQ(manager->findModeAnyLayer(GAME_MODE_TYPE_OPTION, kGameModeAllLayers), nullptr);
}

TEST_F(OptionScreenTest, OpeningAndClosingWithoutAChangeWritesNothing) {
    Option* mode = open(OptionBase::kPageMenu);
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(mode->getOptionPage()->getWindow()->isOpen());
    leave(mode);
    EXPECT_TRUE(mode->isFinished());
    EXPECT_FALSE(fs::exists(systemFile()));
    EXPECT_EQ(mode->getOptionPage()->getMode(), OptionBase::kModeIdle);
    EXPECT_EQ(OptionRunLog::describe(OptionRunLog::first()), "options (page 1): no change, nothing written");
    // Gives a page that pops its own mode time to do so; the save menu's page needs no more than
    // two frames in the test below.
    frames(5);
    EXPECT_EQ(top<Option>(0), mode) << "the main menu's page leaves the mode to its owner";
}

TEST_F(OptionScreenTest, ASliderAppliesAtOnceAndClosingWritesTheSystemFile) {
    Option* mode = open(OptionBase::kPageOther);
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(row(mode), OptionWindow::kRowBgm);
    // Each press moves a slider by 10, so two presses take the music from 60 to 40.
    press("LEFT_ARROW");
    press("LEFT_ARROW");
    EXPECT_EQ(SystemDataOption::getBgmVolume(), 40);
    EXPECT_FLOAT_EQ(musicOptionVolume(), 0.4f) << "applied at once";
    EXPECT_FLOAT_EQ(mode->getOptionPage()->getWindow()->getSliderValue(), 40.0f);
    // Any slider puts the effect volume into its copy.
    SystemDataOption::setEnvVolume(5);
    press("DOWN_ARROW");
    press("DOWN_ARROW");
    ASSERT_EQ(row(mode), OptionWindow::kRowSe);
    // Moves the effect volume from 50 to 60, and the environment volume takes the same value,
    // overwriting the 5 set above.
    press("RIGHT_ARROW");
    EXPECT_EQ(SystemDataOption::getSeVolume(), 60);
    EXPECT_EQ(SystemDataOption::getEnvVolume(), 60);
    EXPECT_FLOAT_EQ(environmentOptionVolume(), 0.6f) << "the environment sounds follow at once";
    press("LEFT_ARROW");
    press("LEFT_ARROW");
    EXPECT_FLOAT_EQ(environmentOptionVolume(), 0.4f) << "turned down, they are quieter";
    // Two steps back up, from 40 to 60, so the hold below starts from a known value.
    press("RIGHT_ARROW");
    press("RIGHT_ARROW");
    holdKeys({"RIGHT_ARROW"});
    // Five seconds of holding. Four steps are enough to get from 60 to 100, and the remaining time
    // shows that the repeat stops there.
    for (int i = 0; i < 300; ++i)
        frame(kDt);
    holdKeys({});
    EXPECT_EQ(SystemDataOption::getSeVolume(), 100) << "held: steps up to the maximum and stops";

    leave(mode);
    ASSERT_TRUE(mode->isFinished());
    // The page is queried here, before the two further frames in which it pops its mode. The mode
    // pointer is not used after that.
    EXPECT_EQ(mode->getOptionPage()->getSaveStatus(), kSavePollSaved);
    ASSERT_TRUE(fs::exists(systemFile()));
    EXPECT_EQ(fs::file_size(systemFile()), 51200u);
    // The log compares the copy taken on opening with the final values, so the steps in between do
    // not appear. The environment volume changed too, from 50 to 100, but is not listed.
    EXPECT_EQ(OptionRunLog::describe(OptionRunLog::first()),
              "options (page 3): bgm 60 \u2192 40, se 50 \u2192 100; SYSTEM.DAT written (status 2)");
    frames(2);
    EXPECT_EQ(manager->getTopMode(0), nullptr) << "the save menu's page popped its mode";

    // Read back through the real load of the system file.
    SystemDataOption::resetToDefaults();
    SaveDataManager loader;
    loader.loadSystemData();
    ASSERT_EQ(loader.poll(), kSavePollSystemApplied);
    EXPECT_EQ(SystemDataOption::getBgmVolume(), 40);
    EXPECT_EQ(SystemDataOption::getSeVolume(), 100);
    EXPECT_EQ(SystemDataOption::getEnvVolume(), 100);
    EXPECT_FLOAT_EQ(musicOptionVolume(), 0.4f);
}

TEST_F(OptionScreenTest, TheCursorSkipsTheVibrationRowAndWrapsOnAFreshPress) {
    Option* mode = open(OptionBase::kPageMenu);
    ASSERT_NE(mode, nullptr);
    for (int i = 0; i < 3; ++i)
        press("DOWN_ARROW");
    ASSERT_EQ(row(mode), OptionWindow::kRowMovie);
    press("DOWN_ARROW");
    EXPECT_EQ(row(mode), OptionWindow::kRowComskip) << "down skips row 4";
    press("UP_ARROW");
    EXPECT_EQ(row(mode), OptionWindow::kRowMovie) << "up skips row 4";
    // Starting on row 3, six presses visit 5, 6, 7, 8, 9 and 10, since row 4 is passed over.
    for (int i = 0; i < 6; ++i)
        press("DOWN_ARROW");
    ASSERT_EQ(row(mode), OptionWindow::kRowDefaults);
    // The cursor's decide option follows the row: present on the defaults row and gone again once
    // the cursor reaches a slider.
    EXPECT_TRUE(mode->getOptionPage()->getRowCursor()->hasOption(ambrix::AXPadController::kOptionDecide))
        << "the defaults row can be decided";
    press("DOWN_ARROW");
    EXPECT_EQ(row(mode), OptionWindow::kRowBgm) << "wraps from the last row to the first";
    EXPECT_FALSE(mode->getOptionPage()->getRowCursor()->hasOption(ambrix::AXPadController::kOptionDecide))
        << "a slider row cannot be decided";
    EXPECT_TRUE(mode->getOptionPage()->getWindow()->getItem(OptionWindow::kRowBgm)->isFocused());
}

TEST_F(OptionScreenTest, SwitchesStoreTheirChoiceAndRestoringTheDefaultsKeepsTheScreenOffsets) {
    SystemDataOption::setScreenAreaX(120);
    SystemDataOption::setScreenAreaY(90);
    // The camera speed (element 9, offset 18) has no row of its own; a loaded block brings it.
    uint8_t block[SystemDataOption::kBlockBytes];
    // The setters offer no way in for this value here, so a copy of the whole block is edited and
    // put back. Elements are two bytes wide, which puts element 9 at byte 18; memcpy avoids
    // writing an int16_t through a byte pointer.
    std::memcpy(block, SystemDataOption::getOptionBlock(), sizeof block);
    const int16_t slowCamera = 30;
    std::memcpy(block + 18, &slowCamera, sizeof slowCamera);
    SystemDataOption::setOptionBlock(block);
    ASSERT_EQ(SystemDataOption::getCameraSpeed(), 30.0f);
    Option* mode = open(OptionBase::kPageTitle);
    ASSERT_NE(mode, nullptr);
    // Four presses lead from row 0 through 1, 2 and 3 to 5, because the vibration row is skipped.
    for (int i = 0; i < 4; ++i)
        press("DOWN_ARROW");
    ASSERT_EQ(row(mode), OptionWindow::kRowComskip);
    // "Off" is choice 1, the last one, so stepping right wraps to choice 0, "on", which is stored
    // as 1.
    press("RIGHT_ARROW");
    EXPECT_EQ(SystemDataOption::getKeepAutoForward(), 1) << "off -> on stores 1";
    press("DOWN_ARROW");
    press("LEFT_ARROW");
    EXPECT_EQ(SystemDataOption::getEventSkipMode(), 0) << "all_on -> alr_on";
    // Two rows down, from event skip past the up-down camera row to the left-right one.
    press("DOWN_ARROW");
    press("DOWN_ARROW");
    press("LEFT_ARROW");
    EXPECT_EQ(SystemDataOption::getCameraInvertX(), 0) << "cam_lr rev -> nor";
    press("DOWN_ARROW");
    press("LEFT_ARROW");
    EXPECT_EQ(SystemDataOption::getGameOptionLevel(), 0);
    press("LEFT_ARROW");
    EXPECT_EQ(SystemDataOption::getGameOptionLevel(), 2) << "LEFT on easy gives hard";
    // Moved away from its default of 50, so that restoring it can be seen below.
    SystemDataOption::setEnvVolume(10);

    press("DOWN_ARROW");
    ASSERT_EQ(row(mode), OptionWindow::kRowDefaults);
    // A single press restores the values at once; no further confirmation is expected.
    press("ENTER");
    EXPECT_EQ(SystemDataOption::getCameraInvertX(), 1) << "rev";
    EXPECT_EQ(SystemDataOption::getEventSkipMode(), 1) << "all_on";
    EXPECT_EQ(SystemDataOption::getKeepAutoForward(), 0);
    EXPECT_EQ(SystemDataOption::getGameOptionLevel(), 1);
    EXPECT_EQ(SystemDataOption::getCameraSpeed(), 80.0f) << "offset 18";
    EXPECT_EQ(SystemDataOption::getEnvVolume(), 50) << "offset 4";
    EXPECT_EQ(SystemDataOption::getScreenAreaX(), 120) << "offset 8 stays";
    EXPECT_EQ(SystemDataOption::getScreenAreaY(), 90) << "offset 10 stays";
    OptionWindow* window = mode->getOptionPage()->getWindow();
    // The cast is unchecked and relies on this row being a switch. Index 1 shows that the rows
    // were refilled as well, not just the settings.
    EXPECT_EQ(static_cast<OptionSwitchItem*>(window->getItem(OptionWindow::kRowCameraLeftRight))->getIndex(), 1)
        << "the rows show the defaults";
    EXPECT_EQ(static_cast<OptionSwitchItem*>(window->getItem(OptionWindow::kRowDifficulty))->getIndex(), 1);
}

TEST_F(OptionScreenTest, TheTitlesPagePopsOnlyItsOwnMode) {
    // Below it a mode that stays: the main menu's page never pops anything.
    Option* below = open(OptionBase::kPageMenu);
    ASSERT_NE(below, nullptr);
    Option* mode = open(OptionBase::kPageTitle);
    ASSERT_NE(mode, nullptr);
    // Makes a change, from 60 to 70, so that closing has something to write.
    press("RIGHT_ARROW");
    ASSERT_EQ(SystemDataOption::getBgmVolume(), 70);
    // leave() is not used, because it keeps asking the mode whether it has finished and this page
    // removes its own mode. Thirty frames cover the closing, the save and the pop.
    press("ESC");
    frames(30);
    // A second pop would have taken this mode away too, so its presence shows that the page popped
    // once.
    EXPECT_EQ(manager->getTopMode(0), below) << "the mode below stays";
    EXPECT_TRUE(fs::exists(systemFile()));
    EXPECT_EQ(OptionRunLog::describe(OptionRunLog::first()),
              "options (page 0): bgm 60 \u2192 70; SYSTEM.DAT written (status 2)");
}

TEST_F(OptionScreenTest, TheMasterSelectPageFinishesAlsoWhenTheSaveCannotBeWritten) {
    // A written save finishes it.
    Option* written = open(OptionBase::kPageMasterSelect);
    ASSERT_NE(written, nullptr);
    press("LEFT_ARROW");
    leave(written);
    EXPECT_TRUE(written->isFinished());
    EXPECT_EQ(written->getOptionPage()->getSaveStatus(), kSavePollSaved);
    // The master-select page does not pop its mode, so the test has to remove it before opening
    // the next one.
    manager->requestPop(0);
    manager->processRequests();
    // The first half left the music at 50. Going back to 60 gives the second page the starting
    // value its log line is expected to show.
    SystemDataOption::setBgmVolume(60);
    // The check at the end reads the first entry, which would otherwise still be the one from the
    // successful save.
    OptionRunLog::reset();

    // The documents folder is a plain file: nothing can be written below it.
    fs::create_directories(m_temp.path());
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // the folder below it is used.
    std::ofstream(m_temp.path() / "Blocked") << "x";
    useSaveFolder(m_temp.path() / "Blocked" / "NERITH");
    Option* mode = open(OptionBase::kPageMasterSelect);
    ASSERT_NE(mode, nullptr);
    press("RIGHT_ARROW");
    leave(mode);
    EXPECT_TRUE(mode->isFinished()) << "a failed save does not leave the page waiting";
    // An abandoned save is a final status as well, so the page finishes on it just as on
    // kSavePollSaved.
    EXPECT_EQ(mode->getOptionPage()->getSaveStatus(), kSavePollSaveAbandoned);
    // The failure does not roll the change back: 70 stays in force although it did not reach the
    // file.
    EXPECT_EQ(SystemDataOption::getBgmVolume(), 70) << "the setting stays applied";
    EXPECT_EQ(OptionRunLog::describe(OptionRunLog::first()),
              "options (page 2): bgm 60 \u2192 70; SYSTEM.DAT not written (status 5)");
    frames(3);
    EXPECT_EQ(top<Option>(0), mode) << "the master-select page leaves the mode to its owner";
}

} // namespace option_screen_test

namespace option_screen_test {

TEST_F(OptionScreenTest, VolumesFromADamagedSystemFileReachThePlayersClamped) {
    // No page is opened here: the setters alone reach the players. The limit is applied on the way
    // to the player, so 300 plays as 1.0 and -20 as 0.0 while the block keeps the raw numbers.
    for (const auto& [stored, applied] : {std::pair{300, 1.0f}, std::pair{-20, 0.0f}, std::pair{55, 0.55f}}) {
        SystemDataOption::setBgmVolume(stored);
        EXPECT_FLOAT_EQ(musicOptionVolume(), applied) << stored;
        EXPECT_EQ(SystemDataOption::getBgmVolume(), stored) << "the stored value is kept as it is";
    }
    SystemDataOption::setVoiceVolume(250);
    // The voice setting is read on the 0 to 100 scale, while the effect player's master volume
    // below is a share of one.
    EXPECT_EQ(SoundUtil::getVoiceVolumeSetting(), 100);
    SystemDataOption::setSeVolume(-5);
    EXPECT_FLOAT_EQ(SoundUtil::getSePlayer()->getMasterSeVolume(), 0.0f);
}

} // namespace option_screen_test
