// The title mode: its mode machine from start to idle, the continue offer and the cursor by the
// save files in the user's folder, each decision's requests, the continue step's loader, and a
// title built while the application quits.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../platform/TempFolder.h"
#include "../SmallModeTestSupport.h"
#include "../TitleTestSupport.h"
#include "ambrix/file/PathAlias.h"
#include "core/event/EventManager.h"
#include "core/gamemode/FieldTransition.h"
#include "core/picture/IpuManager.h"
#include "core/rules/SystemDataQueries.h"
#include "core/title/Title.h"
#include "core/dialog/SystemMessage.h"
#include "core/title/TitleLoader.h"
#include "core/title/TitleMenuCtrl.h"
#include "core/title/TitleServices.h"
#include "data/text/TextDataXml.h"
#include "event/Contrast.h"
#include "save/saveload/GameSaveSections.h"
#include "save/saveload/SaveDataManager.h"
#include "save/saveload/SaveFiles.h"
#include "save/saveload/SaveRequestFlags.h"
#include "save/saveload/SaveScreenRequest.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataItem.h"
#include "vxgl/shader/ShaderStateManager.h"

using namespace modetest;
namespace fs = std::filesystem;

namespace {

// One frame's length in seconds. Every wait in these tests is counted in such steps, so the two
// update passes of a title's first frame move the shader clock on by 0.2.
constexpr float kTitleModeDt = 0.1f;

// What the title asked of the services it does not own, in order.
std::vector<std::string> g_calls;
// The answer the title gets for flag record 0; true adds entry 3 to the menu's list.
bool g_titleExtras = false;
// The value reported for event flag 1. With 2, a loaded game starts as
// FIELD_START_LOADED_CLEAR_DATA instead of FIELD_START_LOADED.
int32_t g_titleEventFlag1 = 0;
// The slot the stand-in save-file screen reads when a load is requested; -1: it abandons the load.
int g_loadSlot = -1;
int g_screenRequests = 0;
// Holds -99 until the option probe has run, so a probe that was not called can't pass for a page
// that was asked for.
int g_optionPage = -99;

// Replaces each service by a recorder that appends one line to g_calls. A bool argument shows as a
// suffix and a slot or mode as a number, so comparing the vector once checks the calls, their
// arguments and their order together.
void installServices() {
    TitleServices services;
    services.stopMusicList = [](bool fade) { g_calls.push_back(fade ? "stopMusicList fade" : "stopMusicList"); };
    services.setMusicListMode = [](int32_t mode, bool reset) {
        g_calls.push_back("setMusicListMode " + std::to_string(mode) + (reset ? " reset" : ""));
    };
    services.resetPlatformAchievements = [] { g_calls.push_back("resetPlatformAchievements"); };
    services.resetGameSections = [](bool playTime) {
        g_calls.push_back(playTime ? "resetGameSections playTime" : "resetGameSections");
    };
    services.startNewGame = [] { g_calls.push_back("startNewGame"); };
    services.joinSquad = [](int32_t slot) { g_calls.push_back("joinSquad " + std::to_string(slot)); };
    // The manager passed in is left out of the record; only the fact and the position of the call
    // are checked.
    services.startLoadedGame = [](SaveDataManager&) { g_calls.push_back("startLoadedGame"); };
    setTitleServices(services);
}

// The file screen as far as a load needs it: reads the chosen slot into the request's buffer.
bool standInSaveScreen(GameModeManager&, const SaveScreenRequest& request) {
    ++g_screenRequests;
    // An abandoned load returns true just as a finished one does; the caller learns of it through
    // loadCancelled.
    if (g_loadSlot < 0) {
        saveRequestFlags().loadCancelled = 1;
        return true;
    }
    SaveFileObject files;
    // The buffer belongs to whoever made the request. The slot has to be read straight into it,
    // because the loader goes on with that memory after this function returns.
    files.game = request.gameBuffer;
    // The result is not looked at: a refused file still returns true here, and the loader has to
    // find out by itself that nothing was loaded. Slot 4 in the loader test depends on this.
    loadGameSlot(files, g_loadSlot);
    return true;
}

IGameMode* createOptionProbe(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    g_optionPage = data.m_optionPage;
    return createRecordingMode(manager, data);
}

// Fixture that runs a real Title in the mode manager with recorded services, a scripted save
// screen and a save folder of its own. The helpers build on each other: startTitle creates the
// title, toEntries brings its menu to the list, decide picks an entry, and leaveDecided waits for
// what follows.
class TitleModeTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        registerCoreGameModes();
        // Comes after the core modes are registered, so that this creator is the one used for the
        // option mode.
        registerGameModeCreator(GAME_MODE_TYPE_OPTION, &createOptionProbe);
        addLayout(TitleMenuCtrl::kLayoutName, titleLayoutPanes(), titleLayoutTags());
        // The recorders are globals that outlive the fixture object, so each test has to put them
        // back to their starting values.
        g_calls.clear();
        g_titleExtras = false;
        g_titleEventFlag1 = 0;
        g_loadSlot = -1;
        g_screenRequests = 0;
        g_optionPage = -99;
        installServices();
        SystemDataQueries queries;
        queries.getFlagRecord0 = [] { return g_titleExtras; };
        // Only index 1 can be set by a test; any other event flag reads as 0.
        queries.getEventFlagValue = [](int32_t index) { return index == 1 ? g_titleEventFlag1 : 0; };
        setSystemDataQueries(queries);
        setSaveScreenRequester(&standInSaveScreen);
        saveRequestFlags() = SaveRequestFlags{};
        // A start kind left by an earlier test would make the title believe a game had run, and it
        // would ask for an extra resetGameSections.
        FieldTransition::setStartKind(FIELD_START_NONE);

