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
    // Stored, not compressed: a table of mostly zeros shrinks far beyond the expansion the
    // framework's container unpacking allows for a compressed file. A stored block carries a few
    // bytes of zlib framing, so the blocks are cut smaller than the readers' largest block.
    constexpr int kStoredLevel = 0;
    constexpr uint32_t kStoredBlockSize = 16384;
    std::vector<uint8_t> packed;
    if (!gzblock::writeBlockStream(packed, image.data(), image.size(), kStoredBlockSize, kStoredLevel)) {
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
