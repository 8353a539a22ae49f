// The screen effects: what each uploads from its presets or command words as it ages, the blur's
// width curve and target tracking, the ripple's looping time and the parameter write rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../../../framework/HeapTestSupport.h"
#include "../PostEffectTestSupport.h"
#include "ambrix/curve/CurveData.h"
#include "ambrix/curve/Easing.h"
#include "camera/Camera.h"
#include "camera/PositionTarget.h"
#include "camera/effect/PostEffectBlur.h"
#include "camera/effect/PostEffectColor.h"
#include "camera/effect/PostEffectFade.h"
#include "camera/effect/PostEffectKeyAnimation.h"
#include "camera/effect/PostEffectMonotone.h"
#include "camera/effect/PostEffectSepiaOld.h"
#include "camera/effect/PostEffectWave.h"
#include "event/EventCmdArgList.h"
#include "vxgl/math/ScalarMath.h"

namespace {

using Floats = std::vector<float>;

// The size check is fatal because the loop indexes both vectors. It ends only this helper, so the
// calling test carries on after a mismatch. Fatal checks also require the void return type.
void expectFloats(const Floats& actual, const Floats& expected, float tolerance = 1e-5f) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

Floats screenTestFloats(const Vector4& v) { return {v[0], v[1], v[2], v[3]}; }

// The creating command's words after the fourth (the effect's own), with a cursor on the first.
struct ScreenTestCommand {
    // Five filler words come first, so the effect's own words start at index 5, which is where the
    // cursor begins.
    explicit ScreenTestCommand(std::vector<uint32_t> own) {
        std::vector<uint32_t> words = {0x7500000du, 0, 0, 0, 0};
        words.insert(words.end(), own.begin(), own.end());
        cmd = EventCmdArgList(words);
    }
    // Hands out pointers to the members, so this object has to outlive the effect's use of the
    // command. The effect advances the cursor in place, and tests read it to see how many words
    // were taken.
    PostEffectCommand get() { return {&cmd, &cursor}; }
    EventCmdArgList cmd;
    int32_t cursor = 5;
};

class PostEffectScreenTest : public testing::Test {
protected:
    // The float counts are part of the test, because a write whose size differs from the declared
    // one is skipped. No effect is loaded here; a test that reads the pack calls loadShader
    // itself.
    void SetUp() override {
        pack.add("PostEffectFade.vps", {{"fColorRate", 1}, {"f4StartColor", 4}, {"f4EndColor", 4}});
        pack.add("PostEffectColor.vps", {{"f4ColorRate", 4}});
        pack.add("PostEffectGamma.vps", {{"f4GammaParam", 4}});
        pack.add("PostEffectHue.vps", {{"f4HsvParam", 4}});
        pack.add("PostEffectMonotone.vps", {{"fWeight", 1}});
        pack.add("PostEffectSepiaOld.vps", {{"Desat", 1}, {"Toned", 1}, {"lColor", 4}, {"dColor", 3}});
        pack.add("PostEffectBlur.vps",
                 {{"CX", 1}, {"CY", 1}, {"BlurStart", 1}, {"BlurWidth", 1}, {"BlurRate", 1}});
        pack.add("PostEffectWave.vps",
                 {{"g_fReflaction", 1}, {"g_fAmplitude", 1}, {"g_fVelocity", 1}, {"g_fWaveLength", 1}, {"g_fTime", 1}});
        pack.install();
    }