        // The table has to exist before the save alias below can be pointed elsewhere.
        ASSERT_TRUE(ambrix::createPathAliasTable());
        // Builds a drive-style path from the temporary folder: /tmp/x/Documents becomes
        // Z:\tmp\x\Documents once the loop has turned the slashes. The alias names the parent of
        // SAVEDATA, so the folder part must stay in step with saveFolder().
        std::string drive = "Z:" + (m_temp.path() / "Documents" / "MarlQuint" / "NERITH").string();
        for (char& c : drive)
            if (c == '/')
                c = '\\';
        ambrix::reregisterPathAlias(drive.c_str(), ambrix::kAliasSaveData);
    }
    void TearDown() override {
        // The title and anything it pushed go before the services they call.
        manager->requestClear(0);
        // The clear is only queued by the request; this call carries it out, while the services
        // are still installed.
        manager->processRequests();
        SystemMessage::releaseInstance(); // the loader's message table
        ambrix::destroyPathAliasTable();
        setSaveScreenRequester(nullptr);
        setSystemDataQueries(SystemDataQueries());
        setTitleServices(TitleServices());
        saveRequestFlags() = SaveRequestFlags{};
        TextDataXml::releaseInstance();
        SmallModeTest::TearDown();
    }

    fs::path saveFolder() const { return m_temp.path() / "Documents" / "MarlQuint" / "NERITH" / "SAVEDATA"; }
    // A slot file of the right size; its content only matters to a load.
    void putSlot(int slot, const std::string& bytes = std::string(768000, '\0')) {
        // Needed again after a test has removed the whole folder; it does nothing when the folder
        // is already there.
        fs::create_directories(saveFolder());
        char name[32];
        // The slot number is padded to two digits: slot 3 gives GAMEDATA03.pcsave.
        std::snprintf(name, sizeof name, "GAMEDATA%02d.pcsave", slot);
        std::FILE* file = std::fopen((saveFolder() / name).string().c_str(), "wb");
        // A failed ASSERT leaves only this helper, not the test that called it. The same holds for
        // runMenuTo and decide.
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    // Queues a clear and a change and carries out both at once, but runs no frame, so the title
    // returned is still in its prepare mode. The manager owns it, and a second call drops the
    // earlier title, whose pointer must not be used any more. The result is null if the top mode
    // is not a Title, which is why tests check it.
    Title* startTitle() {
        manager->requestClear(0);
        manager->requestChange(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_TITLE));
        manager->processRequests();
        return dynamic_cast<Title*>(manager->getTopMode(0));
    }
    // Holds exactly the given keys for one frame. Without arguments all keys are up, which is what
    // makes the next press of the same key a new one.
    void step(std::initializer_list<const char*> keys = {}) {
        holdKeys(keys);
        frame(kTitleModeDt);
    }
    // Runs with nothing pressed until the menu reaches a step.
    void runMenuTo(Title& title, int32_t target) {
        // Gives up after 200 frames, 20 seconds of title time, so a menu that is stuck fails the
        // check below instead of hanging the test.
        for (int i = 0; i < 200 && title.getMenu()->getStep() != target; ++i)
            step();
        ASSERT_EQ(title.getMenu()->getStep(), target);
    }
    // From the title's start to its menu's entry list, passing the prompt with SPACE.
    void toEntries(Title& title) {
        runMenuTo(title, TitleMenuCtrl::STEP_PROMPT);
        for (int i = 0; i < 5; ++i)
            step();
        step({"SPACE"});
        runMenuTo(title, TitleMenuCtrl::STEP_SELECT);
        step();
    }
    // Moves the cursor onto item and decides it; frames run until the title leaves its idle mode.
    void decide(Title& title, int32_t item) {
        toEntries(title);
        const std::vector<int32_t>& entries = title.getMenu()->getEntries();
        int32_t row = 0;
        // Turns the item into its row, as the list varies with saves and extras. With entries {0,
        // 2, 4}, item 4 is row 2, two DOWN presses away from row 0.
        while (row < int32_t(entries.size()) && entries[size_t(row)] != item)
            ++row;
        // A missing item leaves row at the list's size; stopping here keeps the cursor loops from
        // walking beyond the last entry.
        ASSERT_LT(row, int32_t(entries.size())) << "entry " << item << " is not offered";
        // The cursor is read once and then counted, one row per press. The empty step after each
        // press releases the key. At most one of the two loops has anything to do.
        for (int32_t cursor = title.getMenu()->getCursor(); cursor < row; ++cursor) {
            step({"DOWN_ARROW"});
            step();
        }
        for (int32_t cursor = title.getMenu()->getCursor(); cursor > row; --cursor) {
            step({"UP_ARROW"});
            step();
        }
        step({"ENTER"});
        for (int i = 0; i < 40 && title.getMode() != Title::MODE_MENU_DECIDED; ++i)
            step();
        ASSERT_EQ(title.getMode(), Title::MODE_MENU_DECIDED);
    }
    // Runs frames while the decided mode waits for the menu's fade to black.
    void leaveDecided(Title& title) {
        // Does not check that the mode was left, so the caller has to test the mode it expects
        // next.
        for (int i = 0; i < 20 && title.getMode() == Title::MODE_MENU_DECIDED; ++i)
            step();
    }
    bool titleMusicPlays() const { return SoundUtil::isBgmPlaying(0) && SoundUtil::getCurrentBgm(0) == Title::kTitleBgm; }

    // Created anew with the fixture for each test and destroyed after TearDown, so it outlives the
    // alias that points into it.
    nerith_test::TempFolder m_temp;
};

} // namespace

