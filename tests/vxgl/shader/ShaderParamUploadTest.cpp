// Parameter upload: the words each row shape records at a packed or a register location, read back
// through the disassembler, and the bookkeeping of the upload operations.
#include "DisplayListText.h"
#include "ShaderParamTestSupport.h"

#include "vxgl/dx11/ShaderObjects.h"

#include "../dx11/RecorderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using shadertest::kShapeDesc;
using shadertest::OwnedBlock;
using vxgl::CShaderParamBlock;

// " 0xa 0xa+1 ... 0xb"
std::string wordRun(uint32_t first, uint32_t last) {
    // Both ends are included and each word brings its own leading space, so a run can follow the
    // previous word directly: wordRun(9, 16) gives the eight words 0x9 to 0x10.
    std::string text;
    char buffer[16];
    for (uint32_t w = first; w <= last; ++w) {
        std::snprintf(buffer, sizeof buffer, " 0x%X", unsigned(w));
        text += buffer;
    }
    return text;
}

class ShaderParamUploadTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        // Each word holds its index plus one, so a recorded value shows where it was read: element
        // k of a float4 array starts with 4k + 1. No word is 0, so a 0x0 in the text of an array
        // read from here is padding.
        for (uint32_t i = 0; i < 256; ++i)
            m_words[i] = i + 1;
    }

    // Takes the cursor before the upload, so the returned text covers only what this call wrote.
    // An upload that records nothing gives an empty string.
    std::string record(CShaderParamBlock* block, uint64_t mask) {
        const uint32_t* from = m_recorder->getCursor();
        block->upload(m_recorder, mask);
        const std::vector<uint32_t> words = wordsSince(from);
        return testsupport::disassembleDisplayList(words.data(), words.data() + words.size());
    }

    alignas(16) uint32_t m_words[256];
};

// One upload of one row to one stage. The location goes into the row's packed or register place as
// the flag says, and the bound count and pending range are written straight into the row, so a
// case can hold ranges that the setters would not produce.
struct UploadCase {
    const char* label;
    uint32_t row;
    int stage;
    bool packed;
    uint16_t bound;
    uint16_t start;
    uint16_t count;
    uint32_t location;
    std::string expected;
};

