// Writes texture files (".g1t") of every accepted version from texel bytes, builds RGBA mip chains,
// and prints a file's headers. The texture tests, the fuzz seeds and the demo data build their
// files with it; nerith-texture is its command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace texfile {

inline constexpr uint32_t kVersion0200 = 0x30303230;
inline constexpr uint32_t kVersion0400 = 0x30303430;
inline constexpr uint32_t kVersion0500 = 0x30303530;
inline constexpr uint32_t kVersion0600 = 0x30303630;

struct Attribute {
    uint16_t id = 0;
    std::vector<uint32_t> words;
};

struct Texture {
    // 0 2D, 1 cube map, 2 volume, 3 2D array, 4 cube-map array.
    uint32_t kind = 0;
    uint32_t code = 0;
    uint32_t log2Width = 0;
    uint32_t log2Height = 0;
    uint32_t log2Depth = 0;
    uint32_t mipCount = 1;
    // Sampler fields of the second header word (bits 0-27): address modes, filters, anisotropy.
    uint32_t samplerWord = 0x00011111;
    // The 12-byte extension (written for versions from "0600" only).
    bool extension = false;
    float lodBias = 0.0f;
    uint32_t minLod = 0;
    uint32_t elementCount = 0;
    bool srgb = false;
    std::vector<Attribute> attributes;
    // The pixel data as stored: levels from the largest down, elements within a level.
    std::vector<uint8_t> data;
};

struct File {
    uint32_t version = kVersion0600;
    // Bytes between the fixed header and the offset table.
    uint32_t surplusHeaderBytes = 0;
    // The word at offset 20 (versions from "0500").
    uint32_t flags = 0;
    std::vector<Texture> textures;
};

// Bytes of the pixel data a texture's header describes (a cube map holds one cube).
uint64_t textureDataBytes(const Texture& texture);
// A texture's data filled with a pattern that differs per byte position and seed.
std::vector<uint8_t> patternData(const Texture& texture, uint32_t seed);
std::vector<uint8_t> writeTextureFile(const File& file);
// A single 2D texture (format code 0) with a full mip chain made by 2x2 box filtering of
// width x height RGBA texels; both sizes powers of two.
Texture makeRgbaTexture(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, bool mips);
// The same for a surface's colours, given as a display shows them: the texture is marked sRGB, so the
// shaders sample linear light and the tone map's gamma is not applied to them a second time.
// Lookup tables, masks, normals and the screen layouts' pictures keep makeRgbaTexture.
Texture makeColourTexture(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, bool mips);
// One line per header and texture in *text. False, with the reason in *problem, for bytes that are
// no texture file, whose header, tables or attribute block run past its end, or that end before a
// texture's texels do (what the game's reader refuses); *text then holds what could be read before.
bool describeTextureFile(const uint8_t* bytes, size_t size, std::string* text, std::string* problem);
// The bytes the game's reader takes from a stream that holds a texture file at bytes: the header,
// the offset table, the attribute block, then each record's header and texels one after another
// (records of kinds it does not know carry none). False, with the reason, when the bytes end first.
bool textureFileStreamBytes(const uint8_t* bytes, size_t size, uint64_t* consumed, std::string* problem);

} // namespace texfile
