// The battle character's event executor: which commands it claims, the marker wait, and the
// commands it carries out on its owner.
#include "battle/model/chara/BtlEventExecChara.h"

#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/presentation/camera/BtlCamera.h"
#include "camera/CameraQuakeParam.h"
#include "camera/PositionTarget.h"
#include "ProgramPositions.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaEffectSlot.h"

namespace {

class BtlEventExecCharaTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
        owner = charas().findByBattleId(charas().createEffectChara(kOwnerChara, Vector3(0.0f, 0.0f, 0.0f)));
        ASSERT_NE(owner, nullptr);
    }
    static EventCmdArgList command(std::vector<uint32_t> words) { return EventCmdArgList(std::move(words)); }
    // Runs a command through the active executor's queue to its first step.
    bool run(std::vector<uint32_t> words) { return owner->getActiveExec()->pushCommand(0.0f, command(std::move(words))); }

    static constexpr uint32_t kOwnerChara = 500;
    BtlChara* owner = nullptr;
};

TEST_F(BtlEventExecCharaTest, OnlyAcceptedCodesNamingTheOwnerAreClaimed) {
    BtlEventExecChara* exec = owner->getExecA();
    ASSERT_NE(exec, nullptr);
    ASSERT_NE(owner->getExecB(), exec);
    EXPECT_EQ(owner->getActiveExec(), exec);
    owner->setUseExecB(true);
    EXPECT_EQ(owner->getActiveExec(), owner->getExecB());
    struct Case {
        uint32_t code;
        uint32_t chara;
        bool claimed;
    };
    const Case cases[] = {
        {BtlEventExecChara::kSetFlag, kOwnerChara, true},    {BtlEventExecChara::kSetFlag, 501, false},
        {BtlEventExecChara::kHitStart, kOwnerChara, true},   {0x73000089u, kOwnerChara, true},
        {0x73000093u, kOwnerChara, true},                    {0x73000094u, kOwnerChara, false},
        {0x73000005u, kOwnerChara, false},                   {BtlEventExecChara::kMarkerWait, kOwnerChara, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exec->isMyCommand(command({c.code, c.chara, 0u})), c.claimed) << std::hex << c.code;
    EXPECT_TRUE(exec->isMyWaitCommand(command({BtlEventExecChara::kMarkerWait, kOwnerChara})));
    EXPECT_FALSE(exec->isMyWaitCommand(command({BtlEventExecChara::kMarkerWait, 501u})));
}

TEST_F(BtlEventExecCharaTest, TheMarkerWaitEndsWithAMarkerOfKindTwo) {
    const EventCmdArgList wait = command({BtlEventExecChara::kMarkerWait, kOwnerChara});
    bool done = false;
    ASSERT_TRUE(owner->getActiveExec()->checkWait(wait, done));
    EXPECT_FALSE(done);
    ASSERT_TRUE(run({BtlEventExecChara::kSetMarker, kOwnerChara, 1u}));
    EXPECT_TRUE(owner->getFlag(19));
    ASSERT_TRUE(owner->getActiveExec()->checkWait(wait, done));
    EXPECT_FALSE(done);
    ASSERT_TRUE(run({BtlEventExecChara::kSetMarker, kOwnerChara, 2u}));
    ASSERT_TRUE(owner->getActiveExec()->checkWait(wait, done));
    EXPECT_TRUE(done);
}

TEST_F(BtlEventExecCharaTest, PositionAndRotationCommandsPlaceTheOwnersModel) {
    ASSERT_TRUE(setProgramPosition(1, 10.0f, 20.0f, 30.0f));
    ASSERT_TRUE(run({BtlEventExecChara::kPosSet, kOwnerChara, uint32_t(OBJ_TYPE_PROGRAM_POS), 0u, 1u, 0u, 0u, 0u}));
    EXPECT_FLOAT_EQ(owner->getModelPosition().getY(), 20.0f);
    EXPECT_FLOAT_EQ(owner->getModelPosition().getZ(), 30.0f);
    clearProgramPositions();
    // Angles in whole degrees on top of the home rotation.
    const float homeY = owner->getHomeRotation().getY();
    ASSERT_TRUE(run({BtlEventExecChara::kRotSet, kOwnerChara, 0u, 90u, 0u}));
    EXPECT_NEAR(owner->getModel()->getRotation().getY(), homeY + 3.14159265f / 2.0f, 1e-5f);
    // The turn back home over a second runs on the model's rotation curve.
    ASSERT_TRUE(run({BtlEventExecChara::kRotMoveSet, kOwnerChara, 0u, 0u, 0u, 100u, 0u}));
    EXPECT_TRUE(owner->getModel()->isRotCurvePlaying());
}

TEST_F(BtlEventExecCharaTest, EffectSlotsAreTheOwnersOwn) {
    const BtlEventExecChara* exec = owner->getActiveExec();
    const int32_t id = owner->getBattleId();
    struct Case {
        int32_t base, slot, expected;
    };
    // A negative slot is the owner's own; others move by the slot base of a created character.
    const Case cases[] = {{0, -1, id + 30}, {0, 3, 3}, {10, 3, 13}, {10, -5, id + 30}};
    for (const Case& c : cases) {
        owner->setEventSlotBase(c.base);
        EXPECT_EQ(exec->adjustedEffectSlot(c.slot), c.expected) << c.base << " " << c.slot;
    }
    owner->setEventSlotBase(0);
}

// Records the effect slot (word 2) of each effect command the model hands on and of each wait it
// asks about; a wait is over once asked `waitPolls` times.
struct SlotRecordingHost final : CharaEffectHost {
    std::vector<std::pair<uint32_t, int32_t>> started;
    std::vector<int32_t> waited;
    int32_t waitPolls = 2;
    int32_t createNodeEffect(const Create&) override { return -1; }
    void startEffect(int32_t) override {}
    void setEffectValue(int32_t, float) override {}
    void setEffectAlpha(int32_t, float) override {}
    void fadeOutEffect(int32_t) override {}
    void removeEffect(int32_t) override {}
    bool isEffectAlive(int32_t) const override { return false; }
    bool execEffectCommand(const EventCmdArgList& cmd, int32_t& cursor) override {
        started.emplace_back(cmd.getCode(), cmd.getInt(size_t(cursor)));
        return true;
    }
    bool isEffectCommandDone(const EventCmdArgList& cmd, int32_t& cursor) override {
        waited.push_back(cmd.getInt(size_t(cursor)));
        return int32_t(waited.size()) >= waitPolls;
    }
    int32_t createPlacedEffect(ambrix::AXEffectNode*, int32_t, const Placement&) override { return -1; }
    void setEffectFollow(int32_t, const Matrix4&, const Matrix4*) override {}
};

SlotRecordingHost* g_slotHost = nullptr;
CharaEffectHost* resolveSlotHost(const Chara&) { return g_slotHost; }

TEST_F(BtlEventExecCharaTest, AnEffectAndItsWaitUseOneAdjustedSlotAcrossEveryPoll) {
    SlotRecordingHost host;
    g_slotHost = &host;
    Chara::setEffectHostResolver(&resolveSlotHost);
    const int32_t own = owner->getBattleId() + 30;
    struct Case {
        uint32_t code;
        int32_t base, slot, expected;
    };
    // Both waiting forms, with a negative slot and with a slot base: the start (or pre-wait set)
    // and every poll of its wait name the same slot.
    const Case cases[] = {
        {BtlEventExecChara::kEffAddWait, 0, -1, own},
        {BtlEventExecChara::kEffAddWait, 10, 3, 13},
        {BtlEventExecChara::kEffPreWait, 0, -1, own},
        {BtlEventExecChara::kEffPreWait, 7, 2, 9},
    };
    BtlEventExecChara* exec = owner->getActiveExec();
    for (const Case& c : cases) {
        host.started.clear();
        host.waited.clear();
        host.waitPolls = 3;
        owner->setEventSlotBase(c.base);
        const EventCmdArgList cmd = command({c.code, kOwnerChara, uint32_t(c.slot), 0u, 0u});
        ASSERT_TRUE(exec->execCommand(cmd));
        EXPECT_FALSE(exec->updateCommand(0.0f, cmd));
        EXPECT_FALSE(exec->updateCommand(0.0f, cmd));
        EXPECT_TRUE(exec->updateCommand(0.0f, cmd));
        ASSERT_EQ(host.started.size(), 1u) << std::hex << c.code;
        EXPECT_EQ(host.started[0].second, c.expected) << std::hex << c.code << std::dec << " slot " << c.slot;
        EXPECT_EQ(host.waited, std::vector<int32_t>(3, c.expected)) << std::hex << c.code;
    }
    owner->setEventSlotBase(0);
    Chara::setEffectHostResolver(nullptr);
    g_slotHost = nullptr;
}

TEST_F(BtlEventExecCharaTest, CommandsActOnTheOwner) {
    run({BtlEventExecChara::kSetFlag, kOwnerChara, 9u, 1u});
    EXPECT_TRUE(owner->getFlag(9));
    run({BtlEventExecChara::kSynchroIndexSet, kOwnerChara, 4u});
    EXPECT_EQ(owner->getVar(0), 4);
    run({BtlEventExecChara::kAddEffectChara, kOwnerChara, 600u, 1u, 5u});
    ASSERT_EQ(owner->getChildCount(), 1);
    BtlChara* child = owner->getChild(0);
    EXPECT_EQ(charas().getEventChara(5), child);
    run({BtlEventExecChara::kSetProgramRot, kOwnerChara});
    EXPECT_FLOAT_EQ(owner->getModel()->getRotation().getY(), 0.0f);

    // The child waits until the owner's synchro index reaches 6; the owner's leaving ends it too.
    BtlEventExecChara* childExec = child->getActiveExec();
    const EventCmdArgList wait = command({BtlEventExecChara::kSynchroIndexWait, 600u, uint32_t(owner->getBattleId()), 6u});
    EXPECT_FALSE(childExec->updateCommand(0.0f, wait));
    owner->setVar(0, 6);
    EXPECT_TRUE(childExec->updateCommand(0.0f, wait));
    owner->setVar(0, 0);
    EXPECT_FALSE(childExec->updateCommand(0.0f, wait));

    // The child stays when its creator goes (it would otherwise go with it), so its wait can be
    // asked after the owner has left.
    child->setFlag(BTL_FLAG_KEEP_ON_CREATOR_EXIT, true);
    run({BtlEventExecChara::kReserveDeleteSelf, kOwnerChara});
    EXPECT_TRUE(charas().isQueuedForRemoval(owner));
    const int32_t ownerId = owner->getBattleId();
    charas().update(0.0f);
    EXPECT_EQ(charas().findByBattleId(ownerId), nullptr);
    EXPECT_TRUE(childExec->updateCommand(0.0f, wait));
}

} // namespace

