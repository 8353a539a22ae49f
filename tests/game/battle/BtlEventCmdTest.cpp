// The battle event command interpreter: the character argument rewritten to a battle id, the
// battle's own codes with their range checks, the routing of character commands to the
// characters' executors, the waits and queries, and the report-back that ends a state's wait.
#include "battle/flow/BtlEventCmd.h"

#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/presentation/camera/BtlCamera.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/presentation/stage/BtlField.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "event/chara/Chara.h"
#include "battle/model/chara/BtlEventExecChara.h"
#include "battle/flow/state/BtlState.h"
#include "camera/effect/EffectManager.h"
#include "battle/BattleProbe.h"

namespace {

class BtlEventCmdTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
        cmd = battle->getEventCmd();
        ASSERT_NE(cmd, nullptr);
        party = addParty(0, 0, 10);
        monster = addMonster(5);
        ASSERT_NE(party, nullptr);
        ASSERT_NE(monster, nullptr);
    }
    static EventCmdArgList command(std::vector<uint32_t> words) { return EventCmdArgList(std::move(words)); }
    EventCmdArgList remapped(std::vector<uint32_t> words) {
        EventCmdArgList list = command(std::move(words));
        cmd->remapCharaArgument(list);
        return list;
    }

    BtlEventCmd* cmd = nullptr;
    BtlChara* party = nullptr;
    BtlChara* monster = nullptr;
};

