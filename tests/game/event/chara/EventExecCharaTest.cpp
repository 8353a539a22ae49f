// The character executor: which commands it takes for its character, the immediate field
// addition, the queue running motion, speed, rotation and wait commands in order, the wait and
// the query.
#include "event/chara/EventExecChara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CharaTestSupport.h"

namespace {

using namespace charatest;

constexpr int32_t kExecCharaId = 5;
constexpr int32_t kExecFieldId = 77;

bool g_execFieldFlag = false;
bool isExecFieldFlagSet() {
    return g_execFieldFlag;
}
void clearExecFieldFlag() {
    g_execFieldFlag = false;
}

EventCmdArgList command(std::vector<uint32_t> words) {
    return EventCmdArgList(std::move(words));
}
uint32_t word(int32_t value) {
    return uint32_t(value);
}

class EventExecCharaTest : public CharaFixtureTest {
protected:
    void SetUp() override {
        CharaFixtureTest::SetUp();
        chara = std::make_unique<Chara>(kExecCharaId, 0);
        chara->getFieldId() = kExecFieldId;
        for (int32_t motion : {1, 2}) {
            ambrix::MotionEntry entry;
            entry.id = motion;
            entry.motionData = &motionData;
            chara->addMotion(entry);
        }
        chara->createEventExecs();
        exec = chara->getEventExec();
        EventExecChara::setFieldScriptFlag({&isExecFieldFlagSet, &clearExecFieldFlag});
    }
    void TearDown() override {
        EventExecChara::setFieldScriptFlag({});
        g_execFieldFlag = false;
        chara.reset();
        CharaFixtureTest::TearDown();
    }
    // Offers the command and steps the character and the queue by dt.
    void push(std::vector<uint32_t> words, float dt = 0.0f) {
        exec->pushCommand(dt, command(std::move(words)));
    }
    void step(float dt) {
        chara->update(dt);
        exec->processQueue(dt);
    }

