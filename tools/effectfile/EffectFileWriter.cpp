// Effect file builder and listing.
#include "EffectFileWriter.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "vxgl/effect/Effect.h"

namespace effectfile {
namespace {

// Packs effect containers and message value lists into byte images, and walks a finished effect
// image to print its contents. Both builders grow one buffer and go back to fill in words whose
// value is known only later, such as container offsets and the total size. Words are copied in the
// host's byte order. The patching and reading helpers check no bounds, so callers must keep the
// position plus four bytes inside the buffer.
void append32(std::vector<uint8_t>& out, uint32_t value) {
    const size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &value, 4);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t value) { std::memcpy(out.data() + at, &value, 4); }

uint32_t get32(const std::vector<uint8_t>& in, size_t at) {
    uint32_t value;
    std::memcpy(&value, in.data() + at, 4);
    return value;
}

} // namespace

std::vector<uint8_t> buildEffectFile(const EffectFile& file) {
    std::vector<uint8_t> out;
    append32(out, vxgl::kEffectFileMagic);
    append32(out, file.version);
    append32(out, 0);
    append32(out, uint32_t(file.word12) | uint32_t(file.flags) << 16);
    append32(out, uint32_t(file.containers.size()));
    const size_t table = out.size();
    // The table sits behind five head words, at byte 20, and stays zero until the loop fills it.
    // With two containers and no gap it ends at 28, where the first container starts; if that one
    // has no records, the second starts at 28 + 80 + 4 = 112.
    out.resize(out.size() + 4 * file.containers.size() + file.gap, 0);
    for (size_t i = 0; i < file.containers.size(); ++i) {
        const EffectContainer& container = file.containers[i];
        put32(out, table + 4 * i, uint32_t(out.size()));
        const size_t at = out.size();
        out.resize(at + 80);
        std::memcpy(out.data() + at, container.matrix, 64);
        std::memcpy(out.data() + at + 64, container.clock, 16);
        append32(out, uint32_t(container.records.size()));
        for (const std::vector<uint8_t>& record : container.records)
            out.insert(out.end(), record.begin(), record.end());
    }
    put32(out, 8, uint32_t(out.size()));
    return out;
}

std::vector<uint8_t> buildValueList(const std::vector<ValueListEntry>& entries, uint32_t spare, uint32_t total) {
    std::vector<uint8_t> out(8, 0);
    for (const ValueListEntry& entry : entries) {
        const size_t at = out.size();
        out.resize(at + 16, 0);
        put32(out, at, entry.selector);
        out[at + 4] = entry.type;
        std::memcpy(out.data() + at + 8, &entry.tail, 8);
        out.insert(out.end(), entry.payload.begin(), entry.payload.end());
    }
    const uint32_t written = uint32_t(out.size());
    // One entry with a 4-byte payload makes 8 + 16 + 4 = 28 written bytes, so the default spare of
    // 128 records a total of 156.
    put32(out, 0, total != 0 ? total : written + spare);
    put32(out, 4, uint32_t(entries.size()));
    // The larger size wins, so a small total does not cut off entries already written.
    out.resize(std::max<size_t>(written + spare, total), 0);
    return out;
}

std::string describeEffectFile(const std::vector<uint8_t>& image) {
    std::ostringstream o;
    uint32_t effects = 0;
    std::string error;
    const bool valid = vxgl::verifyEffectFile(image.data(), image.size(), &effects, &error);
    if (image.size() >= vxgl::kEffectFileHeadBytes) {
        const uint32_t containers = get32(image, 16);
        o << "size " << get32(image, 8) << ", flags 0x" << std::hex << (get32(image, 12) >> 16) << std::dec << ", "
          << containers << " containers\n";
        // The walk is safe once the file verified; a refused file is listed up to its head.
        for (uint32_t i = 0; valid && i < containers; ++i) {
            const size_t at = get32(image, 20 + 4 * size_t(i));
            const uint32_t count = get32(image, at + 80);
            o << "container " << i << " at " << at << ": " << count << " effects\n";
            size_t cursor = at + vxgl::kEffectContainerHeadBytes;
            for (uint32_t j = 0; j < count; ++j) {
                const uint32_t type = get32(image, cursor);
                const uint32_t length = get32(image, cursor + 4 + vxgl::kEffectRecordBytes);
                o << "  effect " << j << ": type " << type << ", body " << length << " bytes\n";
                // The length word is the first word of the body and counts itself, so the step to
                // the next type word adds nothing extra for it.
                cursor += 4 + vxgl::kEffectRecordBytes + length;
            }
        }
    }
    if (valid)
        o << "valid: " << effects << " effects\n";
    else
        o << "refused: " << error << "\n";
    return o.str();
}

} // namespace effectfile
