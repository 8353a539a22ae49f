// The render manager's environment: the hand-over to its users, the value blend with its unset
// marker and angle rule, the per-block blend of a transition, and the light directions the
// character shaders read.
#include <gtest/gtest.h>

#include "../../vxgl/accessory/AccessoryTestSupport.h"
#include "ResourceTestSupport.h"

#include <cmath>
#include <limits>
#include <vector>

#include "ambrix/camera/AXCamera.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/AXPostEffectManager.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/render/SharedRenderResources.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/shader/HeightFogRenderer.h"
#include "ambrix/shader/S4SkinRenderer.h"
#include "vxgl/accessory/AlbedoRetouchAccessory.h"
#include "vxgl/accessory/IndexedRampAccessory.h"
#include "vxgl/shader/ShaderStateTable.h"

namespace {

using ambrix::AXResourceEnvPtr;
using ambrix::EnvData;
using ambrix::RenderManager;

// The marker is an ordinary finite float, so it equals itself and can be checked with EXPECT_EQ. A
// mix that let it take part would give a huge number: half of it is still about 1.7e38.
constexpr float kUnsetValue = RenderManager::kEnvironmentUnset;

// Covers the scalar rule that the block blends further down rely on: an unset side drops out
// whatever the factor is, and otherwise the factor is held to 0..1.
TEST(RenderManagerEnvironmentTest, ValueBlendKeepsUnsetValuesApartAndClampsTheFactor) {
    static_assert(kUnsetValue == std::numeric_limits<float>::max());
    struct Case {
        float from, to, factor, expected;
    };
    // An unset start gives the target even at factors 0 and -1, and an unset target gives the
    // start even at factor 1, so the factor counts only when both sides are set. Then 2 + (6 - 2)
    // * 0.25 = 3, while 1.5 acts as 1 and gives 6, and -1 acts as 0 and gives 2. Two unset sides
    // stay unset.
    const Case cases[] = {
        {kUnsetValue, 5.0f, -1.0f, 5.0f}, {kUnsetValue, 5.0f, 0.0f, 5.0f}, {kUnsetValue, 5.0f, 0.5f, 5.0f},
        {kUnsetValue, 5.0f, 2.0f, 5.0f},  {2.0f, kUnsetValue, 0.0f, 2.0f}, {2.0f, kUnsetValue, 1.0f, 2.0f},
        {2.0f, 6.0f, 0.25f, 3.0f},   {2.0f, 6.0f, 1.5f, 6.0f},   {2.0f, 6.0f, -1.0f, 2.0f},
        {kUnsetValue, kUnsetValue, 0.5f, kUnsetValue},
    };
    // The comparison is exact: the plain results are representable as floats, and the marker has
    // to come back unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(RenderManager::lerpEnvironmentValue(c.from, c.to, c.factor), c.expected)
            << c.from << " -> " << c.to << " at " << c.factor;
}

// The result is not brought back below 360: 360 and 370 come out as they are, so a reader of a
// blended angle must accept values past a full turn. Nor is the shorter way chosen: 350 to 10
// passes through (350 + 10) / 2 = 180.
TEST(RenderManagerEnvironmentTest, AngleBlendTakesTheStartOneTurnOnWhenTheTargetIsHigher) {
    struct Case {
        float from, to, factor, expected;
    };
    const Case cases[] = {
        // 10 -> 350 goes down through 360 (from 370), 350 -> 10 straight down the scale.
        {10.0f, 350.0f, 0.5f, 360.0f},
        {350.0f, 10.0f, 0.5f, 180.0f},
        // Within a degree the angles mix as they are.
        {10.0f, 10.5f, 0.5f, 10.25f},
        // A small rise is taken the long way round: the start is 370 at factor 0.
        {10.0f, 20.0f, 0.0f, 370.0f},
        {10.0f, 20.0f, 1.0f, 20.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RenderManager::lerpEnvironmentAngle(c.from, c.to, c.factor), c.expected)
            << c.from << " -> " << c.to << " at " << c.factor;
}

// Every float of a block := value; the integer fields are set by the caller.
void fillEnvironmentFloats(EnvData& block, float value) {
    // The walk covers the whole block, so the integer fields receive float bits as well;
    // setEnvironmentIntegers therefore has to run after this, not before. It counts on the block
    // being a plain run of four-byte fields: a pointer or wider member added to EnvData would be
    // overwritten.
    auto* words = reinterpret_cast<float*>(&block);
    for (size_t i = 0; i < sizeof(EnvData) / sizeof(float); ++i)
        words[i] = value;
}

// Replaces the float bits that the fill leaves in the integer fields. An integer field added to
// EnvData needs a line here too, or it would hold the bits of 1.0f, which read as 1065353216.
void setEnvironmentIntegers(EnvData& block, int32_t value) {
    for (auto& layer : block.heightFog.layers) {
        layer.fadeInMode = value;
        layer.mode = value;
    }
    block.skyPlane.setting = value;
    block.lpv.width = value;
    block.s4.samplingNum = value;
    block.ambientLight.extension = value;
    for (auto& light : block.parallelLights)
        light.extension = value;
    block.skyLight.extension = value;
}

// Gives a manager an environment whose three blocks can be told apart: floats are 1 at the start,
// 3 at the target and -7 in the current block, integers 1, 2 and -7. After a blend the value of a
// field alone tells whether it was mixed, taken from the target or left untouched.
class EnvironmentBlendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resource is made by a member initializer, so a failure first shows here. The fatal
        // assert leaves SetUp before the pointer is used, and the test body is then not run.
        ASSERT_NE(m_env, nullptr);
        m_manager.setEnvironmentResource(m_env.get());
        EnvData& from = m_env->transitionFrom;
        EnvData& to = m_env->transitionTo;
        EnvData& current = m_env->current;
        fillEnvironmentFloats(from, 1.0f);
        fillEnvironmentFloats(to, 3.0f);
        fillEnvironmentFloats(current, -7.0f);
        setEnvironmentIntegers(from, 1);
        setEnvironmentIntegers(to, 2);
        setEnvironmentIntegers(current, -7);
        // Azimuths: one across the wrap, one plain.
        from.parallelLights[0].azimuth = 10.0f;
        // The target is higher, so the start counts as 370 and half way is (370 + 350) / 2 = 360.
        // Left at the filled 1 and 3, an azimuth would also fall under the one-turn rule and give
        // (361 + 3) / 2 = 182 instead of the 2 of its neighbours.
        to.parallelLights[0].azimuth = 350.0f;
        from.skyLight.azimuth = 30.0f;
        // Here the target is the lower angle, so no turn is added and half way is (30 + 20) / 2 =
        // 25.
        to.skyLight.azimuth = 20.0f;
    }
    void TearDown() override { m_manager.setEnvironmentResource(nullptr); }

