// Binding parameter rows to the places each stage program keeps them: from a stage program
// binding (packed locations), from a shader register table, or by assigning registers against a
// bitmap. Rows whose place changed or grew are marked so the next upload re-sends them.
#include "vxgl/shader/ShaderParamBlock.h"

#include "vxgl/shader/ShaderRegisterTable.h"
#include "vxgl/shader/StageProgramBinding.h"

#include <algorithm>

namespace vxgl {

namespace {

// Bits are numbered from the hull stage: hull gives 1, the stage after it 2. Earlier stages give
// 0, so setting or clearing their flag changes nothing.
inline uint16_t extendedFlagOf(int stage) {
    return stage >= SHADER_STAGE_HULL ? uint16_t(1u << (stage - SHADER_STAGE_HULL)) : 0;
}

// Registers a row occupies at its bound count.
uint32_t boundRegisterBytes(const S_PARAM_ROW& row, int stage) {
    // The result is in bytes, 16 per register: a matrix row bound with 3 elements takes 16 * 4 * 3
    // = 192. A bound count of zero is sized as one element, so the range is never empty.
    const uint32_t per = row.type == PARAM_TYPE_FLOAT4X4 ? 4 : 1;
    const uint32_t bound = row.boundCount[stage];
    return 16 * per * (bound <= 1 ? 1 : bound);
}

} // namespace

// Recomputes the row's bit from all its places, so callers must update the fields first. Vertex
// and pixel are read from their locations, while the stages from hull on count through
// extendedFlags.
void CShaderParamBlock::refreshUsedBit(const S_PARAM_ROW& r, uint32_t n) {
    const bool used = r.location[SHADER_STAGE_VERTEX] != 0 || r.location[SHADER_STAGE_PIXEL] != 0 ||
                      r.registerLocation[SHADER_STAGE_VERTEX] != 0 || r.registerLocation[SHADER_STAGE_PIXEL] != 0 ||
                      r.extendedFlags != 0 || r.pixelCopyLocation != 0;
    if (used)
        usedMask |= rowBit(n);
    else
        usedMask &= ~rowBit(n);
}

// The row may stay in usedMask if another stage or the pixel copy still holds a place. With
// registerLocation at zero, the next successful bindRowLocation() counts as a move and re-sends
// from element 0.
void CShaderParamBlock::unbindRowLocation(int stage, S_PARAM_ROW& r, uint32_t n) {
    r.location[stage] = 0;
    r.registerLocation[stage] = 0;
    r.boundCount[stage] = 0;
    r.extendedFlags &= uint16_t(~extendedFlagOf(stage));
    refreshUsedBit(r, n);
}

void CShaderParamBlock::bindRowLocation(int stage, S_PARAM_ROW& r, uint32_t n, const CStageProgramBinding* table,
                                        uint32_t base, bool force) {
    // The sum is taken in 64 bits so a large base cannot wrap. Callers have already skipped rows
    // with stageIndex -1, which would otherwise become a huge unsigned offset.
    const S_STAGE_BINDING_ENTRY* entry = table->entry(uint64_t(base) + uint32_t(r.stageIndex[stage]));
    const uint32_t location = entry != nullptr ? entry->location : 0;
    r.location[stage] = location;
    if (location == 0) {
        r.registerLocation[stage] = 0;
        r.boundCount[stage] = 0;
        r.extendedFlags &= uint16_t(~extendedFlagOf(stage));
        refreshUsedBit(r, n);
        return;
    }
    const uint32_t declared = r.elementCount;
    // bound is the program's count and whole is that count limited to what the row holds. With 4
    // elements in the row and 6 in the program, bound is 6 and whole is 4.
    const uint32_t bound = declared != 0 ? entry->elementCount : 0;
    const uint32_t whole = std::min(bound, declared);
    // A base location of zero gives nothing to compare with the previous bind, so it is treated as
    // a move each time and the whole row is queued.
    if (force || entry->baseLocation == 0 || entry->baseLocation != r.registerLocation[stage]) {
        r.pendingStart = 0;
        r.pendingCount = uint16_t(whole);
        if (r.sourceKind != PARAM_SOURCE_NONE)
            dirtyMask |= rowBit(n);
        r.registerLocation[stage] = entry->baseLocation;
    } else if (r.boundCount[stage] < bound) {
        // The program now declares more elements: send the new ones.
        if (r.pendingCount == 0)
            r.pendingStart = uint16_t(std::min<uint32_t>(r.boundCount[stage], declared));
        // Example: 2 elements bound before, 5 in the program, 4 in the row. The start is 2 and the
        // count 4 - 2 = 2. A range already pending keeps its start and is stretched to the new
        // end.
        r.pendingCount = uint16_t(whole > r.pendingStart ? whole - r.pendingStart : 0);
        if (r.pendingCount != 0)
            dirtyMask |= rowBit(n);
    }
    r.extendedFlags |= extendedFlagOf(stage);
    // Stores the program's count, not the limited one, so binding the same count again does not
    // look like growth.
    r.boundCount[stage] = uint16_t(bound);
    usedMask |= rowBit(n);
}

void CShaderParamBlock::bindLocations(int stage, const CStageProgramBinding* table, uint32_t base, bool force) {
    const bool extended = stage >= SHADER_STAGE_HULL;
    if (!extended || stageRowCounts[stage] != 0) {
        // When absent, rows using this stage lose their place in it instead of keeping locations
        // from the previous program.
        const bool absent = table == nullptr || table->program == nullptr || base >= table->capacity;
        for (uint32_t n = 0; n < rowCount; ++n) {
            S_PARAM_ROW& r = row(n);
            if (r.stageIndex[stage] == -1)
                continue;
            if (absent)
                unbindRowLocation(stage, r, n);
            else
                bindRowLocation(stage, r, n, table, base, force);
        }
    }
    // Recorded even when the row walk was skipped because no row uses an extended stage.
    boundStageShaders[stage] = table != nullptr ? table->program : nullptr;
}

void CShaderParamBlock::bindLocationsSelected(int stage, const CStageProgramBinding* table, uint32_t base,
                                              bool force) {
    const bool extended = stage >= SHADER_STAGE_HULL;
    const S_PARAM_ROW_SELECTION* head = selection();
    if (!extended || stageRowCounts[stage] != 0) {
        const bool absent = table == nullptr || table->program == nullptr || base >= table->capacity;
        for (uint32_t k = 0; k < head->length; ++k) {
            // List items are row numbers; n, not k, selects both the row and its mask bit.
            const uint32_t n = head->list[k];
            S_PARAM_ROW& r = row(n);
            if (r.stageIndex[stage] == -1)
                continue;
            if (absent)
                unbindRowLocation(stage, r, n);
            else
                bindRowLocation(stage, r, n, table, base, force);
        }
    }
    boundStageShaders[stage] = table != nullptr ? table->program : nullptr;
    // Rows outside the selection drop out of usedMask here, though their stored locations are left
    // as they were.
    usedMask &= head->mask;
}

// Looks up a second location for the row under its pixel stage index. A null table yields location
// zero, which clears the copy, so the callers need no check of their own.
void CShaderParamBlock::bindRowPixelCopy(S_PARAM_ROW& r, uint32_t n, const CStageProgramBinding* copies,
                                         uint32_t base, bool force) {
    const S_STAGE_BINDING_ENTRY* entry =
        copies != nullptr ? copies->entry(uint64_t(base) + uint32_t(r.stageIndex[SHADER_STAGE_PIXEL])) : nullptr;
    const uint32_t location = entry != nullptr ? entry->location : 0;
    const bool moved = location != r.pixelCopyLocation;
    // Must be stored before refreshUsedBit(), which reads it.
    r.pixelCopyLocation = location;
    // The copy sends all its elements, so only the dirty bit needs setting.
    if (location != 0 && (force || moved) && r.sourceKind != PARAM_SOURCE_NONE)
        dirtyMask |= rowBit(n);
    if (moved)
        refreshUsedBit(r, n);
}

void CShaderParamBlock::bindPixelCopies(const CStageProgramBinding* copies, uint32_t base, bool force) {
    for (uint32_t n = 0; n < rowCount; ++n) {
        S_PARAM_ROW& r = row(n);
        if (r.stageIndex[SHADER_STAGE_PIXEL] != -1)
            bindRowPixelCopy(r, n, copies, base, force);
    }
}

void CShaderParamBlock::bindPixelCopiesSelected(const CStageProgramBinding* copies, uint32_t base, bool force) {
    const S_PARAM_ROW_SELECTION* head = selection();
    for (uint32_t k = 0; k < head->length; ++k) {
        const uint32_t n = head->list[k];
        S_PARAM_ROW& r = row(n);
        if (r.stageIndex[SHADER_STAGE_PIXEL] != -1)
            bindRowPixelCopy(r, n, copies, base, force);
    }
    // Same trimming as in bindLocationsSelected(): unselected rows lose their used bit but keep
    // their copy location.
    usedMask &= head->mask;
}

// Table entries are consumed in walk order through the next cursors, not looked up by stageIndex.
// If rows 0 and 2 use a stage and row 1 does not, with the cursor at 0, row 0 takes entry 0 and
// row 2 takes entry 1.
void CShaderParamBlock::bindRowRegisters(S_PARAM_ROW& r, uint32_t n, const CShaderRegisterTable* table,
                                         uint32_t next[kParamStageCount], const bool force[kParamStageCount]) {
    for (int stage = 0; stage < kParamStageCount; ++stage) {
        // A skipped stage keeps its earlier binding, and its cursor stays put.
        if (r.stageIndex[stage] == -1 || !table->isStageValid(stage))
            continue;
        // Rows bound this way are placed by registerLocation alone, so a packed location left from
        // bindRowLocation() must not survive.
        r.location[stage] = 0;
        const S_REGISTER_TABLE_ENTRY* entry = table->getEntry(stage, next[stage]);
        const uint32_t location = entry != nullptr ? entry->location : 0;
        const uint32_t count = entry != nullptr ? entry->elementCount : 0;
        const uint32_t whole = std::min<uint32_t>(count, r.elementCount);
        // Unlike bindRowLocation(), a location that was zero and stays zero is not a move here.
        if (force[stage] || location != r.registerLocation[stage]) {
            r.pendingCount = uint16_t(whole);
            r.pendingStart = 0;
            if (r.sourceKind != PARAM_SOURCE_NONE)
                dirtyMask |= rowBit(n);
            r.registerLocation[stage] = location;
        } else if (r.boundCount[stage] < count) {
            // Growth works as in bindRowLocation(): just the elements past the old bound count are
            // queued, unless a pending range already fixes the start.
            if (r.pendingCount == 0)
                r.pendingStart = uint16_t(std::min<uint32_t>(r.boundCount[stage], r.elementCount));
            r.pendingCount = uint16_t(whole > r.pendingStart ? whole - r.pendingStart : 0);
            if (r.pendingCount != 0)
                dirtyMask |= rowBit(n);
        }
        r.boundCount[stage] = uint16_t(count);
        if (stage >= SHADER_STAGE_HULL) {
            if (location != 0)
                r.extendedFlags |= extendedFlagOf(stage);
            else
                r.extendedFlags &= uint16_t(~extendedFlagOf(stage));
        }
        // Advances even when the entry was null or unplaced; otherwise the following rows would
        // read the wrong entries.
        ++next[stage];
    }
    refreshUsedBit(r, n);
}

// The cursors belong to the caller and are left past the last entry taken, so they can be carried
// on to another block. A null table leaves rows and cursors untouched.
void CShaderParamBlock::bindRegisterTable(const CShaderRegisterTable* table, uint32_t next[kParamStageCount],
                                          const bool force[kParamStageCount]) {
    if (table == nullptr)
        return;
    for (uint32_t n = 0; n < rowCount; ++n)
        bindRowRegisters(row(n), n, table, next, force);
}

void CShaderParamBlock::bindRegisterTableSelected(const CShaderRegisterTable* table,
                                                  uint32_t next[kParamStageCount],
                                                  const bool force[kParamStageCount]) {
    if (table == nullptr)
        return;
    const S_PARAM_ROW_SELECTION* head = selection();
    // Entries are handed out in list order, so the order of the selection must match that of the
    // table. Unselected rows take no entry.
    for (uint32_t k = 0; k < head->length; ++k)
        bindRowRegisters(row(head->list[k]), head->list[k], table, next, force);
}

// Returns false if the row cannot have the base location its program asks for, and true if it was
// placed or the program does not place it. Row and bitmap are changed only after all checks have
// passed.
bool CShaderParamBlock::assignRowRegisters(int stage, S_PARAM_ROW& r, uint32_t n, const CStageProgramBinding* table,
                                           uint32_t base, uint64_t* bitmap, bool selectedOnly) {
    const S_STAGE_BINDING_ENTRY* entry = table->entry(uint64_t(base) + uint32_t(r.stageIndex[stage]));
    if (entry == nullptr || entry->location == 0)
        return true;
    const uint32_t c = entry->baseLocation;
    if (c == 0)
        return false;
    const uint32_t per = r.type == PARAM_TYPE_FLOAT4X4 ? 4 : 1;
    const uint32_t e = r.elementCount != 0 ? entry->elementCount : 0;
    // Counted in registers: a matrix row with 2 elements needs 8. Zero elements still reserve one.
    const uint32_t needed = per * (e <= 1 ? 1 : e);
    // Other rows of the block (or of the selection) placed in this stage.
    auto forOthers = [&](auto&& test) {
        // The row itself is skipped, since its own range would always collide with it.
        if (selectedOnly) {
            const S_PARAM_ROW_SELECTION* head = selection();
            for (uint32_t k = 0; k < head->length; ++k)
                if (head->list[k] != n && test(row(head->list[k])))
                    return true;
            return false;
        }
        for (uint32_t j = 0; j < rowCount; ++j)
            if (j != n && test(row(j)))
                return true;
        return false;
    };
    const uint32_t d = r.registerLocation[stage];
    // A row that already has registers cannot be moved; a different base location is a conflict.
    if (d != 0) {
        if (d != c)
            return false;
        const uint32_t g = r.boundCount[stage];
        if (g < e) {
            const uint32_t added = (e - g) * per;
            // Tests just the added tail, because the row's own registers may already be marked.
            // With c = 32, one register per element and growth from 2 to 5, it tests 3 registers
            // from 64.
            if (testRegisterRange(bitmap, c + g * per * 16, added))
                return false;
            // Overlap compares whole locations (slot and offset); only the bitmap is slot-blind.
            const uint64_t end = uint64_t(c) + uint64_t(e) * per * 16;
            // Half-open ranges: for that example the row spans 32 up to 112, so a row at 96
            // collides and one at 112 does not.
            if (forOthers([&](const S_PARAM_ROW& other) {
                    const uint64_t m = other.registerLocation[stage];
                    return m != 0 && m < end && c < m + boundRegisterBytes(other, stage);
                }))
                return false;
            r.boundCount[stage] = uint16_t(e);
        }
    } else {
        if (testRegisterRange(bitmap, c, needed))
            return false;
        // Finds a row whose recorded range covers c even if this bitmap has no mark for it. The
        // full width was tested against the bitmap above.
        if (forOthers([&](const S_PARAM_ROW& other) {
                const uint64_t m = other.registerLocation[stage];
                return m != 0 && m <= c && c < m + boundRegisterBytes(other, stage);
            }))
            return false;
        r.boundCount[stage] = uint16_t(e);
    }
    r.registerLocation[stage] = c;
    // Marks the full range, old part included, so rows handled later with this bitmap are kept off
    // it.
    markRegisterRange(bitmap, c, needed);
    return true;
}

// Returns the number of the first row that could not be placed, or -1 if there was none or an
// argument is null. Rows placed before the failure keep their registers and marks, so earlier rows
// win a contested range.
int32_t CShaderParamBlock::assignRegisters(int stage, const CStageProgramBinding* table, uint32_t base,
                                           uint64_t* bitmap) {
    if (table == nullptr || bitmap == nullptr)
        return -1;
    for (uint32_t n = 0; n < rowCount; ++n) {
        S_PARAM_ROW& r = row(n);
        if (r.stageIndex[stage] != -1 && !assignRowRegisters(stage, r, n, table, base, bitmap, false))
            return int32_t(n);
    }
    return -1;
}

int32_t CShaderParamBlock::assignRegistersSelected(int stage, const CStageProgramBinding* table, uint32_t base,
                                                   uint64_t* bitmap) {
    if (table == nullptr || bitmap == nullptr)
        return -1;
    const S_PARAM_ROW_SELECTION* head = selection();
    for (uint32_t k = 0; k < head->length; ++k) {
        const uint32_t n = head->list[k];
        S_PARAM_ROW& r = row(n);
        // Overlaps are checked against selected rows only, and the result is a row number, not a
        // list position: if the second item of {4, 7} fails, 7 is returned.
        if (r.stageIndex[stage] != -1 && !assignRowRegisters(stage, r, n, table, base, bitmap, true))
            return int32_t(n);
    }
    return -1;
}

} // namespace vxgl
