// Writes motion files of both formats: "_A1G" (channels of cubic curves) and "_A2G" (packed keys).
// The motion tests, the fuzz seeds and the demo data build their files with it. Offsets and
// counts are derived from the content; the override fields write other values so tests can build
// broken files.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vxgl/model/ModelFile.h"

namespace modelfile {

// ---- "_A1G" ----
struct MotionCurve {
    std::vector<std::array<float, 4>> segments; // c0, c1, c2, c3 of each segment
    std::vector<float> ends;                    // one end time per segment
};
// A curve holding value from time 0 to end.
MotionCurve constantCurve(float value, float end);
// A curve running linearly from a at time 0 to b at end.
MotionCurve linearCurve(float a, float b, float end);

struct MotionChannel {
    int32_t key = 0; // bone id, or anything for channels read by index
    uint32_t kind = 0;
    std::vector<MotionCurve> curves;
};

struct CurveMotionFile {
    uint32_t version = vxgl::modelFileWord("5400");
    float duration = 1.0f; // as stored; the reader takes its margin off
    // Bytes 12 and 13: the motion kind (4 drives shape weights) and the shape part it drives.
    uint8_t kind = 0;
    uint8_t shapePart = 0;
    std::vector<std::vector<MotionChannel>> objects;
    // The header's size word (16-byte units) when set; otherwise the real size.
    int64_t sizeOverride = -1;
};

std::vector<uint8_t> writeCurveMotion(const CurveMotionFile& file);

// ---- "_A2G" ----
// One packed coefficient word: x, y, z each the nearest multiple of 2^(e - 15) with e the
// smallest exponent that holds all three in 20 signed bits.
uint64_t packKeyWord(float x, float y, float z);
// A word from its exponent and raw parts.
uint64_t packKeyWordRaw(uint32_t exponent, int32_t x, int32_t y, int32_t z);
using PackedKey = std::array<uint64_t, 4>; // coefficients of 1, u, u^2, u^3
// A key holding (x, y, z) over its span; one running linearly from a to b.
PackedKey constantKey(float x, float y, float z);
PackedKey linearKey(const std::array<float, 3>& a, const std::array<float, 3>& b);

struct PackedChannel {
    uint16_t kind = 0; // 0 rotation vector, 1 position, 2 scale
    std::vector<uint16_t> frames;
    // One record per key (one for a channel without keys), appended to the key table.
    std::vector<PackedKey> keys;
    int64_t firstKeyOverride = -1;
};

struct PackedBone {
    uint32_t bone = 0;
    std::vector<PackedChannel> channels;
    int64_t channelOffsetOverride = -1; // in 4-byte units
};

struct PackedMotionFile {
    uint32_t version = vxgl::modelFileWord("0400");
    float framesPerSecond = 30.0f;
    uint16_t frameCount = 30;
    uint16_t mode = 0; // written for "0300" and "0400" only
    uint32_t flags = 0;
    // The information block's first two bytes: the motion kind (2 drives shape weights) and the
    // shape part it drives.
    uint8_t kind = 0;
    uint8_t shapePart = 0;
    std::vector<PackedBone> bones;
};

std::vector<uint8_t> writePackedMotion(const PackedMotionFile& file);

} // namespace modelfile
