// The FMChara class as scripts use it: brain values, motions, turning, the field queries, and the
// refusals for characters that are gone or have no brain.
#include "field/FieldProbe.h"
#include "ScriptFieldSupport.h"
#include "ScriptTestSupport.h"

using namespace scripttest;

namespace {

// The tests share two script handles: "me", an enemy with a brain, and "player", a character
// without one.
class ScriptFieldCharaTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        if (HasFatalFailure())
            return;
        m_field = std::make_unique<FieldScene>();
        m_enemy = &m_field->addEnemy(12, 50);
        // SQ.getActiveChara picks the character marked here, so the mark has to be set before the
        // script stores "me".
        m_enemy->character->setActiveScript(true);
        ASSERT_EQ(run("me <- SQ.getActiveChara(); player <- SQ.getPlayer();"), 0);
    }
    void TearDown() override {
        // The scene is destroyed first, while the host set up by the base class is still in place.
        m_field.reset();
        ScriptHostTest::TearDown();
    }
    std::unique_ptr<FieldScene> m_field;
    FieldActor* m_enemy = nullptr;
};

TEST_F(ScriptFieldCharaTest, BrainValuesRoundTripAndTheTimerStopsAtZero) {
    ASSERT_EQ(run("me.setState(4); me.setCustomParam(-9); me.setIsRange(1); me.setIsJudgeRange(0.0);"
                  "me.setCustomPos(SQ.getVector3(1, 2, 3)); me.setCustomRot(SQ.getVector3(0, 0.5, 0));"
                  "me.setTimer(1.5);"),
              0);
    // The range flags were given as 1 and 0.0 and come back as true and false, so they pass
    // through the script truth test.
    EXPECT_EQ(eval("me.getState() + \" \" + me.getCustomParam() + \" \" + me.getIsRange() + \" \" + me.getIsJudgeRange()"),
              "4 -9 true false");
    EXPECT_EQ(eval("me.getCustomPos().getZ() + me.getCustomRot().getY()"), "3.5");
    // The step is longer than the timer: 1.5 - 2.0 would be -0.5, and the timer must read 0
    // instead.
    m_enemy->update(2.0f);
    EXPECT_EQ(eval("me.getTimer()"), "0");
    EXPECT_EQ(eval("me.getCharaTag()"), "12");
}

// Scripts ask for their motion again on each think step, so a repeated request must not throw the
// animation back to its start.
TEST_F(ScriptFieldCharaTest, TheSameMotionIsNotRestartedButANewSpeedApplies) {
    ASSERT_EQ(run("me.setMotionNo(MOTION_WALK, -1, 0.2, 1.0, true, false);"
                  "me.setMotionNo(MOTION_RUN, -1, 0.2, 1.0, true, false);"),
              0);
    m_enemy->update(0.25f);
    ASSERT_EQ(run("me.setMotionNo(MOTION_RUN, -1, 0.2, 2.0, true, false);"), 0);
    EXPECT_EQ(m_enemy->model.playing(), "21 loop");
    // The request at speed 2.0 came after 0.25 s of play; a restart would have put the time back
    // to 0.
    EXPECT_FLOAT_EQ(m_enemy->model.getMotionTime(), 0.25f) << "the running motion goes on";
    // The repeated request also leaves the old tag alone: it still names the walk, 11, and not the
    // run that was asked for twice.
    EXPECT_EQ(eval("me.getMotionTag() + \" \" + me.getOldMotionTag()"), "21 11");
    EXPECT_EQ(m_enemy->model.getMotionSpeed(), 2.0f);
    // With force the same motion starts again.
    ASSERT_EQ(run("me.setMotionNo(MOTION_RUN, -1, 0.2, 2.0, false, true);"), 0);
    EXPECT_EQ(m_enemy->model.playing(), "21 once");
    // The forced request names the motion already playing, and the time drops from 0.25 to 0. Its
    // loop flag is false, which is why the end can be reached below.
    EXPECT_EQ(m_enemy->model.getMotionTime(), 0.0f);
    EXPECT_EQ(eval("me.isEndMotin()"), "false");
    m_enemy->update(1.5f);
    EXPECT_EQ(eval("me.isEndMotin()"), "true");
}

