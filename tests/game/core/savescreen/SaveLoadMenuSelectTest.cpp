// The save/load select screen: its list, the title confirmation in the shared dialog, the timer
// edges, the save-data statuses, the hosted mode, and a screen without its list.
#include <deque>

#include "../SmallModeTestSupport.h"
#include "core/gamemode/FieldTransition.h"
#include "core/savescreen/GameModeSaveLoadMenuSelect.h"
#include "core/picture/IpuManager.h"
#include "core/savescreen/SaveLoadMenuParts.h"
#include "core/rules/SystemDataQueries.h"
#include "event/EventMessageLogManager.h"
#include "event/SystemSaveQueue.h"
#include "save/saveload/SaveRequestFlags.h"
#include "save/sections/UserDataEvent.h"
#include "save/systemdata/SystemData.h"
#include "ui/widgets/CommonDialogWindow.h"
#include "ui/widgets/SharedScreenQueries.h"
#include "ui/widgets/SimpleMenuCtrl.h"
#include "core/CoreProbe.h"

using namespace modetest;

namespace {

// Ignores the text group and answers by entry: 0 is "Yes", 1 is "No", and an index outside that
// range gives null, so a dialog built from it gets two choices with "No" second.
const char* yesNo(int32_t, int32_t entry) {
    static const char* const kTexts[] = {"Yes", "No"};
    return entry >= 0 && entry < 2 ? kTexts[entry] : nullptr;
}

// A quarter second is exact in binary, so sums such as 0.75 and 1.25 carry no rounding error and a
// timer edge falls on a predictable frame.
constexpr float kSelectDt = 0.25f;

// The state shared by a test and the scripted parts: the test writes what the parts will report,
// and the parts write back what the screen asked of them. The loops reset it by assigning a fresh
// Script in place, which keeps g_script valid.
struct Script {
    // -1 reports nothing, 0 a decision on the chosen row and 1 a cancel.
    int32_t listResult = -1;
    int32_t chosen = 0;
    bool listEnabled = true;
    std::vector<int32_t> entries;
    // Each poll takes one status from the front; an empty queue polls as 0, which leaves the
    // running save or load waiting.
    std::deque<int32_t> statuses;
    std::vector<std::string> calls;
    int32_t balloonState = SaveLoadMessage::kBalloonClosed;
    int32_t shownMessage = -1;
    // Set and cleared by the test alone: closing the scripted window does not start an animation
    // by itself.
    bool windowAnimating = false;
};
// Points at the running fixture's script without owning it. The parts dereference it unchecked, so
// it must be set before a screen opens and stay set until that screen is destroyed.
Script* g_script = nullptr;

struct ScriptedWin final : SaveLoadSelectWin {
    void close() override { g_script->calls.push_back("window close"); }
    bool isAnimating() const override { return g_script->windowAnimating; }
};

struct ScriptedList final : SaveLoadSelectList {
    void setEntries(const std::vector<int32_t>& ids) override { g_script->entries = ids; }
    // A decision or a cancel is reported for one update.
    void update(float) override {
        // Moving the result out and clearing it makes the next update report -1, so one scripted
        // decision cannot start the same action again on a later frame.
        m_result = g_script->listResult;
        g_script->listResult = -1;
    }
    int32_t getResult() const override { return m_result; }
    int32_t getChosenIndex() const override { return g_script->chosen; }
    void setEnabled(bool enabled) override { g_script->listEnabled = enabled; }
    int32_t m_result = -1;
};

struct ScriptedMessage final : SaveLoadMessage {
    void show(int32_t index) override { g_script->shownMessage = index; }
    // Leaves the closed state and stays there until a test sets kBalloonClosed, which stands for
    // the player dismissing the message.
    void openBalloon() override { g_script->balloonState = 1; }
    int32_t getBalloonState() const override { return g_script->balloonState; }
};

struct ScriptedAction final : SaveLoadAction {
    // The two save variants leave different words in the log, so a test expecting "save" also
    // proves that the system data was not written along with it.
    void saveGame(bool withSystem) override { g_script->calls.push_back(withSystem ? "save+system" : "save"); }
    void loadGame() override { g_script->calls.push_back("load"); }
    void saveSystemData() override { g_script->calls.push_back("save system"); }
    void startLoadedGame() override { g_script->calls.push_back("start loaded"); }
    int32_t poll() override {
        if (g_script->statuses.empty())
            return 0;
        // The status is copied before the pop, because pop_front destroys the element and returns
        // nothing.
        const int32_t status = g_script->statuses.front();
        g_script->statuses.pop_front();
        return status;
    }
};

struct RecordingSaveLoadServices final : SaveLoadMenuServices {
    void resetUserDataForNewGame() override { g_script->calls.push_back("new game data"); }
    void setDefaultLeader() override { g_script->calls.push_back("default leader"); }
    void putMusicRight() override { g_script->calls.push_back("music right"); }
};

// Installs the scripted parts in the global factory, so a screen made by open() builds itself from
// them. A test then sets the script, advances frames with step() and checks the screen's state and
// the recorded calls.
class SaveLoadMenuSelectTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        g_script = &script;
        SaveLoadMenuFactory factory;
        // The creators capture nothing; the parts they make find the test through g_script.
        factory.createWindow = []() -> SaveLoadSelectWin* { return createGameObject<ScriptedWin>(); };
        factory.createList = []() -> SaveLoadSelectList* { return createGameObject<ScriptedList>(); };
        factory.createMessage = []() -> SaveLoadMessage* { return createGameObject<ScriptedMessage>(); };
        factory.createAction = [](GameModeManager*) -> SaveLoadAction* { return createGameObject<ScriptedAction>(); };
        // The factory keeps the address of a fixture member, so TearDown has to replace the
        // factory before the fixture goes.
        factory.services = &services;
        setSaveLoadMenuFactory(factory);
        // Answers each message id with the same question, so these tests do not check which id the
        // screen asks for.
        uiqueries::setSystemMessageQuery([](int32_t, std::string& message) {
            message = "Return to the title?";
            return true;
        });
        uiqueries::setChoiceTextQuery(yesNo);
    }
    // The order matters: destroying the screen can still call the services, which write through
    // g_script, so the screen goes first and the pointer is cleared last.
    void TearDown() override {
        // A test that destroys the screen itself must set m_mode to null, or it would be destroyed
        // a second time here.
        if (m_mode != nullptr)
            destroyGameObject(m_mode);
        setSaveLoadMenuFactory(SaveLoadMenuFactory());
        uiqueries::setSystemMessageQuery(nullptr);
        uiqueries::setChoiceTextQuery(nullptr);
        SmallModeTest::TearDown();
        g_script = nullptr;
    }
    // Overwrites m_mode without destroying a screen already there, so a loop has to destroy its
    // screen before opening the next.
    GameModeSaveLoadMenuSelect* open(IGameMode* host = nullptr) {
        m_mode = createGameObject<GameModeSaveLoadMenuSelect>(manager, host);
        m_mode->setLayer(0);
        m_mode->start();
        return m_mode;
    }
    // One frame of 0.25 s: keys first, then animate, then update. An empty key list releases
    // everything, so a step() between two keys makes the second a fresh press.
    void step(std::initializer_list<const char*> keys = {}) {
        holdKeys(keys);
        m_mode->animate(kSelectDt);
        m_mode->update(kSelectDt);
    }

    Script script;
    RecordingSaveLoadServices services;
    GameModeSaveLoadMenuSelect* m_mode = nullptr;
};

} // namespace

