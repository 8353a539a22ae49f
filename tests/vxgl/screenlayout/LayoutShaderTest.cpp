// The layout shader: its parameter table, selectors that mark the set changed only on change,
// colour unpacking, values through handles without a table, and the choice of the file's set.
#include <gtest/gtest.h>

#include <cstring>

#include "LayoutTestSupport.h"
#include "screenlayout/LayoutShader.h"

using vxgl::scl::CLayoutShader;
using vxgl::scl::S_LAYOUT_PARAMETER_SET;

namespace {

struct LayoutShaderFixture : ::testing::Test {
    void SetUp() override {
        shader = CLayoutShader::create(&heap);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->getRefCount(), 1) << "a new shader holds the creator's reference";
    }
    void TearDown() override {
        shader->release();
        EXPECT_EQ(heap.usedBlocks(), 0);
    }
    scltest::SystemTestAllocator heap;
    CLayoutShader* shader = nullptr;
};

TEST(LayoutShaderTableTest, SevenRowsInParameterOrder) {
    const vxgl::S_SHADER_EXTRA_DECL& table = CLayoutShader::getParameterTable();
    ASSERT_EQ(table.firstCount, 7u);
    const struct {
        const char* name;
        uint32_t kind;
    } rows[] = {{"BlendTexture1BlendModeOfColor", 5}, {"BlendTexture1BlendModeOfAlpha", 5},
                {"BlendTexture2BlendModeOfColor", 5}, {"BlendTexture2BlendModeOfAlpha", 5},
                {"WhiteColorInterpolationRGBA", 4},   {"BlackColorInterpolationRGBA", 4},
                {"ScaleForCalcOfIndirectTexture", 2}};
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_STREQ(table.first[i].name, rows[i].name);
        EXPECT_EQ(table.first[i].code, 2u | rows[i].kind << 8) << i;
    }
}

TEST_F(LayoutShaderFixture, SelectorsMarkTheSetChangedOnlyOnChange) {
    shader->setShaderParametersSelector(0);
    shader->setInstancedSelector(0);
    EXPECT_FALSE(shader->isParameterSetChanged());
    shader->setInstancedSelector(1);
    EXPECT_TRUE(shader->isParameterSetChanged());
    shader->commitParameterSet();
    EXPECT_FALSE(shader->isParameterSetChanged());
    shader->setShaderParametersSelector(1);
    shader->setShaderParametersSelector(1);
    EXPECT_TRUE(shader->isParameterSetChanged());
    EXPECT_EQ(shader->getWorkingImage().shaderParameters, 1);
}

TEST_F(LayoutShaderFixture, WithoutATableTheValuesGoThroughHandlesZeroToSix) {
    shader->setBlackColour(0x80FF0000u);
    const vxgl::scl::S_LAYOUT_PARAMETER_VALUE& black = shader->getHandleValue(CLayoutShader::PARAM_BLACK);
    EXPECT_EQ(black.kind, 4);
    EXPECT_FLOAT_EQ(black.floats[0], 0.0f);
    EXPECT_FLOAT_EQ(black.floats[1], 0.0f);
    EXPECT_FLOAT_EQ(black.floats[2], 1.0f);
    EXPECT_NEAR(black.floats[3], 0.50196f, 1e-5f);
    shader->setWhiteColour(0x000000FFu);
    EXPECT_FLOAT_EQ(shader->getHandleValue(CLayoutShader::PARAM_WHITE).floats[0], 1.0f);
    vxgl::scl::S_TEXTURE_STAGE_SETTINGS one, two;
    one.colourBlendMode = 6;
    one.alphaBlendMode = 1;
    two.colourBlendMode = 3;
    shader->setStageBlendModes(&one, &two);
    const int32_t expected[4] = {6, 1, 3, 0};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shader->getHandleValue(i).kind, 5);
        EXPECT_EQ(shader->getHandleValue(i).integer, expected[i]) << i;
    }
    shader->setStageBlendModes(nullptr, &one);  // an absent stage writes nothing
    EXPECT_EQ(shader->getHandleValue(0).integer, 6);
    EXPECT_EQ(shader->getHandleValue(2).integer, 6);
    shader->setIndirectTextureScale(0.5f, 2.0f);
    EXPECT_EQ(shader->getHandleValue(6).kind, 2);
    EXPECT_EQ(shader->getHandleValue(6).floats[1], 2.0f);
}

TEST_F(LayoutShaderFixture, ApplySelectsTheFilesSetEqualToTheWorkingImage) {
    const S_LAYOUT_PARAMETER_SET sets[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    shader->setParameterSets(sets, 4);
    shader->setShaderParametersSelector(1);
    shader->setInstancedSelector(1);
    shader->apply();
    EXPECT_EQ(shader->getSelectedParameterSet(), 3);
    EXPECT_FALSE(shader->isParameterSetChanged());
    shader->setInstancedSelector(0);
    EXPECT_EQ(shader->getPassCountCommitted(), 1u);
    EXPECT_EQ(shader->getSelectedParameterSet(), 1);
    EXPECT_EQ(shader->getCommittedImage().instanced, 0);

    // A file with fewer variants: an unmatched image goes back to the committed one.
    shader->setParameterSets(sets, 2);
    shader->setInstancedSelector(1);
    shader->apply();
    EXPECT_EQ(shader->getUnmatchedCommits(), 1u);
    EXPECT_EQ(shader->getWorkingImage().instanced, shader->getCommittedImage().instanced);
}

TEST(LayoutShaderCreatorTest, DecoratedShaderLivesInOneBlockWithRoomForItsRows) {
    scltest::SystemTestAllocator heap;
    CLayoutShader* shader = vxgl::scl::createDecoratedLayoutShader(&heap);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(heap.usedBlocks(), 1);
    shader->setInstancedSelector(1);
    EXPECT_TRUE(shader->isParameterSetChanged());
    shader->release();
    EXPECT_EQ(heap.usedBlocks(), 0);
}

TEST_F(LayoutShaderFixture, PassesNeedABegunShader) {
    EXPECT_FALSE(shader->setPass(0));
    ASSERT_TRUE(shader->begin());
    EXPECT_TRUE(shader->setPass(0));
    EXPECT_FALSE(shader->setPass(1));
    shader->end();
    shader->setDrawable(false);
    EXPECT_FALSE(shader->begin());
}

} // namespace