TEST_F(TitleModeTest, StartingDropsAWaitingArchiveAndReachesIdleWithTheTitleMusicInOneFrame) {
    saveRequestFlags().gameFileRead = 1; // left by an earlier screen
    // The shader clock is shared and keeps running between tests, so only its difference can be
    // checked.
    const float clockBefore = getShaderStateManager(nullptr)->getTime();
    Title* title = startTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(getTitle(), title);
    EXPECT_EQ(host.clearColor, 0u);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"stopMusicList fade"}));
    EXPECT_EQ(title->getMode(), Title::MODE_PREPARE);
    EXPECT_NE(title->getSaveDataManager(), nullptr);

    frame(kTitleModeDt);
    EXPECT_EQ(title->getMode(), Title::MODE_IDLE) << "every mode change asks for another pass";
    // Two update passes ran (prepare, then idle), each advancing the shader clock by the step.
    EXPECT_NEAR(getShaderStateManager(nullptr)->getTime() - clockBefore, 2 * kTitleModeDt, 1e-5);
    // The title needs its save data manager only while it prepares, and gives it up on the way to
    // idle.
    EXPECT_EQ(title->getSaveDataManager(), nullptr);
    EXPECT_EQ(saveRequestFlags().gameFileRead, 0) << "the waiting archive was dropped";
    // The prepare mode raises this flag when it is entered, and it has to be down again by the
    // time the title is idle.
    EXPECT_EQ(saveRequestFlags().loadCancelled, 0);
    EXPECT_TRUE(titleMusicPlays());
    EXPECT_EQ(title->getMenu()->getStep(), TitleMenuCtrl::STEP_TITLE_IN);
    EXPECT_EQ(title->getContrast()->getOwnerType(), Title::kContrastOwnerType);
}

