// Parameter blocks: rows built from description chains, lookups, compare-and-mark setters against a
// model, array setters and their pending ranges, sources and row selection.
#include "ShaderParamTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using shadertest::kShapeDesc;
using shadertest::OwnedBlock;
using vxgl::CShaderParamBlock;
using vxgl::S_PARAM_ROW_DESC;
using vxgl::S_PARAM_SET_DESC;

const S_PARAM_ROW_DESC kBaseRows[] = {{"vA", 0x01, 4, 0, 0}, {"vB", 0x02, 4, 0, 0}, {"vShared", 0x03, 4, 0, 0}};
const S_PARAM_SET_DESC kBaseDesc = {nullptr, 0, 3, kBaseRows};
// The derived vShared has the pixel and compute bits but not the vertex one, so its stages differ
// from those of the parent row with the same name.
const S_PARAM_ROW_DESC kDerivedRows[] = {{"vShared", 0x22, 4, 0, 0}, {"vC", 0x01, 1, 0, 0}};
// The 3 is the number of rows that come before these in the chain, so the two derived rows become
// rows 3 and 4 of the block.
const S_PARAM_SET_DESC kDerivedDesc = {&kBaseDesc, 3, 2, kDerivedRows};

TEST(ShaderParamBlockTest, RowsComeParentFirstWithPerStageIndicesAndInlineRule) {
    OwnedBlock block(&kDerivedDesc);
    ASSERT_NE(block.get(), nullptr);
    EXPECT_EQ(block->rowCount, 5u);
    EXPECT_EQ(block->referenceCount, 1u);
    EXPECT_EQ(block->dirtyMask, 0u) << "a new block has nothing to send";
    // Vertex: vA, vShared, vC; pixel: vB, vShared, vShared(derived); compute: the derived vShared.
    const int16_t vertex[5] = {0, -1, 1, -1, 2};
    const int16_t pixel[5] = {-1, 0, 1, 2, -1};
    // Each stage numbers its own rows from 0 in block order, and -1 means the row is not used
    // there. Both vShared rows keep a number, since hiding affects lookups by name and not the
    // layout.
    for (uint32_t n = 0; n < 5; ++n) {
        EXPECT_EQ(block->row(n).stageIndex[vxgl::SHADER_STAGE_VERTEX], vertex[n]) << n;
        EXPECT_EQ(block->row(n).stageIndex[vxgl::SHADER_STAGE_PIXEL], pixel[n]) << n;
    }
    EXPECT_EQ(block->row(3).stageIndex[vxgl::SHADER_STAGE_COMPUTE], 0);
    EXPECT_EQ(block->stageRowCounts[vxgl::SHADER_STAGE_VERTEX], 3u);
    EXPECT_EQ(block->stageRowCounts[vxgl::SHADER_STAGE_COMPUTE], 1u);

    OwnedBlock shapes(&kShapeDesc);
    // Inline: single values and int/bool arrays of at most four; the rest waits for a source.
    const int16_t kinds[14] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 1};
    // Row 6 is a single matrix and still has no inline value: its sixteen floats exceed the four
    // words a row stores itself.
    for (uint32_t n = 0; n < 14; ++n)
        EXPECT_EQ(shapes->row(n).sourceKind, kinds[n]) << shadertest::kShapeRows[n].name;
}

TEST(ShaderParamBlockTest, BlocksAboveSixtyFourRowsAreRefused) {
    std::vector<S_PARAM_ROW_DESC> rows(65, S_PARAM_ROW_DESC{"vX", 0x01, 4, 0, 0});
    const S_PARAM_SET_DESC big = {nullptr, 0, 65, rows.data()};
    // The memory is sized for 65 rows and used for both calls, so the refusal comes from the row
    // limit and not from lack of space. The limit matches the 64-bit row masks.
    std::vector<uint8_t> memory(CShaderParamBlock::getBlockSize(&big));
    EXPECT_EQ(CShaderParamBlock::construct(memory.data(), &big), nullptr);
    const S_PARAM_SET_DESC fits = {nullptr, 0, 64, rows.data()};
    EXPECT_NE(CShaderParamBlock::construct(memory.data(), &fits), nullptr);
}

