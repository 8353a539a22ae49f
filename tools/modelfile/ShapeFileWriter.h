// Writes shape files (".g1h", "_H1G") and face sequences ("PAC0"). The shape and face tests, the
// fuzz seeds and the demo data build their files with it; the override fields write other values
// so tests can build broken files.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace modelfile {

// A shape part: the vertex layout it deforms and its target model files (whole ".g1m" images).
struct ShapePart {
    uint16_t layoutIndex = 0;
    std::vector<std::vector<uint8_t>> targets;
    // Bytes after the part that no reader consumes.
    uint32_t gap = 0;
};

struct ShapeFile {
    uint32_t version = 0x30303230; // "0200"
    std::vector<ShapePart> parts;
    // Bytes between the part offsets and the first part.
    uint32_t headerGap = 0;
    // Replace the part count, a part offset or the file size word when set (>= 0).
    int64_t partCountOverride = -1;
    std::vector<int64_t> offsetOverrides;
    int64_t fileSizeOverride = -1;
};

std::vector<uint8_t> writeShapeFile(const ShapeFile& file);

struct FaceKey {
    uint8_t target = 0;
    uint8_t weight = 127; // read as weight / 127
    uint8_t duration = 0; // frames
};

struct FaceSequenceFile {
    uint32_t lengthFrames = 90;
    uint16_t rateCode = 30; // 60: 60 frames per second, anything else 30
    std::array<uint8_t, 3> baseTargets{};
    std::array<std::vector<FaceKey>, 3> tracks;
    // The header's key count of a track when set (>= 0).
    std::array<int64_t, 3> keyCountOverrides{-1, -1, -1};
};

std::vector<uint8_t> writeFaceSequence(const FaceSequenceFile& file);

} // namespace modelfile
