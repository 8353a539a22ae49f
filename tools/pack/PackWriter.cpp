// The pack archive writer.
#include "PackWriter.h"

#include <cstring>
#include <fstream>

namespace nerithpack {

namespace {

void putU32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}
void putU64(uint8_t* p, uint64_t value) {
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

// Fields of a directory entry.
constexpr size_t kSizeField = 128;
// The 20 key bytes end at 152, where the offset begins; the eight bytes after the offset stay zero
// and fill the entry up to 168.
constexpr size_t kKeyField = 132;
constexpr size_t kOffsetField = 152;
// First header word: a format mark the reader carries but does not check.
constexpr uint32_t kFormatMark = 0x4B434150u;

} // namespace

void scrambleBytes(uint8_t* data, size_t length, const EntryKey& key) {
    // The key restarts at its first byte on each call, so an entry's name and its data are
    // scrambled independently of each other's length.
    for (size_t i = 0; i < length; ++i)
        data[i] ^= key[i % kKeySize];
}

EntryKey makeEntryKey(const std::string& name, uint32_t seed) {
    // FNV-1a over the name, then a xorshift stream for the key bytes.
    uint64_t state = 1469598103934665603ull ^ seed;
    // Reading the name as unsigned char gives the same key whether plain char is signed or not.
    for (unsigned char c : name)
        state = (state ^ c) * 1099511628211ull;
    EntryKey key{};
    for (auto& byte : key) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = uint8_t(state >> 24);
    }
    return key;
}

std::vector<uint8_t> buildPackArchive(const std::vector<PackInput>& inputs, bool scrambleData, std::string* error) {
    const size_t dataStart = kHeaderSize + inputs.size() * kEntrySize;
    size_t total = dataStart;
    for (const PackInput& input : inputs) {
        // A 127-byte name is the longest that leaves a zero terminator in the 128-byte field.
        // Names are checked before the image is allocated, so a bad one yields no partial archive.
        if (input.name.empty() || input.name.size() >= kNameSize) {
            if (error != nullptr)
                *error = "entry name must be 1 to 127 bytes: " + input.name;
            return {};
        }
        total += input.data.size();
    }
    std::vector<uint8_t> image(total, 0);
    putU32(image.data(), kFormatMark);
    putU32(image.data() + 4, uint32_t(inputs.size()));
    putU32(image.data() + 12, scrambleData ? kFlagScrambledData : 0);
    uint64_t offset = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const PackInput& input = inputs[i];
        uint8_t* entry = image.data() + kHeaderSize + i * kEntrySize;
        std::memcpy(entry, input.name.data(), input.name.size());
        // The padding is scrambled along with the name, so a reader has to undo all 128 bytes
        // before it looks for the terminator.
        scrambleBytes(entry, kNameSize, input.key);
        putU32(entry + kSizeField, uint32_t(input.data.size()));
        std::memcpy(entry + kKeyField, input.key.data(), kKeySize);
        // Offsets count from the data area, not from the start of the file. Two files of 10 and 5
        // bytes get offsets 0 and 10, while their data area starts at 16 + 2 * 168 = 352.
        putU64(entry + kOffsetField, offset);
        uint8_t* data = image.data() + dataStart + offset;
        if (!input.data.empty())
            std::memcpy(data, input.data.data(), input.data.size());
        if (scrambleData)
            scrambleBytes(data, input.data.size(), input.key);
        offset += input.data.size();
    }
    return image;
}

bool writePackArchive(const std::string& path, const std::vector<PackInput>& inputs, bool scrambleData,
                      std::string* error) {
    // Even an archive without entries has its 16 header bytes, so an empty image can only mean a
    // rejected name.
    const std::vector<uint8_t> image = buildPackArchive(inputs, scrambleData, error);
    if (image.empty())
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    // Closing before the test flushes the buffer, so a write that fails late still shows in the
    // stream's state.
    out.close();
    if (!out) {
        if (error != nullptr)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace nerithpack
