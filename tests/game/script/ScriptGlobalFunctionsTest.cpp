// The global functions of the table "SQ": random numbers, directions, save values, characters,
// forced encounters and the program macro buffer run now or as an event.
#include "ScriptFieldSupport.h"
#include "ScriptTestSupport.h"

#include <set>

#include "camera/PositionTarget.h"
#include "ProgramPositions.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/gamemode/TimeScaleController.h"
#include "event/chara/Chara.h"
#include "event/chara/EventExecChara.h"
#include "field/mode/FMCore.h"
#include "field/battle/FMStateGimmickForceEncount.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "script/ScriptAppSteps.h"
#include "script/ScriptProgramTables.h"
#include "script/ScriptSaveQueries.h"

using namespace scripttest;

// Gives the free helpers below the fixture's evaluation.
class ScriptGlobalsTest : public ScriptHostTest {
public:
    std::string evaluate(const std::string& expression) { return eval(expression); }
};

namespace {

std::set<std::string> draws(ScriptGlobalsTest& test, const std::string& expression, int calls = 300) {
    std::set<std::string> seen;
    for (int i = 0; i < calls; ++i)
        seen.insert(test.evaluate(expression));
    return seen;
}

using Set = std::set<std::string>;

TEST_F(ScriptGlobalsTest, RandomNumbersStayInTheirRanges) {
    EXPECT_EQ(draws(*this, "SQ.randRange(5, 3)"), (Set{"3", "4", "5"}));
    EXPECT_EQ(draws(*this, "SQ.randRange(4, 4)", 20), (Set{"4"}));
    EXPECT_EQ(draws(*this, "SQ.randPM(0)", 20), (Set{"0"}));
    EXPECT_EQ(draws(*this, "SQ.randPM(1)"), (Set{"-1", "0", "1"}));
    EXPECT_EQ(draws(*this, "SQ.randPM(-1)"), (Set{"-1", "0", "1"})) << "a negative bound means the same range";
    EXPECT_EQ(draws(*this, "SQ.randPercent(0)", 50), (Set{"false"}));
    EXPECT_EQ(draws(*this, "SQ.randPercent(100)", 50), (Set{"true"}));
    EXPECT_EQ(draws(*this, "SQ.randRangeF(3, 3)", 20), (Set{"3"}));
    EXPECT_EQ(draws(*this, "SQ.randRangeF(2, 1) >= 1.0 && SQ.randRangeF(2, 1) <= 2.0001"), (Set{"true"}));
    EXPECT_EQ(draws(*this, "SQ.randRange(-2147483647, 2147483647) != null", 20), (Set{"true"}))
        << "a range wider than 32 bits is drawn without overflow";
}

TEST_F(ScriptGlobalsTest, DirectionsFromOnePointToAnother) {
    struct Case {
        const char* from;
        const char* to;
        const char* dirY;
        const char* dirAll;
    };
    for (const Case& c : {
             Case{"0, 0, 0", "1, 0, 0", "1.5708", "0 1.5708 0"},
             Case{"0, 0, 0", "0, 5, 0", "0", "1.5708 0 0"}, // straight up or down: 90 degrees either way
             Case{"0, 0, 0", "0, -10, 0", "0", "1.5708 0 0"},
             Case{"0, 0, 0", "0, 0, 10", "0", "0 0 0"},
             Case{"0, 0, 0", "0.001, 0, 0.001", "0.785398", "0 0 0"},
             Case{"1, 2, 3", "1, 2, 3", "0", "0 0 0"},
             Case{"0, 0, 0", "-3, 3, -3", "-2.35619", "-0.61548 -2.35619 0"},
         }) {
        const std::string from = std::string("SQ.getVector3(") + c.from + ")";
        const std::string to = std::string("SQ.getVector3(") + c.to + ")";
        EXPECT_EQ(evaluate("SQ.getDirY(" + from + ", " + to + ")"), c.dirY) << c.from << " -> " << c.to;
        EXPECT_EQ(evaluate("(function(d) { return (d.getX() + 0.0) + \" \" + d.getY() + \" \" + d.getZ(); })(SQ.getDirAll(" +
                           from + ", " + to + "))"),
                  c.dirAll)
            << c.from << " -> " << c.to;
    }
}

int g_asked = 0;
bool executedOddEvents(int32_t id) {
    ++g_asked;
    return id % 2 == 1;
}
int32_t flagTimesTen(int32_t index) {
    ++g_asked;
    return index * 10;
}
int32_t evening() { return 2; }

TEST_F(ScriptGlobalsTest, SaveValuesAreRangeCheckedBeforeTheSaveDataIsAsked) {
    EXPECT_EQ(evaluate("SQ.isEventExec(1)"), "false") << "nothing plugged in yet";
    EXPECT_EQ(evaluate("SQ.getTimeZoneValue() == TIME_ZONE_MORNING"), "true");
    nspSQ::setScriptSaveQueries({executedOddEvents, flagTimesTen, evening});
    g_asked = 0;
    EXPECT_EQ(evaluate("SQ.isEventExec(1757)"), "true");
    EXPECT_EQ(evaluate("SQ.isEventExec(2)"), "false");
    EXPECT_EQ(evaluate("SQ.getEventFlagValue(150)"), "1500");
    EXPECT_EQ(g_asked, 3);
    for (const char* outside : {"SQ.isEventExec(-1)", "SQ.isEventExec(1758)"})
        EXPECT_EQ(evaluate(outside), "false") << outside;
    EXPECT_EQ(evaluate("SQ.getEventFlagValue(151)"), "0");
    EXPECT_EQ(evaluate("SQ.getEventFlagValue(-1)"), "0");
    EXPECT_EQ(g_asked, 3) << "ids outside the tables never reach the save data";
    EXPECT_EQ(evaluate("SQ.getTimeZoneValue() == TIME_ZONE_EVENING"), "true");
    nspSQ::setScriptSaveQueries({});
}

TEST_F(ScriptGlobalsTest, TheGameInstallsTheSaveSectionsAsTheScriptsSaveValues) {
    UserDataEvent::reset();
    UserDataDate::reset();
    nspSQ::installScriptSaveQueries();
    UserDataEvent::setExecuted(5, true, 0);
    UserDataEvent::setFlagValue(3, 42);
    UserDataDate::setTimeZone(4);
    EXPECT_EQ(evaluate("SQ.isEventExec(5)"), "true");
    EXPECT_EQ(evaluate("SQ.isEventExec(6)"), "false");
    EXPECT_EQ(evaluate("SQ.getEventFlagValue(3)"), "42");
    EXPECT_EQ(evaluate("SQ.getTimeZoneValue() == TIME_ZONE_EVENING"), "true");
    nspSQ::setScriptSaveQueries({});
    UserDataEvent::reset();
    UserDataDate::reset();
}

TEST_F(ScriptGlobalsTest, CharactersComeFromTheCurrentField) {
    EXPECT_EQ(evaluate("SQ.getPlayer().getPosition()"), "ERROR: the FMChara refers to no living character")
        << "outside the field";
    FieldScene field;
    FieldActor& enemy = field.addEnemy(7, 20);
    FieldActor& npc = field.addNpc(8, 30);
    field.player.character->setPosition(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(evaluate("SQ.getPlayer().getPosition().getZ()"), "3");
    EXPECT_EQ(evaluate("SQ.getActiveChara().getCharaTag()"), "ERROR: the FMChara refers to no living character");
    npc.character->setActiveScript(true);
    EXPECT_EQ(evaluate("SQ.getActiveChara().getCharaTag()"), "8");
    enemy.character->setActiveScript(true);
    EXPECT_EQ(evaluate("SQ.getActiveChara().getCharaTag()"), "7") << "enemies come before NPCs";
}

TEST_F(ScriptGlobalsTest, ProgramPositionsIgnoreIndicesOutsideTheTable) {
    clearProgramPositions();
    ASSERT_EQ(run("SQ.setProgramPosXYZ(1, 1.5, 2, 3); SQ.setProgramPosXYZ(3, 7, 0, 0); SQ.setProgramPosXYZ(4, 9, 9, 9); "
                  "SQ.setProgramPosXYZ(-1, 9, 9, 9);"),
              0);
    const Vector3 entry = getProgramPosition(1);
    EXPECT_EQ(entry.getX(), 1.5f);
    EXPECT_EQ(entry.getZ(), 3.0f);
    EXPECT_EQ(entry[3], 0.0f);
    EXPECT_EQ(getProgramPosition(3).getX(), 7.0f) << "the table has four entries";
    for (int32_t index : {0, 2})
        EXPECT_EQ(getProgramPosition(index).getX(), 0.0f) << index;
}

// A game-mode manager with the field-map mode on it, for the macro functions.
class ScriptMacroTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        if (HasFatalFailure())
            return;
        m_manager = std::make_unique<GameModeManager>();
        nspSQ::clearProgramMacroBuffer();
    }
    void TearDown() override {
        m_manager.reset();
        ScriptHostTest::TearDown();
    }
    // The commands of the event at a queue position, as words.
    std::vector<std::vector<uint32_t>> runningCommands() {
        std::vector<std::vector<uint32_t>> commands;
        EventCmdArgList cmd;
        while (m_manager->getEventManager()->fetchCommand(cmd) && cmd.getCode() != ECT_END) {
            std::vector<uint32_t> words;
            for (size_t i = 0; i < cmd.size(); ++i)
                words.push_back(cmd.getWord(i));
            commands.push_back(words);
        }
        return commands;
    }
    bool bufferIsZero() {
        for (int32_t i = 0; i < nspSQ::kProgramMacroWordCount; ++i)
            if (nspSQ::getProgramMacroWord(i) != 0)
                return false;
        return true;
    }
    std::unique_ptr<GameModeManager> m_manager;
};