TEST_F(ShaderParamUploadTest, EachRowShapeRecordsItsWords) {
    // A packed array is sent from element 0 to the end of the pending range: [2,4) gives four
    // elements, count word 0x40000. At a register place only the pending part goes, two elements
    // at 0x10000 + 2 * 16 = 0x10020. There, float and float2 array elements take one four-word
    // constant each, the float repeated and the float2 filled up with zeros.
    const UploadCase cases[] = {
        {"float, packed pixel", 0, 1, true, 0, 0, 0, 0x10010, "CONSTANTS_PS(0x1) 0x10010 0x3F800000\n"},
        {"float, register pixel", 0, 1, false, 0, 0, 0, 0x10010, "CONSTANTS_PS(0x4) 0x10010 0x3F800000 0x0 0x0 0x0\n"},
        {"float3, packed vertex", 2, 0, true, 0, 0, 0, 0x10020, "CONSTANTS_VS(0x3) 0x10020 0x3F800000 0x0 0x0\n"},
        {"int, register vertex", 4, 0, false, 0, 0, 0, 0x10000, "CONSTANTS_VS(0x1) 0x10000 0x3F800000\n"},
        {"float4[6] pending [2,4), packed", 7, 0, true, 6, 2, 2, 0x60000,
         "CONSTANT_ARRAY_VS(0x10) 0x60000 0x40000" + wordRun(1, 16) + "\n"},
        {"float4[6] pending [2,4), register", 7, 0, false, 6, 2, 2, 0x10000,
         "CONSTANT_ARRAY_VS(0x10) 0x10020 0x20000" + wordRun(9, 16) + "\n"},
        {"float[3] pending [0,3), register", 8, 0, false, 3, 0, 3, 0x10000,
         "CONSTANTS_VS(0x4) 0x10000 0x1 0x1 0x1 0x1\nCONSTANTS_VS(0x4) 0x10010 0x2 0x2 0x2 0x2\n"
         "CONSTANTS_VS(0x4) 0x10020 0x3 0x3 0x3 0x3\n"},
        {"float2[4] pending [1,3), register", 14, 1, false, 4, 1, 2, 0x20000,
         "CONSTANTS_PS(0x4) 0x20010 0x3 0x4 0x0 0x0\nCONSTANTS_PS(0x4) 0x20020 0x5 0x6 0x0 0x0\n"},
        {"float[3] packed sends from element 0", 8, 1, true, 3, 1, 1, 0x30000,
         "CONSTANT_ARRAY_PS(0x4) 0x30000 0x20000 0x1 0x2\n"},
        {"float4x4[4] start 1, register", 12, 0, false, 4, 1, 1, 0x10000,
         "CONSTANT_ARRAY_VS(0x40) 0x10040 0x10000" + wordRun(17, 32) + "\n"},
        {"float4[8] start beyond the bound count, register", 7, 0, false, 2, 3, 2, 0x10000, ""},
        {"short bool array inline, packed", 10, 1, true, 4, 0, 2, 0x40000,
         "CONSTANT_ARRAY_PS(0x4) 0x40000 0x20000 0x0 0x1\n"},
    };
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new block for each case, so no location from an earlier case can add a command to the
        // text.
        OwnedBlock block(&kShapeDesc);
        block->setFloat(0, 1.0f);
        block->setFloat3(2, 1.0f, 0.0f, 0.0f);
        // The bit pattern of 1.0f, so an int that went through a float conversion would show up as
        // a different word.
        block->setInt(4, 0x3F800000);
        const uint32_t bools[2] = {0, 1};
        block->setBoolArray(10, 0, 2, bools);
        // Four rows read the same words. Each size is the row's declared element count times its
        // element size, here 8 * 16 bytes.
        ASSERT_TRUE(block->bindArraySource(7, m_words, 8 * 16));
        ASSERT_TRUE(block->bindArraySource(8, m_words, 3 * 4));
        ASSERT_TRUE(block->bindArraySource(12, m_words, 4 * 64));
        ASSERT_TRUE(block->bindArraySource(14, m_words, 4 * 8));
        vxgl::S_PARAM_ROW& row = block->row(c.row);
        (c.packed ? row.location : row.registerLocation)[c.stage] = c.location;
        // Written after the setters and bindings, so that the case's values replace whatever those
        // calls left in these fields.
        row.boundCount[c.stage] = c.bound;
        row.pendingStart = c.start;
        row.pendingCount = c.count;
        const uint64_t dirty = block->dirtyMask;
        // The other rows hold values too, but the mask has only this row's bit.
        EXPECT_EQ(record(block.get(), uint64_t(1) << c.row), c.expected);
        // The pending range is used up even when nothing was recorded, as in the case that starts
        // beyond the bound count.
        EXPECT_EQ(row.pendingStart, 0);
        EXPECT_EQ(row.pendingCount, 0);
        EXPECT_EQ(block->dirtyMask, dirty) << "the caller clears the dirty mask";
    }
}

TEST_F(ShaderParamUploadTest, ExtendedStagesNeedTheirFlagsAndOneStageFormsUsePackedOnly) {
    OwnedBlock block(&kShapeDesc);
    block->setFloat(0, 2.0f);
    vxgl::S_PARAM_ROW& row = block->row(0);
    row.location[vxgl::SHADER_STAGE_HULL] = 0x10000;
    row.location[vxgl::SHADER_STAGE_COMPUTE] = 0x10004;
    EXPECT_EQ(record(block.get(), 1), "") << "extended stages are skipped without their flags";
    // The two bits let the hull and compute stages through. Their locations were already set for
    // the upload above, so the flags alone make the difference.
    row.extendedFlags = 0b1001;
    EXPECT_EQ(record(block.get(), 1), "CONSTANTS_HS(0x1) 0x10000 0x40000000\nCONSTANTS_CS(0x1) 0x10004 0x40000000\n");
    EXPECT_EQ(record(block.get(), 0), "") << "an empty mask records nothing";

    row.registerLocation[vxgl::SHADER_STAGE_VERTEX] = 0x10020;
    // One start point serves both uploads below, so the final text also proves that the first
    // added nothing.
    const uint32_t* from = m_recorder->getCursor();
    block->uploadVertexStage(m_recorder, 1);
    EXPECT_EQ(wordsSince(from).size(), 0u) << "one-stage uploads use the packed location only";
    row.location[vxgl::SHADER_STAGE_VERTEX] = 0x10030;
    block->uploadVertexStage(m_recorder, 1);
    const std::vector<uint32_t> words = wordsSince(from);
    EXPECT_EQ(testsupport::disassembleDisplayList(words.data(), words.data() + words.size()),
              "CONSTANTS_VS(0x1) 0x10030 0x40000000\n");

    // recordRowArray sends float4 elements to every located stage, capped by each bound count.
    row.boundCount[vxgl::SHADER_STAGE_VERTEX] = 1;
    // The pixel stage has only a register place, which is used, while the vertex stage has both
    // and takes the packed 0x10030. Two elements are offered: the vertex bound count of 1 cuts
    // them to one, the pixel count of 4 lets both pass.
    row.registerLocation[vxgl::SHADER_STAGE_PIXEL] = 0x20000;
    row.boundCount[vxgl::SHADER_STAGE_PIXEL] = 4;
    // The hull and compute locations are still set, so without this those stages could record as
    // well.
    row.extendedFlags = 0;
    const float elements[8] = {};
    from = m_recorder->getCursor();
    block->recordRowArray(m_recorder, 0, 2, elements);
    const std::vector<uint32_t> light = wordsSince(from);
    EXPECT_EQ(testsupport::disassembleDisplayList(light.data(), light.data() + light.size()),
              "CONSTANT_ARRAY_VS(0x10) 0x10030 0x10000 0x0 0x0 0x0 0x0\n"
              "CONSTANT_ARRAY_PS(0x10) 0x20000 0x20000 0x0 0x0 0x0 0x0 0x0 0x0 0x0 0x0\n");
}

