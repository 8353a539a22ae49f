// Where each parameter of a shader sits in each stage's constant buffer, checked so that no two
// parameters of one source claim the same registers. A shader draws with up to ten parameter
// tables: the state manager's four system blocks and its general block (of which the shader file
// uses the rows its mask names), the shader's own table and its four stage tables. For each of the
// six stages the table holds one entry per row bound to that stage, in that source order; a stage
// whose layout found a conflict is marked invalid and its entries are not used for binding.
#pragma once

#include <cstdint>

#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CShader;
class IMemoryAllocator;

struct S_REGISTER_TABLE_ENTRY {
    // Register location: the constant-buffer slot in bits 28-31 and the byte offset in it in bits
    // 0-15, as the parameter upload writes it; 0: not placed.
    uint32_t location;
    // Elements the stage's program declares; 0 for a single value.
    uint16_t elementCount;
};

// What a table is built from and laid out against, for one shader.
struct S_REGISTER_LAYOUT_CONTEXT {
    static constexpr uint32_t kSystemTables = 4;
    static constexpr uint32_t kSharedTables = 4;
    // Registers of one stage's constant buffer the bitmaps cover.
    static constexpr uint32_t kRegisters = 2048;

    const CShaderParamBlock* stageTables[kSystemTables];
    const CShaderParamBlock* globalTable;
    const CShaderParamBlock* ownTable;
    const CShaderParamBlock* sharedTables[kSharedTables];
    // The general block rows the shader file uses (bit r: row r); 0 without a file.
    uint64_t mask;
    // Rows bound to each stage over all sources.
    uint16_t stageRowCounts[kParamStageCount];
    // Bit n: register n (bytes 16n to 16n + 15) of the stage is taken.
    uint64_t bitmaps[kParamStageCount][kRegisters / 64];
};

class CShaderRegisterTable final : public CResource {
public:
    static constexpr uint16_t kStageInvalid = 0x8000;
    static constexpr uint16_t kCountMask = 0x7FFF;

    // Bit 15: the stage is invalid; the low 15 bits: its entries.
    uint16_t stageCounts[kParamStageCount];

    uint64_t getMask() const { return m_mask; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }
    bool isStageValid(int stage) const { return (stageCounts[stage] & kStageInvalid) == 0; }
    uint32_t getStageEntryCount(int stage) const { return stageCounts[stage] & kCountMask; }
    uint32_t getEntryTotal() const { return m_entryTotal; }
    // Entry k of a valid stage, or null when the stage is invalid or k is past its entries.
    const S_REGISTER_TABLE_ENTRY* getEntry(int stage, uint32_t k) const;
    // Entry k of the stage whatever its mark; null past its entries.
    S_REGISTER_TABLE_ENTRY* entryAt(int stage, uint32_t k);

    // Gives the table's memory back to the allocator it came from.
    void destroySelf() override;

    // Registers a parameter of a type and element count takes: a matrix 4 per element, every
    // other type 1; fewer than two elements count as one.
    static void registersFor(int type, uint32_t elementCount, uint32_t* perElement, uint32_t* total) {
        CShaderParamBlock::getRegisterSpan(type, elementCount, perElement, total);
    }

private:
    friend CShaderRegisterTable* createRegisterTable(const S_REGISTER_LAYOUT_CONTEXT& context,
                                                     IMemoryAllocator* allocator);
    CShaderRegisterTable() = default;
    S_REGISTER_TABLE_ENTRY* entries() { return reinterpret_cast<S_REGISTER_TABLE_ENTRY*>(this + 1); }
    const S_REGISTER_TABLE_ENTRY* entries() const { return reinterpret_cast<const S_REGISTER_TABLE_ENTRY*>(this + 1); }
    // Index of stage's first entry.
    uint32_t stageBase(int stage) const;

    uint64_t m_mask = 0;
    IMemoryAllocator* m_allocator = nullptr;
    uint32_t m_entryTotal = 0;
};

// Fills the context from a shader: its state manager's system and general blocks, its file's
// general mask, its own and stage tables; the row counts per stage; cleared bitmaps.
S_REGISTER_LAYOUT_CONTEXT* buildRegisterContext(S_REGISTER_LAYOUT_CONTEXT* context, const CShader* shader);

// A table of reference count 1 for the context, every stage marked invalid and every entry clear
// (allocator null: the engine's). Null when no source binds a row to any stage, or when the
// allocation fails.
CShaderRegisterTable* createRegisterTable(const S_REGISTER_LAYOUT_CONTEXT& context, IMemoryAllocator* allocator);

// Clears every stage's mark and every entry before the table is laid out again.
void resetRegisterTable(CShaderRegisterTable* table);

// Lays out stage k of one pass's program. reflection holds reflectionWords 32-bit words: a header
// of three, then per running row index {used (non-zero), register location (slot in bits 28-31,
// byte offset in bits 0-15; bits 16-27 are not read), element count}. A row keeps its slot in the
// table's entry, so the upload writes it into that constant buffer.
// False without changes when the table's count for the stage or its mask differs from the
// context's. Otherwise places every source's rows, each source stopping at its first conflict; a
// conflict in any source but the own table answers false and marks the stage invalid.
bool layOutStage(int k, CShaderRegisterTable* table, const S_REGISTER_LAYOUT_CONTEXT& context,
                 const uint32_t* reflection, uint64_t reflectionWords);
template <int K>
bool layOutStage(CShaderRegisterTable* table, const S_REGISTER_LAYOUT_CONTEXT& context, const uint32_t* reflection,
                 uint64_t reflectionWords) {
    static_assert(K >= 0 && K < kParamStageCount);
    return layOutStage(K, table, context, reflection, reflectionWords);
}

} // namespace vxgl
