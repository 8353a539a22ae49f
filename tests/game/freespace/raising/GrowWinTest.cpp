// The raising app on the phone, driven by scripted keys: the first visit's opening and start
// choice, a visit with a question (preview, another question, answering), a visit without one,
// the complete screen and the ending's reset, and the achievement of the last evolution; and
// which gauge panes show for a previewed answer.
#include <gtest/gtest.h>

#include <cstdio>

#include "../phone/PhoneTestSupport.h"
#include "freespace/raising/FreeSpaceGrowData.h"
#include "freespace/raising/FreeSpaceGrowHost.h"
#include "freespace/raising/FreeSpaceGrowManager.h"
#include "freespace/raising/FreeSpaceGrowState.h"
#include "freespace/raising/FreeSpaceGrowWin.h"
#include "freespace/raising/FreeSpaceGrowWinMonsterMove.h"
#include "platform/system/Crt.h"
#include "screenlayout/PaneBase.h"

namespace {

using freespace::FreeSpaceGrowManager;
using freespace::FreeSpaceGrowWin;

// Tables that must match whatever the save holds use this condition, so the tests can count on a
// question and a message being available.
constexpr const char* kAnyState = "CHANNEL_GROW_COND_NO_CONDITION";
// Length of the in and out animations the fake layout declares. It is short so that the waits for
// a mode to open or close take few frames.
constexpr uint16_t kFrames = 6;

// The last field is padded with a space, not a zero, so number must have two digits: (2, 11) gives
// "status_acc_02_0011". The tests use 11 to 15, one for each pane of a gauge.
std::string gaugePane(int variant, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "status_acc_%02d_00%2d", variant, number);
    return name;
}

// The panes the checks look at, and "in"/"out" animations of a few frames.
void cacheNurtureLayout() {
    layoutfile::LayoutDescription d;
    // The second field of a pane is worked out from its name: "txt_text" gets 2, "Null_a" gets 0,
    // and the rest get 1. Both of the first two letters are tested so that "tex_monster_image"
    // gets 1 and not 2.
    for (const char* pane :
         {"Root_caption", "Root_playscreen", "Null_a", "Null_b", "Null_c", "tex_monster_image", "txt_text",
          "txt_text_0000", "txt_text_0001", "star0001", "17_text_n02_01"})
        d.panes.push_back(
            {pane, uint8_t(pane[0] == 't' && pane[1] == 'x' ? 2 : (pane[0] == 'N' ? 0 : 1)), false});
    // Three variants of five panes each, under the names the gauge test later looks up on the
    // window's layout.
    for (int variant = 1; variant <= 3; ++variant)
        for (int number = 11; number <= 15; ++number)
            d.panes.push_back({gaugePane(variant, number), 1, false});
    d.animationTags = {{"caption_in", 0, kFrames, {"Root_caption"}},
                       {"caption_out", 0, kFrames, {"Root_caption"}},
                       {"playscreen_ac_in", 0, kFrames, {"Root_playscreen"}},
                       {"playscreen_ac_out", 0, kFrames, {"Root_playscreen"}},
                       {"playscreen_b_in", 0, kFrames, {"Root_playscreen"}},
                       {"playscreen_b_out", 0, kFrames, {"Root_playscreen"}},
                       {"hilight01", 0, 20, {"Null_a"}}};
    // The description is stored under the layout name the window class itself declares, so this
    // has to run before a test creates a window.
    layoutfile::cacheLayoutDescription(FreeSpaceGrowWin::kLayoutName, d);
}

