// Fuzzes value tables: a list is refused, or its table is built within the list's own size and
// every entry's value is read; then the record readers convert the input's first 12 bytes as an
// integer and as a float value. The heap holds nothing after.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "EffectValueTables.h"
#include "FuzzTrackingHeap.h"
#include "vxgl/effect/EffectValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::TrackingHeap heap;
    const uint8_t* cursor = data;
    uint8_t* table = vxgl::buildValueTable(cursor, size, &heap);
    if (table != nullptr) {
        if (cursor < data || cursor > data + size)
            std::abort();
        uint32_t total;
        std::memcpy(&total, table, 4);
        volatile uint32_t sum = 0;
        for (uint32_t i = 0; i < vxgl::valueTableCount(table); ++i) {
            const auto* entry = effectvaluetest::valueTableEntry(table, i);
            const auto* value = static_cast<const uint8_t*>(entry->value);
            const bool inTable = value >= table && value < table + total;
            const bool inList = value >= data && value < data + size;
            if (!inTable && !inList)
                std::abort();
            sum = sum + value[0];
        }
        heap.free(table);
    }
    if (size >= 12) {
        vxgl::S_EFFECT_VALUE record;
        std::memcpy(&record.payload, data, 8);
        record.payload &= 0xFFFFFFFFu;
        std::memcpy(&record.type, data + 8, 2);
        vxgl::readInt32(record, nullptr);
        vxgl::readFloat(record, nullptr);
        vxgl::readUint8(record, nullptr);
        vxgl::readInt16(record, nullptr);
        vxgl::readUint16(record, nullptr);
        vxgl::readColourByte(record, nullptr);
    }
    if (heap.live() != 0)
        std::abort();
    return 0;
}
