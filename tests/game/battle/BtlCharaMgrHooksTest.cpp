// The character manager's event queries and its steps at the end of a turn, after a skill and
// after a boss phase's restart.
#include "battle/model/chara/BtlCharaMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BattleTestSupport.h"
#include "ambrix/render/RenderManager.h"
#include "battle/presentation/stage/BtlField.h"
#include "event/chara/Chara.h"

namespace {

// Runs the character manager's event queries and its turn, restart and battle-start steps on a
// small battle, then checks what they leave on the characters, the battle, the stage and the
// renderer. The set-up builds the battle with one party member and one monster, and tests add a
// boss, children, light kinds or partner models where they need them. Queries go through one
// helper, which returns the result and keeps the manager's yes or no in a shared flag that the
// next query overwrites. Most tests first put values in place that differ from the expected
// outcome, so a step that did nothing would fail.
class BtlCharaMgrHooksTest : public btltest::BattleTest {
protected:
    // The base set-up and the battle come before the two characters, which are added to that
    // battle. A fatal assertion here makes GoogleTest skip the test body, so tests can use both
    // pointers without checking them again.
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
        actor = addParty(0, 0, 10);
        target = addMonster(10);
        ASSERT_NE(actor, nullptr);
        ASSERT_NE(target, nullptr);
    }
    // The first word is the command and the rest are its arguments. A refused query still returns
    // a result object, so its fields mean something only when `answered` is true.
    EventQueryResult query(std::vector<uint32_t> words) {
        EventQueryResult result;
        answered = charas().queryEvent(EventCmdArgList(std::move(words)), result);
        return result;
    }
    BtlChara* actor = nullptr;
    BtlChara* target = nullptr;
    bool answered = false;
};

TEST_F(BtlCharaMgrHooksTest, TheFacingQueryAnswersTheGroundYawToTheTarget) {
    constexpr float kPi = 3.14159265f;
    // A yaw other than zero serves two purposes: the fallback in the last case can be told from a
    // plain 0, and the other cases show that the answer is absolute. A target on +x gives pi/2,
    // not pi/2 - 0.4.
    actor->getModel()->setRotation(Vector3(0.0f, 0.4f, 0.0f));
    struct Case {
        Vector3 to;
        float yaw;
    };
    // The expected angles follow atan2(x, z) of the offset: (100, 0) gives pi/2 and (0, -100)
    // gives pi. For a zero offset atan2 would give 0, yet the query must answer 0.4.
    const Case cases[] = {{Vector3(0.0f, 50.0f, 100.0f), 0.0f},     // straight along +z, height ignored
                          {Vector3(100.0f, 0.0f, 0.0f), kPi / 2},   // +x
                          {Vector3(-100.0f, 0.0f, 0.0f), -kPi / 2}, // -x is negative
                          {Vector3(0.0f, 0.0f, -100.0f), kPi},
                          {Vector3(0.0f, 80.0f, 0.0f), 0.4f}};      // the same ground point: own yaw
    // With the actor at the origin, the target's position is itself the offset between the two.
    actor->setModelPosition(Vector3(0.0f, 0.0f, 0.0f));
    charas().setActor(actor);
    charas().setTarget(target);
    for (const Case& c : cases) {
        target->setModelPosition(c.to);
        const EventQueryResult result = query({0x76000008u});
        EXPECT_TRUE(answered);
        EXPECT_NEAR(result.angle, c.yaw, 1e-5f) << c.to.getX() << "," << c.to.getZ();
    }
    charas().setTarget(nullptr);
    query({0x76000008u});
    EXPECT_FALSE(answered) << "no target";
}

TEST_F(BtlCharaMgrHooksTest, TheIdListNamesEveryCharacterOnceByItsRoleOrItsId) {
    // A third character that holds neither role, so the list has to fall back to its character id.
    BtlChara* other = addParty(1, 1, 10);
    charas().setActor(actor);
    charas().setTarget(target);
    const EventQueryResult result = query({0x76000004u});
    EXPECT_TRUE(answered);
    // Vector equality also fixes the order: the two role ids first, then the remaining character.
    EXPECT_EQ(result.list, (std::vector<int32_t>{BTL_ID_ACTOR, BTL_ID_TARGET, other->getCharaId()}));

    // The lookup takes a battle id but reports the character id in `value`, with the character
    // itself in `object`.
    const EventQueryResult byId = query({0x76000005u, uint32_t(target->getBattleId())});
    EXPECT_EQ(byId.object, target);
    EXPECT_EQ(byId.value, target->getCharaId());
    // Here the battle id is the second argument, after a zero word, and `object` is the model
    // instead of the character.
    const EventQueryResult model = query({0x76000002u, 0u, uint32_t(other->getBattleId())});
    EXPECT_EQ(model.object, other->getModel());
    // The actor's yaw, or its creator's when the actor was made by a character with a model.
    actor->getModel()->setRotation(Vector3(0.0f, 1.25f, 0.0f));
    BtlChara* child = actor->createChild(300, false, -1);
    ASSERT_NE(child, nullptr);
    charas().setActor(child);
    EXPECT_FLOAT_EQ(query({0x76000015u}).angle, 1.25f);
    // Having no actor still counts as answered, with yaw 0, unlike the facing query, which refuses
    // when there is no target.
    charas().setActor(nullptr);
    EXPECT_FLOAT_EQ(query({0x76000015u}).angle, 0.0f);
    EXPECT_TRUE(answered);
}

