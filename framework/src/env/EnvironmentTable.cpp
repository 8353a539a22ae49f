// Reading a field's environment table section.
#include "ambrix/env/EnvironmentTable.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

namespace ambrix {

bool readEnvironmentTable(const uint8_t* bytes, uint64_t length, EnvironmentTable& table, std::string* error) {
    if (bytes == nullptr || length < kEnvironmentSectionBytes) {
        if (error != nullptr)
            *error = "the environment table holds " + std::to_string(bytes == nullptr ? 0 : length) +
                     " bytes, less than the " + std::to_string(kEnvironmentSectionBytes) + " of twenty records";
        return false;
    }
    // Read into a copy, so that the table changes whole or not at all.
    auto read = std::make_unique<EnvironmentTable>();
    for (int32_t preset = 0; preset < kEnvironmentPresetCount; ++preset) {
        const uint8_t* record = bytes + uint64_t(preset) * kEnvironmentStoredValues * 4;
        visitStoredEnvironmentValues(read->presets[preset], [record](uint32_t position, void* field) {
            std::memcpy(field, record + uint64_t(position) * 4, 4);
        });
    }
    table = *read;
    return true;
}

} // namespace ambrix
