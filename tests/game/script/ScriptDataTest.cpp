// The project's own scripts from data/Script: the preload, an AI script driving a recording
// stand-in enemy through a whole wait-stroll-notice-chase cycle, and the macro scripts' events.
#include "ScriptFieldSupport.h"
#include "ScriptTestSupport.h"

#include "camera/PositionTarget.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameModeManager.h"
#include "script/ScriptProgramTables.h"

using namespace scripttest;

namespace {

class ScriptDataTest : public ScriptHostTest {
protected:
    std::filesystem::path rootFolder() const override { return NERITH_DATA_DIR; }

    void SetUp() override {
        ScriptHostTest::SetUp();
        if (HasFatalFailure())
            return;
        m_core->preloadScripts();
        m_field = std::make_unique<FieldScene>();
        m_enemy = &m_field->addEnemy(5, 70);
        m_enemy->character->setActiveScript(true);
        m_field->player.character->setPosition(Vector3(1000.0f, 0.0f, 0.0f));
    }
    void TearDown() override {
        m_field.reset();
        ScriptHostTest::TearDown();
    }

    // One think step of a script, then the character's frame.
    void step(const char* script, float dt = 0.25f) {
        ASSERT_EQ(m_core->runScript(script), nspSQ::kScriptOk) << script;
        m_enemy->update(dt);
    }
    int32_t state() const { return m_enemy->brain.getState(); }

