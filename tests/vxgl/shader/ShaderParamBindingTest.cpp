// Parameter binding: locations from stage program bindings over real programs, register tables
// and register assignment against a bitmap.
#include "ShaderParamTestSupport.h"

#include "../dx11/Dx11TestSupport.h"

#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/shader/ShaderRegisterTable.h"
#include "vxgl/shader/StageProgramBinding.h"

#include <gtest/gtest.h>

namespace {

using shadertest::OwnedBlock;
using vxgl::CShaderParamBlock;
using vxgl::S_PARAM_ROW_DESC;
using vxgl::S_PARAM_SET_DESC;

// Columns are name, stage bits, type, element count and flags. The first three rows have the
// vertex bit and take vertex entries 0, 1 and 2; the hull-only row takes none, which is why a
// binding of capacity 3 is enough for this block of four.
const S_PARAM_ROW_DESC kBindRows[] = {
    {"vColor", 0x03, 4, 0, 0},   // 0
    {"vArr", 0x03, 4, 8, 0},     // 1
    {"fMissing", 0x03, 1, 0, 0}, // 2
    {"vHullOnly", 0x04, 4, 0, 0} // 3
};
const S_PARAM_SET_DESC kBindDesc = {nullptr, 0, 4, kBindRows};

class ShaderParamBindingTest : public dx11test::GpuFixture {
protected:
    void TearDown() override {
        // Bindings go first because each refers to its program, and both lists go before the base
        // teardown because they were made with the fixture's allocator and services.
        for (vxgl::CStageProgramBinding* binding : m_bindings)
            vxgl::destroyStageProgramBinding(binding);
        for (vxgl::CDX11ShaderConstTable* program : m_programs)
            program->release();
        GpuFixture::TearDown();
    }

    // A vertex program declaring vColor and vArr with `elements` elements at b1.
    vxgl::CDX11ShaderConstTable* program(uint32_t elements, bool withColor = true) {
        platform::gpu::ProgramBuilder builder(0);
        // Slot 1 holds 256 bytes. The array starts at byte 16 even when the colour is left out, so
        // programs with different element counts still place it at the same spot; at most 15
        // elements fit.
        builder.constantBuffer("Params", 256, 1);
        if (withColor)
            builder.variable("vColor", 0, 16);
        builder.variable("vArr", 16, 16 * elements, elements);
        builder.input("POSITION", 0, 0);
        const std::vector<uint8_t> bytes = builder.build();
        vxgl::CDX11ShaderConstTable* shader = vxgl::createVertexShader(m_services.get(), bytes.data(), bytes.size());
        m_programs.push_back(shader);
        return shader;
    }

    vxgl::CStageProgramBinding* bindingOf(vxgl::CDX11ShaderConstTable* shader, const CShaderParamBlock* block,
                                          uint32_t capacity = 3) {
        // The binding is recorded before it is filled, so teardown frees it whatever the
        // expectations say. A null block leaves the entries unfilled, for tests that check the
        // result of bindVertexRows themselves.
        vxgl::CStageProgramBinding* binding = vxgl::createStageProgramBinding(capacity, shader, &m_allocator);
        m_bindings.push_back(binding);
        if (block != nullptr) {
            EXPECT_TRUE(binding->bindVertexRows(block, 0, ~uint64_t(0)));
        }
        return binding;
    }

