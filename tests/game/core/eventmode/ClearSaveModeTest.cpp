// The clear-save mode: its phase table driven by dt with the yes/no prompt answered through scripted
// keys and the save screen's outcome set on the save flags, the marks taken back or kept, the
// counter and the commands' waits.
#include "../EventTestSupport.h"
#include "../MenuFilesSupport.h"
#include "ambrix/input/Input.h"
#include "ambrix/system/AppProfile.h"
#include "core/eventmode/ClearSaveGameMode.h"
#include "core/eventmode/EventModeCreators.h"
#include "core/gamemode/GameModeType.h"
#include "core/savescreen/YesNoPrompt.h"
#include "data/text/TextDataXml.h"
#include "platform/input/Input.h"
#include "save/saveload/SaveDataManager.h"
#include "save/saveload/SaveRequestFlags.h"
#include "save/saveload/SaveScreenRequest.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataGlobal.h"
#include "ui/widgets/SimpleMenuCtrl.h"

namespace {

using eventtest::Words;
using Step = ClearSaveGameMode::Step;

// The save screens the mode asked for; the test sets their outcome on the save flags.
int g_clearSaveScreens = 0;

// Runs one clear-save mode on layer 2, a frame at a time. The manager owns the mode, so the raw
// pointer is good only until the mode is destroyed. Save flags, system data and scripted input are
// global, which is why both SetUp and TearDown reset them.
class ClearSaveModeTest : public eventtest::EventTest {
protected:
    void SetUp() override {
        eventtest::EventTest::SetUp();
        m_menuFiles.install();
        // The creators have to be registered before the push request further down can be turned
        // into a mode.
        registerEventModeCreators();
        // Saves go to a temporary Documents folder.
        std::string drive = "Z:" + (m_root / "Documents").string();
        // The alias takes a Windows style path, so /tmp/x/Documents becomes Z:\tmp\x\Documents.
        for (char& c : drive)
            if (c == '/')
                c = '\\';
        ambrix::reregisterPathAlias(drive.c_str(), ambrix::kAliasSaveData);
        platform::resetScriptedInput();
        ambrix::setInputProfile(&m_profile);
        ambrix::initInput();
        // Runs a whole poll interval of updates, so the devices have been polled before the first
        // scripted key.
        for (int i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
        saveRequestFlags() = SaveRequestFlags{};
        g_clearSaveScreens = 0;
        // Stands in for the real save screen: it counts the requests to save and reports each
        // request as accepted. Nothing is written by it, so a test decides the outcome through the
        // save flags.
        setSaveScreenRequester([](GameModeManager&, const SaveScreenRequest& request) {
            g_clearSaveScreens += request.save ? 1 : 0;
            return true;
        });
        UserDataGlobal::reset();
        SystemData::setFlagRecord0(false);
        // 7 differs from both 0 and the 2 that the mode writes, so a restored value can be told
        // from a cleared one.
        UserDataEvent::setFlagValue(1, 7);
        manager->requestPush(2, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_CLEAR_SAVE));
        // The push is only queued until the requests are processed; looking for the mode before
        // this would find nothing.
        manager->processRequests();
        mode = dynamic_cast<ClearSaveGameMode*>(manager->findMode(GAME_MODE_TYPE_CLEAR_SAVE, 2));
        ASSERT_NE(mode, nullptr);
    }
    void TearDown() override {
        ambrix::shutdownInput();
        // The profile is a member of the fixture, so the input code must let go of it before the
        // fixture is destroyed.
        ambrix::setInputProfile(nullptr);
        platform::resetScriptedInput();
        setSaveScreenRequester(nullptr);
        saveRequestFlags() = SaveRequestFlags{};
        SystemData::setFlagRecord0(false);
        TextDataXml::releaseInstance();
        eventtest::EventTest::TearDown();
    }
    bool send(Words words) { return mode->acceptEventCommandTimed(kDt, EventCmdArgList(std::move(words))); }
    // Plays one frame with just the named keys held; all others are released first, so a call
    // without keys is a release between two presses. Queued commands are updated before the mode
    // itself, so a command waiting on the mode sees a change one frame after it happened.
    void step(std::initializer_list<const char*> keys = {}) {
        for (const platform::KeyName& key : platform::kKeyNames)
            platform::setScriptedKey(key.code, false);
        for (const char* name : keys)
            platform::setScriptedKey(platform::kKeyNames[platform::findKeyName(name)].code, true);
        ambrix::updateInput();
        mode->updateEventCommands(kDt);
        mode->update(kDt);
        mode->render();
    }
    // Answers the open question (yes: up to the first choice and decide, no: cancel) and steps
    // until it has finished; the mode has then taken the answer.
    void answer(bool yes) {
        step();
        if (yes) {
            step({"UP_ARROW"});
            step();
        }
        step({yes ? "ENTER" : "ESC"});
        // The limit of ten frames makes a prompt that never closes fail the check below instead of
        // hanging the test.
        for (int i = 0; i < 10 && YesNoPrompt::isActive(); ++i)
            step();
        EXPECT_FALSE(YesNoPrompt::isActive());
    }
    // Queues the start and the wait together, then runs one frame, which brings the mode to its
    // first question. A failed ASSERT leaves only this helper, not the test that called it.
    void start(int32_t keepFlag) {
        ASSERT_TRUE(send({ClearSaveGameMode::kStart, uint32_t(keepFlag), ECT_END}));
        ASSERT_TRUE(send({ClearSaveGameMode::kWaitSaved, ECT_END}));
        step();
    }

