// Parameter blocks: building the rows from descriptions, lookups, the compare-and-mark setters,
// sources and the selection of a selectable block.
#include "vxgl/shader/ShaderParamBlock.h"

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

#include <algorithm>
#include <cstring>

namespace vxgl {

namespace {

// Keeps shader parameters as numbered rows behind a block header, with values held inline or in
// bound storage. Rows are built from a chain of descriptions, parents first, and names are looked
// up in the same chain. Setters mark a row's bit in dirtyMask, and array writes also widen a
// pending element range, which the upload reads and empties. Storage has to be bound before a
// matrix or stored array can be set, and rows can be selected once a block has a selection header
// in front.
constexpr int16_t kAllocCategoryShader = 6;

// Single values, float2/3/4, int and bool, and int or bool arrays of up to four words live inline.
bool isInlineCapable(int type, uint32_t elementCount) {
    if (type == PARAM_TYPE_FLOAT4X4 || elementCount > 4)
        return false;
    // Float arrays go to bound storage even when short: two floats would fit the 16-byte value
    // field but are refused, while four ints pass. bindSource refuses the valid rows accepted
    // here, so both tests must change together.
    if (type != PARAM_TYPE_INT && type != PARAM_TYPE_BOOL && elementCount != 0)
        return false;
    return true;
}

// Merges the new elements into one contiguous pending span. An empty range at start 0 still takes
// part: marking 3 elements at 5 gives start 0 and end 8, so elements 0 to 4 become pending too.
void widenPending(S_PARAM_ROW& row, uint32_t first, uint32_t count) {
    const uint32_t start = std::min<uint32_t>(row.pendingStart, first);
    const uint32_t end = std::max<uint32_t>(uint32_t(row.pendingStart) + row.pendingCount, first + count);
    row.pendingStart = uint16_t(start);
    row.pendingCount = uint16_t(end - start);
}

} // namespace

void* S_PARAM_ROW::storage() const {
    if (!hasStorage())
        return nullptr;
    void* pointer;
    std::memcpy(&pointer, value, sizeof pointer);
    return pointer;
}

const uint8_t* S_PARAM_ROW::elements() const {
    if (sourceKind == PARAM_SOURCE_INLINE)
        return value;
    return static_cast<const uint8_t*>(storage());
}

void S_PARAM_ROW::setStoragePointer(void* pointer, uint32_t sizeWord) {
    // Clearing first removes leftovers of an inline value. With 8-byte pointers, the pointer fills
    // bytes 0 to 7 and the size word bytes 8 to 11.
    std::memset(value, 0, sizeof value);
    std::memcpy(value, &pointer, sizeof pointer);
    std::memcpy(value + 8, &sizeWord, 4);
}

// ---- construction ----

uint32_t CShaderParamBlock::getDescriptionRowCount(const S_PARAM_SET_DESC* description) {
    // firstRow already counts the rows inherited from parents, so firstRow 5 with 3 own rows gives
    // 8 in total.
    return description != nullptr ? description->firstRow + description->rowCount : 0;
}

uint64_t CShaderParamBlock::getBlockSize(const S_PARAM_SET_DESC* description) {
    return sizeof(CShaderParamBlock) + uint64_t(getDescriptionRowCount(description)) * sizeof(S_PARAM_ROW);
}

void CShaderParamBlock::fillRows(const S_PARAM_SET_DESC* description) {
    // Parents go first so that the stage counters number inherited rows before the description's
    // own.
    if (description->parent != nullptr)
        fillRows(description->parent);
    for (uint32_t k = 0; k < description->rowCount; ++k) {
        const uint32_t n = description->firstRow + k;
        if (n >= rowCount)
            break;
        const S_PARAM_ROW_DESC& desc = description->rows[k];
        S_PARAM_ROW& r = row(n);
        std::memset(&r, 0, sizeof r);
        r.type = desc.type;
        r.elementCount = desc.elementCount;
        // An inline row starts as a valid zero, so setting it to 0 at first counts as unchanged.
        // Other rows have no source until one is bound.
        r.sourceKind = isInlineCapable(desc.type, desc.elementCount) ? PARAM_SOURCE_INLINE : PARAM_SOURCE_NONE;
        for (int stage = 0; stage < kParamStageCount; ++stage) {
            // The running counter gives dense indices: if rows 0, 2 and 3 use a stage, they get 0,
            // 1 and 2 there, and row 1 gets -1.
            if ((desc.stageMask & (1u << stage)) != 0)
                r.stageIndex[stage] = int16_t(stageRowCounts[stage]++);
            else
                r.stageIndex[stage] = -1;
        }
    }
}

CShaderParamBlock* CShaderParamBlock::build(void* memory, const S_PARAM_SET_DESC* description) {
    if (memory == nullptr || description == nullptr || getDescriptionRowCount(description) > kMaxRows)
        return nullptr;
    auto* block = static_cast<CShaderParamBlock*>(memory);
    // The header is plain data built in place; its reference count is a lock-free atomic whose
    // zero bytes are the count 0.
    static_assert(std::atomic<uint32_t>::is_always_lock_free && sizeof(std::atomic<uint32_t>) == 4);
    // Zeroing gives fillRows its starting stage counters and leaves allocator null, which later
    // tells destroy that the memory is the caller's. rowCount must be set before fillRows, which
    // stops at it.
    std::memset(static_cast<void*>(block), 0, sizeof *block);
    block->description = description;
    block->referenceCount = 1;
    block->rowCount = getDescriptionRowCount(description);
    block->fillRows(description);
    return block;
}

// Header, rows and extraBytes share one allocation, and the extra bytes are not written here. A
// null allocator falls back to the system's.
CShaderParamBlock* CShaderParamBlock::create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description,
                                             uint64_t extraBytes) {
    if (description == nullptr || getDescriptionRowCount(description) > kMaxRows)
        return nullptr;
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = kAllocCategoryShader;
    void* memory = allocator->allocate(getBlockSize(description) + extraBytes, tag);
    CShaderParamBlock* block = build(memory, description);
    if (block != nullptr)
        block->allocator = allocator;
    return block;
}

