// The save-point menu and the file screen, driven frame by frame with scripted keys against the
// save-data manager over real files (with injected faults): saving a new slot, a save that fails
// and keeps the old file, loading, a rejected file, no save data, the clear-data save, returning
// to the title, and the system save queued by an event.
#include <filesystem>
#include <string>

#include "../MenuFilesSupport.h"
#include "EventFileWriter.h"
#include "SaveTestSupport.h"
#include "../SmallModeTestSupport.h"
#include "TempFolder.h"
#include "ambrix/core/Framework.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/file/PathAlias.h"
#include "core/dialog/MenuChoices.h"
#include "core/savescreen/GameModeSaveLoad.h"
#include "core/savescreen/GameModeSaveLoadMenuSelect.h"
#include "core/savescreen/SaveLoadSelectListLayout.h"
#include "core/savescreen/SaveLoadSelectWinLayout.h"
#include "core/savescreen/SaveScreenParts.h"
#include "core/picture/IpuManager.h"
#include "core/savescreen/SaveMessageBalloon.h"
#include "core/gamemode/FieldTransition.h"
#include "core/savescreen/SaveSlotEntry.h"
#include "core/savescreen/StdSaveLoad.h"
#include "core/rules/SystemDataQueries.h"
#include "core/dialog/SystemMessage.h"
#include "core/title/TitleServices.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/files/DataFileSystem.h"
#include "data/text/TextDataXml.h"
#include "data/text/TextTable.h"
#include "LayoutFromDescription.h"
#include "event/BalloonSelectData.h"
#include "event/BucFrameGp.h"
#include "event/SystemSaveQueue.h"
#include "files/FileFaultInjector.h"
#include "save/saveload/SaveDataManager.h"
#include "save/saveload/SaveFiles.h"
#include "save/saveload/SaveRequestFlags.h"
#include "save/sections/UserDataInfo.h"
#include "ui/overlays/NowLoadingIcon.h"
#include "ui/widgets/SharedScreenQueries.h"
#include "ui/widgets/SimpleMenuCtrl.h"

using namespace modetest;
namespace fs = std::filesystem;

namespace {

constexpr float kSaveScreenDt = 1.0f / 60.0f;

bool g_clearFlag = false;
int32_t g_eventFlag1 = 0;
std::vector<std::string> g_services;

class SaveScreensTest : public SmallModeTest {
protected:
    // The headings' texts, "Save" and "Load", in the text table the screens read.
    bool loadHeadingTexts() {
        m_menuFiles.write("Saves_EN/Text/strCombineAll.xml",
                          "<root><t String_No='4456453' Text='Save'/><t String_No='4456454' Text='Load'/></root>");
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        const bool texts = TextDataXml::getInstance()->loadAll();
        uninstallDataFileSystemAccess();
        return texts;
    }
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        ASSERT_TRUE(ambrix::createPathAliasTable());
        m_user = m_temp.path() / "Documents" / "MarlQuint" / "NERITH";
        std::string drive = "Z:" + m_user.string();
        for (char& c : drive)
            if (c == '/')
                c = '\\';
        ambrix::reregisterPathAlias(drive.c_str(), ambrix::kAliasSaveData);
        m_menuFiles.install();
        g_clearFlag = false;
        g_eventFlag1 = 0;
        g_services.clear();
        SystemDataQueries queries;
        queries.getFlagRecord0 = [] { return g_clearFlag; };
        queries.setFlagRecord0 = [](uint8_t value) { g_clearFlag = value != 0; };
        queries.getEventFlagValue = [](int32_t index) { return index == 1 ? g_eventFlag1 : 0; };
        setSystemDataQueries(queries);
        TitleServices title;
        title.resetGameSections = [](bool playTime) { g_services.push_back(playTime ? "reset with play time" : "reset"); };
        title.joinSquad = [](int32_t slot) { g_services.push_back("join " + std::to_string(slot)); };
        title.startLoadedGame = [](SaveDataManager&) { g_services.push_back("start"); };
        setTitleServices(title);
        // The real "Info" section among the probes: the list reads its save time and texts.
        registerSaveSection(kSaveListGame, "Info",
                            [] { return std::unique_ptr<UserDataBase>(std::make_unique<UserDataInfo>()); });
        SystemMessage::getInstance()->setEntries(std::vector<SystemMessage::Entry>(10));
    }
    void TearDown() override {
        platform::setFileFaultHook(nullptr);
        uiqueries::setChoiceTextQuery(nullptr);
        BalloonSelectData::release();
        setTitleServices({});
        setSystemDataQueries({});
        setSystemSaveQueued(false);
        destroyGameObject(manager);
        manager = nullptr;
        SystemMessage::releaseInstance();
        TextDataXml::releaseInstance();
        ambrix::destroyPathAliasTable();
        manager = createGameObject<GameModeManager>(); // the fixture destroys one
        SmallModeTest::TearDown();
    }

