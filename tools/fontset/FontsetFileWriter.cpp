/*
 * Turns fonts held in memory into the bytes of a font set file, and lists such bytes as readable
 * text. Writing first checks the fonts and adds up where each table will start, then encodes the
 * bitmaps into one area while noting a reference per glyph; only then is the output allocated at
 * its final size and filled at the known offsets. Numbers in the file are little-endian. Listing
 * goes the other way: it compares offsets with the size before following them and draws glyphs
 * through decodeBitmap, which must stay in step with the two encoders. No state is kept between
 * calls.
 */
#include "FontsetFileWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fontsetfile {

namespace {

// A glyph reference keeps its bitmap offset in the low 28 bits and its encoding in the top four.
// This is both the largest offset and the mask that extracts it.
constexpr uint32_t kMaxBitmapOffset = (1u << 28) - 1;

// Stores the lowest byte first whatever the host's byte order, so 0x00020020 becomes 20 00 02 00.
// The vector must already reach at + 4; it is not grown here.
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

uint32_t getU32(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24; }

// Returns false so that a caller can report and leave in one statement. The error pointer may be
// null.
bool fail(std::string* error, const std::string& reason) {
    if (error != nullptr)
        *error = reason;
    return false;
}

// The encoders index pixels by width and height and pack values into nibbles without checks of
// their own, so size and range must be proved here first. Glyphs with another encoding pass
// unchecked because encodeBitmap stores nothing for them.
bool checkGlyph(const Glyph& glyph, size_t font, size_t index, std::string* error) {
    if (glyph.encoding != kPacked && glyph.encoding != kRunLength)
        return true;
    const std::string name = "font " + std::to_string(font) + " glyph " + std::to_string(index);
    if (glyph.pixels.size() != size_t(glyph.width) * glyph.height)
        return fail(error, name + ": " + std::to_string(glyph.pixels.size()) + " pixels for a " +
                               std::to_string(glyph.width) + "x" + std::to_string(glyph.height) + " bitmap");
    for (uint8_t pixel : glyph.pixels)
        if (pixel > 15)
            return fail(error, name + ": pixel value " + std::to_string(pixel) + " above 15");
    return true;
}

std::vector<uint8_t> encodePacked(const Glyph& glyph) {
    // Each row starts on a fresh byte: a width of 5 takes 3 bytes, and the last low nibble stays
    // 0.
    const size_t rowBytes = (size_t(glyph.width) + 1) / 2;
    std::vector<uint8_t> bytes(rowBytes * glyph.height, 0);
    for (uint32_t y = 0; y < glyph.height; ++y)
        for (uint32_t x = 0; x < glyph.width; ++x) {
            const uint8_t pixel = glyph.pixels[size_t(y) * glyph.width + x];
            // The even column goes to the high nibble, so the neighbours 3 and 12 become 0x3C. A
            // value above 15 would spill into the other pixel.
            bytes[y * rowBytes + x / 2] |= uint8_t(x % 2 == 0 ? pixel << 4 : pixel);
        }
    return bytes;
}

// Treats the bitmap as one long sequence, so a run may continue across the end of a row. Twenty
// pixels of value 15 become 0xFF (16 pixels) and 0x3F (4 pixels).
std::vector<uint8_t> encodeRunLength(const Glyph& glyph) {
    std::vector<uint8_t> bytes;
    const std::vector<uint8_t>& pixels = glyph.pixels;
    for (size_t i = 0; i < pixels.size();) {
        size_t run = 1;
        while (run < 16 && i + run < pixels.size() && pixels[i + run] == pixels[i])
            ++run;
        bytes.push_back(uint8_t((run - 1) << 4 | pixels[i]));
        i += run;
    }
    return bytes;
}

Palette ramp(uint32_t rgb) {
    Palette palette{};
    // Multiplying by 17 spreads 0-15 evenly over 0-255, so index 8 gets alpha 0x88. The alpha is
    // joined with OR, so rgb must have its top byte clear.
    for (uint32_t i = 0; i < 16; ++i)
        palette[i] = (i * 17u) << 24 | rgb;
    return palette;
}

} // namespace

std::vector<uint8_t> encodeBitmap(const Glyph& glyph) {
    if (glyph.encoding == kPacked)
        return encodePacked(glyph);
    if (glyph.encoding == kRunLength)
        return encodeRunLength(glyph);
    return {};
}

