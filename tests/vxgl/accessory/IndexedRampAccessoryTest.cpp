// The indexed ramp accessory inside decorated material shaders: its variants and required mode,
// the rows' start values, the rim light by mode and override, the mask scroll over long runs, the
// ramp texture height and the hair-highlight frame.
#include "AccessoryTestSupport.h"

#include "vxgl/accessory/IndexedRampAccessory.h"
#include "vxgl/dx11/TextureData.h"

namespace {

using accessorytest::block;
using Ramp = vxgl::CIndexedRampAccessory;

// Builds shaders with an IndexedRamp block around one shared parameter object, which the fixture
// creates and places in a global slot. A test changes that object or the global mode override,
// applies the shader and reads the packed values from the accessory or the rows. The parameter
// object is reference counted and each accessory holds a reference to it. Some values are fixed at
// attach and others are refreshed by apply, so whether a setting comes before the build or only
// before apply matters.
class IndexedRampTest : public accessorytest::MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        m_parameter = vxgl::CIndexedRampParameter::create(&m_allocator);
        ASSERT_NE(m_parameter, nullptr);
        vxgl::setIndexedRampParameter(m_parameter);
    }
    void TearDown() override {
        // Clears the slot and the override before the fixture drops its own reference, so that no
        // global setting reaches the next test. An override of -1 means none.
        vxgl::setIndexedRampParameter(nullptr);
        vxgl::setIndexedRampModeOverride(-1);
        m_parameter->release();
        MaterialFixture::TearDown();
    }
    vxgl::CShader* ramp(const accessorytest::Options& options) { return make({block("IndexedRamp", options)}); }

    vxgl::CIndexedRampParameter* m_parameter = nullptr;
};

} // namespace

TEST_F(IndexedRampTest, HairHighlightPicksTheVariantAndModeIsRequired) {
    vxgl::CShaderAccessoryCreator* creator = vxgl::CShaderAccessoryCreator::getHead();
    // Creators form a linked list, which is searched by name. The result is checked before use
    // because the walk ends in null when the name is not registered.
    while (creator != nullptr && std::strcmp(creator->getName(), "IndexedRamp") != 0)
        creator = creator->getNext();
    ASSERT_NE(creator, nullptr);

    vxgl::CShader* plain = ramp({{"Mode", 3}});
    vxgl::CShader* hair = ramp({{"Mode", 3}, {"HairHighlight", 1}});
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(hair, nullptr);
    const vxgl::S_SHADER_ACCESSORY_RECORD* plainRecord = plain->findAccessory("IndexedRamp")->getRecord();
    const vxgl::S_SHADER_ACCESSORY_RECORD* hairRecord = hair->findAccessory("IndexedRamp")->getRecord();
    // The same creator serves both variants, so it must answer from the record's options. The hair
    // variant adds five rows, and its size has to match the larger class that is constructed.
    EXPECT_EQ(creator->getParameterCount(plainRecord), 19u);
    EXPECT_EQ(creator->getParameterCount(hairRecord), 24u);
    EXPECT_EQ(creator->getAccessorySize(plainRecord), sizeof(vxgl::CIndexedRampAccessory));
    EXPECT_EQ(creator->getAccessorySize(hairRecord), sizeof(vxgl::CIndexedRampHairHighlightAccessory));
    EXPECT_FALSE(accessory<Ramp>(plain, "IndexedRamp")->isHairHighlightVariant());
    EXPECT_TRUE(accessory<Ramp>(hair, "IndexedRamp")->isHairHighlightVariant());
    EXPECT_LT(rowOf(plain, "rampHHIndex"), 0);
    EXPECT_GE(rowOf(hair, "rampHHDirAdj"), 0);

    // One reference each from the creation, the global slot, the plain accessory and the hair
    // accessory. The count is taken again after the refused build to show that it did not leak
    // one.
    EXPECT_EQ(m_parameter->getRefCount(), 4) << "creation, slot and each accessory";
    EXPECT_EQ(ramp({{"HairHighlight", 1}}), nullptr) << "no Mode: the shader is not made";
    EXPECT_EQ(m_parameter->getRefCount(), 4) << "a refused accessory keeps no reference";
}

