// The physically based shaders' presets: the values each accessory's preset writes into the
// shader and the shared ramp and rim objects, a shader without the accessories left unchanged,
// and the render manager's rim table copied into the shared rim object.
#include "../../vxgl/accessory/AccessoryTestSupport.h"

#include "ambrix/shader/ShaderPresets.h"
#include "vxgl/accessory/IndexedRampAccessory.h"
#include "vxgl/accessory/IndexedRimLightingAccessory.h"
#include "vxgl/accessory/SSSTransmitAccessory.h"

#include <bit>

namespace {

using accessorytest::block;

// Installs a fresh ramp object and a fresh rim object as the shared ones for each test, so every
// preset write lands in objects that the test can read directly and that still hold their starting
// values.
class ShaderPresetsTest : public accessorytest::MaterialFixture {
protected:
    // The base fixture is set up first because both objects are created from its allocator.
    void SetUp() override {
        MaterialFixture::SetUp();
        m_ramp = vxgl::CIndexedRampParameter::create(&m_allocator);
        m_rim = vxgl::CIndexedRimLightingParameter::create(&m_allocator);
        ASSERT_NE(m_rim, nullptr);
        vxgl::setIndexedRampParameter(m_ramp);
        vxgl::setIndexedRimLightingParameter(m_rim);
    }
    // The shared pointers are cleared before the objects are released, so neither is left pointing
    // at an object this fixture has given up. The base fixture goes last.
    void TearDown() override {
        vxgl::setIndexedRampParameter(nullptr);
        vxgl::setIndexedRimLightingParameter(nullptr);
        m_ramp->release();
        m_rim->release();
        MaterialFixture::TearDown();
    }
    // Each call makes another shader carrying every accessory the preset test checks. That test
    // relies on this when it applies the presets a second time.
    vxgl::CShader* material() {
        return make({block("IndexedRamp", {{"Mode", 3}}), block("Illustration"), block("EmiMap"), block("IndexedRim"),
                     block("SSSTransmit", {{"SeparateSpec", 0}, {"Transmit", 1}, {"DepthInMRT", 0}, {"DepthMapType", 9}})});
    }

    vxgl::CIndexedRampParameter* m_ramp = nullptr;
    vxgl::CIndexedRimLightingParameter* m_rim = nullptr;
};

} // namespace

TEST_F(ShaderPresetsTest, PresetsReachTheShaderAndTheSharedObjects) {
    vxgl::CShader* shader = material();
    ASSERT_NE(shader, nullptr);
    ambrix::applyShaderParameterPresets(shader);
    struct Value {
        const char* name;
        std::vector<float> value;
    };
    // The number of floats read from each row is the length of the expected list, so a two-value
    // row such as rampCoordRange is compared in full.
    for (const Value& v : {Value{"maskFade", {0.0f}}, Value{"maskScale", {20.0f}}, Value{"rampCoeAdj", {1, 1}},
                           Value{"occThresForIRShadow", {0.6f}}, Value{"IRShadowFade", {0.5f}},
                           Value{"rampCoordRange", {0.016f, 0.996f}}, Value{"IRAFade", {0.0f}},
                           Value{"ilaScale", {1.0f, 0.2f}}, Value{"emGScl", {1.0f}}})
        EXPECT_EQ(floats(shader, v.name, uint32_t(v.value.size())), v.value) << v.name;

    // The hair blocks belong to the shared ramp object, not to the shader. They are copied into
    // arrays of exactly 7 and 10 floats, the sizes compared below.
    float block7[7];
    m_ramp->getHairRimBlock(block7);
    EXPECT_EQ(std::vector<float>(block7, block7 + 7), (std::vector<float>{0, 0, 15, 10, 0, 0, 0}));
    float highlight[10];
    m_ramp->getHairHighlightBlock(highlight);
    EXPECT_EQ(std::vector<float>(highlight, highlight + 10),
              (std::vector<float>{-1.0f, 0.4f, -8.0f, 0, 0, 0.1f, 0.1f, 0.3f, 0.3f, 0.3f}));
    EXPECT_EQ(std::vector<float>(m_ramp->fixedLightDirection(), m_ramp->fixedLightDirection() + 3),
              (std::vector<float>{0, -1, -1}));

    // Styles 0 and 15 are the two ends of the range the preset fills. Style 16 must still read 0,
    // its untouched value.
    for (int32_t i : {0, 15}) {
        EXPECT_EQ(std::vector<float>(m_rim->getRimColor(i), m_rim->getRimColor(i) + 4), (std::vector<float>{1, 1, 1, 2}));
        EXPECT_EQ(m_rim->getRimExtX(i), 2);
    }
    EXPECT_EQ(m_rim->getRimExtX(16), 0) << "only the first sixteen styles";

    auto* transmit = accessory<vxgl::CSSSTransmitAccessory>(shader, "SSSTransmit");
    EXPECT_EQ(transmit->getScaleBase(), 0.95f);
    // Comparing bit patterns makes a result that is off by a single rounding step fail, and the
    // hexadecimal output shows which bits differ.
    EXPECT_EQ(std::bit_cast<uint32_t>(transmit->getScaleDivisor()), 0x3C67F0BAu);
    EXPECT_EQ(std::bit_cast<uint32_t>(transmit->getThreshold()), 0x3D2FB031u);

    // A second row of the same type writes the same shared values again.
    m_rim->getParameterTable()->dirtyMask = 0;
    // The mask was cleared just above, so a bit set now could come only from this call. The shader
    // is new, but the rim object already holds the preset values, and writing equal values must
    // not mark it dirty.
    ambrix::applyShaderParameterPresets(material());
    EXPECT_EQ(m_rim->getParameterTable()->dirtyMask, 0u) << "nothing changed";
}

