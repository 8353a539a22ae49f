// The fragment reinforcement and support equipment modes: forwarding to their screens, removal
// once done, the party recomputed on leaving, the button-help style restored only when changed.
#include <memory>

#include "../SmallModeTestSupport.h"
#include "camera/effect/EffectManager.h"
#include "core/smallmode/GameModeReinforceFragment.h"
#include "core/smallmode/GameModeSupportEquip.h"
#include "core/rules/PartyParamsAccess.h"
#include "core/smallmode/ReinforceFragmentScreens.h"
#include "core/smallmode/SupportEquipMain.h"
#include "ui/widgets/ButtonHelp.h"
#include "core/CoreProbe.h"

using namespace modetest;

namespace {

// Runs the two modes through the fixture's manager with their screens swapped for fakes, so the
// tests can read what a mode did and in which order. The reinforcement fakes log the calls they
// receive and can end the mode through a static switch; the support screen finishes on its second
// update. The screens come from factories, which therefore have to be installed before a mode is
// requested. Requests take effect when the manager processes them, directly or within a frame, and
// several tests rely on that gap.
constexpr float kDt = 1.0f / 60.0f;

// Points at the running fixture's screenLog from set-up to the end of tear-down. The fakes write
// through it without a null check, so they must not run outside that span.
std::vector<std::string>* g_screenLog = nullptr;

struct LoggingStates final : ReinforceFragmentStateStack {
    using ReinforceFragmentStateStack::ReinforceFragmentStateStack;
    void initialize() override { g_screenLog->push_back("states initialize"); }
    void push(int32_t state) override { g_screenLog->push_back("states push " + std::to_string(state)); }
    void update(float) override {
        g_screenLog->push_back("states update");
        if (leaveNow)
            getMode().setDone();
    }
    void render() override { g_screenLog->push_back("states render"); }
    // Static because the factory creates the fake out of the test's reach; the value outlives a
    // test, so SetUp puts it back to false.
    static inline bool leaveNow = false;
};

struct LoggingWindows final : ReinforceFragmentWinManager {
    using ReinforceFragmentWinManager::ReinforceFragmentWinManager;
    void start() override { g_screenLog->push_back("windows start " + std::to_string(getArg())); }
    void finish() override { g_screenLog->push_back("windows finish"); }
    void update(float) override { g_screenLog->push_back("windows update"); }
    // The returned flag decides whether the mode goes on to draw the states: with true "states
    // render" follows, with false the mode's own render returns false as well.
    bool render() override {
        g_screenLog->push_back("windows render");
        return drawStates;
    }
    static inline bool drawStates = true;
};

struct RecordingParty final : PartyParamsAccess {
    // Member 1 is left out, so a recomputation that ignored membership would show up as three
    // recalcs instead of two.
    bool inParty[3] = {true, false, true};
    int32_t params[3][61] = {};
    int recalcs = 0;
    bool isInParty(int32_t m) override { return inParty[m]; }
    // Fills in the maxima only. Current HP and MP stay 0 here, so any other value the tests find
    // in them came in through setParam.
    void recalcParams(int32_t m) override {
        ++recalcs;
        params[m][kParamHpMax] = 100 + m;
        params[m][kParamMpMax] = 50 + m;
    }
    int32_t getParam(int32_t m, int32_t i) override { return params[m][i]; }
    void setParam(int32_t m, int32_t i, int32_t v) override { params[m][i] = v; }
};

class ReinforceFragmentTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        g_screenLog = &screenLog;
        LoggingStates::leaveNow = false;
        LoggingWindows::drawStates = true;
        ReinforceFragmentFactory factory;
        factory.createStates = [](GameModeReinforceFragment& mode) -> ReinforceFragmentStateStack* {
            return createGameObject<LoggingStates>(mode);
        };
        factory.createWindows = [](int64_t arg) -> ReinforceFragmentWinManager* {
            return createGameObject<LoggingWindows>(arg);
        };
        setReinforceFragmentFactory(factory);
        setPartyParamsAccess(&party);
    }
    void TearDown() override {
        setReinforceFragmentFactory(ReinforceFragmentFactory());
        setPartyParamsAccess(nullptr);
        SmallModeTest::TearDown();
        g_screenLog = nullptr;
    }
    std::vector<std::string> screenLog;
    RecordingParty party;
};

} // namespace

