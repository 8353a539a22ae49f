// The layout shader: its parameter table, selectors that mark the set changed only on change,
// colour unpacking, values through handles without a file and through its own table with one, and
// the choice of the file's set.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LayoutDeviceTestSupport.h"
#include "LayoutTestSupport.h"
#include "ShaderFileWriter.h"
#include "screenlayout/LayoutShader.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/shader/ShaderParamBlock.h"

using vxgl::scl::CLayoutShader;
using vxgl::scl::S_LAYOUT_PARAMETER_SET;

namespace {

// A shader file with one vertex and one pixel program whose parameter sets are the given selector
// images.
std::vector<uint8_t> layoutSetsFile(const std::vector<S_LAYOUT_PARAMETER_SET>& sets) {
    shaderfile::ShaderFileDesc desc;
    desc.name = "Layout";
    desc.parameterSetSize = sizeof(S_LAYOUT_PARAMETER_SET);
    // The order is kept, so a set's position in the argument is the index that
    // getSelectedParameterSet later reports.
    for (const S_LAYOUT_PARAMETER_SET& set : sets)
        desc.parameterSets.push_back(shaderfile::recordBytes(set));
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    // There is one record for each parameter set, and still one when the list is empty, so the
    // file has at least one technique.
    desc.techniques.assign(sets.empty() ? 1 : sets.size(), shaderfile::PassRecord{0, 0, -1, -1, -1, -1, -1});
    return shaderfile::writeShaderFile(desc);
}

// The stream is local and gone on return, while the bytes stay the caller's. The caller owns the
// returned file and releases it.
vxgl::CShaderFile* loadLayoutShaderFile(const std::vector<uint8_t>& bytes, vxgl::IMemoryAllocator* allocator) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return vxgl::CShaderFile::load(&stream, allocator, nullptr);
}

// Owns the shader and the file that makeShader creates, so the tests release neither themselves.
class LayoutShaderFixture : public scldraw::LayoutDeviceFixture {
protected:
    // The shader goes before the file and device it was initialized with. Either pointer can be
    // null here: a test without sets has no file, and a failed assertion in makeShader can stop
    // before the shader exists.
    void TearDown() override {
        if (m_shader != nullptr)
            m_shader->release();
        if (m_file != nullptr)
            m_file->release();
        scldraw::LayoutDeviceFixture::TearDown();
    }
    // A shader over a file with the given sets (none: no file at all).
    void makeShader(const std::vector<S_LAYOUT_PARAMETER_SET>& sets) {
        // With an empty list m_file stays null and initialize gets no file, which leaves the
        // shader without a working image.
        if (!sets.empty()) {
            m_bytes = layoutSetsFile(sets);
            m_file = loadLayoutShaderFile(m_bytes, &m_allocator);
            ASSERT_NE(m_file, nullptr);
        }
        m_shader = CLayoutShader::create(&m_allocator);
        // Fatal assertions need a function that returns void, and they leave only this function,
        // not the test that called it.
        ASSERT_NE(m_shader, nullptr);
        ASSERT_TRUE(m_shader->initialize(m_device, m_file, nullptr));
    }
    // Kept as a member so that the file's bytes stay in memory until TearDown has released m_file.
    std::vector<uint8_t> m_bytes;
    vxgl::CShaderFile* m_file = nullptr;
    CLayoutShader* m_shader = nullptr;
};

// Each entry is {shaderParameters, instanced}, so the index is shaderParameters + 2 * instanced:
// {1, 0} is set 1 and {1, 1} is set 3. The apply tests rely on this order.
const std::vector<S_LAYOUT_PARAMETER_SET> kFourSets = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

TEST(LayoutShaderTableTest, SevenRowsInParameterOrder) {
    const vxgl::S_SHADER_EXTRA_DECL& table = CLayoutShader::getParameterTable();
    // A fatal check, because the loop below reads seven rows whatever the count says.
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
        // The low byte is 2 and the kind sits in the byte above it, as the shift binds tighter
        // than the or: kind 5 gives 0x502, kind 4 gives 0x402 and kind 2 gives 0x202.
        EXPECT_EQ(table.first[i].code, 2u | rows[i].kind << 8) << i;
    }
}