    // Declared before the manager and so destroyed after it: the blocks outlive the object that
    // points to them.
    AXResourceEnvPtr m_env{ambrix::createDefaultEnvironment()};
    RenderManager m_manager;
};

// Pins down field by field what a blend writes. A change to the blended ranges of a block shows up
// here as a 2, 3 or -7 in the wrong place.
TEST_F(EnvironmentBlendTest, EachBlockBlendsKeepsOrTakesTheTargetAsItsTableSays) {
    // Half way keeps the three outcomes distinct: a mixed field is (1 + 3) / 2 = 2, which is
    // neither the target's 3 nor the old -7.
    m_manager.blendEnvironment(0.5f);
    const EnvData& out = m_env->current;
    constexpr float kBlended = 2.0f;
    constexpr float kKept = -7.0f;
    constexpr float kTarget = 3.0f;
    struct Value {
        const char* name;
        float got;
        float expected;
    };
    // Fields of one block can differ: cloud.density is mixed, cloud.shadingType is the target's
    // already at half way, and cloud.secondWindX is not written at all. The aoScales rows sit on
    // either side of such a border, with index 11 mixed and index 12 kept. The two azimuths follow
    // the angle rule and carry their own numbers.
    const Value values[] = {
        {"trueHDR.maxLuminance", out.trueHDR.maxLuminance, kBlended},
        {"trueHDR.lensFlareWeight", out.trueHDR.lensFlareWeight, kBlended},
        {"trueHDR.aperture", out.trueHDR.aperture, kKept},
        {"heightFog[1].fadeInEnd", out.heightFog.layers[1].fadeInEnd, kBlended},
        {"heightFog[1].flucs[3].zVelocity", out.heightFog.layers[1].flucs[3].zVelocity, kBlended},
        {"skyPlane.glowElevation", out.skyPlane.glowElevation, kKept},
        {"skyPlane.glowFade", out.skyPlane.glowFade, kBlended},
        {"cloud.density", out.cloud.density, kBlended},
        {"cloud.shadingType", out.cloud.shadingType, kTarget},
        {"cloud.heightNoiseSeedScale", out.cloud.heightNoiseSeedScale, kBlended},
        {"cloud.secondWindX", out.cloud.secondWindX, kKept},
        {"cloud.densityNoiseMapFrequencyZ", out.cloud.densityNoiseMapFrequencyZ, kKept},
        {"cloudParticle.thickness", out.cloudParticle.thickness, kBlended},
        {"rlr.edgeFadeRange", out.rlr.edgeFadeRange, kBlended},
        {"shadowMap.biasForCascade3BiasAccessory", out.shadowMap.biasForCascade3BiasAccessory, kBlended},
        {"ssao.blurSize", out.ssao.blurSize, kBlended},
        {"effectColor.b", out.effectColor.b, kKept},
        {"gust.power", out.gust.power, kKept},
        {"lightShaft.powerRed", out.lightShaft.powerRed, kKept},
        {"lpv.voxelSize", out.lpv.voxelSize, kKept},
        {"s4.weight", out.s4.weight, kKept},
        {"ambientLight.color[2]", out.ambientLight.color[2], kBlended},
        {"parallelLights[1].color[0]", out.parallelLights[1].color[0], kBlended},
        {"parallelLights[1].elevation", out.parallelLights[1].elevation, kBlended},
        {"parallelLights[0].azimuth", out.parallelLights[0].azimuth, 360.0f},
        {"fog.ambient", out.fog.ambient, kBlended},
        {"skyLight.elevation", out.skyLight.elevation, kBlended},
        {"skyLight.azimuth", out.skyLight.azimuth, 25.0f},
        {"indirectStage.keyLight0Scale", out.indirectStage.keyLight0Scale, kBlended},
        {"indirectStage.s4Width", out.indirectStage.s4Width, kKept},
        {"indirectStage.emScale", out.indirectStage.emScale, kKept},
        {"patternMap.offsetZ", out.patternMap.offsetZ, kBlended},
        {"skyFog.start", out.skyFog.start, kBlended},
        {"indirectChara.idlScalerOfAmbientDiffuseMap", out.indirectChara.idlScalerOfAmbientDiffuseMap, kBlended},
        {"indirectChara.rimParams[0].vector[0]", out.indirectChara.rimParams[0].vector[0], kKept},
        {"aoScales[0].values[11]", out.aoScales[0].values[11], kBlended},
        {"aoScales[1].values[12]", out.aoScales[1].values[12], kKept},
        {"albedoRetouch.reflectionFade", out.albedoRetouch.reflectionFade, kBlended},
        {"twinkle.alphaScale", out.twinkle.alphaScale, kBlended},
        {"ir.hairHighlightLightAzimuthRatio", out.ir.hairHighlightLightAzimuthRatio, kBlended},
        {"outline.lpvEffectScaler[2]", out.outline.lpvEffectScaler[2], kBlended},
        {"illustration.ambientLightDownScale", out.illustration.ambientLightDownScale, kBlended},
    };
    for (const Value& v : values)
        EXPECT_FLOAT_EQ(v.got, v.expected) << v.name;

    // Like cloud.shadingType, the modes of the fog layers are the target's as soon as the blend is
    // half way; they do not wait for the end.
    for (const auto& layer : out.heightFog.layers) {
        EXPECT_EQ(layer.fadeInMode, 2);
        EXPECT_EQ(layer.mode, 2);
    }
    // These integers still hold the -7 from before the blend. The extensions of the lights stay
    // behind even though the colours and angles of the same lights are mixed, so a light can carry
    // new values beside an old extension during a transition.
    EXPECT_EQ(out.skyPlane.setting, -7) << "the setting turns over only at the end";
    EXPECT_EQ(out.lpv.width, -7);
    EXPECT_EQ(out.s4.samplingNum, -7);
    EXPECT_EQ(out.ambientLight.extension, -7);
    EXPECT_EQ(out.parallelLights[0].extension, -7);
    EXPECT_EQ(out.skyLight.extension, -7);
}

