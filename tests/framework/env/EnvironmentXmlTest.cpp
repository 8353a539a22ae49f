// Environment documents over a block: the versioned layout (prefixed attributes on the root), the
// unversioned one (elements found in document order), partial vectors, and documents without a
// root, which change nothing.
#include "ambrix/env/EnvironmentXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MountedRootSupport.h"
#include "ambrix/render/RenderManager.h"

using ambrix::EnvData;

namespace {

// A block whose every value is set, so that a value a document leaves alone shows as unchanged.
EnvData filledEnvironmentBlock() {
    EnvData block;
    block.trueHDR.aperture = 7.0f;
    block.trueHDR.maxLuminance = 3.0f;
    block.fog = {100.0f, 200.0f, {1.0f, 2.0f, 3.0f}, 0.5f, {4.0f, 5.0f, 6.0f}, 2.0f, 0.25f};
    block.skyFog = block.fog;
    block.ambientLight = {{0.1f, 0.2f, 0.3f}, 1};
    block.parallelLights[0] = {{1.0f, 1.0f, 1.0f}, 30.0f, 40.0f, 0};
    block.parallelLights[1] = block.parallelLights[0];
    return block;
}

bool readEnvText(EnvData& block, const std::string& text) {
    return ambrix::readEnvironmentDocumentText(block, text.data(), text.size());
}

// The unversioned layout's elements of the groups before the ambient light, in document order
// (the height fog holds two layers of four fluctuations each).
std::string envElementsBeforeAmbient() {
    std::string text = "<EnvDataHeightFog>";
    for (int layer = 0; layer < 2; ++layer)
        text += "<EnvDataHeightFogLayer><EnvDataHeightFogLayerFluc/><EnvDataHeightFogLayerFluc/>"
                "<EnvDataHeightFogLayerFluc/><EnvDataHeightFogLayerFluc/></EnvDataHeightFogLayer>";
    return text + "</EnvDataHeightFog><EnvSkyPlane/><EnvCloud/><EnvCloudParticle/><EnvRLR/><EnvShadowMap/>"
                  "<EnvSSAO/><EnvGust/><EnvDataLightShaft NoiseWeight=\"0.75\"/><EnvLPV/>";
}

bool sameEnvBlock(const EnvData& a, const EnvData& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(EnvironmentXmlTest, VersionedDocumentChangesOnlyTheGroupsItNames) {
    EnvData block = filledEnvironmentBlock();
    EnvData expected = block;
    ASSERT_TRUE(readEnvText(block, R"(<root ver="1" fog_start="1500" fog_mie="9,8,7" start="3"/>)"));
    EXPECT_EQ(ambrix::getEnvironmentXmlVersion(), 1);
    expected.fog.start = 1500.0f;
    expected.fog.mie[0] = 9.0f;
    expected.fog.mie[1] = 8.0f;
    expected.fog.mie[2] = 7.0f;
    EXPECT_TRUE(sameEnvBlock(block, expected));
}

TEST(EnvironmentXmlTest, VersionedKeysOfEveryReadGroup) {
    EnvData block = filledEnvironmentBlock();
    ASSERT_TRUE(readEnvText(block, R"(<root ver="100" trueHDR_fAperture="2.5" trueHDR_vExposureRange="0.5,4"
        parallelLight01_azimuth="90" parallelLight01_extension="2" ambientLight_color="0.5,0.25,0.125"
        skyFog_end="5000" lightShaft_Color="1,2,3"/>)"));
    EXPECT_FLOAT_EQ(block.trueHDR.aperture, 2.5f);
    EXPECT_FLOAT_EQ(block.trueHDR.exposureMin, 0.5f);
    EXPECT_FLOAT_EQ(block.trueHDR.exposureMax, 4.0f);
    EXPECT_FLOAT_EQ(block.parallelLights[1].azimuth, 90.0f);
    EXPECT_EQ(block.parallelLights[1].extension, 2);
    EXPECT_FLOAT_EQ(block.parallelLights[0].azimuth, 40.0f);
    EXPECT_FLOAT_EQ(block.ambientLight.color[2], 0.125f);
    EXPECT_FLOAT_EQ(block.skyFog.end, 5000.0f);
    EXPECT_FLOAT_EQ(block.fog.end, 200.0f);
    EXPECT_FLOAT_EQ(block.lightShaft.powerBlue, 3.0f);
}

TEST(EnvironmentXmlTest, UnversionedDocumentReadsElementsInDocumentOrder) {
    EnvData block = filledEnvironmentBlock();
    EnvData expected = block;
    // No "ver": the post-effect keys are plain attributes of the root, every other group an
    // element; the second fog element is the sky fog because it follows the indirect and pattern
    // elements.
    ASSERT_TRUE(readEnvText(block, "<root fAperture=\"1.5\">" + envElementsBeforeAmbient() + R"(
        <EnvDataAmbientLight color="0.5,0.5" extension="2"/>
        <EnvDataParallelLight/><EnvDataParallelLight elevation="12"/>
        <EnvDataFog start="11"/>
        <EnvIndirect/><EnvPatternMap/>
        <EnvDataFog start="22"/>
        <EnvIndirect/><EnvAlbedoRetouch specularPower="3"/><EnvTwinkle/><EnvIR maskRotation="45"/>
        <EnvOutline ColorScaler="2"/><EnvIllustration ambientLightDownScale="0.5"/>
      </root>)"));
    EXPECT_EQ(ambrix::getEnvironmentXmlVersion(), 0);
    expected.trueHDR.aperture = 1.5f;
    expected.lightShaft.noise[2] = 0.75f;
    // Two numbers for a colour of three change the first two only.
    expected.ambientLight.color[0] = 0.5f;
    expected.ambientLight.color[1] = 0.5f;
    expected.ambientLight.extension = 2;
    expected.parallelLights[1].elevation = 12.0f;
    expected.fog.start = 11.0f;
    expected.skyFog.start = 22.0f;
    // The character material blocks follow the second indirect element; one number of a colour
    // changes its red only.
    expected.albedoRetouch.specularPower = 3.0f;
    expected.ir.maskRotation = 45.0f;
    expected.outline.colorScaler[0] = 2.0f;
    expected.illustration.ambientLightDownScale = 0.5f;
    EXPECT_TRUE(sameEnvBlock(block, expected));
}

TEST(EnvironmentXmlTest, UnversionedElementsOutOfOrderAreNotFound) {
    struct Case {
        const char* name;
        std::string body;
        int32_t ambientExtension;
        float fogStart;
        float skyFogStart;
        float specularPower = 0.0f;
    };
    const EnvData filled = filledEnvironmentBlock();
    const Case cases[] = {
        // Nothing before the ambient light: the height fog is not found, so nothing after it is.
        {"no earlier groups", R"(<EnvDataAmbientLight extension="5"/>)", filled.ambientLight.extension,
         filled.fog.start, filled.skyFog.start},
        // The fog stands before the ambient light: the ambient light is read, no fog follows it.
        {"fog first", envElementsBeforeAmbient() + R"(<EnvDataFog start="11"/><EnvDataAmbientLight extension="5"/>)",
         5, filled.fog.start, filled.skyFog.start},
        // A second fog straight after the first is not the sky fog's (the indirect group comes
        // between them).
        {"sky fog too early",
         envElementsBeforeAmbient() + R"(<EnvDataAmbientLight extension="5"/><EnvDataParallelLight/>
             <EnvDataParallelLight/><EnvDataFog start="11"/><EnvDataFog start="22"/>)",
         5, 11.0f, filled.skyFog.start},
        // An albedo retouch element before the second indirect element is passed over; the one
        // after it is read.
        {"albedo before the character indirect",
         envElementsBeforeAmbient() + R"(<EnvDataAmbientLight extension="5"/><EnvDataParallelLight/>
             <EnvDataParallelLight/><EnvDataFog start="11"/><EnvIndirect/><EnvPatternMap/><EnvDataFog start="22"/>
             <EnvAlbedoRetouch specularPower="3"/><EnvIndirect/><EnvAlbedoRetouch specularPower="4"/>)",
         5, 11.0f, 22.0f, 4.0f},
    };
    for (const Case& c : cases) {
        EnvData block = filledEnvironmentBlock();
        ASSERT_TRUE(readEnvText(block, "<root>" + c.body + "</root>")) << c.name;
        EXPECT_EQ(block.ambientLight.extension, c.ambientExtension) << c.name;
        EXPECT_FLOAT_EQ(block.fog.start, c.fogStart) << c.name;
        EXPECT_FLOAT_EQ(block.skyFog.start, c.skyFogStart) << c.name;
        EXPECT_FLOAT_EQ(block.albedoRetouch.specularPower, c.specularPower) << c.name;
    }
}

TEST(EnvironmentXmlTest, DocumentsWithoutRootChangeNothing) {
    for (const char* text : {"", "   ", "<not closed", "<?xml version=\"1.0\"?>"}) {
        EnvData block = filledEnvironmentBlock();
        EXPECT_FALSE(readEnvText(block, text)) << text;
        EXPECT_TRUE(sameEnvBlock(block, filledEnvironmentBlock())) << text;
    }
}

class EnvironmentXmlFileTest : public testsupport::MountedRootTest {};

TEST_F(EnvironmentXmlFileTest, ReadsFromRootAndRefusesMissingFile) {
    writeHostFile("Saves/env_a.xml", R"(<root ver="1" ambientLight_extension="2"/>)");
    EnvData block = filledEnvironmentBlock();
    EXPECT_FALSE(ambrix::readEnvironmentDocument(block, "Saves/env_missing.xml"));
    EXPECT_TRUE(sameEnvBlock(block, filledEnvironmentBlock()));
    ASSERT_TRUE(ambrix::readEnvironmentDocument(block, "Saves/env_a.xml"));
    EXPECT_EQ(block.ambientLight.extension, 2);
}

} // namespace

namespace {

TEST(EnvironmentXmlTest, HeightFogLayersOcclusionAndSkinValuesInBothLayouts) {
    // Versioned: layers and fluctuations under nested prefixes; only the named ones change.
    EnvData block = filledEnvironmentBlock();
    block.heightFog.layers[0].start = 11.0f;
    ASSERT_TRUE(readEnvText(block, R"(<root ver="1" heightFog_Layer01_mode="5" heightFog_Layer01_color="1,0.5,0.25,1"
        heightFog_Layer01_fluc03_zVelocity="2.5" heightFog_Layer00_fadeInMode="1" ssao_RayNum="1.7" ssao_BlurSize="15"
        indirectChara_s4_width="0.02" indirectChara_s4_transThreshold="0.1"/>)"));
    const ambrix::EnvDataHeightFogLayer& second = block.heightFog.layers[1];
    EXPECT_EQ(second.mode, 5);
    EXPECT_FLOAT_EQ(second.color[1], 0.5f);
    EXPECT_FLOAT_EQ(second.color[3], 1.0f);
    EXPECT_FLOAT_EQ(second.flucs[3].zVelocity, 2.5f);
    EXPECT_EQ(second.flucs[2].zVelocity, 0.0f) << "only fluctuation 3";
    EXPECT_EQ(block.heightFog.layers[0].fadeInMode, 1);
    EXPECT_EQ(block.heightFog.layers[0].start, 11.0f) << "unnamed values keep theirs";
    EXPECT_FLOAT_EQ(block.ssao.rayNum, 1.7f);
    EXPECT_FLOAT_EQ(block.ssao.blurSize, 15.0f);
    EXPECT_FLOAT_EQ(block.indirectChara.s4Width, 0.02f);
    EXPECT_FLOAT_EQ(block.indirectChara.s4TransThreshold, 0.1f);

    // Unversioned: the layer and fluctuation elements carry plain keys in document order.
    EnvData plain = filledEnvironmentBlock();
    std::string text = "<root><EnvDataHeightFog>";
    for (int layer = 0; layer < 2; ++layer) {
        text += "<EnvDataHeightFogLayer mode=\"" + std::to_string(layer + 1) + "\" start=\"150\" end=\"-1\">";
        for (int fluc = 0; fluc < 4; ++fluc)
            text += "<EnvDataHeightFogLayerFluc xScaler=\"" + std::to_string(layer * 4 + fluc) + "\"/>";
        text += "</EnvDataHeightFogLayer>";
    }
    text += "</EnvDataHeightFog><EnvSkyPlane/><EnvCloud/><EnvCloudParticle/><EnvRLR/><EnvShadowMap/>"
            "<EnvSSAO Radius=\"40\" LerpEnd=\"300\"/><EnvGust/><EnvDataLightShaft/><EnvLPV/></root>";
    ASSERT_TRUE(readEnvText(plain, text));
    EXPECT_EQ(plain.heightFog.layers[0].mode, 1);
    EXPECT_EQ(plain.heightFog.layers[1].mode, 2);
    EXPECT_EQ(plain.heightFog.layers[1].end, -1.0f);
    EXPECT_EQ(plain.heightFog.layers[1].flucs[2].xScaler, 6.0f);
    EXPECT_EQ(plain.ssao.radius, 40.0f);
    EXPECT_EQ(plain.ssao.lerpEnd, 300.0f);
}

} // namespace
