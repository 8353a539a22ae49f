// Sprite-sheet writing and listing.
#include "SpriteSheetWriter.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace spritesheet {

namespace {

// Turns a Sheet into the bytes of a sprite-sheet file, and checks such bytes again while listing
// their entries. Both directions share one layout: a 64-byte header, the entry tables, the name
// block, then texture blocks of a 72-byte header and pixels. rgbaEntry and solidEntry prepare
// entries, writeSheet lays them out, and describeSheet walks the same offsets back, so a layout
// change has to be made in both. Words are copied in the host's byte order; on a little-endian
// machine this constant is stored as the letters TLSV.
constexpr uint32_t kMagic = 0x56534C54;
constexpr size_t kHeaderBytes = 64;
constexpr size_t kTextureHeaderBytes = 72;

void put32(std::vector<uint8_t>& out, size_t at, uint32_t value) { std::memcpy(out.data() + at, &value, 4); }
void put16(std::vector<uint8_t>& out, size_t at, uint16_t value) { std::memcpy(out.data() + at, &value, 2); }
uint32_t get32(const std::vector<uint8_t>& in, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, in.data() + at, 4);
    return value;
}

// The pixel bytes the game's reader takes from a block: height rows of the row size (codes 1 to 3:
// rows of 4 x 4 blocks), or the stored size for the codes kept in one piece (4 to 6).
uint64_t readPixelBytes(const std::vector<uint8_t>& in, size_t block) {
    // The caller has to make sure that the whole block header lies in the vector, as describeSheet
    // does before its call. With code 1, height 64 and a row size of 128 the result is 64 / 4 *
    // 128 = 2048; with code 0 it is 64 * 128 = 8192.
    const uint32_t code = get32(in, block);
    uint16_t height = 0;
    std::memcpy(&height, in.data() + block + 6, 2);
    const uint64_t rowBytes = get32(in, block + 32);
    if (code >= 1 && code <= 3)
        return uint64_t(height / 4) * rowBytes;
    if (code >= 4 && code <= 6)
        return get32(in, block + 28);
    return uint64_t(height) * rowBytes;
}

} // namespace

uint32_t versionWord(const std::string& digits) {
    // Zero can stand for a refusal because four ASCII digits never make a zero word: "3100" gives
    // 0x30303133 on a little-endian machine.
    if (digits != "1100" && digits != "2100" && digits != "3100")
        return 0;
    uint32_t word = 0;
    std::memcpy(&word, digits.data(), 4);
    return word;
}

Entry rgbaEntry(const std::string& name, int16_t width, int16_t height, const std::vector<uint8_t>& rgba) {
    Entry entry;
    entry.name = name;
    entry.code = 0;
    entry.width = width;
    entry.height = height;
    entry.pixels = rgba;
    // Four bytes per pixel, so a width of 3 gives 12. A width of zero or less gives 0 instead of
    // wrapping to a huge unsigned value.
    entry.rowBytes = uint32_t(width > 0 ? width : 0) * 4;
    return entry;
}

Entry solidEntry(const std::string& name, int16_t width, int16_t height, uint32_t rgba) {
    std::vector<uint8_t> pixels;
    const size_t count = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
    pixels.reserve(count * 4);
    // The low byte goes first: 0x11223344 is stored as 44 33 22 11. A side of zero or less makes
    // count 0 and the pixels empty.
    for (size_t i = 0; i < count; ++i)
        for (int shift = 0; shift < 32; shift += 8)
            pixels.push_back(uint8_t(rgba >> shift));
    return rgbaEntry(name, width, height, pixels);
}

std::vector<uint8_t> writeSheet(const Sheet& sheet, std::string* error) {
    const uint32_t version = versionWord(sheet.version);
    if (version == 0) {
        if (error != nullptr)
            *error = "version \"" + sheet.version + "\" is not 1100, 2100 or 3100";
        return {};
    }
    const bool modern = sheet.version == "3100";
    const size_t count = sheet.entries.size();
    std::string names;
    for (const Entry& entry : sheet.entries) {
        names += entry.name;
        names.push_back('\0');
    }
    // "3100" keeps two arrays one after the other, first 56 bytes per entry and then 20 per entry,
    // not one array of 76-byte records. Three entries take 228 bytes, so their names start at byte
    // 64 + 228 = 292.
    const size_t tableBytes = modern ? count * (56 + 20) : count * 8;
    std::vector<uint8_t> out(kHeaderBytes + tableBytes + names.size() + sheet.gapBytes, 0);
    put32(out, 0, kMagic);
    put32(out, 4, version);
    put32(out, 8, uint32_t(count));
    put32(out, 20, uint32_t(names.size()));
    std::memcpy(out.data() + kHeaderBytes + tableBytes, names.data(), names.size());

    // Texture blocks after the tables, in entry order or reversed.
    std::vector<uint32_t> offsets(count, 0);
    for (size_t step = 0; step < count; ++step) {
        const size_t i = sheet.reverseBlocks ? count - 1 - step : step;
        const Entry& entry = sheet.entries[i];
        if (entry.sharesBlockOf >= 0)
            continue;
        // Recorded before the block is appended, since the vector's end is where the block will
        // start. The position stays an offset and not a pointer because the resize below may move
        // the buffer.
        offsets[i] = uint32_t(out.size());
        const size_t at = out.size();
        out.resize(at + kTextureHeaderBytes + entry.pixels.size(), 0);
        put32(out, at, entry.code);
        put16(out, at + 4, uint16_t(entry.width));
        put16(out, at + 6, uint16_t(entry.height));
        put32(out, at + 8, entry.shaderView);
        for (size_t s = 0; s < 4; ++s)
            put32(out, at + 12 + 4 * s, entry.sampling[s]);
        put32(out, at + 28, entry.pixelBytes == UINT32_MAX ? uint32_t(entry.pixels.size()) : entry.pixelBytes);
        put32(out, at + 32, entry.rowBytes);
        if (!entry.pixels.empty())
            std::memcpy(out.data() + at + kTextureHeaderBytes, entry.pixels.data(), entry.pixels.size());
    }
    // Runs after the loop above because with reversed blocks an entry is reached before the
    // earlier one it shares. Going upward also resolves chains: if 2 shares 1 and 1 shares 0,
    // entry 1 has its offset when 2 copies it. An index past the last entry leaves the offset at
    // 0.
    for (size_t i = 0; i < count; ++i)
        if (sheet.entries[i].sharesBlockOf >= 0 && size_t(sheet.entries[i].sharesBlockOf) < count)
            offsets[i] = offsets[size_t(sheet.entries[i].sharesBlockOf)];

    for (size_t i = 0; i < count; ++i) {
        const Entry& entry = sheet.entries[i];
        if (modern) {
            const size_t at = kHeaderBytes + i * 56;
            put32(out, at, uint32_t(entry.name.size()));
            std::memcpy(out.data() + at + 4, entry.corners.data(), 32);
            out[at + 36] = entry.noTexture ? 1 : 0;
            put32(out, kHeaderBytes + count * 56 + i * 20, offsets[i]);
        } else {
            const size_t at = kHeaderBytes + i * 8;
            put32(out, at, uint32_t(entry.name.size()));
            put32(out, at + 4, offsets[i]);
        }
    }
    return out;
}