    std::unique_ptr<FieldScene> m_field;
    FieldActor* m_enemy = nullptr;
};

TEST_F(ScriptDataTest, PreloadRunsTheLibrariesAndKeepsTheAiScripts) {
    for (const char* function : {"radToDeg", "macroPut", "macroEncountNotice", "useFlameBomb"})
        EXPECT_EQ(eval(std::string("typeof ") + function), "function") << function;
    EXPECT_TRUE(m_core->isCached("ai_wait"));
    EXPECT_TRUE(m_core->isCached("ai_move"));
    EXPECT_FALSE(m_core->isCached("macro_battle")) << "scripts the data set lacks are simply absent";
    m_core->releaseTransient();
    EXPECT_TRUE(m_core->isCached("ai_wait")) << "preloaded scripts outlive the field";
}

TEST_F(ScriptDataTest, TheWaitingEnemyIdlesStrollsNoticesAndChases) {
    step("ai_wait");
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(m_enemy->model.playing(), "0 loop");
    // Idle until the wait time (1 s) has run out.
    for (int i = 0; i < 3; ++i)
        step("ai_wait");
    EXPECT_EQ(state(), 1);
    step("ai_wait");
    EXPECT_EQ(state(), 3) << "strolls to the spot the brain picked";
    EXPECT_EQ(m_enemy->model.playing(), "11 loop");
    for (int i = 0; i < 6 && state() == 3; ++i)
        step("ai_wait");
    EXPECT_EQ(state(), 1) << "back to idling at the spot";
    EXPECT_NEAR(m_enemy->character->getPosition().getX(), 100.0f, 1e-3f);
    EXPECT_NEAR(m_enemy->character->getRotation().getY(), 1.5707963f, 1e-5f) << "turned towards the spot";

    // The player walks into range: the enemy turns to the player, shows the exclamation and
    // hands over to the chase.
    m_field->player.character->setPosition(Vector3(100.0f, 0.0f, 200.0f));
    step("ai_wait");
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(m_enemy->character->getEmotionIcon(), 1);
    EXPECT_EQ(m_enemy->brain.getThinkState(), THINK_STATE_JOIN);
    EXPECT_EQ(m_enemy->model.playing(), "0 loop");
    EXPECT_EQ(m_enemy->model.getMotionSpeed(), 1.5f);

    step("ai_move");
    EXPECT_TRUE(m_enemy->brain.isNeedMove());
    EXPECT_EQ(m_enemy->brain.objective.getZ(), 200.0f);
    EXPECT_EQ(m_enemy->model.playing(), "21 loop");
    m_field->player.character->setPosition(Vector3(0.0f, 0.0f, -900.0f));
    m_enemy->brain.setState(0);
    step("ai_move");
    EXPECT_EQ(state(), 2) << "gives up once the player is out of reach";
    EXPECT_EQ(m_enemy->brain.getThinkState(), THINK_STATE_NORMAL);
    EXPECT_EQ(m_enemy->character->getEmotionIcon(), -1);
}

// An enemy placed on the map with the player already in its territory (a saved game loaded beside
// it) stands, turned to the player with the exclamation, for a second and a half before it runs;
// one that was on its rounds when the player came in runs at once.
TEST_F(ScriptDataTest, AnEnemyPlacedBesideThePlayerNoticesItBeforeItRuns) {
    m_field->player.character->setPosition(Vector3(100.0f, 0.0f, 200.0f));
    step("ai_tracking");
    EXPECT_EQ(state(), 4);
    EXPECT_EQ(m_enemy->character->getEmotionIcon(), 1);
    const Vector3 placed = m_enemy->character->getPosition();
    for (int i = 0; i < 5; ++i) {
        step("ai_tracking");
        const Vector3 at = m_enemy->character->getPosition();
        EXPECT_EQ(at.getX(), placed.getX()) << "still noticing after " << 0.25f * float(i + 2) << " s";
        EXPECT_EQ(at.getZ(), placed.getZ()) << "still noticing after " << 0.25f * float(i + 2) << " s";
    }
    EXPECT_EQ(placed.getZ(), 0.0f);
    EXPECT_GT(m_enemy->character->getRotation().getY(), 0.0f) << "turning to the player";
    step("ai_tracking");
    EXPECT_EQ(state(), 1) << "runs as an enemy on its rounds";
    EXPECT_GT(m_enemy->character->getPosition().getZ(), placed.getZ()) << "towards the player";
    EXPECT_EQ(m_enemy->model.playing(), "21 loop");

    // On its rounds (the waiting script has run), the enemy runs at a player it sees at once.
    m_field->player.character->setPosition(Vector3(0.0f, 0.0f, -900.0f));
    step("ai_tracking");
    EXPECT_EQ(state(), 0) << "gave up";
    step("ai_wait");
    ASSERT_EQ(state(), 1);
    const Vector3 player(100.0f, 0.0f, 200.0f);
    m_field->player.character->setPosition(player);
    const float away = (player - m_enemy->character->getPosition()).length();
    step("ai_tracking");
    EXPECT_LT((player - m_enemy->character->getPosition()).length(), away) << "runs at the player at once";
    EXPECT_EQ(state(), 1);
}

// Sight lost while noticing (the waiting script runs with the tracking script's state 4): the
// enemy starts its rounds over instead of standing for good.
TEST_F(ScriptDataTest, TheWaitingScriptStartsOverFromTheTrackingScriptsNoticing) {
    m_field->player.character->setPosition(Vector3(100.0f, 0.0f, 200.0f));
    step("ai_tracking");
    ASSERT_EQ(state(), 4);
    step("ai_wait");
    EXPECT_EQ(state(), 1);
}

TEST_F(ScriptDataTest, MacroScriptsStartTheirEvents) {
    GameModeManager manager;
    nspSQ::clearProgramMacroBuffer();
    EXPECT_EQ(m_core->callFunction("macroEncountNotice", 5), nspSQ::kScriptOk);
    ASSERT_EQ(manager.getEventManager()->getEventCount(), 1);
    std::vector<uint32_t> codes;
    EventCmdArgList cmd;
    while (manager.getEventManager()->fetchCommand(cmd) && cmd.getCode() != ECT_END)
        codes.push_back(cmd.getCode());
    EXPECT_EQ(codes, (std::vector<uint32_t>{0x75100001u, 0x73000002u, 0x70000001u}));

    m_field->player.character->setPosition(Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(m_core->callFunction("useFlameBomb", 0, 5), nspSQ::kScriptOk);
    EXPECT_EQ(manager.getEventManager()->getEventCount(), 2);
    EXPECT_EQ(getProgramPosition(0).getY(), 5.0f);
    EXPECT_EQ(nspSQ::getProgramMacroWord(0), 0) << "the buffer is clear after every macro";
}

} // namespace
