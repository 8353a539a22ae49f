// Battle macros: their file names and the order in which a macro and its default-character
// command reach the event queue.
#include "battle/BtlSkillEffect.h"

#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "core/Event.h"

namespace {

TEST(BtlSkillEffectNames, MacrosNameTheirFilesAndNumbersOutsideTheTableNameNothing) {
    EXPECT_EQ(btlskill::macroPath(0), "skill/SKILL_COMMON_SYSTEM_N_ATTACK_CAM_A.ebd");
    EXPECT_EQ(btlskill::macroPath(236), "skill/SKILL_COMMON_BATTLE_EVENT_012_011.ebd");
    EXPECT_EQ(btlskill::macroPath(253), "skill/SKILL_COMMON_SYSTEM_ESCAPE.ebd");
    EXPECT_EQ(btlskill::macroPath(-1), "skill/.ebd");
    EXPECT_EQ(btlskill::macroPath(254), "skill/.ebd");
}

class BtlSkillEffectTest : public btltest::BattleTest {};

TEST_F(BtlSkillEffectTest, TheDefaultCharacterCommandRunsBeforeTheMacroEitherWay) {
    makeBattle();
    BtlChara* chara = addMonster(10);
    ASSERT_NE(chara, nullptr);
    writeEventFile("skill/SKILL_COMMON_SYSTEM_TEST.ebd", {0x70000001u, 100u, ECT_END});
    EventManager* events = manager->getEventManager();
    ASSERT_NE(events, nullptr);
    auto endAll = [events] {
        while (events->isEventRunning())
            events->endEvent();
    };
    for (bool front : {true, false}) {
        endAll();
        btlskill::playMacro(battle, 242, chara, front, false);
        ASSERT_EQ(events->getEventCount(), 2) << front;
        EventCmdArgList first;
        ASSERT_TRUE(events->getRunningEvent()->nextCommand(first, false));
        EXPECT_EQ(first.getCode(), btlskill::kSetDefaultCharaCode) << front;
        EXPECT_EQ(first.getInt(1), chara->getBattleId()) << front;
    }
    // Without a character only the file is queued; while a battle event runs it goes behind the
    // running one.
    endAll();
    EXPECT_EQ(btlskill::queuedMode(battle), EVENT_QUEUE_BACK);
    battle->setBattleVar(7, 1);
    EXPECT_EQ(btlskill::queuedMode(battle), EVENT_QUEUE_BEFORE_LAST);
    btlskill::playMacro(battle, 242, nullptr, false, false);
    EXPECT_EQ(events->getEventCount(), 1);
}

} // namespace
