// The character's look-at on a model with a head node: angles toward points clamped to the
// neck's reach, the look curve, a followed target that snaps or accelerates, a target that is the
// character itself, and the look commands.
#include "event/chara/Chara.h"

#include <gtest/gtest.h>

#include <numbers>

#include "CharaTestSupport.h"
#include "event/chara/EventExecChara.h"

namespace {

using namespace charatest;

constexpr float kLookTestDegree = std::numbers::pi_v<float> / 180.0f;

Vector3 g_lookTargetPosition{0.0f, 0.0f, 0.0f};
const Chara* g_lookTargetChara = nullptr;
bool g_lookTargetFound = true;
bool resolveLookTestTarget(int32_t, int32_t, int32_t, Vector3& position, const Chara*& chara) {
    position = g_lookTargetFound ? g_lookTargetPosition : Vector3(0.0f, 0.0f, 0.0f);
    chara = g_lookTargetChara;
    return g_lookTargetFound;
}

class CharaLookTest : public CharaModelTest {
protected:
    void SetUp() override {
        CharaModelTest::SetUp();
        chara = buildOnModel(-1, 0, namedNodeModel({"B_Spine", "SK_Head"}));
        ASSERT_TRUE(chara->isModelBuilt());
        Chara::setLookTargetResolver(&resolveLookTestTarget);
    }
    void TearDown() override {
        Chara::setLookTargetResolver(nullptr);
        g_lookTargetChara = nullptr;
        g_lookTargetFound = true;
        CharaModelTest::TearDown();
    }
    Chara* chara = nullptr;
};

TEST_F(CharaLookTest, AnglesTowardAPointStayWithinTheNecksReach) {
    EXPECT_EQ(chara->getHeadNode(), 2);
    EXPECT_FALSE(chara->isHeadB0());
    struct Case {
        Vector3 point;
        float pitchDegrees, yawDegrees;
    } cases[] = {
        {{0.0f, 0.0f, 10.0f}, 0.0f, 0.0f},       {{10.0f, 0.0f, 10.0f}, 0.0f, 45.0f},
        {{0.0f, 0.0f, -10.0f}, 0.0f, 90.0f}, // straight behind: clamped
        {{-0.001f, 0.0f, -10.0f}, 0.0f, -90.0f}, {{0.0f, 1000.0f, 1.0f}, -45.0f, 0.0f}, // far above
        {{0.0f, -1000.0f, 1.0f}, 30.0f, 0.0f},                                          // far below
    };
    for (const Case& c : cases) {
        const Vector3 angles = chara->getLookAnglesTo(c.point);
        EXPECT_NEAR(angles.getX(), c.pitchDegrees * kLookTestDegree, 1e-3f)
            << c.point.getX() << " " << c.point.getY();
        EXPECT_NEAR(angles.getY(), c.yawDegrees * kLookTestDegree, 1e-3f)
            << c.point.getX() << " " << c.point.getZ();
    }
    // The body's turn is taken off the yaw.
    chara->setRotation(Vector3(0.0f, 45.0f * kLookTestDegree, 0.0f));
    EXPECT_NEAR(chara->getLookAnglesTo(Vector3(10.0f, 0.0f, 10.0f)).getY(), 0.0f, 1e-4f);
}

TEST_F(CharaLookTest, TheLookCurveAndTheFollowedTarget) {
    chara->setLookTgtCurve(Vector3(0.0f, 0.5f, 0.0f), 1.0f, 0);
    EXPECT_TRUE(chara->isLookActive());
    chara->update(0.5f);
    EXPECT_NEAR(chara->getLookAngles().getY(), 0.25f, 1e-4f);
    chara->update(0.5f);
    EXPECT_NEAR(chara->getLookAngles().getY(), 0.5f, 1e-4f);

    // A target within the snap distance is looked at at once.
    g_lookTargetPosition = Vector3(10.0f, 0.0f, 10.0f);
    chara->setLookFollowTarget(1, 8, 0, Vector3(0.0f, 0.0f, 0.0f), 50.0f, 1.0f, 100.0f);
    EXPECT_TRUE(chara->isLookFollowing());
    chara->update(0.1f);
    EXPECT_NEAR(chara->getLookAngles().getY(), 45.0f * kLookTestDegree, 1e-4f);
    // Past it, the look accelerates toward it: half the difference on the first frame.
    g_lookTargetPosition = Vector3(-10.0f, 0.0f, 10.0f);
    chara->setLookFollowTarget(1, 8, 0, Vector3(0.0f, 0.0f, 0.0f), 50.0f, 1.0f, 10.0f);
    chara->update(0.1f);
    EXPECT_NEAR(chara->getLookAngles().getY(), 0.0f, 1e-4f);
    chara->update(0.1f);
    EXPECT_NEAR(chara->getLookAngles().getY(), -45.0f * kLookTestDegree, 1e-4f)
        << "the velocity carries it there";

    // A target that is the character itself is refused.
    g_lookTargetChara = chara;
    chara->clearLook();
    chara->setLookFollowTarget(1, 8, 0, Vector3(0.0f, 0.0f, 0.0f), 50.0f, 1.0f, 10.0f);
    EXPECT_FALSE(chara->isLookActive());
    EXPECT_FALSE(chara->isLookFollowing());
}

TEST_F(CharaLookTest, ALostTargetHoldsTheHeadUntilItIsFoundAgain) {
    g_lookTargetPosition = Vector3(10.0f, 0.0f, 10.0f);
    chara->setLookFollowTarget(1, 8, 0, Vector3(0.0f, 0.0f, 0.0f), 50.0f, 1.0f, 100.0f);
    chara->update(0.1f);
    const Vector3 held = chara->getLookAngles();
    ASSERT_NEAR(held.getY(), 45.0f * kLookTestDegree, 1e-4f);
    // Gone: the head neither snaps nor drifts toward the world origin.
    g_lookTargetFound = false;
    for (int frame = 0; frame < 3; ++frame) {
        chara->update(0.1f);
        EXPECT_NEAR(chara->getLookAngles().getX(), held.getX(), 1e-6f);
        EXPECT_NEAR(chara->getLookAngles().getY(), held.getY(), 1e-6f);
    }
    EXPECT_TRUE(chara->isLookFollowing()) << "the target is still followed";
    // Back, at another place: the look turns to it again.
    g_lookTargetFound = true;
    g_lookTargetPosition = Vector3(0.0f, 0.0f, 10.0f);
    chara->update(0.1f);
    EXPECT_NEAR(chara->getLookAngles().getY(), 0.0f, 1e-4f);
}

TEST_F(CharaLookTest, LookCommandsTurnTheHeadAndWaitForTheCurve) {
    chara->createEventExecs();
    EventExecChara* exec = chara->getEventExec();
    const uint32_t id = uint32_t(-1);
    exec->pushCommand(0.0f, EventCmdArgList({0x73000034u, id, 0, 30, 0, 100, 0}));
    exec->pushCommand(0.0f, EventCmdArgList({0x73000036u, id}));
    exec->pushCommand(0.0f, EventCmdArgList({0x73000038u, id}));
    for (int i = 0; i < 3; ++i) {
        chara->update(0.5f);
        exec->processQueue(0.5f);
    }
    EXPECT_TRUE(exec->getQueue()->isEmpty());
    EXPECT_FALSE(chara->isLookActive()) << "cleared after the wait";
    EXPECT_EQ(chara->getLookAngles().getY(), 0.0f);

    // Without a head node the curve does nothing.
    Chara* headless = buildOnModel(-1, 0, namedNodeModel({"B_Spine"}));
    headless->setLookTgtCurve(Vector3(0.0f, 0.5f, 0.0f), 1.0f, 0);
    EXPECT_FALSE(headless->isLookActive());
}

// A look turn given no time takes one second, toward given angles or toward a target.
TEST_F(CharaLookTest, ALookTurnWithoutATimeTakesOneSecond) {
    chara->createEventExecs();
    EventExecChara* exec = chara->getEventExec();
    const uint32_t id = uint32_t(-1);
    for (const EventCmdArgList& turn :
         {EventCmdArgList({0x73000034u, id, 0, 30, 0}), EventCmdArgList({0x73000035u, id, 0, 0, 0, 0, 0, 0})}) {
        exec->pushCommand(0.0f, EventCmdArgList({0x73000038u, id}));
        exec->pushCommand(0.0f, turn);
        chara->update(0.5f);
        if (turn.getCode() == 0x73000034u) {
            EXPECT_NEAR(chara->getLookAngles().getY(), 0.2617994f, 1e-4f) << "half of 30 degrees";
        }
        chara->update(0.4f);
        EXPECT_TRUE(chara->isLookCurvePlaying()) << std::hex << turn.getCode();
    }
}

TEST_F(CharaLookTest, ASkeletonWithBothHeadsHandsSkHeadToTheCameraLook) {
    EXPECT_EQ(chara->getSecondaryHeadNode(), -1) << "SK_Head alone is the event head";
    Chara* both = buildOnModel(-1, 0, namedNodeModel({"B_Spine", "B_0_Head", "SK_Head"}));
    EXPECT_EQ(both->getHeadNode(), 2);
    EXPECT_TRUE(both->isHeadB0());
    EXPECT_EQ(both->getSecondaryHeadNode(), 3);
    Chara* b0Only = buildOnModel(-1, 0, namedNodeModel({"B_Spine", "B_0_Head"}));
    EXPECT_EQ(b0Only->getSecondaryHeadNode(), -1) << "no SK_Head node";
}

TEST_F(CharaLookTest, TheTransformTurnsTheHeadNodeByTheLookAngles) {
    for (const char* head : {"SK_Head", "B_0_Head"}) {
        Chara* looking = buildOnModel(-1, 0, namedNodeModel({"B_Spine", head}));
        ASSERT_EQ(looking->getHeadNode(), 2) << head;
        // The head where the transform puts it without a look, then with one.
        looking->setPosition(Vector3(1.0f, 0.0f, 0.0f));
        looking->updateTransform();
        const Matrix4 before = *looking->getCurrentModelObject()->getNodeMatrix(2);
        looking->setLookAngles(Vector3(0.25f, 0.5f, 0.0f));
        looking->update(0.0f);
        looking->setPosition(Vector3(1.0f, 0.0f, 0.0f));
        looking->updateTransform();
        // Pitch 0.25 and yaw 0.5 turned a quarter about z and half about y: (yaw, pitch, 0).
        Matrix4 turn, expected;
        Matrix4::setEulerAngles(&turn, Vector3(0.5f, 0.25f, 0.0f));
        Matrix4::multiply(&expected, before, turn);
        const Matrix4& after = *looking->getCurrentModelObject()->getNodeMatrix(2);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_NEAR(after.at(row, column), expected.at(row, column), 1e-5f)
                    << head << " " << row << column;
    }
}

} // namespace