    static constexpr float kDt = 1.0f / 60.0f;
    ambrix::AppProfile m_profile{nullptr};
    modetest::MenuFiles m_menuFiles;
    ClearSaveGameMode* mode = nullptr;
};

TEST_F(ClearSaveModeTest, NoThenYesTakesTheMarksBackButFlag2Stays) {
    start(0);
    EXPECT_TRUE(SystemData::getFlagRecord0());
    // The start has replaced the 7 from SetUp with 2; the mode has to remember the old value to be
    // able to give it back.
    EXPECT_EQ(UserDataEvent::getFlagValue(1), 2);
    EXPECT_EQ(ClearSaveGameMode::getStep(), Step::STEP_WAIT_SAVE_ANSWER);
    ASSERT_TRUE(YesNoPrompt::isActive());
    EXPECT_EQ(YesNoPrompt::getMenu()->getEntryCount(), 2u) << "a yes/no question";
    answer(false);
    // The answer has closed the first prompt; this frame opens the second one, which asks whether
    // the player is sure.
    step();
    EXPECT_EQ(ClearSaveGameMode::getStep(), Step::STEP_WAIT_SURE_ANSWER);
    answer(true);
    EXPECT_EQ(ClearSaveGameMode::getStep(), Step::STEP_DONE);
    // Reaching STEP_DONE is not yet the end: the mode stays busy until this further frame has run.
    step();
    EXPECT_FALSE(mode->isBusy());
    EXPECT_FALSE(SystemData::getFlagRecord0());
    EXPECT_EQ(UserDataEvent::getFlagValue(1), 7);
    EXPECT_EQ(UserDataEvent::getFlagValue(2), 1);
    // The counter goes up when the save screen is opened, and declining never gets that far.
    EXPECT_EQ(UserDataGlobal::getClearSaveCount(), 0);
    // The wait was checked before the mode went idle in the previous frame, so it needs one more
    // frame to end.
    step();
    EXPECT_EQ(mode->getQueuedCount(), 0u) << "the wait command ends and releases the save manager";
    EXPECT_EQ(mode->getSaveManager(), nullptr);
}

TEST_F(ClearSaveModeTest, LeavingTheSaveScreenAsksAgainWithAFreshManagerAndASaveKeepsTheMarks) {
    start(0);
    answer(true);
    EXPECT_EQ(ClearSaveGameMode::getStep(), Step::STEP_OPEN_SAVE_SCREEN);
    step();
    EXPECT_EQ(ClearSaveGameMode::getStep(), Step::STEP_POLL_SAVE);
    // Counted on opening, before anything is saved. Leaving the screen and coming back therefore
    // makes it 2 below, though only one save is written.
    EXPECT_EQ(UserDataGlobal::getClearSaveCount(), 1);
    EXPECT_EQ(g_clearSaveScreens, 1);
    step();
    step();
    EXPECT_EQ(ClearSaveGameMode::getStep(), Step::STEP_POLL_SAVE) << "waits on the save screen";

    // Kept only to compare addresses; the mode replaces its manager when the screen is left, so
    // this pointer must not be followed afterwards.
    SaveDataManager* first = mode->getSaveManager();
    saveRequestFlags().saveCancelled = 1;
    step();
    EXPECT_EQ(ClearSaveGameMode::getStep(), Step::STEP_ASK_AFTER_LEAVING);
    EXPECT_NE(mode->getSaveManager(), first);
    step();
    EXPECT_EQ(ClearSaveGameMode::getStep(), Step::STEP_WAIT_LEAVING_ANSWER);
    answer(false); // no: the save screen again
    step();
    EXPECT_EQ(ClearSaveGameMode::getStep(), Step::STEP_POLL_SAVE);
    EXPECT_EQ(UserDataGlobal::getClearSaveCount(), 2);
    EXPECT_EQ(g_clearSaveScreens, 2);

    saveRequestFlags().saveWritten = 1;
    step();
    EXPECT_EQ(ClearSaveGameMode::getStep(), Step::STEP_DONE);
    EXPECT_TRUE(std::filesystem::exists(m_root / "Documents" / "SAVEDATA")) << "the system data is written";
    // Two frames again: the first ends the busy state, the second lets the queued wait see it and
    // leave the queue.
    step();
    step();
    EXPECT_FALSE(mode->isBusy());
    EXPECT_TRUE(SystemData::getFlagRecord0());
    EXPECT_EQ(UserDataEvent::getFlagValue(1), 2);
    EXPECT_EQ(mode->getQueuedCount(), 0u);
}

TEST_F(ClearSaveModeTest, KeepFlagLeavesTheClearFlagAndAnEarlyWaitEndsAtOnce) {
    ASSERT_TRUE(send({ClearSaveGameMode::kWaitSaved, ECT_END}));
    step();
    EXPECT_EQ(mode->getQueuedCount(), 0u) << "not busy: finishes at once";
    EXPECT_EQ(mode->getSaveManager(), nullptr);
    // Asking about its commands resets the stored field position.
    UserDataGlobal::storeRecord(ResumeRecord{4, 1.0f, 1.0f, 2.0f, 3.0f, 5});
    EXPECT_TRUE(mode->isMyCommand(EventCmdArgList({ClearSaveGameMode::kStart, ECT_END})));
    EXPECT_EQ(UserDataGlobal::getWord(1), -1);
    EXPECT_FALSE(mode->isMyCommand(EventCmdArgList({0x75000036, ECT_END})));

    // With the argument at 1 the system flag record stays unset, unlike after start(0), while
    // event flags 1 and 2 are written in the same way.
    start(1);
    EXPECT_FALSE(SystemData::getFlagRecord0());
    EXPECT_EQ(UserDataEvent::getFlagValue(1), 2);
    EXPECT_EQ(UserDataEvent::getFlagValue(2), 1);
    EXPECT_TRUE(mode->isBusy());
}

// The ending event opens the clear-save mode from its mode list, hands it the start and the wait
// for the save, and waits on the mode's queue: it goes on only once the player has answered.
TEST_F(ClearSaveModeTest, AnEventWaitsOnTheModeUntilTheSaveIsDecided) {
    // Removes the fixture's mode so that the one found later can only be the one the event opened.
    // With the pointer cleared, send() and step() cannot be used here, and frames go through the
    // manager instead.
    manager->destroyMode(2, mode);
    mode = nullptr;
    constexpr uint32_t kOpenEventModes = 0x75000002u;
    constexpr uint32_t kClearSaveModes = 7;
    constexpr int32_t kEndingEvent = 3;
    // The words run in order: open mode list 7, start with keep flag 0, queue the wait for the
    // save, then hold the event until the mode's queue is empty.
    writeScript(kEndingEvent, {{kOpenEventModes, kClearSaveModes, ClearSaveGameMode::kStart, 0,
                                ClearSaveGameMode::kWaitSaved, ClearSaveGameMode::kWait, ECT_END}});
    // ROOT: points at the menu files here.
    std::filesystem::copy(m_root / "Event", m_menuFiles.root() / "Event", std::filesystem::copy_options::recursive);
    ASSERT_TRUE(events->startEventByIndex(kEndingEvent, EVENT_QUEUE_BACK));
    const auto frameWith = [this](std::initializer_list<const char*> keys) {
        for (const platform::KeyName& key : platform::kKeyNames)
            platform::setScriptedKey(key.code, false);
        for (const char* name : keys)
            platform::setScriptedKey(platform::kKeyNames[platform::findKeyName(name)].code, true);
        ambrix::updateInput();
        manager->animate(kDt);
        frame(kDt);
        manager->render();
    };
    // Five frames are enough for the event to open its mode and for the mode to put up the first
    // question.
    for (int i = 0; i < 5; ++i)
        frameWith({});
    ASSERT_NE(events->getRunningEvent(), nullptr) << "the event waits for the answer";
    auto* opened = dynamic_cast<ClearSaveGameMode*>(manager->findMode(GAME_MODE_TYPE_CLEAR_SAVE, 2));
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isBusy());
    EXPECT_EQ(ClearSaveGameMode::getStep(), Step::STEP_WAIT_SAVE_ANSWER);
    EXPECT_TRUE(SystemData::getFlagRecord0());
    ASSERT_TRUE(YesNoPrompt::isActive());