TEST(ShaderParamBlockTest, LookupsWalkTheChainAndDerivedNamesHideTheParent) {
    OwnedBlock block(&kDerivedDesc);
    // The search starts at the derived set and goes to the parent only when the name is not there.
    EXPECT_EQ(block->findRow("vShared"), 3) << "the derived row hides the parent's";
    EXPECT_EQ(block->findRow("vB"), 1);
    EXPECT_EQ(block->findRow("missing"), -1);
    // A handle packs the block row in the low byte and the position within the row's own set above
    // it. vC is row 4 and position 1 of the derived rows, giving 4 + 256 = 260.
    EXPECT_EQ(block->findRowHandle("vC"), 4 | 1 << 8);
    EXPECT_EQ(block->findRowHandle("vB"), 1 | 1 << 8);
    // The hint's row matches; a stale hint falls back to the position, then to the name.
    EXPECT_EQ(block->resolveHandle(1 | 1 << 8, "vB"), 1 | 1 << 8);
    // Row 0 is vA, so the hinted row fails, but position 1 of the derived set is vC and leads to
    // row 4.
    EXPECT_EQ(block->resolveHandle(0 | 1 << 8, "vC"), 4 | 1 << 8);
    // Position 5 lies past the two derived rows, so only the search by name is left.
    EXPECT_EQ(block->resolveHandle(0 | 5 << 8, "vC"), 4 | 1 << 8);
    EXPECT_EQ(block->resolveHandle(2 | 0 << 8, "nothing"), -1);
    EXPECT_EQ(block->getRowDesc(4)->name, std::string("vC"));
}

// Compare-and-mark against a model: the dirty bit is set exactly when a value changed since the
// last clear (NaN never equals).
TEST(ShaderParamBlockTest, SettersMarkExactlyTheChangesOfAModel) {
    OwnedBlock block(&kShapeDesc);
    // A fixed seed makes each run take the same steps. With so few values to choose from, writes
    // that repeat the stored value are frequent.
    std::mt19937 random(7);
    const float choices[4] = {0.0f, 1.0f, -2.5f, std::numeric_limits<float>::quiet_NaN()};
    float model[6][4] = {};
    uint64_t expected = 0;
    for (int step = 0; step < 2000; ++step) {
        const uint32_t n = random() % 6;
        float v[4];
        for (float& f : v)
            f = choices[random() % 4];
        const uint32_t components[6] = {1, 2, 3, 4, 1, 1};
        bool changed = false;
        if (n >= 4) {
            // int and bool take words; NaN bits compare equal as words.
            uint32_t word = uint32_t(random() % 3);
            uint32_t stored;
            // The model keeps int and bool rows as raw bits in its float array, so they are copied
            // in and out and never compared as floats.
            std::memcpy(&stored, &model[n][0], 4);
            changed = stored != word;
            std::memcpy(&model[n][0], &word, 4);
            if (n == 4)
                block->setInt(n, int32_t(word));
            else
                block->setBool(n, word);
        } else {
            for (uint32_t k = 0; k < components[n]; ++k) {
                // Writing the negated equality this way makes NaN over NaN a change. The store is
                // a separate statement because the short-circuit would otherwise skip components
                // after the first difference.
                changed = changed || !(model[n][k] == v[k]);
                model[n][k] = v[k];
            }
            // Rows 0 and 3 go through the free functions and the others through the members, so
            // both ways in are held to the same rule.
            if (n == 0)
                vxgl::setParamSlotFloat(block.get(), n, v[0]);
            else if (n == 1)
                block->setFloat2(n, v[0], v[1]);
            else if (n == 2)
                block->setFloat3(n, v[0], v[1], v[2]);
            else
                vxgl::setParamSlotVector4(block.get(), n, v);
        }
        if (changed)
            expected |= uint64_t(1) << n;
        // Comparing the whole mask also catches a setter that marks some other row. It is fatal
        // because every later step builds on this state.
        ASSERT_EQ(block->dirtyMask, expected) << "step " << step << " row " << n;
        // Only the marks are cleared, not the values, so writing the same value again afterwards
        // must leave the row unmarked.
        if (random() % 5 == 0) {
            block->dirtyMask = 0;
            expected = 0;
        }
    }
    EXPECT_EQ(block->row(3).pendingCount, 0) << "value setters leave the pending range alone";
}