    // ---- files ----
    fs::path slotFile(int slot) const {
        char name[32];
        std::snprintf(name, sizeof name, "GAMEDATA%02d.pcsave", slot);
        return m_user / "SAVEDATA" / name;
    }
    // Writes a game file whose "Info" save time is saveTime (3 March 2016 at 14:07:09 local time)
    // and whose first section holds mark.
    void putSave(int slot, int32_t saveTime, int32_t mark) {
        UserDataInfo::clear();
        UserDataInfo::stampSaveTime(SaveLocalTime{2016, 3, 4, 5, 14, 7, 9, 0}, saveTime);
        savetest::probeStates()["StagedInstall"].value = mark;
        // Serialised directly: a prepared save would describe the running game instead of the
        // stamp given here.
        SaveDataManager saver;
        ASSERT_EQ(saver.serializeGame(), kArchiveDone);
        saver.gameBuffer().resize(kGameArchiveBytes, 0);
        ASSERT_TRUE(writeGameFile(slot, saver.gameBuffer()));
    }
    std::string fileBytes(int slot) const { return nerith_test::readWholeFile(slotFile(slot).string()); }

    // ---- frames ----
    void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += kSaveScreenDt)
            frame(kSaveScreenDt);
    }
    void press(const char* key) {
        holdKeys({key});
        frame(kSaveScreenDt);
        holdKeys({});
        frame(kSaveScreenDt);
    }
    // Opens the field and the save-point menu over it with a mode value.
    GameModeSaveLoad* openMenu(int32_t modeValue = 0) {
        manager->requestPush(0, data(GAME_MODE_TYPE_FIELDMAP, spec("field")));
        frame(kSaveScreenDt);
        m_field = manager->getTopMode(0);
        GAMEMODE_CREATE_DATA request;
        request.setSaveLoad(int64_t(reinterpret_cast<intptr_t>(m_field)));
        request.m_params[0] = modeValue;
        manager->requestPush(0, request);
        frame(kSaveScreenDt);
        return top<GameModeSaveLoad>(0);
    }
    StdSaveLoad* screen() { return top<StdSaveLoad>(0); }
    // Waits (pressing nothing) until the file screen is up.
    StdSaveLoad* waitForScreen() {
        for (int i = 0; i < 200 && screen() == nullptr; ++i)
            frame(kSaveScreenDt);
        return screen();
    }
    bool menuOpen() { return manager->findModeAnyLayer(GAME_MODE_TYPE_SAVELOAD, 0) != nullptr; }
    // Answers the open yes/no question: UP to the first row, then decide.
    void answerYes() {
        press("UP_ARROW");
        press("ENTER");
    }

    nerith_test::TempFolder m_temp;
    MenuFiles m_menuFiles;
    fs::path m_user;
    savetest::ProbeSections m_probes;
    IGameMode* m_field = nullptr;
};

TEST_F(SaveScreensTest, MenuHasOneRowPerActionWithReturnToTitleLast) {
    struct Case {
        bool clear;
        std::vector<int32_t> actions;
    };
    const Case cases[] = {
        {false, {1, 2, 9}},
        {true, {1, 2, 5, 9}},
    };
    for (const Case& c : cases) {
        g_clearFlag = c.clear;
        GameModeSaveLoad* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getActions(), c.actions);
        ASSERT_NE(menu->getMenu(), nullptr);
        EXPECT_EQ(menu->getMenu()->getEntryCount(), c.actions.size());
        press("ESC"); // cancel closes the menu at once
        EXPECT_FALSE(menuOpen());
        manager->requestClear(0);
        frame(kSaveScreenDt);
    }
    // A finished story sets the clear flag when the menu opens.
    g_clearFlag = false;
    g_eventFlag1 = 1;
    EXPECT_EQ(openMenu()->getActions(), (std::vector<int32_t>{1, 2, 5, 9}));
    EXPECT_TRUE(g_clearFlag);
}