// Encodes the pixels both ways and compares the lengths, ignoring the glyph's current encoding.
// Width, height and pixels must therefore be set beforehand. Eight equal pixels in one row take 1
// byte as a run against 4 packed.
uint8_t smallerEncoding(const Glyph& glyph) {
    if (glyph.pixels.empty())
        return kNoPixels;
    return encodeRunLength(glyph).size() < encodePacked(glyph).size() ? kRunLength : kPacked;
}

bool decodeBitmap(const uint8_t* bytes, size_t size, uint8_t encoding, uint32_t width, uint32_t height,
                  std::vector<uint8_t>* pixels) {
    const size_t count = size_t(width) * height;
    // The output is sized and zeroed first, so an encoding that is neither packed nor run-length
    // succeeds with a blank bitmap.
    pixels->assign(count, 0);
    if (encoding == kPacked) {
        const size_t rowBytes = (size_t(width) + 1) / 2;
        if (rowBytes * height > size)
            return false;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t byte = bytes[y * rowBytes + x / 2];
                (*pixels)[size_t(y) * width + x] = x % 2 == 0 ? byte >> 4 : byte & 0x0F;
            }
        return true;
    }
    if (encoding == kRunLength) {
        size_t filled = 0;
        // Reads until the bitmap is full, not until the bytes run out, since the stored data
        // carries no length and size may cover later bitmaps too. An empty bitmap reads nothing.
        for (size_t i = 0; filled < count; ++i) {
            if (i >= size)
                return false;
            // A run that goes past the last pixel is cut there, which keeps the fill inside the
            // vector.
            const size_t run = std::min<size_t>((bytes[i] >> 4) + 1, count - filled);
            std::fill_n(pixels->begin() + ptrdiff_t(filled), run, uint8_t(bytes[i] & 0x0F));
            filled += run;
        }
    }
    return true;
}

Palette whiteRamp() { return ramp(0x00FFFFFFu); }
Palette blackRamp() { return ramp(0); }

