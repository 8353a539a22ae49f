// The main menu mode through the game-mode manager: its state stack with recording states (the
// frame of each call), its window registry with recording windows, the background's openings
// and the way out, over layouts described in the test (or none at all).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "../../core/SmallModeTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "camera/effect/ScreenEffectPlayer.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameModeManager.h"
#include "menu/library/GameModeLibrary.h"
#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "menu/mainmenu/MainMenuStateBase.h"
#include "menu/mainmenu/MainMenuStateCommon.h"
#include "menu/mainmenu/MainMenuStateEmbedded.h"
#include "menu/mainmenu/MainMenuStateManager.h"
#include "menu/mainmenu/MainMenuWinBackground.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "menu/option/Option.h"
#include "menu/option/OptionBase.h"
#include "platform/system/Debug.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataGlobal.h"
#include "screenlayout/AnimatorBase.h"

using namespace modetest;

namespace main_menu_test {

// Runs the main menu as a pushed game mode and checks the order of calls that its states and
// windows receive. The recording state and the recording window append lines to one shared log,
// the state's stamped with the frame counter, so a test can compare a whole sequence with one
// expected list. The fixture's open() pushes the mode and step() advances it by a frame; several
// tests call animate on the state stack, the window registry or the background directly to look
// between passes. The background's animation lengths come from a layout the test adds, and a test
// that adds none runs the menu without panes.
constexpr float kDt = 1.0f / 60.0f;
using Log = std::vector<std::string>;

// A state that writes each call with the frame it came in.
class RecordingState final : public MainMenuStateBase {
public:
    // The index 42 given to the base is what the embedded-screen test looks for to see that this
    // state is on top again. The log and the frame counter are held by reference, so a line
    // carries the counter's value at the time of the call, and both must outlive the state.
    RecordingState(MainMenu* owner, const char* name, Log& log, const int& frame, bool popInAnimate = false)
        : MainMenuStateBase(owner, 42), m_name(name), m_log(log), m_frame(frame),
          m_popInAnimate(popInAnimate) {}
    ~RecordingState() override { note("delete"); }
    void enter() override { note("enter"); }
    void leave() override { note("leave"); }
    void afterEnter() override { note("afterEnter"); }
    // Notes the call before handing on to the base, so anything the base's resume leads to is
    // logged after this line.
    void resume() override {
        note("resume");
        MainMenuStateBase::resume();
    }
    void suspend() override { note("suspend"); }
    // With the flag set, the state pops itself from inside the manager's own animate pass. The
    // note comes first, so "animate" stands before the lines that the pop causes for the state
    // below.
    void animate(float) override {
        note("animate");
        if (m_popInAnimate)
            popState();
    }
    void update(float) override { note("update"); }
    void draw() override { note("draw"); }

private:
    // Builds lines such as "1 B animate": frame, state name, call.
    void note(const char* call) { m_log.push_back(std::to_string(m_frame) + " " + m_name + " " + call); }
    std::string m_name;
    Log& m_log;
    // A reference and not a copy: a copy would stamp each line with the frame in which the state
    // was made.
    const int& m_frame;
    bool m_popInAnimate;
};

// A window that writes its draws and honours the base's finished request.
class RecordingWindow final : public MainMenuWinBase {
public:
    RecordingWindow(const char* name, Log& log) : m_name(name), m_log(log) {}
    ~RecordingWindow() override { m_log.push_back(m_name + " delete"); }
    void create(MainMenuWindowRegistry&) override { m_log.push_back(m_name + " create"); }
    void draw(MainMenuWindowRegistry&) override { m_log.push_back(m_name + " draw"); }
    // Clearing the request here is what saves a window that was closed for deletion and opened
    // again before the next animate.
    void open() override {
        m_open = true;
        m_finishedRequest = false;
    }
    // Stores the request as given, so close(false) also withdraws an earlier close(true). There is
    // no closing animation, so a requested deletion happens at the registry's next animate.
    void close(bool finishedRequest) override {
        m_open = false;
        m_finishedRequest = finishedRequest;
    }

private:
    std::string m_name;
    Log& m_log;
};

class MainMenuTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        installMainMenuMode(true);
        // Puts the menu back to its state after start-up, so the first opening of a test plays the
        // fade-in whatever tests ran before.
        clearMenuSeenFlag();
        // Missing layout names are logged once; without this, a test that counts those lines would
        // depend on which names earlier tests had already reported.
        mainmenu::forgetMissingNames();
    }
    void TearDown() override {
        // A pop is only a request until processRequests carries it out, so both calls are needed
        // for the loop to end. The modes go while the log still exists, because deleting a
        // recording state writes to it.
        while (manager->getTopMode(0) != nullptr) {
            manager->requestPop(0);
            manager->processRequests();
        }
        installMainMenuMode(false);
        clearMenuSeenFlag();
        SmallModeTest::TearDown();
    }
    // The background as the demo set lays it out: the fade-in and fade-out over 10 frames, the
    // grid loop over 20.
    static void addBackgroundLayout() {
        // One root pane and three animations that drive no panes. The lengths matter: the tests'
        // frame limits and waits are chosen around the 10-frame fades.
        addLayout(MainMenuWinBackground::kLayout, {MainMenuWinBackground::kRoot},
                  {{MainMenuWinBackground::kIn, 0, 10, {}},
                   {MainMenuWinBackground::kOut, 0, 10, {}},
                   {MainMenuWinBackground::kLoop, 0, 20, {}}});
    }
    // Pushes the menu on layer 0 and has the queued request carried out at once, so the returned
    // mode is already made. Page 0 starts with the top menu above the bottom state (depth 2);
    // pages 1 and 3, which the tests also use, start with the bottom state alone.
    MainMenu* open(int32_t page) {
        GAMEMODE_CREATE_DATA data;
        data.m_type = GAME_MODE_TYPE_MENU;
        data.m_menuArg = page;
        manager->requestPush(0, data);
        manager->processRequests();
        return top<MainMenu>(0);
    }
    void step() {
        // Counted up before the frame runs, so calls made by the first step carry 1 and calls made
        // before it carry 0.
        ++frameNo;
        frame(kDt);
    }
    // Frames until the menu has left layer 0; the count, or -1 when it stays past the limit.
    int runUntilClosed(int limit = 300) {
        // Looks after each step: a menu that leaves during the very next frame gives 1, never 0.
        for (int i = 1; i <= limit; ++i) {
            step();
            if (manager->findMode(GAME_MODE_TYPE_MENU, 0) == nullptr)
                return i;
        }
        return -1;
    }
    // Holds the key through one frame only. The release is set up here but no frame is run for it;
    // the next step is the first without the key.
    void pressCancel() {
        holdKeys({"ESC"});
        step();
        holdKeys({});
    }
    // Gives null when the slot is empty or holds a window of another type, so callers check the
    // result before using it.
    static MainMenuWinBackground* background(MainMenu* menu) {
        return dynamic_cast<MainMenuWinBackground*>(
            menu->getWindowRegistry()->getWindow(MainMenuWindowRegistry::kSlotBackground));
    }

    int frameNo = 0;
    Log log;
};

