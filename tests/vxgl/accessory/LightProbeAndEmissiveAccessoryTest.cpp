// The light probe accessory's coefficient storage, ambient factor and albedo switch, and the
// emissive map accessory's pulse over the shader timer.
#include "AccessoryTestSupport.h"
#include "vxgl/VxglProbe.h"

#include "vxgl/accessory/EmissiveMapAccessory.h"
#include "vxgl/accessory/LightProbeAccessory.h"

namespace {

using accessorytest::block;

class LightProbeAndEmissiveTest : public accessorytest::MaterialFixture {};

} // namespace

TEST_F(LightProbeAndEmissiveTest, ProbeCoefficientsAreBoundAndMarkedWhole) {
    vxgl::CShader* shader = make({block("LightProbe")});
    ASSERT_NE(shader, nullptr);
    auto* probe = accessory<vxgl::CLightProbeAccessory>(shader, "LightProbe");
    // This refers to the live row, so the pending range read further down reflects the later
    // setCoefficients call.
    const vxgl::S_PARAM_ROW& coefficients = shader->getParameterTable()->row(uint32_t(rowOf(shader, "coeffs")));
    EXPECT_EQ(coefficients.storage(), probe->getCoefficients());
    // The row covers 27 floats of 4 bytes, 27 * 4 = 108, arranged as nine elements of three.
    EXPECT_EQ(VxglProbe::sizeWord(coefficients), 108u);
    EXPECT_EQ(floats(shader, "lpAmbient", 1)[0], 0.0f);

    clean(shader);
    float values[27] = {};
    // Only the last float differs from the zeros. There is no compare-first step here, so the
    // range still starts at 0 and covers all nine elements.
    values[26] = 3.0f;
    probe->setCoefficients(shader, values);
    EXPECT_TRUE(dirty(shader, "coeffs"));
    EXPECT_EQ(coefficients.pendingStart, 0u);
    EXPECT_EQ(coefficients.pendingCount, 9u) << "all nine though one value changed";

    probe->setAmbient(shader, 0.5f);
    EXPECT_EQ(floats(shader, "lpAmbient", 1)[0], 0.5f);
    // The row stores the inverse of the argument: using the albedo gives 0.
    for (const auto& [use, flag] : {std::pair{false, 1}, std::pair{true, 0}}) {
        probe->setUseAlbedo(shader, use);
        EXPECT_EQ(integer(shader, "lpIgnoreAlbedo"), flag) << use;
    }
}

TEST_F(LightProbeAndEmissiveTest, EmissivePulsesBetweenTheRangeEnds) {
    // At time 0 the pulse stands at the second end of the range.
    EXPECT_FLOAT_EQ(vxgl::CEmissiveMapAccessory::pulse(0.0f, 0.0f, 1.0f), 1.0f);
    vxgl::CShader* shader = make({block("EmiMap")});
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(floats(shader, "emRange", 2), (std::vector<float>{1.0f, 1.0f}));
    const float range[2] = {0.0f, 1.0f};
    const float half = 0.5f;
    shader->setParameterByName("emRange", vxgl::PARAM_TYPE_FLOAT2, 1, range);
    shader->setParameterByName("emFrq", vxgl::PARAM_TYPE_FLOAT, 1, &half);
    struct Step {
        float advance, scale, tolerance;
    };
    // The advances add up to 0, 0.5 and 1 second. At a frequency of 0.5 a cycle takes 2 seconds,
    // so the scale starts at 1, is halfway at 0.5 s and reaches the other end at 1 s.
    for (const Step& s : {Step{0.0f, 1.0f, 0.0f}, Step{0.5f, 0.5f, 2e-3f}, Step{0.5f, 0.0f, 1e-6f}}) {
        m_manager->advanceTime(s.advance);
        // The scale is worked out from the manager's time in apply, so each advance needs an apply
        // before the row is read.
        shader->apply();
        EXPECT_NEAR(floats(shader, "emScl", 1)[0], s.scale, s.tolerance) << "at " << m_manager->getTime() << " s";
    }

    // With equal ends the pulse is 1 at any time, which leaves only the factor emGScl: 1 * 2 = 2,
    // exact even after a long advance.
    const float still[2] = {1.0f, 1.0f};
    const float two = 2.0f;
    shader->setParameterByName("emRange", vxgl::PARAM_TYPE_FLOAT2, 1, still);
    shader->setParameterByName("emGScl", vxgl::PARAM_TYPE_FLOAT, 1, &two);
    for (float advance : {0.0f, 0.3f, 1234.5f}) {
        m_manager->advanceTime(advance);
        shader->apply();
        EXPECT_EQ(floats(shader, "emScl", 1)[0], 2.0f);
    }
}