    // Declared ahead of the pack, so the heaps are built first and destroyed last.
    testsupport::SmallFrameworkHeaps heaps;
    testsupport::PostEffectPackFixture pack;
};

TEST_F(PostEffectScreenTest, FadeRampsItsRateAndFinishesAfterItsDuration) {
    PostEffectFade fade(2, 1.0f, {});
    fade.loadShader();
    expectFloats(pack.values("PostEffectFade.vps", "f4StartColor"), {0, 0, 0, 0});
    expectFloats(pack.values("PostEffectFade.vps", "f4EndColor"), {0, 0, 0, 1});
    // The first step passes 0 so that the starting rate can be seen, because the fade adds the
    // step before it computes the rate. Steps of 0.25 add up exactly in binary, so the total is
    // exactly 1.0 and the check after the loop really tests the boundary: at the duration the fade
    // is not yet finished, just past it it is.
    for (float expected : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        fade.setParameters(expected == 0.0f ? 0.0f : 0.25f);
        expectFloats(pack.values("PostEffectFade.vps", "fColorRate"), {expected});
    }
    EXPECT_FALSE(fade.isFinished());
    fade.setParameters(0.01f);
    EXPECT_TRUE(fade.isFinished());

    // Presets clamp into the table; a negative one without a command is row 0.
    expectFloats(screenTestFloats(PostEffectFade(7, 1.0f, {}).getStartColor()), {0, 0, 0, 1});
    expectFloats(screenTestFloats(PostEffectFade(-1, 1.0f, {}).getStartColor()), {1, 1, 1, 0});
}

TEST_F(PostEffectScreenTest, ColourWordsAreIn128thsAndMissingOnesCountAsOne) {
    // Eight words make two colours, start then end: 64 / 128 = 0.5 and 32 / 128 = 0.25.
    ScreenTestCommand full({128, 64, 0, 32, 0, 0, 0, 128});
    PostEffectFade fade(-1, 1.0f, full.get());
    expectFloats(screenTestFloats(fade.getStartColor()), {1.0f, 0.5f, 0.0f, 0.25f});
    expectFloats(screenTestFloats(fade.getEndColor()), {0, 0, 0, 1});

    // Only the start colour has words, so the end colour is all ones. 256 / 128 = 2 shows that
    // values above 1 are not clamped. Preset -2 reads the command just as -1 does.
    ScreenTestCommand partial({0, 0, 64, 256});
    PostEffectColor color(-2, 1.0f, partial.get());
    expectFloats(screenTestFloats(color.getStartColor()), {0, 0, 0.5f, 2.0f});
    expectFloats(screenTestFloats(color.getEndColor()), {1, 1, 1, 1});

    // A preset of 0 or more ignores the command.
    ScreenTestCommand ignored({0, 0, 0, 0});
    expectFloats(screenTestFloats(PostEffectColor(1, 1.0f, ignored.get()).getStartColor()), {1, 1, 1, 0});
    EXPECT_EQ(ignored.cursor, 5);

    // The first two words are in hundredths, unlike the colours: 25 gives 0.25. The light colour
    // then has three words and its fourth component falls back to 1; the dark colour has none.
    ScreenTestCommand sepia({25, 50, 128, 64, 0});
    PostEffectSepiaOld old(-1, 1.0f, sepia.get());
    EXPECT_FLOAT_EQ(old.getDesat(), 0.25f);
    EXPECT_FLOAT_EQ(old.getToned(), 0.5f);
    expectFloats(screenTestFloats(old.getLightColor()), {1.0f, 0.5f, 0.0f, 1.0f});
    expectFloats(screenTestFloats(old.getDarkColor()), {1, 1, 1, 1});
}

TEST_F(PostEffectScreenTest, PermanentColourKeepsItsStartColour) {
    // A negative duration makes the effect permanent. Its elapsed time stays at 0, so the blend
    // never leaves the start colour however many frames pass.
    PostEffectColor color(0, -1.0f, {});
    color.loadShader();
    for (int frame = 0; frame < 5; ++frame)
        color.setParameters(1.0f);
    expectFloats(pack.values("PostEffectColor.vps", "f4ColorRate"), {0.5f, 0.5f, 0.5f, 1.0f});
    EXPECT_EQ(color.getElapsed(), 0.0f);

    PostEffectColor timed(0, 2.0f, {});
    timed.loadShader();
    timed.setParameters(1.0f);
    // Half of the 2 s has gone, so the start value 0.5 is half way to 0, at 0.25.
    expectFloats(pack.values("PostEffectColor.vps", "f4ColorRate"), {0.25f, 0.25f, 0.25f, 1.0f});
}

TEST_F(PostEffectScreenTest, GammaEasesThroughItsKeysAndTakesReciprocals) {
    PostEffectGamma gamma(0, 2.0f, {});
    gamma.loadShader();
    expectFloats(pack.values("PostEffectGamma.vps", "f4GammaParam"), {0, 0, 0, 1});
    gamma.setParameters(0.5f);
    // The first three components are reciprocals, 1 / 2.5 = 0.4, where 2.5 is an eased value on
    // the way to the second key's 3. The fourth is written as it is.
    expectFloats(pack.values("PostEffectGamma.vps", "f4GammaParam"), {0.4f, 0.4f, 0.4f, 1.75f});

    // Outside the table the keys are the colour parameters; a zero component becomes 0.001.
    PostEffectGamma custom(9, 1.0f, {});
    custom.loadShader();
    custom.setColorParam(0, Vector4(0.0f, 2.0f, 4.0f, 5.0f));
    custom.setParameters(0.0f);
    // The 0 is raised to 0.001 before the division and comes out as 1000, so nothing divides by
    // zero. The tolerance is wider because neighbouring floats near 1000 lie further apart than
    // the default 1e-5.
    expectFloats(pack.values("PostEffectGamma.vps", "f4GammaParam"), {1000.0f, 0.5f, 0.25f, 5.0f}, 1e-2f);
}

TEST_F(PostEffectScreenTest, HueTurnsEvenlyThroughBothHalves) {
    PostEffectHue hue(0, 2.0f, {});
    hue.loadShader();
    // Each 0.5 s step is a quarter of the 2 s and turns the hue by 90 degrees. Equal steps on both
    // sides of 180 show that, unlike the gamma, this one does not ease.
    const float expected[] = {0.0f, 90.0f, 180.0f, 270.0f, 360.0f};
    for (int step = 0; step < 5; ++step) {
        hue.setParameters(step == 0 ? 0.0f : 0.5f);
        EXPECT_NEAR(pack.values("PostEffectHue.vps", "f4HsvParam")[0], expected[step], 1e-3f) << step;
    }
}

TEST_F(PostEffectScreenTest, KeyCurvesReplaceTheirComponents) {
    // The first id past the curve-data entries is easing kind 0, so this one is the out-quadratic
    // easing; ids of 0 or less set no curve.
    const uint32_t outQuad = uint32_t(getCurveDataCount() + EASE_OUT_QUAD);
    ScreenTestCommand command({0, outQuad, uint32_t(-2), 0});
    // Preset 0 still takes the command here, where the colour effect leaves it alone. One curve id
    // is read per component, which moves the cursor from 5 to 9.
    PostEffectGamma gamma(0, 2.0f, command.get());
    EXPECT_EQ(command.cursor, 9);
    const Vector4 half = gamma.evaluateAt(0.5f);
    EXPECT_NEAR(half[0], 3.0f, 1e-5f); // preset 0's second key
    // The out-quadratic curve replaces the key value outright: 1 - (1 - 0.5) * (1 - 0.5) = 0.75.
    // The neighbours, with ids 0 and -2, keep the key's 3.
    EXPECT_NEAR(half[1], 0.75f, 1e-5f);
    EXPECT_NEAR(half[2], 3.0f, 1e-5f);
}

TEST_F(PostEffectScreenTest, MonotoneFadesItsWeightInAndSelectsTechniqueOne) {
    // Both words are in hundredths: a fade-in of 1 s and a final weight of 0.5.
    ScreenTestCommand command({100, 50});
    PostEffectMonotone monotone(0, 5.0f, command.get());
    monotone.loadShader();
    EXPECT_EQ(monotone.getTechnique(), 1);
    // The first call already passes 0.5 s yet writes 0, so the weight is computed from the time
    // before the step is added, unlike the fade's rate. It reaches 0.5 after one second and stays
    // there.
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.5f};
    for (float weight : expected) {
        monotone.setParameters(0.5f);
        expectFloats(pack.values("PostEffectMonotone.vps", "fWeight"), {weight});
    }
    EXPECT_EQ(PostEffectMonotone(0, 5.0f, {}).getTechnique(), 0);
}