TEST_F(BtlEventCmdTest, TheCharacterArgumentBecomesABattleIdWhereTheCodeCarriesOne) {
    charas().setActor(party);
    charas().setTarget(monster);
    const int32_t actorId = party->getBattleId();
    struct Case {
        std::vector<uint32_t> words;
        size_t position;
        int32_t expected;
    };
    const Case cases[] = {
        // A special id becomes its character's battle id, one that names nobody -1.
        {{0x73000012u, 0u, 0u, 10000u, 5u}, 3, actorId},
        {{0x73000012u, 0u, 0u, 10003u, 5u}, 3, -1},
        {{0x72000005u, 10001u}, 1, monster->getBattleId()},
        {{0x73000026u, 0u, 0u, 0u, 0u, 0u, 10000u}, 6, actorId},
        {{0x74000009u, 0u, 10000u, 0u, 0u, 0u, 0u, 0u, 10001u}, 8, monster->getBattleId()},
        // The camera's controller type names a character only for types 2 and 3.
        {{0x74000001u, 1u, 0u, 10000u}, 3, 10000},
        {{0x74000001u, 2u, 0u, 10000u}, 3, actorId},
        // Codes without a character argument stay as they are.
        {{0x73000013u, 0u, 0u, 10000u}, 3, 10000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(remapped(c.words).getInt(c.position), c.expected) << std::hex << c.words[0];
}

TEST_F(BtlEventCmdTest, EventSlotsAreOffsetByTheSlotBaseAndChecked) {
    ASSERT_TRUE(cmd->dispatch(command({0x72000025u, 5u})));
    EXPECT_EQ(cmd->getEventTableBase(), 5);
    ASSERT_TRUE(cmd->dispatch(command({0x72000004u, 2u, 700u})));
    BtlChara* created = charas().getEventChara(7);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->getEventSlotBase(), 5);
    // Special id 10005 + 2 is slot base + 2.
    EXPECT_EQ(charas().resolveSpecialId(10007), created);

    // A slot outside the 60 creates nothing; with the manager full the slot stays untouched.
    const int32_t count = charas().getCount();
    for (uint32_t slot : {55u, uint32_t(-6)})
        EXPECT_TRUE(cmd->dispatch(command({0x72000004u, slot, 700u})));
    EXPECT_EQ(charas().getCount(), count);
    while (!charas().isFull())
        charas().createEffectChara(701, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(cmd->dispatch(command({0x72000004u, 3u, 700u})));
    EXPECT_EQ(charas().getEventChara(8), nullptr);
    EXPECT_TRUE(cmd->dispatch(command({0x78000006u, 70u, uint32_t(party->getBattleId())})));
}

TEST_F(BtlEventCmdTest, TheBattlesOwnCodesSetRolesVariablesAndCharacters) {
    EXPECT_TRUE(cmd->dispatch(command({0x78000003u, uint32_t(monster->getBattleId())})));
    EXPECT_EQ(charas().getActor(), monster);
    EXPECT_TRUE(cmd->dispatch(command({0x78000005u, uint32_t(party->getBattleId())})));
    EXPECT_EQ(charas().getTarget(), party);
    // A battle id that names nobody stores null.
    EXPECT_TRUE(cmd->dispatch(command({0x78000004u, 88u})));
    EXPECT_EQ(charas().getPartner1(), nullptr);
    EXPECT_TRUE(cmd->dispatch(command({0x7500007du, 30u, 12u})));
    EXPECT_EQ(battle->getBattleVar(30), 12);
    EXPECT_TRUE(cmd->dispatch(command({0x7500007fu, 3u})));
    EXPECT_EQ(battle->getBattleVar(1), 3);
    EXPECT_TRUE(cmd->dispatch(command({0x7500007cu, uint32_t(party->getCharaId()), 12u, 1u})));
    EXPECT_TRUE(party->getFlag(12));
    EXPECT_TRUE(cmd->dispatch(command({0x7500007bu, uint32_t(party->getCharaId()), 5u, 77u})));
    EXPECT_EQ(party->getParam(5), 77);
    // Party-effect rows outside the table are refused before anything plays.
    EXPECT_TRUE(cmd->dispatch(command({0x72000028u, 10u, 3u})));
    EXPECT_EQ(BattleProbe::partyEffectHandle(*battle, 9, 0), -1);
    // 0x78000001 reads its word and is not taken.
    EXPECT_FALSE(cmd->execute(command({0x78000001u, 0u})));
}

TEST_F(BtlEventCmdTest, CharacterCommandsReachTheNamedCharactersExecutorAndHitsItsSequence) {
    charas().setActor(party);
    charas().setTarget(monster);
    battle->getCmdSelect()->build(0, 0);
    battle->getCmdSelect()->resolveTargets(monster->getBattleId(), 0);
    // The skill file's hit start and marker name the actor by special id.
    ASSERT_TRUE(cmd->dispatch(command({0x78000008u, 10000u, 0u, 4u, 10001u})));
    cmd->update(0.0f);
    const BtlHitRecord& record = party->getHitRecord();
    EXPECT_TRUE(record.isRunning());
    EXPECT_EQ(record.getUserBattleId(), party->getBattleId());
    EXPECT_EQ(record.getTargetBattleId(), monster->getBattleId());
    EXPECT_EQ(record.getSkillNo(), 4);
    ASSERT_TRUE(cmd->dispatch(command({0x73000001u, 10000u, 0u, 1u, 2u, 50u})));
    cmd->update(0.0f);
    // The one hit was dealt at its percent and ended the sequence.
    EXPECT_FLOAT_EQ(record.getRate(), 0.5f);
    EXPECT_EQ(record.getLastA(), 1);
    EXPECT_FALSE(record.isRunning());
    // A marker wait for the actor is the actor's executor's wait.
    bool done = false;
    ASSERT_TRUE(cmd->checkWait(command({0x70000004u, 10000u}), done));
    EXPECT_FALSE(done);
    ASSERT_TRUE(cmd->dispatch(command({0x73000001u, 10000u, 2u})));
    cmd->update(0.0f);
    ASSERT_TRUE(cmd->checkWait(command({0x70000004u, 10000u}), done));
    EXPECT_TRUE(done);
}

TEST_F(BtlEventCmdTest, QueriesAnswerWithoutAReturnRecordAndAfterTheActorEscaped) {
    charas().setActor(party);
    charas().setTarget(monster);
    EventQueryResult result;
    ASSERT_TRUE(cmd->query(command({0x7600001bu, 0u}), result));
    EXPECT_EQ(result.words[2], 1);
    party->setFlag(BTL_FLAG_ESCAPED, true);
    result = EventQueryResult();
    ASSERT_TRUE(cmd->query(command({0x7600001bu, 0u}), result));
    EXPECT_EQ(result.words[2], 0);
    result = EventQueryResult();
    ASSERT_TRUE(cmd->query(command({0x76000012u}), result));
    EXPECT_EQ(result.value, returnRecord.getResult());

    destroyGameObject(battle);
    battle = createGameObject<GameModeBattle>(manager, nullptr, nullptr);
    result = EventQueryResult();
    ASSERT_TRUE(battle->getEventCmd()->query(command({0x76000012u}), result));
    EXPECT_EQ(result.value, -1);
}

TEST_F(BtlEventCmdTest, WaitsOfTheBattleAndTheReportBackThatEndsAStatesWait) {
    bool done = false;
    for (uint32_t code : {0x7500006eu, 0x75000070u, 0x75000079u, 0x7500007au, 0x72000027u, 0x7200001au}) {
        done = false;
        EXPECT_TRUE(cmd->checkWait(command({code}), done)) << std::hex << code;
        EXPECT_TRUE(done) << std::hex << code;
    }
    battle->start();
    BtlState* top = battle->getStateMgr()->getTop();
    ASSERT_NE(top, nullptr);
    top->setWaitingEvent(true);
    // Value 1 only counts while a battle event runs (variable 7).
    cmd->onNotify(1);
    EXPECT_TRUE(top->isWaitingEvent());
    battle->setBattleVar(7, 1);
    cmd->onNotify(2);
    EXPECT_TRUE(top->isWaitingEvent());
    cmd->onNotify(1);
    EXPECT_FALSE(top->isWaitingEvent());
    top->setWaitingEvent(true);
    EXPECT_TRUE(cmd->dispatch(command({0x77000005u})));
    EXPECT_FALSE(top->isWaitingEvent());
}

TEST_F(BtlEventCmdTest, CameraCommandsReachTheBattleCamerasExecutorUntilTheBattleFinishes) {
    BtlCamera* camera = battle->getCamera();
    ASSERT_NE(camera, nullptr);
    constexpr float kDegree = 3.14159265f / 180.0f;
    // The field of view (hundredths of a degree) is set by the camera's own executor.
    EXPECT_TRUE(cmd->dispatch(command({0x74000018u, 3000u})));
    cmd->update(0.0f);
    EXPECT_NEAR(camera->getFieldOfView(), 30.0f * kDegree, 1e-5f);
    EXPECT_TRUE(cmd->dispatchTimed(0.0f, command({0x74000018u, 4500u})));
    cmd->update(0.0f);
    EXPECT_NEAR(camera->getFieldOfView(), 45.0f * kDegree, 1e-5f);

    // After the battle has finished a queued camera command is not run.
    battle->finish();
    cmd->dispatch(command({0x74000018u, 6000u}));
    cmd->update(0.0f);
    EXPECT_NEAR(camera->getFieldOfView(), 45.0f * kDegree, 1e-5f);
}

TEST_F(BtlEventCmdTest, StageColourEffectAndHudVisibilityCommands) {
    battle->changeStage(3);
    BtlField* field = battle->getField();
    ASSERT_NE(field, nullptr);
    // Colour words: 128 is full intensity.
    EXPECT_TRUE(cmd->dispatch(command({0x7200000du, 64u, 32u, 128u, 128u})));
    EXPECT_FLOAT_EQ(field->getColor()[0], 0.5f);
    EXPECT_FLOAT_EQ(field->getColor()[1], 0.25f);
    EXPECT_FLOAT_EQ(field->getColor()[2], 1.0f);
    // A move over a second runs until the stage has reached the colour; the wait tells.
    EXPECT_TRUE(cmd->dispatch(command({0x7200000eu, 128u, 128u, 128u, 128u, 100u, 0u})));
    EXPECT_TRUE(field->isColourMoving());
    bool done = true;
    EXPECT_TRUE(cmd->checkWait(command({0x7200000fu}), done));
    EXPECT_FALSE(done);
    // A time of 0 sets the colour at once, and the wait is over.
    EXPECT_TRUE(cmd->dispatch(command({0x7200000eu, 128u, 0u, 0u, 128u, 0u, 0u})));
    EXPECT_TRUE(cmd->checkWait(command({0x7200000fu}), done));
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(field->getColor()[1], 0.0f);

    // The HUD shows and hides its basic parts.
    BtlHudMgr* hud = battle->getHudMgr();
    EXPECT_TRUE(cmd->dispatch(command({0x72000011u, 1u, 0u})));
    EXPECT_TRUE(hud->isBasicOpen());
    EXPECT_TRUE(cmd->dispatch(command({0x72000011u, 0u, 50u})));
    EXPECT_FALSE(hud->isBasicOpen());

    // The stage's extra effect: off stops it, on starts it again in object mode.
    field->setObjectMode(true);
    EXPECT_TRUE(cmd->dispatch(command({0x72000024u, 0u})));
    EXPECT_EQ(field->getExtraEffect(), -1);
    EXPECT_TRUE(cmd->dispatch(command({0x72000024u, 1u})));
    EXPECT_GE(field->getExtraEffect(), 0);
}

TEST_F(BtlEventCmdTest, AnEventsStageChangeReplacesTheStageTheStageCommandsReach) {
    ASSERT_TRUE(cmd->dispatch(command({0x7200000bu, 3u})));
    ASSERT_NE(battle->getField(), nullptr);
    EXPECT_EQ(battle->getField()->getStageId(), 3);
    ASSERT_TRUE(cmd->dispatch(command({0x7200000bu, 4u})));
    BtlField* field = battle->getField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getStageId(), 4);
    // The colour command reaches the stage that stands now.
    EXPECT_TRUE(cmd->dispatch(command({0x7200000du, 64u, 32u, 128u, 128u})));
    EXPECT_FLOAT_EQ(field->getColor()[0], 0.5f);
    // A stage outside the table leaves none: the stage commands do nothing and the wait is over.
    ASSERT_TRUE(cmd->dispatch(command({0x7200000bu, 99u})));
    EXPECT_EQ(battle->getField(), nullptr);
    EXPECT_TRUE(cmd->dispatch(command({0x7200000eu, 128u, 128u, 128u, 128u, 100u, 0u})));
    bool done = false;
    EXPECT_TRUE(cmd->checkWait(command({0x7200000fu}), done));
    EXPECT_TRUE(done);
}

TEST_F(BtlEventCmdTest, GroupScaleCommandsAndTheChildsScale) {
    ASSERT_NE(party->getModel(), nullptr);
    // The party (selection 6) grows to twice its size over a second; the wait holds meanwhile.
    EXPECT_TRUE(cmd->dispatch(command({0x72000016u, 6u, 200u, 200u, 200u, 100u, 0u})));
    EXPECT_TRUE(charas().isGroupScaling(BtlCharaMgr::kSelectParty));
    EXPECT_FALSE(charas().isGroupScaling(BtlCharaMgr::kSelectMonsters));
    bool done = true;
    EXPECT_TRUE(cmd->checkWait(command({0x72000017u, 6u}), done));
    EXPECT_FALSE(done);
    EXPECT_TRUE(cmd->checkWait(command({0x72000017u, 7u}), done));
    EXPECT_TRUE(done);

    // A child takes the command's scale (hundredths; 1.0 for words left out).
    charas().setActor(party);
    EXPECT_TRUE(cmd->dispatch(command({0x72000005u, 10000u, 600u, 0u, uint32_t(-1), 50u, 150u})));
    BtlChara* child = party->getChild(0);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->getModel(), nullptr);
    EXPECT_FLOAT_EQ(child->getModel()->getScale()[0], 0.5f);
    EXPECT_FLOAT_EQ(child->getModel()->getScale()[1], 1.5f);
    EXPECT_FLOAT_EQ(child->getModel()->getScale()[2], 1.0f);
}

