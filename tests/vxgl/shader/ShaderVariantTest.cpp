// State-block variants: the scoring scans as tables of the preferences the file contract fixes,
// and the per-draw selections with the material and skinning values they write.
#include "ShaderParamTestSupport.h"
#include "ShaderTestSupport.h"

#include "../dx11/RecorderTestSupport.h"

#include "vxgl/shader/ShaderStateBlocks.h"
#include "vxgl/shader/ShaderStateManager.h"

#include <gtest/gtest.h>

namespace {

using vxgl::S_LIGHT_CONFIGURATION;
using vxgl::S_TEXTURE_LAYOUT_RECORD;

// Word 0 holds the flags and word 2 the point light count; the other words stay 0 and so agree in
// every comparison.
S_LIGHT_CONFIGURATION lights(int32_t flags, int32_t point) {
    S_LIGHT_CONFIGURATION c{};
    c.words[0] = flags;
    c.words[2] = point;
    return c;
}

TEST(ShaderScoringTest, LightConfigurations) {
    bool exact = true;
    const S_LIGHT_CONFIGURATION twoAndFour[2] = {lights(0, 2), lights(0, 4)};
    // The lowest cost wins. For 3 lights the record with 2 has too few and costs 256, the record
    // with 4 has one too many and costs 16, so index 1 is chosen without being exact.
    EXPECT_EQ(vxgl::findLightConfiguration(twoAndFour, 2, lights(0, 3), &exact), 1) << "256 against 16";
    EXPECT_FALSE(exact);
    const S_LIGHT_CONFIGURATION exceedable[2] = {lights(0, 2), lights(2, 4)};
    EXPECT_EQ(vxgl::findLightConfiguration(exceedable, 2, lights(0, 3), &exact), 1);
    EXPECT_TRUE(exact) << "flag bit 1 lets the point count exceed the key: a fit with secondary score 1";
    const S_LIGHT_CONFIGURATION secondaries[3] = {lights(2, 2), lights(2, 1), lights(0, 0)};
    // The count of 2 hides the third record from this scan; the next one includes it and moves the
    // answer from 1 to 2.
    EXPECT_EQ(vxgl::findLightConfiguration(secondaries, 2, lights(0, 0), &exact), 1) << "secondary 2 then 1";
    EXPECT_EQ(vxgl::findLightConfiguration(secondaries, 3, lights(0, 0), &exact), 2) << "secondary 0 wins";
    const S_LIGHT_CONFIGURATION stop[2] = {lights(0, 0), lights(0, 0)};
    // Both records match fully, and the first one is kept.
    EXPECT_EQ(vxgl::findLightConfiguration(stop, 2, lights(0, 0), &exact), 0);
    // With no records there is no index to give: the answer is -1 and exact is cleared, although
    // the scan before left it set.
    EXPECT_EQ(vxgl::findLightConfiguration(nullptr, 0, lights(0, 0), &exact), -1);
    EXPECT_FALSE(exact);
}

TEST(ShaderScoringTest, FeatureMasksSkinningFormatsAndCodes) {
    bool exact = false;
    const uint32_t masks[2] = {0x30, 0x30};
    EXPECT_EQ(vxgl::findFeatureMask(masks, 2, 0x10, &exact), 0) << "equal distance: the first";
    const uint32_t one[1] = {0x11};
    // 0xE00E has only bits 1 to 3 and 13 to 15, none of which lie in 0xF1FF1, so the key compares
    // as 0x11.
    EXPECT_EQ(vxgl::findFeatureMask(one, 1, 0x11 | 0xE00E, &exact), 0);
    EXPECT_TRUE(exact) << "key bits outside 0xF1FF1 never matter";

    const vxgl::S_SKINNING_RECORD skins[2] = {{0, 3, 0, 0}, {0, 3, 32, 0}};
    // Neither record covers 40 bones; the one with 32 comes nearer than the one with none. A key
    // without bones picks the record without bones.
    EXPECT_EQ(vxgl::findSkinning(skins, 2, {0, 3, 40, 0}, &exact), 1);
    EXPECT_FALSE(exact) << "40 bones against 32";
    EXPECT_EQ(vxgl::findSkinning(skins, 2, {0, 3, 0, 0}, &exact), 0);
    EXPECT_TRUE(exact);

    const vxgl::S_VERTEX_FORMAT_RECORD formats[2] = {{0, 0x13}, {1, 0x0F}};
    EXPECT_EQ(vxgl::findVertexFormat(formats, 2, {0, 0x13}, &exact), 0);
    EXPECT_TRUE(exact);
    // The key's low nibble 1 is contained in F, and its other nibbles are 0 in both. Record 0 has
    // a 1 in the next nibble, which the key lacks.
    EXPECT_EQ(vxgl::findVertexFormat(formats, 2, {0, 0x01}, &exact), 1) << "nibble 0 may be a superset";
    EXPECT_TRUE(exact);

    // The first character goes into the lowest byte, yet a mismatch there costs the most: 65536,
    // against 256 for the second and 1 for the third.
    auto code = [](char a, char b, char c) {
        return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16;
    };
    const uint32_t codes[2] = {code('b', 'b', 'c'), code('a', 'c', 'c')};
    EXPECT_EQ(vxgl::findThreeByteCode(codes, 2, code('a', 'b', 'c'), &exact), 1) << "256 against 65536";
    EXPECT_FALSE(exact);
    const uint32_t closer[2] = {code('a', 'c', 'c'), code('a', 'b', 'd')};
    EXPECT_EQ(vxgl::findThreeByteCode(closer, 2, code('a', 'b', 'c'), &exact), 1) << "1 against 256";
}

TEST(ShaderScoringTest, TextureLayoutsBelowSixteenCountAsExact) {
    bool exact = false;
    S_TEXTURE_LAYOUT_RECORD key{};
    key.stageCount = 1;
    key.pairs[0][1] = 1;
    S_TEXTURE_LAYOUT_RECORD twelve{};
    // The sum is 7 + 4 + 1 = 12, below the limit of 16. The seven surplus stages cost only 1 each
    // here, while the record below, without flag bit 0, pays 16 for a single one.
    twelve.flags = 0x801; // 7 for the count, 4 for the second value, 1 for the second render mode
    twelve.stageCount = 8;
    twelve.pairs[0][1] = 2;
    EXPECT_EQ(vxgl::findTextureLayout(&twelve, 1, key, &exact), 0);
    EXPECT_TRUE(exact);
    S_TEXTURE_LAYOUT_RECORD sixteen{};
    sixteen.stageCount = 2;
    sixteen.pairs[0][1] = 1;
    EXPECT_EQ(vxgl::findTextureLayout(&sixteen, 1, key, &exact), 0);
    EXPECT_FALSE(exact);
    // The record costing 12 comes second and still wins over the one costing 16, so order matters
    // only between equals.
    const S_TEXTURE_LAYOUT_RECORD both[2] = {sixteen, twelve};
    EXPECT_EQ(vxgl::findTextureLayout(both, 2, key, &exact), 1);
}

class ShaderVariantTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        m_manager = vxgl::CShaderStateManager::create(m_recorder, &m_allocator);
        ASSERT_NE(m_manager, nullptr);
    }
    // SetUp may have failed before the manager existed. The manager is released before the base
    // takes away its recorder.
    void TearDown() override {
        if (m_manager != nullptr)
            m_manager->release();
        RecorderFixture::TearDown();
    }
    // Answers a pointer into the live row, not a copy: a later selection changes what it shows,
    // and it must not outlive the manager.
    const float* row(int block, uint32_t n) const {
        return reinterpret_cast<const float*>(m_manager->getBlock(block)->row(n).elements());
    }
    vxgl::CShaderStateManager* m_manager = nullptr;
};