// ---- the state stack ----

TEST_F(MainMenuTest, PushSuspendsTheTopAndAPopResumesTheStateBelowBeforeTheDeletion) {
    MainMenu* menu = open(1);
    ASSERT_NE(menu, nullptr);
    MainMenuStateManager& states = *menu->getStateManager();
    // Takes away the menu's own bottom state, so the expected log holds nothing but the two
    // recording states.
    states.clearAll();
    states.pushState(createGameObject<RecordingState>(menu, "A", log, frameNo));
    states.pushState(createGameObject<RecordingState>(menu, "B", log, frameNo, true));
    frameNo = 1;
    // The pop resumes A within this same pass, but B's suspend, leave and deletion are put off.
    states.animate(kDt); // B pops itself
    EXPECT_FALSE(states.isEmpty()) << "B waits in the deletion list";
    states.update(kDt);
    frameNo = 2;
    states.animate(kDt);
    // In frame 1, B animates and pops, A is resumed, and so A already gets that frame's update.
    // B's own suspend, leave and delete come at the start of the animate of frame 2, before A
    // animates for the first time.
    EXPECT_EQ(log, (Log{"0 A enter", "0 A afterEnter", "0 A suspend", "0 B enter", "0 B afterEnter",
                        "1 B animate", "1 A resume", "1 A afterEnter", "1 A update", "2 B suspend",
                        "2 B leave", "2 B delete", "2 A animate"}));
    log.clear();
    states.clearAll();
    // Unlike a pop, clearAll does not wait for the next animate: the state is suspended, left and
    // deleted inside the call, still in frame 2.
    EXPECT_EQ(log, (Log{"2 A suspend", "2 A leave", "2 A delete"}));
    EXPECT_TRUE(states.isEmpty());
}