TEST_F(TitleModeTest, TheCursorStartsOnContinueWhenASaveExistsAndOnNewGameOtherwise) {
    // A save adds entry 1 and the extras add entry 3, each without regard to the other. Slot 57
    // shows that a save in a high slot counts as well as slot 0.
    struct Case {
        std::vector<int> slots;
        bool extras;
        std::vector<int32_t> entries;
        int32_t cursorItem;
    } cases[] = {
        {{}, false, {0, 2, 4}, TitleMenuCtrl::ITEM_NEW_GAME},
        {{}, true, {0, 2, 3, 4}, TitleMenuCtrl::ITEM_NEW_GAME},
        {{0}, false, {0, 1, 2, 4}, TitleMenuCtrl::ITEM_LOAD_GAME},
        {{57}, true, {0, 1, 2, 3, 4}, TitleMenuCtrl::ITEM_LOAD_GAME},
    };
    for (const Case& c : cases) {
        // Slot files of the previous case would otherwise still offer the continue entry.
        fs::remove_all(saveFolder());
        for (int slot : c.slots)
            putSlot(slot);
        g_titleExtras = c.extras;
        Title* title = startTitle();
        ASSERT_NE(title, nullptr);
        toEntries(*title);
        EXPECT_EQ(title->hasSaveFile(), !c.slots.empty());
        EXPECT_EQ(title->getMenu()->getEntries(), c.entries);
        // Nothing has been decided yet, so this reads the item the cursor rests on.
        EXPECT_EQ(title->getMenu()->getDecidedItem(), c.cursorItem) << "slots " << c.slots.size();
        EXPECT_EQ(title->getMode(), Title::MODE_IDLE);
    }
}

TEST_F(TitleModeTest, NewGameResetsTheGameAndTheFieldMapReplacesTheTitle) {
    Title* title = startTitle();
    decide(*title, TitleMenuCtrl::ITEM_NEW_GAME);
    EXPECT_EQ(sound.stopFades(0), std::vector<int32_t>{1000}) << "the title music fades out over 1 s";
    // The title is destroyed during this loop, so from here on its pointer may be compared but not
    // followed.
    for (int i = 0; i < 20 && manager->getTopMode(0) == title; ++i)
        step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"stopMusicList fade", "setMusicListMode 0 reset",
                                                 "resetPlatformAchievements", "resetGameSections playTime",
                                                 "startNewGame"}));
    EXPECT_EQ(getTitle(), nullptr);
    ASSERT_NE(manager->getTopMode(0), nullptr);
    EXPECT_EQ(manager->getTopMode(0)->getType(), GAME_MODE_TYPE_FIELDMAP);
    // One group holding one mode means the field map took the title's place rather than being
    // pushed over it.
    EXPECT_EQ(manager->getGroupCount(0), 1);
    EXPECT_EQ(manager->getGroup(0, 0)->size(), 1u);
    EXPECT_EQ(FieldTransition::getStartKind(), FIELD_START_NEW_GAME);
    EXPECT_EQ(host.loadingShows, 1) << "the loading icon shows as the title goes";
}

