// Writer of framework container files: the 28-byte header ("CRAA", version, data length, data
// offset, section count), one record per section (40 bytes with 32-byte names in version 0, 56
// bytes with 48-byte names otherwise) and the present sections' data back to back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nerithcontainer {

struct Section {
    std::string name;
    // Empty: the section is absent (size 0, no bytes in the data area).
    std::vector<uint8_t> data;
    uint32_t word0 = 0;
};

// Name capacity of a record of the version.
constexpr uint32_t nameCapacity(uint32_t version) { return version == 0 ? 32 : 48; }

// The container image. False (out unchanged, error set when given) for a name longer than the
// version's record holds.
bool buildContainer(const std::vector<Section>& sections, uint32_t version, std::vector<uint8_t>& out,
                    std::string* error = nullptr);

// Little-endian helpers for building section payloads in fixtures.
void appendU32(std::vector<uint8_t>& out, uint32_t value);
void appendF32(std::vector<uint8_t>& out, float value);
void appendBytes(std::vector<uint8_t>& out, const void* bytes, size_t size);
void appendText(std::vector<uint8_t>& out, const std::string& text);

} // namespace nerithcontainer