namespace {

TEST_F(BtlEventExecCharaTest, AnActionStartsOnEmptyQueues) {
    // A synchro wait on the owner itself stays pending until its index reaches 3.
    ASSERT_TRUE(run({BtlEventExecChara::kSynchroIndexWait, kOwnerChara, uint32_t(owner->getBattleId()), 3u}));
    ASSERT_TRUE(owner->getActiveExec()->isBusy());
    owner->pushAction(BTL_ACTION_WAIT, 0, 0, nullptr, 0);
    owner->beginAction();
    EXPECT_FALSE(owner->getActiveExec()->isBusy());
    EXPECT_TRUE(owner->getActiveExec()->getQueue()->isEmpty());
}

TEST_F(BtlEventExecCharaTest, CameraQuakeCommandsSetUpTheBattleCamerasShake) {
    CameraQuakeParam* shake = battle->getCamera()->getQuakeParam();
    ASSERT_NE(shake, nullptr);
    // Channel 4, a sine of type 1: width 2.5, 1 s, interval 0.25, phase 0, no random phase.
    EXPECT_TRUE(run({0x73000089u, kOwnerChara, 4u, 1u, 250u, 100u, 25u, 0u, 0u}));
    EXPECT_NE(shake->findChannel(4), nullptr);
    // Channel 5, random between 1 and 2 for 1 s.
    EXPECT_TRUE(run({0x7300008au, kOwnerChara, 5u, 2u, 100u, 200u, 100u}));
    EXPECT_NE(shake->findChannel(5), nullptr);
    EXPECT_EQ(shake->getChannelCount(), 2u);
    // A command naming another character is not this owner's.
    EXPECT_FALSE(run({0x73000089u, kOwnerChara + 1, 6u, 1u, 250u, 100u, 25u, 0u, 0u}));
    EXPECT_EQ(shake->findChannel(6), nullptr);
    // The stop of one channel: it goes at the shake's next update.
    EXPECT_TRUE(run({0x73000093u, kOwnerChara, 4u}));
    shake->update(0.0f);
    EXPECT_EQ(shake->findChannel(4), nullptr);
    EXPECT_NE(shake->findChannel(5), nullptr);
}

} // namespace
