// The parameter shake: channel life and the frame it still adds after stopping, the axis types,
// replacing and evicting channels, eased widths, random jolts, noise, circular sway, the distance
// fall-off, and the shake manager replacing one kind of shake by the other.
#include "camera/CameraQuakeParam.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../../framework/HeapTestSupport.h"
#include "CurveDataTestSupport.h"
#include "ambrix/curve/CurveDataFile.h"
#include "camera/CameraQuakeCircularData.h"
#include "camera/CameraQuakeManager.h"
#include "camera/CameraQuakeNoiseData.h"
#include "camera/CameraQuakeParamData.h"
#include "camera/CameraQuakePattern.h"
#include "camera/CameraQuakeRandomData.h"
#include "camera/PositionTarget.h"
#include "event/chara/Chara.h"
#include "platform/system/Crt.h"
#include "vxgl/math/ScalarMath.h"

namespace {

constexpr int kRampEntry = 4; // 0 -> 1 over frames 0..60, linear

Vector3 g_targetPosition(0.0f, 0.0f, 0.0f);

// The event character query answers the shake's target; the camera nobody answers, so it stands
// at the origin.
bool answerForTest(const EventCmdArgList& query, EventQueryResult& result) {
    if (query.getCode() != kQueryEventChara)
        return false;
    // Static because the result carries its address out of this function; a local object would be
    // gone before the shake read it.
    static Chara target;
    // The shake names the target's home point (sub-index 0).
    target.setHomePosition(g_targetPosition);
    target.setPosition(g_targetPosition);
    result.object = &target;
    return true;
}

class CameraQuakeParamTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        // A fixed seed makes the random draws the same on each run.
        platform::srand(1234);
        CurveDataDocument document;
        document.nodes.emplace_back().name = "root";
        // The table has to be loaded before entry() can hand out a slot; the ramp is then written
        // straight into that slot rather than into the document.
        ASSERT_TRUE(testsupport::loadCurveDataFromDocument(document, kGameCurveDataCount));
        CurveDataEntry* ramp = getCurveDataTable()->entry(kRampEntry);
        // Only the first num keys count. Each key starts with its value and its frame, so these
        // two rise from 0 at frame 0 to 1 at frame 60.
        ramp->num = 2;
        ramp->keys[0] = {0.0f, 0, 1};
        ramp->keys[1] = {1.0f, 60, 1};
        setEventQueryRunner(&answerForTest);
    }
    void TearDown() override {
        // The runner and the curve table are global state, so both are taken down here and do not
        // leak into the next test.
        setEventQueryRunner(nullptr);
        unloadCurveData();
    }

    // Plays one frame in the order the shake expects: advance the channels first, then collect
    // their offsets, so the block reflects the phase after dt.
    CameraShakeBlock frame(CameraQuakeParam& shake, float dt) {
        shake.update(dt);
        CameraShakeBlock block;
        block.eyeOffset = Vector3(9.0f, 9.0f, 9.0f); // the shake sets the whole block
        shake.fillShakeBlock(block);
        return block;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the heaps outlive the
    // curve data loaded in between.
    testsupport::SmallFrameworkHeaps m_heaps;
};

