// The TGA writer.
#include "TgaWriter.h"

#include <cstring>

namespace tgawriter {

namespace {

// Builds a TGA image in memory. writeTga puts out the header field by field, then the
// identification, the colour map and the pixels, sending the pixels through encodeRunLength for
// the run-length types. It takes pixels already in file order, so a caller holding them top row
// first calls toFileOrder beforehand, with the descriptor it also stores in the image. Two-byte
// fields are written low byte first whatever the host's byte order.
void putWord(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t(value >> 8));
}

bool samePixel(const uint8_t* a, const uint8_t* b, int bytes) { return std::memcmp(a, b, size_t(bytes)) == 0; }

} // namespace

std::vector<uint8_t> encodeRunLength(const std::vector<uint8_t>& pixels, int bytesPerPixel) {
    std::vector<uint8_t> out;
    // This guards the division below; writeTga passes 0 here when the pixel depth is under 8 bits.
    if (bytesPerPixel <= 0)
        return out;
    const size_t count = pixels.size() / size_t(bytesPerPixel);
    const uint8_t* data = pixels.data();
    auto at = [&](size_t i) { return data + i * size_t(bytesPerPixel); };
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        // The bounds are tested before the comparison, so no pixel past the end is read. A run
        // stops at 128 because a packet has seven bits for its length.
        while (i + run < count && run < 128 && samePixel(at(i), at(i + run), bytesPerPixel))
            ++run;
        if (run >= 2) {
            // The top bit marks a repeat packet and the low bits hold the length minus one: five
            // equal pixels give 0x84, and 128 give 0xFF.
            out.push_back(uint8_t(0x80 | (run - 1)));
            out.insert(out.end(), at(i), at(i) + bytesPerPixel);
            i += run;
            continue;
        }
        // A raw packet runs until the next pair of equal pixels.
        size_t raw = 1;
        // For pixels A B C C the raw packet takes A and B and stops at the first C, which then
        // starts a repeat packet. The last pixel has no successor to match and is taken.
        while (i + raw < count && raw < 128 &&
               !(i + raw + 1 < count && samePixel(at(i + raw), at(i + raw + 1), bytesPerPixel)))
            ++raw;
        out.push_back(uint8_t(raw - 1));
        out.insert(out.end(), at(i), at(i) + raw * size_t(bytesPerPixel));
        i += raw;
    }
    return out;
}

std::vector<uint8_t> toFileOrder(const std::vector<uint8_t>& topLeftFirst, int width, int height,
                                 int bytesPerPixel, uint8_t descriptor) {
    // The input must hold at least width x height pixels, as the output gets the same size and is
    // filled by position.
    std::vector<uint8_t> out(topLeftFirst.size());
    const bool rightToLeft = (descriptor & 0x10) != 0;
    const bool topToBottom = (descriptor & 0x20) != 0;
    size_t to = 0;
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        // Without the 0x20 bit the bottom row comes first: in a picture of height 4, file row 0 is
        // taken from row 3. Columns are mirrored the same way for 0x10.
        const int row = topToBottom ? fileRow : height - 1 - fileRow;
        for (int fileColumn = 0; fileColumn < width; ++fileColumn) {
            const int column = rightToLeft ? width - 1 - fileColumn : fileColumn;
            const size_t from = (size_t(row) * size_t(width) + size_t(column)) * size_t(bytesPerPixel);
            std::memcpy(out.data() + to, topLeftFirst.data() + from, size_t(bytesPerPixel));
            to += size_t(bytesPerPixel);
        }
    }
    return out;
}

std::vector<uint8_t> writeTga(const TgaImage& image) {
    std::vector<uint8_t> out;
    const int entryBytes = image.colorMapEntryBits / 8;
    // The header counts entries, not bytes: 768 bytes at 24 bits are 256 entries. An entry size of
    // 0 means no colour map and must not reach the division.
    const auto mapLength = uint16_t(entryBytes > 0 ? image.colorMap.size() / size_t(entryBytes) : 0);
    out.push_back(uint8_t(image.identification.size()));
    out.push_back(mapLength > 0 ? 1 : 0);
    out.push_back(image.imageType);
    putWord(out, 0);
    putWord(out, mapLength);
    out.push_back(image.colorMapEntryBits);
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, image.width);
    putWord(out, image.height);
    out.push_back(image.pixelDepth);
    out.push_back(image.descriptor);
    out.insert(out.end(), image.identification.begin(), image.identification.end());
    out.insert(out.end(), image.colorMap.begin(), image.colorMap.end());
    // The run-length types 9, 10 and 11 are 1, 2 and 3 with bit 8 added, so this one bit decides.
    if ((image.imageType & 8) != 0) {
        const std::vector<uint8_t> packets = encodeRunLength(image.pixels, image.pixelDepth / 8);
        out.insert(out.end(), packets.begin(), packets.end());
    } else {
        out.insert(out.end(), image.pixels.begin(), image.pixels.end());
    }
    return out;
}

} // namespace tgawriter