// The two markers are placed on opposite sides, one in the start block and one in the target
// block, so a single blend shows both directions of the unset rule.
TEST_F(EnvironmentBlendTest, FactorsBeyondTheEndsClampAndUnsetValuesStay) {
    m_env->transitionFrom.fog.start = kUnsetValue;
    m_env->transitionTo.fog.end = kUnsetValue;
    m_manager.blendEnvironment(1.5f);
    const EnvData& out = m_env->current;
    EXPECT_FLOAT_EQ(out.rlr.maxRaySamples, 3.0f);
    // The setting that was left alone at 0.5 becomes the target's 2 once the factor reaches the
    // end.
    EXPECT_EQ(out.skyPlane.setting, 2);
    EXPECT_EQ(out.fog.start, 3.0f) << "an unset start takes the target";
    EXPECT_EQ(out.fog.end, 1.0f) << "an unset target keeps the start";

    // Going back works because a blend reads transitionFrom and transitionTo and writes current,
    // so the earlier result does not feed into this one. The factor acts as 0 and gives the
    // start's 1, but fog.start is still unset in the start block and so takes the target's 3 even
    // here.
    m_manager.blendEnvironment(-1.0f);
    EXPECT_FLOAT_EQ(out.rlr.maxRaySamples, 1.0f);
    EXPECT_EQ(out.fog.start, 3.0f);
}

