// Register tables: the context a shader's sources give, layouts against hand-built reflections
// with overlapping registers, and binding rows from the laid-out entries.
#include "ShaderParamTestSupport.h"

#include "../dx11/RecorderTestSupport.h"

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderRegisterTable.h"
#include "vxgl/shader/ShaderStateManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace register_table_test {

using shadertest::OwnedBlock;
using vxgl::CShaderParamBlock;
using vxgl::CShaderRegisterTable;
using vxgl::S_PARAM_ROW_DESC;
using vxgl::S_PARAM_SET_DESC;
using vxgl::S_REGISTER_LAYOUT_CONTEXT;

const S_PARAM_ROW_DESC kSystemRows[] = {
    {"mA", 0x01, 7, 3, 0},    // vertex 0: three matrices, 12 registers
    {"vB", 0x01, 4, 0, 0},    // vertex 1
    {"vPixel", 0x02, 4, 0, 0} // pixel 0
};
const S_PARAM_SET_DESC kSystemDesc = {nullptr, 0, 3, kSystemRows};
const S_PARAM_ROW_DESC kGlobalRows[] = {{"g0", 0x01, 4, 0, 0}, {"g1", 0x01, 4, 0, 0}, {"g2", 0x01, 4, 0, 0}};
const S_PARAM_SET_DESC kGlobalDesc = {nullptr, 0, 3, kGlobalRows};
const S_PARAM_ROW_DESC kOwnRows[] = {{"oA", 0x01, 4, 0, 0}, {"oB", 0x01, 4, 0, 0}};
const S_PARAM_SET_DESC kOwnDesc = {nullptr, 0, 2, kOwnRows};
const S_PARAM_ROW_DESC kSharedRows[] = {{"sA", 0x01, 1, 0, 0}};
const S_PARAM_SET_DESC kSharedDesc = {nullptr, 0, 1, kSharedRows};

// Running indices of the vertex stage in source order.
enum VertexRow : uint32_t { MA, VB, G0, G2, OA, OB, SA, kVertexRows };

struct Reflection {
    std::vector<uint32_t> words = std::vector<uint32_t>(3, 0);
    Reflection& entry(uint32_t used, uint32_t offset, uint32_t count) {
        words.insert(words.end(), {used, offset, count});
        return *this;
    }
    Reflection& set(uint32_t g, uint32_t offset, uint32_t count) {
        words[3 + 3 * g + 1] = offset;
        words[3 + 3 * g + 2] = count;
        return *this;
    }
};

// A vertex layout without overlaps: mA registers 1-12, vB 13, the global rows and the own and
// shared tables each in their own buffer; oA unused.
Reflection vertexReflection() {
    Reflection r;
    r.entry(1, 0x10, 3).entry(1, 0xD0, 0).entry(1, 0x10, 0).entry(1, 0x20, 0).entry(0, 0, 0).entry(1, 0x10, 0).entry(1, 0x40, 5);
    return r;
}

class RegisterTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&m_context, 0, sizeof m_context);
        m_context.stageTables[0] = m_system.get();
        m_context.globalTable = m_global.get();
        m_context.ownTable = m_own.get();
        m_context.sharedTables[2] = m_shared.get();
        m_context.mask = 0b101;
        m_context.stageRowCounts[0] = kVertexRows;
        m_context.stageRowCounts[1] = 1;
        m_table = vxgl::createRegisterTable(m_context, &m_allocator);
        ASSERT_NE(m_table, nullptr);
        vxgl::resetRegisterTable(m_table);
    }
    void TearDown() override {
        if (m_table != nullptr)
            m_table->release();
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
    }
    bool layOutVertex(const Reflection& r) {
        return vxgl::layOutStage<0>(m_table, m_context, r.words.data(), r.words.size());
    }
    uint32_t location(uint32_t g) { return m_table->entryAt(0, g)->location; }

    dx11test::CountingAllocator m_allocator;
    OwnedBlock m_system{&kSystemDesc};
    OwnedBlock m_global{&kGlobalDesc};
    OwnedBlock m_own{&kOwnDesc};
    OwnedBlock m_shared{&kSharedDesc};
    S_REGISTER_LAYOUT_CONTEXT m_context;
    CShaderRegisterTable* m_table = nullptr;
};

