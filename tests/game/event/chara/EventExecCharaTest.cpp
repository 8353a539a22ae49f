// The character executor: which commands it takes for its character, the immediate field
// addition, the queue running motion, speed, rotation and wait commands in order, the wait and
// the query.
#include "event/chara/EventExecChara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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

TEST_F(EventExecCharaTest, TheAcceptedSetIs139CharacterCodesAndTwoOthers) {
    int accepted = 0;
    for (uint32_t code = 0x73000000u; code <= 0x730000ffu; ++code)
        accepted += EventExecChara::isAcceptedCode(code) ? 1 : 0;
    EXPECT_EQ(accepted, 139);
    struct Case {
        uint32_t code;
        bool inside;
    } cases[] = {
        {0x73000001u, false}, {0x73000002u, false}, {0x73000003u, true},  {0x7300001eu, true},
        {0x7300001fu, false}, {0x73000020u, false}, {0x73000021u, true},  {0x73000038u, true},
        {0x73000039u, false}, {0x7300003cu, false}, {0x7300003du, true},  {0x73000046u, true},
        {0x73000047u, false}, {0x7300004cu, false}, {0x7300004du, true},  {0x7300004eu, true},
        {0x7300004fu, false}, {0x73000050u, false}, {0x73000051u, true},  {0x73000058u, true},
        {0x73000065u, true},  {0x73000066u, false}, {0x73000067u, true},  {0x7300006fu, true},
        {0x73000070u, false}, {0x73000071u, true},  {0x73000074u, true},  {0x73000075u, false},
        {0x73000076u, true},  {0x73000087u, true},  {0x73000088u, false}, {0x73000089u, false},
        {0x73000093u, false}, {0x73000094u, true},  {0x73000098u, true},  {0x730000aau, true},
        {0x730000abu, false}, {0x75f00007u, true},  {0x75f00006u, false}, {0x7800000au, true},
        {0x7800000bu, false}, {0x70000003u, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventExecChara::isAcceptedCode(c.code), c.inside) << std::hex << c.code;
}

TEST_F(EventExecCharaTest, ImmediateAndSpeedEdgesAndQuittingFinishesEverything) {
    // The field addition with a motion outside 0..152 turns the character and plays nothing.
    for (int32_t motion : {153, -1}) {
        chara->setRotation(Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_TRUE(exec->execImmediate(command({EventExecChara::kFieldCharaAdditionTwin, word(kExecCharaId),
                                                 0, 0, 0, 0, 0, 0, 0, 45, 0, word(motion), 0, 1})))
            << motion;
        EXPECT_NEAR(chara->getRotation().getY(), 0.7853982f, 1e-5f);
        EXPECT_EQ(chara->m_motion.current().id, -1) << motion;
    }
    // Speeds of 0 or less play at a tenth.
    for (int32_t speed : {-50, 0, 150}) {
        push({0x73000009u, word(kExecCharaId), word(speed)});
        EXPECT_FLOAT_EQ(chara->m_motion.current().speed, speed <= 0 ? 0.1f : 1.5f) << speed;
    }
    // While the program quits no command waits.
    EventExec::setQuitCheck([] { return true; });
    push({0x73000003u, word(kExecCharaId), 10000});
    push({0x73000006u, word(kExecCharaId)});
    EXPECT_TRUE(exec->getQueue()->isEmpty());
    EventExec::setQuitCheck(nullptr);
}

TEST_F(EventExecCharaTest, AnAutomaticLoopRestartsItsCountOfTimesAndThenLetsTheEventGoOn) {
    // Motion 1 lasts one second; count 2: two restarts, the last one looping.
    push({0x7300000bu, word(kExecCharaId), 1, 0, 2, 0});
    EXPECT_EQ(chara->getAutoLoopCount(), 0);
    EXPECT_FALSE(chara->m_motion.current().loop);
    int steps = 0;
    while (!exec->getQueue()->isEmpty() && steps < 20) {
        step(0.6f);
        ++steps;
    }
    EXPECT_TRUE(exec->getQueue()->isEmpty()) << "the loop ends";
    EXPECT_EQ(chara->getAutoLoopCount(), 2);
    EXPECT_TRUE(chara->m_motion.current().loop) << "the last restart loops";
    EXPECT_GE(steps, 4) << "two whole plays before the end";

    // A count of 0 (or less) goes on at once.
    for (int32_t count : {0, -1}) {
        push({0x7300000bu, word(kExecCharaId), 2, 0, word(count), 0});
        EXPECT_TRUE(exec->getQueue()->isEmpty()) << count;
        EXPECT_EQ(chara->m_motion.current().id, 2);
    }
}

// Targets read by the executor: every position target is (10, 0, 0), every rotation target
// (0.1, 0.7, 0.2); each reader takes its six words.
Vector3 readExecTestPosition(const EventCmdArgList&, int32_t& cursor) {
    cursor += 6;
    return Vector3(10.0f, 0.0f, 0.0f);
}
Vector3 readExecTestRotation(const EventCmdArgList&, int32_t& cursor) {
    cursor += 6;
    return Vector3(0.1f, 0.7f, 0.2f);
}

TEST_F(EventExecCharaTest, TargetedCommandsPlaceTurnAndLookAtTheirTargets) {
    EventExecChara::setTargetReaders({&readExecTestPosition, &readExecTestRotation});
    const std::vector<uint32_t> target{0, 0, 0, 0, 0, 0};
    const auto targeted = [&](uint32_t code, std::vector<uint32_t> after) {
        std::vector<uint32_t> words{code, word(kExecCharaId)};
        words.insert(words.end(), target.begin(), target.end());
        words.insert(words.end(), after.begin(), after.end());
        return words;
    };
    constexpr float kQuarter = 1.5707964f;
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        Vector3 position, rotation;
    } cases[] = {
        {"position", targeted(0x73000004u, {}), {10, 0, 0}, {0.3f, 0.3f, 0.3f}},
        {"yaw", targeted(0x73000018u, {}), {0, 0, 0}, {0, kQuarter, 0}},
        {"rotation", targeted(0x73000019u, {}), {0, 0, 0}, {0, kQuarter, 0}},
        {"turn at once", targeted(0x7300001bu, {0, 0}), {0, 0, 0}, {0, kQuarter, 0}},
        {"copy yaw", targeted(0x73000053u, {}), {0, 0, 0}, {0.3f, 0.7f, 0.3f}},
        {"copy all", targeted(0x73000054u, {}), {0, 0, 0}, {0.1f, 0.7f, 0.2f}},
        {"copy yaw turn at once", targeted(0x73000055u, {0, 0}), {0, 0, 0}, {0.3f, 0.7f, 0.3f}},
    };
    for (const Case& c : cases) {
        chara->setPosition(Vector3(0.0f, 0.0f, 0.0f));
        chara->setRotation(Vector3(0.3f, 0.3f, 0.3f));
        push(c.words);
        EXPECT_TRUE(exec->getQueue()->isEmpty()) << c.name;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(chara->getPosition()[axis], c.position[axis], 1e-4f) << c.name << " " << axis;
            EXPECT_NEAR(chara->getRotation()[axis], c.rotation[axis], 1e-4f) << c.name << " " << axis;
        }
    }
    // A turn over time by an offset goes straight to the sum; the sorted one the short way.
    chara->setRotation(Vector3(0.0f, 3.0f, 0.0f));
    push({0x7300006au, word(kExecCharaId), 0, 90, 0, 100, 0});
    EXPECT_NEAR(chara->getRotCurve().getTarget().getY(), 3.0f + kQuarter, 1e-4f);
    push({0x73000022u, word(kExecCharaId), 0, 90, 0, 100, 0});
    EXPECT_NEAR(chara->getRotCurve().getTarget().getY(), 3.0f + kQuarter, 1e-4f) << "less than a half turn";
    // Looking at a target turns the look on; a pre-wait without a mover is over at once; weapon
    // commands without a weapon do nothing.
    push(targeted(0x73000033u, {}));
    EXPECT_TRUE(chara->isLookActive());
    push({0x73000015u, word(kExecCharaId), 50});
    push({0x73000099u, word(kExecCharaId), 0});
    push({0x73000096u, word(kExecCharaId), 3});
    EXPECT_TRUE(exec->getQueue()->isEmpty());
    EventExecChara::setTargetReaders({});
}