TEST_F(MainMenuTest, TheRequestNamesTheCallerInItsValueAndThePageInTheMenuArgument) {
    MainMenu* below = open(1); // any mode serves as the caller
    ASSERT_NE(below, nullptr);
    GAMEMODE_CREATE_DATA data;
    data.m_type = GAME_MODE_TYPE_MENU;
    // The caller travels as a plain 64-bit number; going through intptr_t keeps the pointer's
    // value for the menu to turn back.
    data.m_value64 = int64_t(reinterpret_cast<intptr_t>(below));
    data.m_callerArg = 1234; // not the menu's
    data.m_menuArg = 2;
    // Made directly and not through the manager's request queue, so no layer holds this menu and
    // the test has to destroy it itself.
    IGameMode* made = createMode(*manager, data);
    auto* menu = dynamic_cast<MainMenu*>(made);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getCaller(), below);
    EXPECT_EQ(menu->getMenuArg(), 2);
    destroyGameObject(menu);
}

TEST_F(MainMenuTest, IndicesOutsideTheTableOrWithoutAScreenChangeNothing) {
    MainMenu* menu = open(1);
    ASSERT_NE(menu, nullptr);
    MainMenuStateManager& states = *menu->getStateManager();
    states.pushState(createGameObject<RecordingState>(menu, "A", log, frameNo));
    // Drops the lines of the push, so whatever appears below comes from the refused changes.
    log.clear();
    // The depth stays at 2, the bottom state plus A. The empty log matters as much: a change that
    // suspended the top before finding the index unusable would leave the depth right and A
    // asleep.
    for (int32_t index : std::initializer_list<int32_t>{-1, 10, 77}) {
        states.changeState(index);
        EXPECT_EQ(states.getDepth(), 2u) << index;
    }
    // The message reads log.front() only when the check fails, which is when the log has an entry.
    EXPECT_TRUE(log.empty()) << "the top was not suspended: " << log.front();
    states.pushState(nullptr);
    EXPECT_EQ(states.getDepth(), 2u);
}

TEST_F(MainMenuTest, TheModeEndsInTheAnimatePassAfterTheLastPop) {
    addBackgroundLayout();
    MainMenu* menu = open(3);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getStateManager()->getDepth(), 1u) << "another page pushes only the bottom state";
    int poppedAt = -1;
    // Runs the three passes one by one instead of through step(), so the depth can be read right
    // after animate. The loop ends in the frame of the pop, while the menu still exists and its
    // pointer may be used.
    for (int i = 0; i < 100 && poppedAt < 0; ++i) {
        ++frameNo;
        manager->animate(kDt);
        if (menu->getStateManager()->getDepth() == 0)
            poppedAt = frameNo;
        manager->update(kDt);
        manager->render();
    }
    ASSERT_GT(poppedAt, 0) << "the background closed and the bottom state popped";
    EXPECT_NE(manager->findMode(GAME_MODE_TYPE_MENU, 0), nullptr) << "still there after the pass of the pop";
    // One more frame is enough: the mode finds its stack empty in the next animate pass and only
    // then asks to leave.
    EXPECT_EQ(runUntilClosed(), 1);
}