// Back at the title after a game ran (a field started since the last title), the items, flags
// and executed events the game left are a new game's again, so a Continue shows only what its file
// holds; a title reached with no game in between leaves the state alone.
TEST_F(TitleModeTest, BackAtTheTitleAfterAGameTheGameStateIsANewGamesAgain) {
    // Copies the recording services and swaps in the real section reset alone, because the test
    // looks at the game state itself and not at the list of calls.
    TitleServices services = getTitleServices();
    services.resetGameSections = &resetGameSections;
    setTitleServices(services);
    // Moves three parts of the state away from their new-game values, so that a reset and a state
    // left alone give different readings.
    const auto playSomething = [] {
        UserDataItem::setCount(1, 3);
        UserDataEvent::setFlagValue(20, 7);
        UserDataEvent::setExecuted(2, true, 0);
    };
    for (const int32_t kind : {int32_t(FIELD_START_STARTED), int32_t(FIELD_START_NONE)}) {
        SCOPED_TRACE(kind);
        playSomething();
        // Has to be set before the title starts, since the title takes it as the sign that a game
        // has run.
        FieldTransition::setStartKind(kind);
        Title* title = startTitle();
        ASSERT_NE(title, nullptr);
        step();
        const bool reset = kind != FIELD_START_NONE;
        EXPECT_EQ(UserDataItem::getCount(1), reset ? 0 : 3);
        EXPECT_EQ(UserDataEvent::getFlagValue(20), reset ? 0 : 7);
        EXPECT_EQ(UserDataEvent::isExecuted(2), !reset);
        // The title sets the kind back to none, so coming to the title once more does not reset
        // again.
        EXPECT_EQ(FieldTransition::getStartKind(), FIELD_START_NONE);
    }
    // The last pass leaves the state as played, and this data is shared with later tests.
    resetGameSections(true);
}

TEST_F(TitleModeTest, OptionsAndExtrasArePushedAndTheMenuIsRebuiltBehindAFadeFromBlack) {
    struct Case {
        int32_t item;
        int32_t pushedType;
    } cases[] = {{TitleMenuCtrl::ITEM_CONFIG, GAME_MODE_TYPE_OPTION}, {TitleMenuCtrl::ITEM_EXTRA, GAME_MODE_TYPE_EXTRA}};
    // Without the extras, ITEM_EXTRA is not in the list and decide would fail.
    g_titleExtras = true;
    for (const Case& c : cases) {
        Title* title = startTitle();
        decide(*title, c.item);
        leaveDecided(*title);
        EXPECT_EQ(title->getMode(), Title::MODE_BACK_AT_TITLE);
        ASSERT_NE(manager->getTopMode(0), nullptr);
        EXPECT_EQ(manager->getTopMode(0)->getType(), c.pushedType);
        EXPECT_EQ(manager->getGroupCount(0), 2) << "pushed as a new group over the title";
        if (c.item == TitleMenuCtrl::ITEM_CONFIG) {
            EXPECT_EQ(g_optionPage, Title::kOptionPage);
        }
        // The title is below the pushed mode; its updates run through its own calls here.
        title->update(kTitleModeDt);
        EXPECT_FALSE(title->getMenu()->isDecided()) << "a new menu";
        EXPECT_EQ(title->getMenu()->getStep(), TitleMenuCtrl::STEP_TITLE_IN);
        EXPECT_EQ(title->getContrast()->getMode(), CONTRAST_MODE_BLACK_IN);
        // The update made above already counts towards the fade.
        int updates = 1;
        while (title->getMode() == Title::MODE_BACK_AT_TITLE && updates < 20) {
            title->update(kTitleModeDt);
            ++updates;
        }
        EXPECT_EQ(title->getMode(), Title::MODE_WAIT);
        // At 0.1 s an update, a fade of 0.3 s has to take at least three updates and may take
        // five; the small tolerance absorbs float rounding.
        EXPECT_GE(updates * kTitleModeDt, Title::kFadeSeconds - 1e-4f) << "the fade takes its full 0.3 s";
        EXPECT_LE(updates * kTitleModeDt, Title::kFadeSeconds + 2 * kTitleModeDt);
    }
}

