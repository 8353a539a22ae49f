// Building and laying out shader register tables.
#include "vxgl/shader/ShaderRegisterTable.h"

#include <cstring>
#include <new>

#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

constexpr uint64_t kTableRegisterBytes = 16;
constexpr uint32_t kReflectionHeaderWords = 3;
constexpr uint32_t kReflectionEntryWords = 3;
constexpr uint64_t kTableHeadBytes = (sizeof(CShaderRegisterTable) + 15) & ~uint64_t(15);
// A register location: the constant-buffer slot in bits 28-31, the byte offset in bits 0-15.
constexpr uint32_t kLocationBits = 0xF000FFFFu;
constexpr uint32_t kOffsetBits = 0xFFFFu;
constexpr uint32_t kSlotShift = 28;
constexpr uint32_t kSlots = 16;

bool rowInStage(const S_PARAM_ROW& row, int k) {
    return row.stageIndex[k] >= 0;
}

// Whether row n of the general block is one the shader file uses.
bool globalRowUsed(uint64_t mask, uint32_t n) {
    return n < 64 && (mask & (uint64_t(1) << n)) != 0;
}

// A byte range [begin, end) in register units; false when it reaches past the bitmap.
bool registerSpan(uint64_t begin, uint64_t end, uint64_t* first, uint64_t* last) {
    *first = begin / kTableRegisterBytes;
    *last = (end + kTableRegisterBytes - 1) / kTableRegisterBytes;
    return *last <= S_REGISTER_LAYOUT_CONTEXT::kRegisters;
}

bool registersFree(const uint64_t* bitmap, uint64_t first, uint64_t last) {
    for (uint64_t r = first; r < last; ++r)
        if ((bitmap[r / 64] & (uint64_t(1) << (r % 64))) != 0)
            return false;
    return true;
}

void takeRegisters(uint64_t* bitmap, uint64_t first, uint64_t last) {
    for (uint64_t r = first; r < last; ++r)
        bitmap[r / 64] |= uint64_t(1) << (r % 64);
}

uint64_t entryBytes(int type, uint32_t elementCount) {
    uint32_t per, total;
    CShaderRegisterTable::registersFor(type, elementCount, &per, &total);
    return kTableRegisterBytes * total;
}

// One source's rows of stage k, placed into the stage's entries against working bitmaps, one per
// constant-buffer slot: slot 0's starts as a copy of the context's bitmap, the others free. The
// source's rows take consecutive running indices from firstIndex on.
class SourcePlacement {
public:
    SourcePlacement(CShaderRegisterTable* table, int k, const S_REGISTER_LAYOUT_CONTEXT& context,
                    const uint32_t* reflection, uint64_t reflectionWords, uint32_t firstIndex)
        : m_table(table), m_k(k), m_reflection(reflection), m_words(reflectionWords), m_first(firstIndex) {
        std::memset(m_bitmaps, 0, sizeof m_bitmaps);
        std::memcpy(m_bitmaps[0], context.bitmaps[k], sizeof m_bitmaps[0]);
    }

    // Counts the source's next row (running index g, of type) without placing it.
    void addRow(uint32_t g, int type) {
        m_types[g - m_first] = int16_t(type);
        m_rows = g - m_first + 1;
    }