TEST_F(CameraQuakeParamTest, SineChannelAddsOnceMoreOnTheFrameItEndsThenGoes) {
    CameraQuakeParam shake;
    // Id 1, axis type 4 (eye Y), width 0.5, duration 2 s, interval 0.25 s and a start phase of 90
    // degrees, which the channel holds in radians.
    shake.setParam(1, 4, 0.5f, 2.0f, 0.25f, 90.0f, false);
    auto* channel = static_cast<CameraQuakeParamData*>(shake.findChannel(1));
    ASSERT_NE(channel, nullptr);
    EXPECT_FLOAT_EQ(channel->getPhase(), kHalfPi);
    // A frame of 0.125 s is half a period: the phase goes a half turn each frame.
    for (int i = 1; i <= 16; ++i) {
        const CameraShakeBlock block = frame(shake, 0.125f);
        // The phase keeps growing and is not wrapped: 0.125 / 0.25 of a full turn adds pi per
        // frame.
        EXPECT_FLOAT_EQ(channel->getPhase(), kHalfPi + kPi * float(i));
        EXPECT_FLOAT_EQ(block.eyeOffset[1], 0.5f * fastSin(channel->getPhase())) << i;
        // Starting at a quarter turn and moving by half turns hits only the peaks of the sine, so
        // the offset flips between +0.5 and -0.5.
        EXPECT_NEAR(std::fabs(block.eyeOffset[1]), 0.5f, 1e-3f);
        EXPECT_EQ(block.eyeOffset[0], 0.0f);
        EXPECT_EQ(block.targetOffset[1], 0.0f);
        // 16 * 0.125 is exactly 2.0 in binary floating point, and the end test is strict, so the
        // channel is still active on the last round.
        EXPECT_TRUE(channel->isActive()) << i; // elapsed 2.0 is not past the duration
    }
    // Elapsed passes 2: the channel stops but still adds this frame, and the shake waits on.
    CameraShakeBlock block = frame(shake, 0.125f);
    EXPECT_FALSE(channel->isActive());
    EXPECT_NE(block.eyeOffset[1], 0.0f);
    EXPECT_TRUE(shake.isActive());
    // The stopped channel is dropped by this update, so the channel pointer taken above must not
    // be read from here on.
    block = frame(shake, 0.125f);
    EXPECT_EQ(shake.getChannelCount(), 0u);
    EXPECT_EQ(block.eyeOffset[1], 0.0f);
    EXPECT_FALSE(shake.isActive());
}