TEST_F(PostEffectScreenTest, BlurWidthFollowsItsPresetCurve) {
    PostEffectBlur out(1, 2.0f, {}, false);
    out.loadShader();
    const float expected[] = {0.0f, -0.25f, -0.5f, -0.75f, -1.0f};
    for (int step = 0; step < 5; ++step) {
        out.setParameters(step == 0 ? 0.0f : 0.5f);
        EXPECT_NEAR(pack.values("PostEffectBlur.vps", "BlurWidth")[0], expected[step], 1e-5f) << step;
    }
    PostEffectBlur normal(0, 2.0f, {}, false);
    // loadShader is not called, so there is no package to write to; the width is still computed
    // and can be read from the effect.
    normal.setParameters(1.0f);
    EXPECT_FLOAT_EQ(normal.getBlurWidth(), -0.2f);
    // Presets clamp to the last row ("D_04_Smooth").
    EXPECT_FLOAT_EQ(PostEffectBlur(99, 1.0f, {}, false).getCenterY(), 0.4f);

    // The fourth of the effect's own words is the rate in hundredths: 25 gives 0.25. The negative
    // words rely on the cast to uint32_t and are read back as signed.
    ScreenTestCommand command({uint32_t(-1), uint32_t(-50), 0, 25});
    PostEffectBlur fromCommand(-1, 1.0f, command.get(), false);
    EXPECT_FLOAT_EQ(fromCommand.getBlurRate(), 0.25f);
    EXPECT_FLOAT_EQ(fromCommand.getCenterX(), 0.5f);
}