    // Yes: the save screen; the game is saved.
    frameWith({"UP_ARROW"});
    // An empty frame releases UP before ENTER is pressed, so the two arrive as separate presses.
    frameWith({});
    frameWith({"ENTER"});
    for (int i = 0; i < 10 && g_clearSaveScreens == 0; ++i)
        frameWith({});
    ASSERT_EQ(g_clearSaveScreens, 1);
    ASSERT_NE(events->getRunningEvent(), nullptr) << "still waiting on the save screen";
    // Reports the save as written, which the mode picks up on its next poll; the loop then allows
    // up to ten frames for the mode, its queue and the event to finish in turn.
    saveRequestFlags().saveWritten = 1;
    for (int i = 0; i < 10 && events->getRunningEvent() != nullptr; ++i)
        frameWith({});
    EXPECT_EQ(events->getRunningEvent(), nullptr) << "the event ends once the save is written";
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_CLEAR_SAVE, 2), nullptr) << "its modes close with it";
    // The registry outlives the heaps the game allocates from: with no mode it holds no storage.
    EXPECT_TRUE(ClearSaveGameMode::getRegistry().empty());
    // An emptied vector can still hold its buffer, so being empty is not enough: a capacity of 0
    // shows that the storage was given back too.
    EXPECT_EQ(ClearSaveGameMode::getRegistry().capacity(), 0u);
    EXPECT_TRUE(SystemData::getFlagRecord0());
    EXPECT_EQ(UserDataGlobal::getClearSaveCount(), 1);
}

} // namespace
