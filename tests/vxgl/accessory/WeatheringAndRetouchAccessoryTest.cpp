// The weathering accessory (row counts of its options, wet colour, blend, packed fades, dirt
// texture channels, view-angle fade) and the albedo retouch accessory (packed parameters, light
// directions, follow flags).
#include "AccessoryTestSupport.h"

#include "vxgl/accessory/AlbedoRetouchAccessory.h"
#include "vxgl/accessory/WeatheringAccessory.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/math/LightDirection.h"

#include <cmath>

namespace {

using accessorytest::block;
using Floats = std::vector<float>;
using Weathering = vxgl::CWeatheringAccessory;
using Retouch = vxgl::CAlbedoRetouchAccessory;

// Keeps one parameter in the accessory's static slot for the length of a test. Tests change it
// through m_parameter and then call apply() on a shader to see which packed values reach its rows.
class WeatheringTest : public accessorytest::MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        m_parameter = vxgl::CWeatheringParameter::create(&m_allocator);
        ASSERT_NE(m_parameter, nullptr);
        Weathering::setGlobalParameter(m_parameter);
        // Gives back the reference from create(). The tests go on using m_parameter, so from here
        // the pointer is borrowed from the global slot and must not be released a second time.
        m_parameter->release();
    }
    void TearDown() override {
        // The slot is static and outlives this fixture, so it is emptied before the base class
        // tears down the allocator that the parameter came from.
        Weathering::setGlobalParameter(nullptr);
        MaterialFixture::TearDown();
    }
    vxgl::CWeatheringParameter* m_parameter = nullptr;
};

class RetouchTest : public accessorytest::MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        m_parameter = vxgl::CAlbedoRetouchParameter::create(&m_allocator);
        ASSERT_NE(m_parameter, nullptr);
        Retouch::setGlobalParameter(m_parameter);
        m_parameter->release();
    }
    void TearDown() override {
        Retouch::setGlobalParameter(nullptr);
        MaterialFixture::TearDown();
    }
    // Copies element i of a named row, taking the row as tightly packed floats with width floats
    // per element. The width is therefore also the stride: 4 for alrPrms and 3 for alrLtDir, and a
    // wrong one reads across elements. Nothing checks the name or the range; an absent row gives
    // -1, which the cast turns into a huge index.
    Floats element(vxgl::CShader* shader, const char* name, uint32_t i, uint32_t width) {
        const auto* values =
            reinterpret_cast<const float*>(shader->getParameterTable()->row(uint32_t(rowOf(shader, name))).elements());
        return Floats(values + width * i, values + width * i + width);
    }
    vxgl::CAlbedoRetouchParameter* m_parameter = nullptr;
};

// The attribute list of a dirt texture: one record {id 8, two words, last} of flag and mask.
struct DirtAttributes {
    uint8_t bytes[12] = {8, 0, 2, 1};
    // The two words are copied bytewise because a uint8_t array has no alignment guarantee for
    // uint32_t. They land at bytes 4 and 8, behind the four header bytes.
    DirtAttributes(uint32_t flag, uint32_t mask) {
        std::memcpy(bytes + 4, &flag, 4);
        std::memcpy(bytes + 8, &mask, 4);
    }
};

} // namespace

// Checks the row layout from both ends: the last row an option set declares must sit at the first
// row plus rowCountOf() minus one, and a row belonging to another option must not exist.
TEST_F(WeatheringTest, RowsFollowTheOptions) {
    struct Case {
        accessorytest::Options options;
        const char* last;
        const char* missing;
    };
    const std::vector<Case> cases = {
        {{}, "wtDtPrms", "wtBldPrms"},
        {{{"IsPB", 0}, {"AutoDirtControl", 1}, {"HSVAdjustment", 0}}, "wtAtCnPrms", nullptr},
        {{{"IsPB", 0}, {"HSVAdjustment", 1}}, "wtHSVAdj", "wtTBPrms"},
        {{{"BlendMode", 1}}, "wtBldPkPrms", "fBW"},
        {{{"BlendWeight", 1}}, "fBW", "wtHSVAdj"},
        {{{"HSVAdjustment", 1}}, "wtHSVAdj", "wtTBPrms"},
        {{{"AutoDirtControl", 1}}, "wtAtCnPrms", nullptr},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        vxgl::CShader* shader = make({block("Weathering", cases[i].options)});
        ASSERT_NE(shader, nullptr) << i;
        const auto* weathering = accessory<Weathering>(shader, "Weathering");
        const uint32_t rows = Weathering::rowCountOf(weathering->getOptions());
        // A missing row fails here too: rowOf() gives -1, which becomes 0xFFFFFFFF as uint32_t and
        // cannot match.
        EXPECT_EQ(uint32_t(rowOf(shader, cases[i].last)), weathering->getFirstRow() + rows - 1) << "case " << i;
        if (cases[i].missing != nullptr) {
            EXPECT_EQ(rowOf(shader, cases[i].missing), -1) << "case " << i;
        }
    }
    // AutoDirtControl brings in the wtHSVAdj row even with HSVAdjustment at 0, but its values stay
    // zero. With the adjustment on, the row gets its start values 0, 0, 1, 0.
    vxgl::CShader* plain = make({block("Weathering", {{"IsPB", 0}, {"AutoDirtControl", 1}, {"HSVAdjustment", 0}})});
    EXPECT_EQ(floats(plain, "wtHSVAdj"), (Floats{0, 0, 0, 0})) << "declared but left untouched";
    vxgl::CShader* hsv = make({block("Weathering", {{"HSVAdjustment", 1}})});
    EXPECT_EQ(floats(hsv, "wtHSVAdj"), (Floats{0, 0, 1, 0}));
}

