// Writing a field's environment table and its container.
#include "EnvironmentTableWriter.h"

#include <cstring>
#include <utility>

#include "ContainerWriter.h"
#include "GzBlockWriter.h"

namespace nerithenv {

std::vector<uint8_t> writeEnvironmentTable(const ambrix::EnvironmentTable& table) {
    std::vector<uint8_t> out(ambrix::kEnvironmentSectionBytes, 0);
    for (int32_t preset = 0; preset < ambrix::kEnvironmentPresetCount; ++preset) {
        // The visitor hands out writable fields; the copy keeps the caller's table as it is.
        ambrix::EnvironmentParamBlock block = table.presets[preset];
        uint8_t* record = out.data() + uint64_t(preset) * ambrix::kEnvironmentStoredValues * 4;
        ambrix::visitStoredEnvironmentValues(block, [record](uint32_t position, void* field) {
            std::memcpy(record + uint64_t(position) * 4, field, 4);
        });
    }
    return out;
}

bool writeEnvironmentContainer(const ambrix::EnvironmentTable& table, std::vector<uint8_t>& out, std::string* error) {
    std::vector<nerithcontainer::Section> sections(1);
    sections[0].name = "environment";
    sections[0].data = writeEnvironmentTable(table);
    std::vector<uint8_t> image;
    if (!nerithcontainer::buildContainer(sections, 1, image, error))
        return false;
    // The field reads the container through the framework's in-memory unpacking, whose block size
    // and expansion limit the packing follows: a table of mostly zeros goes stored.
    std::vector<uint8_t> packed;
    if (!gzblock::writeUnpackableContainer(packed, image.data(), image.size())) {
        if (error != nullptr)
            *error = "the environment container could not be compressed";
        return false;
    }
    out = std::move(packed);
    return true;
}

std::string environmentContainerPath(const std::string& mapFolder) {
    return "Field/" + mapFolder + "/" + mapFolder + "_Env.ambrix.gz";
}

} // namespace nerithenv
