// The upload of parameter rows into the display list: constant value and array commands at the
// packed location of a stage, or at its register location where every value takes whole 16-byte
// registers. Reads never go past what a row's storage holds.
#include "vxgl/shader/ShaderParamBlock.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"

#include <algorithm>
#include <cstring>

namespace vxgl {

namespace {

// Command numbers by row stage (vertex, pixel, hull, domain, geometry, compute).
constexpr uint32_t kStageValueCommands[kParamStageCount] = {DLCMD_CONSTANTS_VS, DLCMD_CONSTANTS_PS,
                                                             DLCMD_CONSTANTS_HS, DLCMD_CONSTANTS_DS,
                                                             DLCMD_CONSTANTS_GS, DLCMD_CONSTANTS_CS};
constexpr uint32_t kStageArrayCommands[kParamStageCount] = {
    DLCMD_CONSTANT_ARRAY_VS, DLCMD_CONSTANT_ARRAY_PS, DLCMD_CONSTANT_ARRAY_HS,
    DLCMD_CONSTANT_ARRAY_DS, DLCMD_CONSTANT_ARRAY_GS, DLCMD_CONSTANT_ARRAY_CS};
constexpr uint32_t kRegisterBytes = 16;

// Elements the row's source holds (inline rows: what fits the 16-byte value field).
uint32_t availableElements(const S_PARAM_ROW& row) {
    const uint32_t bytes = kParamTypeBytes[row.type];
    // An inline float3 gives 16 / 12 = 1 element, an int 4, and a matrix 16 / 64 = 0, so a matrix
    // cannot be read from the value field.
    if (row.sourceKind == PARAM_SOURCE_INLINE)
        return bytes != 0 ? 16 / bytes : 0;
    if (!row.hasStorage())
        return 0;
    return row.elementCount != 0 ? row.elementCount : 1;
}

// Without these flags the stage loops end before the hull stage, leaving vertex and pixel.
bool hasExtendedStages(const S_PARAM_ROW& row) { return row.extendedFlags != 0; }

} // namespace

void recordStageConstant(CDX11SynergisticGraphicsContext* context, int stage, uint32_t location, const void* value,
                         uint32_t words) {
    // Space for the two head words and the payload is reserved before writing, so a refused
    // reservation leaves no half-written command.
    if (context == nullptr || !context->reserveWords(2 + uint64_t(words)))
        return;
    context->writeWords(kStageValueCommands[stage] | words << 16, location);
    context->copyWords(value, words);
}

void recordStageConstantArray(CDX11SynergisticGraphicsContext* context, int stage, uint32_t location,
                              uint32_t elementBytes, uint32_t first, uint32_t count, const void* elements) {
    // Computed in 64 bits so that a large count cannot wrap: 8 float4 elements make 8 * 16 / 4 =
    // 32 words.
    const uint64_t payload = uint64_t(count) * elementBytes / 4;
    if (context == nullptr || !context->reserveWords(3 + payload))
        return;
    // The element size shares the first word with the command; the third has the first element
    // below and the count above, so first 0 and count 8 give 0x80000.
    context->writeWords(kStageArrayCommands[stage] | elementBytes << 16, location, (first & 0xFFFF) | count << 16);
    context->copyWords(elements, uint32_t(payload));
}

void CShaderParamBlock::writeRowPacked(CDX11SynergisticGraphicsContext* context, const S_PARAM_ROW& row, int stage) {
    if (!isParamTypeValid(row.type))
        return;
    const uint32_t location = row.location[stage];
    const uint32_t bound = row.boundCount[stage];
    const uint32_t bytes = kParamTypeBytes[row.type];
    // A bound count of 0 means a single value. A matrix does not fit the value field and is read
    // from storage; without storage nothing is recorded.
    if (bound == 0) {
        if (row.type == PARAM_TYPE_FLOAT4X4) {
            if (const void* matrix = row.storage())
                recordStageConstant(context, stage, location, matrix, 16);
            return;
        }
        recordStageConstant(context, stage, location, row.value, bytes / 4);
        return;
    }
    const uint8_t* elements = row.elements();
    if (elements == nullptr)
        return;
    // The packed path starts at element 0 whatever is pending: start 4 and count 6 with 8 bound
    // send elements 0 to 7. The next line keeps the read inside the row's source.
    uint32_t count = std::min<uint32_t>(uint32_t(row.pendingStart) + row.pendingCount, bound);
    count = std::min(count, availableElements(row));
    recordStageConstantArray(context, stage, location, bytes, 0, count, elements);
}

// Goes out through vertex-stage commands. It sends the declared array from element 0 without
// looking at the pending range.
void CShaderParamBlock::writeRowPixelCopy(CDX11SynergisticGraphicsContext* context, const S_PARAM_ROW& row) {
    if (!isParamTypeValid(row.type) || row.pixelCopyLocation == 0)
        return;
    const uint32_t location = row.pixelCopyLocation;
    const uint32_t bytes = kParamTypeBytes[row.type];
    // Elements the program declares (bits 16-27 of the location); a single value has none.
    const uint32_t declared = row.elementCount != 0 ? location >> 16 & 0xFFF : 0;
    if (declared == 0) {
        if (row.type == PARAM_TYPE_FLOAT4X4) {
            if (const void* matrix = row.storage())
                recordStageConstant(context, SHADER_STAGE_VERTEX, location, matrix, 16);
            return;
        }
        recordStageConstant(context, SHADER_STAGE_VERTEX, location, row.value, bytes / 4);
        return;
    }
    const uint8_t* elements = row.elements();
    if (elements == nullptr)
        return;
    // A location of 0x80040 declares 8 elements; with 5 in storage, 5 are sent.
    const uint32_t count = std::min(declared, availableElements(row));
    recordStageConstantArray(context, SHADER_STAGE_VERTEX, location, bytes, 0, count, elements);
}

void CShaderParamBlock::writeRowRegisters(CDX11SynergisticGraphicsContext* context, const S_PARAM_ROW& row,
                                          int stage) {
    if (!isParamTypeValid(row.type))
        return;
    const uint32_t location = row.registerLocation[stage];
    const uint32_t bound = row.boundCount[stage];
    // Float types send the whole 16-byte value field to fill one register, while an int or bool
    // sends its one word.
    if (bound == 0) {
        if (row.type == PARAM_TYPE_FLOAT4X4) {
            if (const void* matrix = row.storage())
                recordStageConstant(context, stage, location, matrix, 16);
        } else if (row.type == PARAM_TYPE_INT || row.type == PARAM_TYPE_BOOL) {
            recordStageConstant(context, stage, location, row.value, 1);
        } else {
            recordStageConstant(context, stage, location, row.value, 4);
        }
        return;
    }
    const uint32_t start = row.pendingStart;
    // Guards bound - start below, which is unsigned and would wrap to a huge count. The test
    // against available does the same for storage.
    if (bound < start)
        return;
    const uint8_t* elements = row.elements();
    const uint32_t available = availableElements(row);
    if (elements == nullptr || start >= available)
        return;
    // Start 4, 10 pending, 12 bound and 8 in storage give min(8, 10, 4) = 4.
    const uint32_t count = std::min({bound - start, uint32_t(row.pendingCount), available - start});
    const uint32_t bytes = kParamTypeBytes[row.type];
    const uint8_t* source = elements + uint64_t(start) * bytes;
    switch (row.type) {
    case PARAM_TYPE_FLOAT:
    case PARAM_TYPE_FLOAT2:
    case PARAM_TYPE_FLOAT3:
        // Storage packs these elements at 4, 8 or 12 bytes, while registers lie 16 apart, so one
        // array copy would misplace them and each gets its own command.
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t words[4] = {};
            if (row.type == PARAM_TYPE_FLOAT) {
                std::memcpy(&words[0], source + k * 4, 4);
                // A float is repeated in the four components; float2 and float3 leave the rest
                // zero.
                words[1] = words[2] = words[3] = words[0];
            } else {
                std::memcpy(words, source + uint64_t(k) * bytes, bytes);
            }
            // source was already advanced by start, the location was not: with start 4, the
            // element at k 1 goes 80 bytes in.
            recordStageConstant(context, stage, location + kRegisterBytes * (start + k), words, 4);
        }
        break;
    case PARAM_TYPE_FLOAT4X4:
        recordStageConstantArray(context, stage, location + 64 * start, 64, 0, count, source);
        break;
    default:
        // Float4, int and bool arrays go out in one command that carries their own element size;
        // the start still advances by 16 bytes per element.
        recordStageConstantArray(context, stage, location + kRegisterBytes * start, bytes, 0, count, source);
        break;
    }
}

