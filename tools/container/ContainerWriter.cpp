// Container image writer.
#include "ContainerWriter.h"

#include <cstring>

namespace nerithcontainer {

namespace {
// Assembles a container in memory: header, then a fixed-size record per section, then the section
// data. Names and total size are checked before any byte is written, and the append helpers build
// up the image field by field. Records and data follow the order of the sections given, which is
// what ties a record to its bytes.
constexpr uint32_t kMagic = 0x41415243u; // "CRAA"
constexpr uint32_t kHeaderBytes = 28;
} // namespace

// Writes the lowest byte first whatever the machine's own order: 0x11223344 becomes 44 33 22 11.
void appendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void appendF32(std::vector<uint8_t>& out, float value) {
    uint32_t bits = 0;
    // Copies the bit pattern; a cast would convert the number instead.
    std::memcpy(&bits, &value, sizeof bits);
    appendU32(out, bits);
}

void appendBytes(std::vector<uint8_t>& out, const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), p, p + size);
}

void appendText(std::vector<uint8_t>& out, const std::string& text) { appendBytes(out, text.data(), text.size()); }

bool buildContainer(const std::vector<Section>& sections, uint32_t version, std::vector<uint8_t>& out,
                    std::string* error) {
    const uint32_t capacity = nameCapacity(version);
    const uint32_t recordBytes = 8 + capacity;
    uint64_t dataLength = 0;
    for (const Section& section : sections) {
        // A name of exactly the capacity is accepted and fills its field, leaving no zero after
        // it.
        if (section.name.size() > capacity) {
            if (error != nullptr)
                *error = "section name longer than " + std::to_string(capacity) + " characters: " + section.name;
            return false;
        }
        dataLength += section.data.size();
    }
    // The header records the data's and the table's sizes in 32 bits.
    if (dataLength + kHeaderBytes + uint64_t(sections.size()) * recordBytes > UINT32_MAX) {
        if (error != nullptr)
            *error = "the sections hold " + std::to_string(dataLength) + " bytes, more than a container holds";
        return false;
    }
    // Built in a local vector, so out changes only on success.
    std::vector<uint8_t> image;
    appendU32(image, kMagic);
    appendU32(image, version);
    appendU32(image, uint32_t(dataLength));
    // Where the data begins: two sections in version 1 give 28 + 2 x 56 = 140.
    appendU32(image, uint32_t(kHeaderBytes + sections.size() * recordBytes));
    appendU32(image, 0);
    appendU32(image, uint32_t(sections.size()));
    appendU32(image, 0);
    for (const Section& section : sections) {
        appendU32(image, section.word0);
        appendU32(image, uint32_t(section.data.size()));
        const size_t at = image.size();
        // Zero-fills the whole name field, so a shorter name is padded and each record keeps the
        // same size.
        image.resize(at + capacity, 0);
        std::memcpy(image.data() + at, section.name.data(), section.name.size());
    }
    // No padding between sections: each one starts at the data offset plus the sizes of those
    // before it.
    for (const Section& section : sections)
        appendBytes(image, section.data.data(), section.data.size());
    out = std::move(image);
    return true;
}

} // namespace nerithcontainer
