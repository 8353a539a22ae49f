// Fuzzes a field's environment section: any bytes are either refused (no record) or read whole;
// a read record starts at preset [0][0] and its presets stay equal to themselves through the
// section writer and the reader.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "EnvironmentTableWriter.h"
#include "ambrix/env/AXResourceEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Short inputs are stretched by repetition so that most runs get past the size check.
    std::vector<uint8_t> bytes(data, data + size);
    if (size > 0 && size < ambrix::kEnvSectionBytes && (data[0] & 1) != 0)
        while (bytes.size() < ambrix::kEnvSectionBytes)
            bytes.insert(bytes.end(), data, data + size);
    ambrix::AXResourceEnvPtr read(ambrix::readEnvironmentSection(bytes.data(), bytes.size(), nullptr));
    if (read == nullptr) {
        if (bytes.size() >= ambrix::kEnvSectionBytes)
            std::abort();
        return 0;
    }
    if (std::memcmp(&read->current, &read->presets[0][0], sizeof(ambrix::EnvData)) != 0)
        std::abort();
    auto set = std::make_unique<nerithenv::EnvironmentPresetSet>();
    std::memcpy(set->presets, read->presets, sizeof set->presets);
    const std::vector<uint8_t> section = nerithenv::writeEnvironmentSection(*set);
    if (std::memcmp(section.data(), bytes.data(), section.size()) != 0)
        std::abort();
    ambrix::AXResourceEnvPtr again(ambrix::readEnvironmentSection(section.data(), section.size(), nullptr));
    if (again == nullptr || std::memcmp(again->presets, read->presets, sizeof read->presets) != 0)
        std::abort();
    return 0;
}
