// The stage's look: the field colour along its curve frame by frame, the aperture around events,
// the day and night lights by time zone, the glow values and the override environment documents.
#include <gtest/gtest.h>

#include <string>

#include "MountedRootSupport.h"
#include "ambrix/curve/CurveData.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/RenderManager.h"
#include "field/world/FMStage.h"
#include "save/sections/UserDataDate.h"

namespace {

const Vector4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Vector4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};

// A stage with a render manager and a field of its own, as a loaded map has them.
struct EnvStageFixture {
    EnvStageFixture() {
        stage.renderManager = &renderManager;
        renderManager.environment = stage.getEnvironmentBlock();
        stage.setField(&field);
    }
    ~EnvStageFixture() { stage.setField(nullptr); }
    FMStage stage;
    ambrix::RenderManager renderManager;
    ambrix::AXField field;
};

TEST(FMStageEnvironmentTest, ColourCurveOfKindZeroArrivesExactlyAndStopsTheFrameAfter) {
    EnvStageFixture f;
    f.stage.startFieldColorCurve(kBlack, 2.0f, 0);
    // Frames of 0.5 s: the linear curve at 1/4, 2/4, 3/4, then black on the frame that reaches 2 s.
    const float expectedRed[] = {0.75f, 0.5f, 0.25f, 0.0f};
    for (float red : expectedRed) {
        f.stage.fieldColorCurve.update(0.5f);
        ASSERT_TRUE(f.stage.isFieldColorCurvePlaying());
        f.stage.setFieldColor(f.stage.fieldColorCurve.getValue());
        EXPECT_FLOAT_EQ(f.stage.fieldColor.x(), red);
        EXPECT_FLOAT_EQ(f.field.getColor().x(), red);
    }
    EXPECT_EQ(f.stage.fieldColor.x(), 0.0f);
    f.stage.fieldColorCurve.update(0.5f);
    EXPECT_FALSE(f.stage.isFieldColorCurvePlaying());
}

TEST(FMStageEnvironmentTest, ColourCurveEdges) {
    EnvStageFixture f;
    const Vector4 grey{0.5f, 0.5f, 0.5f, 1.0f};
    f.stage.setFieldColor(grey);
    // A built-in kind over no time stops on its first update without having played a value.
    f.stage.startFieldColorCurve(kBlack, 0.0f, 30 + getCurveDataCount());
    f.stage.fieldColorCurve.update(1.0f / 60.0f);
    EXPECT_FALSE(f.stage.isFieldColorCurvePlaying());
    EXPECT_FLOAT_EQ(f.stage.fieldColor.x(), 0.5f);
    // A negative kind does not play.
    f.stage.startFieldColorCurve(kBlack, 1.0f, -1);
    EXPECT_FALSE(f.stage.isFieldColorCurvePlaying());
    // Stopping a move leaves the colour where it was.
    f.stage.startFieldColorCurve(kWhite, 1.0f, 0);
    f.stage.fieldColorCurve.update(0.5f);
    f.stage.setFieldColor(f.stage.fieldColorCurve.getValue());
    f.stage.stopFieldColorCurve();
    EXPECT_FALSE(f.stage.isFieldColorCurvePlaying());
    EXPECT_FLOAT_EQ(f.stage.fieldColor.x(), 0.75f);
}

TEST(FMStageEnvironmentTest, ApertureIsStoredSwitchedOffAndRestored) {
    EnvStageFixture f;
    f.stage.getEnvironmentBlock()->trueHDR.aperture = 5.6f;
    f.stage.storeAperture();
    f.stage.setAperture(0.0f);
    EXPECT_EQ(f.stage.getEnvironmentBlock()->trueHDR.aperture, 0.0f);
    EXPECT_FLOAT_EQ(f.stage.getMapAperture(), 5.6f);
    f.stage.restoreAperture();
    EXPECT_FLOAT_EQ(f.stage.getEnvironmentBlock()->trueHDR.aperture, 5.6f);
    EXPECT_EQ(f.renderManager.getEnvironmentApplyCount(), 3);

    // Without a render manager nothing is stored or applied.
    FMStage bare;
    bare.getEnvironmentBlock()->trueHDR.aperture = 2.0f;
    bare.storeAperture();
    bare.setAperture(9.0f);
    EXPECT_EQ(bare.getMapAperture(), 0.0f);
    EXPECT_EQ(bare.getEnvironmentBlock()->trueHDR.aperture, 2.0f);
}

TEST(FMStageEnvironmentTest, DayOrNightLightsFollowTheTimeZone) {
    EnvStageFixture f;
    ambrix::AXResourceLight lights;
    lights.lights.resize(3);
    // One light by day, two by night.
    lights.lights[0].timeFilter = 1;
    lights.lights[1].timeFilter = 2;
    lights.lights[2].timeFilter = 2;
    f.field.setLightResource(&lights);
    // Calendar time parts 0..5 fall into the zones morning, morning, day, day, evening, night.
    const size_t expected[] = {1, 1, 1, 1, 2, 2};
    for (int32_t part = 0; part < 6; ++part) {
        UserDataDate::setTimeZone(part);
        f.stage.applyTimeOfDayLights();
        EXPECT_EQ(ambrix::getDynamicPointLights().size(), expected[part]) << "time part " << part;
    }
    f.field.setLightResource(nullptr);
    f.stage.applyTimeOfDayLights();
    EXPECT_TRUE(ambrix::getDynamicPointLights().empty());
    UserDataDate::reset();
}