class GrowWinTest : public phonetest::PhoneTest {
protected:
    // The phone fixture is set up first; the app registration, layout and event flags must then be
    // in place before a test body opens the phone.
    void SetUp() override {
        PhoneTest::SetUp();
        freespace::registerRaisingApp();
        cacheNurtureLayout();
        UserDataEvent::setExecuted(36, true, 0);
        UserDataEvent::setExecuted(1098, true, 0);
    }
    void TearDown() override {
        // The tables live in a singleton that outlasts the fixture. Dropping it here keeps one
        // test's rows out of the next, which loads its own through loadGrow.
        freespace::FreeSpaceGrowData::destroyInstance();
        PhoneTest::TearDown();
    }
    // Ten monsters, row 9 reached from monster 0 at wit 5; two questions that always match.
    void loadGrow() {
        GrowTableSet set;
        for (int32_t tag = 0; tag < 10; ++tag) {
            GrowMainSpec row;
            row.tag = getTagName(TagGroup::GrowTrainer, tag, "");
            row.image = std::to_string(tag);
            row.conditions[0] = {"CHANNEL_GROW_COND_EVO_DAYS", ""};
            set.main.push_back(row);
        }
        // Replaces the condition the loop gave row 9. It refers to row 0 by tag, so it has to come
        // after the loop has filled the rows.
        set.main[9].conditions = {GrowConditionSpec{"CHANNEL_GROW_COND_TARGET_MONSTER", set.main[0].tag},
                                  GrowConditionSpec{"CHANNEL_GROW_COND_WIT_NOW_HIGH", "5"}};
        for (int32_t q = 0; q < 2; ++q) {
            GrowQuestionSpec question;
            question.tag = getTagName(TagGroup::GrowQuestion, q, "");
            // The fifth change differs by question (1 for question 0, 2 for question 1), so a test
            // can tell from the fifth parameter which question was really answered.
            question.answers[0].changes = {"1", "0", "0", "0", std::to_string(q + 1)};
            // A loss larger than the five panes of a gauge: from vitality 2 the preview aims at
            // -7, which must show as two lost panes and nothing below them.
            question.answers[1].changes = {"-9", "0", "0", "0", "0"};
            // One answer that does everything at once: vitality +9 overshoots the gauge, wit +5
            // reaches the evolution to row 9 from any wit, and +10 on the fifth parameter meets
            // the ending's condition below.
            question.answers[2].changes = {"9", "0", "5", "0", "10"};
            question.conditions[0] = {kAnyState, ""};
            set.questions.push_back(question);
        }
        set.normalMessages.push_back({"", {GrowConditionSpec{kAnyState, ""}}});
        set.evolutionMessages.push_back({"", {GrowConditionSpec{kAnyState, ""}}});
        set.endings.push_back({{}, {GrowConditionSpec{"CHANNEL_GROW_COND_STATE_CHECK_HIGH", "10"}}});
        FolderTableSink sink(m_folder, {"Saves_EN"});
        // The rows are written out as table files and read back through the real loader, so the
        // tests run on parsed data and not on the structs built above.
        ASSERT_TRUE(writeGrowTables(sink, set));
        ASSERT_TRUE(freespace::FreeSpaceGrowData::getInstance()->loadAll());
        loadChannels(std::vector<std::string>(8, ""));
    }
    // Passes the same values for both parameter arrays. The pointers carry no length, so callers
    // must give all five values.
    static void saveRaising(int32_t tag, std::vector<int32_t> current, uint8_t state) {
        UserDataSNS::setMonsterState(uint8_t(tag), current.data(), current.data(), state);
    }
    // Null when the phone is closed or when something other than the raising app is on top, such
    // as the home screen after the app has closed.
    FreeSpaceGrowManager* app() const {
        return phone() != nullptr ? dynamic_cast<FreeSpaceGrowManager*>(phone()->getTop()) : nullptr;
    }
    // Fetch the window anew after each key press or wait instead of keeping the pointer: once the
    // app has closed, this returns null.
    FreeSpaceGrowWin* win() const { return app() != nullptr ? app()->getWindow() : nullptr; }
    // Opens the phone and the app on the first icon of the second row.
    bool openApp() {
        if (!open(GAME_MODE_TYPE_FREE_SPACE))
            return false;
        press({"DOWN_ARROW"});
        press({kDecide});
        // True as soon as the window exists, which is before it takes keys. Callers follow up with
        // reach() for the mode they need.
        return win() != nullptr;
    }
    // Waits for the input as well as the mode, because a mode can be current before its keys are
    // accepted. The window is looked up again on each check, so it may appear during the wait.
    bool reach(int32_t mode) {
        return runUntil(
            [&] { return win() != nullptr && win()->getMode() == mode && win()->isInputEnabled(); });
    }
    bool backHome() {
        return runUntil([this] { return phone() != nullptr && phone()->getTop() == top(); });
    }
    // As the tests below use it: 0 without a raising, 1 while one is running, 2 once it is
    // complete.
    static int32_t savedState() { return UserDataSNS::getGameState(); }
};