TEST_F(SaveLoadMenuSelectTest, TheListOffersSaveLoadAndTitle) {
    open();
    EXPECT_EQ(script.entries, (std::vector<int32_t>{0x440005, 0x440006, 0x44000D}));
    // Action codes count from one while the list's chosen index counts from zero: the title is
    // code 3 here but chosen = 2 in the tests below. Both neighbours of the range, 0 and 4, give
    // -1.
    EXPECT_EQ(GameModeSaveLoadMenuSelect::actionCodeOf(3), GameModeSaveLoadMenuSelect::ACTION_TITLE);
    EXPECT_EQ(GameModeSaveLoadMenuSelect::actionCodeOf(0), -1);
    EXPECT_EQ(GameModeSaveLoadMenuSelect::actionCodeOf(4), -1);
}

TEST_F(SaveLoadMenuSelectTest, AnsweringTheSecondItemPutsTheListBackWithoutFadingTheMusic) {
    sound.startMusic(0);
    open();
    script.listResult = 0;
    script.chosen = 2;
    step();
    EXPECT_TRUE(m_mode->isTitleConfirm());
    EXPECT_FALSE(script.listEnabled);
    EXPECT_EQ(m_mode->getDialog()->getCursor(), 1) << "the dialog starts on its second item";
    // The cursor has not moved from index 1, so this decide answers "No".
    step({"ENTER"});
    EXPECT_FALSE(m_mode->isTitleConfirm());
    EXPECT_EQ(m_mode->getAction(), -1);
    EXPECT_TRUE(script.listEnabled);
    EXPECT_TRUE(sound.stopFades(0).empty());
}