TEST_F(WeatheringTest, WetColourFollowsTheOverride) {
    m_parameter->setWetColour(0.5f, 1.0f, 2.0f);
    vxgl::CShader* shader = make({block("Weathering")});
    ASSERT_NE(shader, nullptr);
    const int32_t wet = rowOf(shader, "wtWet");
    struct Case {
        float material, global;
        int32_t overrideMode;
        Floats packed;
    };
    // The packed colour is the wet colour times an amount, each channel capped at 1. Mode 0 takes
    // the larger of material and global: 0.2 and 0.5 give 0.5, so (0.5, 1, 2) becomes (0.25, 0.5,
    // 1). Mode 1 takes the global amount even when it is 0, hence the black first case. In the
    // last case 3 is cut to 1 before the product; otherwise the first channel would reach 1 and
    // not 0.5.
    for (const Case& c : {Case{1.0f, 0.0f, 1, {0, 0, 0}}, Case{1.0f, 0.0f, 0, {0.5f, 1, 1}},
                          Case{0.2f, 0.5f, 0, {0.25f, 0.5f, 1}}, Case{0.2f, 0.5f, 1, {0.25f, 0.5f, 1}},
                          Case{0.0f, 3.0f, 2, {0.5f, 1, 1}}}) {
        SCOPED_TRACE(std::to_string(c.material) + " " + std::to_string(c.global) + " " + std::to_string(c.overrideMode));
        shader->getParameterTable()->setFloat(uint32_t(wet), c.material);
        vxgl::setWeatheringWetAmount(m_parameter, c.global, c.overrideMode);
        shader->apply();
        EXPECT_EQ(floats(shader, "wtPkPrms", 3), c.packed);
    }
    // The previous apply() already packed these inputs, so a repeat with the flags cleared must
    // leave every row unmarked.
    clean(shader);
    shader->apply();
    EXPECT_EQ(shader->getParameterTable()->dirtyMask, 0u) << "dirt mode 0: only the unchanged wet row is written";
}

TEST_F(WeatheringTest, BlendTakesTheGlobalModeAndTheLargerAmount) {
    vxgl::CShader* shader = make({block("Weathering", {{"BlendMode", 1}})});
    ASSERT_NE(shader, nullptr);
    // The mode is a float in the material row and is cut down to a whole number, 3.7 to 3. With
    // the global blend untouched, the material's own pair comes through.
    const float material[4] = {3.7f, 0.25f, 0, 0};
    shader->getParameterTable()->setVector4(uint32_t(rowOf(shader, "wtBldPrms")), material);
    shader->apply();
    EXPECT_EQ(floats(shader, "wtBldPkPrms", 2), (Floats{3.0f, 0.25f}));
    // The global mode 5 replaces the material's 3. The amount is the larger of 0.25 and 2, then
    // capped at 1.
    m_parameter->setBlend(5, 2.0f);
    shader->apply();
    EXPECT_EQ(floats(shader, "wtBldPkPrms", 2), (Floats{5.0f, 1.0f}));
}