    // Places the row with running index g (already added); false on a conflict.
    bool place(const S_PARAM_ROW& row, uint32_t g) {
        const uint64_t at = kReflectionHeaderWords + uint64_t(g) * kReflectionEntryWords;
        // A reflection that ends before the row cannot say where it is.
        if (m_reflection == nullptr || at + kReflectionEntryWords > m_words)
            return false;
        if (m_reflection[at] == 0)
            return true;
        // The register location: the constant buffer's slot and the byte offset in it. Registers
        // are counted in the slot's own bitmap and the entries' ranges compare whole locations, so
        // rows in two slots at the same offsets do not meet.
        const uint32_t location = m_reflection[at + 1] & kLocationBits;
        const uint32_t offset = location & kOffsetBits;
        uint64_t* bitmap = m_bitmaps[location >> kSlotShift];
        const uint32_t count = row.elementCount != 0 ? m_reflection[at + 2] : 0;
        if (location == 0 || count > 0xFFFF)
            return false;
        S_REGISTER_TABLE_ENTRY* entry = m_table->entryAt(m_k, g);
        if (entry == nullptr)
            return false;
        const uint64_t bytes = entryBytes(row.type, count);
        uint64_t first, last;
        if (!registerSpan(offset, offset + bytes, &first, &last))
            return false;
        if (entry->location != 0) {
            if (entry->location != location)
                return false;
            if (count > entry->elementCount) {
                // The program declares more elements than placed before: the added registers.
                const uint64_t oldBytes = entryBytes(row.type, entry->elementCount);
                uint64_t addedFirst, addedLast;
                if (!registerSpan(offset + oldBytes, offset + bytes, &addedFirst, &addedLast) ||
                    !registersFree(bitmap, addedFirst, addedLast) ||
                    overlapsOther(g, location + oldBytes, location + bytes))
                    return false;
                entry->elementCount = uint16_t(count);
            }
        } else {
            if (!registersFree(bitmap, first, last) || overlapsOther(g, location, uint64_t(location) + 1))
                return false;
            entry->location = location;
            entry->elementCount = uint16_t(count);
        }
        takeRegisters(bitmap, first, last);
        return true;
    }

private:
    // Whether [begin, end) meets the range of another placed entry of this source.
    bool overlapsOther(uint32_t g, uint64_t begin, uint64_t end) {
        for (uint32_t i = 0; i < m_rows; ++i) {
            const uint32_t other = m_first + i;
            const S_REGISTER_TABLE_ENTRY* e = other != g ? m_table->entryAt(m_k, other) : nullptr;
            if (e == nullptr || e->location == 0)
                continue;
            const uint64_t b = e->location;
            const uint64_t otherEnd = b + entryBytes(m_types[i], e->elementCount);
            if (begin < otherEnd && b < end)
                return true;
        }
        return false;
    }

    CShaderRegisterTable* m_table;
    int m_k;
    const uint32_t* m_reflection;
    uint64_t m_words;
    uint32_t m_first;
    uint32_t m_rows = 0;
    int16_t m_types[CShaderParamBlock::kMaxRows] = {};
    uint64_t m_bitmaps[kSlots][S_REGISTER_LAYOUT_CONTEXT::kRegisters / 64];
};

} // namespace

uint32_t CShaderRegisterTable::stageBase(int stage) const {
    uint32_t base = 0;
    for (int before = 0; before < stage; ++before)
        base += getStageEntryCount(before);
    return base;
}

const S_REGISTER_TABLE_ENTRY* CShaderRegisterTable::getEntry(int stage, uint32_t k) const {
    if (stage < 0 || stage >= kParamStageCount || !isStageValid(stage) || k >= getStageEntryCount(stage))
        return nullptr;
    const uint64_t index = uint64_t(stageBase(stage)) + k;
    return index < m_entryTotal ? &entries()[index] : nullptr;
}

S_REGISTER_TABLE_ENTRY* CShaderRegisterTable::entryAt(int stage, uint32_t k) {
    if (stage < 0 || stage >= kParamStageCount || k >= getStageEntryCount(stage))
        return nullptr;
    const uint64_t index = uint64_t(stageBase(stage)) + k;
    return index < m_entryTotal ? &entries()[index] : nullptr;
}

void CShaderRegisterTable::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CShaderRegisterTable();
    allocator->free(this);
}

S_REGISTER_LAYOUT_CONTEXT* buildRegisterContext(S_REGISTER_LAYOUT_CONTEXT* context, const CShader* shader) {
    std::memset(context, 0, sizeof *context);
    const CShaderStateManager* manager = shader->getStateManager();
    if (manager != nullptr) {
        for (uint32_t i = 0; i < S_REGISTER_LAYOUT_CONTEXT::kSystemTables; ++i)
            context->stageTables[i] = manager->getBlock(int(i));
        context->globalTable = manager->getBlock(CShaderStateManager::BLOCK_GENERAL);
    }
    context->ownTable = shader->getParameterTable();
    for (uint32_t i = 0; i < S_REGISTER_LAYOUT_CONTEXT::kSharedTables; ++i)
        context->sharedTables[i] = shader->getStageParameterTable(i);
    context->mask = shader->getShaderFile() != nullptr ? shader->getShaderFile()->getGeneralUsageMask() : 0;

    for (int k = 0; k < kParamStageCount; ++k) {
        uint32_t count = 0;
        auto addTable = [&](const CShaderParamBlock* table) {
            if (table != nullptr)
                count += table->stageRowCounts[k];
        };
        for (const CShaderParamBlock* table : context->stageTables)
            addTable(table);
        addTable(context->ownTable);
        for (const CShaderParamBlock* table : context->sharedTables)
            addTable(table);
        if (const CShaderParamBlock* global = context->globalTable)
            for (uint32_t n = 0; n < global->rowCount; ++n)
                if (globalRowUsed(context->mask, n) && rowInStage(global->row(n), k))
                    ++count;
        context->stageRowCounts[k] = uint16_t(count);
    }
    return context;
}

