// Shape file and face sequence writers.
#include "ShapeFileWriter.h"

#include <cstring>

namespace modelfile {

namespace {

// Overwrites bytes that must already exist, in the host's byte order; the vector is never grown
// here.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); }
void put16(std::vector<uint8_t>& out, size_t at, uint16_t v) { std::memcpy(out.data() + at, &v, 2); }
void append32(std::vector<uint8_t>& out, uint32_t v) {
    out.resize(out.size() + 4);
    put32(out, out.size() - 4, v);
}

} // namespace

std::vector<uint8_t> writeShapeFile(const ShapeFile& file) {
    const size_t n = file.parts.size();
    // The part offset table starts at byte 16; the gap behind it is zero-filled and moves the
    // first part back.
    std::vector<uint8_t> out(16 + 4 * n + file.headerGap, 0);
    put32(out, 0, 0x4731485F); // "_H1G"
    put32(out, 4, file.version);
    put16(out, 14, uint16_t(file.partCountOverride >= 0 ? file.partCountOverride : int64_t(n)));
    for (size_t i = 0; i < n; ++i) {
        const ShapePart& part = file.parts[i];
        const size_t start = out.size();
        int64_t offset = int64_t(start);
        if (i < file.offsetOverrides.size() && file.offsetOverrides[i] >= 0)
            offset = file.offsetOverrides[i];
        // Offsets count from the start of the file, and this part begins where the file ends so
        // far.
        put32(out, 16 + 4 * i, uint32_t(offset));
        size_t body = 4 * part.targets.size();
        for (const std::vector<uint8_t>& target : part.targets)
            body += target.size();
        append32(out, 0x47314850); // "PH1G"
        append32(out, 0x30303130); // "0100"
        // The part's size covers its 20-byte head, the target offset table and the targets, but
        // not the gap that follows.
        append32(out, uint32_t(20 + body));
        append32(out, uint32_t(part.layoutIndex) << 16);
        append32(out, uint32_t(part.targets.size()));
        // Target offsets also count from the start of the file. A lone part with two targets and
        // no header gap starts at 20, so its first target lies at 20 + 20 + 8 = 48.
        uint32_t targetOffset = uint32_t(start + 20 + 4 * part.targets.size());
        for (const std::vector<uint8_t>& target : part.targets) {
            append32(out, targetOffset);
            targetOffset += uint32_t(target.size());
        }
        for (const std::vector<uint8_t>& target : part.targets)
            out.insert(out.end(), target.begin(), target.end());
        out.resize(out.size() + part.gap, 0);
    }
    // Written last, because the length is known only once the parts and their gaps are in.
    put32(out, 8, uint32_t(file.fileSizeOverride >= 0 ? file.fileSizeOverride : int64_t(out.size())));
    return out;
}

std::vector<uint8_t> writeFaceSequence(const FaceSequenceFile& file) {
    std::vector<uint8_t> out(32, 0);
    put32(out, 0, 0x30434150); // "PAC0"
    put32(out, 4, 0x30305F32); // "2_00"
    put32(out, 12, file.lengthFrames);
    for (size_t t = 0; t < 3; ++t) {
        const int64_t count = file.keyCountOverrides[t] >= 0 ? file.keyCountOverrides[t] : int64_t(file.tracks[t].size());
        put16(out, 16 + 2 * t, uint16_t(count));
        out[28 + t] = file.baseTargets[t];
    }
    put16(out, 22, file.rateCode);
    // The tracks follow each other without a separator, so a reader splits them by the key counts
    // at bytes 16, 18 and 20.
    for (const std::vector<FaceKey>& track : file.tracks)
        for (const FaceKey& key : track) {
            out.push_back(key.target);
            out.push_back(key.weight);
            out.push_back(key.duration);
        }
    return out;
}

} // namespace modelfile
