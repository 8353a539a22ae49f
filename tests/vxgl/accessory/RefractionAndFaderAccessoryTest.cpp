// The refraction pre-pass threshold around a draw, the refraction rows and scene textures, the
// light-transmission marker, and the occlusion fader, hair highlight and shadow mask rows.
#include "AccessoryTestSupport.h"

#include "vxgl/accessory/FaderAccessories.h"
#include "vxgl/accessory/RefractionAccessories.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/TextureData.h"

namespace {

using accessorytest::block;
using Floats = std::vector<float>;

// Fixture for accessories that depend on global state: the pre-pass switch and the occlusion
// parameter. Both are put back after each test.
class RefractionTest : public accessorytest::MaterialFixture {
protected:
    // The occlusion rates come from this fixture's allocator, so the global parameter is cleared
    // before the base class is torn down.
    void TearDown() override {
        vxgl::setRefractionPrePassActive(false);
        vxgl::COcclusionFaderAccessory::setGlobalParameter(nullptr);
        MaterialFixture::TearDown();
    }
    // The alpha-test commands recorded by one begin, apply and end of the shader.
    std::vector<std::pair<uint32_t, uint32_t>> alphaCommands(vxgl::CShader* shader) {
        const uint32_t* from = m_recorder->getCursor();
        // An EXPECT is used because ASSERT returns without a value, which a function with a result
        // does not allow.
        EXPECT_TRUE(shader->begin());
        shader->apply();
        shader->end();
        std::vector<std::pair<uint32_t, uint32_t>> seen;
        for (uint32_t w : wordsSince(from)) {
            // The word holds the command code in its low 16 bits, the function in the next 8 and
            // the reference in the top 8. The pair (4, 191) thus reads as function 4 with
            // reference 191.
            if ((w & 0xFFFF) == vxgl::DLCMD_ALPHA_TEST_FUNC)
                seen.push_back({w >> 16 & 0xFF, w >> 24});
        }
        return seen;
    }
};

} // namespace

TEST(RefractionThresholdTest, ReferenceOfTheMaterialValue) {
    // The value is limited to 0 to 1, multiplied by 255 and cut off, not rounded: 0.75 gives
    // 191.25 and so 191, and 0.5 gives 127.5 and so 127.
    for (const auto& [value, reference] : std::vector<std::pair<float, uint32_t>>{
             {0.75f, 191}, {1.2f, 255}, {-0.5f, 0}, {1.0f, 255}, {0.0f, 0}, {0.5f, 127}})
        EXPECT_EQ(vxgl::CRefractionPrePassAccessory::thresholdReference(value), reference) << value;
}

TEST_F(RefractionTest, PrePassTestsAgainstTheThresholdAndRestoresTheReference) {
    vxgl::CShader* shader = make({block("RefractionPrePass")});
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(floats(shader, "fRpAlphaThres", 1)[0], 0.75f);
    // This is the state the draw has to restore. It is set before the cursor is taken and so does
    // not count as one of the draw's commands.
    m_recorder->setAlphaTestFunc(4, 100);
    EXPECT_TRUE(alphaCommands(shader).empty()) << "outside the pre-pass nothing is recorded";

    vxgl::setRefractionPrePassActive(true);
    const auto seen = alphaCommands(shader);
    // Begin records the threshold and end records the old reference. The recorder filters out the
    // repeat from apply.
    ASSERT_EQ(seen.size(), 2u) << "apply repeats an unchanged pair, which is not recorded again";
    EXPECT_EQ(seen[0], std::make_pair(4u, 191u));
    EXPECT_EQ(seen[1], std::make_pair(4u, 100u)) << "the reference back, the function never changed";
    EXPECT_EQ(m_recorder->getRecordCache().alphaReference, 100u);

    // A value changed between begin and the pass is picked up by apply.
    ASSERT_TRUE(shader->begin());
    // Begin has already set 191 from the start value of 0.75. The 1.2 is limited to 1, so apply
    // has to move the reference to 255.
    shader->getParameterTable()->setFloat(uint32_t(rowOf(shader, "fRpAlphaThres")), 1.2f);
    shader->apply();
    EXPECT_EQ(m_recorder->getRecordCache().alphaReference, 255u);
    shader->end();
    // End goes back to the reference found at begin, even though apply changed it once more in
    // between.
    EXPECT_EQ(m_recorder->getRecordCache().alphaReference, 100u);
    EXPECT_EQ(m_recorder->getRecordCache().alphaFunc, 4u);
}

