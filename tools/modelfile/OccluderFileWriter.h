// Writes occluder files (".voq", "_QOV"): a 16-byte header (magic, version "0100", file size,
// quad count) and 64 bytes per quad, four corners of x, y, z, w. The occluder tests, the fuzz seeds
// and the demo data build their files with it; the override fields write other values so tests can
// build broken files.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace modelfile {

// Four corners, each x, y, z, w.
using OccluderQuad = std::array<std::array<float, 4>, 4>;

struct OccluderFile {
    std::vector<OccluderQuad> quads;
    uint32_t magic = 0x564F515Fu;   // "_QOV"
    uint32_t version = 0x30303130u; // "0100"
    // Replace the size or count word when set (>= 0).
    int64_t sizeOverride = -1;
    int64_t countOverride = -1;
    // Bytes cut from the end of the file.
    uint32_t truncate = 0;
};

std::vector<uint8_t> writeOccluderFile(const OccluderFile& file);

// An upright quad facing -z at depth z: x from x0 to x1, y from y0 to y1, corners in the order
// (x0, y0), (x1, y0), (x1, y1), (x0, y1); w = 1.
OccluderQuad makeWallQuad(float x0, float x1, float y0, float y1, float z);

} // namespace modelfile
