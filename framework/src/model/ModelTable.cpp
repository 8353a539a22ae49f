// Consolidation of a model data table and its record data into one block.
#include "ambrix/model/ModelTable.h"

#include <cstring>

#include "ambrix/model/AXModelBase.h"
#include "ambrix/memory/Memory.h"

namespace {

// Gives a model its own copy of its data table: one zeroed, 16-byte aligned block with the table
// first and the record values behind it. consolidateModelTable sums the sizes, copies the table,
// turns its pointers into the block, moves the values over and then hands the copy to the model.
// The block's address stays in the caller's slot, by which the model-wide functions tell what is
// already copied and what to free.
constexpr uint64_t kBlockAlignment = 16;

// Works because the alignment is a power of two: 20 becomes 35, and clearing the low four bits
// gives 32.
uint64_t roundUp16(uint64_t value) { return (value + kBlockAlignment - 1) & ~(kBlockAlignment - 1); }

// The record's word at byte 12 is a 16-bit value type (low half) and a 16-bit value count (high
// half). Values of types 4 and 7 take their place from the end of the data area downwards, all
// others from its start upwards, as the model reader places them; the count does not matter (a
// record with a non-zero count used to be compared whole and so went to the bottom).
bool placedFromTop(int32_t typeAndCount) {
    const uint16_t type = uint16_t(uint32_t(typeAndCount) & 0xFFFFu);
    return type == 4 || type == 7;
}

template <class T>
T* rebase(T* pointer, const uint8_t* from, uint8_t* to) {
    // Keeps the pointer's offset and changes only the base, so pointer must lie inside the copied
    // range; null stays null.
    return pointer == nullptr ? nullptr
                              : reinterpret_cast<T*>(to + (reinterpret_cast<const uint8_t*>(pointer) - from));
}

} // namespace

bool consolidateModelTable(vxgl::CModelData* model, void** slot) {
    vxgl::ModelDataTable* table = model != nullptr ? model->getDataTable() : nullptr;
    if (table == nullptr)
        return false;

    uint64_t recordCount = 0, dataBytes = 0, extraBytes = 0;
    for (uint32_t g = 0; g < table->groupCount; ++g) {
        vxgl::S_MODEL_TABLE_GROUP* group = table->groups[g];
        recordCount += group->recordCount;
        for (uint32_t r = 0; r < group->recordCount; ++r) {
            dataBytes += group->records()[r].dataSize;
            extraBytes += group->records()[r].extraSize;
        }
    }
    const uint64_t tableLength = vxgl::modelTableHeaderSize(table->groupCount, uint32_t(recordCount)) + extraBytes;
    const uint64_t tableBytes = roundUp16(tableLength);
    const uint64_t dataArea = roundUp16(dataBytes);

    auto* block = static_cast<uint8_t*>(getHeapByKind(ambrix::HEAP_KIND_VXGL_SYSTEM) != nullptr
                                            ? getHeapByKind(ambrix::HEAP_KIND_VXGL_SYSTEM)->allocateAlignedZero(
                                                  tableBytes + dataArea, kBlockAlignment,
                                                  vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_RAW})
                                            : nullptr);
    if (block == nullptr)
        return false;

    const auto* oldTable = reinterpret_cast<const uint8_t*>(table);
    // One copy takes everything, so groups, records and extra bytes must lie in a single run that
    // starts at table.
    std::memcpy(block, oldTable, tableLength);
    auto* copy = reinterpret_cast<vxgl::ModelDataTable*>(block);
    // Must come before the loop: until then copy->groups still leads into the old table, and the
    // loop's writes would land there.
    copy->groups = rebase(copy->groups, oldTable, block);

    // The two cursors share one area and cannot cross, since it holds the sum of all sizes. With a
    // 16-byte record of type 4 and a 4-byte one of type 1, the area is 32 bytes: the first lies at
    // offset 16, the second at 0.
    uint8_t* bottom = block + tableBytes;
    uint8_t* top = block + tableBytes + dataArea;
    for (uint32_t g = 0; g < copy->groupCount; ++g) {
        copy->groups[g] = rebase(copy->groups[g], oldTable, block);
        vxgl::S_MODEL_TABLE_GROUP* group = copy->groups[g];
        for (uint32_t r = 0; r < group->recordCount; ++r) {
            vxgl::S_MODEL_TABLE_RECORD& record = group->records()[r];
            record.inner = rebase(record.inner, oldTable, block);
            uint8_t* place;
            if (placedFromTop(record.kind)) {
                top -= record.dataSize;
                place = top;
            } else {
                place = bottom;
                bottom += record.dataSize;
            }
            // A record without data still gets its place, which reads as zeros because the block
            // was allocated zeroed.
            if (record.data != nullptr && record.dataSize != 0)
                std::memcpy(place, record.data, record.dataSize);
            record.data = place;
        }
    }
    *slot = block;
    model->setDataTable(copy);
    return true;
}

void releaseConsolidatedTable(void** slot) {
    if (slot == nullptr || *slot == nullptr)
        return;
    // Has to name the heap that consolidateModelTable allocated the block from.
    freeMemory(*slot, getHeapByKind(ambrix::HEAP_KIND_VXGL_SYSTEM));
    *slot = nullptr;
}

// A filled slot is skipped, so a repeated call copies nothing twice; a failed copy leaves its slot
// null and the object on its old table.
void consolidateModelTables(ambrix::AXModelBase* model) {
    if (model == nullptr)
        return;
    for (int i = 0; i < ambrix::AXModelBase::kMainModels; ++i) {
        ambrix::AXClothModelObject* object = model->m_modelObjects[i];
        if (object != nullptr && model->m_materialCopies[i] == nullptr)
            consolidateModelTable(object->getModelData(), &model->m_materialCopies[i]);
    }
    for (ambrix::SubModelEntry& entry : model->m_subModels)
        if (entry.object != nullptr && entry.materialCopy == nullptr)
            consolidateModelTable(entry.object->getModelData(), &entry.materialCopy);
}

void releaseConsolidatedTables(ambrix::AXModelBase* model) {
    if (model == nullptr)
        return;
    for (ambrix::SubModelEntry& entry : model->m_subModels)
        releaseConsolidatedTable(&entry.materialCopy);
    for (void*& copy : model->m_materialCopies)
        releaseConsolidatedTable(&copy);
}