TEST_F(BtlEventCmdTest, AfterTheBattleFinishedCharacterCommandsAreNeitherRunNorWaitedOn) {
    charas().setActor(party);
    party->startHit(0, 1, 0, 3);
    ASSERT_TRUE(cmd->dispatch(command({0x7300004fu, 10000u, 12u, 1u})));
    battle->finish();
    cmd->update(0.0f);
    EXPECT_FALSE(party->getFlag(12));
    bool done = false;
    EXPECT_FALSE(cmd->checkWait(command({0x70000004u, 10000u}), done));
}

} // namespace

TEST_F(BtlEventCmdTest, APartyEffectPlaysAtEachTargetWithItsOffsetScaleAndColour) {
    // Node 0 is the character's home point.
    party->setModelHomePosition(Vector3(1.0f, 0.0f, 2.0f));
    monster->setModelHomePosition(Vector3(-3.0f, 0.0f, 5.0f));
    battle->getCmdSelect()->selectAllTargets(0);
    std::vector<BtlChara*> targets;
    battle->getCmdSelect()->copyTargets(targets);
    ASSERT_EQ(targets.size(), 2u);
    // Row 2, effect 7 at node 0 raised by 2, scale 1.5, turned 90 degrees, red at half alpha.
    ASSERT_TRUE(cmd->dispatch(command({0x72000028u, 2u, 7u, 0u, 0u, 2u, 0u, 150u, 0u, 90u, 0u, 200u, 200u, 200u,
                                       255u, 0u, 0u, 128u})));
    EffectManager& effects = *battle->getEffectManager();
    for (size_t i = 0; i < targets.size(); ++i) {
        const int32_t handle = BattleProbe::partyEffectHandle(*battle, 2, int32_t(i));
        ASSERT_NE(effects.getEffectObject(handle), nullptr) << i;
        Vector3 where(0.0f);
        ASSERT_TRUE(effects.getEffectPosition(where, handle));
        const Vector3 expected = targets[i]->getModelHomePosition() + Vector3(0.0f, 2.0f, 0.0f);
        EXPECT_FLOAT_EQ(where.getX(), expected.getX()) << i;
        EXPECT_FLOAT_EQ(where.getY(), expected.getY()) << i;
        EXPECT_FLOAT_EQ(where.getZ(), expected.getZ()) << i;
        const auto& record = effects.getEffectObject(handle)->getPlayRecord();
        EXPECT_FLOAT_EQ(record.effectParam, 1.5f);
        EXPECT_FLOAT_EQ(record.colour[0], 1.0f);
        EXPECT_FLOAT_EQ(record.colour[1], 0.0f);
        EXPECT_FLOAT_EQ(record.colour[3], 128.0f / 255.0f);
    }
    EXPECT_EQ(BattleProbe::partyEffectHandle(*battle, 2, 2), -1);

    // Without colour words the effect is black and opaque; an alpha past 255 is taken as 255.
    struct Case {
        uint32_t r, g, b, a;
        float expected[4];
    };
    const Case cases[] = {
        {0u, 0u, 0u, 0u, {0.0f, 0.0f, 0.0f, 1.0f}},
        {0u, 0u, 51u, 999u, {0.0f, 0.0f, 0.2f, 1.0f}},
        {0u, 0u, 0u, uint32_t(-5), {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(cmd->dispatch(command({0x72000029u, 3u})));
        ASSERT_TRUE(cmd->dispatch(command({0x72000028u, 3u, 7u, 0u, 0u, 0u, 0u, 100u, 0u, 0u, 0u, 100u, 100u, 100u,
                                           c.r, c.g, c.b, c.a})));
        const auto& record = effects.getEffectObject(BattleProbe::partyEffectHandle(*battle, 3, 0))->getPlayRecord();
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(record.colour[k], c.expected[k]) << c.b << "/" << c.a << " channel " << k;
    }

    // A command cut after the node word still plays its effect at full size, black and opaque.
    ASSERT_TRUE(cmd->dispatch(command({0x72000029u, 3u})));
    ASSERT_TRUE(cmd->dispatch(command({0x72000028u, 3u, 7u, 0u})));
    const EffectObject* cut = effects.getEffectObject(BattleProbe::partyEffectHandle(*battle, 3, 0));
    ASSERT_NE(cut, nullptr);
    EXPECT_FLOAT_EQ(cut->getPlayRecord().effectParam, 1.0f);
    EXPECT_FLOAT_EQ(cut->getPlayRecord().colour[3], 1.0f);
}
