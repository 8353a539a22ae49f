// Sprite sheets (".vslt") written in any of the three versions, with every format code, from RGBA
// images or raw pixel blocks. The reader's tests, the fuzz seeds, the layout tool and the demo data
// build their sheets here. Fields the reader ignores are written as zero.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace spritesheet {

struct Entry {
    std::string name;
    uint32_t code = 0;             // format code 0..8 (higher codes are written as given)
    int16_t width = 1;
    int16_t height = 1;
    uint32_t shaderView = 0;
    std::array<uint32_t, 4> sampling{};
    // Pixel data as stored; rowBytes is the bytes of one row (or one row of 4 x 4 blocks).
    std::vector<uint8_t> pixels;
    uint32_t rowBytes = 0;
    // Stored pixel data size; UINT32_MAX: the size of pixels.
    uint32_t pixelBytes = UINT32_MAX;
    bool noTexture = false;        // "3100" only
    std::array<float, 8> corners{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    // Share the texture block of an earlier entry (index) instead of writing one; -1: own block.
    int32_t sharesBlockOf = -1;
};

struct Sheet {
    std::string version = "3100";  // "1100", "2100" or "3100"
    std::vector<Entry> entries;
    // Texture blocks written in reverse entry order (the reader then seeks back for each).
    bool reverseBlocks = false;
    // Bytes of padding after the name block, before the first texture block.
    uint32_t gapBytes = 0;
};

// An entry of code 0 from width x height RGBA pixels (rows of width x 4 bytes).
Entry rgbaEntry(const std::string& name, int16_t width, int16_t height, const std::vector<uint8_t>& rgba);
// An entry of width x height filled with one RGBA colour.
Entry solidEntry(const std::string& name, int16_t width, int16_t height, uint32_t rgba);

// The sheet's bytes; empty with a reason for a version other than the three.
std::vector<uint8_t> writeSheet(const Sheet& sheet, std::string* error);

// The 32-bit version word of four ASCII digits; 0 for anything else.
uint32_t versionWord(const std::string& digits);

// One line per entry of a sheet's tables (name, code, size, block offset); false with a reason when
// the header or tables are short, or a texture block or its pixel bytes run past the end.
bool describeSheet(const std::vector<uint8_t>& bytes, std::string* text);

} // namespace spritesheet