std::vector<uint8_t> writeFontset(const File& file, std::string* error) {
    const auto refuse = [error](const std::string& reason) {
        fail(error, reason);
        return std::vector<uint8_t>{};
    };
    const size_t fonts = file.fonts.size();
    // Summed in 64 bits so that an oversized set is caught by the limit check below instead of
    // wrapping. One font and two palettes put the first table at 32 + 4 + 128 = 164.
    uint64_t size = kHeaderBytes + 4ull * fonts + 64ull * file.palettes.size();
    std::vector<uint64_t> tables;
    for (size_t f = 0; f < fonts; ++f) {
        const Font& font = file.fonts[f];
        const std::string name = "font " + std::to_string(f);
        // Every unit maps to some glyph, so a font has at least one.
        if (font.glyphs.empty() || font.glyphs.size() > 0x10000)
            return refuse(name + ": " + std::to_string(font.glyphs.size()) + " glyphs (1 to 65,536 are written)");
        for (const auto& [unit, glyph] : font.map)
            if (glyph >= font.glyphs.size())
                return refuse(name + ": unit " + std::to_string(unit) + " maps to glyph " + std::to_string(glyph) +
                              " of " + std::to_string(font.glyphs.size()));
        if (font.unmappedGlyph >= font.glyphs.size())
            return refuse(name + ": the glyph of unmapped units is past the glyphs");
        for (size_t g = 0; g < font.glyphs.size(); ++g)
            if (!checkGlyph(font.glyphs[g], f, g, error))
                return {};
        // The running size is this table's start, so it is noted before the table is added. A font
        // of 100 glyphs adds 131,072 + 1,200 bytes.
        tables.push_back(size);
        size += kCharMapBytes + uint64_t(kGlyphBytes) * font.glyphs.size();
    }
    const uint64_t bitmapArea = size;
    std::vector<std::vector<uint32_t>> references(fonts);
    std::vector<uint8_t> area;
    for (size_t f = 0; f < fonts; ++f) {
        for (const Glyph& glyph : file.fonts[f].glyphs) {
            const std::vector<uint8_t> bitmap = encodeBitmap(glyph);
            // Offsets count from the start of the bitmap area, not of the file. A glyph without a
            // bitmap stores 0, as there is nothing to find.
            const uint64_t offset = bitmap.empty() ? 0 : area.size();
            if (offset > kMaxBitmapOffset)
                return refuse("the bitmaps pass the 28-bit offset range");
            // Offset 0x120 with run-length encoding gives 0x10000120. Encodings above 15 are held
            // at 15 to fit the four bits. References are kept in glyph order, since the record
            // loop looks them up by index.
            references[f].push_back(uint32_t(offset) | uint32_t(std::min<uint8_t>(glyph.encoding, 15)) << 28);
            area.insert(area.end(), bitmap.begin(), bitmap.end());
        }
    }
    size += area.size();
    if (size > UINT32_MAX)
        return refuse("the font set passes 4 GiB");

    // Zero-filling also settles the header bytes that are not set below, 12-19 and 24-27.
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), "_N1G0000", 8);
    putU32(bytes, 8, uint32_t(size));
    putU32(bytes, 20, uint32_t(bitmapArea));
    putU32(bytes, 28, uint32_t(fonts));
    for (size_t f = 0; f < fonts; ++f)
        putU32(bytes, kHeaderBytes + 4 * f, uint32_t(tables[f]));
    for (size_t p = 0; p < file.palettes.size(); ++p)
        for (size_t i = 0; i < 16; ++i)
            putU32(bytes, kHeaderBytes + 4 * fonts + 64 * p + 4 * i, file.palettes[p][i]);
    for (size_t f = 0; f < fonts; ++f) {
        const Font& font = file.fonts[f];
        uint8_t* table = bytes.data() + tables[f];
        // The whole map is filled with the fallback glyph first and the font's own entries are
        // laid over it; the other order would erase them. If a unit is listed twice, the later
        // entry wins.
        for (uint32_t unit = 0; unit < 0x10000; ++unit) {
            table[2 * unit] = uint8_t(font.unmappedGlyph);
            table[2 * unit + 1] = uint8_t(font.unmappedGlyph >> 8);
        }
        for (const auto& [unit, glyph] : font.map) {
            table[2 * size_t(unit)] = uint8_t(glyph);
            table[2 * size_t(unit) + 1] = uint8_t(glyph >> 8);
        }
        for (size_t g = 0; g < font.glyphs.size(); ++g) {
            const Glyph& s = font.glyphs[g];
            uint8_t* record = table + kCharMapBytes + kGlyphBytes * g;
            // The order of these eight bytes is the record layout that describeFontset reads back.
            // Signed values keep their bit pattern, so an x of -1 is stored as 0xFF.
            const uint8_t metrics[8] = {s.width, s.height, uint8_t(s.x), uint8_t(s.top), uint8_t(s.advance),
                                        uint8_t(s.vx), uint8_t(s.vy), uint8_t(s.vadvance)};
            std::memcpy(record, metrics, 8);
            putU32(bytes, size_t(record - bytes.data()) + 8, references[f][g]);
        }
    }
    std::copy(area.begin(), area.end(), bytes.begin() + ptrdiff_t(bitmapArea));
    return bytes;
}