TEST_F(EnvironmentBlendTest, TargetCopiesTheBlockInForceAndThePresetAndRemembersTheIds) {
    // The pointer leads into the resource's own preset, so the 42 written through it is what
    // setEnvironmentTarget copies afterwards.
    EnvData* preset = m_env->getPreset(3, 2);
    ASSERT_NE(preset, nullptr);
    preset->rlr.viewFadeEnd = 42.0f;
    m_env->current.rlr.viewFadeEnd = 11.0f;
    ASSERT_TRUE(m_manager.setEnvironmentTarget(3, 2));
    // The block in force becomes the new start, so a transition begun in the middle of another one
    // sets out from the values on screen and does not jump.
    EXPECT_EQ(m_env->transitionFrom.rlr.viewFadeEnd, 11.0f);
    EXPECT_EQ(m_env->transitionTo.rlr.viewFadeEnd, 42.0f);
    EXPECT_EQ(m_env->current.rlr.viewFadeEnd, 11.0f) << "the block in force waits for the blend";
    EXPECT_EQ(m_manager.getEnvironmentIds().weather, 3);
    EXPECT_EQ(m_manager.getEnvironmentIds().timeOfDay, 2);

    // Each pair has one coordinate out of range: a negative row, column 4 and row 5. A refused
    // target has to return before it writes anything, so the ids and the target block still belong
    // to the accepted 3, 2.
    for (const auto& [row, column] : {std::pair{-1, 0}, std::pair{0, 4}, std::pair{5, 0}}) {
        EXPECT_FALSE(m_manager.setEnvironmentTarget(row, column)) << row << ", " << column;
        EXPECT_EQ(m_manager.getEnvironmentIds().weather, 3);
        EXPECT_EQ(m_env->transitionTo.rlr.viewFadeEnd, 42.0f);
    }
}

// With no resource attached there are no blocks to mix and no presets to copy. The blend returns
// quietly, while setEnvironmentTarget reports false.
TEST(RenderManagerEnvironmentTest, BlendWithoutAnEnvironmentDoesNothing) {
    RenderManager manager;
    manager.blendEnvironment(0.5f);
    EXPECT_FALSE(manager.setEnvironmentTarget(0, 0));
    EXPECT_EQ(manager.getEnvironment(), nullptr);
}

// Records each pointer it is handed, in order, so a test can count the hand-overs as well as see
// which block arrived.
class EnvironmentReceiver : public ambrix::AXPostEffectManager {
public:
    void setEnvironment(EnvData* environment) override { received.push_back(environment); }
    std::vector<EnvData*> received;
};