TEST_F(RefractionTest, RefractionRowsAndSceneTextures) {
    vxgl::CShader* shader = make(accessorytest::materialDesc({block("Refraction")}, {}, {{34, 2}, {35, 3}}));
    ASSERT_NE(shader, nullptr);
    auto* refraction = dynamic_cast<vxgl::CRefractionAccessory*>(shader->findAccessory("Refraction"));
    ASSERT_NE(refraction, nullptr);
    // The depth range feeds the vD2Z row checked in the loop at the end, and the translation feeds
    // the scene texture transform.
    m_camera.nearPlane = 2.0f;
    m_camera.farPlane = 200.0f;
    m_camera.viewProjection.at(3, 0) = 4.0f;
    // Any value other than the start value would do: it shows whether a draw overwrites what the
    // material has set.
    shader->getParameterTable()->setFloat(uint32_t(rowOf(shader, "fRrTransparency")), 0.3f);

    ASSERT_TRUE(shader->begin());
    shader->apply();
    shader->end();
    EXPECT_EQ(floats(shader, "vCameraPos", 3), (Floats{0, 0, 10}));
    EXPECT_EQ(floats(shader, "vCameraDir", 3), (Floats{0, 0, -1}));
    EXPECT_EQ(floats(shader, "vCameraViewX", 3), (Floats{1, 0, 0}));
    EXPECT_EQ(floats(shader, "mRrW2T", 12), Floats(12, 0.0f)) << "no scene texture: the transform is kept";
    EXPECT_EQ(floats(shader, "fRrTransparency", 1)[0], 0.3f) << "the material's value stays";
    EXPECT_EQ(shader->getPixelTexture(uint32_t(shader->getRegisterEntry(34))), nullptr);

    vxgl::S_TEXTURE_DATA second{};
    refraction->setTexture(35, &second, nullptr, shader);
    // Kind 6 is not one of the refraction's textures, so the kind-34 entry has to stay empty after
    // the draw.
    refraction->setTexture(6, &second, nullptr, shader);
    ASSERT_TRUE(shader->begin());
    shader->apply();
    shader->end();
    EXPECT_EQ(shader->getPixelTexture(uint32_t(shader->getRegisterEntry(35))), &second);
    EXPECT_EQ(shader->getPixelTexture(uint32_t(shader->getRegisterEntry(34))), nullptr);
    // Identity view-projection translated by x = 4: u = 0.5 x + 0.5 w with the translation in row 3.
    EXPECT_EQ(floats(shader, "mRrW2T", 12),
              (Floats{0.5f, 0, 0, 2.5f, 0, -0.5f, 0, 0.5f, 0, 0, 0, 1}));

    // The pair turns a depth value d into a distance by 1 / (x + y * d). With planes at 2 and 200
    // this means x = 0.5 and y = -0.495. With reversed depth the planes swap ends, so x = 0.005
    // and y = 0.495.
    for (bool reversed : {false, true}) {
        m_camera.flags = reversed ? vxgl::S_CAMERA::kReversedDepth : 0;
        // No apply is needed, as begin already writes the pair for the current camera.
        ASSERT_TRUE(shader->begin());
        shader->end();
        const Floats d2z = floats(shader, "vD2Z", 2);
        const float atMin = reversed ? 200.0f : 2.0f;
        const float atMax = reversed ? 2.0f : 200.0f;
        EXPECT_NEAR(1.0f / (d2z[0] + d2z[1] * 0.0f), atMin, atMin * 1e-4f) << "at the minimum depth";
        EXPECT_NEAR(1.0f / (d2z[0] + d2z[1] * 1.0f), atMax, atMax * 1e-4f) << "at the maximum depth";
    }
}

TEST_F(RefractionTest, LightTransmissionIsAMarkerFoundByName) {
    vxgl::CShader* shader = make({block("LightTransmission"), block("ShadowMask")});
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(shader->findAccessory("LightTransmission"), nullptr);
    EXPECT_EQ(shader->findAccessory("Refraction"), nullptr);
    // The row index is compared with that of a shader holding ShadowMask alone; a row added by the
    // marker, which comes first, would push it back.
    EXPECT_EQ(rowOf(shader, "fSdmFade"), rowOf(make({block("ShadowMask")}), "fSdmFade")) << "the marker adds no rows";
    EXPECT_EQ(floats(shader, "fSdmFade", 1)[0], 0.0f);
}

TEST_F(RefractionTest, OcclusionRatesAndHairRows) {
    vxgl::COcclusionFaderParameter* rates = vxgl::COcclusionFaderParameter::create(&m_allocator);
    ASSERT_NE(rates, nullptr);
    // The order matters: this shader is made before the parameter is installed and the other one
    // after it. An accessory picks up the global parameter when it is created, so a later install
    // does not reach this one.
    vxgl::CShader* without = make({block("OccFader")});
    vxgl::COcclusionFaderAccessory::setGlobalParameter(rates);
    // The test can drop its reference at once, as the rates are still read by the draws below.
    rates->release();
    vxgl::CShader* with = make({block("OccFader")});
    ASSERT_NE(with, nullptr);
    ASSERT_NE(without, nullptr);
    for (vxgl::CShader* shader : {without, with}) {
        ASSERT_TRUE(shader->begin());
        shader->end();
    }
    EXPECT_EQ(floats(with, "vOccRate", 2), (Floats{1.0f, 1.0f}));
    EXPECT_EQ(floats(without, "vOccRate", 2), (Floats{0.0f, 0.0f})) << "made while no parameter was installed";
    clean(with);
    ASSERT_TRUE(with->begin());
    with->end();
    EXPECT_FALSE(dirty(with, "vOccRate")) << "unchanged rates are not written again";

    // Only a DiffuseControl above zero adds the third row, vHDifCtl. A missing option, 0 and -3
    // all leave the two basic rows.
    for (const auto& [options, rows] : std::vector<std::pair<accessorytest::Options, int>>{
             {{}, 2}, {{{"DiffuseControl", 0}}, 2}, {{{"DiffuseControl", -3}}, 2}, {{{"DiffuseControl", 1}}, 3}}) {
        vxgl::CShader* hair = make({block("HairHighlight", options)});
        ASSERT_NE(hair, nullptr);
        EXPECT_EQ(rowOf(hair, "vRefShift"), rowOf(hair, "v2ndRefColor") + 1);
        // A negative index from rowOf means that the shader has no such row.
        EXPECT_EQ(rowOf(hair, "vHDifCtl") >= 0, rows == 3);
        EXPECT_EQ(floats(hair, "v2ndRefColor"), (Floats{0, 0, 0, 0}));
    }
}