TEST_F(BtlCharaMgrHooksTest, TheEndOfATurnClearsItsVariablesAndTheTurnCharactersGrant) {
    struct Case {
        int32_t var5;
        int32_t var5After;
        int32_t var6After;
    };
    // Variable 5 decides whether variable 6 survives the reset. At 2 it drops straight to 0 and
    // the 7 in variable 6 stays; at 0 the 7 is cleared as well.
    const Case cases[] = {{2, 0, 7}, {0, 0, 0}};
    for (const Case& c : cases) {
        // Everything is seeded again on each pass, because the previous pass's reset has already
        // changed it.
        actor->setVar(5, c.var5);
        actor->setVar(6, 7);
        actor->setFlag(13, true);
        actor->setFlag(19, true);
        target->setFlag(13, true);
        // The value 5 differs from both resting values, 0 for variables 2 and 25 and -1 for 13 and
        // 30, so each reset is visible.
        for (BtlChara* chara : {actor, target}) {
            chara->setVar(2, 5);
            chara->setVar(25, 5);
            chara->setVar(13, 5);
            chara->setVar(30, 5);
        }
        charas().setTurnChara(actor);
        battle->setBattleVar(23, 4);
        battle->setBattleVar(26, 50);
        charas().resetAfterTurn();
        EXPECT_EQ(actor->getVar(5), c.var5After) << c.var5;
        EXPECT_EQ(actor->getVar(6), c.var6After) << c.var5;
        EXPECT_EQ(actor->getVar(30), -1);
        EXPECT_EQ(target->getVar(30), 5) << "only the turn character's";
        EXPECT_FALSE(actor->getFlag(13));
        EXPECT_FALSE(actor->getFlag(19));
        EXPECT_TRUE(target->getFlag(13)) << "party flags only";
        for (BtlChara* chara : {actor, target}) {
            EXPECT_EQ(chara->getVar(2), 0);
            EXPECT_EQ(chara->getVar(25), 0);
            EXPECT_EQ(chara->getVar(13), -1);
        }
        EXPECT_EQ(battle->getBattleVar(23), -1);
        EXPECT_EQ(battle->getBattleVar(26), 100);
    }
}

TEST_F(BtlCharaMgrHooksTest, AStageEffectStartsWhenAskedAndStopsOnceNoMarkedStatusIsLeft) {
    battle->changeStage(3);
    BtlField* stage = battle->getField();
    ASSERT_NE(stage, nullptr);
    // Variable 44 carries the id of the requested effect. The check consumes the request by
    // writing -1 back, so one request is not taken up again by later checks.
    battle->setBattleVar(44, 3143);
    charas().checkStageChange();
    EXPECT_EQ(stage->getFieldEffectId(), 3143);
    EXPECT_EQ(battle->getBattleVar(44), -1);
    // A status added while the effect is asked for is marked; it keeps the effect running.
    battle->setBattleVar(44, 3143);
    // The order matters: the status is added while variable 44 holds the request, which marks it.
    // The request is then withdrawn by hand, so the next check has just the mark to keep the
    // effect running.
    target->addStatus(16, 1, 0, 3);
    battle->setBattleVar(44, -1);
    ASSERT_TRUE(target->hasMarkedStatus());
    charas().checkStageChange();
    EXPECT_TRUE(stage->isFieldEffectRunning());
    target->clearAllStatus();
    charas().checkStageChange();
    EXPECT_FALSE(stage->isFieldEffectRunning());
}