// The shared render resources are made from the engine system's heap, which this fixture starts.
class EnvironmentHandOverTest : public restest::ResourceLoaderTest {};

TEST_F(EnvironmentHandOverTest, ReachesEveryUserAndNullReachesNobody) {
    // The shadow settings are checked on this shared object, so it has to exist before the
    // environment is handed over.
    ASSERT_TRUE(ambrix::createSharedRenderResources());
    RenderManager manager;
    EnvironmentReceiver postEffects;
    ambrix::HeightFogRenderer fog;
    ambrix::S4SkinRenderer skin;
    manager.postEffectManager = &postEffects;
    manager.setHeightFogRenderer(&fog);
    manager.setSkinRenderer(&skin);

    EnvData block;
    block.heightFog.layers[1].end = 123.0f;
    // The users take the block in two ways: the fog renderer copies its layers, while the post
    // effects, the skin renderer and the shared resources get pointers to the block or into it.
    // The block therefore has to stay alive as long as they use it.
    manager.setEnvironment(&block);
    EXPECT_EQ(postEffects.received, std::vector<EnvData*>{&block});
    EXPECT_EQ(fog.getLayers().layers[1].end, 123.0f);
    EXPECT_EQ(skin.getSettings(), &block.s4);
    EXPECT_EQ(ambrix::getSharedRenderResources()->getShadowSettings(), &block.shadowMap)
        << "the shared render resources";

    // Changed after the hand-over to tell a copy from a pointer: a fog renderer reading the block
    // itself would show 5 below. It shows 123, so it holds its own layers, and the null hand-over
    // neither refreshes nor clears them.
    block.heightFog.layers[1].end = 5.0f;
    manager.setEnvironment(nullptr);
    EXPECT_EQ(manager.getEnvironment(), nullptr);
    // Null is stored as the manager's environment but is not passed on, so the list gains no null
    // entry and the users keep what they had.
    EXPECT_EQ(postEffects.received.size(), 1u);
    EXPECT_EQ(fog.getLayers().layers[1].end, 123.0f);
    manager.applyEnvironment();
    EXPECT_EQ(postEffects.received.size(), 1u) << "nothing to hand over again";
    EXPECT_EQ(ambrix::getSharedRenderResources()->getShadowSettings(), &block.shadowMap);
    ambrix::destroySharedRenderResources();
    // The renderers and the receiver are declared after the manager and so are destroyed before
    // it. Unhooking them here leaves the manager no pointer to a dead object.
    manager.setHeightFogRenderer(nullptr);
    manager.setSkinRenderer(nullptr);
    manager.postEffectManager = nullptr;
}

TEST_F(EnvironmentHandOverTest, TheBlendReachesTheFieldsSkyAsTheBlendedBlock) {
    AXResourceEnvPtr env{ambrix::createDefaultEnvironment()};
    ASSERT_NE(env, nullptr);
    RenderManager manager;
    manager.setEnvironmentResource(env.get());
    ambrix::AXField field;
    manager.setField(&field);
    // This azimuth is mixed as a plain value: 10 to 20 at 0.5 gives 15. The angle rule used for
    // the light azimuths would give (370 + 20) / 2 = 195.
    env->transitionFrom.skyPlane.glowAzimuth = 10.0f;
    env->transitionTo.skyPlane.glowAzimuth = 20.0f;
    manager.blendEnvironment(0.5f);
    // The sky points at the current block itself and not at a copy, which is why it sees the
    // values the blend has written there.
    EXPECT_EQ(field.getSky().getEnvironment(), &env->current);
    EXPECT_FLOAT_EQ(field.getSky().getEnvironment()->skyPlane.glowAzimuth, 15.0f) << "the sky reads the blend";
    // The field is declared after the manager and is destroyed first, so it has to be detached
    // before the test ends.
    manager.setField(nullptr);
    manager.setEnvironmentResource(nullptr);
}