void CShaderParamBlock::writeRowStages(CDX11SynergisticGraphicsContext* context, S_PARAM_ROW& r) {
    const int last = hasExtendedStages(r) ? kParamStageCount : SHADER_STAGE_HULL;
    for (int stage = 0; stage < last; ++stage) {
        // A location of 0 means the stage has no place for the row. A packed location wins over a
        // register one.
        if (r.location[stage] != 0)
            writeRowPacked(context, r, stage);
        else if (r.registerLocation[stage] != 0)
            writeRowRegisters(context, r, stage);
    }
    if (r.pixelCopyLocation != 0)
        writeRowPixelCopy(context, r);
    // Emptied after the loop since the stages read the same range.
    r.pendingStart = 0;
    r.pendingCount = 0;
}

void CShaderParamBlock::upload(CDX11SynergisticGraphicsContext* context, uint64_t mask) {
    for (uint32_t n = 0; n < rowCount && mask != 0; ++n) {
        if ((mask & rowBit(n)) == 0)
            continue;
        mask &= ~rowBit(n);
        writeRowStages(context, row(n));
    }
}

void CShaderParamBlock::uploadSelected(CDX11SynergisticGraphicsContext* context, uint64_t mask) {
    const S_PARAM_ROW_SELECTION* head = selection();
    for (uint32_t k = 0; k < head->length && mask != 0; ++k) {
        // Walks the selection list instead of the rows, so a masked row that is not selected is
        // skipped.
        const uint32_t n = head->list[k];
        if ((mask & rowBit(n)) == 0)
            continue;
        mask &= ~rowBit(n);
        writeRowStages(context, row(n));
    }
}