// ---- windows ----

TEST_F(MainMenuTest, SlotsFourAndTwentyTwoStayEmptyAndTheOptionsItemDrawsTheTopMenuTwice) {
    MainMenu* menu = open(1);
    ASSERT_NE(menu, nullptr);
    MainMenuWindowRegistry& windows = *menu->getWindowRegistry();
    // A refused slot gives null without making a window; a window made and thrown away would have
    // left its "delete" line in the log checked below.
    for (int32_t slot : std::initializer_list<int32_t>{MainMenuWindowRegistry::kSlotUnused,
                                                       MainMenuWindowRegistry::kSlotTop, -1, 23})
        EXPECT_EQ(windows.getOrCreate<RecordingWindow>(slot, "x", log), nullptr) << slot;
    EXPECT_TRUE(log.empty());
    RecordingWindow* first =
        windows.getOrCreate<RecordingWindow>(MainMenuWindowRegistry::kSlotMenu, "menu", log);
    // A filled slot gives back the window it has and ignores the new arguments, so "other" is
    // never used as a name.
    EXPECT_EQ(windows.getOrCreate<RecordingWindow>(MainMenuWindowRegistry::kSlotMenu, "other", log), first);
    windows.getOrCreate<RecordingWindow>(MainMenuWindowRegistry::kSlotMenuStart, "start", log);
    windows.getOrCreate<RecordingWindow>(MainMenuWindowRegistry::kSlotMenuStatus, "status", log);
    log.clear();
    // With -1 no window is drawn a second time. The status window was made last yet is drawn
    // first, so the order comes from the registry and not from the creation.
    windows.draw(-1);
    windows.drawTop();
    EXPECT_EQ(log, (Log{"status draw", "menu draw", "start draw"}));
    log.clear();
    // The extra menu draw comes after the start window's, which puts the top menu over it.
    windows.draw(MainMenuWindowRegistry::kRedrawMenuTopItem);
    EXPECT_EQ(log, (Log{"status draw", "menu draw", "start draw", "menu draw"}));
}

TEST_F(MainMenuTest, AWindowClosedForDeletionGoesUnlessItWasOpenedAgain) {
    MainMenu* menu = open(1);
    ASSERT_NE(menu, nullptr);
    MainMenuWindowRegistry& windows = *menu->getWindowRegistry();
    constexpr int32_t kSlot = MainMenuWindowRegistry::kSlotItemInfo;
    RecordingWindow* window = windows.getOrCreate<RecordingWindow>(kSlot, "info", log);
    // The request of the close is taken back by the second open before any animate has looked at
    // it, so the window must survive the pass.
    window->open();
    window->close(true);
    window->open();
    windows.animate(kDt);
    EXPECT_EQ(windows.getWindow(kSlot), window) << "open cleared the request";
    window->close(true);
    // Deletes the window at once, since it has no closing animation to wait for. Its pointer must
    // not be used from here on; the checks below ask the slot and the log.
    windows.animate(kDt);
    EXPECT_FALSE(windows.hasWindow(kSlot));
    EXPECT_EQ(log.back(), "info delete");
    EXPECT_NE(windows.getOrCreate<RecordingWindow>(kSlot, "again", log), nullptr)
        << "a new one when needed again";
}