TEST_F(ShaderVariantTest, SkinningSelectionSizesTheMatrices) {
    shaderfile::ShaderFileDesc desc;
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.states[2].push_back(shaderfile::recordBytes(vxgl::S_SKINNING_RECORD{0, 3, 0, 0}));
    desc.states[2].push_back(shaderfile::recordBytes(vxgl::S_SKINNING_RECORD{0, 3, 32, 0}));
    // Two techniques share vertex program 0, one for each skinning record, so the selection index
    // is the record's index.
    desc.techniques.assign(2, {0, -1, -1, -1, -1, -1, -1});
    vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
    ASSERT_NE(file, nullptr);
    shadertest::FileShader shader;
    ASSERT_TRUE(shader.setUp(m_recorder, &m_allocator, file, m_manager));
    file->release();

    EXPECT_FALSE(shader.selectSkinningVariant(3, 40, 0, 0)) << "no record takes 40 bones";
    EXPECT_EQ(shader.getSelection(2), 1);
    // The size follows the chosen record's 32 bones and not the 40 asked for: 32 matrices of 3
    // rows give 96, where 40 would give 120.
    EXPECT_EQ(m_manager->getLocalToWorldUsed(), 96u) << "32 matrices used";
    EXPECT_EQ(row(vxgl::CShaderStateManager::BLOCK_GENERAL, vxgl::CShaderStateManager::ROW_MAT_IDX)[0], 1.0f);
    EXPECT_TRUE(shader.selectSkinningVariant(3, 0, 0, 0));
    EXPECT_EQ(shader.getSelection(2), 0);
    // The count is in rows, so 4 matrices give 12.
    EXPECT_EQ(m_manager->getLocalToWorldUsed(), 12u) << "no bones, 3 influences: 4 matrices";
    EXPECT_EQ(row(vxgl::CShaderStateManager::BLOCK_GENERAL, vxgl::CShaderStateManager::ROW_MAT_IDX)[0], 0.0f);
    EXPECT_FALSE(shader.selectSkinningVariant(3, 0, 0x80, 0)) << "no record carries bit 7";
    // 4 matrices doubled are 8, and 8 times 3 rows is 24. The size follows the flag asked for even
    // though no record has it.
    EXPECT_EQ(m_manager->getLocalToWorldUsed(), 24u) << "bit 7 doubles the matrices";
    m_manager->setBoneMatrixCount(1000);
    // 1000 is far beyond the storage, so the count is held at 128 matrices, or 384 rows.
    EXPECT_EQ(m_manager->getLocalToWorldUsed(), 384u) << "the storage's 128 matrices at most";
}