TEST_F(LayoutShaderFixture, SelectorsMarkTheSetChangedOnlyOnChange) {
    makeShader(kFourSets);
    ASSERT_NE(m_shader->getWorkingImage(), nullptr);
    // Both selectors are already 0 in a fresh image, so writing 0 again must not mark the set.
    m_shader->setShaderParametersSelector(0);
    m_shader->setInstancedSelector(0);
    EXPECT_FALSE(m_shader->isParameterSetChanged());
    m_shader->setInstancedSelector(1);
    EXPECT_TRUE(m_shader->isParameterSetChanged());
    // Committing takes the working values over and clears the mark, so the next check starts from
    // a clean state.
    m_shader->commitParameterSet();
    EXPECT_FALSE(m_shader->isParameterSetChanged());
    m_shader->setShaderParametersSelector(1);
    // The repeated call finds the value already equal. It must leave the mark raised by the first
    // call standing, not clear it.
    m_shader->setShaderParametersSelector(1);
    EXPECT_TRUE(m_shader->isParameterSetChanged());
    EXPECT_EQ(m_shader->getWorkingImage()->shaderParameters, 1);
}

TEST_F(LayoutShaderFixture, WithoutAParameterSetImageTheSelectorsDoNothing) {
    makeShader({});
    EXPECT_EQ(m_shader->getWorkingImage(), nullptr);
    m_shader->setInstancedSelector(1);
    m_shader->setShaderParametersSelector(1);
    // Both values differ from the initial 0, so only the lack of an image keeps the mark down.
    EXPECT_FALSE(m_shader->isParameterSetChanged());
}

TEST_F(LayoutShaderFixture, WithoutATableTheValuesGoThroughHandlesZeroToSix) {
    makeShader({});
    // A stage table whose rows 0 to 6 have the kinds of the layout parameters.
    static const vxgl::S_PARAM_ROW_DESC rows[] = {
        {"n0", 0x03, 5, 0, 0}, {"n1", 0x03, 5, 0, 0}, {"n2", 0x03, 5, 0, 0}, {"n3", 0x03, 5, 0, 0},
        {"v4", 0x03, 4, 0, 0}, {"v5", 0x03, 4, 0, 0}, {"p6", 0x03, 2, 0, 0},
    };
    // The rows and their description are static, so they outlive the block constructed from them.
    static const vxgl::S_PARAM_SET_DESC description = {nullptr, 0, 7, rows};
    // The alignment of the element type gives the vector's storage the 16-byte alignment of the
    // block placed in it.
    struct alignas(16) Chunk {
        uint8_t bytes[16];
    };
    // Dividing and adding one covers a partial last chunk: 100 bytes take 7 chunks, or 112 bytes.
    // An exact multiple gets one chunk to spare.
    std::vector<Chunk> memory(vxgl::CShaderParamBlock::getBlockSize(&description) / 16 + 1);
    vxgl::CShaderParamBlock* table = vxgl::CShaderParamBlock::construct(memory.data(), &description);
    ASSERT_NE(table, nullptr);
    m_shader->setStageParameterTable(0, table);
    // Copies the k-th float out of a row's raw bytes, at byte offset 4 * k, so no typed pointer
    // into the block is needed.
    const auto floatAt = [table](uint32_t row, int k) {
        float value;
        std::memcpy(&value, table->row(row).value + 4 * k, 4);
        return value;
    };
    const auto intAt = [table](uint32_t row) {
        int32_t value;
        std::memcpy(&value, table->row(row).value, 4);
        return value;
    };

    // The lowest byte becomes component 0 and the highest component 3, each divided by 255. Here
    // byte 2 is 0xFF, giving 1.0, and byte 3 is 0x80, giving 128 / 255 = 0.50196.
    m_shader->setBlackColour(0x80FF0000u);
    EXPECT_FLOAT_EQ(floatAt(CLayoutShader::PARAM_BLACK, 0), 0.0f);
    EXPECT_FLOAT_EQ(floatAt(CLayoutShader::PARAM_BLACK, 1), 0.0f);
    EXPECT_FLOAT_EQ(floatAt(CLayoutShader::PARAM_BLACK, 2), 1.0f);
    EXPECT_NEAR(floatAt(CLayoutShader::PARAM_BLACK, 3), 0.50196f, 1e-5f);
    m_shader->setWhiteColour(0x000000FFu);
    EXPECT_FLOAT_EQ(floatAt(CLayoutShader::PARAM_WHITE, 0), 1.0f);
    vxgl::scl::S_TEXTURE_STAGE_SETTINGS one, two;
    one.colourBlendMode = 6;
    one.alphaBlendMode = 1;
    two.colourBlendMode = 3;
    m_shader->setStageBlendModes(&one, &two);
    // Rows 0 to 3 hold the first stage's colour and alpha modes, then the second stage's. The last
    // is 0 because two.alphaBlendMode keeps its default.
    const int32_t expected[4] = {6, 1, 3, 0};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(intAt(i), expected[i]) << i;
    m_shader->setStageBlendModes(nullptr, &one); // an absent stage writes nothing
    EXPECT_EQ(intAt(0), 6);
    // Row 2 went from 3 to 6, the colour mode of the settings now passed as the second stage, so
    // the call did write the stage that was present.
    EXPECT_EQ(intAt(2), 6);
    m_shader->setIndirectTextureScale(0.5f, 2.0f);
    EXPECT_EQ(floatAt(6, 0), 0.5f);
    EXPECT_EQ(floatAt(6, 1), 2.0f);
    // The block lies in a local vector, while the shader lives until TearDown, so the table is
    // detached before its memory goes.
    m_shader->setStageParameterTable(0, nullptr);
}

