// Applying an environment: the scene fog, the light set (with the field's rotation), the accessory
// parameter objects, the material shaders' values, and the hand-over to the render manager.
#include "../../vxgl/accessory/AccessoryTestSupport.h"

#include <cmath>
#include <numbers>

#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/env/EnvironmentApplication.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/LightObject.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "vxgl/accessory/AlbedoRetouchAccessory.h"
#include "vxgl/accessory/IndexedRampAccessory.h"
#include "vxgl/math/LightDirection.h"

namespace {

using ambrix::AXResourceEnvPtr;
using ambrix::EnvData;

// Builds on the default environment, so a value not set here keeps its default. The fog
// initialiser runs start, end, Mie colour, Mie g, Rayleigh colour, power, ambient; the parallel
// lights run colour, elevation, azimuth, extension. Each number differs from its neighbours, so a
// swapped field shows up in the tests.
AXResourceEnvPtr lightingEnvironment() {
    AXResourceEnvPtr env(ambrix::createDefaultEnvironment());
    EnvData& b = env->current;
    b.fog = {300.0f, 9000.0f, {0.1f, 0.2f, 0.3f}, 0.7f, {0.4f, 0.5f, 0.6f}, 30.0f, 0.8f};
    // Extension 0 leaves the ambient light on; a later test sets it to 2 to get black instead.
    b.ambientLight = {{0.2f, 0.3f, 0.4f}, 0};
    b.parallelLights[0] = {{4.0f, 3.0f, 2.0f}, 0.0f, 0.0f, 0};
    // Switched off: black, but its direction still follows its angles.
    b.parallelLights[1] = {{1.0f, 1.0f, 1.0f}, 45.0f, 90.0f, 2};
    return env;
}

// Takes azimuth before elevation, the reverse of the order in the parallel light initialisers. The
// expected vector comes from the library's own angle conversion, so this proves which angles were
// used, not the conversion formula; w is not compared.
void expectDirection(const Vector4& got, float azimuth, float elevation) {
    Vector4 expected(0.0f, 0.0f, 0.0f, 0.0f);
    vxgl::lightDirectionFromAngles(expected, azimuth, elevation);
    EXPECT_NEAR(got.x(), expected.x(), 1e-5f);
    EXPECT_NEAR(got.y(), expected.y(), 1e-5f);
    EXPECT_NEAR(got.z(), expected.z(), 1e-5f);
}

// Applies one environment and follows it to the places it must reach: the fog record at index 0,
// the fog state, the light set and the manager's environment pointers. Most checks compare floats
// exactly because those values are copied; only directions and angles, which are calculated, get a
// tolerance.
TEST(EnvironmentApplicationTest, FogLightsTurnedByTheFieldAndTheHandOver) {
    AXResourceEnvPtr env = lightingEnvironment();
    ambrix::RenderManager manager;
    ambrix::AXField field;
    // The field's rotation is in radians while the environment's angles are in degrees, so this
    // quarter turn adds 90 to each light's azimuth.
    field.setRotationY(std::numbers::pi_v<float> / 2.0f);
    manager.setField(&field);
    // A record at another index, there to show that applying an environment writes index 0 and
    // leaves its neighbours as they were.
    ambrix::ScatteringParam other(1, 10.0f, 20.0f, Vector4(1.0f, 0.0f, 0.0f, 1.0f));
    manager.setParallelLight(3, other);
    // The counter is compared relative to this value, so the test does not depend on what the
    // manager counted before.
    const int32_t applies = manager.getEnvironmentApplyCount();

    ambrix::applyEnvironment(env.get(), &manager);
    const ambrix::ScatteringParam* fog = manager.getParallelLight(0);
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->kind, ambrix::ScatteringParam::kKindScattering);
    EXPECT_EQ(fog->start, 300.0f);
    EXPECT_EQ(fog->end, 9000.0f);
    EXPECT_EQ(fog->mieG, 0.7f);
    EXPECT_EQ(fog->rayleighPow, 30.0f);
    EXPECT_EQ(fog->mieRGB.z(), 0.3f);
    EXPECT_EQ(fog->mieRGB.w(), 0.0f);
    EXPECT_EQ(fog->rayleighRGB.x(), 0.4f);
    const ambrix::SceneFogState& state = manager.getFogState();
    EXPECT_EQ(state.ambient, 0.8f);
    // The state packs the scalars into w: the power 30 beside the Rayleigh colour and g 0.7 beside
    // the Mie colour. The record at index 0 keeps them in members of their own and has 0 in the w
    // of its Mie colour.
    EXPECT_EQ(state.rayleigh.w(), 30.0f);
    EXPECT_EQ(state.mie.w(), 0.7f);
    EXPECT_EQ(state.color.w(), 1.0f);
    // The scene's fog record takes the state field for field: the ambient term as its light
    // factor and the power as its scattering distance, which scales the in-scattered light.
    const vxgl::S_FOG_RECORD record = state.toRecord();
    EXPECT_EQ(record.kind, 4);
    EXPECT_EQ(record.start, 300.0f);
    EXPECT_EQ(record.end, 9000.0f);
    EXPECT_EQ(record.sunIntensity, 0.8f);
    EXPECT_EQ(record.rayleigh[0], 0.4f);
    EXPECT_EQ(record.scatteringDistance, 30.0f);
    EXPECT_EQ(record.mie[2], 0.3f);
    EXPECT_EQ(record.mieAsymmetry, 0.7f);
    EXPECT_EQ(manager.getParallelLight(3)->start, 10.0f) << "other fog indexes are left alone";

