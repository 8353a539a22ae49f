// Writes cloud particle atlas files ("TC1G"): a 16-byte header (magic, version, a spare word, the
// cell count), 32-byte cells, then one texture file to the end. The sky tests, the fuzz seeds and
// nerith-texture's "atlas" command build their files with it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace texfile {

inline constexpr uint32_t kCloudAtlasMagic = 0x47314354;   // "TC1G"
inline constexpr uint32_t kCloudAtlasVersion = 0x30303031; // "1000"

struct CloudAtlasCell {
    float uMin = 0.0f;
    float vMin = 0.0f;
    float uMax = 0.0f;
    float vMax = 0.0f;
    uint32_t textureIndex = 0;
};

struct CloudAtlasFile {
    uint32_t magic = kCloudAtlasMagic;
    uint32_t version = kCloudAtlasVersion;
    // Bytes 8 to 11: the reader skips them.
    uint32_t spare = 0;
    // The count written in the header; unset writes the number of cells.
    std::optional<uint32_t> count;
    std::vector<CloudAtlasCell> cells;
    // A whole texture file (see writeTextureFile), written after the cells as it is.
    std::vector<uint8_t> texture;
};

// columns x rows cells per texture, texture index outermost, then the row, then the column.
std::vector<CloudAtlasCell> gridCells(uint32_t columns, uint32_t rows, uint32_t textures);
std::vector<uint8_t> writeCloudAtlasFile(const CloudAtlasFile& file);

} // namespace texfile