TEST_F(ShaderVariantTest, BoneInfluenceCountWritesTheSkinSwitchesAndWeightMask) {
    m_manager->setBoneInfluenceCount(3);
    const vxgl::CShaderParamBlock* general = m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_GENERAL);
    // The switches are integer words, so the row is read as such; the weight mask below holds
    // floats.
    const auto* skin =
        reinterpret_cast<const uint32_t*>(general->row(vxgl::CShaderStateManager::ROW_SKIN).elements());
    EXPECT_EQ(std::vector<uint32_t>(skin, skin + 3), (std::vector<uint32_t>{1, 1, 0}));
    const float* mask = m_manager->getWeightMaskStorage();
    // One 1 for each influence, then zeros up to the eighth weight, which removes the weights a
    // vertex does not use.
    EXPECT_EQ(std::vector<float>(mask, mask + 8), (std::vector<float>{1, 1, 1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(general->isDirty(vxgl::CShaderStateManager::ROW_WMASK));
}

TEST_F(ShaderVariantTest, FormatSelectionScansOnlyWhenTheRecordNoLongerFits) {
    shaderfile::ShaderFileDesc desc;
    desc.programs[0].push_back(shaderfile::programContainer(0));
    // Record 0 is rich and record 1 minimal, so that a smaller format is still contained in record
    // 0 and only the agreement of single bits can force a scan.
    desc.states[3].push_back(shaderfile::recordBytes(vxgl::S_VERTEX_FORMAT_RECORD{0, 0x0313}));
    desc.states[3].push_back(shaderfile::recordBytes(vxgl::S_VERTEX_FORMAT_RECORD{0, 0x0001}));
    desc.techniques.assign(2, {0, -1, -1, -1, -1, -1, -1});
    vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
    ASSERT_NE(file, nullptr);
    shadertest::FileShader shader;
    ASSERT_TRUE(shader.setUp(m_recorder, &m_allocator, file, m_manager));
    file->release();
    // Each colour has its own values, so a result can be traced to the colour it came from.
    const float colors[4][4] = {{0.5f, 0.5f, 0.5f, 1}, {0.25f, 0.25f, 0.25f, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    // 0x0213 has no bit outside 0x0313, and both give 0x0202 under the mask 0x2222, so the current
    // record stays.
    EXPECT_TRUE(shader.selectFormatVariant(0x0213, colors)) << "contained, agreeing in bits 1, 5, 9 and 13";
    EXPECT_EQ(shader.getSelection(3), 0) << "no scan";
    // 0x0001 is also contained in 0x0313 but gives 0 under 0x2222 instead of 0x0202, so
    // containment alone would have kept the wrong record.
    EXPECT_TRUE(shader.selectFormatVariant(0x0001, colors));
    EXPECT_EQ(shader.getSelection(3), 1) << "bit 1 no longer agrees: scanned";

    using M = vxgl::CShaderStateManager;
    const float* source = row(M::BLOCK_MATERIAL, M::ROW_DIFF_SRC);
    EXPECT_EQ(std::vector<float>(source, source + 4), (std::vector<float>{0, 0, 1, 1}));
    const float* diffuse = row(M::BLOCK_MATERIAL, M::ROW_DIFF);
    EXPECT_EQ(diffuse[0], 0.5f) << "base colour times colour 0";
    const float* ambient = row(M::BLOCK_MATERIAL, M::ROW_AMB);
    // Colour 1 holds 0.25, so a 1.0 here shows that it was passed in but not used.
    EXPECT_EQ(ambient[0], 1.0f) << "no ambient colour given: the base colour";
    const float* emissive = row(M::BLOCK_MATERIAL, M::ROW_EMIS);
    // Without an emissive colour the row is black with alpha 1, not left at an earlier value.
    EXPECT_EQ(std::vector<float>(emissive, emissive + 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(m_manager->getFormatMask(), 0x0001u);
}

} // namespace