    std::vector<vxgl::CStageProgramBinding*> m_bindings;
    std::vector<vxgl::CDX11ShaderConstTable*> m_programs;
};

TEST_F(ShaderParamBindingTest, ProgramLocationsBindRowsAndMarkOnlyMovedOrGrownOnes) {
    OwnedBlock block(&kBindDesc);
    float storage[8 * 4] = {};
    ASSERT_TRUE(block->bindArraySource(1, storage, sizeof storage));
    vxgl::CStageProgramBinding* four = bindingOf(program(4), block.get());
    ASSERT_NE(four, nullptr);
    // The location carries the declared element count, while baseLocation names the same place as
    // a single element.
    EXPECT_EQ(four->entries()[1].location, vxgl::makeConstantHandle(1, 16, 4));
    EXPECT_EQ(four->entries()[1].baseLocation, vxgl::makeConstantHandle(1, 16, 1));
    EXPECT_EQ(four->entries()[2].location, 0u) << "fMissing is not declared";

    // Every vertex location was 0 before, so both declared rows count as moved. The array is bound
    // with the 4 elements the program declares, not the 8 its source holds.
    block->bindVertexLocations(four, 0, false);
    EXPECT_EQ(block->row(0).location[0], vxgl::makeConstantHandle(1, 0, 1));
    EXPECT_EQ(block->row(1).boundCount[0], 4);
    EXPECT_EQ(block->row(1).pendingCount, 4);
    EXPECT_EQ(block->dirtyMask, 0b011u);
    EXPECT_EQ(block->usedMask, 0b011u);
    EXPECT_EQ(block->boundStageShaders[0], four->program);

    // Clearing the mask and the pending count by hand stands for a finished upload, so whatever is
    // marked afterwards comes from the next bind alone.
    block->dirtyMask = 0;
    block->row(1).pendingCount = 0;
    block->bindVertexLocations(four, 0, false);
    EXPECT_EQ(block->dirtyMask, 0u) << "the same places cost no upload";
    block->bindVertexLocations(four, 0, true);
    EXPECT_EQ(block->dirtyMask, 0b011u) << "force marks every bound row";
    EXPECT_EQ(block->row(1).pendingCount, 4);

    // The program now declares eight elements at the same place: only the new ones are sent...
    vxgl::CStageProgramBinding* eight = bindingOf(program(8), block.get());
    // Going back to the four-element program first makes boundCount 4, the number the growth to 8
    // is measured against.
    block->bindVertexLocations(four, 0, false);
    block->dirtyMask = 0;
    block->row(1).pendingStart = 0;
    block->row(1).pendingCount = 0;
    // Elements 0 to 3 were bound already, so the pending range is 4 to 7. The colour did not move
    // and stays unmarked.
    block->bindVertexLocations(eight, 0, false);
    EXPECT_EQ(block->row(1).pendingStart, 4);
    EXPECT_EQ(block->row(1).pendingCount, 4);
    EXPECT_EQ(block->dirtyMask, 0b010u);
    // ...unless something was pending already.
    block->bindVertexLocations(four, 0, false);
    block->row(1).pendingStart = 0;
    block->row(1).pendingCount = 2;
    // One range cannot hold a gap: elements 0 and 1 were pending and 4 to 7 are new, so the result
    // runs from 0 to 7 and sends 2 and 3 as well.
    block->bindVertexLocations(eight, 0, false);
    EXPECT_EQ(block->row(1).pendingStart, 0);
    EXPECT_EQ(block->row(1).pendingCount, 8);

    // A row the program does not declare loses the stage; it stays used while the pixel stage has it.
    block->row(0).location[1] = 0x10000;
    // The location planted in stage 1 stands for a pixel binding. Losing the vertex location must
    // not clear the row's used bit while that one is set.
    block->bindVertexLocations(bindingOf(program(8, false), block.get()), 0, false);
    EXPECT_EQ(block->row(0).location[0], 0u);
    EXPECT_TRUE(block->isUsed(0));
    block->row(0).location[1] = 0;
    // Row 0 had already lost its vertex location, so its used bit can only go if this bind looks
    // at the pixel location again.
    block->bindVertexLocations(nullptr, 0, false);
    EXPECT_EQ(block->usedMask, 0u) << "a null table unbinds every row of the stage";
    EXPECT_EQ(block->row(1).location[0], 0u);
    EXPECT_EQ(block->boundStageShaders[0], nullptr);
}

TEST_F(ShaderParamBindingTest, EntriesPastTheCapacityCountAsNotFound) {
    OwnedBlock block(&kBindDesc);
    vxgl::CStageProgramBinding* small = bindingOf(program(4), nullptr, 2);
    // Failure is not all or nothing: the entries that fit are still filled, and the check on row 0
    // below depends on it.
    EXPECT_FALSE(small->bindVertexRows(block.get(), 0, ~uint64_t(0))) << "three rows do not fit two entries";
    // A planted location shows that the bind clears a row it cannot find instead of skipping it.
    block->row(2).location[0] = 0x10000;
    // A row's entry is the base plus its vertex index. With base 1, row 0 reads entry 1, and rows
    // 1 and 2 would read entries 2 and 3, both past the capacity of 2.
    block->bindVertexLocations(small, 1, false);
    EXPECT_NE(block->row(0).location[0], 0u) << "entry 1 is vArr's";
    EXPECT_EQ(block->row(2).location[0], 0u) << "entry 3 lies past the binding";
    block->bindVertexLocations(small, 2, false);
    EXPECT_EQ(block->row(0).location[0], 0u) << "a base past the entries is no table";
}

TEST_F(ShaderParamBindingTest, RegisterTablesBindPresentStagesOnly) {
    OwnedBlock block(&kBindDesc);
    float storage[8 * 4] = {};
    block->bindArraySource(1, storage, sizeof storage);
    vxgl::S_REGISTER_LAYOUT_CONTEXT context{};
    // Room for two vertex entries, although the block has three vertex rows; the third one
    // exercises the lookup past the end.
    context.stageRowCounts[0] = 2;
    vxgl::CShaderRegisterTable* table = vxgl::createRegisterTable(context, &m_allocator);
    ASSERT_NE(table, nullptr);
    vxgl::resetRegisterTable(table);
    // 0x8000 marks a stage as absent from the table. Binding leaves the locations of such a stage
    // alone, whereas a present stage clears the rows it does not find.
    table->stageCounts[1] = table->stageCounts[2] = 0x8000;
    table->stageCounts[3] = table->stageCounts[4] = table->stageCounts[5] = 0x8000;
    *table->entryAt(0, 0) = {0x10000, 0};
    *table->entryAt(0, 1) = {0x10010, 6};
    // Row 3 has no vertex index, so bit 3 of the used mask checked below comes from what is set
    // here and not from the table.
    block->row(3).registerLocation[vxgl::SHADER_STAGE_HULL] = 0x30000;
    block->row(3).extendedFlags = 1;
    uint32_t next[6] = {};
    const bool force[6] = {};
    block->bindRegisterTable(table, next, force);
    EXPECT_EQ(block->row(0).registerLocation[0], 0x10000u);
    EXPECT_EQ(block->row(1).registerLocation[0], 0x10010u);
    EXPECT_EQ(block->row(1).boundCount[0], 6);
    EXPECT_EQ(block->row(1).pendingCount, 6);
    EXPECT_EQ(block->row(2).registerLocation[0], 0u) << "an entry past the stage's count is not found";
    // The cursor moves on by the block's three vertex rows, not by the two entries the table
    // holds.
    EXPECT_EQ(next[0], 3u);
    EXPECT_EQ(block->row(3).registerLocation[vxgl::SHADER_STAGE_HULL], 0x30000u) << "the absent hull stage is left";
    EXPECT_EQ(block->usedMask, 0b1011u);
    table->release();
}

TEST_F(ShaderParamBindingTest, RegisterAssignmentRefusesMarkedAndOverlappingRegisters) {
    const S_PARAM_ROW_DESC rows[] = {{"mA", 0x01, 7, 0, 0}, {"vB", 0x01, 4, 4, 0}, {"fC", 0x01, 1, 0, 0}};
    const S_PARAM_SET_DESC desc = {nullptr, 0, 3, rows};
    OwnedBlock block(&desc);
    vxgl::CStageProgramBinding* binding = vxgl::createStageProgramBinding(3, nullptr, &m_allocator);
    m_bindings.push_back(binding);
    // Entries are location, base location and count. The low 16 bits are a byte offset and a
    // register is 16 bytes: mA takes registers 0 to 3, vB 8 to 11 (0x80 / 16 = 8), and fC register
    // 9.
    binding->entries()[0] = {0x10000, 0x10000, 1};
    binding->entries()[1] = {0x40080, 0x10080, 4};
    binding->entries()[2] = {0x10090, 0x10090, 1};
    uint64_t bitmap[2] = {0b0100, 0};
    // The result is the index of the first row that cannot be placed, or -1 when all could be.
    EXPECT_EQ(block->assignVertexRegisters(binding, 0, bitmap), 0) << "register 2 of the matrix is taken";
    bitmap[0] = 0;
    EXPECT_EQ(block->assignVertexRegisters(binding, 0, bitmap), 2) << "fC lies inside vB's four registers";
    // Rows placed before the refused one keep their registers and their marks, so a failed call
    // still changes both the block and the bitmap.
    EXPECT_EQ(block->row(0).registerLocation[0], 0x10000u);
    EXPECT_EQ(block->row(1).boundCount[0], 4);
    EXPECT_EQ(bitmap[0], 0xFu | 0xF0ull << 4) << "the matrix and the array are marked";
    EXPECT_TRUE(vxgl::testRegisterRange(bitmap, 0x30, 1));
    // Byte 0xC0 is register 12, the first one after vB, so a range may begin right where another
    // ends.
    EXPECT_FALSE(vxgl::testRegisterRange(bitmap, 0xC0, 4));

    // Overlap is a matter of whole locations: a row placed in another slot at the same byte
    // offsets does not contain fC's location.
    OwnedBlock other(&desc);
    other->row(1).registerLocation[0] = 0x40080;
    other->row(1).boundCount[0] = 4;
    vxgl::CStageProgramBinding* skipsB = vxgl::createStageProgramBinding(3, nullptr, &m_allocator);
    m_bindings.push_back(skipsB);
    skipsB->entries()[0] = {0x10000, 0x10000, 1};
    // An all-zero entry offers no place for vB, so its registers are not marked in the fresh
    // bitmap and register 9 is still free when fC is reached.
    skipsB->entries()[1] = {0, 0, 0};
    skipsB->entries()[2] = {0x10090, 0x10090, 1};
    uint64_t fresh[2] = {};
    EXPECT_EQ(other->assignVertexRegisters(skipsB, 0, fresh), -1);
    EXPECT_EQ(other->row(2).registerLocation[0], 0x10090u);

    // An array of 20 matrices takes 80 registers: any count the bitmap can hold is placed.
    const S_PARAM_ROW_DESC bigRows[] = {{"mBig", 0x01, 7, 20, 0}};
    const S_PARAM_SET_DESC bigDesc = {nullptr, 0, 1, bigRows};
    OwnedBlock big(&bigDesc);
    vxgl::CStageProgramBinding* bigBinding = vxgl::createStageProgramBinding(1, nullptr, &m_allocator);
    m_bindings.push_back(bigBinding);
    bigBinding->entries()[0] = {0x10000, 0x10000, 20};
    uint64_t roomy[2] = {};
    EXPECT_EQ(big->assignVertexRegisters(bigBinding, 0, roomy), -1);
    // The 80 registers fill the 64 bits of the first word and the low 16 of the second.
    EXPECT_EQ(roomy[0], ~0ull);
    EXPECT_EQ(roomy[1], 0xFFFFull);

    // A range across a word boundary marks and tests both words.
    uint64_t wide[2] = {};
    // Registers 62 to 65 are the top two bits of one word and the low two of the next. The test
    // over 60 to 64 starts on free registers and still has to find 62.
    vxgl::markRegisterRange(wide, 62 * 16, 4);
    EXPECT_EQ(wide[0], 3ull << 62);
    EXPECT_EQ(wide[1], 3u);
    EXPECT_TRUE(vxgl::testRegisterRange(wide, 60 * 16, 5));
}

} // namespace