TEST_F(SaveLoadMenuSelectTest, AConfirmationWithoutItsChoicesNeverReturnsToTheTitle) {
    // Without the choice texts of the question (no table, or one without the group) the dialog
    // holds no choices; a decide there is no "yes", so the unsaved game must stay.
    const uiqueries::ChoiceTextQuery lookups[] = {nullptr,
                                                  [](int32_t, int32_t) -> const char* { return nullptr; }};
    for (uiqueries::ChoiceTextQuery lookup : lookups) {
        SCOPED_TRACE(lookup == nullptr ? "no table" : "unknown group");
        uiqueries::setChoiceTextQuery(lookup);
        sound.startMusic(0);
        open();
        script.listResult = 0;
        script.chosen = 2;
        step();
        ASSERT_TRUE(m_mode->isTitleConfirm());
        EXPECT_EQ(m_mode->getDialog()->getEntryCount(), 0u);
        step({"ENTER"});
        EXPECT_FALSE(m_mode->isBusy());
        EXPECT_FALSE(m_mode->isTitleConfirm());
        EXPECT_EQ(m_mode->getAction(), -1);
        EXPECT_TRUE(script.listEnabled);
        EXPECT_TRUE(sound.stopFades(0).empty());
        // Eight frames are 2 s, well past the three frames after which a confirmed title queues
        // its requests, so a delayed return would show up here.
        for (int i = 0; i < 8; ++i)
            step();
        EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 0u);
        EXPECT_FALSE(m_mode->isFinished());
        destroyGameObject(m_mode);
        m_mode = nullptr;
        // Clears the list result, choice and log for the next lookup; the scripted parts keep
        // using the same object.
        script = Script();
    }
}

TEST_F(SaveLoadMenuSelectTest, TheConfirmedTitleWaitsForDoubleTimeAndThePicture) {
    sound.startMusic(0);
    open();
    script.listResult = 0;
    script.chosen = 2;
    step();
    // Moves the cursor from "No" at index 1 to "Yes" at index 0; the empty step after it releases
    // the key before the decide.
    step({"UP_ARROW"});
    step();
    step({"ENTER"});
    ASSERT_TRUE(m_mode->isBusy());
    EXPECT_EQ(sound.stopFades(0), (std::vector<int32_t>{1000})) << "the music playing fades over 1 s";
    EXPECT_FALSE(m_mode->getDialog()->isOpen());
    // The black picture fades over 0.5 s (two frames). The timer gained 0.25 s on the confirming
    // frame and gains 0.5 s per 0.25 s frame after it: 0.75, 1.25, then 1.75 passes 1.5 s.
    for (int i = 0; i < 2; ++i) {
        step();
        EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 0u) << i;
    }
    step();
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 2u) << "clear, then push TITLE";
    EXPECT_TRUE(m_mode->isFinished());
    EXPECT_FALSE(m_mode->isBusy());
    // The music faded out for the title stays so when the screen goes.
    destroyGameObject(m_mode);
    m_mode = nullptr;
    // The log may be empty, and calling back() on an empty vector is undefined, so emptiness is
    // tested first.
    EXPECT_TRUE(script.calls.empty() || script.calls.back() != "music right");
}