TEST_F(SaveScreensTest, SaveToTheFirstFreeSlotUnderTheBlackPicture) {
    putSave(0, 100, 1);
    putSave(1, 300, 1);
    putSave(3, 200, 1);
    GameModeSaveLoad* menu = openMenu();
    press("ENTER"); // row 0: save
    EXPECT_TRUE(menu->isOpenerPaused());
    EXPECT_EQ(menu->getPictures()->getNewestId(), IPU_BLACK_BG);
    run(1.0f);
    EXPECT_EQ(screen(), nullptr) << "the screen is requested only after 1.5 s";
    StdSaveLoad* files = waitForScreen();
    ASSERT_NE(files, nullptr);
    EXPECT_FALSE(files->isLoadMode());
    // The new slot first, then the files newest first.
    EXPECT_EQ(files->getSlots(), (std::vector<int32_t>{2, 1, 3, 0}));
    EXPECT_EQ(files->getCaptions()[0], "[NEW] GAMEDATA");
    SaveSlotInfo shown;
    shown.year = 2016;
    shown.month = 3;
    shown.day = 5;
    shown.hour = 14;
    shown.minute = 7;
    shown.second = 9;
    EXPECT_EQ(files->getCaptions()[1], formatSlotCaption(1, shown, ambrix::getLanguage()));
    press("ENTER");
    ASSERT_TRUE(files->isConfirmOpen());
    EXPECT_EQ(files->getConfirmMenu()->getCursor(), 1) << "the second choice is preselected";
    answerYes();
    EXPECT_TRUE(fs::exists(slotFile(2)));
    run(0.2f);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_FALSE(menuOpen()) << "a written save closes the menu";
    EXPECT_NE(manager->findModeAnyLayer(GAME_MODE_TYPE_FIELDMAP, 0), nullptr);
}

// On a device whose frames take half a second the game's step is cut far below the frame's time;
// the black cover counts the time the player waited, so the file screen is up once its fade and
// its 1.5 s have passed in real time (a few frames), not after 30 and more frames of black.
TEST_F(SaveScreensTest, TheCoverWaitsTheRealTimeOfSlowFrames) {
    ambrix::AXFramework framework;
    constexpr float kSlowFrame = 0.5f;
    framework.setRawFrameDelta(kSlowFrame);
    GameModeSaveLoad* menu = openMenu();
    press("ENTER"); // row 0: save
    ASSERT_TRUE(menu->isOpenerPaused());
    int frames = 2; // the press took two
    while (screen() == nullptr && frames < 40) {
        frame(kSaveScreenDt);
        ++frames;
    }
    ASSERT_NE(screen(), nullptr);
    EXPECT_LE(float(frames) * kSlowFrame, GameModeSaveLoad::kRequestDelaySeconds + 2.0f * kSlowFrame)
        << frames << " frames of cover";
}

TEST_F(SaveScreensTest, CancelledConfirmationKeepsTheListAndItsCursor) {
    putSave(0, 100, 1);
    putSave(1, 200, 1);
    openMenu();
    press("DOWN_ARROW");
    press("ENTER"); // load
    StdSaveLoad* files = waitForScreen();
    ASSERT_NE(files, nullptr);
    press("DOWN_ARROW");
    EXPECT_EQ(files->getDetailRow(), 1) << "the detail follows the cursor";
    press("ENTER");
    ASSERT_TRUE(files->isConfirmOpen());
    press("ESC");
    EXPECT_FALSE(files->isConfirmOpen());
    EXPECT_EQ(files->getList()->getCursor(), 1);
    press("UP_ARROW");
    EXPECT_EQ(files->getList()->getCursor(), 0) << "the list takes input again";
    press("ESC"); // backing out of the list abandons the load and closes the menu
    run(0.1f);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_FALSE(menuOpen());
}