// The window asks its app only as the host it is handed: on a host that is no raising app, its
// start hands the host the state it makes (reading the host's reset request) and opens on the
// introduction of a save without a raising.
TEST_F(GrowWinTest, AWindowStartsOnAHostOfItsOwnAndHandsItTheStateItMakes) {
    loadGrow();
    ASSERT_TRUE(open(GAME_MODE_TYPE_FREE_SPACE));
    struct Host final : freespace::FreeSpaceGrowHost {
        // The host owns the state it was handed. The destructor body runs while the reset flag is
        // still alive, so a state that refers to that flag is gone before the flag is.
        ~Host() { delete state; }
        void setState(freespace::FreeSpaceGrowState* made) override {
            ++handed;
            state = made;
        }
        const freespace::GrowQuestionData* pickQuestion() const override { return nullptr; }
        const freespace::GrowMessageData* pickNormalMessage() const override { return nullptr; }
        const freespace::GrowMessageData* getEvolutionMessage() const override { return nullptr; }
        const freespace::GrowEndingData* getEnding() const override { return nullptr; }
        // Answers -1 until a state has been handed over, since the window may ask before that.
        int32_t getMonsterTag() const override { return state != nullptr ? state->getMonsterTag() : -1; }
        void getParams(std::vector<int32_t>&) const override {}
        void addParams(const std::vector<int32_t>&) override {}
        void setGameState(int32_t) override {}
        bool isComplete() const override { return false; }
        void setResetRequest(bool request) override { reset = request; }
        bool* resetRequestFlag() override { return &reset; }
        Camera* getOwnerCamera() override { return nullptr; }
        EffectManager* getOwnerEffectManager() override { return nullptr; }
        freespace::FreeSpaceGrowState* state = nullptr;
        int32_t handed = 0;
        bool reset = false;
    } host;
    {
        // The inner block makes the window go away before the host, whose destructor deletes the
        // state the window works with.
        FreeSpaceGrowWin window(&host);
        window.start();
        EXPECT_EQ(host.handed, 1);
        ASSERT_NE(host.state, nullptr);
        EXPECT_EQ(window.getGameState(), 0);
        EXPECT_EQ(window.getMode(), FreeSpaceGrowWin::kIntro);
    }
}

TEST_F(GrowWinTest, ACancelDuringTheOpeningLeavesWithoutARaising) {
    loadGrow();
    ASSERT_TRUE(open(GAME_MODE_TYPE_FREE_SPACE));
    press({"DOWN_ARROW"});
    // Cancels on the first page, halfway through, and after the four decides that lead to the
    // start choice. Each round ends back on the home screen with the icon still selected, so the
    // next needs just a decide.
    for (int32_t decides : {0, 2, 4}) {
        press({kDecide});
        ASSERT_NE(win(), nullptr) << decides;
        EXPECT_EQ(win()->getGameState(), 0);
        ASSERT_TRUE(reach(FreeSpaceGrowWin::kOpening)) << decides;
        for (int32_t d = 0; d < decides; ++d)
            press({kDecide});
        EXPECT_EQ(win()->getMode(),
                  decides == 4 ? FreeSpaceGrowWin::kStartChoice : FreeSpaceGrowWin::kOpening);
        EXPECT_EQ(win()->getMovement()->getBehaviour()->getFrame(), 0) << "the monster waits for a raising";
        press({kCancel});
        EXPECT_EQ(win()->getMode(), FreeSpaceGrowWin::kIntroClose);
        ASSERT_TRUE(backHome()) << decides;
        EXPECT_EQ(savedState(), 0);
        // 255 is the saved tag when there is no monster.
        EXPECT_EQ(UserDataSNS::getMonsterTag(), 255);
    }
}