    vxgl::CMotionData motionData{1.0f, {}};
    std::unique_ptr<Chara> chara;
    EventExecChara* exec = nullptr;
};

TEST_F(EventExecCharaTest, CommandsAreTakenByCodeAndByTheIdTheFieldFlagChooses) {
    struct Case {
        uint32_t code;
        int32_t id;
        bool fieldFlag;
        bool taken;
    } cases[] = {
        {0x73000005u, kExecCharaId, false, true},  {0x73000005u, kExecFieldId, false, false},
        {0x73000005u, kExecFieldId, true, true},   {0x73000005u, kExecCharaId, true, false},
        {0x73000001u, kExecCharaId, false, false}, {0x7300001fu, kExecCharaId, false, false},
        {0x73000088u, kExecCharaId, false, false}, {0x730000aau, kExecCharaId, false, true},
        {0x7800000au, kExecCharaId, false, true},
    };
    for (const Case& c : cases) {
        g_execFieldFlag = c.fieldFlag;
        EXPECT_EQ(exec->isMyCommand(command({c.code, word(c.id)})), c.taken)
            << std::hex << c.code << " " << c.id;
    }
    g_execFieldFlag = false;
    EXPECT_TRUE(exec->isMyWaitCommand(command({EventExecChara::kCharaWait, word(kExecCharaId)})));
    EXPECT_FALSE(exec->isMyWaitCommand(command({EventExecChara::kCharaWait, word(kExecFieldId)})));

    // The reset code empties the queue and is passed on.
    exec->getQueue()->push(command({0x73000006u, word(kExecCharaId)}));
    EXPECT_FALSE(exec->isMyCommand(command({EventExecChara::kResetQueues, word(kExecCharaId)})));
    EXPECT_TRUE(exec->getQueue()->isEmpty());

    // The query answers the character for the kinds that name one.
    EventQueryResult result;
    EXPECT_TRUE(exec->isMyQueryCommand(command({EventExecChara::kQueryChara, 1, word(kExecCharaId)})));
    EXPECT_TRUE(exec->isMyQueryCommand(command({EventExecChara::kQueryChara, 7, word(kExecCharaId)})));
    EXPECT_FALSE(exec->isMyQueryCommand(command({EventExecChara::kQueryChara, 2, word(kExecCharaId)})));
    EXPECT_TRUE(exec->execQuery(command({EventExecChara::kQueryChara, 1, word(kExecCharaId)}), result));
    EXPECT_EQ(result.object, chara.get());
}

TEST_F(EventExecCharaTest, TheFieldAdditionTurnsAndPlaysAMotionInRangeAtOnce) {
    g_execFieldFlag = true; // immediate commands name the character id regardless
    auto addition = [](int32_t motion) {
        return command({EventExecChara::kFieldCharaAddition, word(kExecCharaId), 0, 0, 0, 0, 0, 0, 0, 90, 0,
                        word(motion), 0, 1});
    };
    EXPECT_TRUE(exec->execImmediate(addition(153)));
    EXPECT_NEAR(chara->getRotation().getY(), 1.5707963f, 1e-5f);
    EXPECT_EQ(chara->m_motion.current().id, -1) << "motion 153 is past the motions";
    EXPECT_TRUE(exec->execImmediate(addition(2)));
    EXPECT_EQ(chara->m_motion.current().id, 2);
    EXPECT_TRUE(chara->m_motion.current().loop);
    EXPECT_FALSE(exec->execImmediate(command({EventExecChara::kFieldCharaAddition, word(kExecFieldId)})));
    EXPECT_TRUE(g_execFieldFlag);
    // The end of the commands clears the field flag.
    EXPECT_TRUE(exec->execCommand(command({ECT_END})));
    EXPECT_FALSE(g_execFieldFlag);
}

TEST_F(EventExecCharaTest, QueuedCommandsRunInOrderAndWaitsHoldTheQueue) {
    // Motion 1 once at a tenth of the speed asked as 0, then a wait on its end, an unhandled
    // code (dropped) and a three-second wait, which starts counting in the pass that starts it.
    push({0x7300000au, word(kExecCharaId), 1, 0, 0});
    push({0x73000009u, word(kExecCharaId), 0});
    push({0x73000006u, word(kExecCharaId)});
    push({0x73000058u, word(kExecCharaId)});
    push({0x73000003u, word(kExecCharaId), 300});
    EXPECT_EQ(chara->m_motion.current().id, 1);
    EXPECT_FLOAT_EQ(chara->m_motion.current().speed, 0.1f) << "0 or less plays at 0.1";
    EXPECT_FALSE(exec->isWaitDone(command({EventExecChara::kCharaWait, word(kExecCharaId)})));
    for (int i = 0; i < 9; ++i)
        step(1.0f);
    EXPECT_EQ(exec->getQueue()->size(), 3u) << "the motion wait holds until the motion ends";
    step(1.2f);
    EXPECT_EQ(exec->getQueue()->size(), 1u) << "the unhandled code is dropped in the same pass";
    step(1.0f);
    EXPECT_EQ(exec->getQueue()->size(), 1u);
    step(1.0f);
    EXPECT_TRUE(exec->getQueue()->isEmpty());
    EXPECT_TRUE(exec->isWaitDone(command({EventExecChara::kCharaWait, word(kExecCharaId)})));

    // A time wait of 0 ends on its first check; a turn waits for its curve.
    push({0x73000003u, word(kExecCharaId)});
    EXPECT_TRUE(exec->getQueue()->isEmpty());
    push({0x7300001au, word(kExecCharaId), 0, 180, 0, 100, 0});
    push({0x7300001du, word(kExecCharaId)});
    EXPECT_FALSE(exec->getQueue()->isEmpty());
    step(0.5f);
    step(0.5f);
    step(0.1f);
    EXPECT_TRUE(exec->getQueue()->isEmpty());
    EXPECT_NEAR(std::fabs(chara->getRotation().getY()), 3.1415927f, 1e-4f);
}

} // namespace
