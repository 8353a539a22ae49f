// Stage program bindings: the constant locations a stage program answers for a shader's rows, and
// the register bitmap helpers of register assignment.
#include "vxgl/shader/StageProgramBinding.h"

#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

#include <cstddef>
#include <cstring>

namespace vxgl {

namespace {

constexpr int16_t kAllocCategoryBinding = 6;

} // namespace

// Allocates the binding and its entries as one block. No constructor runs, so the fields not set
// here, such as pixelCopies, depend on the memory being zeroed. The binding holds a reference on
// program until destroyStageProgramBinding.
CStageProgramBinding* createStageProgramBinding(uint32_t capacity, CDX11ShaderConstTable* program,
                                                IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    // Room for one entry is reserved even for capacity 0, while the stored capacity stays 0 and
    // bindRows refuses to write.
    const uint64_t room = capacity != 0 ? capacity : 1;
    S_ALLOC_TAG tag;
    tag.category = kAllocCategoryBinding;
    const uint64_t bytes = sizeof(CStageProgramBinding) + room * sizeof(S_STAGE_BINDING_ENTRY);
    auto* binding = static_cast<CStageProgramBinding*>(allocator->allocateZero(bytes, tag));
    if (binding == nullptr)
        return nullptr;
    binding->program = program;
    binding->capacity = capacity;
    binding->allocator = allocator;
    if (program != nullptr)
        program->addRef();
    return binding;
}

void destroyStageProgramBinding(CStageProgramBinding* binding) {
    if (binding == nullptr)
        return;
    // Destroys the chained copies first; the recursion ends at a null pointer. The allocator is
    // read from the binding itself, so freeing it has to come last.
    destroyStageProgramBinding(binding->pixelCopies);
    if (binding->program != nullptr)
        binding->program->release();
    binding->allocator->free(binding);
}

// Writes entries packed from first on, since skipped rows use no slot. With first = 2 and row 1 of
// three unused, rows 0 and 2 land in entries 2 and 3. On false, entries written before the table
// ran full remain.
bool CStageProgramBinding::bindRows(int stage, const CShaderParamBlock* block, uint32_t first, uint64_t mask) {
    uint64_t p = first;
    for (uint32_t n = 0; n < block->rowCount; ++n) {
        // Rows past 63 follow bit 63 of the mask.
        const uint32_t bit = n < 63 ? n : 63;
        if (block->row(n).stageIndex[stage] < 0 || ((mask >> bit) & 1) == 0)
            continue;
        if (p >= capacity)
            return false;
        const S_PARAM_ROW_DESC* desc = block->getRowDesc(n);
        uint32_t location = 0;
        if (program != nullptr && desc != nullptr)
            location = pixelStageBlock ? program->getPixelStageConstantHandle(desc->name)
                                       : program->getConstantHandle(desc->name);
        S_STAGE_BINDING_ENTRY& entry = entries()[p++];
        entry.location = location;
        // Keeps the location but replaces bits 16 to 27 with 1: 0x20050040 becomes 0x20010040. A
        // location of 0 stays 0, though its row still takes an entry.
        entry.baseLocation = location != 0 ? (location & 0xF000FFFFu) | 1u << 16 : 0;
        entry.elementCount = getConstantHandleCount(location);
    }
    return true;
}

namespace {

// Registers a stage addresses: byte offsets of 16 bits, 16 bytes a register.
constexpr uint64_t kRegisterCount = 4096;

// Calls visit(word, bits) for each word the range [first, first + count) touches.
template <class Visit> void forEachRegisterWord(uint32_t first, uint32_t count, Visit visit) {
    uint64_t r = first;
    const uint64_t end = uint64_t(first) + count;
    while (r < end) {
        const uint64_t bit = r & 63;
        // Cuts the range at word borders: first = 60 with count = 10 visits 4 bits of word 0, then
        // 6 bits of word 1.
        const uint64_t span = end - r < 64 - bit ? end - r : 64 - bit;
        // A full word is handled apart because shifting a 64-bit value by 64 is undefined.
        const uint64_t ones = span >= 64 ? ~uint64_t(0) : (uint64_t(1) << span) - 1;
        if (visit(size_t(r >> 6), ones << bit))
            return;
        r += span;
    }
}

} // namespace

bool testRegisterRange(const uint64_t* bitmap, uint32_t location, uint32_t count) {
    // Bits 4 to 15 hold the register, so 0x20050040 starts at register 4.
    const uint32_t first = (location >> 4) & 0xFFF;
    if (count == 0)
        return false;
    // A range that runs past the last register cannot be placed: it counts as taken.
    if (first + uint64_t(count) > kRegisterCount)
        return true;
    bool taken = false;
    forEachRegisterWord(first, count, [&](size_t word, uint64_t bits) {
        taken = (bitmap[word] & bits) != 0;
        // Stopping at the first hit keeps a later free word from resetting taken.
        return taken;
    });
    return taken;
}

void markRegisterRange(uint64_t* bitmap, uint32_t location, uint32_t count) {
    const uint32_t first = (location >> 4) & 0xFFF;
    // Marks nothing for a range that testRegisterRange reports as taken for the same reason.
    if (first + uint64_t(count) > kRegisterCount)
        return;
    forEachRegisterWord(first, count, [&](size_t word, uint64_t bits) {
        bitmap[word] |= bits;
        return false;
    });
}

} // namespace vxgl