CShaderParamBlock* CShaderParamBlock::construct(void* memory, const S_PARAM_SET_DESC* description) {
    return build(memory, description);
}

CShaderParamBlock* CShaderParamBlock::constructSelectable(void* memory, const S_PARAM_SET_DESC* description) {
    if (memory == nullptr)
        return nullptr;
    // memory must hold this header and the block behind it; the returned pointer is the block, not
    // the start of memory. A zeroed header means that no row is selected.
    auto* head = static_cast<S_PARAM_ROW_SELECTION*>(memory);
    std::memset(head, 0, sizeof *head);
    return build(head + 1, description);
}

void CShaderParamBlock::destroy(CShaderParamBlock* block) {
    // Blocks from construct and constructSelectable have no allocator and are not freed. The
    // reference count is not consulted.
    if (block != nullptr && block->allocator != nullptr)
        block->allocator->free(block);
}

const S_PARAM_ROW_DESC* CShaderParamBlock::getRowDesc(uint32_t n) const {
    const S_PARAM_SET_DESC* d = description;
    // Climbs until firstRow is at most n, which also keeps the subtraction below from wrapping.
    // With a child starting at row 5, row 3 is found in its parent.
    while (d != nullptr && d->firstRow > n)
        d = d->parent;
    if (d == nullptr || n - d->firstRow >= d->rowCount)
        return nullptr;
    return &d->rows[n - d->firstRow];
}

// ---- lookup ----

int32_t CShaderParamBlock::findRow(const char* name) const {
    const int32_t handle = findRowHandle(name);
    return handle < 0 ? kNotFound : handle & 0xFF;
}

int32_t CShaderParamBlock::findRowHandle(const char* name) const {
    if (name == nullptr)
        return kNotFound;
    for (const S_PARAM_SET_DESC* d = description; d != nullptr; d = d->parent) {
        for (uint32_t k = 0; k < d->rowCount; ++k) {
            // Bits 0 to 7 hold the row number in the block, and the position in its description
            // starts at bit 8: firstRow 5 and k 2 give 0x207.
            if (std::strcmp(d->rows[k].name, name) == 0)
                return int32_t((d->firstRow + k) | k << 8);
        }
    }
    return kNotFound;
}