TEST(FMStageEnvironmentTest, DirectionalLightsBecomeTheMapDefaults) {
    EnvStageFixture f;
    ambrix::AXDirectionalLight light;
    light.color = Vector4(0.5f, 0.25f, 1.0f, 1.0f);
    light.direction = Vector4(0.0f, -1.0f, 0.0f, 0.0f);
    f.renderManager.getLightSet().setDirectional(light, -1);
    f.renderManager.getLightSet().setDirectional(light, -1);
    f.stage.directionalLights.resize(5);
    f.stage.storeDirectionalLights();
    ASSERT_EQ(f.stage.directionalLights.size(), 2u);
    EXPECT_FLOAT_EQ(f.stage.directionalLights[1].color.y(), 0.25f);
    EXPECT_FLOAT_EQ(f.stage.directionalLights[1].direction.getY(), -1.0f);
}

TEST(FMStageEnvironmentTest, GlowValuesAreKeptWithoutAGlowEffect) {
    FMStage stage;
    EXPECT_FLOAT_EQ(stage.hdrThreshold, 0.85f);
    stage.setHdrThreshold(0.5f);
    stage.setGlowAddRate(2.0f);
    stage.setGlowLimit(3.0f);
    stage.applyGlowSettings();
    EXPECT_FLOAT_EQ(stage.hdrThreshold, 0.5f);
    EXPECT_FLOAT_EQ(stage.glowAddRate, 2.0f);
    EXPECT_FLOAT_EQ(stage.glowLimit, 3.0f);
}

class FMOverrideEnvironmentTest : public testsupport::MountedRootTest {};

TEST_F(FMOverrideEnvironmentTest, AnOverrideFileReplacesTheEnvironmentWhole) {
    EnvStageFixture f;
    ambrix::EnvData& block = *f.stage.getEnvironmentBlock();
    block.fog.start = 100.0f;
    block.trueHDR.aperture = 4.0f;
    // A missing file changes nothing.
    EXPECT_FALSE(FMStage::loadOverrideEnvironment(&f.renderManager, "s01"));
    EXPECT_FALSE(FMStage::loadOverrideEnvironment(nullptr, "s01"));
    EXPECT_EQ(f.renderManager.getEnvironmentApplyCount(), 0);

    writeHostFile("Saves/FieldMap/override_env/env_s01.xml", R"(<root ver="1" fog_start="1500"/>)");
    ASSERT_TRUE(FMStage::loadOverrideEnvironment(&f.renderManager, "s01"));
    EXPECT_FLOAT_EQ(block.fog.start, 1500.0f);
    EXPECT_FLOAT_EQ(block.trueHDR.aperture, 4.0f);
    EXPECT_EQ(f.renderManager.getEnvironment(), &block);
    EXPECT_EQ(f.renderManager.getEnvironmentApplyCount(), 1);
}

TEST_F(FMOverrideEnvironmentTest, AnOverrideOfAMapsEnvironmentReplacesEveryPresetAndBothTransitionEnds) {
    EnvStageFixture f;
    ambrix::AXResourceEnvPtr environment(ambrix::createDefaultEnvironment());
    ASSERT_NE(environment, nullptr);
    environment->presets[2][1].fog.start = 7.0f;
    environment->current.trueHDR.aperture = 4.0f;
    f.renderManager.setEnvironmentResource(environment.get());

    writeHostFile("Saves/FieldMap/override_env/env_s01.xml", R"(<root ver="1" fog_start="1500"/>)");
    ASSERT_TRUE(FMStage::loadOverrideEnvironment(&f.renderManager, "s01"));
    EXPECT_EQ(f.renderManager.getEnvironment(), &environment->current);
    const ambrix::EnvData* blocks[] = {&environment->current, &environment->transitionFrom, &environment->transitionTo,
                                       &environment->presets[0][0], &environment->presets[2][1], &environment->presets[4][3]};
    for (const ambrix::EnvData* copy : blocks) {
        EXPECT_FLOAT_EQ(copy->fog.start, 1500.0f);
        EXPECT_FLOAT_EQ(copy->trueHDR.aperture, 4.0f);
    }
    // The document's block went through the whole application: the scene fog took its start.
    ASSERT_NE(f.renderManager.getParallelLight(0), nullptr);
    EXPECT_FLOAT_EQ(f.renderManager.getParallelLight(0)->start, 1500.0f);
    f.renderManager.setEnvironmentResource(nullptr);
}

} // namespace