// A row's place in a vertex program's pixel-stage block is written as a vertex constant: a single
// value as it is, an array with every element the block declares whatever the pending range, and
// the light rows' direct array the same way.
TEST_F(ShaderParamUploadTest, APixelStageBlockPlaceIsWrittenToTheVertexStage) {
    OwnedBlock block(&kShapeDesc);
    block->setFloat(0, 2.0f);
    // The handle reads as 2 << 28, plus the element count 1 << 16, plus the offset 0x20, which
    // makes 0x20010020.
    block->row(0).pixelCopyLocation = vxgl::makeConstantHandle(2, 0x20, 1);
    EXPECT_EQ(record(block.get(), 1), "CONSTANTS_VS(0x1) 0x20010020 0x40000000\n");

    float storage[8 * 4];
    // Integer division gives all four components of element k the value k + 1, so the text shows
    // four words each of 1.0, 2.0 and 3.0.
    for (int i = 0; i < 32; ++i)
        storage[i] = float(i / 4 + 1);
    ASSERT_TRUE(block->bindArraySource(7, storage, sizeof storage));
    block->row(7).pixelCopyLocation = vxgl::makeConstantHandle(2, 0x40, 3);
    // Only element 1 is pending, yet elements 0 to 2 are expected, because the handle declares
    // three.
    block->row(7).pendingStart = 1;
    block->row(7).pendingCount = 1;
    EXPECT_EQ(record(block.get(), CShaderParamBlock::rowBit(7)),
              "CONSTANT_ARRAY_VS(0x10) 0x20030040 0x30000 0x3F800000 0x3F800000 0x3F800000 0x3F800000 0x40000000 "
              "0x40000000 0x40000000 0x40000000 0x40400000 0x40400000 0x40400000 0x40400000\n");

    const float elements[8] = {};
    const uint32_t* from = m_recorder->getCursor();
    // Two elements are offered, but row 0's handle declares one, so a single element is written.
    block->recordRowArray(m_recorder, 0, 2, elements);
    const std::vector<uint32_t> light = wordsSince(from);
    EXPECT_EQ(testsupport::disassembleDisplayList(light.data(), light.data() + light.size()),
              "CONSTANT_ARRAY_VS(0x10) 0x20010020 0x10000 0x0 0x0 0x0 0x0\n");
}

TEST_F(ShaderParamUploadTest, SelectedUploadsWalkTheListOnly) {
    OwnedBlock block(&kShapeDesc, true);
    block->setFloat(0, 1.0f);
    block->setFloat(13, 1.0f);
    block->row(0).location[0] = 0x10000;
    block->row(1).location[0] = 0x10010;
    block->setFloat2(1, 3.0f, 4.0f);
    block->selectRows(0b10);
    block->row(1).location[0] = 0x10010;
    const uint32_t* from = m_recorder->getCursor();
    // The mask names rows 0 and 1, and both have a value and a location. Row 0 stays out only
    // because selectRows was given row 1 alone.
    block->uploadSelected(m_recorder, 0b11);
    const std::vector<uint32_t> words = wordsSince(from);
    EXPECT_EQ(testsupport::disassembleDisplayList(words.data(), words.data() + words.size()),
              "CONSTANTS_VS(0x2) 0x10010 0x40400000 0x40800000\n");
}

} // namespace