// Arguments left off the end of a command take their defaults: a whole-motion range, a speed
// and a scale of 1 at once, the motion's own division and a wait that is already over.
TEST_F(EventExecCharaTest, MissingArgumentsTakeTheirDefaults) {
    EventExecChara::setTargetReaders({&readExecTestPosition, &readExecTestRotation});
    push({0x7300000au, word(kExecCharaId), 1, 0, 1});
    struct Case {
        const char* name;
        std::vector<uint32_t> before, words;
        std::function<void()> check;
    } cases[] = {
        {"range", {0x73000008u, word(kExecCharaId), 1200, 3000, 1}, {0x73000008u, word(kExecCharaId)},
         [&] {
             EXPECT_FLOAT_EQ(chara->m_motion.current().start, 0.0f);
             EXPECT_FLOAT_EQ(chara->m_motion.current().end, 1.0f);
             EXPECT_FALSE(chara->m_motion.current().loop);
         }},
        {"speed", {0x73000009u, word(kExecCharaId), 50}, {0x7300000cu, word(kExecCharaId)},
         [&] { EXPECT_FLOAT_EQ(chara->getMotionSpeed(), 1.0f); }},
        {"scale", {0x73000023u, word(kExecCharaId), 200, 200, 200}, {0x73000024u, word(kExecCharaId)},
         [&] {
             EXPECT_FALSE(chara->isScaling());
             for (int axis = 0; axis < 3; ++axis)
                 EXPECT_FLOAT_EQ(chara->getScale()[axis], 1.0f);
         }},
        {"motion", {0x7300000au, word(kExecCharaId), 1, 0, 1}, {0x73000005u, word(kExecCharaId), 2},
         [&] { EXPECT_EQ(chara->m_motion.current().id, 2) << "the motion's own division"; }},
        {"time wait", {}, {0x73000003u, word(kExecCharaId)}, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.before.empty())
            push(c.before);
        push(c.words);
        c.check();
        EXPECT_TRUE(exec->getQueue()->isEmpty());
    }
    EventExecChara::setTargetReaders({});
}

} // namespace