// Tries to confirm an earlier handle with a few string compares before a full search. Each result
// has had its name compared, so a stale hint costs time but gives no wrong row.
int32_t CShaderParamBlock::resolveHandle(uint32_t hint, const char* name) const {
    if (name == nullptr)
        return kNotFound;
    const uint32_t n = hint & 0xFF;
    const S_PARAM_SET_DESC* holder = description;
    while (holder != nullptr && holder->firstRow > n)
        holder = holder->parent;
    if (holder != nullptr && n - holder->firstRow < holder->rowCount &&
        std::strcmp(holder->rows[n - holder->firstRow].name, name) == 0)
        return int32_t(n | (n - holder->firstRow) << 8);
    // When the row number no longer fits, the position may still do: hint 0x207 tries entry 2 of
    // each description in the chain.
    const uint32_t position = hint >> 8 & 0x3F;
    for (const S_PARAM_SET_DESC* d = description; d != nullptr; d = d->parent) {
        if (d->rowCount > position && std::strcmp(d->rows[position].name, name) == 0)
            return int32_t((d->firstRow + position) | position << 8);
    }
    return findRowHandle(name);
}

// ---- value setters ----

void CShaderParamBlock::setInlineComponents(uint32_t n, const float* components, uint32_t count) {
    S_PARAM_ROW& r = row(n);
    // A row that is not inline has no value to compare, since these bytes may hold a pointer.
    // Floats are compared by value, so a stored NaN counts as a change on each call.
    if (r.sourceKind == PARAM_SOURCE_INLINE) {
        float stored[4];
        std::memcpy(stored, r.value, sizeof stored);
        bool same = true;
        for (uint32_t i = 0; i < count; ++i)
            same = same && stored[i] == components[i];
        if (same)
            return;
    }
    dirtyMask |= rowBit(n);
    std::memcpy(r.value, components, count * 4);
    r.sourceKind = PARAM_SOURCE_INLINE;
}

void CShaderParamBlock::clearInlineValue(uint32_t n) {
    if (n >= rowCount)
        return;
    S_PARAM_ROW& r = row(n);
    if (r.sourceKind != PARAM_SOURCE_INLINE)
        return;
    std::memset(r.value, 0, sizeof r.value);
    // With the kind set to none, the next setter skips its comparison and marks the row dirty even
    // for the value it had before.
    r.sourceKind = PARAM_SOURCE_NONE;
    dirtyMask &= ~rowBit(n);
}

void CShaderParamBlock::setFloat(uint32_t n, float x) { setInlineComponents(n, &x, 1); }

void CShaderParamBlock::setFloat2(uint32_t n, float x, float y) {
    const float v[2] = {x, y};
    setInlineComponents(n, v, 2);
}

void CShaderParamBlock::setFloat3(uint32_t n, float x, float y, float z) {
    const float v[3] = {x, y, z};
    setInlineComponents(n, v, 3);
}

void CShaderParamBlock::setVector4(uint32_t n, const float* xyzw) { setInlineComponents(n, xyzw, 4); }

void CShaderParamBlock::setInt(uint32_t n, int32_t value) {
    uint32_t word;
    std::memcpy(&word, &value, 4);
    setBool(n, word);
}

void CShaderParamBlock::setBool(uint32_t n, uint32_t word) {
    S_PARAM_ROW& r = row(n);
    if (r.sourceKind == PARAM_SOURCE_INLINE) {
        uint32_t stored;
        std::memcpy(&stored, r.value, 4);
        if (stored == word)
            return;
    }
    dirtyMask |= rowBit(n);
    std::memcpy(r.value, &word, 4);
    r.sourceKind = PARAM_SOURCE_INLINE;
}

void CShaderParamBlock::setMatrix(uint32_t n, const float* sixteen) {
    S_PARAM_ROW& r = row(n);
    // The matrix is written into the bound storage itself, so a row without storage ignores the
    // call.
    auto* target = static_cast<float*>(r.storage());
    if (target == nullptr)
        return;
    bool same = true;
    for (int i = 0; i < 16 && same; ++i)
        same = target[i] == sixteen[i];
    if (same)
        return;
    dirtyMask |= rowBit(n);
    std::memcpy(target, sixteen, 64);
}

void CShaderParamBlock::setMatrixRaw(uint32_t n, const uint32_t* sixteen) {
    float values[16];
    std::memcpy(values, sixteen, sizeof values);
    setMatrix(n, values);
}

// ---- array setters ----