    ambrix::AXLightSet& lights = manager.getLightSet();
    // The second pass applies the same environment again. The lights must replace the earlier
    // ones; if they were appended, the counts would grow to 2 ambient and 4 directional.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            ambrix::applyEnvironment(env.get(), &manager);
        EXPECT_EQ(lights.getAmbientCount(), 1) << pass;
        EXPECT_EQ(lights.getDirectionalCount(), 2) << pass;
    }
    EXPECT_EQ(lights.getAmbient().y(), 0.3f);
    EXPECT_EQ(lights.getAmbient().w(), 1.0f);
    // Azimuth 0 turned by a quarter turn: light 0 travels along -x.
    const Vector4& key = lights.getDirectional(0).direction;
    EXPECT_NEAR(key.x(), -1.0f, 1e-5f);
    EXPECT_NEAR(key.y(), 0.0f, 1e-5f);
    EXPECT_NEAR(key.z(), 0.0f, 1e-5f);
    EXPECT_EQ(lights.getDirectional(0).color.x(), 4.0f);
    const ambrix::AXDirectionalLight& off = lights.getDirectional(1);
    // Extension 2 turns the stored colour (1, 1, 1) into black with alpha 1. The light still takes
    // up its entry, which is why the directional count stays 2.
    EXPECT_EQ(off.color.x(), 0.0f);
    EXPECT_EQ(off.color.w(), 1.0f);
    // The stored azimuth 90 plus the field's 90 gives 180; the elevation 45 is not affected by a
    // turn about y.
    expectDirection(off.direction, 180.0f, 45.0f);
    // The rotation is kept in degrees, elevation in x and azimuth in y, with the field's turn
    // already included.
    EXPECT_NEAR(lights.getRotation(1).x(), 45.0f, 1e-4f);
    EXPECT_NEAR(lights.getRotation(1).y(), 180.0f, 1e-4f);

    EXPECT_EQ(manager.getEnvironmentResource(), env.get());
    // An address comparison: the manager points at the resource's own block, so the resource has
    // to outlive its use there.
    EXPECT_EQ(manager.getEnvironment(), &env->current);
    // Two applications: the one before the loop and the one in pass 1.
    EXPECT_EQ(manager.getEnvironmentApplyCount(), applies + 2);
    // The field is declared after the manager and is destroyed first, so its pointer is taken back
    // before the manager could be left holding a dead one.
    manager.setField(nullptr);
}