TEST_F(RegisterTableTest, CreationMarksEveryStageAndNothingBindsNoTable) {
    CShaderRegisterTable* fresh = vxgl::createRegisterTable(m_context, &m_allocator);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getRefCount(), 1);
    EXPECT_EQ(fresh->getMask(), 0b101u);
    EXPECT_EQ(fresh->getAllocator(), &m_allocator);
    EXPECT_EQ(fresh->stageCounts[0], 0x8000 | kVertexRows);
    EXPECT_EQ(fresh->stageCounts[1], 0x8001);
    EXPECT_EQ(fresh->stageCounts[5], 0x8000);
    EXPECT_EQ(fresh->getEntry(0, 0), nullptr) << "a marked stage gives no entries";
    EXPECT_EQ(fresh->entryAt(1, 0)->location, 0u);
    fresh->release();

    S_REGISTER_LAYOUT_CONTEXT empty;
    std::memset(&empty, 0, sizeof empty);
    EXPECT_EQ(vxgl::createRegisterTable(empty, &m_allocator), nullptr);
    m_allocator.refuseNext(1);
    EXPECT_EQ(vxgl::createRegisterTable(m_context, &m_allocator), nullptr);
}

TEST_F(RegisterTableTest, RegistersPerParameter) {
    const struct {
        int type;
        uint32_t count, per, total;
    } cases[] = {{7, 3, 4, 12}, {7, 0, 4, 4}, {7, 1, 4, 4}, {1, 0, 1, 1}, {1, 1, 1, 1}, {4, 5, 1, 5}};
    for (const auto& c : cases) {
        uint32_t per = 0, total = 0;
        CShaderRegisterTable::registersFor(c.type, c.count, &per, &total);
        EXPECT_EQ(per, c.per) << c.type << " x " << c.count;
        EXPECT_EQ(total, c.total) << c.type << " x " << c.count;
    }
}

TEST_F(RegisterTableTest, PlacesEverySourceInRunningOrder) {
    ASSERT_TRUE(layOutVertex(vertexReflection()));
    EXPECT_TRUE(m_table->isStageValid(0));
    const struct {
        uint32_t g, location, count;
    } expected[] = {{MA, 0x10, 3}, {VB, 0xD0, 0}, {G0, 0x10, 0}, {G2, 0x20, 0}, {OA, 0, 0}, {OB, 0x10, 0},
                    // The shared row declares no elements: the reflection's count is not taken.
                    {SA, 0x40, 0}};
    for (const auto& e : expected) {
        EXPECT_EQ(location(e.g), e.location) << e.g;
        EXPECT_EQ(m_table->entryAt(0, e.g)->elementCount, e.count) << e.g;
    }
}

TEST_F(RegisterTableTest, ConflictsMarkTheStage) {
    const struct {
        const char* what;
        std::function<void(Reflection&, S_REGISTER_LAYOUT_CONTEXT&)> change;
        bool answer;
    } cases[] = {
        {"vB inside the matrices' registers", [](Reflection& r, auto&) { r.set(VB, 0x80, 0); }, false},
        {"an offset of 0", [](Reflection& r, auto&) { r.set(VB, 0, 0); }, false},
        {"a reflection that ends before the rows", [](Reflection& r, auto&) { r.words.resize(3 + 3 * 3); }, false},
        {"registers past the 2,048 of the bitmap", [](Reflection& r, auto&) { r.set(VB, 0x8000, 0); }, false},
        {"the matrices running past the bitmap", [](Reflection& r, auto&) { r.set(MA, 0x7F80, 3); }, false},
        {"the last register", [](Reflection& r, auto&) { r.set(VB, 0x7FF0, 0); }, true},
        {"the global rows overlapping", [](Reflection& r, auto&) { r.set(G2, 0x10, 0); }, false},
        {"the same registers in two sources", [](Reflection& r, auto&) { r.set(G0, 0xD0, 0); }, true},
        {"the own table overlapping", [](Reflection& r, auto&) { r.set(OA, 0x10, 0).words[3 + 3 * OA] = 1; }, true},
        {"the shared table's offset 0", [](Reflection& r, auto&) { r.set(SA, 0, 0); }, false},
    };
    for (const auto& c : cases) {
        vxgl::resetRegisterTable(m_table);
        Reflection r = vertexReflection();
        c.change(r, m_context);
        EXPECT_EQ(layOutVertex(r), c.answer) << c.what;
        EXPECT_EQ(m_table->isStageValid(0), c.answer) << c.what;
        EXPECT_TRUE(m_table->isStageValid(1)) << c.what;
    }
    // A source stops at its first conflict: vB is not placed, the rows after it in other sources are.
    vxgl::resetRegisterTable(m_table);
    Reflection r = vertexReflection();
    r.set(MA, 0xD0, 3);
    EXPECT_FALSE(layOutVertex(r));
    EXPECT_EQ(location(MA), 0xD0u);
    EXPECT_EQ(location(VB), 0u);
    EXPECT_EQ(location(G0), 0x10u);
    // An own-table overlap keeps the row out but the stage valid.
    vxgl::resetRegisterTable(m_table);
    r = vertexReflection();
    r.set(OA, 0x10, 0).words[3 + 3 * OA] = 1;
    EXPECT_TRUE(layOutVertex(r));
    EXPECT_EQ(location(OA), 0x10u);
    EXPECT_EQ(location(OB), 0u);
}