TEST_F(GrowWinTest, StartingAsksAtOnceThePreviewFollowsTheCursorAndAnAnswerIsFinal) {
    // A new raising draws its first figures at random; a fixed sequence keeps the wit of this run
    // below the evolution the table offers at 5, whatever ran before in the process.
    platform::srand(1);
    loadGrow();
    ASSERT_TRUE(openApp());
    ASSERT_TRUE(reach(FreeSpaceGrowWin::kOpening));
    for (int d = 0; d < 4; ++d)
        press({kDecide});
    ASSERT_EQ(win()->getMode(), FreeSpaceGrowWin::kStartChoice);
    press({kDecide});
    EXPECT_EQ(win()->getGameState(), 1);
    EXPECT_TRUE(win()->isQuestionReady()) << "no map entries needed for the first question";
    ASSERT_TRUE(reach(FreeSpaceGrowWin::kMain));
    EXPECT_GT(win()->getMovement()->getBehaviour()->getFrame(), 0) << "the monster moves from the start";
    ASSERT_TRUE(win()->hasQuestion());
    EXPECT_EQ(win()->getPreview(), win()->getQuestion().answers[0].changes);

    press({"DOWN_ARROW"});
    EXPECT_EQ(win()->getCursor(), 1);
    EXPECT_EQ(win()->getPreview(), win()->getQuestion().answers[1].changes);
    // Another question: SQUARE picks again; the preview is that of the new question's answer.
    for (int i = 0; i < 6; ++i) {
        press({"SPACE"});
        // With two questions a new pick may be the same one again, so the check compares the
        // preview with the current question instead of expecting a change.
        EXPECT_EQ(win()->getPreview(), win()->getQuestion().answers[size_t(win()->getCursor())].changes);
    }
    press({"UP_ARROW"});
    ASSERT_EQ(win()->getCursor(), 0);
    std::vector<int32_t> before;
    app()->getParams(before);
    // Remembered before answering, both to predict the fifth parameter and to show that later keys
    // don't swap the question.
    const int32_t asked = win()->getQuestion().questionTag;
    press({kDecide});
    EXPECT_TRUE(win()->isAnswered());
    EXPECT_EQ(UserDataSNS::getMapChangeCount(), 0);
    std::vector<int32_t> after;
    app()->getParams(after);
    // The first parameter stops at 5: a random start of 3 becomes 4, while 5 stays 5.
    EXPECT_EQ(after[0], std::min(before[0] + 1, 5));
    // A new raising starts the fifth parameter at 0, so it now equals the answered question's own
    // change: 1 for question 0, 2 for question 1.
    EXPECT_EQ(after[4], asked + 1);
    // The change is now part of the parameters; a preview left standing would show it a second
    // time on top of them.
    EXPECT_EQ(win()->getPreview(), (std::array<int32_t, 5>{}));
    press({"SPACE"});
    press({"DOWN_ARROW"});
    EXPECT_EQ(win()->getQuestion().questionTag, asked) << "nothing but decide or cancel after answering";
    EXPECT_EQ(win()->getMode(), FreeSpaceGrowWin::kMain);
    press({kDecide});
    EXPECT_EQ(win()->getMode(), FreeSpaceGrowWin::kClose);
    ASSERT_TRUE(backHome());
    EXPECT_EQ(savedState(), 1);
    EXPECT_EQ(UserDataSNS::getMonsterTag(), 0);
}

TEST_F(GrowWinTest, AVisitBeforeThreeMapEntriesHasNoQuestion) {
    loadGrow();
    saveRaising(0, {3, 3, 4, 0, 0}, 1);
    UserDataSNS::clearMapChangeCount();
    // A single entry, below the three the question needs.
    UserDataSNS::countMapChange();
    ASSERT_TRUE(openApp());
    ASSERT_TRUE(reach(FreeSpaceGrowWin::kMain));
    EXPECT_FALSE(win()->isQuestionReady());
    EXPECT_EQ(win()->getMenu(), -1);
    press({"SPACE"});
    EXPECT_FALSE(win()->hasQuestion());
    press({kCancel});
    EXPECT_EQ(win()->getMode(), FreeSpaceGrowWin::kClose);
    ASSERT_TRUE(backHome());
    // The visit neither used up nor added to the count, so the wait for the next question goes on
    // from where it was.
    EXPECT_EQ(UserDataSNS::getMapChangeCount(), 1);
}

