// Reading 16-bit index tables of model data; the table may lie at any byte address.
#include "vxgl/model/ShortIndexTable.h"

#include <cstring>

namespace vxgl {

int32_t ShortIndexTable::get(const void* table, int32_t n) {
    if (table == nullptr || n < 0)
        return -1;
    const auto* bytes = static_cast<const unsigned char*>(table);
    int16_t count = 0;
    std::memcpy(&count, bytes + kCountOffset, sizeof count);
    if (n >= count)
        return -1;
    int16_t entry = 0;
    std::memcpy(&entry, bytes + kEntryOffset + 2u * uint32_t(n), sizeof entry);
    return entry;
}

} // namespace vxgl