TEST_F(MainMenuTest, OpeningAnOpenWindowOnlyClearsTheRequestAndClosingAClosedOneOnlyStoresIt) {
    addBackgroundLayout();
    MainMenu* menu = open(1);
    ASSERT_NE(menu, nullptr);
    MainMenuWindowRegistry& windows = *menu->getWindowRegistry();
    MainMenuWinBackground* bg = background(menu);
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg->getInAnimator(), nullptr);
    for (int i = 0; i < 3; ++i)
        windows.animate(kDt);
    const float inFrame = bg->getInAnimator()->getCurrentFrame();
    EXPECT_GT(inFrame, 0.0f);
    // Closed and opened with no animate between, so the registry never sees the request.
    bg->close(true);
    bg->open();
    EXPECT_TRUE(bg->isOpen());
    EXPECT_FALSE(bg->hasFinishedRequest());
    bg->open();
    EXPECT_FALSE(bg->isFinished());
    bg->close(true);
    EXPECT_TRUE(bg->getOutAnimator()->isPlaying());
    // The window is already closed, so this call only changes the stored request from true to
    // false; the running fade-out is neither stopped nor begun again.
    bg->close(false);
    EXPECT_FALSE(bg->hasFinishedRequest());
    EXPECT_TRUE(bg->getOutAnimator()->isPlaying()) << "the fade-out goes on";
    bg->close(true);
    bg->open();
    // 30 frames are well past the 10 of the fade-out, so a request that had survived the opening
    // would have deleted the window by now.
    for (int i = 0; i < 30; ++i)
        windows.animate(kDt);
    EXPECT_EQ(windows.getWindow(MainMenuWindowRegistry::kSlotBackground), bg) << "opened again: kept";
    bg->close(true);
    windows.animate(kDt);
    EXPECT_EQ(windows.getWindow(MainMenuWindowRegistry::kSlotBackground), bg)
        << "kept while the fade-out plays";
    // Asks the registry and not the window, because the window is gone after the pass in which its
    // fade-out ends.
    for (int i = 0; i < 30 && windows.hasWindow(MainMenuWindowRegistry::kSlotBackground); ++i)
        windows.animate(kDt);
    EXPECT_FALSE(windows.hasWindow(MainMenuWindowRegistry::kSlotBackground));
}

TEST_F(MainMenuTest, TheGridLoopWaitsForTheFadeIn) {
    addBackgroundLayout();
    MainMenu* menu = open(1);
    ASSERT_NE(menu, nullptr);
    MainMenuWinBackground* bg = background(menu);
    ASSERT_NE(bg, nullptr);
    int frames = 0;
    for (; frames < 60 && !bg->isLoopStarted(); ++frames) {
        // Read before animate, so a loop that started in the very call that finishes the fade-in
        // would also count as too early.
        const bool fadingIn = bg->isBusy();
        bg->animate(kDt);
        EXPECT_FALSE(bg->isLoopStarted() && fadingIn)
            << "the loop started during the fade-in, frame " << frames;
        EXPECT_EQ(bg->getLoopAnimator()->isPlaying(), bg->isLoopStarted());
    }
    // The fade-in takes 10 frames, so a smaller count means the loop did not wait. If it never
    // starts, the count ends at 60 and the next check fails.
    EXPECT_GE(frames, 10);
    EXPECT_TRUE(bg->getLoopAnimator()->isPlaying());
    // Closing stops the grid loop at once, without an animate between.
    bg->close(true);
    EXPECT_FALSE(bg->getLoopAnimator()->isPlaying());
}