TEST_F(SaveLoadMenuSelectTest, ASaveWithSystemDataPendingWritesItNextWithoutTheListInBetween) {
    FakeSpec& hostSpec = spec("host");
    // The host goes through the manager so that it is a real mode in the topmost group, which is
    // where the lookup by group count minus one finds it.
    manager->requestPush(0, data(GAME_MODE_TYPE_FIELDMAP, hostSpec));
    manager->processRequests();
    RecordingMode* host = mode(0, manager->getGroupCount(0) - 1, 0);
    open(host);
    script.listResult = 0;
    script.chosen = 0;
    step();
    EXPECT_TRUE(m_mode->isFileOpen());
    // Taken once the file screen is open, so the comparison covers just the six frames in which
    // the host must stand still.
    const int hostUpdates = host->updates;
    for (int i = 0; i < 6; ++i)
        step();
    EXPECT_EQ(host->updates, hostUpdates) << "the hosted mode waits while the file screen is open";
    EXPECT_EQ(script.calls, (std::vector<std::string>{"save"}));
    // The event's queued system save; the game has raised an event flag the system data lacks.
    SystemData::clearAll();
    // The flag is set in the user data after the system data was cleared, so a 3 found there later
    // can only have been copied by the screen.
    UserDataEvent::setFlagValue(5, 3);
    setSystemSaveQueued(true);
    // Status 2 ends the game save. With a system save queued the action moves straight on to the
    // system file, and the write itself is requested on the following frame.
    script.statuses = {2};
    step();
    EXPECT_EQ(m_mode->getAction(), GameModeSaveLoadMenuSelect::ACTION_SAVE_SYSTEM);
    EXPECT_FALSE(script.listEnabled);
    EXPECT_FALSE(isSystemSaveQueued()) << "the queued request is taken";
    EXPECT_EQ(SystemData::getEventFlag(5), 3) << "the system data took over the game's progress";
    step();
    EXPECT_EQ(script.calls, (std::vector<std::string>{"save", "save system"}));
    // 999 ends the system save, after which the action is back at -1 and the list is usable.
    script.statuses = {999};
    step();
    EXPECT_EQ(m_mode->getAction(), -1);
    EXPECT_TRUE(script.listEnabled);
    // This data is static and outlives the fixture, so the flag would leak into later tests if it
    // stayed.
    UserDataEvent::reset();
    SystemData::clearAll();
}

TEST_F(SaveLoadMenuSelectTest, ASaveWithNothingQueuedEndsWithoutTheSystemFile) {
    open();
    script.listResult = 0;
    script.chosen = 0;
    for (int i = 0; i < 8; ++i)
        step();
    // The queue flag is global too, so the test states it outright and does not rely on what ran
    // before.
    setSystemSaveQueued(false);
    script.statuses = {2};
    step();
    EXPECT_EQ(m_mode->getAction(), -1);
    EXPECT_TRUE(script.listEnabled);
    // Two more seconds show that no system save follows late.
    for (int i = 0; i < 8; ++i)
        step();
    EXPECT_EQ(script.calls, (std::vector<std::string>{"save"}));
}

TEST_F(SaveLoadMenuSelectTest, ALoadRejectedAsNewShowsItsMessageAndTheListWaitsForTheBalloon) {
    open();
    script.listResult = 0;
    script.chosen = 1;
    step();
    // With the step above this makes eight frames, or 2 s, enough for the screen to get past its
    // opening wait and request the load.
    for (int i = 0; i < 7; ++i)
        step();
    ASSERT_EQ(script.calls, (std::vector<std::string>{"load"}));
    script.statuses = {-3};
    step();
    EXPECT_TRUE(m_mode->isMessageOpen());
    EXPECT_TRUE(m_mode->isNewGame());
    EXPECT_EQ(script.shownMessage, 5);
    // The log also fixes the order: the user data is reset before the default leader is set, and
    // "start loaded" is absent because nothing was loaded.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"load", "new game data", "default leader"}));
    EXPECT_FALSE(script.listEnabled);
    // The balloon still reports open, so this frame must leave the list disabled.
    step();
    EXPECT_FALSE(script.listEnabled);
    ASSERT_NE(m_mode->getMenu1(), nullptr);
    // Disabled by hand so that finding it enabled at the end proves the screen turned it back on
    // when the message closed.
    m_mode->getMenu1()->setEnabled(false);
    script.balloonState = SaveLoadMessage::kBalloonClosed;
    step();
    EXPECT_FALSE(m_mode->isMessageOpen());
    EXPECT_TRUE(script.listEnabled);
    EXPECT_TRUE(m_mode->getMenu1()->isEnabled());
}

TEST_F(SaveLoadMenuSelectTest, BadFileStatusesPickTheirMessages) {
    struct Case {
        int32_t status;
        int32_t message;
    } cases[] = {{-2, 4}, {-4, 6}};
    for (const Case& c : cases) {
        open();
        script.listResult = 0;
        script.chosen = 1;
        for (int i = 0; i < 8; ++i)
            step();
        script.statuses = {c.status};
        step();
        EXPECT_EQ(script.shownMessage, c.message);
        EXPECT_FALSE(m_mode->isNewGame());
        destroyGameObject(m_mode);
        m_mode = nullptr;
        script = Script();
    }
}