// The manager's fog records and the light object's record table are one store reached from two
// sides. The test writes from each side and reads from the other, and also watches the engine
// record that is rebuilt from the table.
TEST(EnvironmentApplicationTest, TheFogRecordsAreTheLightObjectsRecordTable) {
    ambrix::RenderManager manager;
    ambrix::LightObject& object = manager.getLightObject();
    // An index that was not set yields null rather than a default record, so callers have to check
    // the result.
    EXPECT_EQ(manager.getParallelLight(5), nullptr);
    EXPECT_EQ(object.getLightRecordCount(), 0) << "looking a fog index up adds no record";

    // The environment's fog goes into the table and rebuilds the light object as RGB.
    ambrix::applyEnvironment(lightingEnvironment().get(), &manager);
    ASSERT_EQ(object.getLightRecordCount(), 1);
    EXPECT_EQ(object.getLightRecord(0).start, 300.0f);
    // Held by reference on purpose: the check after the next write reads the same object and
    // expects it to have been rebuilt in place.
    const ambrix::EngineLightRecord& engine = object.getEngineRecord();
    EXPECT_EQ(engine.kind, 4);
    EXPECT_EQ(engine.params[0], 300.0f);
    EXPECT_EQ(engine.params[1], 9000.0f);
    EXPECT_EQ(engine.params[2], 0.0f) << "the ambient value is kept, not applied";
    // The pair: the Rayleigh colour with the power, then the Mie colour with g.
    EXPECT_EQ(engine.colors[0].x(), 0.4f);
    EXPECT_EQ(engine.colors[0].w(), 30.0f);
    EXPECT_EQ(engine.colors[1].z(), 0.3f);
    EXPECT_EQ(engine.colors[1].w(), 0.7f);

    // A writer of the table and a reader of the fog records see the same records.
    manager.setParallelLight(2, ambrix::ScatteringParam(1, 10.0f, 20.0f, Vector4(1.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(object.getLightRecord(2).kind, 1);
    // Writing index 2 rebuilt the engine record from that entry, so the end value went from 9000
    // to 20.
    EXPECT_EQ(engine.params[1], 20.0f);
    // The arguments are index 3, kind 2, start 5 and end 6, followed by a vector.
    object.setLightRecordSimple(3, 2, 5.0f, 6.0f, Vector4(0.0f, -1.0f, 0.0f, 0.0f));
    ASSERT_NE(manager.getParallelLight(3), nullptr);
    EXPECT_EQ(manager.getParallelLight(3)->end, 6.0f);
    // Indexes 0, 2 and 3 were written. The count is of records present, not highest index plus
    // one, so the gap at 1 adds nothing.
    EXPECT_EQ(object.getLightRecordCount(), 3);
}

// Covers an ambient light switched off by its extension, a light set that already holds an entry,
// and the calls with a null manager or a null resource. No field is set here, so the azimuths stay
// as stored.
TEST(EnvironmentApplicationTest, AnAmbientOffExtensionAndOneEarlierDirectionalLight) {
    AXResourceEnvPtr env = lightingEnvironment();
    env->current.ambientLight.extension = 2;
    ambrix::RenderManager manager;
    ambrix::AXLightSet& lights = manager.getLightSet();
    ambrix::AXDirectionalLight before;
    before.color = Vector4(9.0f, 9.0f, 9.0f, 1.0f);
    // Index -1 appends, which leaves one bright light at entry 0 for the environment to overwrite.
    lights.setDirectional(before, -1);
    ambrix::applyEnvironment(env.get(), &manager);
    EXPECT_EQ(lights.getDirectionalCount(), 2) << "entry 0 replaced, entry 1 appended";
    EXPECT_EQ(lights.getDirectional(0).color.x(), 4.0f);
    expectDirection(lights.getDirectional(0).direction, 0.0f, 0.0f);
    // The stored colour (0.2, 0.3, 0.4) is dropped for black, with alpha still 1.
    EXPECT_EQ(lights.getAmbient().x(), 0.0f);
    EXPECT_EQ(lights.getAmbient().w(), 1.0f);

    // Nothing without a manager; without a resource only the counted hand-over.
    ambrix::applyEnvironment(env.get(), nullptr);
    const int32_t applies = manager.getEnvironmentApplyCount();
    ambrix::applyEnvironment(nullptr, &manager);
    EXPECT_EQ(manager.getEnvironmentApplyCount(), applies + 1);
    // A null resource does not clear the earlier one: the call is counted, but the pointer stays.
    EXPECT_EQ(manager.getEnvironmentResource(), env.get());
}

// Registers the two global parameter objects that applying an environment fills, and owns the
// handles which the shader table rows point to.
class EnvironmentShaderTest : public accessorytest::MaterialFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, since the parameter objects are created from its allocator.
        MaterialFixture::SetUp();
        m_ramp = vxgl::CIndexedRampParameter::create(&m_allocator);
        ASSERT_NE(m_ramp, nullptr);
        vxgl::setIndexedRampParameter(m_ramp);
        m_retouch = vxgl::CAlbedoRetouchParameter::create(&m_allocator);
        ASSERT_NE(m_retouch, nullptr);
        vxgl::CAlbedoRetouchAccessory::setGlobalParameter(m_retouch);
    }
    void TearDown() override {
        // The table outlives the fixture while its rows point at the handle members, so it is
        // emptied before anything else. The handles then let go of their shaders before the base
        // fixture is torn down.
        ambrix::shaderTableEntries().clear();
        for (ambrix::AXResourceHandle* handle : {&m_empty, &m_rampHandle, &m_plainHandle})
            handle->setResource(nullptr);
        // Each global is unset before its object is released, so the getter cannot return a
        // released object in between.
        vxgl::setIndexedRampParameter(nullptr);
        m_ramp->release();
        vxgl::CAlbedoRetouchAccessory::setGlobalParameter(nullptr);
        m_retouch->release();
        MaterialFixture::TearDown();
    }
    static ambrix::ShaderTableEntry entry(ambrix::AXResourceHandle* handle, int32_t kind, const char* name) {
        ambrix::ShaderTableEntry made;
        made.handle = handle;
        made.kind = kind;
        made.name = name;
        return made;
    }

    ambrix::AXResourceHandle m_empty{0, 1};
    ambrix::AXResourceHandle m_rampHandle{0, 2};
    ambrix::AXResourceHandle m_plainHandle{0, 3};
    vxgl::CIndexedRampParameter* m_ramp = nullptr;
    vxgl::CAlbedoRetouchParameter* m_retouch = nullptr;
};

// Two shaders with different accessories show that values go only where the matching accessory
// exists, while the global parameter objects are filled alongside them.
TEST_F(EnvironmentShaderTest, ShaderValuesAndParameterObjectsEvenAfterAnEmptyRow) {
    vxgl::CShader* ramp = make({accessorytest::block("IndexedRamp", {{"Mode", 3}}), accessorytest::block("Illustration")});
    vxgl::CShader* plain = make({accessorytest::block("LightProbe")});
    ASSERT_NE(ramp, nullptr);
    ASSERT_NE(plain, nullptr);
    m_rampHandle.setResource(ramp);
    m_plainHandle.setResource(plain);
    // A row whose shader is not loaded comes first: the rows after it still get their values.
    ambrix::shaderTableEntries() = {entry(&m_empty, 8, "EMPTY"), entry(&m_rampHandle, 8, "RAMP"),
                                    entry(&m_plainHandle, 14, "PLAIN")};

    AXResourceEnvPtr env(ambrix::createDefaultEnvironment());
    EnvData& b = env->current;
    b.ir.maskFade = 0.25f;
    b.ir.maskRotation = 90.0f;
    b.ir.rampCoordRangeMin = 0.1f;
    b.ir.rampCoordRangeMax = 0.9f;
    b.ir.irLocalLightFade = 0.5f;
    b.ir.irLocalLightScale = 2.0f;
    b.ir.rimElevation = 10.0f;
    b.ir.rimColorScaler[2] = 0.7f;
    b.ir.hairHighlightRotation = 5.0f;
    b.ir.hairHighlightScaler[0] = 0.3f;
    b.ir.hairHighlightLightElevationRatio = 0.1f;
    b.ir.hairHighlightLightAzimuthRatio = 0.2f;
    b.illustration = {2.0f, 3.0f};
    b.albedoRetouch.falloffScale[1] = 1.5f;
    b.albedoRetouch.specularPower = 12.0f;
    b.albedoRetouch.reflectionFade = 0.3f;
    b.albedoRetouch.toonElevation = 90.0f;
    b.albedoRetouch.rimAzimuth = 45.0f;

    ambrix::RenderManager manager;
    ambrix::applyEnvironment(env.get(), &manager);

    EXPECT_EQ(floats(ramp, "maskFade", 1)[0], 0.25f);
    // The angle is stored in degrees and reaches the shader as cosine and sine: 90 becomes (0, 1).
    // The tolerance is needed because the cosine of a float quarter turn is not exactly zero.
    const std::vector<float> rotation = floats(ramp, "maskRotCS", 2);
    EXPECT_NEAR(rotation[0], 0.0f, 1e-6f);
    EXPECT_NEAR(rotation[1], 1.0f, 1e-6f);
    EXPECT_EQ(floats(ramp, "rampCoordRange", 2), (std::vector<float>{0.1f, 0.9f}));
    EXPECT_EQ(floats(ramp, "IRLocalLightParam", 2), (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(floats(ramp, "ilaScale", 2), (std::vector<float>{2.0f, 3.0f}));
    EXPECT_LT(rowOf(plain, "maskFade"), 0) << "a shader without the accessory gets no ramp values";

    vxgl::CIndexedRampParameter* parameter = vxgl::getIndexedRampParameter();
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->rimBlock()[0], 10.0f);
    // The rim colour scaler starts at slot 4 of the block, so its third component lands in slot 6.
    EXPECT_EQ(parameter->rimBlock()[6], 0.7f);
    const float* highlight = parameter->hairHighlightBlock();
    EXPECT_EQ(highlight[4], 5.0f);
    EXPECT_EQ(highlight[5], 0.1f) << "the ratios come before the scaler";
    EXPECT_EQ(highlight[6], 0.2f);
    EXPECT_EQ(highlight[7], 0.3f);
    // The direction is not normalised, so its three whole numbers can be compared exactly.
    EXPECT_EQ(std::vector<float>(parameter->fixedLightDirection(), parameter->fixedLightDirection() + 3),
              (std::vector<float>{0.0f, -1.0f, -1.0f}));

    vxgl::CAlbedoRetouchParameter* retouch = vxgl::CAlbedoRetouchAccessory::getGlobalParameter();
    ASSERT_NE(retouch, nullptr);
    EXPECT_EQ(retouch->block().falloffScale[1], 1.5f);
    EXPECT_EQ(retouch->block().specularPower, 12.0f);
    EXPECT_EQ(retouch->block().reflectionFade, 0.3f);
    const vxgl::S_ALBEDO_LIGHT& toon = retouch->getLight(vxgl::CAlbedoRetouchParameter::LIGHT_TOON);
    EXPECT_EQ(toon.elevation, 90.0f);
    // Only the toon elevation was set; the azimuth 0 comes from the default environment.
    expectDirection(toon.direction, 0.0f, 90.0f);
    EXPECT_EQ(retouch->getLight(vxgl::CAlbedoRetouchParameter::LIGHT_RIM).azimuth, 45.0f);
    // With the flag at 0 the rim light uses its own azimuth of 45 instead of following the main
    // light.
    EXPECT_EQ(retouch->getFollowsMainLight(vxgl::CAlbedoRetouchParameter::LIGHT_RIM), 0);
    EXPECT_EQ(manager.getEnvironmentResource(), env.get()) << "handed over after the shaders";
}

} // namespace