TEST_F(ReinforceFragmentTest, StartsItsPartsAndForwardsTheFramePasses) {
    GAMEMODE_CREATE_DATA request;
    request.setReinforceFragment(0, 42);
    manager->requestPush(0, request);
    // One frame covers the push, the start, an update and a render. The states are initialized
    // before the windows start, state 0 is pushed after that, and in both passes the windows go
    // before the states.
    frame(kDt);
    auto* mode = top<GameModeReinforceFragment>(0);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getEffects()->groups(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(screenLog, (std::vector<std::string>{"states initialize", "windows start 42", "states push 0",
                                                   "windows update", "states update", "windows render",
                                                   "states render"}));
    screenLog.clear();
    LoggingWindows::drawStates = false;
    EXPECT_FALSE(mode->render());
    EXPECT_EQ(screenLog, (std::vector<std::string>{"windows render"}));
}

TEST_F(ReinforceFragmentTest, OnceDoneItOnlyAsksForRemovalThenRecomputesThePartyOnce) {
    GAMEMODE_CREATE_DATA request;
    request.setReinforceFragment(0, 1);
    manager->requestPush(0, request);
    // Handles the push without running a frame, so the mode has had no update when leaveNow is
    // set.
    manager->processRequests();
    auto* mode = top<GameModeReinforceFragment>(0);
    LoggingStates::leaveNow = true;
    mode->update(kDt);
    ASSERT_TRUE(mode->isDone());
    screenLog.clear();
    mode->update(kDt);
    mode->update(kDt);
    EXPECT_TRUE(screenLog.empty()) << "no screen is updated after done";
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 2u);
    // Two removal requests are waiting, yet recalcs must end at 2, one for each member present; a
    // second recomputation would make it 4.
    manager->processRequests();
    EXPECT_EQ(party.recalcs, 2) << "members 0 and 2 are in the party";
    // Current values are raised to the new maxima: HP 100 + 0 for member 0 and MP 50 + 2 for
    // member 2, while absent member 1 keeps 0.
    EXPECT_EQ(party.params[0][PartyParamsAccess::kParamHp], 100);
    EXPECT_EQ(party.params[2][PartyParamsAccess::kParamMp], 52);
    EXPECT_EQ(party.params[1][PartyParamsAccess::kParamHp], 0);
    EXPECT_EQ(screenLog.front(), "windows finish");
}

namespace {

struct FinishingScreen final : SupportEquipMain {
    // The first update tests 1 >= 2 and stays unfinished, the second finishes; later updates
    // remain finished because the count only grows.
    void update(float) override { setFinished(++updates >= 2); }
    int updates = 0;
};

class SupportEquipTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        SupportEquipMain::setFactory([]() -> SupportEquipMain* { return createGameObject<FinishingScreen>(); });
        m_bar = std::make_unique<ButtonHelp>();
    }
    void TearDown() override {
        SupportEquipMain::setFactory(nullptr);
        m_bar.reset();
        SmallModeTest::TearDown();
    }
    std::unique_ptr<ButtonHelp> m_bar;
};

} // namespace

TEST_F(SupportEquipTest, PopsLayerZeroOnceFinishedAndLeavesTheBarInItsEventStyle) {
    struct Case {
        bool eventStyleBefore;
        bool eventStyleWhileOpen;
    } cases[] = {{true, false}, {false, false}};
    for (const Case& c : cases) {
        m_bar->setEventStyle(c.eventStyleBefore);
        // The field mode lies beneath so that layer 0 keeps a mode once the equipment mode is
        // popped; the requestPop closing the loop removes it before the next case.
        manager->requestPush(0, data(GAME_MODE_TYPE_FIELDMAP, spec("field")));
        manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_SUPPORT_EQUIP));
        manager->processRequests();
        ASSERT_NE(top<GameModeSupportEquip>(0), nullptr);
        EXPECT_TRUE(manager->isAnimateDuringEvent());
        EXPECT_EQ(m_bar->isEventStyle(), c.eventStyleWhileOpen);
        frame(kDt);
        EXPECT_NE(top<GameModeSupportEquip>(0), nullptr);
        frame(kDt); // the screen finishes; the pop of layer 0 runs in the same frame
        EXPECT_EQ(top<GameModeSupportEquip>(0), nullptr);
        EXPECT_FALSE(manager->isAnimateDuringEvent());
        EXPECT_TRUE(m_bar->isEventStyle()) << "also when it was in its normal style before";
        manager->requestPop(0);
        manager->processRequests();
    }
}

TEST_F(SupportEquipTest, OnAnotherLayerTheFinishedScreenStillAsksForLayerZero) {
    // Built by hand and updated directly, so the manager processes nothing and the requests stay
    // in the queue to be counted.
    auto* mode = createGameObject<GameModeSupportEquip>(manager);
    mode->setLayer(1);
    mode->update(kDt);
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 0u);
    mode->update(kDt);
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 1u);
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 1), 0u);
    // The screen still reports finished here, so a mode that asked on each update would have
    // queued 2.
    mode->update(kDt);
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 1u) << "asked once, so the manager's rounds end";
    destroyGameObject(mode);
}

TEST_F(SupportEquipTest, OnLayerOneTheFinishedScreenPopsLayerZeroAndTheFrameEnds) {
    manager->requestPush(0, data(GAME_MODE_TYPE_FIELDMAP, spec("field")));
    manager->requestPush(1, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_SUPPORT_EQUIP));
    manager->processRequests();
    // Counted after both pushes, so the drop by one is the field mode's group; the equipment mode
    // stays on layer 1 until the test pops it.
    const int32_t groups0 = manager->getGroupCount(0);
    frame(kDt);
    frame(kDt);
    EXPECT_EQ(manager->getGroupCount(0), groups0 - 1);
    EXPECT_NE(top<GameModeSupportEquip>(1), nullptr);
    manager->requestPop(1);
    manager->processRequests();
}