TEST_F(TitleModeTest, EndGameOnlyRequestsTheQuitAndTheTitleStaysDecided) {
    Title* title = startTitle();
    decide(*title, TitleMenuCtrl::ITEM_END);
    for (int i = 0; i < 10; ++i)
        step();
    // The request may come again on later frames, so only a lower bound is checked.
    EXPECT_GE(host.quitRequests, 1);
    EXPECT_EQ(title->getMode(), Title::MODE_MENU_DECIDED);
    EXPECT_EQ(manager->getTopMode(0), title);
}

TEST_F(TitleModeTest, ContinueWithoutASaveScreenComesBackToTheTitle) {
    putSlot(0);
    Title* title = startTitle();
    decide(*title, TitleMenuCtrl::ITEM_LOAD_GAME);
    leaveDecided(*title);
    EXPECT_EQ(title->getMode(), Title::MODE_CONTINUE);
    int frames = 0;
    while (title->getLoader() == nullptr && frames < 20) {
        step();
        ++frames;
    }
    ASSERT_NE(title->getLoader(), nullptr);
    EXPECT_GE(frames * kTitleModeDt, Title::kLoaderDelaySeconds - 1e-4f);
    EXPECT_EQ(title->getLoader()->getPictures()->getNewestId(), IPU_BLACK_BG);
    // The frame count runs on from the loop before, so 40 limits both waits together.
    while (g_screenRequests == 0 && frames < 40) {
        step();
        ++frames;
    }
    EXPECT_EQ(g_screenRequests, 1);
    for (int i = 0; i < 10 && title->getMode() != Title::MODE_WAIT; ++i)
        step();
    EXPECT_EQ(title->getLoader(), nullptr);
    EXPECT_EQ(title->getMode(), Title::MODE_WAIT);
    EXPECT_EQ(g_screenRequests, 1) << "the load is requested once";
    EXPECT_TRUE(title->getMenu()->getEntries().empty()) << "a new menu starts from its beginning";
    EXPECT_EQ(manager->getTopMode(0), title);
}