// The first opening after start-up or a load plays the fade-in; the next one starts it at its end,
// so the grid loop starts at the window's second animate.
TEST_F(MainMenuTest, OpeningsPlayAgainOnlyAfterALoad) {
    addBackgroundLayout();
    struct Opening {
        bool loadBefore;
        bool skipped;
    };
    // The order of the cases is the test: the first opening plays the fade-in, the second finds it
    // already seen and skips it, and the load before the third makes it play again.
    for (const Opening& opening : {Opening{false, false}, Opening{false, true}, Opening{true, false}}) {
        if (opening.loadBefore) {
            ASSERT_NE(saveServices().onGameLoadedMenu, nullptr);
            // Calls the hook directly in place of a real load.
            saveServices().onGameLoadedMenu();
        }
        MainMenu* menu = open(0);
        ASSERT_NE(menu, nullptr);
        MainMenuWinBackground* bg = background(menu);
        ASSERT_NE(bg, nullptr);
        vxgl::scl::CAnimatorBase* in = bg->getInAnimator();
        // A skipped fade-in already stands on its end frame right after the opening, while one
        // that plays stands before it.
        EXPECT_EQ(in->getCurrentFrame() == in->getEndFrame(), opening.skipped) << opening.loadBefore;
        bg->animate(kDt);
        EXPECT_FALSE(bg->isLoopStarted());
        bg->animate(kDt);
        EXPECT_EQ(bg->isLoopStarted(), opening.skipped) << opening.loadBefore;
        // The top menu takes input once its list has opened.
        for (int i = 0; i < 3; ++i)
            step();
        pressCancel();
        // The menu must be gone before the next case, which pushes a new one on the same layer.
        EXPECT_GT(runUntilClosed(), 0);
    }
}

TEST_F(MainMenuTest, CancelClosesTheMenuThroughTheBackgroundsFadeOut) {
    addBackgroundLayout();
    MainMenu* menu = open(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getStateManager()->getDepth(), 2u);
    for (int i = 0; i < 5; ++i)
        step();
    pressCancel();
    const int frames = runUntilClosed();
    // The fade-out's 10 frames, the bottom state's pop and the mode's own pop.
    EXPECT_GE(frames, 10);
    // A fade-out of 10 frames and two pops come to about 12; one that began again from its start
    // and played twice would take 20 or more and fail here.
    EXPECT_LT(frames, 20);
}

TEST_F(MainMenuTest, ALayoutWithoutAnyPaneOrAnimationRunsAndIsLoggedOnce) {
    // Started before the menu opens, because names can already be missed while it is being made.
    // It hides the fixture's log of the same name within this test.
    platform::DebugOutputCapture log;
    MainMenu* menu = open(0);
    ASSERT_NE(menu, nullptr);
    MainMenuWinBackground* bg = background(menu);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getRoot(), nullptr);
    EXPECT_EQ(bg->getInAnimator(), nullptr);
    for (int i = 0; i < 3; ++i)
        step();
    // The background, the top menu's list and its banner: one line each, however many names
    // each of them misses and however many frames look them up.
    const std::string text = log.text();
    int lines = 0;
    for (size_t at = text.find("main menu: layout"); at != std::string::npos;
         at = text.find("main menu: layout", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3) << text;
    pressCancel();
    // Without an out animation there is no fade to wait for, and the menu must still find its way
    // to the end.
    EXPECT_GT(runUntilClosed(), 0);
}

// ---- the embedded screens ----

TEST_F(MainMenuTest, SaveDatabaseAndOptionsRunTheirScreenAndReturnToTheStateBelow) {
    MainMenu* menu = open(1);
    ASSERT_NE(menu, nullptr);
    MainMenuStateManager& states = *menu->getStateManager();
    // Stands below the embedded screens as the state to come back to, known by its index 42.
    states.pushState(createGameObject<RecordingState>(menu, "top", log, frameNo));
    for (int32_t index : std::initializer_list<int32_t>{MainMenuStateManager::kStateDatabase,
                                                        MainMenuStateManager::kStateOption}) {
        // Puts the embedded state on top of the recording one; only one of the two casts below
        // matches in each round.
        states.changeState(index);
        ASSERT_EQ(states.getTop()->getIndex(), index);
        if (auto* database = dynamic_cast<MainMenuStateDatabase*>(states.getTop())) {
            ASSERT_NE(database->getScreen(), nullptr);
            EXPECT_EQ(database->getScreen()->getValue(), 0);
            // The library runs until the player leaves its top menu.
            step();
            ASSERT_EQ(states.getTop()->getIndex(), index);
            pressCancel();
            // Fetches the top state anew in each round: once the screen has finished, the database
            // state may be deleted and its old pointer must not be followed.
            for (int i = 0; i < 30 && states.getTop()->getIndex() == index; ++i)
                step();
        }
        if (auto* option = dynamic_cast<MainMenuStateOption*>(states.getTop())) {
            ASSERT_NE(option->getScreen(), nullptr);
            EXPECT_EQ(option->getScreen()->getPage(), OptionBase::kPageMenu);
            // The options page runs until the player backs out; nothing changed, nothing is saved.
            step();
            EXPECT_EQ(states.getTop(), option);
            pressCancel();
            // Compares the pointer without following it, so the check holds even after the option
            // state is deleted.
            for (int i = 0; i < 30 && states.getTop() == option; ++i)
                step();
        }
        EXPECT_EQ(states.getTop()->getIndex(), 42) << "the finished screen popped " << index;
    }
}