// A program with a second constant buffer: the own and shared tables' rows in slot 1, where their
// offsets start at 0 again. Each entry keeps its slot beside the offset (the declared-count bits of
// a binding's location are dropped), and a bound row is written into that slot.
TEST_F(RegisterTableTest, RowsOfASecondConstantBufferKeepTheirSlot) {
    constexpr uint32_t kSlot1 = 1u << 28;
    Reflection r = vertexReflection();
    r.set(OA, kSlot1 | 0x00, 0).set(OB, kSlot1 | 0x10010, 0).set(SA, kSlot1 | 0x00, 0).words[3 + 3 * OA] = 1;
    ASSERT_TRUE(layOutVertex(r));
    EXPECT_TRUE(m_table->isStageValid(0));
    const struct {
        uint32_t g, location;
    } expected[] = {{MA, 0x10}, {VB, 0xD0}, {OA, kSlot1}, {OB, kSlot1 | 0x10}, {SA, kSlot1}};
    for (const auto& e : expected)
        EXPECT_EQ(location(e.g), e.location) << e.g;
    // A later pass that puts a row in the other slot at the same offset disagrees with the entry.
    Reflection moved = r;
    moved.set(OB, 0x10, 0);
    EXPECT_TRUE(layOutVertex(moved)) << "the own table's conflict does not fail the stage";
    EXPECT_EQ(location(OB), kSlot1 | 0x10);
    Reflection sharedMoved = r;
    sharedMoved.set(SA, 2u << 28, 0);
    EXPECT_FALSE(layOutVertex(sharedMoved));

    // Rows of one source at the same registers of two buffers do not meet; in one buffer they do.
    const struct {
        uint32_t vb;
        bool answer;
    } oneSource[] = {{kSlot1 | 0x10, true}, {kSlot1 | 0x80, true}, {0x80, false}, {(2u << 28) | 0xD0, true}};
    for (const auto& c : oneSource) {
        vxgl::resetRegisterTable(m_table);
        Reflection two = vertexReflection();
        two.set(VB, c.vb, 0);
        EXPECT_EQ(layOutVertex(two), c.answer) << std::hex << c.vb;
        EXPECT_EQ(location(MA), 0x10u) << std::hex << c.vb;
        EXPECT_EQ(location(VB), c.answer ? c.vb : 0u) << std::hex << c.vb;
    }

    // Bound from a valid layout, the own table's rows (from their running index on) take the slot.
    vxgl::resetRegisterTable(m_table);
    ASSERT_TRUE(layOutVertex(r));
    uint32_t next[6] = {OA};
    const bool force[6] = {};
    m_own->bindRegisterTable(m_table, next, force);
    EXPECT_EQ(m_own->row(0).registerLocation[vxgl::SHADER_STAGE_VERTEX], kSlot1);
    EXPECT_EQ(m_own->row(1).registerLocation[vxgl::SHADER_STAGE_VERTEX], kSlot1 | 0x10);
    EXPECT_EQ(next[0], uint32_t(SA));
}

TEST_F(RegisterTableTest, LaterPassesMustAgreeAndMayGrowIntoFreeRegisters) {
    Reflection first = vertexReflection();
    first.set(MA, 0x10, 2).set(VB, 0xD0, 0);
    ASSERT_TRUE(layOutVertex(first));
    EXPECT_EQ(m_table->entryAt(0, MA)->elementCount, 2);
    // The next pass declares the third matrix: registers 9-12 are free.
    ASSERT_TRUE(layOutVertex(vertexReflection()));
    EXPECT_EQ(m_table->entryAt(0, MA)->elementCount, 3);
    // A pass that moves vB disagrees with the placed entry.
    Reflection moved = vertexReflection();
    moved.set(VB, 0xE0, 0);
    EXPECT_FALSE(layOutVertex(moved));
    EXPECT_EQ(location(VB), 0xD0u);

    // Growing into another entry's registers is a conflict.
    vxgl::resetRegisterTable(m_table);
    Reflection small = vertexReflection();
    small.set(MA, 0x10, 2).set(VB, 0x90, 0);
    ASSERT_TRUE(layOutVertex(small));
    Reflection grown = small;
    grown.set(MA, 0x10, 3);
    EXPECT_FALSE(layOutVertex(grown));
    EXPECT_EQ(m_table->entryAt(0, MA)->elementCount, 2);
}