void CShaderParamBlock::setStoredArray(uint32_t n, uint32_t first, uint32_t count, const void* elements,
                                       uint32_t elementBytes) {
    S_PARAM_ROW& r = row(n);
    auto* target = static_cast<uint8_t*>(r.storage());
    if (target == nullptr)
        return;
    // A sourced row's element count is what its storage holds; nothing is written past it.
    const uint32_t limit = r.elementCount != 0 ? r.elementCount : 1;
    // Trims the range to the storage: with 8 elements, first 6 and count 5 leave 2. A zero count
    // skips the test, copies nothing and still marks the row dirty.
    if (count != 0) {
        if (first >= limit)
            return;
        count = std::min(count, limit - first);
    }
    dirtyMask |= rowBit(n);
    widenPending(r, first, count);
    std::memcpy(target + uint64_t(first) * elementBytes, elements, uint64_t(count) * elementBytes);
}

void CShaderParamBlock::setInlineWords(uint32_t n, uint32_t first, uint32_t count, const uint32_t* words) {
    S_PARAM_ROW& r = row(n);
    if (r.elementCount > 4) {
        setStoredArray(n, first, count, words, 4);
        return;
    }
    if (first >= 4)
        return;
    count = std::min(count, 4 - first);
    r.sourceKind = PARAM_SOURCE_INLINE;
    bool changed = false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t stored;
        std::memcpy(&stored, r.value + (first + i) * 4, 4);
        if (stored != words[i]) {
            changed = true;
            std::memcpy(r.value + (first + i) * 4, &words[i], 4);
        }
    }
    // Words are compared one by one, yet the whole span becomes pending if one of them changed. An
    // unchanged span leaves the dirty bit and pending range alone.
    if (changed) {
        dirtyMask |= rowBit(n);
        widenPending(r, first, count);
    }
}

void CShaderParamBlock::setFloatArray(uint32_t n, uint32_t first, uint32_t count, const float* elements) {
    setStoredArray(n, first, count, elements, 4);
}

void CShaderParamBlock::setFloat2Array(uint32_t n, uint32_t first, uint32_t count, const float* elements) {
    setStoredArray(n, first, count, elements, 8);
}

void CShaderParamBlock::setFloat3Array(uint32_t n, uint32_t first, uint32_t count, const float* elements) {
    setStoredArray(n, first, count, elements, 12);
}

void CShaderParamBlock::setVector4Array(uint32_t n, uint32_t first, uint32_t count, const float* elements) {
    setStoredArray(n, first, count, elements, 16);
}

void CShaderParamBlock::setIntArray(uint32_t n, uint32_t first, uint32_t count, const int32_t* elements) {
    setInlineWords(n, first, count, reinterpret_cast<const uint32_t*>(elements));
}

void CShaderParamBlock::setBoolArray(uint32_t n, uint32_t first, uint32_t count, const uint32_t* elements) {
    setInlineWords(n, first, count, elements);
}

void CShaderParamBlock::setMatrixArray(uint32_t n, uint32_t first, uint32_t count, const float* elements) {
    setStoredArray(n, first, count, elements, 64);
}

void CShaderParamBlock::setArray(uint32_t n, int type, uint32_t count, const void* elements) {
    switch (type) {
    case PARAM_TYPE_FLOAT: setFloatArray(n, 0, count, static_cast<const float*>(elements)); break;
    case PARAM_TYPE_FLOAT2: setFloat2Array(n, 0, count, static_cast<const float*>(elements)); break;
    case PARAM_TYPE_FLOAT3: setFloat3Array(n, 0, count, static_cast<const float*>(elements)); break;
    case PARAM_TYPE_FLOAT4: setVector4Array(n, 0, count, static_cast<const float*>(elements)); break;
    case PARAM_TYPE_INT: setIntArray(n, 0, count, static_cast<const int32_t*>(elements)); break;
    case PARAM_TYPE_BOOL: setBoolArray(n, 0, count, static_cast<const uint32_t*>(elements)); break;
    case PARAM_TYPE_FLOAT4X4: setMatrixArray(n, 0, count, static_cast<const float*>(elements)); break;
    default: break;
    }
}

void setParamSlotFloat(CShaderParamBlock* block, uint32_t n, float value) { block->setFloat(n, value); }

void setParamSlotVector4(CShaderParamBlock* block, uint32_t n, const float* value) { block->setVector4(n, value); }