namespace {

TEST(RegisterRanges, MarksAndTestsCoverExactlyTheirRegisters) {
    struct Case {
        const char* name;
        uint32_t markLocation, markCount, testLocation, testCount;
        bool taken;
    };
    // Locations are written as register times 16. Ranges are half open: 60 with 8 covers 60 to 67,
    // and 10 with 100 covers 10 to 109. The bitmap ends at register 4095, so 4090 with 6 just fits
    // and 4090 with 7 does not.
    const Case cases[] = {
        {"8 from register 60 reach register 65", 60 * 16, 8, 65 * 16, 1, true},
        {"and stop before register 68", 60 * 16, 8, 68 * 16, 4, false},
        {"an overlap only in the following word", 64 * 16, 1, 62 * 16, 3, true},
        {"a count of 0 tests false", 0, 64, 0, 0, false},
        {"slot and element bits are ignored", 0x10, 1, 0x30010, 1, true},
        {"a range of 100 covers every register", 10 * 16, 100, 109 * 16, 1, true},
        {"and not the one after", 10 * 16, 100, 110 * 16, 1, false},
        {"a range past register 4095 is taken", 0, 0, 4090 * 16, 7, true},
        {"the last registers themselves are free", 0, 0, 4090 * 16, 6, false},
    };
    for (const Case& c : cases) {
        uint64_t bitmap[64] = {};
        vxgl::markRegisterRange(bitmap, c.markLocation, c.markCount);
        EXPECT_EQ(vxgl::testRegisterRange(bitmap, c.testLocation, c.testCount), c.taken) << c.name;
    }
    uint64_t bitmap[64] = {};
    vxgl::markRegisterRange(bitmap, 60 * 16, 8);
    EXPECT_EQ(bitmap[0], 0xFull << 60);
    EXPECT_EQ(bitmap[1], 0xFull);
    // The range would reach register 4096, so it is dropped whole; even 4090 to 4095, which do
    // exist, stay unmarked. Testing such a range reports it as taken.
    vxgl::markRegisterRange(bitmap, 4090 * 16, 7);
    // A count of 0 marks nothing, so bit 0 must still be clear in the last check.
    vxgl::markRegisterRange(bitmap, 0, 0);
    EXPECT_EQ(bitmap[63], 0u) << "a range past the end marks nothing";
    EXPECT_EQ(bitmap[0], 0xFull << 60);
}

TEST_F(ShaderParamBindingTest, MaskBitsSelectRowsAndCapacityZeroHoldsOneEntry) {
    // A full block of 64 rows, one of which the vertex stage does not use.
    std::vector<S_PARAM_ROW_DESC> rows(64, S_PARAM_ROW_DESC{"vColor", 0x01, 4, 0, 0});
    // Putting this row near the front makes row numbers and entry numbers differ from row 1 on: 64
    // rows need only 63 entries.
    rows[1] = S_PARAM_ROW_DESC{"vHullOnly", 0x04, 4, 0, 0}; // no vertex index: never takes an entry
    const S_PARAM_SET_DESC desc = {nullptr, 0, uint32_t(rows.size()), rows.data()};
    OwnedBlock block(&desc);
    vxgl::CDX11ShaderConstTable* shader = program(4);
    ASSERT_NE(block.get(), nullptr);
    EXPECT_TRUE(bindingOf(shader, nullptr, 63)->bindVertexRows(block.get(), 0, ~uint64_t(0)));
    EXPECT_FALSE(bindingOf(shader, nullptr, 62)->bindVertexRows(block.get(), 0, ~uint64_t(0)));
    // Mask bits count rows, not entries. Without row 63 there remain rows 0 and 2 to 62, exactly
    // 62 entries; if bits counted entries, bit 63 would select nothing and this call would fail as
    // the one before.
    EXPECT_TRUE(bindingOf(shader, nullptr, 62)->bindVertexRows(block.get(), 0, ~uint64_t(0) >> 1))
        << "bit 63 clear: row 63 is not selected";
    // Capacity 0 still has a readable entry 0, but no row may be stored there.
    vxgl::CStageProgramBinding* empty = bindingOf(shader, nullptr, 0);
    EXPECT_TRUE(empty->bindVertexRows(block.get(), 0, 0)) << "no row selected";
    EXPECT_FALSE(empty->bindVertexRows(block.get(), 0, 1));
    EXPECT_EQ(empty->entries()[0].location, 0u) << "the one entry of capacity 0 stays zero";
}

} // namespace