// Each of the four layers is scaled by the larger of its material mask and its global fade: (1, 0,
// 0.5, 0) against (0, 0.5, 0, 0) gives 1, 0.5, 0.5 and 0. The material scale, the channel list and
// the fades all go through one apply() per variant.
TEST_F(WeatheringTest, DirtFadesPackPerVariantAndTheTextureGivesItsChannels) {
    const float globalFade[4] = {0.0f, 0.5f, 0.0f, 0.0f};
    m_parameter->setDirtFade(globalFade);
    const float scale[4] = {2, 3, 4, 5};
    vxgl::setWeatheringDirtTextureScale(m_parameter, scale);
    for (bool pb : {true, false}) {
        SCOPED_TRACE(pb ? "physically based" : "plain");
        vxgl::CShader* shader = make(accessorytest::materialDesc(
            {block("Weathering", {{"IsPB", pb ? 1 : 0}, {"DirtMode", 1}})}, {}, {{50, 4}}));
        ASSERT_NE(shader, nullptr);
        auto* weathering = accessory<Weathering>(shader, "Weathering");
        float* fades = weathering->getDirtFadeStorage();
        // Gives every layer of eight the same ramp 0, 0.25 up to 1.75, so that a packed value
        // tells which source slot it came from and the top slots exceed 1.
        for (int i = 0; i < 32; ++i)
            fades[i] = float(i % 8) * 0.25f;
        const float mask[4] = {1.0f, 0.0f, 0.5f, 0.0f};
        shader->getParameterTable()->setVector4(uint32_t(rowOf(shader, "wtDtMkFade")), mask);
        clean(shader);
        shader->apply();
        const float* packed = weathering->getPackedFades();
        const uint32_t per = pb ? 8 : 5;
        // The physically based layout keeps eight values per layer but writes 0 in the last, where
        // the source holds 1.75. The plain layout keeps five, from source slots 0, 2, 4, 5 and 6,
        // so 0.25 and 0.75 drop out. Four layers make the 32 or 20 pending values checked below.
        const Floats layer0 = pb ? Floats{0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 0} : Floats{0, 0.5f, 1, 1, 1};
        EXPECT_EQ(Floats(packed, packed + per), layer0) << "layer 0 at full fade, values clamped";
        EXPECT_EQ(packed[per + 2], pb ? 0.25f : 0.5f) << "layer 1 at the global fade 0.5";
        EXPECT_EQ(packed[3 * per + 2], 0.0f) << "layer 3 faded out";
        EXPECT_TRUE(dirty(shader, "wtDtPkFdPrms"));
        EXPECT_EQ(shader->getParameterTable()->row(uint32_t(rowOf(shader, "wtDtPkFdPrms"))).pendingCount, pb ? 32 : 20);
        EXPECT_EQ(shader->getPixelTexture(uint32_t(shader->getRegisterEntry(50))), nullptr) << "no dirt texture";
        // Four scales come first, then the channel count, then one entry for each of six channels.
        // Without a texture the count is 5 and the sixth entry is -1, meaning no channel.
        const float* values = weathering->getDirtTextureParameters();
        EXPECT_EQ(Floats(values, values + 11), (Floats{2, 3, 4, 5, 5, 0, 1, 2, 3, 4, -1}));
    }

    vxgl::CShader* shader = make(accessorytest::materialDesc({block("Weathering", {{"DirtMode", 1}})}, {}, {{50, 4}}));
    auto* weathering = accessory<Weathering>(shader, "Weathering");
    struct Case {
        uint32_t flag, mask;
        Floats values;
    };
    // With flag 1 or 3 the mask decides: each set bit gets the next free index and each clear bit
    // -1. 0b101101 has bits 0, 2, 3 and 5 set, so the count is 4 and the entries are 0, -1, 1, 2,
    // -1, 3. With flag 0 the same mask is ignored and the five-channel default returns.
    for (const Case& c : {Case{1, 0b101101, {4, 0, -1, 1, 2, -1, 3}}, Case{0, 0b101101, {5, 0, 1, 2, 3, 4, -1}},
                          Case{3, 0b000011, {2, 0, 1, -1, -1, -1, -1}}}) {
        DirtAttributes attributes(c.flag, c.mask);
        vxgl::S_TEXTURE_DATA dirt{};
        dirt.attributes = attributes.bytes;
        // The texture and its attribute bytes are locals of this loop body, so the apply() that
        // reads them has to run in the same pass.
        weathering->setTexture(50, &dirt, nullptr, shader);
        shader->apply();
        EXPECT_EQ(shader->getPixelTexture(uint32_t(shader->getRegisterEntry(50))), &dirt);
        const float* values = weathering->getDirtTextureParameters();
        EXPECT_EQ(Floats(values + 4, values + 11), c.values) << "flag " << c.flag;
    }

    // Mode 2 packs the fades but neither binds the texture given to setTexture() nor touches the
    // texture row.
    vxgl::CShader* fadesOnly = make(accessorytest::materialDesc({block("Weathering", {{"DirtMode", 2}})}, {}, {{50, 4}}));
    auto* other = accessory<Weathering>(fadesOnly, "Weathering");
    vxgl::S_TEXTURE_DATA unused{};
    other->setTexture(50, &unused, nullptr, fadesOnly);
    clean(fadesOnly);
    fadesOnly->apply();
    EXPECT_TRUE(dirty(fadesOnly, "wtDtPkFdPrms"));
    EXPECT_FALSE(dirty(fadesOnly, "wtDtPkTxPrms")) << "dirt mode 2 keeps the texture values";
    EXPECT_NE(fadesOnly->getPixelTexture(uint32_t(fadesOnly->getRegisterEntry(50))), &unused);
}