TEST_F(BtlCharaMgrHooksTest, ATurnStartClearsEveryonesTurnCountersAndMarksItsOwn) {
    for (BtlChara* chara : {actor, target})
        for (int32_t var : {37, 38, 39})
            chara->setVar(var, 9);
    // One character's turn start reaches the others' counters too. The clearing has to come before
    // its own variable 39 is set to 1, or that mark would be wiped.
    target->onTurnStart();
    EXPECT_EQ(actor->getVar(37), 0);
    EXPECT_EQ(actor->getVar(38), 0);
    EXPECT_EQ(actor->getVar(39), 0);
    EXPECT_EQ(target->getVar(38), 0);
    EXPECT_EQ(target->getVar(39), 1);
}

TEST_F(BtlCharaMgrHooksTest, ARestartBringsTheNextPhasesPartsAndStartsEveryoneAfresh) {
    // The demo boss's body beside the target; its part joins from the second phase on.
    setBossBattle(true);
    BtlChara* body = addBoss(10);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(battle->getBoss()->getBossChara(), body);
    EXPECT_TRUE(body->getParts().empty());
    // Leaves a variable, a flag and a queued action behind, so that the restart has something of
    // each sort to clear.
    actor->setVar(12, 4);
    actor->setFlag(BTL_FLAG_GUARDING, true);
    actor->pushAction(8, 0, 0, nullptr, 0);
    // Left where the last phase's action took it, turned away.
    ASSERT_NE(actor->getModel(), nullptr);
    // Taken before the move, as the reference for the position the restart must bring back.
    Vector3 home = actor->getModelHomePosition();
    actor->setModelPosition(home + Vector3(300.0f, 0.0f, 120.0f));
    actor->setModelRotation(Vector3(0.0f, 0.7f, 0.0f));
    // The chain has to advance before the set-up, since the boss's part belongs to the second
    // phase; the body goes from no parts to one.
    battle->advanceChain();
    ASSERT_EQ(battle->getChainCount(), 1);
    charas().setupAfterRestart();
    Vector3 at = actor->getModelPosition();
    EXPECT_NEAR(at.x(), home.x(), 1e-3f);
    EXPECT_NEAR(at.z(), home.z(), 1e-3f);
    // The resting yaw depends on the side: half a turn for the party, 0 otherwise. The 0.7 set
    // above matches neither.
    const float facing = actor->getSide() == BTL_SIDE_PARTY ? 3.1415927f : 0.0f;
    Vector3 turned = actor->getModelRotation();
    EXPECT_NEAR(turned.y(), facing, 1e-4f);
    EXPECT_EQ(body->getParts().size(), 1u);
    EXPECT_EQ(actor->getVar(12), 0);
    EXPECT_FALSE(actor->getFlag(BTL_FLAG_GUARDING));
    EXPECT_TRUE(actor->getActionQueue().isEmpty());
}

TEST_F(BtlCharaMgrHooksTest, TheLightKindsHaveNoSkillsOfTheirOwn) {
    const Vector3 origin(0.0f, 0.0f, 0.0f);
    // The create calls return a battle id, which the lookup turns into the character.
    BtlChara* effect = charas().findByBattleId(charas().createEffectChara(300, origin));
    BtlChara* weapon = charas().findByBattleId(charas().createRemoteWeapon(301, origin, actor->getHitRecord(), 0));
    BtlChara* support = charas().findByBattleId(charas().createSupportChara(302, origin, false));
    const std::pair<BtlChara*, int32_t> kinds[] = {
        {effect, BTL_SIDE_EFFECT}, {weapon, BTL_SIDE_REMOTE_WEAPON}, {support, BTL_SIDE_SUPPORT}};
    for (const auto& [chara, side] : kinds) {
        ASSERT_NE(chara, nullptr) << side;
        EXPECT_EQ(chara->getSide(), side);
        EXPECT_EQ(chara->getCharaId(), chara->getConstructionIndex());
        // A missing skill reads as -1, while effect totals and the skill count read as 0.
        for (int32_t index : {0, 1, 5})
            EXPECT_EQ(chara->getSkillId(index), -1) << side;
        EXPECT_EQ(chara->getSkillHitCheck(0), -1);
        EXPECT_FALSE(chara->hasSkillEffect(152));
        EXPECT_EQ(chara->getSkillEffectTotal(152, 0), 0);
        EXPECT_EQ(chara->getSkillEffectTotalAll(152, 0), 0);
        EXPECT_EQ(chara->getSkillCount(), 0);
    }
    // The support body waits transparent once its model is set up.
    ASSERT_TRUE(support->setupModel());
    EXPECT_FLOAT_EQ(support->getModel()->getColor()[3], 0.0f);

    // A body called in while the presentation is suspended starts outside the scene; its set-up
    // puts it in the battle's scene and completes the model, still transparent.
    battle->setUpdateSuspended(true);
    // Suspension has to cover the creation and end before the set-up; created without it, the body
    // would not start outside the scene as the assertions below require.
    BtlChara* late = charas().findByBattleId(charas().createSupportChara(303, origin, false));
    battle->setUpdateSuspended(false);
    ASSERT_NE(late, nullptr);
    ASSERT_NE(late->getModel(), nullptr);
    ambrix::RenderManager* renderer = battle->getRenderManager();
    ASSERT_NE(renderer, nullptr);
    // Fetches the object list anew on each call, so the same check serves before and after the
    // set-up.
    auto inScene = [renderer](const Chara* model) {
        const std::vector<ambrix::AXModelBase*> list = renderer->getObjects(0);
        return std::find(list.begin(), list.end(), model) != list.end();
    };
    // These two preconditions make the later expectations prove that the set-up itself added the
    // model to the scene and completed it.
    ASSERT_FALSE(inScene(late->getModel()));
    ASSERT_FALSE(late->getModel()->isSetupDone());
    ASSERT_TRUE(late->setupModel());
    EXPECT_TRUE(inScene(late->getModel()));
    EXPECT_TRUE(late->getModel()->isSetupDone());
    EXPECT_FLOAT_EQ(late->getModel()->getColor()[3], 0.0f);
}

} // namespace