TEST(RenderManagerEnvironmentTest, StraightDownViewMovesTheEyeBeforeTheLightIsTurned) {
    ambrix::AXCamera camera;
    // The eye is straight above the target, so the line of sight is parallel to the up vector and
    // a view built from the two would have no sideways axis.
    camera.setView(Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f, 1.0f,
                   1000.0f, 1.0f);
    RenderManager manager;
    manager.camera = &camera;
    // The first direction has length 2, so the unit length found below shows that it is normalised
    // on its way to the shaders.
    manager.setLightDirections(Vector3(0.0f, -2.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f));
    // Setting the frame time is what drives the update: it repairs the camera, rebuilds the view
    // and turns the light into it. The eye moves from (0, 10, 0) to (0, 10, 1), with x and y kept.
    manager.setFrameTime(0.5f);
    EXPECT_EQ(manager.getFrameTime(), 0.5f);
    const Vector3 eye = camera.getEyePosition();
    EXPECT_EQ(eye[0], 0.0f);
    EXPECT_EQ(eye[1], 10.0f);
    EXPECT_EQ(eye[2], 1.0f);

    // The light, turned by the rebuilt view's rotation, is a unit vector the view maps the world's
    // down onto.
    const Vector3 expected = Matrix4::transform(camera.getCamera().getView(), Vector3(0.0f, -1.0f, 0.0f));
    const Vector3& got = manager.getViewLightDirection();
    const float length = std::sqrt(got[0] * got[0] + got[1] * got[1] + got[2] * got[2]);
    EXPECT_NEAR(length, 1.0f, 1e-5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], expected[i] / std::sqrt(expected[0] * expected[0] + expected[1] * expected[1] +
                                                    expected[2] * expected[2]),
                    1e-5f);
    // From (0, 10, 1) to the origin the line of sight is (0, -10, -1), so world down lies along it
    // with 10 / sqrt(101), about 0.995. The absolute value leaves the sign of the depth axis open.
    EXPECT_GT(std::fabs(got[2]), 0.5f) << "the eye looks almost straight down: world down is mostly view depth";

    // NaN components become 0; a view that is not vertical keeps its eye.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With the NaNs replaced by 0 the eye is (0, 5, 8) and the target is the origin. That is not a
    // vertical view, so z stays 8. A NaN left in either would spread through the view matrix into
    // the light direction.
    camera.setEye(Vector3(nan, 5.0f, 8.0f));
    camera.setTarget(Vector3(0.0f, nan, 0.0f));
    manager.setFrameTime(0.0f);
    EXPECT_EQ(camera.getEyePosition()[0], 0.0f);
    EXPECT_EQ(camera.getEyePosition()[2], 8.0f);
    EXPECT_EQ(camera.getTarget()[1], 0.0f);
    EXPECT_FALSE(std::isnan(manager.getViewLightDirection()[0]));
}

// Sets up the two global places that the light and emissive updates write through: the shader
// table and the albedo retouch parameter. Both outlive a single test, so TearDown has to empty
// them.
class EnvironmentLightShaderTest : public accessorytest::MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        m_retouch = vxgl::CAlbedoRetouchParameter::create(&m_allocator);
        ASSERT_NE(m_retouch, nullptr);
        vxgl::CAlbedoRetouchAccessory::setGlobalParameter(m_retouch);
    }
    void TearDown() override {
        // The entries point at handles that are members of this fixture, so the table is emptied
        // before those handles go away.
        ambrix::shaderTableEntries().clear();
        for (ambrix::AXResourceHandle* handle : {&m_first, &m_second})
            handle->setResource(nullptr);
        // The global pointer is cleared before the release, so it does not name a parameter that
        // is already gone.
        vxgl::CAlbedoRetouchAccessory::setGlobalParameter(nullptr);
        m_retouch->release();
        MaterialFixture::TearDown();
    }
    // Two shaders of kind 8 and, when given, a third of another kind (0), which the environment
    // and light updates leave alone.
    void registerShaders(vxgl::CShader* first, vxgl::CShader* second, vxgl::CShader* otherKind = nullptr) {
        m_first.setResource(first);
        m_second.setResource(second);
        ambrix::ShaderTableEntry a;
        a.handle = &m_first;
        a.kind = 8;
        a.name = "FIRST";
        ambrix::ShaderTableEntry b = a;
        b.handle = &m_second;
        b.name = "SECOND";
        // The whole table is replaced, which fixes the indices: the first shader is 0, the second
        // 1 and the optional third 2. The lookup by id depends on this order.
        ambrix::shaderTableEntries() = {a, b};
        if (otherKind != nullptr) {
            m_third.setResource(otherKind);
            ambrix::ShaderTableEntry c = a;
            c.handle = &m_third;
            c.kind = 0;
            c.name = "THIRD";
            ambrix::shaderTableEntries().push_back(c);
        }
    }

    ambrix::AXResourceHandle m_first{0, 1};
    ambrix::AXResourceHandle m_second{0, 2};
    ambrix::AXResourceHandle m_third{0, 3};
    vxgl::CAlbedoRetouchParameter* m_retouch = nullptr;
};