bool describeFontset(const uint8_t* bytes, size_t size, const std::vector<char16_t>& units, std::string* text,
                     std::string* problem) {
    text->clear();
    // The size test comes first because the header fields are read without further checks.
    if (size < kHeaderBytes || std::memcmp(bytes, "_N1G", 4) != 0)
        return fail(problem, "no font set (no \"_N1G\" header)");
    if (std::memcmp(bytes + 4, "0000", 4) != 0)
        return fail(problem, "version \"" + std::string(reinterpret_cast<const char*>(bytes) + 4, 4) + "\", not \"0000\"");
    const uint64_t declared = getU32(bytes + 8);
    const uint64_t area = getU32(bytes + 20);
    const uint64_t fonts = getU32(bytes + 28);
    char line[160];
    std::snprintf(line, sizeof line, "font set: %llu bytes, %llu fonts, bitmaps at %llu\n",
                  static_cast<unsigned long long>(declared), static_cast<unsigned long long>(fonts),
                  static_cast<unsigned long long>(area));
    *text += line;
    // The header line is already in the text at this point, so a refused file still shows what it
    // declared.
    if (declared != size)
        return fail(problem, "declares " + std::to_string(declared) + " bytes but holds " + std::to_string(size));
    if (area > size || kHeaderBytes + 4 * fonts > size)
        return fail(problem, "the font offsets or the bitmap area pass the end");
    // The palette count is not stored, so it is worked out from the gap between the offset list
    // and the lowest font table: with one font and a table at 164, (164 - 36) / 64 = 2. Without
    // fonts there is no end to measure to and the line is left out.
    uint64_t firstTable = size;
    for (uint64_t f = 0; f < fonts; ++f)
        firstTable = std::min<uint64_t>(firstTable, getU32(bytes + kHeaderBytes + 4 * f));
    const uint64_t palettesAt = kHeaderBytes + 4 * fonts;
    if (fonts > 0 && firstTable >= palettesAt) {
        std::snprintf(line, sizeof line, "palettes: %llu\n", static_cast<unsigned long long>((firstTable - palettesAt) / 64));
        *text += line;
    }
    for (uint64_t f = 0; f < fonts; ++f) {
        const uint64_t table = getU32(bytes + kHeaderBytes + 4 * f);
        if (table + kCharMapBytes > size)
            return fail(problem, "font " + std::to_string(f) + ": its table passes the end");
        // The glyph count is not stored either; it is taken as the highest index in the map plus
        // one. Trailing glyphs that no unit maps to are thus not counted.
        uint32_t highest = 0;
        std::vector<uint32_t> uses(0x10000, 0);
        for (uint32_t unit = 0; unit < 0x10000; ++unit) {
            const uint32_t glyph = bytes[table + 2 * unit] | bytes[table + 2 * unit + 1] << 8;
            highest = std::max(highest, glyph);
            ++uses[glyph];
        }
        const uint64_t glyphs = uint64_t(highest) + 1;
        if (table + kCharMapBytes + kGlyphBytes * glyphs > size)
            return fail(problem, "font " + std::to_string(f) + ": its glyph records pass the end");
        // The glyph shared by most units is taken for the fallback, and the units elsewhere are
        // counted as having their own. If 65,345 units share the box, 191 remain.
        const uint32_t common = uint32_t(std::max_element(uses.begin(), uses.end()) - uses.begin());
        std::snprintf(line, sizeof line, "font %llu: table at %llu, %llu glyphs, %u units on their own glyphs\n",
                      static_cast<unsigned long long>(f), static_cast<unsigned long long>(table),
                      static_cast<unsigned long long>(glyphs), 0x10000u - uses[common]);
        *text += line;
        for (char16_t unit : units) {
            // This index cannot exceed the highest one found above, so its record lies within the
            // range already checked.
            const uint32_t index = bytes[table + 2 * unit] | bytes[table + 2 * unit + 1] << 8;
            const uint8_t* record = bytes + table + kCharMapBytes + kGlyphBytes * index;
            const uint32_t reference = getU32(record + 8);
            const uint32_t encoding = reference >> 28;
            std::snprintf(line, sizeof line,
                          "  U+%04X: glyph %u, %ux%u, x %d, top %d, advance %d, vertical %d %d %d, encoding %u\n",
                          unsigned(unit), index, record[0], record[1], int8_t(record[2]), int8_t(record[3]),
                          int8_t(record[4]), int8_t(record[5]), int8_t(record[6]), int8_t(record[7]), encoding);
            *text += line;
            if (encoding > kRunLength)
                continue;
            const uint64_t at = area + (reference & kMaxBitmapOffset);
            std::vector<uint8_t> pixels;
            // The offset is compared first because size - at would wrap to a huge value if it lay
            // past the end.
            if (at > size || !decodeBitmap(bytes + at, size - at, uint8_t(encoding), record[0], record[1], &pixels))
                return fail(problem, "font " + std::to_string(f) + " glyph " + std::to_string(index) +
                                         ": its bitmap passes the end");
            // One character per palette index, growing darker up to 8; indices 9-15 all show as
            // "@".
            static const char kShades[] = " .:-=+*#%@@@@@@@";
            for (uint32_t y = 0; y < record[1]; ++y) {
                *text += "    ";
                for (uint32_t x = 0; x < record[0]; ++x)
                    *text += kShades[pixels[size_t(y) * record[0] + x]];
                *text += "\n";
            }
        }
    }
    return true;
}

} // namespace fontsetfile
