// Builder and listing of effect files: a head, the container offsets, then the containers one
// after the other, each with its matrix, clock record and effect records (type word, 80-byte effect
// record and body, as the particle writer's records are laid out).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/effect/EffectData.h"

namespace effectfile {

struct EffectContainer {
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Time, start delay, end time (-1: until the effects end), flags (bit 0 runs).
    uint32_t clock[4] = {0, 0, 0xBF800000u, 1};
    std::vector<std::vector<uint8_t>> records;
};

struct EffectFile {
    std::vector<EffectContainer> containers;
    uint16_t flags = 0;
    uint16_t word12 = 0;
    uint32_t version = vxgl::kEffectFileVersion;
    // Bytes left between the offset table and the first container.
    uint32_t gap = 0;
};

std::vector<uint8_t> buildEffectFile(const EffectFile& file);

// One entry of a message value list: its 16-byte head (the selector in the low word, the type in
// byte 4, `tail` in the second 8 bytes) and the payload its type reads behind it.
struct ValueListEntry {
    uint8_t type = 0;
    uint32_t selector = 0;
    uint64_t tail = 0;
    std::vector<uint8_t> payload;
};
// The list: total size (the bytes written plus `spare`, which the table builder may use for its
// alignment; or `total` when not 0), the entry count, then the entries.
std::vector<uint8_t> buildValueList(const std::vector<ValueListEntry>& entries, uint32_t spare = 128,
                                    uint32_t total = 0);
// A listing of the file: head, containers, effects with their body lengths, then "valid" or the
// reason the reader refuses the file.
std::string describeEffectFile(const std::vector<uint8_t>& image);

} // namespace effectfile