TEST_F(TitleModeTest, TheLoaderStartsALoadedGameOrResetsTheGameForARejectedSave) {
    {
        // The block ends the writer's life before a loader works with a manager of its own.
        SaveDataManager writer;
        ASSERT_EQ(writer.prepareGameSave(false), kArchiveDone);
        ASSERT_TRUE(writeGameFile(3, writer.gameBuffer()));
    }
    // The size is right, so the file is refused for its content: four bytes of 0x5A read as a
    // version stamp give 1515870810, the number in the expected message.
    putSlot(4, std::string(768000, '\x5A'));
    // System message 5 (the rejected save) is told apart from its neighbours by its text.
    std::vector<SystemMessage::Entry> messages(7);
    // Entry 5 gets text 0x440105, the value the balloon is checked for further down.
    for (size_t i = 0; i < messages.size(); ++i)
        messages[i].textId = 0x440100 + int32_t(i);
    SystemMessage::getInstance()->setEntries(messages);
    struct Case {
        int slot;
        int32_t eventFlag1;
        std::vector<std::string> calls;
        int32_t startKind;
        bool playerCloses = false; // the rejected save's message: closed by the player at once, or after a wait
    } cases[] = {
        {3, 0, {"startLoadedGame"}, FIELD_START_LOADED},
        {3, 2, {"startLoadedGame"}, FIELD_START_LOADED_CLEAR_DATA},
        {4, 0, {"resetGameSections playTime", "joinSquad 0"}, FIELD_START_NONE, true},
        {4, 0, {"resetGameSections playTime", "joinSquad 0"}, FIELD_START_NONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + (c.playerCloses ? ", closed by the player" : ""));
        g_calls.clear();
        g_loadSlot = c.slot;
        g_titleEventFlag1 = c.eventFlag1;
        FieldTransition::setStartKind(FIELD_START_NONE);
        // The loader runs without a title here, so g_calls holds nothing but what the loader
        // itself asked for.
        TitleLoader loader(manager, false);
        // Exactly 0.5 s is not yet enough; the 0.01 s added by the next update brings the request.
        EXPECT_FALSE(loader.update(0.5f)) << "nothing is requested during the first 0.5 s";
        EXPECT_EQ(g_screenRequests, 0);
        // Has to start before the update that reads the slot, because the refusal is printed
        // during it.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(loader.update(0.01f));
        EXPECT_EQ(g_screenRequests, 1);
        bool done = false;
        for (int i = 0; i < 3 && !done; ++i)
            done = loader.update(kTitleModeDt);
        // Also ends the capture, which must happen before the next case starts another one.
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.slot == 4) {
            // 0x5A5A5A5A where the version stamp belongs.
            EXPECT_NE(said.find("nerith: the save file GAMEDATA04.pcsave was refused (it is not a save of this game: "
                                "version stamp 1515870810); nothing was loaded\n"),
                      std::string::npos)
                << said;
            // The rejected save is reported in the balloon until the player closes it.
            EXPECT_FALSE(done);
            EXPECT_EQ(loader.getState(), TitleLoader::STATE_ERROR);
            // The range check relies on the balloon's states being numbered in the order they are
            // passed through.
            const int32_t shown = loader.getBalloon()->getState();
            EXPECT_TRUE(shown >= Balloon::STATE_OPENING && shown <= Balloon::STATE_WAITING_CLOSE)
                << "shown and not closed: state " << shown;
            // Guards the access to the first message on the next line.
            ASSERT_EQ(loader.getBalloon()->getMessages().size(), 1u);
            EXPECT_EQ(loader.getBalloon()->getMessages()[0].textId, 0x440105);
            if (!c.playerCloses) {
                // Nobody presses: the message stays however long it waits.
                for (int frames = 0; frames < 1000 && !done; ++frames)
                    done = loader.update(kTitleModeDt);
                EXPECT_FALSE(done);
                EXPECT_EQ(loader.getState(), TitleLoader::STATE_ERROR);
                EXPECT_FALSE(loader.getBalloon()->isClosed());
            }
            // Stands in for the player's key press. Both rejected cases come through here; they
            // differ only in whether 1000 updates, 100 seconds, went by first. One more update
            // then has to finish the loader.
            loader.getBalloon()->setState(Balloon::STATE_CLOSING);
            done = loader.update(kTitleModeDt);
            EXPECT_EQ(loader.getPictures()->getPictureCount(), 0u);
        } else {
            EXPECT_EQ(said.find("refused"), std::string::npos) << said;
        }
        EXPECT_TRUE(done);
        EXPECT_EQ(loader.getState(), TitleLoader::STATE_DONE);
        EXPECT_EQ(loader.getSaveDataManager(), nullptr);
        EXPECT_EQ(g_calls, c.calls) << "slot " << c.slot;
        EXPECT_EQ(FieldTransition::getStartKind(), c.startKind);
        // Cleared at the end of the case because the next one expects 0 before its own request.
        g_screenRequests = 0;
    }
}