TEST_F(WeatheringTest, WithoutAParameterNothingIsPacked) {
    // The slot is emptied before the shader is made. The wet amount of 1 set below would change
    // the packed colour if a parameter were present, so a clear dirtyMask shows that apply() stops
    // early. m_parameter is left alone from here on, since the slot was what kept it alive.
    Weathering::setGlobalParameter(nullptr);
    vxgl::CShader* shader = make({block("Weathering", {{"DirtMode", 2}})});
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(accessory<Weathering>(shader, "Weathering")->getParameter(), nullptr);
    shader->getParameterTable()->setFloat(uint32_t(rowOf(shader, "wtWet")), 1.0f);
    clean(shader);
    shader->apply();
    EXPECT_EQ(shader->getParameterTable()->dirtyMask, 0u);
}

TEST(WeatheringViewFadeTest, SidesAndAngleFade) {
    // Reference along -z (yaw 0); control: angle fade from 30 degrees (1) to 90 degrees (0), the
    // border at 20 degrees over 10 degrees, no floor.
    const float reference[3] = {0.0f, 0.0f, -1.0f};
    const float control[8] = {30, 1, 90, 0, 20, 10, 0, 0};
    const float mask[4] = {0.3f, 0.4f, 0.5f, 0.6f};
    const float target[3] = {0, 0, 0};
    const float rad = 3.1415927f / 180.0f;
    struct Case {
        float angleDegrees, viewDegrees;
        Floats expected;
    };
    // The first two results are the two sides, chosen by the sign of the angle; they replace the
    // mask's 0.3 and 0.4, while 0.5 and 0.6 pass through. The angle sets the border: 25 degrees is
    // halfway from 20 to 30 and gives 0.5. The gap between angle and view sets the fade: 60 seen
    // from 0 is halfway from 30 to 90, again 0.5, while 60 seen from 60 has no gap and stays 1.
    for (const Case& c : {Case{60, 60, {0, 1, 0.5f, 0.6f}}, Case{60, 0, {0, 0.5f, 0.5f, 0.6f}},
                          Case{-60, -60, {1, 0, 0.5f, 0.6f}}, Case{25, 25, {0, 0.5f, 0.5f, 0.6f}}}) {
        const float eye[3] = {std::sin(c.viewDegrees * rad), 0.0f, std::cos(c.viewDegrees * rad)};
        float out[4];
        Weathering::computeViewDirtFade(c.angleDegrees * rad, control, eye, target, reference, mask, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.expected[size_t(i)], 1e-4f) << c.angleDegrees << " seen from " << c.viewDegrees;
    }
}