TEST_F(MainMenuTest, TheSaveItemStoresTheLocationFirstAlsoWithoutAField) {
    struct Case {
        MainMenuFieldSaveHook hook;
        int32_t map;
    };
    // Static, so that the lambda below can reach it without a capture; it is set afresh because
    // its contents would last into a repeated run.
    static ResumeRecord fieldRecord;
    fieldRecord = ResumeRecord{};
    fieldRecord.fieldMap = 12;
    fieldRecord.angle = 90.0f;
    fieldRecord.x = 1.5f;
    const MainMenuFieldSaveHook onField = [] {
        UserDataGlobal::storeRecord(fieldRecord);
        return true;
    };
    const MainMenuFieldSaveHook noWorld = [] { return false; };
    MainMenu* menu = open(1);
    ASSERT_NE(menu, nullptr);
    MainMenuStateManager& states = *menu->getStateManager();
    // With no hook, or one that answers false, the stored map stays 0; the field's hook stores its
    // record first and the map becomes 12.
    for (const Case& c : {Case{nullptr, 0}, Case{noWorld, 0}, Case{onField, 12}}) {
        // Wipes the record before each case, so the map read below can only come from this case's
        // save item.
        UserDataGlobal::storeRecord(ResumeRecord{});
        setMainMenuFieldSaveHook(c.hook);
        states.changeState(MainMenuStateManager::kStateSave);
        auto* save = dynamic_cast<MainMenuStateSave*>(states.getTop());
        ASSERT_NE(save, nullptr);
        EXPECT_NE(save->getScreen(), nullptr) << "the save screen runs embedded";
        int32_t block[UserDataGlobal::kResumeWords];
        UserDataGlobal::getResumeBlock(block);
        EXPECT_EQ(block[0], 0) << "a stored position";
        EXPECT_EQ(block[1], c.map);
        states.popState();
        // Lets the popped save state be deleted before the next case pushes another.
        step();
    }
    // The hook is set outside the menu and would otherwise stay in place for later tests.
    setMainMenuFieldSaveHook(nullptr);
}

TEST_F(MainMenuTest, PlayEffectAnswersNoneBeyondTheGroupsRead) {
    MainMenu* menu = open(1);
    ASSERT_NE(menu, nullptr);
    // With no player the count is 0 and the loop tries -1, 0 and 15; with 3 groups it would try
    // -1, 3 and 18. Index groups is the first one past the end.
    const int32_t groups =
        int32_t(menu->getEffectPlayer() != nullptr ? menu->getEffectPlayer()->getGroups().size() : 0);
    for (int32_t group : {-1, groups, groups + 15})
        EXPECT_EQ(menu->playEffect(group, Vector3(0.0f, 0.0f, 0.0f)), -1) << group;
    EXPECT_EQ(menu->playEffectAtScreen(groups, Vector3(0.0f, 0.0f, 0.0f)), -1);
}

} // namespace main_menu_test