CShaderRegisterTable* createRegisterTable(const S_REGISTER_LAYOUT_CONTEXT& context, IMemoryAllocator* allocator) {
    uint64_t total = 0;
    for (uint16_t count : context.stageRowCounts)
        total += count;
    if (total == 0)
        return nullptr;
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_SHADER;
    void* memory = allocator->allocateAligned(kTableHeadBytes + total * sizeof(S_REGISTER_TABLE_ENTRY), 16, tag);
    if (memory == nullptr)
        return nullptr;
    auto* table = new (memory) CShaderRegisterTable();
    table->m_refCount.store(1, std::memory_order_relaxed);
    table->m_allocator = allocator;
    table->m_mask = context.mask;
    table->m_entryTotal = uint32_t(total);
    for (int k = 0; k < kParamStageCount; ++k)
        table->stageCounts[k] = uint16_t(context.stageRowCounts[k] | CShaderRegisterTable::kStageInvalid);
    std::memset(table->entries(), 0, total * sizeof(S_REGISTER_TABLE_ENTRY));
    return table;
}

void resetRegisterTable(CShaderRegisterTable* table) {
    for (uint16_t& count : table->stageCounts)
        count &= CShaderRegisterTable::kCountMask;
    for (int k = 0; k < kParamStageCount; ++k)
        for (uint32_t i = 0; i < table->getStageEntryCount(k); ++i)
            *table->entryAt(k, i) = S_REGISTER_TABLE_ENTRY{};
}

bool layOutStage(int k, CShaderRegisterTable* table, const S_REGISTER_LAYOUT_CONTEXT& context,
                 const uint32_t* reflection, uint64_t reflectionWords) {
    if (k < 0 || k >= kParamStageCount || table->getStageEntryCount(k) != context.stageRowCounts[k] ||
        table->getMask() != context.mask)
        return false;
    bool placed = true;
    uint32_t g = 0;
    // One source: its rows of stage k take the next running indices; placement stops at the
    // first conflict but the indices run on, so later sources keep theirs.
    auto placeSource = [&](const CShaderParamBlock* source, bool global) {
        if (source == nullptr)
            return true;
        SourcePlacement placement(table, k, context, reflection, reflectionWords, g);
        auto inSource = [&](uint32_t n) {
            return rowInStage(source->row(n), k) && (!global || globalRowUsed(context.mask, n));
        };
        // Every row of the source first, so placement sees the ranges of all its entries.
        uint32_t index = g;
        for (uint32_t n = 0; n < source->rowCount; ++n)
            if (inSource(n))
                placement.addRow(index++, source->row(n).type);
        bool ok = true;
        for (uint32_t n = 0; n < source->rowCount; ++n) {
            if (!inSource(n))
                continue;
            const uint32_t row = g++;
            if (ok && !placement.place(source->row(n), row))
                ok = false;
        }
        return ok;
    };
    for (const CShaderParamBlock* source : context.stageTables)
        placed = placeSource(source, false) && placed;
    placed = placeSource(context.globalTable, true) && placed;
    // The own table's conflicts leave its later rows unplaced but do not fail the stage.
    placeSource(context.ownTable, false);
    for (const CShaderParamBlock* source : context.sharedTables)
        placed = placeSource(source, false) && placed;
    if (!placed)
        table->stageCounts[k] |= CShaderRegisterTable::kStageInvalid;
    return placed;
}

} // namespace vxgl