TEST_F(PostEffectScreenTest, BlurTrackingProjectsItsTargetThroughTheEventCamera) {
    // Static so that the lambda below can use it without a capture. It is cleared at the end
    // because the services stay installed while the camera is a local.
    static Camera* s_camera = nullptr;
    Camera camera;
    camera.setView(Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f,
                   1.0f, 100.0f, 16.0f / 9.0f);
    s_camera = &camera;
    PostEffectServices services;
    services.eventCamera = [] { return s_camera; };
    // Passes ids through unchanged and refuses 7, which gives the test an id that cannot be
    // resolved.
    services.translateTargetId = [](int32_t id, int32_t* answer) {
        *answer = id;
        return id != 7;
    };
    setPostEffectServices(services);

    PostEffectBlur blur(5, -1.0f, {}, false);
    blur.loadShader();
    // The preset's own centre, away from 0.5, so the later 0.5 must come from tracking.
    EXPECT_FLOAT_EQ(blur.getCenterX(), 0.6f);
    // The world target resolves to the origin, the centre of this view.
    EXPECT_TRUE(blur.execCommand(0.0f, EventCmdArgList({PostEffectBlur::kCmdSetTarget, 0, 3, 0})));
    // The command only chooses the target. The projection happens in setParameters, so the centre
    // is read after this call.
    blur.setParameters(0.016f);
    EXPECT_NEAR(pack.values("PostEffectBlur.vps", "CX")[0], 0.5f, 1e-5f);
    EXPECT_NEAR(pack.values("PostEffectBlur.vps", "CY")[0], 0.5f, 1e-5f);

    // A gimmick turned a quarter about the vertical: its offset along x turns onto the view axis,
    // so the blur stays centred.
    setEventQueryRunner([](const EventCmdArgList& query, EventQueryResult& result) {
        if (query.getCode() != kQueryFieldGimmick)
            return false;
        // Only a non-null address is needed for the object, and a static one remains valid after
        // the callback returns.
        static int gimmick = 0;
        result.object = &gimmick;
        result.position = Vector3(0.0f, 0.0f, 0.0f);
        result.angle = degToRad(90.0f);
        return true;
    });
    // The offset is (1, 0, 0). Left unturned it would project to the side of the centre; turned by
    // 90 degrees it lies along z, the view axis. The tolerance is looser because the cosine of 90
    // degrees is not exactly 0 in floats.
    EXPECT_TRUE(blur.execCommand(0.0f, EventCmdArgList({PostEffectBlur::kCmdSetTarget, OBJ_TYPE_FIELDMAP_GIMMICK, 3,
                                                         0, 1, 0, 0})));
    blur.setParameters(0.016f);
    EXPECT_NEAR(pack.values("PostEffectBlur.vps", "CX")[0], 0.5f, 1e-4f);
    // The runner is global, so it is removed before other tests run.
    setEventQueryRunner(nullptr);

    // An id nobody answers switches tracking off; other codes are not the blur's.
    EXPECT_TRUE(blur.execCommand(0.0f, EventCmdArgList({PostEffectBlur::kCmdSetTarget, 0, 7, 0})));
    EXPECT_EQ(blur.getTargetId(), -1);
    EXPECT_FALSE(blur.execCommand(0.0f, EventCmdArgList({0x75000068u})));
    s_camera = nullptr;
}