TEST_F(RegisterTableTest, AContextOfAnotherShaderChangesNothing) {
    ASSERT_TRUE(layOutVertex(vertexReflection()));
    std::vector<uint32_t> before;
    for (uint32_t g = 0; g < kVertexRows; ++g)
        before.push_back(location(g));
    Reflection other = vertexReflection();
    other.set(MA, 0x200, 1);
    m_context.mask = 0b111;
    EXPECT_FALSE(layOutVertex(other));
    m_context.mask = 0b101;
    m_context.stageRowCounts[0] = kVertexRows + 1;
    EXPECT_FALSE(layOutVertex(other));
    EXPECT_TRUE(m_table->isStageValid(0)) << "a mismatch does not mark the stage";
    for (uint32_t g = 0; g < kVertexRows; ++g)
        EXPECT_EQ(location(g), before[g]) << g;
}

TEST_F(RegisterTableTest, BindingReadsEachStageBehindTheEarlierStagesWhateverTheirMarks) {
    Reflection clash = vertexReflection();
    clash.set(VB, 0x80, 0);
    EXPECT_FALSE(layOutVertex(clash));
    Reflection pixel;
    pixel.entry(1, 0x30, 0);
    ASSERT_TRUE(vxgl::layOutStage<1>(m_table, m_context, pixel.words.data(), pixel.words.size()));

    uint32_t next[6] = {};
    const bool force[6] = {};
    m_system->bindRegisterTable(m_table, next, force);
    EXPECT_EQ(m_system->row(2).registerLocation[vxgl::SHADER_STAGE_PIXEL], 0x30u);
    EXPECT_EQ(m_system->row(0).registerLocation[vxgl::SHADER_STAGE_VERTEX], 0u) << "the marked vertex stage is skipped";
    EXPECT_EQ(next[1], 1u);
}

class RegisterContextTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        m_manager = vxgl::CShaderStateManager::create(m_recorder, &m_allocator);
        ASSERT_NE(m_manager, nullptr);
    }
    void TearDown() override {
        if (m_manager != nullptr)
            m_manager->release();
        RecorderFixture::TearDown();
    }
    vxgl::CShaderStateManager* m_manager = nullptr;
};

// A shader without a file, set up over the fixture's manager.
class ContextShader : public vxgl::CShader {
public:
    bool setUpWith(vxgl::CDX11SynergisticGraphicsContext* context, vxgl::IMemoryAllocator* allocator,
                   vxgl::CShaderStateManager* manager) {
        return setup(context, allocator, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, manager);
    }
};

TEST_F(RegisterContextTest, CountsRowsOfEverySourcePerStage) {
    OwnedBlock own(&kSystemDesc);
    OwnedBlock shared(&kSharedDesc);
    ContextShader shader;
    ASSERT_TRUE(shader.setUpWith(m_recorder, &m_allocator, m_manager));
    shader.setParameterTable(own.get());
    shader.setStageParameterTable(3, shared.get());
    // Without a shader file no general row counts.
    shader.setGeneralUsageMask(~uint64_t(0));
    m_manager->bindShader(&shader);
    S_REGISTER_LAYOUT_CONTEXT context;
    std::memset(&context, 0xAB, sizeof context);
    ASSERT_EQ(vxgl::buildRegisterContext(&context, &shader), &context);
    EXPECT_EQ(context.ownTable, own.get());
    EXPECT_EQ(context.sharedTables[3], shared.get());
    EXPECT_EQ(context.sharedTables[0], nullptr);
    EXPECT_EQ(context.globalTable, m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_GENERAL));
    EXPECT_EQ(context.mask, 0u);
    for (int k = 0; k < vxgl::kParamStageCount; ++k) {
        uint32_t expected = own->stageRowCounts[k] + shared->stageRowCounts[k];
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(context.stageTables[b], m_manager->getBlock(b));
            expected += m_manager->getBlock(b)->stageRowCounts[k];
        }
        EXPECT_EQ(context.stageRowCounts[k], expected) << k;
        for (uint64_t word : context.bitmaps[k])
            EXPECT_EQ(word, 0u);
    }
    m_manager->bindShader(nullptr);
}

} // namespace register_table_test