TEST_F(EnvironmentLightShaderTest, MainLightReachesRampShadersAndTheRetouchParameter) {
    vxgl::CShader* ramp = make({accessorytest::block("IndexedRamp", {{"Mode", 3}, {"HairHighlight", 1}})});
    vxgl::CShader* plain = make({accessorytest::block("LightProbe")});
    ASSERT_NE(ramp, nullptr);
    ASSERT_NE(plain, nullptr);
    // Built from the same block as the first shader, so it has the same constant to write; only
    // its kind in the table can keep the light away from it.
    vxgl::CShader* otherKind = make({accessorytest::block("IndexedRamp", {{"Mode", 3}, {"HairHighlight", 1}})});
    ASSERT_NE(otherKind, nullptr);
    registerShaders(ramp, plain, otherKind);

    RenderManager manager;
    manager.initialize(nullptr, RenderManager::kObjectCapacity);
    ambrix::AXDirectionalLight light;
    light.direction = Vector4(0.0f, -3.0f, 4.0f, 0.0f);
    ASSERT_TRUE(manager.getLightSet().setDirectional(light, 0));
    // One update delivers the light in two forms. The ramp shader gets the direction as it was
    // set, (0, -3, 4), while the retouch parameter gets it divided by its length 5, (0, -0.6,
    // 0.8).
    manager.setFrameTime(0.1f);
    EXPECT_EQ(floats(ramp, "rampHHLtDir", 3), (std::vector<float>{0.0f, -3.0f, 4.0f}));
    EXPECT_LT(rowOf(plain, "rampHHLtDir"), 0);
    EXPECT_NE(floats(otherKind, "rampHHLtDir", 3), (std::vector<float>{0.0f, -3.0f, 4.0f})) << "kind 0 is not walked";
    const Vector4& main = m_retouch->getMainLight().direction;
    EXPECT_NEAR(main[1], -0.6f, 1e-6f);
    EXPECT_NEAR(main[2], 0.8f, 1e-6f);
}

// No shader is registered here, so the direction reaches the ramp parameter through its global
// pointer and not through the shader table. It arrives as set, without being normalised.
TEST_F(EnvironmentLightShaderTest, MainLightBecomesTheRampParametersFixedLight) {
    vxgl::CIndexedRampParameter* ramp = vxgl::CIndexedRampParameter::create(&m_allocator);
    ASSERT_NE(ramp, nullptr);
    vxgl::setIndexedRampParameter(ramp);
    RenderManager manager;
    ambrix::AXDirectionalLight light;
    light.direction = Vector4(0.5f, -3.0f, 4.0f, 0.0f);
    ASSERT_TRUE(manager.getLightSet().setDirectional(light, 0));
    manager.setFrameTime(0.1f);
    const float* fixed = ramp->fixedLightDirection();
    EXPECT_EQ((std::vector<float>{fixed[0], fixed[1], fixed[2]}), (std::vector<float>{0.5f, -3.0f, 4.0f}));
    vxgl::setIndexedRampParameter(nullptr);
    ramp->release();
}

