// Reading a field's environment table section.
#include "ambrix/env/EnvironmentTable.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/resource/ContainerFiles.h"
#include "vxgl/system/Log.h"

namespace ambrix {

// Refuses a null or short section with false and leaves the table as it was. Bytes beyond the
// twenty records are ignored, and the error text is written only if the caller asks for it.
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
        // Records follow each other without gaps: preset 2 starts after 2 *
        // kEnvironmentStoredValues values of four bytes each.
        const uint8_t* record = bytes + uint64_t(preset) * kEnvironmentStoredValues * 4;
        // The visitor pairs each field with its stored position, so position 3 takes bytes 12 to
        // 15 of the record. Copying with memcpy asks no alignment of the section and takes the
        // bytes in the machine's own order.
        visitStoredEnvironmentValues(read->presets[preset], [record](uint32_t position, void* field) {
            std::memcpy(field, record + uint64_t(position) * 4, 4);
        });
    }
    table = *read;
    return true;
}

bool loadEnvironmentTableFile(const char* mapFolder, EnvironmentTable& table) {
    if (mapFolder == nullptr || mapFolder[0] == '\0')
        return false;
    char path[512];
    // The folder name appears twice: "ab" gives RES:Field/ab/ab_Env.ambrix.gz.
    const int length = std::snprintf(path, sizeof path, "RES:Field/%s/%s_Env.ambrix.gz", mapFolder, mapFolder);
    // A path of 512 characters or more would have been cut short and could name another file, so
    // it is refused.
    if (length < 0 || size_t(length) >= sizeof path)
        return false;
    // Many maps of a data set lack an environment: a missing container is not worth a message.
    AXBufferedFileInputStreamMemory file;
    if (!file.open(path))
        return false;
    std::vector<UnpackedSection> sections;
    const bool unpacked = unpackContainer(file.getData(), file.getSize(), true, sections);
    file.close();
    const UnpackedSection* tableSection = nullptr;
    // The search does not stop at a match, so of several sections with index 0 the last one
    // counts. The pointer leads into sections, which must stay unchanged until the table is read.
    for (const UnpackedSection& section : sections)
        if (section.index == 0)
            tableSection = &section;
    if (!unpacked || tableSection == nullptr) {
        debugPrintf("field: %s is refused: no environment table section\n", path);
        return false;
    }
    auto read = std::make_unique<EnvironmentTable>();
    std::string reason;
    if (!readEnvironmentTable(tableSection->data.data(), tableSection->data.size(), *read, &reason)) {
        debugPrintf("field: %s is refused: %s\n", path, reason.c_str());
        return false;
    }
    table = *read;
    return true;
}

// Walks all stored values and answers a pointer into block, or null when no value has that
// position. The field is taken as a float whatever its declared type, so the caller must know what
// lies there.
float* findStoredEnvironmentFloat(EnvironmentParamBlock& block, uint32_t position) {
    float* found = nullptr;
    visitStoredEnvironmentValues(block, [&](uint32_t at, void* field) {
        if (at == position)
            found = static_cast<float*>(field);
    });
    return found;
}

} // namespace ambrix