TEST_F(ScriptMacroTest, AFastMacroReachesTheModesAtOnceAndClearsTheBuffer) {
    ASSERT_EQ(run("local words = [0, ECT_EVENT_SET_TIME_EFFECT, TIME_EFFECT_ALL, 50, 50, 100, 0, 1, ECT_END, ECT_EVENT_SET_TIME_EFFECT, 1, 10, 10, 100, 0, 1];"
                  "foreach (i, w in words) SQ.copyProgramMacro(w, i);"
                  "SQ.execProgramMacroFast(\"slow\");"),
              0);
    EXPECT_FLOAT_EQ(m_manager->getTimeScaleController()->getScale(0), 0.5f);
    EXPECT_EQ(m_manager->getTimeScaleController()->getScale(1), 1.0f) << "words after ECT_END are not run";
    EXPECT_TRUE(bufferIsZero());
    EXPECT_EQ(m_manager->getEventManager()->getEventCount(), 0);
}

TEST_F(ScriptMacroTest, AMacroEventGoesToTheFrontOrWhereTheScriptAsks) {
    EventManager* events = m_manager->getEventManager();
    Event* queued = createGameObject<Event>(EventStartRecord{5, 1, 1, 0}, events);
    queued->setPageSequence(kEventMainPage, std::vector<uint32_t>{0x73000003u, 1, ECT_END});
    queued->selectPage(kEventMainPage);
    events->startLoadedEvent(queued, EVENT_QUEUE_BACK);
    ASSERT_EQ(run("SQ.copyProgramMacro(ECT_CHARA_TIME_WAIT, 0); SQ.copyProgramMacro(100, 1);"
                  "SQ.copyProgramMacro(ECT_SOUND_SE_PLAY, 2); SQ.copyProgramMacro(SE_JUMP01, 3);"
                  "SQ.copyProgramMacro(ECT_END, 4); SQ.execProgramMacro(\"x\");"),
              0);
    EXPECT_TRUE(bufferIsZero());
    ASSERT_EQ(m_manager->getEventManager()->getEventCount(), 2);
    EXPECT_EQ(runningCommands(), (std::vector<std::vector<uint32_t>>{{0x73000003u, 100}, {0x75100001u, 306}}))
        << "the macro event runs first";

    // With nothing new in the buffer the next macro is an event without commands, put at the back.
    ASSERT_EQ(run("SQ.execProgramMacroAddMode(\"x\", 0);"), 0);
    EXPECT_EQ(m_manager->getEventManager()->getEventCount(), 3);
}

