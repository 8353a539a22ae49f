// The cloud particle atlas writer.
#include "CloudAtlasWriter.h"

#include <cstring>

namespace texfile {

namespace {

// Turns a cloud atlas description into bytes: putAtlasWord appends a word low byte first on any
// host, putAtlasFloat sends a float's bits through it, and writeCloudAtlasFile lays down header,
// cells and texture in that order.
void putAtlasWord(std::vector<uint8_t>& out, uint32_t word) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(word >> (8 * i)));
}

void putAtlasFloat(std::vector<uint8_t>& out, float value) {
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    putAtlasWord(out, word);
}

} // namespace

std::vector<CloudAtlasCell> gridCells(uint32_t columns, uint32_t rows, uint32_t textures) {
    std::vector<CloudAtlasCell> cells;
    if (columns == 0 || rows == 0)
        return cells;
    // With 4 columns and 2 rows the steps are 0.25 and 0.5, so cell 5 (row 1, column 1) spans 0.25
    // to 0.5 in u and 0.5 to 1 in v.
    const float stepU = 1.0f / float(columns);
    const float stepV = 1.0f / float(rows);
    for (uint32_t t = 0; t < textures; ++t)
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c)
                cells.push_back({float(c) * stepU, float(r) * stepV, float(c + 1) * stepU, float(r + 1) * stepV, t});
    return cells;
}

std::vector<uint8_t> writeCloudAtlasFile(const CloudAtlasFile& file) {
    std::vector<uint8_t> out;
    out.reserve(16 + 32 * file.cells.size() + file.texture.size());
    putAtlasWord(out, file.magic);
    putAtlasWord(out, file.version);
    putAtlasWord(out, file.spare);
    // A count set by the caller is written even when it differs from the number of cells that
    // follow.
    putAtlasWord(out, file.count.value_or(uint32_t(file.cells.size())));
    for (const CloudAtlasCell& cell : file.cells) {
        putAtlasFloat(out, cell.uMin);
        putAtlasFloat(out, cell.vMin);
        putAtlasFloat(out, cell.uMax);
        putAtlasFloat(out, cell.vMax);
        putAtlasWord(out, cell.textureIndex);
        // Three zero words bring the 20 bytes of fields to the 32 of a cell.
        for (int i = 0; i < 3; ++i)
            putAtlasWord(out, 0);
    }
    out.insert(out.end(), file.texture.begin(), file.texture.end());
    return out;
}

} // namespace texfile
