// Writes font set files (".g1n"): a 32-byte header, the font offsets, 16-colour palettes, per font
// a 65,536-entry character map followed by 12-byte glyph records, and the 4-bit glyph bitmaps
// (packed or run-length) in the bitmap area at the end. Fonts come from glyphs made in code or
// from a font file rasterised through FreeType. The text tests, fuzz target and benchmarks and the
// demo data build their font sets with it; nerith-fontset is its command line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fontsetfile {

inline constexpr uint32_t kHeaderBytes = 32;
inline constexpr uint32_t kCharMapBytes = 0x20000;
inline constexpr uint32_t kGlyphBytes = 12;

enum Encoding : uint8_t {
    kPacked = 0,    // rows of ceil(width / 2) bytes, the left pixel in the high nibble
    kRunLength = 1, // one byte per run of 1-16 pixels: length - 1 high, palette index low
    kNoPixels = 2,  // the glyph takes its cell but draws nothing
};

struct Glyph {
    uint8_t width = 0, height = 0;
    // Horizontal writing: bitmap x offset from the pen, baseline to bitmap top, pen advance.
    int8_t x = 0, top = 0, advance = 0;
    // Vertical writing: bitmap x offset, bitmap y offset from the pen, pen advance downwards.
    int8_t vx = 0, vy = 0, vadvance = 0;
    uint8_t encoding = kNoPixels;
    // width x height palette indices (0-15), rows top to bottom; read for kPacked and kRunLength.
    std::vector<uint8_t> pixels;
};

struct Font {
    std::vector<Glyph> glyphs;
    // UTF-16 unit -> glyph index; every other unit maps to unmappedGlyph.
    std::vector<std::pair<char16_t, uint16_t>> map;
    uint16_t unmappedGlyph = 0;
};

using Palette = std::array<uint32_t, 16>;

struct File {
    std::vector<Font> fonts;
    std::vector<Palette> palettes;
};

// The file's bytes; empty, with the reason in *error, when a glyph's pixels do not match its size
// or hold a value above 15, a map names a glyph the font lacks, or the file would pass 4 GiB.
std::vector<uint8_t> writeFontset(const File& file, std::string* error = nullptr);

// A glyph's bitmap as stored (empty for kNoPixels), and back: the width x height pixels of a stored
// bitmap, false when the bytes end before every pixel is read.
std::vector<uint8_t> encodeBitmap(const Glyph& glyph);
bool decodeBitmap(const uint8_t* bytes, size_t size, uint8_t encoding, uint32_t width, uint32_t height,
                  std::vector<uint8_t>* pixels);
// The smaller of the two encodings of a glyph's pixels (packed on a tie); kNoPixels for a glyph
// without pixels.
uint8_t smallerEncoding(const Glyph& glyph);

// A white palette whose alpha rises with the index (0 transparent, 15 opaque), and the same in black.
Palette whiteRamp();
Palette blackRamp();

// Printable ASCII and Latin-1: 0x20-0x7E and 0xA0-0xFF.
std::vector<char16_t> latinUnits();

// Rasterises the units of a font file at a pixel height into a font: glyph 0 is a box drawn for
// every unit the face lacks, then one glyph per unit it has (coverage quantised to 16 levels).
// False with the reason when FreeType cannot read the file or size the face, or a glyph's metrics
// do not fit the record.
bool rasteriseFont(const std::string& fontPath, uint32_t pixelHeight, const std::vector<char16_t>& units, Font* font,
                   std::string* error);

// One line for the header and each font in *text, and, for each unit asked for, its glyph's
// metrics and its pixels drawn with one character per pixel. False, with the reason in *problem,
// for bytes that are no font set, or tables and bitmaps that pass the end (*text then holds what
// could be read before).
bool describeFontset(const uint8_t* bytes, size_t size, const std::vector<char16_t>& units, std::string* text,
                     std::string* problem);

} // namespace fontsetfile