void setShaderParameterValue(CShaderParamBlock* block, uint32_t n, int type, const void* value, void*) {
    const auto* f = static_cast<const float*>(value);
    switch (type) {
    case PARAM_TYPE_FLOAT: block->setFloat(n, f[0]); break;
    case PARAM_TYPE_FLOAT2: block->setFloat2(n, f[0], f[1]); break;
    case PARAM_TYPE_FLOAT3: block->setFloat3(n, f[0], f[1], f[2]); break;
    case PARAM_TYPE_FLOAT4: block->setVector4(n, f); break;
    case PARAM_TYPE_INT: block->setInt(n, *static_cast<const int32_t*>(value)); break;
    case PARAM_TYPE_BOOL: block->setBool(n, *static_cast<const uint32_t*>(value)); break;
    case PARAM_TYPE_FLOAT4X4: block->setMatrix(n, f); break;
    default: break;
    }
}

// ---- sources ----

bool CShaderParamBlock::bindSource(uint32_t n, int16_t kind, void* storage, uint32_t size, uint32_t elementBytes,
                                   bool unbind) {
    const S_PARAM_ROW_DESC* desc = getRowDesc(n);
    if (desc == nullptr || !isParamTypeValid(desc->type))
        return false;
    // Rows kept inline refuse a source: single values except a matrix here, short int and bool
    // arrays in the next test.
    if (desc->elementCount == 0 && desc->type != PARAM_TYPE_FLOAT4X4)
        return false;
    if (desc->elementCount >= 1 && desc->elementCount <= 4 &&
        (desc->type == PARAM_TYPE_INT || desc->type == PARAM_TYPE_BOOL))
        return false;
    S_PARAM_ROW& r = row(n);
    if (unbind) {
        r.sourceKind = PARAM_SOURCE_NONE;
        std::memset(r.value, 0, sizeof r.value);
        std::memset(r.reserved, 0, sizeof r.reserved);
        // An earlier bind may have replaced the count with that of its storage, so the declared
        // one is restored.
        r.elementCount = desc->elementCount;
        dirtyMask &= ~rowBit(n);
        return true;
    }
    r.setStoragePointer(storage, size);
    std::memset(r.reserved, 0, sizeof r.reserved);
    r.sourceKind = kind;
    if (r.elementCount == 0)
        return true;
    // The count follows the storage, not the description: 256 bytes of float4 give 16 elements.
    // Binding sets no dirty bit; markRangeDirty or markSourcedRowsDirty does that.
    r.elementCount = uint16_t(elementBytes / kParamTypeBytes[r.type]);
    // Pulls an older pending range inside the new storage: start 4 and count 6 with 8 elements
    // become start 4 and count 4.
    const uint32_t start = std::min<uint32_t>(r.pendingStart, r.elementCount);
    const uint32_t end = std::min<uint32_t>(uint32_t(r.pendingStart) + r.pendingCount, r.elementCount);
    r.pendingStart = uint16_t(start);
    r.pendingCount = uint16_t(end > start ? end - start : 0);
    return true;
}

bool CShaderParamBlock::bindBufferSource(uint32_t n, void* storage, uint32_t size) {
    return bindSource(n, PARAM_SOURCE_BUFFER, storage, size, size, storage == nullptr || size == 0);
}

bool CShaderParamBlock::bindArraySource(uint32_t n, void* storage, uint32_t size) {
    return bindSource(n, PARAM_SOURCE_ARRAY, storage, size, size, storage == nullptr || size == 0);
}

bool CShaderParamBlock::bindVersionedSource(uint32_t n, void* versioned) {
    if (versioned == nullptr)
        return bindSource(n, PARAM_SOURCE_VERSIONED, nullptr, 0, 0, true);
    uint32_t head[4];
    std::memcpy(head, versioned, sizeof head);
    // Word 0 is the byte size of one copy and word 2 the index of the one to use; copies follow
    // the 16-byte head. Size 256 and index 2 put the copy 528 bytes in.
    uint8_t* copy = static_cast<uint8_t*>(versioned) + sizeof head + uint64_t(head[0]) * head[2];
    // The size word holds the signed distance back to the head, -528 in that case, so the start
    // can be recovered from the stored pointer.
    const auto distance = int32_t(static_cast<uint8_t*>(versioned) - copy);
    uint32_t sizeWord;
    std::memcpy(&sizeWord, &distance, 4);
    return bindSource(n, PARAM_SOURCE_VERSIONED, copy, sizeWord, head[0], false);
}

// ---- selection and bookkeeping ----