TEST_F(CameraQuakeParamTest, AxisTypesChooseWhatMoves) {
    // The type picks both the group and the axis: 0 and 2 move eye and target together, 3 and 5
    // the eye alone, 7 the target alone, and 9 the roll. 10 and -1 are out of range and must add
    // nothing.
    const struct {
        int32_t type;
        float eye[3];
        float target[3];
        float roll;
    } cases[] = {
        {0, {1, 0, 0}, {1, 0, 0}, 0},  {2, {0, 0, 1}, {0, 0, 1}, 0},  {3, {1, 0, 0}, {0, 0, 0}, 0},
        {5, {0, 0, 1}, {0, 0, 0}, 0},  {7, {0, 0, 0}, {0, 1, 0}, 0},  {9, {0, 0, 0}, {0, 0, 0}, 1},
        {10, {0, 0, 0}, {0, 0, 0}, 0}, {-1, {0, 0, 0}, {0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        CameraShakeBlock block;
        addQuakeValue(block, c.type, 1.0f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(block.eyeOffset[i], c.eye[i]) << c.type;
            EXPECT_EQ(block.targetOffset[i], c.target[i]) << c.type;
        }
        EXPECT_EQ(block.rollOffset, c.roll) << c.type;
    }
    CameraShakeBlock noise;
    // Noise weighs the two points differently: a value of 2 moves the target by 2 and the eye by
    // half of that, whereas addQuakeValue above moves both by the same amount.
    addQuakeNoiseValue(noise, 1, 2.0f);
    EXPECT_EQ(noise.eyeOffset[1], 1.0f);
    EXPECT_EQ(noise.targetOffset[1], 2.0f);
}

TEST_F(CameraQuakeParamTest, RollWidthsAreDegrees) {
    CameraQuakeParam shake;
    shake.setParam(1, 9, 10.0f, 0.0f, 1.0f, 90.0f, false);
    EXPECT_FLOAT_EQ(shake.findChannel(1)->getWidth(), degToRad(10.0f));
    // A frame time of 0 leaves the phase at 90 degrees, where the sine is 1, so the roll shows the
    // full width of 10 degrees in radians.
    const CameraShakeBlock block = frame(shake, 0.0f);
    EXPECT_NEAR(block.rollOffset, degToRad(10.0f), 1e-4f);
    shake.setWidth(1, 20.0f, 0.0f, 0);
    // The new width is taken over by an update, not by setWidth itself, so a frame has to pass
    // before it is read.
    frame(shake, 0.1f);
    EXPECT_FLOAT_EQ(shake.findChannel(1)->getWidth(), degToRad(20.0f));
}

TEST_F(CameraQuakeParamTest, SeventeenthChannelEvictsTheOldestAndAReusedIdReplaces) {
    CameraQuakeParam shake;
    // Ids 0 to 15 fill all 16 places. The duration of 0 means the channels have no end, so none
    // leaves by itself.
    for (int32_t id = 0; id < 16; ++id)
        shake.setParam(id, 3, 1.0f, 0.0f, 1.0f, 0.0f, false);
    // Kept to show at the end that an eviction leaves the other channels as the same objects, not
    // as copies.
    CameraQuakeBaseData* second = shake.findChannel(1);
    // Reusing id 5 takes the old channel out and appends the new one, so the count stays at 16 and
    // the age order changes.
    shake.setHandShake(5, 4, 2.0f, 0.0f, 1.0f);
    EXPECT_EQ(shake.getChannelCount(), 16u);
    EXPECT_EQ(shake.getChannel(15)->getId(), 5); // replaced, and now the newest
    // The cast proves that the sine channel was replaced by one of another class, not merely given
    // new settings.
    EXPECT_NE(dynamic_cast<CameraQuakeNoiseData*>(shake.findChannel(5)), nullptr);
    // Id 16 is new and there is no free place, so the channel at the front, id 0, makes way for
    // it.
    shake.setParam(16, 3, 1.0f, 0.0f, 1.0f, 0.0f, false);
    EXPECT_EQ(shake.getChannelCount(), 16u);
    EXPECT_EQ(shake.findChannel(0), nullptr);
    EXPECT_EQ(shake.findChannel(1), second);
}

TEST_F(CameraQuakeParamTest, WidthEasesAlongTheCurveOrTakesEffectNextUpdate) {
    CameraQuakeParam shake;
    shake.setParam(1, 3, 1.0f, 0.0f, 1.0f, 0.0f, false);
    // Eases from 1 to 3 over 1 s: after 0.5 s the width is 1 + (3 - 1) * 0.5 = 2. Curve 0 works
    // here although it has no keys, unlike in the distance fall-off.
    shake.setWidth(1, 3.0f, 1.0f, 0);
    frame(shake, 0.5f);
    EXPECT_FLOAT_EQ(shake.findChannel(1)->getWidth(), 2.0f);
    frame(shake, 0.5f);
    EXPECT_FLOAT_EQ(shake.findChannel(1)->getWidth(), 3.0f);
    shake.setInterval(1, 0.0f, 0.0f);
    // The interval still reads 1 because a change with no easing time waits for the next update.
    EXPECT_EQ(shake.findChannel(1)->getInterval(), 1.0f);
    const CameraShakeBlock silent = frame(shake, 0.1f); // an interval of 0 silences the sine
    EXPECT_EQ(silent.eyeOffset[0], 0.0f);
    // Silence is not an end: the channel stays in the shake and could be given a new interval.
    EXPECT_TRUE(shake.findChannel(1)->isActive());
    shake.setWidth(99, 5.0f, 0.0f, 0); // no such channel: nothing happens
    EXPECT_EQ(shake.getChannelCount(), 1u);
}

TEST_F(CameraQuakeParamTest, RandomJoltsLieBetweenTheBoundsInThousandthsWithEitherSign) {
    CameraQuakeParam shake;
    // The bounds limit the size of a jolt, and the sign is drawn as well, so values fall in -0.2
    // to -0.1 or 0.1 to 0.2 and never near 0.
    shake.setRandom(1, 0, 0.1f, 0.2f, 0.0f);
    bool positive = false;
    bool negative = false;
    for (int i = 0; i < 200; ++i) {
        const float v = frame(shake, 1.0f / 60.0f).eyeOffset[0];
        EXPECT_GE(std::fabs(v), 0.1f - 1e-6f);
        EXPECT_LE(std::fabs(v), 0.2f + 1e-6f);
        // Draws are made in whole thousandths, so 1000 times the value must be a whole number,
        // apart from float rounding.
        EXPECT_NEAR(v * 1000.0f, std::round(v * 1000.0f), 1e-3f);
        positive |= v > 0.0f;
        negative |= v < 0.0f;
    }
    EXPECT_TRUE(positive);
    EXPECT_TRUE(negative);
    // Bounds from event words far outside the int range are held inside it.
    EXPECT_TRUE(std::isfinite(randomSignedBetween(-1e12f, 1e12f)));
}

TEST_F(CameraQuakeParamTest, NoiseIsZeroOnWholePeriodsAndMovesTheEyeByHalf) {
    CameraQuakeParam shake;
    shake.setHandShake(1, 1, 1.0f, 0.0f, 1.0f);
    auto* noise = static_cast<CameraQuakeNoiseData*>(shake.findChannel(1));
    // Gradients are multiples of 1/32 from -32/32 to 31/32, which is why the upper bound is
    // 0.96875 and not 1.
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < CameraQuakeNoiseData::kTableSize; ++i) {
            const float g = noise->getGradient(t, i);
            EXPECT_GE(g, -1.0f);
            EXPECT_LE(g, 0.96875f);
            EXPECT_EQ(g * 32.0f, std::round(g * 32.0f));
        }
    // The interval is 1 s, so this frame ends exactly on a whole period, where gradient noise is
    // zero whatever the gradients are.
    CameraShakeBlock block = frame(shake, 1.0f);
    EXPECT_EQ(noise->getValue(), 0.0f);
    bool moved = false;
    for (int i = 0; i < 20; ++i) {
        // Steps of 0.3 s land between whole periods most of the time. A single sample may still be
        // zero, so the test asks only that one of the twenty moves.
        block = frame(shake, 0.3f);
        EXPECT_FLOAT_EQ(block.eyeOffset[1], block.targetOffset[1] * 0.5f);
        moved |= block.targetOffset[1] != 0.0f;
    }
    EXPECT_TRUE(moved);
}

TEST_F(CameraQuakeParamTest, CircularSwayMovesXAndYOfTheEyeOrTargetOnly) {
    CameraQuakeParam shake;
    shake.setCircular(1, 3, 2.0f, 0.0f, 0.0f, 1.0f, 0.0f, false);
    // Runs beside channel 1 to show that it adds nothing; if type 0 counted, its circle would be
    // added to the eye and the exact sums below would fail.
    shake.setCircular(2, 0, 2.0f, 0.0f, 0.0f, 1.0f, 0.0f, false); // not an eye or target group
    auto* channel = static_cast<CameraQuakeCircularData*>(shake.findChannel(1));
    for (int i = 0; i < 10; ++i) {
        const CameraShakeBlock block = frame(shake, 0.1f);
        // Without a jitter amplitude the jitter stays within the draw's slack of 0.0001.
        EXPECT_NEAR(channel->getJitterX(), 0.0f, 1e-4f);
        // The jitter scales the radius of each axis separately: 2 * (1 + jitter) times the cosine
        // for X and the sine for Y.
        EXPECT_FLOAT_EQ(block.eyeOffset[0],
                        2.0f * (1.0f + channel->getJitterX()) * fastCos(channel->getPhase()));
        EXPECT_FLOAT_EQ(block.eyeOffset[1],
                        2.0f * (1.0f + channel->getJitterY()) * fastSin(channel->getPhase()));
        EXPECT_EQ(block.eyeOffset[2], 0.0f);
        EXPECT_EQ(block.targetOffset[0], 0.0f);
    }
}

TEST_F(CameraQuakeParamTest, FallOffFollowsTheCurveInsideTheRadiusAndStopsAtTheThreshold) {
    CameraQuakeParam shake;
    shake.setParam(1, 3, 1.0f, 0.0f, 1.0f, 90.0f, false);
    const Vector3 none(0.0f, 0.0f, 0.0f);
    // The radius of 5 stands for 500 units of distance. The ramp is read from the edge inwards, so
    // at 300 units the factor is 1 - 300 / 500 = 0.4, with 1 at the centre and 0 at the edge and
    // beyond.
    shake.setTarget(1, OBJ_TYPE_CHARA, 7, 0, none, 5.0f, kRampEntry);
    CameraQuakeBaseData* channel = shake.findChannel(1);
    const struct {
        float distance;
        float threshold;
        float factor;
    } cases[] = {
        {0.0f, 1e30f, 1.0f},   {300.0f, 1e30f, 0.4f}, {500.0f, 1e30f, 0.0f},
        {600.0f, 1e30f, 0.0f}, {300.0f, 2.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // The camera stands at the origin, so the X coordinate is the distance. attenuation() asks
        // for the target anew, and no update is needed between cases.
        g_targetPosition = Vector3(c.distance, 0.0f, 0.0f);
        // 1e30 keeps the threshold out of play; the last case lowers it to 2 and silences the
        // channel at a distance that otherwise gives 0.4.
        channel->setThreshold(c.threshold);
        EXPECT_NEAR(channel->attenuation(), c.factor, 1e-6f) << c.distance << " " << c.threshold;
    }
    // A built-in shape has no keys, so the channel is silent inside the radius.
    shake.setTarget(1, OBJ_TYPE_CHARA, 7, 0, none, 5.0f, 0);
    channel->setThreshold(1e30f);
    g_targetPosition = Vector3(100.0f, 0.0f, 0.0f);
    EXPECT_EQ(channel->attenuation(), 0.0f);
    shake.setTarget(1, OBJ_TYPE_CHARA, 7, 0, none, 0.0f, kRampEntry); // no radius: no fall-off
    EXPECT_EQ(channel->attenuation(), 1.0f);
}

TEST_F(CameraQuakeParamTest, StopEndsEveryChannelAndTheShakeStaysCurrentButEmpty) {
    CameraQuakeManager manager;
    CameraQuakeParam* shake = manager.getParam();
    ASSERT_NE(shake, nullptr);
    shake->setParam(1, 3, 1.0f, 0.0f, 1.0f, 0.0f, false);
    shake->setRandom(2, 4, 0.1f, 0.2f, 0.0f);
    // stop() only marks the channels. The shake still counts as active until the next update has
    // removed them.
    manager.getCurrent()->stop();
    EXPECT_TRUE(manager.getCurrent()->isActive());
    manager.getCurrent()->update(0.1f);
    EXPECT_FALSE(manager.getCurrent()->isActive());
    // An emptied shake is not swapped for the idle pattern: it stays current, and getParam hands
    // back the same object for new channels.
    EXPECT_EQ(manager.getCurrent(), shake);
    EXPECT_EQ(manager.getParam(), shake);
}

TEST_F(CameraQuakeParamTest, ManagerReplacesAShakeOfTheOtherKind) {
    CameraQuakeManager manager;
    ASSERT_NE(manager.getCurrent(), nullptr);
    EXPECT_EQ(manager.getCurrent()->getKind(), CAMERA_QUAKE_KIND_PATTERN);
    EXPECT_FALSE(manager.getCurrent()->isActive());
    // The current shake is already a pattern, so getPattern returns that object and makes no new
    // one.
    CameraQuakePattern* idle = manager.getPattern();
    EXPECT_EQ(static_cast<CameraQuakeBase*>(idle), manager.getCurrent());
    // Asking for the other kind replaces the current shake, so the idle pointer must not be used
    // after this call.
    CameraQuakeParam* param = manager.getParam();
    EXPECT_EQ(manager.getCurrent()->getKind(), CAMERA_QUAKE_KIND_PARAM);
    param->setParam(1, 3, 1.0f, 0.0f, 1.0f, 0.0f, false);
    // An active parameter shake is no obstacle: starting a pattern replaces it together with its
    // channel.
    manager.startPattern(0, 1.0f);
    EXPECT_EQ(manager.getCurrent()->getKind(), CAMERA_QUAKE_KIND_PATTERN);
    EXPECT_FALSE(manager.getCurrent()->isActive()); // no pattern table: the pattern stays idle
}

} // namespace
