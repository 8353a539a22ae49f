// Motion file writers of both formats.
#include "MotionFileWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace modelfile {

namespace {

// Builds the bytes of two motion formats in memory, "_A1G" with float curves and "_A2G" with
// packed 64-bit key words. writeCurveMotion appends nested blocks with placeholder offsets and
// patches each one once its target's position is known, counting in 16-byte units.
// writePackedMotion instead gathers its channel and key tables first, because the header in front
// of them holds their sizes. The override fields replace computed values unchecked, so a file can
// carry a wrong size or offset on purpose.
constexpr size_t kUnit = 16;

class Sink {
public:
    void u16(uint16_t v) { append(&v, 2); }
    void u32(uint32_t v) { append(&v, 4); }
    void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
    void u64(uint64_t v) { append(&v, 8); }
    // Overwrites four bytes that must already have been appended; it never grows the buffer.
    void put32(size_t at, uint32_t v) { std::memcpy(m_bytes.data() + at, &v, 4); }
    // Rounds the size up to a multiple of to with zeros; an aligned size stays as it is.
    void pad(size_t to) { m_bytes.resize((m_bytes.size() + to - 1) / to * to, 0); }
    size_t size() const { return m_bytes.size(); }
    std::vector<uint8_t>& bytes() { return m_bytes; }

private:
    void append(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    std::vector<uint8_t> m_bytes;
};

} // namespace

MotionCurve constantCurve(float value, float end) { return MotionCurve{{{0.0f, 0.0f, 0.0f, value}}, {end}}; }

// The third coefficient is the change and the fourth the start: 2 to 5 gives {0, 0, 3, 2}.
MotionCurve linearCurve(float a, float b, float end) { return MotionCurve{{{0.0f, 0.0f, b - a, a}}, {end}}; }

std::vector<uint8_t> writeCurveMotion(const CurveMotionFile& file) {
    Sink out;
    for (int i = 0; i < 12; ++i)
        out.u32(0);
    out.put32(0, vxgl::modelFileWord("_A1G"));
    out.put32(4, file.version);
    out.put32(12, uint32_t(file.kind) | uint32_t(file.shapePart) << 8);
    out.put32(16, std::bit_cast<uint32_t>(file.duration));
    // The object table, padded to a whole unit.
    const size_t table = 32;
    // Five objects end the table at byte 52, padded to 64. No objects cut the buffer back to 32,
    // so one zero unit is put back below.
    out.bytes().resize(table + file.objects.size() * 4, 0);
    out.pad(kUnit);
    if (file.objects.empty())
        out.bytes().resize(table + kUnit, 0);
    for (size_t o = 0; o < file.objects.size(); ++o) {
        const std::vector<MotionChannel>& channels = file.objects[o];
        const size_t block = out.size();
        // Counted from the table, not the file's start: a first block at byte 48 stores 1.
        out.put32(table + o * 4, uint32_t((block - table) / kUnit));
        out.u32(uint32_t(channels.size())); // u16 count and two spare bytes
        for (const MotionChannel& channel : channels) {
            out.u32(uint32_t(channel.key));
            out.u32(0);
        }
        out.pad(kUnit);
        for (size_t c = 0; c < channels.size(); ++c) {
            const MotionChannel& channel = channels[c];
            const size_t start = out.size();
            // Skips the count word, c earlier entries and this entry's key to reach its zero
            // placeholder. The offset counts from the object's block.
            out.put32(block + 4 + c * 8 + 4, uint32_t((start - block) / kUnit));
            out.u32(channel.kind);
            const size_t descriptors = out.size();
            for (const MotionCurve& curve : channel.curves) {
                out.u32(uint32_t(curve.segments.size()));
                out.u32(0);
            }
            out.pad(kUnit);
            for (size_t k = 0; k < channel.curves.size(); ++k) {
                const MotionCurve& curve = channel.curves[k];
                // Curve offsets count from the channel's start: with one curve, 4 + 8 bytes pad to
                // 16, so it stores 1.
                out.put32(descriptors + k * 8 + 4, uint32_t((out.size() - start) / kUnit));
                for (const auto& segment : curve.segments)
                    for (float f : segment)
                        out.f32(f);
                for (float end : curve.ends)
                    out.f32(end);
                out.pad(kUnit);
            }
        }
    }
    out.pad(kUnit);
    out.put32(8, file.sizeOverride >= 0 ? uint32_t(file.sizeOverride) : uint32_t(out.size() / kUnit));
    return std::move(out.bytes());
}

// Exponent in bits 60-63, then x, y and z in 20 bits each. Masking keeps the two's complement form
// (-1 becomes 0xFFFFF) and does not clamp.
uint64_t packKeyWordRaw(uint32_t exponent, int32_t x, int32_t y, int32_t z) {
    auto part = [](int32_t v) { return uint64_t(uint32_t(v) & 0xFFFFFu); };
    return uint64_t(exponent & 0xF) << 60 | part(x) << 40 | part(y) << 20 | part(z);
}

uint64_t packKeyWord(float x, float y, float z) {
    constexpr float kLargest = 524287.0f;
    const float most = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
    uint32_t exponent = 0;
    // Takes the finest step at which the largest component fits 20 signed bits, shared by all
    // three. For 20.0, exponent 0 would need 655360, so exponent 1 stores 327680.
    while (exponent < 15 && most / std::ldexp(1.0f, int(exponent) - 15) > kLargest)
        ++exponent;
    const float step = std::ldexp(1.0f, int(exponent) - 15);
    // The clamp matters at exponent 15, where the step is 1 and can't grow further.
    auto quantise = [&](float v) { return int32_t(std::clamp(std::lround(v / step), -524288L, 524287L)); };
    return packKeyWordRaw(exponent, quantise(x), quantise(y), quantise(z));
}

PackedKey constantKey(float x, float y, float z) { return {packKeyWord(x, y, z), 0, 0, 0}; }

// Start first, then the change, each word with its own exponent.
PackedKey linearKey(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return {packKeyWord(a[0], a[1], a[2]), packKeyWord(b[0] - a[0], b[1] - a[1], b[2] - a[2]), 0, 0};
}

std::vector<uint8_t> writePackedMotion(const PackedMotionFile& file) {
    const bool oldBoneWord = file.version == vxgl::modelFileWord("0100") || file.version == vxgl::modelFileWord("0200");
    // The channel table and the key table first, so the information block can count them.
    Sink channels;
    std::vector<PackedKey> keys;
    std::vector<uint32_t> boneWords;
    for (const PackedBone& bone : file.bones) {
        // In 32-bit words; exact because every channel is padded to four bytes.
        const size_t offset = channels.size() / 4;
        for (const PackedChannel& channel : bone.channels) {
            channels.u16(channel.kind);
            channels.u16(uint16_t(channel.frames.size()));
            // Index into the key table shared by all bones, so it must be read before this
            // channel's keys are appended.
            channels.u32(channel.firstKeyOverride >= 0 ? uint32_t(channel.firstKeyOverride) : uint32_t(keys.size()));
            for (uint16_t frame : channel.frames)
                channels.u16(frame);
            channels.pad(4);
            keys.insert(keys.end(), channel.keys.begin(), channel.keys.end());
        }
        const uint32_t channelOffset =
            bone.channelOffsetOverride >= 0 ? uint32_t(bone.channelOffsetOverride) : uint32_t(offset);
        // Offset 5, bone 3 and two channels give 0x00050032. The fields hold at most 15 channels
        // and bone 4095.
        boneWords.push_back(channelOffset << 16 | (bone.bone & 0xFFF) << 4 | uint32_t(bone.channels.size() & 0xF));
    }
    Sink out;
    out.u32(vxgl::modelFileWord("_A2G"));
    out.u32(file.version);
    out.u32(uint32_t(file.kind) | uint32_t(file.shapePart) << 8);
    out.f32(file.framesPerSecond);
    out.u16(file.frameCount);
    const uint32_t entries = uint32_t(file.bones.size());
    // Three bones in mode 2 store 50 here; the two oldest versions store plain 3 and drop the
    // mode.
    out.u16(oldBoneWord ? uint16_t(entries) : uint16_t(entries << 4 | (file.mode & 0xF)));
    // The channel table is sized in bytes, the key table in keys of four 64-bit words.
    out.u32(uint32_t(channels.size()));
    out.u32(uint32_t(keys.size()));
    if (file.version == vxgl::modelFileWord("0400"))
        out.u32(file.flags);
    for (uint32_t word : boneWords)
        out.u32(word);
    out.bytes().insert(out.bytes().end(), channels.bytes().begin(), channels.bytes().end());
    for (const PackedKey& key : keys)
        for (uint64_t word : key)
            out.u64(word);
    return std::move(out.bytes());
}

} // namespace modelfile