// A shader with two light permutations: no point lights, and two.
shaderfile::ShaderFileDesc twoPermutations() {
    shaderfile::ShaderFileDesc desc = accessorytest::materialDesc({});
    // Each record is stored as the raw bytes of a light configuration, with the count of a kind at
    // words[1 + kind]. Record 0 has one directional light and no point lights, record 1 has one
    // directional light and two point lights.
    for (const int32_t points : {0, 2}) {
        vxgl::S_LIGHT_CONFIGURATION record{};
        record.words[1 + vxgl::LIGHT_KIND_DIRECTIONAL] = 1;
        record.words[1 + vxgl::LIGHT_KIND_POINT] = points;
        std::vector<uint8_t> bytes(sizeof record);
        std::memcpy(bytes.data(), &record, sizeof record);
        desc.states[0].push_back(bytes);
    }
    // The copied technique gives the second record one of its own to select.
    desc.techniques.push_back(desc.techniques.front());
    return desc;
}

TEST_F(EnvironmentLightShaderTest, LightCountsReselectThePermutationOnlyWhenTheyChange) {
    vxgl::CShader* shader = make(twoPermutations());
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->getSelection(0), 0);
    RenderManager manager;
    // The light set holds no directional light while the shader's key says 1, and the key still
    // counts as matching: only the point lights are compared here.
    EXPECT_FALSE(manager.updateShaderLightCounts(shader)) << "no point lights: the key already matches";
    EXPECT_FALSE(manager.updateShaderLightCounts(nullptr));

    struct Case {
        int32_t lights;
        bool selects;
        int32_t selection;
    };
    // The set's point lights grow one by one; each count the key does not hold reselects.
    const Case cases[] = {{1, true, 1}, {1, false, 1}, {2, true, 1}, {2, false, 1}};
    // Kept outside the loop so that each case adds just the difference: the four cases add 1, 0, 1
    // and 0 lights.
    int32_t added = 0;
    for (const Case& c : cases) {
        for (; added < c.lights; ++added)
            ASSERT_TRUE(manager.getLightSet().setPointLight(ambrix::AXPointLight{}, -1));
        EXPECT_EQ(manager.updateShaderLightCounts(shader), c.selects) << c.lights;
        EXPECT_EQ(shader->getSelection(0), c.selection) << c.lights;
        EXPECT_EQ(shader->getLightConfiguration()[1 + vxgl::LIGHT_KIND_POINT], c.lights);
        EXPECT_EQ(shader->getLightConfiguration()[1 + vxgl::LIGHT_KIND_DIRECTIONAL], 1) << "other counts kept";
    }

    // By shader-table index: entries outside the table are passed over.
    vxgl::CShader* other = make(twoPermutations());
    ASSERT_NE(other, nullptr);
    registerShaders(other, shader);
    const int32_t ids[] = {-1, 0, 5};
    // The result is 3, the number of ids given, although only id 0 lies inside the table: ids that
    // are passed over count as well. The set still holds two point lights, so the shader at index
    // 0 moves from selection 0 to 1.
    EXPECT_EQ(manager.updateShaderLightCountsById(ids, 3), 3);
    EXPECT_EQ(other->getSelection(0), 1);
    EXPECT_EQ(other->getLightConfiguration()[1 + vxgl::LIGHT_KIND_POINT], 2);
}

// Three shaders separate the two conditions: the plain one is walked but has no emGScl constant,
// and the third has the constant but is registered under kind 0.
TEST_F(EnvironmentLightShaderTest, EmissiveScaleReachesOnlyEmissiveShaders) {
    vxgl::CShader* emissive = make({accessorytest::block("EmiMap")});
    vxgl::CShader* plain = make({accessorytest::block("LightProbe")});
    ASSERT_NE(emissive, nullptr);
    ASSERT_NE(plain, nullptr);
    vxgl::CShader* otherKind = make({accessorytest::block("EmiMap")});
    ASSERT_NE(otherKind, nullptr);
    registerShaders(emissive, plain, otherKind);

    RenderManager manager;
    manager.initialize(nullptr, RenderManager::kObjectCapacity);
    ambrix::EnvIndirect block;
    block.emScale = 2.5f;
    // The scale is written to the shaders during this call; no frame update is needed before it
    // can be read back.
    manager.setEmissiveScale(block);
    EXPECT_EQ(floats(emissive, "emGScl", 1)[0], 2.5f);
    EXPECT_LT(rowOf(plain, "emGScl"), 0);
    EXPECT_NE(floats(otherKind, "emGScl", 1)[0], 2.5f) << "only the registered shaders of kinds 8 and 14";
}

} // namespace