void CShaderParamBlock::uploadStage(int stage, CDX11SynergisticGraphicsContext* context, uint64_t mask) {
    for (uint32_t n = 0; n < rowCount && mask != 0; ++n) {
        if ((mask & rowBit(n)) == 0)
            continue;
        mask &= ~rowBit(n);
        S_PARAM_ROW& r = row(n);
        // Register locations are not considered on this path. The pending range is emptied after
        // this one stage.
        if (r.location[stage] != 0)
            writeRowPacked(context, r, stage);
        if (stage == SHADER_STAGE_VERTEX && r.pixelCopyLocation != 0)
            writeRowPixelCopy(context, r);
        r.pendingStart = 0;
        r.pendingCount = 0;
    }
}

void CShaderParamBlock::uploadStageSelected(int stage, CDX11SynergisticGraphicsContext* context, uint64_t mask) {
    const S_PARAM_ROW_SELECTION* head = selection();
    for (uint32_t k = 0; k < head->length && mask != 0; ++k) {
        const uint32_t n = head->list[k];
        if ((mask & rowBit(n)) == 0)
            continue;
        mask &= ~rowBit(n);
        S_PARAM_ROW& r = row(n);
        if (r.location[stage] != 0)
            writeRowPacked(context, r, stage);
        if (stage == SHADER_STAGE_VERTEX && r.pixelCopyLocation != 0)
            writeRowPixelCopy(context, r);
        r.pendingStart = 0;
        r.pendingCount = 0;
    }
}

// Sends the caller's float4 data in place of the row's own value, leaving its storage, pending
// range and dirty bit as they were.
void CShaderParamBlock::recordRowArray(CDX11SynergisticGraphicsContext* context, uint32_t n, uint32_t count,
                                       const float* elements) const {
    const S_PARAM_ROW& r = row(n);
    const int last = hasExtendedStages(r) ? kParamStageCount : SHADER_STAGE_HULL;
    for (int stage = 0; stage < last; ++stage) {
        const uint32_t location = r.location[stage] != 0 ? r.location[stage] : r.registerLocation[stage];
        if (location == 0)
            continue;
        recordStageConstantArray(context, stage, location, 16, 0, std::min<uint32_t>(r.boundCount[stage], count),
                                 elements);
    }
    // The copy's limit comes from its location: 0xC0000 declares 12, so a count of 20 sends 12.
    if (r.pixelCopyLocation != 0)
        recordStageConstantArray(context, SHADER_STAGE_VERTEX, r.pixelCopyLocation, 16, 0,
                                 std::min<uint32_t>(r.pixelCopyLocation >> 16 & 0xFFF, count), elements);
}

} // namespace vxgl