TEST_F(IndexedRampTest, RowsTakeTheirStartValuesAtAttach) {
    vxgl::CShader* shader = ramp({{"Mode", 2}, {"HairHighlight", 1}});
    ASSERT_NE(shader, nullptr);
    struct Start {
        const char* name;
        std::vector<float> value;
    };
    // The pairs are linked: spScale holds 10 and its reciprocal, and maskRotCS the cosine and sine
    // of 45 degrees.
    for (const Start& s : {Start{"spScale", {10.0f, 0.1f}}, Start{"maskRotCS", {0.70710677f, 0.70710677f}},
                           Start{"maskScale", {20.0f}}, Start{"IRDFade", {1.0f}}, Start{"IRLocalLightParam", {0.0f, 1.0f}},
                           Start{"rampCoordRange", {0.0f, 1.0f}}, Start{"rampCoordScaler", {1.0f, 0.0f}},
                           Start{"rampRimColorAdj", {1.0f, 1.0f, 1.0f}}, Start{"rampHHScalerAdj", {1.0f, 1.0f, 1.0f}},
                           Start{"rampHHDirAdj", {0.0f, 0.0f, 0.0f, 1.0f}}})
        EXPECT_EQ(floats(shader, s.name, uint32_t(s.value.size())), s.value) << s.name;
    EXPECT_EQ(integer(shader, "rampTexHeight"), 1);
    // The shader was built with Mode 2, yet the row stays 0. The option steers the accessory
    // itself, and the row is written only when the global override is set.
    EXPECT_EQ(integer(shader, "indexedRampMode"), 0) << "not written without an override";
    const float* hh = accessory<Ramp>(shader, "IndexedRamp")->getHairHighlightPacked();
    // The fifteen floats are a 3 x 3 identity frame, three ones for the colour and three zeros.
    EXPECT_EQ(std::vector<float>(hh, hh + 15),
              (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0}));
    const vxgl::S_PARAM_ROW& packed = shader->getParameterTable()->row(uint32_t(rowOf(shader, "rampRimPackedParams")));
    EXPECT_TRUE(packed.hasStorage());
    // The row refers to the accessory's own array, so a change to the packed values needs no copy,
    // only a mark on the row.
    EXPECT_EQ(packed.storage(), accessory<Ramp>(shader, "IndexedRamp")->getRimPacked());

    // The override is set before this shader is built because the row takes it at attach, without
    // an apply. It wins over the Mode 2 option.
    vxgl::setIndexedRampModeOverride(4);
    vxgl::CShader* overridden = ramp({{"Mode", 2}});
    ASSERT_NE(overridden, nullptr);
    EXPECT_EQ(integer(overridden, "indexedRampMode"), 4);
}

TEST_F(IndexedRampTest, RimLightFollowsModeOverrideAndEffect) {
    float* light = m_parameter->fixedLightDirection();
    // The direction is not of unit length. The expected result is normalised: -1 / sqrt(2) is
    // about -0.7071.
    light[0] = 0.0f;
    light[1] = -1.0f;
    light[2] = -1.0f;
    const float rim[7] = {0.0f, 0.0f, 15.0f, 10.0f, 0.5f, 0.25f, 1.0f};
    m_parameter->setRimBlock(rim);
    // The camera looks from +z: the source vector (0, 0, 1).
    struct Case {
        int32_t mode, rimEffect, modeOverride;
        std::vector<float> first;
    };
    const std::vector<float> none = {0, 0, 0, 0};
    const std::vector<float> fixed = {0.0f, -0.70710677f, -0.70710677f, 10.0f};
    const std::vector<float> view = {0.0f, 0.0f, 1.0f, 10.0f};
    // Mode 3 takes the light from the view and modes 4 and 5 take the fixed direction, while mode
    // 2 has no rim light. Effect 0 turns it off, and an override replaces the mode even when the
    // option is -1.
    for (const Case& c : {Case{2, -1, -1, none}, Case{3, 0, -1, none}, Case{-1, -1, -1, none}, Case{3, -1, -1, view},
                          Case{4, -1, -1, fixed}, Case{5, 1, -1, fixed}, Case{-1, -1, 4, fixed}, Case{-1, -1, 3, view}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " effect " + std::to_string(c.rimEffect) + " override " +
                     std::to_string(c.modeOverride));
        vxgl::setIndexedRampModeOverride(c.modeOverride);
        vxgl::CShader* shader = ramp({{"Mode", c.mode}, {"RimLightEffect", c.rimEffect}});
        ASSERT_NE(shader, nullptr);
        clean(shader);
        shader->apply();
        const float* packed = accessory<Ramp>(shader, "IndexedRamp")->getRimPacked();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(packed[i], c.first[i], 1e-6f) << i;
        if (c.first != none) {
            // The rim block is rearranged: its floats 4 to 6 become the colour, float 2, the 15,
            // goes to the last place, and float 3, the 10, sits behind the direction.
            EXPECT_EQ(std::vector<float>(packed + 4, packed + 8), (std::vector<float>{0.5f, 0.25f, 1.0f, 15.0f}))
                << "colour times the adjustment, packedW1";
            EXPECT_TRUE(dirty(shader, "rampRimPackedParams"));
        }
    }
}