TEST_F(ShaderPresetsTest, AShaderWithoutTheAccessoriesIsUnchanged) {
    vxgl::CShader* shader = make({block("LightProbe")});
    ASSERT_NE(shader, nullptr);
    const vxgl::CShaderParamBlock* table = shader->getParameterTable();
    // The copy spans from the first row to one past the last, so a change to any byte of the rows
    // is caught, not just a change to a known parameter.
    const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(table->rows()),
                                      reinterpret_cast<const uint8_t*>(table->rows() + table->rowCount));
    ambrix::applyShaderParameterPresets(shader);
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(table->rows()),
                                   reinterpret_cast<const uint8_t*>(table->rows() + table->rowCount)),
              before);
    // These are the starting values of the fixture's objects. The presets must leave them alone
    // even though both objects are installed, because the shader lacks the accessories.
    EXPECT_EQ(m_rim->getRimExtX(0), 0);
    EXPECT_EQ(m_ramp->fixedLightDirection()[2], 1.0f);

    // Without a ramp object the shader's twelve values are still written.
    vxgl::setIndexedRampParameter(nullptr);
    // The fixture still owns the ramp object that was just uninstalled, and TearDown releases it
    // as usual.
    vxgl::CShader* ramp = make({block("IndexedRamp", {{"Mode", 0}})});
    ambrix::applyIndexedRampPreset(ramp);
    EXPECT_EQ(floats(ramp, "IRShadowFade", 1)[0], 0.5f);
}

// Each record gets values derived from its index: record 9 holds colour 9, Y 109 and X -9. A copy
// that shifts records or swaps fields therefore fails.
TEST_F(ShaderPresetsTest, RimTableCopiesSixteenRecords) {
    std::vector<ambrix::S_RIM_TABLE_RECORD> table(ambrix::kRimTableRecords);
    for (int32_t i = 0; i < ambrix::kRimTableRecords; ++i) {
        ambrix::S_RIM_TABLE_RECORD& r = table[size_t(i)];
        r = {};
        r.rimColor[0] = float(i);
        r.rimExtY = i + 100;
        r.rimExtX = -i;
        r.rimExtZ = 7;
        r.emissivePair[7] = 0.5f;
        r.reflectionScalePair[0] = 3.0f;
    }
    // Two calls that must do nothing: first no table with the object installed, then a table with
    // no object installed. Z would read 7 if either had written.
    ambrix::applyIndexedRimTable(nullptr);
    vxgl::setIndexedRimLightingParameter(nullptr);
    ambrix::applyIndexedRimTable(table.data());
    EXPECT_EQ(m_rim->getRimExtZ(3), -1) << "no table or no installed object: nothing";

    vxgl::setIndexedRimLightingParameter(m_rim);
    ambrix::applyIndexedRimTable(table.data());
    for (int32_t i : {0, 9, 15}) {
        EXPECT_EQ(m_rim->getRimColor(i)[0], float(i));
        EXPECT_EQ(m_rim->getRimExtY(i), i + 100);
        EXPECT_EQ(m_rim->getRimExtX(i), -i);
        EXPECT_EQ(m_rim->getRimExtZ(i), 7);
        // One array serves both reads. The checks take the last float of the emissive pair and the
        // first of the reflection pair, the only elements the records set to nonzero values.
        float pair[8];
        m_rim->getEmissivePair(i, pair);
        EXPECT_EQ(pair[7], 0.5f);
        m_rim->getReflectionScalePair(i, pair);
        EXPECT_EQ(pair[0], 3.0f);
    }
    // Index 16 keeps the same -1 that index 3 showed before the copy, so the copy stops after
    // sixteen records.
    EXPECT_EQ(m_rim->getRimExtZ(16), -1);
}