TEST_F(PostEffectScreenTest, WrapToRangeLoopsAndGuardsEmptyRanges) {
    const float inf = std::numeric_limits<float>::infinity();
    // One period is added or removed to get back in range: 2.0 - 1.3 = 0.7 and -0.5 + 1.3 = 0.8. A
    // value equal to the upper bound stays there, while 2.6, two whole periods, gives 0. Empty or
    // reversed ranges and infinity give the lower bound.
    const struct {
        float t, lo, hi, expected;
    } cases[] = {
        {2.0f, 0.0f, 1.3f, 0.7f},   {1.3f, 0.0f, 1.3f, 1.3f}, {-0.5f, 0.0f, 1.3f, 0.8f},
        {0.5f, 0.0f, 1.3f, 0.5f},   {-1.3f, 0.0f, 1.3f, 1.3f}, {2.6f, 0.0f, 1.3f, 0.0f},
        {5.0f, 2.0f, 2.0f, 2.0f},   {5.0f, 0.0f, -1.0f, 0.0f}, {inf, 0.0f, 1.3f, 0.0f},
        {1e30f, 0.0f, 1.3f, -1.0f},
    };
    for (const auto& c : cases) {
        const float wrapped = wrapToRange(c.t, c.lo, c.hi);
        // An expected value below 0 marks a case where only the bounds are checked. At 1e30 a
        // float has no digits left for the remainder, and subtracting 1.3 would not change it, so
        // a loop of subtractions would never end.
        if (c.expected < 0.0f) {
            EXPECT_GE(wrapped, c.lo);
            EXPECT_LE(wrapped, c.hi);
        } else {
            EXPECT_NEAR(wrapped, c.expected, 1e-5f) << c.t << " in " << c.lo << ".." << c.hi;
        }
    }
}

TEST_F(PostEffectScreenTest, WaveTakesItsSettingsFromAnyColourIndexAndLoopsItsTime) {
    PostEffectWave wave(0, -1.0f);
    wave.loadShader();
    expectFloats(pack.values("PostEffectWave.vps", "g_fAmplitude"), {0.4f});
    // The four components fill the settings in one call: x goes to g_fReflaction and w to
    // g_fWaveLength.
    wave.setColorParam(5, Vector4(0.1f, 0.2f, 0.3f, 0.4f));
    expectFloats(pack.values("PostEffectWave.vps", "g_fReflaction"), {0.1f});
    expectFloats(pack.values("PostEffectWave.vps", "g_fWaveLength"), {0.4f});
    // The effect is permanent, yet its wave time still runs. It wraps at 1.3, so 2.0 becomes 0.7.
    wave.setParameters(2.0f);
    expectFloats(pack.values("PostEffectWave.vps", "g_fTime"), {0.7f});

    // A wrap period of 0 through colour parameter 1 leaves the time at 0 instead of hanging.
    PostEffectWaveOutside outside(0, -1.0f);
    outside.setColorParam(1, Vector4(0.5f, 0.0f, 0.0f, 0.0f));
    outside.setParameters(1.0f);
    EXPECT_EQ(outside.getTime(), 0.0f);
    EXPECT_EQ(outside.getElapsed(), 0.0f);
}

TEST_F(PostEffectScreenTest, WritesOfTheWrongSizeOrToMissingNamesAreSkipped) {
    // "dColor" is declared with three floats: the four-float colour is not written.
    PostEffectSepiaOld sepia(0, 1.0f, {});
    sepia.loadShader();
    expectFloats(pack.values("PostEffectSepiaOld.vps", "dColor"), {0, 0, 0});
    // The matching four-float write in the same package goes through, so one skipped name does not
    // stop the others.
    expectFloats(pack.values("PostEffectSepiaOld.vps", "lColor"), {1.0f, 0.9f, 0.5f, 1.0f});
    // No package: the effect keeps no block and writes nothing.
    ambrix::setPostEffectPack({});
    PostEffectFade unbound(0, 1.0f, {});
    unbound.loadShader();
    unbound.setParameters(0.5f);
    EXPECT_EQ(unbound.getParameterBlock(), nullptr);
    // The rate is still computed without a block: 0.5 s of 1 s gives 0.5.
    EXPECT_FLOAT_EQ(unbound.getRate(), 0.5f);
}

} // namespace