TEST_F(TitleModeTest, IdleAfterTheWaitModeDoesNotRestartTheMusic) {
    Title* title = startTitle();
    frame(kTitleModeDt);
    ASSERT_TRUE(titleMusicPlays());
    UtilMode<Title>& modes = *title->getModeMachine();
    // The change is only noted here; the update that follows carries it out.
    modes.changeMode(Title::MODE_WAIT);
    title->update(kTitleModeDt);
    // Stopped by hand, so that a restart by the idle mode would show.
    SoundUtil::stopBgm(0);
    modes.changeMode(Title::MODE_IDLE);
    title->update(kTitleModeDt);
    EXPECT_EQ(title->getMode(), Title::MODE_IDLE);
    EXPECT_FALSE(SoundUtil::isBgmPlaying(0));
    modes.changeMode(Title::MODE_PASS); // passes on to idle after an update that was not the wait's
    title->update(kTitleModeDt);
    title->update(kTitleModeDt);
    EXPECT_EQ(title->getMode(), Title::MODE_IDLE);
    // Idle was entered from MODE_PASS this time and not from MODE_WAIT, so the music starts again.
    EXPECT_TRUE(titleMusicPlays());
}

TEST_F(TitleModeTest, ATitleBuiltWhileQuittingIsEmptyAndEndsItsMachine) {
    // Has to be set before the title is constructed, since the constructor is what looks at it in
    // this half of the test.
    host.quit = true;
    Title* title = startTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getMenu(), nullptr);
    EXPECT_EQ(title->getModeMachine(), nullptr);
    EXPECT_EQ(title->getContrast(), nullptr);
    EXPECT_EQ(title->getSaveDataManager(), nullptr);
    // The object exists, yet it has not made itself known as the current title.
    EXPECT_EQ(getTitle(), nullptr);
    EXPECT_TRUE(g_calls.empty());
    // The manager may still call these on an empty title, so they have to cope with the missing
    // menu, contrast and mode machine.
    title->animate(kTitleModeDt);
    EXPECT_TRUE(title->update(kTitleModeDt));
    EXPECT_TRUE(title->render());

    // Quitting after construction: the prepare mode stops early and its update ends the machine.
    host.quit = false;
    Title* second = startTitle();
    ASSERT_NE(second, nullptr);
    host.quit = true;
    second->update(kTitleModeDt);
    // -1 means the machine is in no mode at all.
    EXPECT_EQ(second->getMode(), -1);
    EXPECT_EQ(saveRequestFlags().loadCancelled, 0) << "the prepare mode's enter stops before the flag";
    host.quit = false;
}

TEST_F(TitleModeTest, TheSaveSystemDataModeWritesTheSystemFileThenGoesIdle) {
    Title* title = startTitle();
    frame(kTitleModeDt);
    // The mode is requested directly on the machine, as no menu entry used in these tests leads to
    // it.
    title->getModeMachine()->changeMode(Title::MODE_SAVE_SYSTEM_DATA);
    title->update(kTitleModeDt);
    EXPECT_EQ(title->getMode(), Title::MODE_IDLE);
    EXPECT_EQ(title->getSaveDataManager(), nullptr);
    // With an error code, a missing file yields the largest size value instead of an exception, so
    // the check below simply fails.
    std::error_code error;
    EXPECT_EQ(fs::file_size(saveFolder() / "SYSTEM.DAT", error), 51200u);
}

TEST_F(TitleModeTest, EventsStillQueuedAreEndedWhenTheTitlePrepares) {
    Title* title = startTitle();
    EventManager& events = *manager->getEventManager();
    // Both events are queued after the title was built but before its first update, while it is
    // still in its prepare mode.
    events.startLoadedEvent(modetest::makeEvent(&events, 7, {0x12345678u}), EVENT_QUEUE_BACK);
    events.startLoadedEvent(modetest::makeEvent(&events, 8, {0x12345678u}), EVENT_QUEUE_BACK);
    ASSERT_EQ(events.getEventCount(), 2);
    // Calls the title alone instead of running a frame, so it is the title's own update that
    // empties the queue.
    title->update(kTitleModeDt);
    EXPECT_EQ(events.getEventCount(), 0);
    EXPECT_FALSE(events.isEventRunning());
}