TEST_F(IndexedRampTest, MaskScrollIsExactOverLongRuns) {
    // The time is 2 x 3600 + 1 = 7201 seconds, and half of that is 3600.5, so the fraction is 0.5.
    // The wrap count and the remainder are passed separately to keep precision.
    EXPECT_FLOAT_EQ(vxgl::timerFraction(0.5f, 1.0f, 2, 3600.0f), 0.5f) << "7,201 s";
    EXPECT_FLOAT_EQ(vxgl::timerFraction(0.0f, 1234.5f, 7, 3600.0f), 0.0f);
    // 0.3 x 3,600,100 is 1,080,030. At that size neighbouring floats are 0.125 apart, so a plain
    // float product could not meet this tolerance.
    EXPECT_NEAR(vxgl::timerFraction(0.3f, 100.0f, 1000, 3600.0f), 0.0f, 1e-5f) << "0.3 x 3,600,100 s is whole";

    m_parameter->maskScrollSpeed()[0] = 0.5f;
    m_parameter->maskScrollSpeed()[1] = 0.25f;
    vxgl::CShader* still = ramp({{"Mode", 0}});
    vxgl::CShader* scrolling = ramp({{"Mode", 0}, {"AdditionalMaskUVAnimation", 1}});
    ASSERT_NE(scrolling, nullptr);
    // Two steps of a full 3600 seconds each make the timer wrap, which the count below confirms.
    // The extra second then leaves a nonzero remainder.
    for (int i = 0; i < 2; ++i)
        m_manager->advanceTime(3600.0f);
    m_manager->advanceTime(1.0f);
    ASSERT_EQ(m_manager->getTimerWraps(), 2u);
    still->apply();
    scrolling->apply();
    // Both shaders share the same scroll speeds, but the one without the animation option must not
    // move. The other gets the fractions of 0.5 x 7201 and 0.25 x 7201.
    EXPECT_EQ(floats(still, "maskUVOst", 2), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(floats(scrolling, "maskUVOst", 2), (std::vector<float>{0.5f, 0.25f}));
}

// The description puts texture register 16 at entry 1. The height is read at apply, so a texture
// set after the first apply is picked up by the second.
TEST_F(IndexedRampTest, RampTextureHeightComesFromTheBoundRamp) {
    vxgl::CShader* shader = make(accessorytest::materialDesc({block("IndexedRamp", {{"Mode", 0}})}, {}, {{16, 1}}));
    ASSERT_NE(shader, nullptr);
    shader->apply();
    EXPECT_EQ(integer(shader, "rampTexHeight"), 1) << "no ramp texture";
    vxgl::S_TEXTURE_DATA texture{};
    texture.height = 256;
    shader->setTexture(16, &texture, nullptr);
    shader->apply();
    EXPECT_EQ(integer(shader, "rampTexHeight"), 256);
    EXPECT_EQ(shader->getPixelTexture(uint32_t(shader->getRegisterEntry(16))), &texture)
        << "the ramp's entry holds its binding";
}

// A turn of 90 degrees about y takes the first axis to (0, 0, -1) and the third to (1, 0, 0), and
// leaves the second in place.
TEST_F(IndexedRampTest, HairHighlightFrameTurnsAboutY) {
    vxgl::CShader* shader = ramp({{"Mode", 3}, {"HairHighlight", 1}});
    ASSERT_NE(shader, nullptr);
    const float up[3] = {0.0f, 1.0f, 0.0f};
    shader->setParameterByName("rampHHLtDir", vxgl::PARAM_TYPE_FLOAT3, 1, up);
    // Float 4 is the angle in degrees, floats 7 to 9 are the colour, and the first two come out at
    // the end of the packed array. The name hides the block helper from here on, so the shader has
    // to be built earlier.
    const float block[10] = {-1.0f, 0.4f, 0, 0, 90.0f, 0, 0, 0.3f, 0.3f, 0.3f};
    m_parameter->setHairHighlightBlock(block);
    clean(shader);
    shader->apply();
    const float* hh = accessory<Ramp>(shader, "IndexedRamp")->getHairHighlightPacked();
    const float expected[15] = {0, 0, -1, 0, 1, 0, 1, 0, 0, 0.3f, 0.3f, 0.3f, -1.0f, 0.4f, 0};
    // The cosine of 90 degrees is not exactly zero in floating point, so the frame is compared
    // with a small tolerance.
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR(hh[i], expected[i], 1e-6f) << i;
    EXPECT_TRUE(dirty(shader, "rampHHPkPrms"));
}