bool describeSheet(const std::vector<uint8_t>& bytes, std::string* text) {
    if (bytes.size() < 4 || get32(bytes, 0) != kMagic) {
        *text = "not a sprite sheet (no \"TLSV\" header)";
        return false;
    }
    if (bytes.size() < kHeaderBytes) {
        *text = "cut short: the file holds " + std::to_string(bytes.size()) + " bytes, inside its " +
                std::to_string(kHeaderBytes) + "-byte header";
        return false;
    }
    const std::string version(reinterpret_cast<const char*>(bytes.data()) + 4, 4);
    if (versionWord(version) == 0) {
        *text = "unknown version \"" + version + "\"";
        return false;
    }
    const bool modern = version == "3100";
    const uint64_t count = get32(bytes, 8);
    const uint64_t nameBytes = get32(bytes, 20);
    // Counted in 64 bits: a 32-bit count times 76 cannot wrap, so a huge count in the header fails
    // the size test below instead of slipping past it.
    const uint64_t tableBytes = count * (modern ? 76 : 8);
    if (kHeaderBytes + tableBytes + nameBytes > bytes.size()) {
        *text = "cut short: the entry tables and names (" + std::to_string(tableBytes + nameBytes) +
                " bytes) do not fit the file's " + std::to_string(bytes.size()) + " bytes";
        return false;
    }
    char line[256];
    std::snprintf(line, sizeof(line), "version %s, %llu entries\n", version.c_str(), (unsigned long long)count);
    *text = line;
    const size_t namesAt = kHeaderBytes + size_t(tableBytes);
    uint64_t nameOffset = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t length = get32(bytes, kHeaderBytes + size_t(i) * (modern ? 56 : 8));
        const uint32_t block = modern ? get32(bytes, kHeaderBytes + size_t(count) * 56 + size_t(i) * 20)
                                      : get32(bytes, kHeaderBytes + size_t(i) * 8 + 4);
        const bool noTexture = modern && bytes[kHeaderBytes + size_t(i) * 56 + 36] != 0;
        // The strict comparison leaves room for the terminating zero: with a 3-byte name block, a
        // length of 2 at offset 0 passes and 3 does not. After a name that fails, the offset lies
        // beyond the block, so the names after it fail too.
        std::string name = nameOffset + length < nameBytes
                               ? std::string(reinterpret_cast<const char*>(bytes.data()) + namesAt + nameOffset, length)
                               : std::string("(name outside the name block)");
        nameOffset += uint64_t(length) + 1;
        if (noTexture) {
            std::snprintf(line, sizeof(line), "  %s: no texture\n", name.c_str());
            *text += line;
            continue;
        }
        // The game reads the block's header and then its pixel bytes: a cut sheet is short of one.
        const uint64_t pixelsAt = uint64_t(block) + kTextureHeaderBytes;
        // Has to come before readPixelBytes and the copies below, which read the block header
        // without checks of their own. A failure replaces the lines gathered so far with the
        // reason.
        if (pixelsAt > bytes.size()) {
            *text = "cut short: entry " + std::to_string(i) + " (" + name + ") has its texture block at " +
                    std::to_string(block) + ", but the file holds " + std::to_string(bytes.size()) +
                    " bytes, too few for the block's " + std::to_string(kTextureHeaderBytes) + "-byte header";
            return false;
        }
        const uint64_t pixelBytes = readPixelBytes(bytes, block);
        if (pixelsAt + pixelBytes > bytes.size()) {
            *text = "cut short: entry " + std::to_string(i) + " (" + name + ") needs " + std::to_string(pixelBytes) +
                    " pixel bytes from byte " + std::to_string(pixelsAt) + ", but the file holds " +
                    std::to_string(bytes.size()) + " bytes";
            return false;
        }
        int16_t width = 0, height = 0;
        std::memcpy(&width, bytes.data() + block + 4, 2);
        std::memcpy(&height, bytes.data() + block + 6, 2);
        std::snprintf(line, sizeof(line), "  %s: code %u, %d x %d, block at %u\n", name.c_str(), get32(bytes, block),
                      width, height, block);
        *text += line;
    }
    return true;
}

} // namespace spritesheet
