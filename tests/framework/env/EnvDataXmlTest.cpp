// The environment blocks as attributes: text forms of each field type, attribute names of nested
// blocks and lights, the rim key no document can hold, and a whole block written and read back.
#include "ambrix/env/EnvDataXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "MountedRootSupport.h"
#include "ambrix/env/EnvironmentXml.h"

using ambrix::EnvData;

namespace {

// Gives every keyed value a distinct value that "%f" holds exactly.
struct DistinctValues {
    // Number given to each key, in order of first sight and starting from 1.
    std::map<std::string, int> seen;
    // Emplacing a key that is already there changes nothing and returns its entry, so a repeated
    // key gets its old number back. The size is taken before the insertion, which makes the first
    // number 1 and never 0.
    int next(const char* key) { return seen.emplace(key, int(seen.size()) + 1).first->second; }
    // The rim entries' key, which no document holds, stays as it was.
    void visitInt(const char* key, int32_t& value) {
        // Integers become negative, so the sign has to survive the text form as well.
        if (std::strchr(key, '[') == nullptr)
            value = -next(key);
    }
    // Quarters need at most two decimals, so the six that the text form prints lose nothing.
    void visitFloat(const char* key, float& value) { value = float(next(key)) * 0.25f; }
    // Numbers start at 1, so this sets every bool it visits to true, the opposite of what
    // patternedDocBlock leaves there.
    void visitBool(const char* key, bool& value) { value = next(key) != 0; }
    void visitFloats(const char* key, const ambrix::EnvFloatRefs& refs) {
        const int base = next(key);
        // Adds a different eighth per component, so swapped components are noticed: number 7 gives
        // 7.125, 7.25 and 7.375.
        for (uint32_t i = 0; i < refs.count; ++i)
            *refs.at[i] = float(base) + 0.125f * float(i + 1);
    }
    void visitQuaternion(const char* key, const ambrix::EnvFloatRefs& refs) { visitFloats(key, refs); }
};

// A block whose every 4-byte word holds 3.5, keyless values included.
EnvData patternedDocBlock() {
    // The pattern also fills the padding, which the byte comparison of two blocks includes. The
    // bools are then set by hand, since pieces of a float are no proper bool value.
    EnvData block;
    const float word = 3.5f;
    auto* bytes = reinterpret_cast<unsigned char*>(&block);
    for (size_t at = 0; at < sizeof block; at += 4)
        std::memcpy(bytes + at, &word, 4);
    block.indirectStage.isCharaLight = false;
    block.indirectChara.isCharaLight = false;
    return block;
}

bool sameDocBlock(const EnvData& a, const EnvData& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool readDocText(EnvData& block, const std::string& text) {
    return ambrix::readEnvironmentDocumentText(block, text.data(), text.size());
}

// Writes a block with distinct values as text and reads it into a second block. That one starts
// from the same pattern, because values without a key are not in the text: starting from an empty
// block, s4.weight would not match.
TEST(EnvDataXmlTest, WholeBlockRoundTripKeepsKeyedAndKeylessValues) {
    EnvData written = patternedDocBlock();
    DistinctValues values;
    ambrix::declareEnvironmentFields(written, values);
    const std::string text = ambrix::environmentDocumentText(written);
    EXPECT_NE(text.find("ver=\"100\""), std::string::npos);
    for (const char* name : {"heightFog_Layer01_fluc03_zVelocity=", "parallelLight01_azimuth=", "skyFog_start=",
                             "indirectChara_isCharaLight=", "gust_targetQuaternion=", "trueHDR_fLumiMax="})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    // No attribute for the skin scattering block or the sky plane's keyless setting.
    EXPECT_EQ(text.find("s4weight"), std::string::npos);
    // The rim entries' shared key is no valid attribute name: writing it would make the document
    // unreadable, so it is left out and the entries keep their values.
    EXPECT_EQ(text.find("rm_mode"), std::string::npos);

    EnvData read = patternedDocBlock();
    ASSERT_TRUE(readDocText(read, text));
    // The version is asked for without naming a block or document, so it has to be checked before
    // another document is read.
    EXPECT_EQ(ambrix::getEnvironmentXmlVersion(), 100);
    EXPECT_TRUE(sameDocBlock(read, written));
    EXPECT_EQ(read.s4.weight, 3.5f);
    EXPECT_EQ(read.skyPlane.setting, written.skyPlane.setting);
}

// Calls the writers of single blocks on a bare element, with the prefix passed in by the caller.
// Floats get six decimals, so 0.0000004 is written as zero, and a tiny negative value keeps only
// its sign. Values finer than that do not survive a round trip.
TEST(EnvDataXmlTest, FieldTextForms) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* element = document.NewElement("root");
    document.InsertEndChild(element);
    ambrix::EnvDataFog fog;
    fog.start = 0.0001f;
    fog.end = 0.0000004f;
    fog.mie[0] = -0.0000004f;
    ambrix::writeXml(fog, element, "fog_");
    EXPECT_STREQ(element->Attribute("fog_start"), "0.000100");
    EXPECT_STREQ(element->Attribute("fog_end"), "0.000000");
    EXPECT_STREQ(element->Attribute("fog_mie"), "-0.000000, 0.000000, 0.000000");

    ambrix::EnvGust gust;
    gust.targetQuaternion[0] = 1.0f;
    gust.targetQuaternion[3] = 0.5f;
    ambrix::writeXml(gust, element, "gust_");
    EXPECT_STREQ(element->Attribute("gust_targetQuaternion"), "1.000000, 0.000000, 0.000000, 0.500000");

    ambrix::EnvIndirect indirect;
    indirect.isCharaLight = true;
    indirect.subLightScale = 2.0f;
    // The entries get values so that the missing attribute below cannot be put down to empty
    // fields.
    for (int i = 0; i < ambrix::EnvIndirect::kRimParams; ++i)
        indirect.rimParams[i].rmMode = i;
    ambrix::writeXml(indirect, element, "indirectStage_");
    EXPECT_EQ(element->Attribute("indirectStage_irim.rm_param[i].rm_mode"), nullptr);
    EXPECT_STREQ(element->Attribute("indirectStage_isCharaLight"), "true");
    EXPECT_STREQ(element->Attribute("indirectStage_SubLightScale"), "2.000000");
}

// Only the word false, in any mix of case, reads as false. Other text counts as true, even "no"
// and an empty attribute.
TEST(EnvDataXmlTest, ReadingBooleansVectorsAndTheRimKey) {
    struct Case {
        const char* text;
        bool isCharaLight;
    };
    for (const Case& c : {Case{"true", true}, Case{"TRUE", true}, Case{"1", true}, Case{"no", true},
                          Case{"false", false}, Case{"FaLsE", false}, Case{"", true}}) {
        EnvData block;
        // Starts from the opposite value, so an attribute that was skipped would fail the check.
        block.indirectStage.isCharaLight = !c.isCharaLight;
        ASSERT_TRUE(readDocText(block, std::string("<root ver=\"100\" indirectStage_isCharaLight=\"") + c.text + "\"/>"));
        EXPECT_EQ(block.indirectStage.isCharaLight, c.isCharaLight) << c.text;
    }

    // A document naming the rim key does not parse, so it changes nothing.
    EnvData untouched;
    // The rotation stands before the bad name and is valid by itself, yet it stays 0: the whole
    // text must parse before any field is set.
    EXPECT_FALSE(readDocText(untouched, R"(<root ver="100" ir_maskRotation="45" indirectChara_irim.rm_param[i].rm_mode="3"/>)"));
    EXPECT_EQ(untouched.ir.maskRotation, 0.0f);

    EnvData block;
    block.outline.colorScaler[2] = 9.0f;
    ASSERT_TRUE(readDocText(block, R"(<root ver="100" outline_ColorScaler="1, 2" ir_maskRotation="45"
        skyPlane_SkyPlaneGlowFade="0.5"/>)"));
    EXPECT_EQ(block.outline.colorScaler[0], 1.0f);
    EXPECT_EQ(block.outline.colorScaler[1], 2.0f);
    EXPECT_EQ(block.outline.colorScaler[2], 9.0f) << "two numbers keep the third component";
    EXPECT_EQ(block.ir.maskRotation, 45.0f);
    EXPECT_EQ(block.skyPlane.glowFade, 0.5f);
}

// In version 0 the attribute names carry no block prefix, so fLumiMax counts and trueHDR_fLumiMax
// is passed over. Nested blocks are found by the order of the elements: each layer is followed by
// its four flucs, so the fourth fluc after the first layer ends up in layers[0].flucs[3].
TEST(EnvDataXmlTest, VersionZeroReadsThePlainLayout) {
    EnvData block;
    ASSERT_TRUE(readDocText(block, R"(<root ver="0" fLumiMax="8" trueHDR_fLumiMax="2"><EnvDataHeightFog/>
        <EnvDataHeightFogLayer mode="4"/><EnvDataHeightFogLayerFluc/><EnvDataHeightFogLayerFluc/>
        <EnvDataHeightFogLayerFluc/><EnvDataHeightFogLayerFluc zVelocity="1"/><EnvDataHeightFogLayer/>
        <EnvDataHeightFogLayerFluc/><EnvDataHeightFogLayerFluc/><EnvDataHeightFogLayerFluc/>
        <EnvDataHeightFogLayerFluc/><EnvSkyPlane/><EnvCloud CloudDensity="0.75"/></root>)"));
    EXPECT_EQ(ambrix::getEnvironmentXmlVersion(), 0);
    EXPECT_EQ(block.trueHDR.maxLuminance, 8.0f);
    EXPECT_EQ(block.heightFog.layers[0].mode, 4);
    EXPECT_EQ(block.heightFog.layers[0].flucs[3].zVelocity, 1.0f);
    EXPECT_EQ(block.cloud.density, 0.75f);
}

class EnvironmentDocumentFileTest : public testsupport::MountedRootTest {};

TEST_F(EnvironmentDocumentFileTest, WrittenDocumentReadsBackAndFailedSaveIsReported) {
    EnvData written = patternedDocBlock();
    DistinctValues values;
    ambrix::declareEnvironmentFields(written, values);
    // With another file in it, the folder is there before the document is saved.
    writeHostFile("Saves/FieldMap/override_env/other.txt", "");
    ASSERT_TRUE(ambrix::writeEnvironmentDocument(written, "Saves/FieldMap/override_env/env_T.xml"));
    // As in the text round trip, the target starts from the pattern so that values without a key
    // compare equal.
    EnvData read = patternedDocBlock();
    ASSERT_TRUE(ambrix::readEnvironmentDocument(read, "Saves/FieldMap/override_env/env_T.xml"));
    EXPECT_TRUE(sameDocBlock(read, written));

    // A folder where the file should go: the save fails and says so.
    writeHostFile("Saves/blocked/env_B.xml/keep", "x");
    EXPECT_FALSE(ambrix::writeEnvironmentDocument(written, "Saves/blocked/env_B.xml"));
}

} // namespace