TEST(ShaderParamBlockTest, ArraySettersWidenThePendingRangeAndStayInsideTheRow) {
    OwnedBlock block(&kShapeDesc);
    float storage[8 * 4] = {};
    ASSERT_TRUE(block->bindArraySource(7, storage, sizeof storage));
    const float two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The pending range was empty at 0, and widening it to take in elements 5 and 6 gives 0 to 6,
    // a count of 7.
    block->setVector4Array(7, 5, 2, two);
    EXPECT_EQ(block->row(7).pendingStart, 0) << "after an upload the range starts at element 0";
    EXPECT_EQ(block->row(7).pendingCount, 7);
    // Element 5 begins at float 20, and element 6 ends at float 27.
    EXPECT_EQ(storage[20], 1.0f);
    EXPECT_EQ(storage[27], 8.0f);
    block->row(7).pendingStart = 4;
    block->row(7).pendingCount = 1;
    // Element 4 was pending and element 2 is written, so the range becomes 2 to 4 and includes
    // element 3, which nobody wrote.
    block->setVector4Array(7, 2, 1, two);
    EXPECT_EQ(block->row(7).pendingStart, 2);
    EXPECT_EQ(block->row(7).pendingCount, 3);

    // Past the row's elements nothing is written beyond them.
    float guarded[10 * 4];
    // The buffer has two elements more than are bound, filled with -1 to show up any write past
    // the eighth.
    std::fill(std::begin(guarded), std::end(guarded), -1.0f);
    ASSERT_TRUE(block->bindArraySource(7, guarded, 8 * 16));
    const float many[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    // Elements 6 to 9 are asked for and only 6 and 7 exist, so the write is cut short rather than
    // refused.
    block->setVector4Array(7, 6, 4, many);
    EXPECT_EQ(guarded[31], 9.0f);
    EXPECT_EQ(guarded[32], -1.0f) << "element 8 lies past the row";
    block->dirtyMask = 0;
    // Element 8 is one past the last, so nothing is left after the cut and the row must not be
    // marked either.
    block->setVector4Array(7, 8, 1, many);
    EXPECT_EQ(block->dirtyMask, 0u) << "an array write wholly past the row is ignored";

    // Matrix and float arrays without storage are ignored.
    block->setMatrixArray(12, 0, 1, many);
    block->setMatrix(6, many);
    block->setFloatArray(8, 0, 1, many);
    EXPECT_EQ(block->dirtyMask, 0u);
}

TEST(ShaderParamBlockTest, ShortIntArraysAreInlineAndMarkOnlyChanges) {
    OwnedBlock block(&kShapeDesc);
    const int32_t same[3] = {0, 0, 0};
    block->setIntArray(9, 0, 3, same);
    EXPECT_EQ(block->dirtyMask, 0u);
    const int32_t changed[3] = {0, 5, 0};
    block->setIntArray(9, 0, 3, changed);
    EXPECT_EQ(block->dirtyMask, uint64_t(1) << 9);
    // Only the middle int differs, but the pending range covers all three written elements; the
    // comparison decides whether to mark, not how much to send.
    EXPECT_EQ(block->row(9).pendingCount, 3);
    block->dirtyMask = 0;
    const uint32_t words[6] = {1, 1, 1, 1, 1, 1};
    // Starting at word 2, only words 2 and 3 fit inline and the other four are dropped. The
    // pending range again starts at 0 and so counts 4.
    block->setBoolArray(10, 2, 6, words);
    EXPECT_EQ(shadertest::floatAt(block->row(10), 0), 0.0f);
    uint32_t stored[4];
    std::memcpy(stored, block->row(10).value, 16);
    EXPECT_EQ(stored[3], 1u);
    EXPECT_EQ(block->row(10).pendingCount, 4) << "words past the four inline ones are dropped";
}

TEST(ShaderParamBlockTest, SourcesBindRefuseUnbindAndClampPending) {
    OwnedBlock block(&kShapeDesc);
    uint8_t bytes[256] = {};
    struct Case {
        uint32_t row;
        bool accepted;
    };
    // Single vectors and short int/bool arrays stay inline; a single matrix and longer arrays bind.
    for (const Case& c : {Case{3, false}, Case{10, false}, Case{9, false}, Case{11, true}, Case{6, true},
                          Case{8, true}}) {
        EXPECT_EQ(block->bindBufferSource(c.row, bytes, 64), c.accepted) << c.row;
    }
    // A refused bind leaves the row inline, with its own value still in use.
    EXPECT_EQ(block->row(3).sourceKind, vxgl::PARAM_SOURCE_INLINE);
    EXPECT_EQ(block->row(6).elementCount, 0) << "a single matrix keeps count 0";

    block->row(7).pendingStart = 4;
    block->row(7).pendingCount = 4;
    // 100 / 16 gives 6 whole elements. The pending range 4 to 7 is cut at the new end and keeps
    // elements 4 and 5.
    ASSERT_TRUE(block->bindArraySource(7, bytes, 100));
    EXPECT_EQ(block->row(7).elementCount, 6) << "100 bytes hold six whole float4";
    EXPECT_EQ(block->row(7).pendingStart, 4);
    EXPECT_EQ(block->row(7).pendingCount, 2);
    // The row points at the caller's buffer and does not copy it, so the buffer has to stay alive
    // while it is bound.
    EXPECT_EQ(block->row(7).storage(), bytes);

    block->dirtyMask = uint64_t(1) << 7;
    // A null source is accepted and unbinds. The element count returns from the 6 that fitted to
    // the 8 of the description.
    EXPECT_TRUE(block->bindArraySource(7, nullptr, 0));
    EXPECT_EQ(block->row(7).sourceKind, vxgl::PARAM_SOURCE_NONE);
    EXPECT_EQ(block->row(7).elementCount, 8);
    EXPECT_EQ(block->dirtyMask, 0u) << "unbinding drops the row's dirty bit";

    // A versioned source points into the current copy.
    alignas(16) uint32_t versioned[4 + 3 * 32] = {128, 0, 2, 0};
    // After four header words come three copies of 32 words each. Word 0 gives the size of a copy
    // in bytes, 128 / 16 = 8 elements, and word 2 picks the current copy, hence the offset 4 + 2 *
    // 32.
    ASSERT_TRUE(block->bindVersionedSource(7, versioned));
    EXPECT_EQ(block->row(7).sourceKind, vxgl::PARAM_SOURCE_VERSIONED);
    EXPECT_EQ(block->row(7).storage(), &versioned[4 + 2 * 32]);
    EXPECT_EQ(block->row(7).elementCount, 8);
}

TEST(ShaderParamBlockTest, SelectionListsAndRenumbersRowsAndClearsNewcomersRegisters) {
    OwnedBlock block(&kShapeDesc, true);
    block->row(3).registerLocation[0] = 0x100;
    block->row(1).registerLocation[0] = 0x200;
    // Bits 1 and 3 select rows 1 and 3. They get stage numbers 0 and 1 in list order, so the
    // selected rows stay dense whatever their place in the block.
    block->selectRows(0b1010);
    const vxgl::S_PARAM_ROW_SELECTION* head = block->selection();
    ASSERT_EQ(head->length, 2u);
    EXPECT_EQ(head->list[0], 1);
    EXPECT_EQ(head->list[1], 3);
    for (int stage : {0, 1}) {
        EXPECT_EQ(block->row(1).stageIndex[stage], 0);
        EXPECT_EQ(block->row(3).stageIndex[stage], 1);
        EXPECT_EQ(block->stageRowCounts[stage], 2u);
    }
    EXPECT_EQ(block->row(3).registerLocation[0], 0u) << "a newly selected row counts as moved";
    block->row(3).registerLocation[0] = 0x100;
    // Rows 3 and 4 are selected now. Row 3 was in the previous selection, so the location planted
    // again above has to survive.
    block->selectRows(0b11000);
    EXPECT_EQ(block->row(3).registerLocation[0], 0x100u) << "a row selected before keeps its registers";
    EXPECT_EQ(block->row(4).stageIndex[0], 1);
    EXPECT_EQ(block->row(13).stageIndex[vxgl::SHADER_STAGE_HULL], 0) << "unselected rows keep their numbers";

    std::vector<S_PARAM_ROW_DESC> rows(60, S_PARAM_ROW_DESC{"vX", 0x01, 4, 0, 0});
    const S_PARAM_SET_DESC wide = {nullptr, 0, 60, rows.data()};
    OwnedBlock many(&wide, true);
    many->selectRows(~uint64_t(0));
    EXPECT_EQ(many->selection()->length, 52u) << "the list holds 52 rows";
    // The mask is cut to the rows that made the list, so rows 52 to 59 do not appear as selected
    // even though they were asked for.
    EXPECT_EQ(many->selection()->mask, (uint64_t(1) << 52) - 1);
}

TEST(ShaderParamBlockTest, BookkeepingMarksSourcedRowsAndDropsPendingRanges) {
    OwnedBlock block(&kShapeDesc);
    float storage[32] = {};
    block->bindArraySource(7, storage, sizeof storage);
    // The two stages bind different numbers of elements. Marking has to make the larger one
    // pending, 5 here, or the vertex stage would miss elements 3 and 4.
    block->row(7).boundCount[0] = 5;
    block->row(7).boundCount[1] = 3;
    block->markSourcedRowsDirty();
    EXPECT_EQ(block->dirtyMask & (uint64_t(1) << 7), uint64_t(1) << 7);
    EXPECT_EQ(block->row(7).pendingCount, 5);
    EXPECT_EQ(block->dirtyMask & (uint64_t(1) << 6), 0u) << "a matrix without a source has no value";
    EXPECT_NE(block->dirtyMask & 1u, 0u) << "inline rows count as sourced";
    block->discardPending(uint64_t(1) << 7);
    EXPECT_EQ(block->row(7).pendingCount, 0);
    uint32_t per = 0;
    uint32_t total = 0;
    // A matrix takes four registers per element, so three of them take 12.
    CShaderParamBlock::getRegisterSpan(7, 3, &per, &total);
    EXPECT_EQ(per, 4u);
    EXPECT_EQ(total, 12u);
    // A count of 0 means a single value rather than an empty array, so it still takes one
    // register.
    CShaderParamBlock::getRegisterSpan(4, 0, &per, &total);
    EXPECT_EQ(total, 1u);
}

} // namespace
