// Fuzzes a field's environment table section: any bytes are either refused, leaving the table as it
// was, or read whole; a read table stays equal to itself through the section writer and the reader.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "EnvironmentTableWriter.h"
#include "ambrix/env/EnvironmentTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Short inputs are stretched by repetition so that most runs get past the size check.
    std::vector<uint8_t> bytes(data, data + size);
    if (size > 0 && size < ambrix::kEnvironmentSectionBytes && (data[0] & 1) != 0)
        while (bytes.size() < ambrix::kEnvironmentSectionBytes)
            bytes.insert(bytes.end(), data, data + size);
    auto table = std::make_unique<ambrix::EnvironmentTable>();
    const auto before = std::make_unique<ambrix::EnvironmentTable>(*table);
    if (!ambrix::readEnvironmentTable(bytes.data(), bytes.size(), *table)) {
        if (std::memcmp(table.get(), before.get(), sizeof *table) != 0)
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> section = nerithenv::writeEnvironmentTable(*table);
    auto again = std::make_unique<ambrix::EnvironmentTable>();
    if (!ambrix::readEnvironmentTable(section.data(), section.size(), *again) ||
        std::memcmp(table.get(), again.get(), sizeof *table) != 0)
        std::abort();
    return 0;
}
