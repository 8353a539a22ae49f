// Writes TGA images: colour-mapped, true-colour and grey-scale, plain or run-length, any pixel
// depth and any of the four pixel orders, with an optional identification field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tgawriter {

struct TgaImage {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t imageType = 2;  // 1, 2, 3; 9, 10, 11 run-length
    uint8_t pixelDepth = 32;
    uint8_t descriptor = 0;  // 0x10 right to left, 0x20 top to bottom, low bits alpha depth
    uint8_t colorMapEntryBits = 0;
    std::vector<uint8_t> colorMap;  // entries as stored, colorMapEntryBits / 8 bytes each
    std::string identification;
    // The pixels in file order, pixelDepth / 8 bytes each (run-length types encode them).
    std::vector<uint8_t> pixels;
};

// The file's bytes: the 18-byte header, the identification, the colour map, the pixels.
std::vector<uint8_t> writeTga(const TgaImage& image);

// Run-length packets of pixels of `bytesPerPixel` bytes: runs of two or more equal pixels become
// repeat packets, the rest raw packets, no packet longer than 128 pixels.
std::vector<uint8_t> encodeRunLength(const std::vector<uint8_t>& pixels, int bytesPerPixel);

// Reorders pixels given top row first, left to right, into the file order a descriptor names.
std::vector<uint8_t> toFileOrder(const std::vector<uint8_t>& topLeftFirst, int width, int height,
                                 int bytesPerPixel, uint8_t descriptor);

} // namespace tgawriter