// The detail stands at the lower left (52, 340 of a 960 x 540 screen) for every row the cursor
// shows, and the question at its height from the top (200), centred across: apart, so neither
// shows through the other.
TEST_F(SaveScreensTest, TheDetailAndTheQuestionStandAtTheirPlaces) {
    putSave(0, 100, 1);
    openMenu();
    press("ENTER");
    StdSaveLoad* files = waitForScreen();
    ASSERT_NE(files, nullptr);
    const float width = float(ambrix::getScreenWidth()), height = float(ambrix::getScreenHeight());
    const Vector3 detailPlace(52.0f * width / 960.0f, 340.0f * height / 540.0f, 0.0f);
    for (const char* key : {"", "DOWN_ARROW"}) {
        SCOPED_TRACE(key);
        if (*key != '\0')
            press(key);
        const BalloonFrame* detail = files->getDetailMessage()->balloon().getFrame();
        ASSERT_NE(detail, nullptr);
        EXPECT_FLOAT_EQ(detail->getPosition().getX(), detailPlace.getX());
        EXPECT_FLOAT_EQ(detail->getPosition().getY(), detailPlace.getY());
    }
    press("ENTER");
    ASSERT_TRUE(files->isConfirmOpen());
    const BalloonFrame* question = files->getConfirmMessage()->balloon().getFrame();
    ASSERT_NE(question, nullptr);
    EXPECT_FLOAT_EQ(question->getPosition().getY(), 200.0f * height / 540.0f);
    EXPECT_NEAR(question->getPosition().getX() + question->getSize().getX() / 2.0f, width / 2.0f, 1.0f);
}

// The screen opens on a black picture: a heading centred across at its top says whether the file
// chosen is written or read, from the first frame the screen draws.
TEST_F(SaveScreensTest, TheHeadingSaysSaveOrLoadAtTheTopOfTheScreen) {
    ASSERT_TRUE(loadHeadingTexts());
    putSave(0, 100, 1);
    const float width = float(ambrix::getScreenWidth()), height = float(ambrix::getScreenHeight());
    for (const bool load : {false, true}) {
        SCOPED_TRACE(load ? "load" : "save");
        openMenu();
        if (load)
            press("DOWN_ARROW");
        press("ENTER");
        StdSaveLoad* files = waitForScreen();
        ASSERT_NE(files, nullptr);
        ASSERT_NE(files->getHeading(), nullptr);
        EXPECT_EQ(shownText(files->getHeading()->balloon()), load ? "Load" : "Save");
        press("DOWN_ARROW");
        const BalloonFrame* heading = files->getHeading()->balloon().getFrame();
        ASSERT_NE(heading, nullptr);
        EXPECT_FLOAT_EQ(heading->getPosition().getY(), 12.0f * height / 540.0f);
        EXPECT_NEAR(heading->getPosition().getX() + heading->getSize().getX() / 2.0f, width / 2.0f, 1.0f);
        EXPECT_LT(heading->getPosition().getY() + heading->getSize().getY(), 200.0f * height / 540.0f)
            << "clear of the question's place";
        press("ESC");
        run(3.0f);
        ASSERT_EQ(screen(), nullptr);
        while (menuOpen()) {
            press("ESC");
            run(1.0f);
        }
    }
}

// An event that asks to save (the ending's clear save) opens the file screen while its
// conversation's portrait window is still up, and a balloon does not place its frame then: the
// heading and the question are still centred across, not left where a new frame starts.
TEST_F(SaveScreensTest, TheHeadingAndTheQuestionStayCentredWhileAConversationsPortraitWindowIsUp) {
    layoutfile::LayoutDescription window;
    window.panes = {{"Root_cmn_dialog_c", 0, false},
                    {BucFrameGp::kBasePaneName, 3, false},
                    {BucFrameGp::kNamePaneName, 2, false},
                    {BucFrameGp::kMessagePaneName, 2, false}};
    ASSERT_TRUE(layoutfile::cacheLayoutDescription(BucFrameGp::kLayoutName, window));
    BucFrameGp portraits;
    portraits.setRootVisible(true);
    ASSERT_TRUE(portraits.isShown());
    ASSERT_TRUE(loadHeadingTexts());

    putSave(0, 100, 1);
    openMenu();
    press("ENTER");
    StdSaveLoad* files = waitForScreen();
    ASSERT_NE(files, nullptr);
    press("DOWN_ARROW");
    press("UP_ARROW");
    const float width = float(ambrix::getScreenWidth());
    const BalloonFrame* heading = files->getHeading()->balloon().getFrame();
    ASSERT_NE(heading, nullptr);
    EXPECT_NEAR(heading->getPosition().getX() + heading->getSize().getX() / 2.0f, width / 2.0f, 1.0f);
    press("ENTER");
    ASSERT_TRUE(files->isConfirmOpen());
    const BalloonFrame* question = files->getConfirmMessage()->balloon().getFrame();
    ASSERT_NE(question, nullptr);
    EXPECT_NEAR(question->getPosition().getX() + question->getSize().getX() / 2.0f, width / 2.0f, 1.0f);
}