void CShaderParamBlock::selectRows(uint64_t mask) {
    // Needs the header that constructSelectable puts in front of the block. The list comes out in
    // ascending row order.
    S_PARAM_ROW_SELECTION* head = selection();
    const uint64_t old = head->mask;
    uint32_t counts[kParamStageCount] = {};
    uint32_t length = 0;
    uint64_t listed = 0;
    for (uint32_t n = 0; n < rowCount && n < kMaxRows; ++n) {
        if ((mask & rowBit(n)) == 0)
            continue;
        // The list has room for 52 rows; rows past it stay unselected.
        if (length == S_PARAM_ROW_SELECTION::kMaxRows)
            break;
        head->list[length++] = uint8_t(n);
        listed |= rowBit(n);
        S_PARAM_ROW& r = row(n);
        // A row newly selected keeps no place from when it was last selected: the programs bound
        // since may have written other rows there, so the next binding finds it moved and sends
        // it again, the copy in a vertex program's pixel-stage block as well as its own places.
        if ((old & rowBit(n)) == 0) {
            std::fill(std::begin(r.registerLocation), std::end(r.registerLocation), 0u);
            r.pixelCopyLocation = 0;
        }
        // Indices become dense among the selected rows: with 2, 5 and 9 selected and 5 absent from
        // a stage, 2 and 9 get 0 and 1 there. Unselected rows keep their old numbers.
        for (int stage = 0; stage < kParamStageCount; ++stage) {
            if (r.stageIndex[stage] != -1)
                r.stageIndex[stage] = int16_t(counts[stage]++);
        }
    }
    // Stores the rows really listed rather than the requested mask, so the next call can tell
    // which rows are newly selected.
    head->mask = listed;
    head->length = length;
    std::copy(std::begin(counts), std::end(counts), stageRowCounts);
}

void CShaderParamBlock::markSourcedRowsDirty() {
    for (uint32_t n = 0; n < rowCount; ++n) {
        S_PARAM_ROW& r = row(n);
        if (r.sourceKind == PARAM_SOURCE_NONE)
            continue;
        dirtyMask |= rowBit(n);
        // The whole range the vertex or pixel stage takes becomes pending: 32 elements with bound
        // counts 8 and 20 give 20. Inline rows get here as well.
        const uint32_t bound = std::max(r.boundCount[SHADER_STAGE_VERTEX], r.boundCount[SHADER_STAGE_PIXEL]);
        r.pendingStart = 0;
        r.pendingCount = uint16_t(std::min<uint32_t>(r.elementCount, bound));
    }
}

// Empties pending ranges and leaves dirtyMask alone. Bits are taken off the local mask so that the
// loop can stop early.
void CShaderParamBlock::discardPending(uint64_t mask) {
    for (uint32_t n = 0; n < rowCount && mask != 0; ++n) {
        if ((mask & rowBit(n)) != 0) {
            row(n).pendingStart = 0;
            row(n).pendingCount = 0;
            mask &= ~rowBit(n);
        }
    }
}

void CShaderParamBlock::discardPendingSelected(uint64_t mask) {
    const S_PARAM_ROW_SELECTION* head = selection();
    for (uint32_t k = 0; k < head->length && mask != 0; ++k) {
        const uint32_t n = head->list[k];
        if ((mask & rowBit(n)) != 0) {
            row(n).pendingStart = 0;
            row(n).pendingCount = 0;
            mask &= ~rowBit(n);
        }
    }
}

// Lets code that wrote to bound storage itself report the change. The range is not clipped here;
// the array uploads limit it.
void CShaderParamBlock::markRangeDirty(uint32_t n, uint32_t first, uint32_t count) {
    S_PARAM_ROW& r = row(n);
    if (r.sourceKind == PARAM_SOURCE_NONE)
        return;
    dirtyMask |= rowBit(n);
    widenPending(r, first, count);
}

void CShaderParamBlock::getRegisterSpan(int type, uint32_t elementCount, uint32_t* perElement, uint32_t* total) {
    // A matrix takes four registers per element, and counts 0 and 1 both mean one element: a
    // matrix array of 3 needs 12.
    const uint32_t per = type == PARAM_TYPE_FLOAT4X4 ? 4 : 1;
    *perElement = per;
    *total = per * (elementCount <= 1 ? 1 : elementCount);
}

} // namespace vxgl