TEST_F(ScriptFieldCharaTest, TurningMovingAndLooks) {
    // The x and z angles start at values other than zero so that a turn about y that overwrites
    // them shows up.
    m_enemy->character->setRotation(Vector3(0.25f, 0.0f, -0.5f));
    ASSERT_EQ(run("me.moveRotationY(90, 0.5); me.movePositionXYZ(10, 0, 20, 1.0); me.setAlpha(0.0, 1.0, CURVE_LINEAR);"), 0);
    EXPECT_EQ(eval("me.isMoveRotation()"), "true");
    EXPECT_EQ(eval("me.isAlphaCurve()"), "true");
    // Four steps of 0.5 s make 2 s, longer than the 0.5 s turn and the 1 s move and fade, so each
    // value must stop at its target instead of running past it.
    for (int i = 0; i < 4; ++i)
        m_enemy->update(0.5f);
    const Vector3 rotation = m_enemy->character->getRotation();
    // The script gave the angle in degrees and the character holds radians: 90 degrees is
    // 1.5707963.
    EXPECT_NEAR(rotation.getY(), 1.5707963f, 1e-6f);
    EXPECT_EQ(rotation.getX(), 0.25f);
    EXPECT_EQ(rotation.getZ(), -0.5f);
    EXPECT_EQ(eval("me.getPosition().getZ()"), "20");
    ASSERT_EQ(run("me.getPosition().equal(SQ.getVector3(7, 7, 7));"), 0);
    EXPECT_EQ(eval("me.getPosition().getZ()"), "20") << "a returned Vector3 is a copy";
    EXPECT_FLOAT_EQ(m_enemy->model.getColor()[3], 0.001f) << "a faded-out model keeps the least alpha";
    ASSERT_EQ(run("me.setIsDisp(false); me.setColor(1, 0, 0, 1, 0, CURVE_LINEAR); me.setEmotionIcon(EMOTION_ICON_EXCLAMATION);"),
              0);
    EXPECT_FALSE(m_enemy->model.isShown());
    // The colour change was given a duration of 0 and no update ran in between, so it must take
    // effect within the call.
    EXPECT_EQ(m_enemy->model.getColor()[1], 0.0f);
    EXPECT_EQ(m_enemy->character->getEmotionIcon(), 1);
}

// The cases bound the reach and the angle. Straight ahead, 100 is a hit and 121 is not. (50, 80)
// and (80, 50) are equally far, about 94, but lie about 32 and 58 degrees off the facing
// direction, so the angle alone separates them. A player on the same spot or behind gives no hit.
TEST_F(ScriptFieldCharaTest, PreCollisionSeesThePlayerAheadWithinReach) {
    struct Case {
        Vector3 player;
        bool hit;
    };
    // The enemy stands at the origin facing +z.
    for (const Case& c : {Case{Vector3(0.0f, 0.0f, 0.0f), false}, Case{Vector3(0.0f, 0.0f, 100.0f), true},
                          Case{Vector3(0.0f, 0.0f, 121.0f), false}, Case{Vector3(0.0f, 0.0f, -50.0f), false},
                          Case{Vector3(50.0f, 0.0f, 80.0f), true}, Case{Vector3(80.0f, 0.0f, 50.0f), false}}) {
        m_field->player.character->setPosition(c.player);
        EXPECT_EQ(eval("me.isHitPreCollision()"), c.hit ? "true" : "false")
            << c.player.getX() << " " << c.player.getZ();
    }
}

TEST_F(ScriptFieldCharaTest, AloneTheCharacterAnswersNeutralValues) {
    FieldActor& npc = m_field->addNpc(3, 60);
    FMBrainBase plainBrain;
    npc.character->setModel(nullptr);
    FieldProbe::setBrain(*npc.character, &plainBrain);
    npc.character->setActiveScript(true);
    // The enemy from SetUp is still marked, so its mark is taken away to make the npc the one that
    // getActiveChara returns.
    m_enemy->character->setActiveScript(false);
    // Asking for a fade on a character without a model is accepted and has no effect; it is not a
    // script error.
    ASSERT_EQ(run("npc <- SQ.getActiveChara(); npc.setAlpha(0.5, 1.0, 0);"), 0);
    EXPECT_EQ(eval("npc.isAlphaCurve()"), "false") << "no model, no alpha curve";
    EXPECT_EQ(eval("npc.getThinkState()"), "-1");
    EXPECT_EQ(eval("npc.getOutPosition().getX()"), "0");
    // The three answers are joined with "or", so one true among them would fail the check.
    EXPECT_EQ(eval("npc.isForceEncount() || npc.isHitCollision() || npc.isMovePosition()"), "false");
}

TEST_F(ScriptFieldCharaTest, HandlesOnNoCharacterOrNoBrainAreRefused) {
    EXPECT_EQ(eval("SQ.FMChara().getPosition()"), "ERROR: the FMChara refers to no living character");
    // The player is alive, so this refusal has its own message, apart from the one for a handle
    // without a character.
    EXPECT_EQ(eval("player.getState()"), "ERROR: the character has no brain");
    EXPECT_EQ(eval("player.getCharaTag()"), "1") << "methods on the character itself still work";
    // The handle "me" stays in the VM after its character is destroyed, and each method has to
    // notice that before it touches the character. The pointer m_enemy dangles from here on and
    // must not be used.
    m_field->enemies.clear();
    EXPECT_EQ(eval("me.getState()"), "ERROR: the FMChara refers to no living character");
    // The argument is a valid Vector3, so the refusal comes from the handle itself.
    EXPECT_EQ(eval("me.setPosition(SQ.Vector3())"), "ERROR: the FMChara refers to no living character");
}

} // namespace
