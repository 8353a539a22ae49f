// Writes pack archives in the game's format: a 16-byte header, one 168-byte directory entry per
// file (name scrambled with the entry's 20-byte key) and the data area, the data scrambled too
// when asked. Used by the nerith-pack command and by the tests to build fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace nerithpack {

inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kEntrySize = 168;
inline constexpr size_t kNameSize = 128;
inline constexpr size_t kKeySize = 20;
inline constexpr uint32_t kFlagScrambledData = 1;

using EntryKey = std::array<uint8_t, kKeySize>;

struct PackInput {
    // The stored name: the lower-case native path below the game folder, "\data\x64\ui\a.xml".
    std::string name;
    std::vector<uint8_t> data;
    EntryKey key{};
};

// The archive image; empty (with a reason in *error) when a name does not fit its 127 bytes.
std::vector<uint8_t> buildPackArchive(const std::vector<PackInput>& inputs, bool scrambleData,
                                      std::string* error = nullptr);
// Builds and writes the archive to a host file; false with a reason in *error on failure.
bool writePackArchive(const std::string& path, const std::vector<PackInput>& inputs, bool scrambleData,
                      std::string* error = nullptr);
// A key that depends only on the name and the seed, so archives are reproducible.
EntryKey makeEntryKey(const std::string& name, uint32_t seed);
// XOR with the key repeated; its own inverse.
void scrambleBytes(uint8_t* data, size_t length, const EntryKey& key);

} // namespace nerithpack