TEST_F(SaveLoadMenuSelectTest, HostedByTheMainMenuThereIsNoListAndNoAction) {
    FakeSpec& menuSpec = spec("menu");
    manager->requestPush(0, data(GAME_MODE_TYPE_MENU, menuSpec));
    manager->processRequests();
    open(mode(0, manager->getGroupCount(0) - 1, 0));
    EXPECT_TRUE(m_mode->isHostMenu());
    EXPECT_EQ(m_mode->getList(), nullptr);
    EXPECT_EQ(m_mode->getMenu1(), nullptr);
    EXPECT_NE(m_mode->getMenu2(), nullptr);
    // Frames without a list check that the screen does not reach for the one it never made.
    for (int i = 0; i < 4; ++i)
        step();
    EXPECT_EQ(m_mode->getAction(), -1);
    EXPECT_TRUE(m_mode->render());
}

TEST_F(SaveLoadMenuSelectTest, CancellingFinishesOnceTheWindowHasClosed) {
    open();
    script.listResult = 1;
    // Set before the cancel so that the window counts as still moving when close() is called.
    script.windowAnimating = true;
    step();
    EXPECT_EQ(script.calls, (std::vector<std::string>{"window close"}));
    EXPECT_FALSE(m_mode->isFinished());
    script.windowAnimating = false;
    // No step lies between clearing the flag and this check, so isFinished() must ask the window
    // directly and not rely on a state stored by update.
    EXPECT_TRUE(m_mode->isFinished());
    EXPECT_FALSE(m_mode->animate(kSelectDt));
    destroyGameObject(m_mode);
    m_mode = nullptr;
    // Leaving by cancel puts the music right on destruction, unlike leaving for the title, where
    // the fade has to stand.
    EXPECT_EQ(script.calls.back(), "music right");
}

TEST_F(SaveLoadMenuSelectTest, ALoadResumesTheLoadedGameUnlessTheFileScreenWasLeft) {
    // The file screen's back mark (set when the player leaves it) keeps the old game as it was.
    for (const bool leftFileScreen : {false, true}) {
        SCOPED_TRACE(leftFileScreen ? "file screen left" : "loaded");
        // Created directly and not pushed through the manager, so the manager will not clean it up
        // and the test must follow who holds it.
        auto* host = createGameObject<RecordingMode>(manager, GAME_MODE_TYPE_FIELDMAP, FakeSpec(), nullptr);
        EventMessageLogManager::create();
        EventMessageLogManager::getInstance()->addMessage(-1, 0, "old line", -1);
        // A recognisable request of 0, 12, 1: kept if the old game stays, and replaced by -1, 0, 0
        // once a loaded game takes over.
        FieldTransition::setChangeRequest(0, 12, 1);
        open(host);
        script.listResult = 0;
        script.chosen = 1;
        for (int i = 0; i < 8; ++i)
            step();
        saveRequestFlags().loadCancelled = leftFileScreen ? 1 : 0;
        // Status 1 ends the load in both rounds; the cancel mark alone decides whether the loaded
        // game is started.
        script.statuses = {1};
        step();
        int32_t kind = 0, value = 0, flag = 0;
        FieldTransition::getChangeRequest(kind, value, flag);
        EXPECT_EQ(m_mode->getAction(), -1);
        EXPECT_EQ(m_mode->getPictures()->getPictureCount(), 0u) << "the cover picture is erased";
        if (leftFileScreen) {
            EXPECT_EQ(m_mode->getHost(), host);
            EXPECT_EQ(script.calls, (std::vector<std::string>{"load"}));
            EXPECT_EQ((std::vector<int32_t>{kind, value, flag}), (std::vector<int32_t>{0, 12, 1}));
            EXPECT_EQ(EventMessageLogManager::getInstance()->getEntries().size(), 1u);
        } else {
            EXPECT_EQ(m_mode->getHost(), nullptr);
            EXPECT_EQ(script.calls, (std::vector<std::string>{"load", "start loaded"}));
            EXPECT_EQ((std::vector<int32_t>{kind, value, flag}), (std::vector<int32_t>{-1, 0, 0}));
            EXPECT_TRUE(EventMessageLogManager::getInstance()->getEntries().empty());
        }
        destroyGameObject(m_mode);
        m_mode = nullptr;
        // After a real load the screen has let go of the host, so the pointer must not be used
        // again. When the file screen was left the host is still there, and it goes after the
        // screen that refers to it.
        if (leftFileScreen)
            destroyGameObject(host);
        // The log manager, request flags and change request are global, so each round clears them
        // before the next one sets them up again.
        EventMessageLogManager::destroy();
        saveRequestFlags() = SaveRequestFlags();
        FieldTransition::resetChangeRequest();
        script = Script();
    }
}