namespace register_table_test {

// Vertex entry g of a table whose rows each sit four registers after the previous one.
uint32_t spacedOffset(uint32_t g) { return 0x10 + 0x40 * g; }

// The manager places the rows of its blocks and of the bound shader's tables from a bound table,
// the vertex entries running on through the blocks in the layout's order.
TEST_F(RegisterContextTest, ABoundTablePlacesEveryBlocksRowsInTheLayoutsOrder) {
    OwnedBlock own(&kSystemDesc);
    OwnedBlock shared(&kSharedDesc);
    ContextShader shader;
    ASSERT_TRUE(shader.setUpWith(m_recorder, &m_allocator, m_manager));
    shader.setParameterTable(own.get());
    shader.setStageParameterTable(3, shared.get());
    m_manager->bindShader(&shader);

    S_REGISTER_LAYOUT_CONTEXT context;
    vxgl::buildRegisterContext(&context, &shader);
    CShaderRegisterTable* table = vxgl::createRegisterTable(context, &m_allocator);
    ASSERT_NE(table, nullptr);
    vxgl::resetRegisterTable(table);
    Reflection vertex;
    for (uint32_t g = 0; g < context.stageRowCounts[0]; ++g)
        vertex.entry(1, spacedOffset(g), 0);
    ASSERT_TRUE(vxgl::layOutStage<0>(table, context, vertex.words.data(), vertex.words.size()));

    // The blocks in the order the rows were laid out; the shader has no file, so no general rows.
    const std::vector<CShaderParamBlock*> blocks = {m_manager->getBlock(0), m_manager->getBlock(1),
                                                    m_manager->getBlock(2), m_manager->getBlock(3), own.get(),
                                                    shared.get()};
    auto forEachVertexRow = [&](const std::function<void(CShaderParamBlock&, uint32_t, uint32_t)>& visit) {
        uint32_t g = 0;
        for (CShaderParamBlock* block : blocks)
            for (uint32_t n = 0; n < block->rowCount; ++n)
                if (block->row(n).stageIndex[vxgl::SHADER_STAGE_VERTEX] != -1)
                    visit(*block, n, g++);
        EXPECT_EQ(g, context.stageRowCounts[0]);
    };

    m_manager->bindRegisterTable(table);
    forEachVertexRow([](CShaderParamBlock& block, uint32_t n, uint32_t g) {
        const auto& r = block.row(n);
        EXPECT_EQ(r.registerLocation[vxgl::SHADER_STAGE_VERTEX], spacedOffset(g)) << "entry " << g;
        EXPECT_EQ(r.location[vxgl::SHADER_STAGE_VERTEX], 0u) << "entry " << g;
        EXPECT_NE(block.usedMask & CShaderParamBlock::rowBit(n), 0u) << "entry " << g;
    });
    EXPECT_EQ(own->row(0).registerLocation[vxgl::SHADER_STAGE_PIXEL], 0u) << "the pixel stage lists no places";

    // Unbound and bound again at the same places: nothing is sent again.
    for (CShaderParamBlock* block : blocks)
        block->dirtyMask = 0;
    m_manager->bindRegisterTable(nullptr);
    m_manager->bindRegisterTable(table);
    for (CShaderParamBlock* block : blocks)
        EXPECT_EQ(block->dirtyMask, 0u);

    // A table made for another usage mask places nothing (its entries, all empty, would clear
    // every place).
    m_manager->bindRegisterTable(nullptr);
    context.mask = 1;
    CShaderRegisterTable* other = vxgl::createRegisterTable(context, &m_allocator);
    ASSERT_NE(other, nullptr);
    vxgl::resetRegisterTable(other);
    m_manager->bindRegisterTable(other);
    EXPECT_EQ(m_manager->getRegisterTable(), other);
    forEachVertexRow([](CShaderParamBlock& block, uint32_t n, uint32_t g) {
        EXPECT_EQ(block.row(n).registerLocation[vxgl::SHADER_STAGE_VERTEX], spacedOffset(g)) << "entry " << g;
    });

    m_manager->bindRegisterTable(nullptr);
    m_manager->bindShader(nullptr);
    other->release();
    table->release();
}

} // namespace register_table_test