TEST_F(RetouchTest, ParametersInTheProgramsOrderAndWrittenOnlyOnChange) {
    vxgl::CShader* shader = make({block("AlbedoRetouch")});
    ASSERT_NE(shader, nullptr);
    clean(shader);
    shader->apply();
    const Floats e0 = element(shader, "alrPrms", 0, 4);
    EXPECT_NEAR(e0[0], 5.33333f, 1e-5f);
    EXPECT_NEAR(e0[1], 5.33333f, 1e-5f);
    EXPECT_EQ(Floats(e0.begin() + 2, e0.end()), (Floats{25.6f, 25.6f}));
    const Floats e1 = element(shader, "alrPrms", 1, 4);
    EXPECT_EQ(e1[0], -0.5f);
    EXPECT_NEAR(e1[1], 0.833333f, 1e-5f);
    EXPECT_EQ(Floats(e1.begin() + 2, e1.end()), (Floats{-12.0f, -7.2f}));
    EXPECT_EQ(element(shader, "alrPrms", 2, 4), (Floats{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(element(shader, "alrPrms", 4, 4), (Floats{1, 1, 1, 10}));
    EXPECT_TRUE(dirty(shader, "alrPrms"));

    // The parameter block is written again only when it differs from what was last sent, whereas
    // the directions go out on each apply() because they also depend on the camera.
    clean(shader);
    shader->apply();
    EXPECT_FALSE(dirty(shader, "alrPrms")) << "unchanged parameter";
    EXPECT_TRUE(dirty(shader, "alrLtDir")) << "directions written every apply";
    m_parameter->block().specularPower = 4.0f;
    // Empties the range left by the first write, so that the sum checked below comes from the one
    // changed value. An end of 5 means the range reaches just past element 4, whatever its start.
    shader->getParameterTable()->row(uint32_t(rowOf(shader, "alrPrms"))).pendingCount = 0;
    shader->apply();
    const auto& row = shader->getParameterTable()->row(uint32_t(rowOf(shader, "alrPrms")));
    EXPECT_EQ(row.pendingStart + row.pendingCount, 5) << "the changed element 4 is in the range";
    EXPECT_EQ(element(shader, "alrPrms", 4, 4)[3], 4.0f);
}

TEST_F(RetouchTest, TheMainLightIsStoredNormalisedWithItsAngles) {
    struct Case {
        Vector4 direction;
        float azimuth, elevation;
    };
    // The angles describe the reversed direction, that is, where the light comes from: light
    // travelling along +x stands at azimuth -90, and light travelling straight down at elevation
    // 90. A vertical light has no azimuth of its own and gets 180. The lengths 2, 3, 1 and 5 make
    // the normalising visible.
    const Case cases[] = {{Vector4(0, 0, 2, 0), 180.0f, 0.0f},
                          {Vector4(3, 0, 0, 0), -90.0f, 0.0f},
                          {Vector4(-1, 0, 0, 0), 90.0f, 0.0f},
                          {Vector4(0, -5, 0, 0), 180.0f, 90.0f}};
    for (const Case& c : cases) {
        m_parameter->setMainLightDirection(c.direction);
        const vxgl::S_ALBEDO_LIGHT& main = m_parameter->getMainLight();
        EXPECT_NEAR(main.azimuth, c.azimuth, 1e-4f) << c.direction[0] << "," << c.direction[1];
        EXPECT_NEAR(main.elevation, c.elevation, 1e-4f);
        const float length = std::sqrt(main.direction[0] * main.direction[0] + main.direction[1] * main.direction[1] +
                                       main.direction[2] * main.direction[2]);
        EXPECT_NEAR(length, 1.0f, 1e-6f);
    }
}

TEST_F(RetouchTest, LightDirectionsFollowTheCameraTheMainLightAndTheOverpaintType) {
    vxgl::CShader* plain = make({block("AlbedoRetouch")});
    vxgl::CShader* overpaint = make({block("AlbedoRetouch", {{"OverpaintType", 1}})});
    ASSERT_NE(overpaint, nullptr);
    m_parameter->setLightAngles(vxgl::CAlbedoRetouchParameter::LIGHT_SPECULAR, 90.0f, 0.0f);
    // The view turns x into z: the inverse takes the view's z back to world x.
    Matrix4 view = Matrix4::identity();
    view.at(0, 0) = 0.0f;
    view.at(0, 2) = 1.0f;
    view.at(2, 0) = -1.0f;
    view.at(2, 2) = 0.0f;
    m_camera.view = view;
    plain->apply();
    overpaint->apply();
    EXPECT_EQ(element(plain, "alrLtDir", 2, 3), (Floats{0, 0, 1})) << "overpaint 0 leaves the specular light";
    Vector4 d;
    vxgl::lightDirectionFromAngles(d, 90.0f, 0.0f);
    const Floats specular = element(overpaint, "alrLtDir", 2, 3);
    // d in view space, times the inverse view (view z to world x, view x to world -z), negated.
    EXPECT_NEAR(specular[0], -d[2], 1e-5f);
    EXPECT_NEAR(specular[2], d[0], 1e-5f);

    // Following a main light along +z (azimuth 180) turns the toon light by 180 degrees of azimuth.
    const vxgl::S_ALBEDO_LIGHT& main = m_parameter->getMainLight();
    EXPECT_FLOAT_EQ(main.azimuth, 180.0f);
    // The toon light is element 0 of alrLtDir. Its own angles of -63.4 and 24.1 are kept, and only
    // the main light's azimuth is added, which is why the expected azimuth is 180 - 63.4 = 116.6.
    // The view is still turned here, so a camera turn would show up in the result.
    m_parameter->setFollowsMainLight(vxgl::CAlbedoRetouchParameter::LIGHT_TOON, 1);
    plain->apply();
    vxgl::lightDirectionFromAngles(d, 180.0f - 63.4f, 24.1f);
    const Floats toon = element(plain, "alrLtDir", 0, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(toon[size_t(i)], -d[i], 1e-5f) << "no camera turn for a following light";
}