TEST_F(SaveScreensTest, FailedSaveIsReportedAndTheOldSaveStaysListed) {
    putSave(4, 500, 44);
    const std::string old = fileBytes(4);
    openMenu();
    press("ENTER");
    StdSaveLoad* files = waitForScreen();
    ASSERT_NE(files, nullptr);
    press("DOWN_ARROW"); // the existing file in slot 4
    press("ENTER");
    platform::FileFaultInjector injector;
    injector.setPathFilter("GAMEDATA04");
    injector.failWritesFrom(1, platform::kErrorDiskFull);
    platform::setFileFaultHook(&injector);
    answerYes();
    platform::setFileFaultHook(nullptr);
    // The screen stays, says so, and still lists slot 4 with its old contents on disk.
    ASSERT_EQ(screen(), files);
    EXPECT_EQ(files->getConfirmKind(), StdSaveLoad::CONFIRM_SAVE_FAILED);
    EXPECT_EQ(shownText(files->getConfirmMessage()->balloon()), StdSaveLoad::kSaveFailedText);
    EXPECT_EQ(files->getConfirmMenu()->getEntryCount(), 0u) << "the report asks nothing: no yes/no rows under it";
    EXPECT_EQ(files->getSlots(), (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(fileBytes(4), old);
    EXPECT_TRUE(menuOpen());
    run(0.1f);      // the report settles: a press counts once the line waits for it
    press("ENTER"); // closes the message
    run(0.3f);
    EXPECT_FALSE(files->isConfirmOpen());
    press("ESC"); // backs out of the list
    run(0.2f);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_FALSE(menuOpen()) << "an abandoned save closes the menu";
    EXPECT_EQ(fileBytes(4), old);
}

TEST_F(SaveScreensTest, AfterAFailedSaveAnotherSlotCanStillBeSaved) {
    putSave(4, 500, 44);
    openMenu();
    press("ENTER");
    StdSaveLoad* files = waitForScreen();
    ASSERT_NE(files, nullptr);
    press("DOWN_ARROW");
    press("ENTER");
    platform::FileFaultInjector injector;
    injector.setPathFilter("GAMEDATA04");
    injector.failWritesFrom(1, platform::kErrorDiskFull);
    platform::setFileFaultHook(&injector);
    answerYes();
    platform::setFileFaultHook(nullptr);
    ASSERT_EQ(files->getConfirmKind(), StdSaveLoad::CONFIRM_SAVE_FAILED);
    run(0.1f);
    press("ENTER");
    run(0.3f);
    ASSERT_FALSE(files->isConfirmOpen());
    // The new slot above it takes the save, asked with the yes/no question again.
    press("UP_ARROW");
    press("ENTER");
    ASSERT_EQ(files->getConfirmKind(), StdSaveLoad::CONFIRM_SAVE);
    EXPECT_EQ(files->getConfirmMenu()->getEntryCount(), 2u);
    answerYes();
    run(0.2f);
    EXPECT_TRUE(fs::exists(slotFile(0)));
    EXPECT_EQ(screen(), nullptr);
    EXPECT_FALSE(menuOpen()) << "a written save closes the menu";
}

// Another game on the same Documents folder saves after this screen listed the files: into the
// free slot the new entry stood for, or over the file the player chose. The save is not written
// over that game's file; the screen says so, lists the files anew and the player chooses again.
TEST_F(SaveScreensTest, ASlotAnotherGameWroteAfterTheListingIsNotSavedOver) {
    putSave(4, 500, 44);
    for (const bool newSlot : {true, false}) {
        SCOPED_TRACE(newSlot ? "the free slot" : "an existing file");
        openMenu();
        press("ENTER");
        StdSaveLoad* files = waitForScreen();
        ASSERT_NE(files, nullptr);
        if (!newSlot)
            press("DOWN_ARROW");
        // Slot 0 both times: first the free slot, then the newest file, the first round's other game's.
        const int slot = files->getSlots()[size_t(files->getList()->getCursor())];
        ASSERT_EQ(slot, 0);
        press("ENTER");
        ASSERT_EQ(files->getConfirmKind(), StdSaveLoad::CONFIRM_SAVE);
        // Meanwhile the other game saves there (same size, a moment later).
        putSave(slot, 900, 99);
        const std::string theirs = fileBytes(slot);
        testing::internal::CaptureStderr();
        answerYes();
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(screen(), files) << "the screen stays: " << said;
        EXPECT_EQ(files->getConfirmKind(), StdSaveLoad::CONFIRM_SLOT_CHANGED);
        EXPECT_EQ(shownText(files->getConfirmMessage()->balloon()), StdSaveLoad::kSlotChangedText);
        EXPECT_EQ(fileBytes(slot), theirs) << "their file is kept";
        EXPECT_NE(said.find(std::string("GAMEDATA0") + char('0' + slot) + ".pcsave was made or written by another game"),
                  std::string::npos)
            << said;
        // Listed anew: their file among the others, the new entry on the next free slot.
        EXPECT_EQ(files->getSlots().front(), 1);
        run(0.1f);
        press("ENTER"); // closes the message
        run(0.3f);
        ASSERT_FALSE(files->isConfirmOpen());
        press("ESC");
        run(0.2f);
        ASSERT_EQ(screen(), nullptr);
    }
    // With nothing changed since the listing the save goes through as always.
    openMenu();
    press("ENTER");
    StdSaveLoad* files = waitForScreen();
    ASSERT_NE(files, nullptr);
    press("ENTER");
    answerYes();
    run(0.2f);
    EXPECT_TRUE(fs::exists(slotFile(1)));
    EXPECT_EQ(screen(), nullptr);
}

TEST_F(SaveScreensTest, LoadRestoresTheChosenFileAndStartsTheGame) {
    putSave(0, 100, 70);
    putSave(5, 900, 75);
    savetest::probeStates()["StagedInstall"].value = 0;
    FieldTransition::setChangeRequest(2, 7, 1);
    GameModeSaveLoad* menu = openMenu();
    press("DOWN_ARROW");
    press("ENTER"); // load
    StdSaveLoad* files = waitForScreen();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->getSlots(), (std::vector<int32_t>{5, 0}));
    press("ENTER");
    answerYes();
    run(0.2f);
    EXPECT_EQ(savetest::probeStates()["StagedInstall"].value, 75);
    EXPECT_EQ(NowLoadingIcon::getMode(), 1) << "a finished load shows the loading icon's second mode";
    NowLoadingIcon::setMode(0);
    EXPECT_EQ(g_services, (std::vector<std::string>{"start"}));
    int32_t kind = 0, value = 1, flag = 1;
    FieldTransition::getChangeRequest(kind, value, flag);
    EXPECT_EQ(std::vector<int32_t>({kind, value, flag}), std::vector<int32_t>({-1, 0, 0}));
    EXPECT_EQ(menu->getOpener(), nullptr);
    EXPECT_EQ(menu->getPictures()->getNewestId(), -1) << "the black picture is removed at once";
}

TEST_F(SaveScreensTest, LoadWithNoGameBufferIsAbandonedRatherThanReportedAsRead) {
    // A screen requested without a game buffer has nothing to read the file into: the load must
    // end as abandoned, never as a game file waiting to be restored.
    putSave(2, 100, 1);
    GAMEMODE_CREATE_DATA request(GAME_MODE_TYPE_STDSAVELOAD);
    request.m_stdSaveLoadFlag = true;
    manager->requestPush(0, request);
    StdSaveLoad* files = waitForScreen();
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(files->isLoadMode());
    press("ENTER");
    answerYes();
    run(0.1f);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(saveRequestFlags().gameFileRead, 0);
    SaveDataManager requester;
    EXPECT_EQ(requester.poll(), kSavePollLoadAbandoned);
}

TEST_F(SaveScreensTest, RejectedFileResetsTheGameAndReturnsToTheTitleAfterTheMessage) {
    fs::create_directories(m_user / "SAVEDATA");
    nerith_test::writeWholeFile(slotFile(7).string(), std::string(kGameArchiveBytes, '\x5A'));
    std::vector<SystemMessage::Entry> messages(10);
    for (size_t i = 0; i < messages.size(); ++i)
        messages[i].textId = 0x440100 + int32_t(i);
    SystemMessage::getInstance()->setEntries(messages);
    GameModeSaveLoad* menu = openMenu();
    press("DOWN_ARROW");
    press("ENTER");
    ASSERT_NE(waitForScreen(), nullptr);
    press("ENTER");
    answerYes();
    run(0.1f);
    EXPECT_TRUE(menu->isErrorShown());
    EXPECT_EQ(g_services, (std::vector<std::string>{"reset with play time", "join 0"}));
    ASSERT_EQ(menu->getMessage()->balloon().getMessages().size(), 1u);
    EXPECT_EQ(menu->getMessage()->balloon().getMessages()[0].textId, 0x440105) << "system message 5";
    press("ENTER");
    run(0.3f);
    EXPECT_NE(manager->findModeAnyLayer(GAME_MODE_TYPE_TITLE, 0), nullptr);
    EXPECT_FALSE(menuOpen());
}

TEST_F(SaveScreensTest, LoadWithoutSaveDataSaysSoAndClosesTheMenu) {
    openMenu();
    press("DOWN_ARROW");
    press("ENTER");
    StdSaveLoad* files = waitForScreen();
    ASSERT_NE(files, nullptr);
    run(0.1f);
    EXPECT_EQ(files->getConfirmKind(), StdSaveLoad::CONFIRM_NO_DATA);
    EXPECT_TRUE(menuOpen());
    holdKeys({"ENTER"});
    frame(kSaveScreenDt);
    holdKeys({});
    // The frame on which the message finishes still shows the screen; the load ends as cancelled
    // at the next one.
    bool finishedWhileShown = false;
    for (int i = 0; i < 100 && screen() != nullptr && !finishedWhileShown; ++i) {
        if (files->getConfirmMessage()->getState() == 3) {
            finishedWhileShown = true;
            EXPECT_EQ(saveRequestFlags().loadCancelled, 0);
        } else {
            frame(kSaveScreenDt);
        }
    }
    EXPECT_TRUE(finishedWhileShown);
    run(0.3f);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_FALSE(menuOpen());
}

TEST_F(SaveScreensTest, ClearDataSaveWritesTheSystemFileAndCloses) {
    // From the menu's third row, and from an event's mode value 2.
    for (int32_t modeValue : {0, 2}) {
        SCOPED_TRACE(modeValue);
        g_clearFlag = true;
        g_services.clear();
        fs::remove_all(m_user);
        GameModeSaveLoad* menu = openMenu(modeValue);
        ASSERT_NE(menu, nullptr);
        if (modeValue == 0) {
            press("DOWN_ARROW");
            press("DOWN_ARROW");
            press("ENTER");
        } else {
            frame(kSaveScreenDt);
        }
        run(2.0f);
        EXPECT_TRUE(fs::exists(m_user / "SAVEDATA" / "SYSTEM.DAT"));
        EXPECT_FALSE(menuOpen());
        manager->requestClear(0);
        frame(kSaveScreenDt);
    }
}

TEST_F(SaveScreensTest, ReturnToTitleAsksFirst) {
    // No closes the menu; yes fades the music and the screen out and pushes the title.
    GameModeSaveLoad* menu = openMenu();
    press("UP_ARROW"); // wraps to the last row
    press("ENTER");
    ASSERT_TRUE(menu->isToTitle());
    EXPECT_EQ(menu->getConfirm()->getCursor(), 1);
    press("ENTER");
    frame(kSaveScreenDt);
    EXPECT_FALSE(menuOpen());

    sound.startMusic(0);
    menu = openMenu();
    press("UP_ARROW");
    press("ENTER");
    answerYes();
    EXPECT_EQ(sound.stopFades(0), (std::vector<int32_t>{1000}));
    EXPECT_EQ(menu->getPictures()->getNewestId(), IPU_BLACK_BG);
    run(2.0f);
    EXPECT_NE(manager->findModeAnyLayer(GAME_MODE_TYPE_TITLE, 0), nullptr);
    EXPECT_EQ(manager->findModeAnyLayer(GAME_MODE_TYPE_FIELDMAP, 0), nullptr);
}

TEST_F(SaveScreensTest, TheQuestionsAnswerWithTheChoiceFilesYesNoGroup) {
    // The load and save confirmations and the return-to-title question take their rows from
    // choice group 0; without a choice file the text table's yes and no stand in.
    struct Case {
        bool withFile;
        std::vector<std::string> rows;
    };
    const std::string yes = TextTable::getText(kTextChoiceYes), no = TextTable::getText(kTextChoiceNo);
    for (const Case& c : {Case{true, {"Sure", "Never", "Later"}}, Case{false, {yes, no}}}) {
        SCOPED_TRACE(c.withFile ? "choice file" : "no choice file");
        if (c.withFile)
            BalloonSelectData::parse(eventfiles::writeBalloonSelectData({{"Sure", "Never", "Later"}, {"Other"}}));
        // The menus read the table as the game's load installs it.
        uiqueries::setChoiceTextQuery([](int32_t group, int32_t entry) -> const char* {
            return entry >= 0 && entry < BalloonSelectData::kChoiceCount
                       ? BalloonSelectData::getChoiceGroup(group)[size_t(entry)]
                       : nullptr;
        });
        putSave(0, 100, 1);
        openMenu();
        press("DOWN_ARROW");
        press("ENTER"); // load
        StdSaveLoad* files = waitForScreen();
        ASSERT_NE(files, nullptr);
        press("ENTER");
        ASSERT_TRUE(files->isConfirmOpen());
        EXPECT_EQ(files->getConfirmMenu()->getEntries(), c.rows);
        EXPECT_EQ(files->getConfirmMenu()->getCursor(), 1) << "the second answer is preselected";
        press("ESC");
        press("ESC"); // leaves the list and the menu
        run(0.1f);
        ASSERT_FALSE(menuOpen());

        GameModeSaveLoad* menu = openMenu();
        press("UP_ARROW"); // return to title
        press("ENTER");
        ASSERT_TRUE(menu->isToTitle());
        EXPECT_EQ(menu->getConfirm()->getEntries(), c.rows);
        press("ENTER"); // no
        frame(kSaveScreenDt);
        ASSERT_FALSE(menuOpen());
        uiqueries::setChoiceTextQuery(nullptr);
        BalloonSelectData::release();
    }
}

TEST_F(SaveScreensTest, ScreenOnTheTopLayerRemovesItselfFromThere) {
    // The clear-save path asks for the screen on the top layer.
    SaveDataManager saver(manager);
    NowLoadingIcon::setMode(NowLoadingIcon::kModeWithPicture);
    saver.saveGame(true);
    EXPECT_EQ(NowLoadingIcon::getMode(), NowLoadingIcon::kModeIconOnly);
    frame(kSaveScreenDt);
    auto* files = top<StdSaveLoad>(2);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(top<StdSaveLoad>(0), nullptr);
    press("ENTER");
    answerYes();
    frame(kSaveScreenDt);
    EXPECT_EQ(top<StdSaveLoad>(2), nullptr);
    EXPECT_TRUE(fs::exists(slotFile(0)));
    EXPECT_EQ(saver.poll(), kSavePollSaved);
    NowLoadingIcon::setMode(NowLoadingIcon::kModeWithPicture);
}

TEST_F(SaveScreensTest, SelectScreenSavesThroughTheseParts) {
    // The save/load select screen with the list, window and message of the save screens.
    addLayout(SaveLoadSelectListLayout::kFrameLayout, {}, {});
    addLayout(SaveLoadSelectListLayout::kRowLayout, {SaveLoadSelectListLayout::kRowTextPane},
              {{"Tag_saveload_SL_in", 0, 6, {}}, {"Tag_saveload_SL_out", 0, 6, {}}});
    addLayout(SaveLoadSelectWinLayout::kLayoutName, {}, {{"Tag_saveload_in", 0, 6, {}}, {"Tag_saveload_out", 0, 6, {}}});
    installSaveScreenParts();
    manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_SAVELOAD_MENU_SELECT));
    run(0.3f);
    ASSERT_NE(top<GameModeSaveLoadMenuSelect>(0), nullptr);
    press("ENTER"); // the first entry: save
    StdSaveLoad* files = waitForScreen();
    ASSERT_NE(files, nullptr);
    press("ENTER");
    answerYes();
    run(0.2f);
    EXPECT_TRUE(fs::exists(slotFile(0)));
    EXPECT_EQ(screen(), nullptr);
    setSaveLoadMenuFactory(SaveLoadMenuFactory());
}

TEST_F(SaveScreensTest, QueuedSystemSaveFollowsTheGameSaveBeforeClosing) {
    setSystemSaveQueued(true);
    const fs::path systemFile = m_user / "SAVEDATA" / "SYSTEM.DAT";
    openMenu(1); // an event's mode value 1 saves at once
    StdSaveLoad* files = waitForScreen();
    ASSERT_NE(files, nullptr);
    press("ENTER");
    holdKeys({"UP_ARROW"});
    frame(kSaveScreenDt);
    holdKeys({"ENTER"});
    frame(kSaveScreenDt);
    holdKeys({});
    // The game file first, the system file after it, and only then the menu closes.
    EXPECT_TRUE(fs::exists(slotFile(0)));
    EXPECT_FALSE(fs::exists(systemFile));
    EXPECT_TRUE(menuOpen());
    run(0.1f);
    EXPECT_FALSE(isSystemSaveQueued());
    EXPECT_TRUE(fs::exists(systemFile));
    EXPECT_FALSE(menuOpen());
}

} // namespace
