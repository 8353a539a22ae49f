// Writing a field's environment section and its container.
#include "EnvironmentTableWriter.h"

#include <cstring>
#include <utility>

#include "ContainerWriter.h"
#include "GzBlockWriter.h"

namespace nerithenv {

// Packs a preset set into a fixed-size section of back-to-back records, makes it section 0 of a
// container, optionally with texture sections behind it, and compresses the result. Each record is
// gathered run by run, so block bytes outside the runs are not stored. The record pointer is
// unchecked: the caller supplies room for kEnvStoredValues 4-byte values, which keep the host's
// byte order.
void gatherEnvironmentRecord(const ambrix::EnvData& block, uint8_t* record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&block);
    for (const ambrix::EnvStoredRun& run : ambrix::kEnvStoredRuns) {
        std::memcpy(record, bytes + run.offset, size_t(run.values) * 4);
        record += size_t(run.values) * 4;
    }
}

std::vector<uint8_t> writeEnvironmentSection(const EnvironmentPresetSet& set) {
    std::vector<uint8_t> out(ambrix::kEnvSectionBytes, 0);
    uint8_t* record = out.data();
    // Weather is the outer index, so preset [w][t] becomes record w * kEnvTimesOfDay + t; at 1,455
    // values a record, record 1 starts at byte 5,820.
    for (const auto& row : set.presets)
        for (const ambrix::EnvData& preset : row) {
            gatherEnvironmentRecord(preset, record);
            record += size_t(ambrix::kEnvStoredValues) * 4;
        }
    return out;
}

bool writeEnvironmentContainer(const EnvironmentPresetSet& set, std::vector<uint8_t>& out, std::string* error) {
    return writeEnvironmentContainer(set, {}, out, error);
}

bool writeEnvironmentContainer(const EnvironmentPresetSet& set, const std::map<uint32_t, std::vector<uint8_t>>& extra,
                               std::vector<uint8_t>& out, std::string* error, const std::string& namePrefix) {
    std::vector<nerithcontainer::Section> sections(1);
    sections[0].name = namePrefix + "environment";
    sections[0].data = writeEnvironmentSection(set);
    for (const auto& [index, bytes] : extra) {
        // Index 0 is skipped because the environment section already occupies it.
        if (index == 0)
            continue;
        // Map keys come in ascending order: keys 4 and 9 grow the table to 5 and then 10 sections,
        // and the gaps stay unnamed and empty.
        if (sections.size() <= index)
            sections.resize(size_t(index) + 1);
        sections[index].name = namePrefix + "texture" + std::to_string(index);
        sections[index].data = bytes;
    }
    std::vector<uint8_t> image;
    if (!nerithcontainer::buildContainer(sections, 1, image, error))
        return false;
    // The field reads the container through the framework's in-memory unpacking, whose block size
    // and expansion limit the packing follows: a section of mostly zeros goes stored.
    std::vector<uint8_t> packed;
    if (!gzblock::writeUnpackableContainer(packed, image.data(), image.size())) {
        if (error != nullptr)
            *error = "the environment container could not be compressed";
        return false;
    }
    // Handing the result over only after both steps succeeded leaves the caller's vector untouched
    // on failure.
    out = std::move(packed);
    return true;
}

std::string environmentContainerPath(const std::string& mapFolder) {
    return "Field/" + mapFolder + "/" + mapFolder + "_Env.ambrix.gz";
}

} // namespace nerithenv