TEST_F(ScriptMacroTest, MacroWritesOutsideTheBufferAreIgnoredAndAFullBufferStopsAtItsEnd) {
    ASSERT_EQ(run("SQ.copyProgramMacro(7, -1); SQ.copyProgramMacro(7, 4096); SQ.copyProgramMacro(7, 4095);"), 0);
    EXPECT_EQ(nspSQ::getProgramMacroWord(4095), 7);
    // A buffer of command words without ECT_END: every command up to the buffer's end, no further.
    ASSERT_EQ(run("for (local i = 0; i < 4096; i += 2) { SQ.copyProgramMacro(ECT_CHARA_TIME_WAIT, i); SQ.copyProgramMacro(i, i + 1); }"
                  "SQ.execProgramMacro(\"full\");"),
              0);
    EXPECT_EQ(runningCommands().size(), 2048u);
    EXPECT_TRUE(bufferIsZero());
}

TEST_F(ScriptMacroTest, TheFieldModesManagerTakesTheMacroAndTheReplaceTagIsSet) {
    GameModeManager other; // the newest manager, which is not the field's
    FMCore fieldMode(m_manager.get());
    FieldScene field;
    ASSERT_EQ(run("SQ.copyProgramMacro(ECT_CHARA_TIME_WAIT, 0); SQ.copyProgramMacro(ECT_END, 1);"
                  "SQ.execProgramMacroReplaceTag(\"x\");"),
              0);
    EXPECT_EQ(m_manager->getEventManager()->getEventCount(), 1);
    EXPECT_EQ(other.getEventManager()->getEventCount(), 0);
    EXPECT_EQ(field.elements.getReplaceTag(), 1);

    // While the tag is set a character's commands name it by its field id; the end of the
    // commands clears the tag.
    Chara chara(5, -1);
    chara.getFieldId() = 77;
    chara.createEventExecs();
    EXPECT_TRUE(chara.getEventExec()->isMyCommand(EventCmdArgList({0x73000003u, 77})));
    EXPECT_FALSE(chara.getEventExec()->isMyCommand(EventCmdArgList({0x73000003u, 5})));
    EXPECT_TRUE(chara.getEventExec()->execCommand(EventCmdArgList({ECT_END})));
    EXPECT_EQ(field.elements.getReplaceTag(), 0);
    EXPECT_TRUE(chara.getEventExec()->isMyCommand(EventCmdArgList({0x73000003u, 5})));
}

TEST_F(ScriptMacroTest, AForcedEncounterIsQueuedWithTheCharacterOfTheSameCharaId) {
    FMCore fieldMode(m_manager.get());
    FieldScene field;
    field.addEnemy(3, 40);
    FieldActor& twin = field.addEnemy(4, 41);
    twin.character->setActiveScript(true);
    ASSERT_TRUE(fieldMode.getStateCore().requestNormal());
    ASSERT_EQ(run("SQ.setForceEncount(SQ.FMChara()); SQ.setForceEncount(SQ.getActiveChara());"), 0);
    ASSERT_EQ(fieldMode.getStateCore().getStateCount(), 2u) << "an FMChara that refers to nothing queues nothing";
    auto* state = dynamic_cast<FMStateGimmickForceEncount*>(fieldMode.getStateCore().getFrontState());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->gimmickIndex, -1);
    EXPECT_EQ(state->enemy, twin.character.get());
    EXPECT_EQ(state->firstStrikeKind, 0);
}

} // namespace