TEST_F(BtlCharaMgrHooksTest, TheBattleStartPutsThePartnerOfCharactersOneTwoAnd146InItsIdleMotion) {
    BtlChara* second = addParty(1, 1, 10);
    ASSERT_NE(second, nullptr);
    // Member 0 is character 0, who has no partner rule; member 1 is character 1, who has.
    ASSERT_EQ(actor->getCharaId(), 0);
    ASSERT_EQ(second->getCharaId(), 1);
    std::vector<Chara*> partners;
    for (BtlChara* chara : {actor, second}) {
        // A partner on base model 0, so that its motions play.
        Chara* partner = btltest::recordChara(0, chara->getCharaId(), 0, nullptr, -1, false);
        ASSERT_NE(partner, nullptr);
        // Both members get a partner in the same way, so a difference after the start comes from
        // the character and not from how the partner was attached.
        chara->getModel()->addWeaponChara(partner, nullptr);
        partners.push_back(partner);
    }
    const int32_t before = partners[0]->getCurrentMotion();
    // Hidden before the start: the start shows each character, through the partner that
    // mirrors it where there is one.
    partners[1]->setVisible(false);
    target->getModel()->setVisible(false);
    charas().setupBattleStart();
    int32_t step = 0;
    const int32_t idle = second->getBattleMotion(0, step);
    // Demands a real motion id, so that the comparison below cannot pass on a negative one.
    ASSERT_GE(idle, 0);
    EXPECT_EQ(partners[1]->getCurrentMotion(), idle);
    EXPECT_EQ(partners[0]->getCurrentMotion(), before) << "character 0 has no partner rule";
    EXPECT_TRUE(partners[1]->isShown()) << "character 1 shows through its partner";
    EXPECT_TRUE(target->getModel()->isShown());
}

TEST_F(BtlCharaMgrHooksTest, AGroupsVisibilityReachesThePartnerModelThatMirrorsAMember) {
    BtlChara* second = addParty(1, 1, 10);
    ASSERT_NE(second, nullptr);
    Chara* partner = btltest::recordChara(0, second->getCharaId(), 0, nullptr, -1, false);
    ASSERT_NE(partner, nullptr);
    second->getModel()->addWeaponChara(partner, nullptr);
    // The attached model must be the one the member resolves as its partner, otherwise the
    // visibility checks on it would prove nothing.
    ASSERT_EQ(second->getPartnerModel(), partner);

    charas().setGroupVisible(false, 6);
    EXPECT_FALSE(actor->getModel()->isShown());
    EXPECT_FALSE(second->getModel()->isShown());
    EXPECT_FALSE(partner->isShown()) << "the partner that stands for the member hides with it";
    EXPECT_TRUE(target->getModel()->isShown()) << "monsters are not in selection 6";
    charas().setGroupVisible(true, 6);
    EXPECT_TRUE(second->getModel()->isShown());
    EXPECT_TRUE(partner->isShown());

    // Showing skips a fallen monster.
    charas().setGroupVisible(false, 7);
    // The flag is cleared after the hide and before the show, so the monster has to stay hidden
    // while the living party member appears.
    target->setFlag(BTL_FLAG_ALIVE, false);
    charas().setGroupVisible(true, 8);
    EXPECT_FALSE(target->getModel()->isShown());
    EXPECT_TRUE(actor->getModel()->isShown());
}
