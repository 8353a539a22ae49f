// Occluder file writer.
#include "OccluderFileWriter.h"

#include <algorithm>
#include <cstring>

namespace modelfile {

namespace {

// Shifts make the output little-endian on any host: 0x564F515F leaves as 5F 51 4F 56, the text
// "_QOV".
void putWord(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

} // namespace

std::vector<uint8_t> writeOccluderFile(const OccluderFile& file) {
    std::vector<uint8_t> out;
    const uint64_t count = file.quads.size();
    putWord(out, file.magic);
    putWord(out, file.version);
    // One quad gives 16 + 64 = 80 bytes here.
    putWord(out, file.sizeOverride >= 0 ? uint32_t(file.sizeOverride) : uint32_t(16 + count * 64));
    putWord(out, file.countOverride >= 0 ? uint32_t(file.countOverride) : uint32_t(count));
    for (const OccluderQuad& quad : file.quads)
        for (const auto& corner : quad)
            for (float value : corner) {
                uint32_t bits;
                std::memcpy(&bits, &value, sizeof bits);
                putWord(out, bits);
            }
    // The cut comes after the size word is written, so a truncated file still announces its full
    // size. The min keeps the subtraction from wrapping: a cut longer than the file leaves it
    // empty.
    out.resize(out.size() - std::min<size_t>(file.truncate, out.size()));
    return out;
}

OccluderQuad makeWallQuad(float x0, float x1, float y0, float y1, float z) {
    return OccluderQuad{{{x0, y0, z, 1.0f}, {x1, y0, z, 1.0f}, {x1, y1, z, 1.0f}, {x0, y1, z, 1.0f}}};
}

} // namespace modelfile