TEST_F(GrowWinTest, ACompletingAnswerWaitsForTheNextVisitWhoseEndingResetsTheRaising) {
    loadGrow();
    // The third answer takes wit from 4 to its maximum of 5, enough for row 9, and the fifth
    // parameter from 0 to 10, enough for the ending.
    saveRaising(0, {3, 3, 4, 0, 0}, 1);
    UserDataSNS::setMapChangeCountFull();
    ASSERT_TRUE(openApp());
    ASSERT_TRUE(reach(FreeSpaceGrowWin::kMain));
    press({"DOWN_ARROW"});
    press({"DOWN_ARROW"});
    press({kDecide});
    EXPECT_TRUE(app()->isComplete());
    EXPECT_EQ(win()->getMode(), FreeSpaceGrowWin::kMain) << "the complete screen waits for the next visit";
    press({kDecide});
    ASSERT_TRUE(backHome());
    EXPECT_EQ(savedState(), 2) << "wit 5 made monster 0 grow into monster 9";
    EXPECT_EQ(UserDataSNS::getMonsterTag(), 9);
    // The evolution is already saved, but the achievement is marked when the app is next opened.
    EXPECT_FALSE(PlatformAchievement::isMarked(40));

    // The next visit: the complete screen, then four pages.
    press({kDecide});
    ASSERT_NE(win(), nullptr);
    EXPECT_TRUE(PlatformAchievement::isMarked(40)) << "the last monster's evolution";
    ASSERT_TRUE(reach(FreeSpaceGrowWin::kComplete));
    press({kDecide});
    ASSERT_TRUE(reach(FreeSpaceGrowWin::kEnding));
    for (int32_t page = 0; page < 3; ++page) {
        EXPECT_EQ(win()->getEndingPage(), page);
        // Cancel on the second page turns the page just as decide does; it doesn't leave the
        // ending.
        press({page == 1 ? kCancel : kDecide});
    }
    EXPECT_EQ(win()->getEndingPage(), 3);
    // Reaching the last page isn't enough: the request is raised by the decide on it, and the save
    // is back at state 0 once the app has closed.
    EXPECT_FALSE(app()->getResetRequest());
    press({kDecide});
    EXPECT_TRUE(app()->getResetRequest());
    EXPECT_EQ(win()->getMode(), FreeSpaceGrowWin::kEndingClose);
    ASSERT_TRUE(backHome());
    EXPECT_EQ(savedState(), 0);
    EXPECT_EQ(UserDataSNS::getMonsterTag(), 255);
    std::vector<int32_t> kept;
    UserDataSNS::getMonsterParams(kept);
    EXPECT_EQ(kept[4], 10) << "the parameters stay in the save";
}

TEST_F(GrowWinTest, GaugesShowKeptLostAndGainedPanesWithinTheMaximum) {
    // Variant 0 means no pane shown, 1 kept, 2 lost, 3 gained. From 4 to 1 the first pane is kept,
    // the next three are lost and the fifth stays empty; targets beyond 0 to 5 are cut off at the
    // ends.
    struct Case {
        int32_t current, target;
        std::array<int32_t, 5> variants;
    } cases[] = {
        {2, 4, {1, 1, 3, 3, 0}},  {4, 1, {1, 2, 2, 2, 0}}, {3, 9, {1, 1, 1, 3, 3}},
        {3, -6, {2, 2, 2, 0, 0}}, {0, 0, {0, 0, 0, 0, 0}}, {7, 7, {1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases)
        for (int32_t l = 0; l < 5; ++l)
            EXPECT_EQ(freespace::growGaugeVariant(c.current, c.target, l), c.variants[size_t(l)])
                << c.current << " -> " << c.target << " pane " << l;

    // On the window's panes: vitality 2 previewing +9 gains up to the fifth pane.
    loadGrow();
    saveRaising(0, {2, 4, 4, 0, 0}, 1);
    UserDataSNS::setMapChangeCountFull();
    ASSERT_TRUE(openApp());
    ASSERT_TRUE(reach(FreeSpaceGrowWin::kMain));
    press({"DOWN_ARROW"});
    press({"DOWN_ARROW"});
    ambrix::AXLayout* layout = win()->getLayout();
    for (int32_t l = 0; l < 5; ++l) {
        const int32_t expected = l < 2 ? 1 : 3;
        // Looks at all three variants of a pane, so a leftover from the previous preview would
        // fail as well as a missing one.
        for (int variant = 1; variant <= 3; ++variant) {
            vxgl::scl::CPaneBase* pane = layout->findPane(gaugePane(variant, 11 + l).c_str());
            ASSERT_NE(pane, nullptr);
            EXPECT_EQ(pane->isVisible(), variant == expected) << "pane " << l << " variant " << variant;
        }
    }
    // Two steps down from the third answer wrap round through the first to the second, the one
    // that takes 9 away.
    press({"DOWN_ARROW"});
    press({"DOWN_ARROW"});
    ASSERT_EQ(win()->getCursor(), 1);
    for (int32_t l = 0; l < 5; ++l)
        EXPECT_EQ(layout->findPane(gaugePane(2, 11 + l).c_str())->isVisible(), l < 2)
            << "every current pane lost";
    EXPECT_FALSE(layout->findPane("star0001")->isVisible());
    EXPECT_TRUE(layout->findPane("17_text_n02_01")->isVisible());
}

} // namespace