// With a file the seven values go to a table of the shader's own, whose rows carry the names the
// programs' constants are found by: the state manager uploads it with the shader bound.
TEST_F(LayoutShaderFixture, WithAFileTheValuesGoToTheShadersOwnNamedRows) {
    makeShader(kFourSets);
    vxgl::CShaderParamBlock* table = m_shader->getParamTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount, uint32_t(CLayoutShader::kParameterCount));
    const vxgl::S_SHADER_EXTRA_DECL& declared = CLayoutShader::getParameterTable();
    // A row's index must equal its place in the declared table, because the setters address rows
    // by number while constants are matched by name.
    for (uint32_t i = 0; i < CLayoutShader::kParameterCount; ++i)
        EXPECT_EQ(table->findRow(declared.first[i].name), int32_t(i)) << declared.first[i].name;
    m_shader->setWhiteColour(0x80FF0000u);
    float white[4];
    std::memcpy(white, table->row(CLayoutShader::PARAM_WHITE).value, sizeof white);
    EXPECT_FLOAT_EQ(white[2], 1.0f);
    EXPECT_NEAR(white[3], 0.50196f, 1e-5f);
    vxgl::scl::S_TEXTURE_STAGE_SETTINGS stage;
    stage.colourBlendMode = 5;
    m_shader->setStageBlendModes(nullptr, &stage);
    int32_t mode = 0;
    std::memcpy(&mode, table->row(CLayoutShader::PARAM_BLEND2_COLOUR).value, sizeof mode);
    EXPECT_EQ(mode, 5);
    m_shader->setIndirectTextureScale(0.25f, 4.0f);
    float scale[2];
    std::memcpy(scale, table->row(CLayoutShader::PARAM_INDIRECT_SCALE).value, sizeof scale);
    EXPECT_EQ(scale[0], 0.25f);
    EXPECT_EQ(scale[1], 4.0f);
}

TEST_F(LayoutShaderFixture, ApplySelectsTheFilesSetEqualToTheWorkingImage) {
    makeShader(kFourSets);
    m_shader->setShaderParametersSelector(1);
    m_shader->setInstancedSelector(1);
    m_shader->apply();
    EXPECT_EQ(m_shader->getSelectedParameterSet(), 3);
    EXPECT_FALSE(m_shader->isParameterSetChanged());
    m_shader->setInstancedSelector(0);
    // Asking for the pass count commits the pending change as apply does: the image {1, 0} selects
    // set 1 without another apply.
    m_shader->getPassCountCommitted();
    EXPECT_EQ(m_shader->getSelectedParameterSet(), 1);
    EXPECT_EQ(m_shader->getCommittedImage()->instanced, 0);
}

TEST_F(LayoutShaderFixture, AnUnmatchedImageGoesBackToTheCommittedOne) {
    // No set here has instanced at 1, so an image with that selector on cannot be matched.
    makeShader({{0, 0}, {1, 0}});
    m_shader->setShaderParametersSelector(1);
    m_shader->apply();
    ASSERT_EQ(m_shader->getSelectedParameterSet(), 1);
    m_shader->setInstancedSelector(1);
    m_shader->apply();
    EXPECT_EQ(m_shader->getSelectedParameterSet(), 1);
    // Working {1, 1} has no match and falls back to the committed {1, 0}: the failed selector is
    // undone and the one applied earlier stays.
    EXPECT_EQ(m_shader->getWorkingImage()->instanced, 0);
    EXPECT_EQ(m_shader->getWorkingImage()->shaderParameters, 1);
}

TEST(LayoutShaderCreatorTest, DecoratedShaderLivesInOneBlockWithRoomForItsRows) {
    scltest::SystemTestAllocator heap;
    CLayoutShader* shader = vxgl::scl::createDecoratedLayoutShader(&heap);
    ASSERT_NE(shader, nullptr);
    // One block for the shader and its rows means a single release returns all of the memory.
    EXPECT_EQ(heap.usedBlocks(), 1);
    shader->release();
    EXPECT_EQ(heap.usedBlocks(), 0);
}

} // namespace
