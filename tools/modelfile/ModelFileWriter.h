// Writes model files (".g1m"): the file header, the counts chunk of any version and chunks of
// any tag, and prints a file's frame. The model tests, the fuzz seeds and the demo data build
// their files with it; nerith-model is its command line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/model/ModelFile.h"

namespace modelfile {

// A little-endian byte sink for chunk bodies.
class Bytes {
public:
    Bytes& u8(uint8_t value);
    Bytes& u16(uint16_t value);
    Bytes& u32(uint32_t value);
    Bytes& f32(float value);
    Bytes& text(const std::string& value, size_t width); // NUL-padded (or cut) to width bytes
    Bytes& raw(const std::vector<uint8_t>& value);
    const std::vector<uint8_t>& data() const { return m_data; }
    size_t size() const { return m_data.size(); }

private:
    std::vector<uint8_t> m_data;
};

constexpr uint32_t word(const char (&text)[5]) { return vxgl::modelFileWord(text); }

struct Chunk {
    uint32_t tag = 0;
    uint32_t version = word("0100");
    std::vector<uint8_t> body;
};

struct ModelFile {
    uint32_t version = word("7300");
    // Bytes between the 24-byte header and the first chunk.
    uint32_t headerPadding = 0;
    uint32_t countsVersion = word("0300");
    // The counts record's 62 words; the writer stores as many as countsVersion carries.
    uint32_t counts[62] = {};
    std::vector<Chunk> chunks;
    // The header's chunk count when set (>= 0); otherwise 1 + the number of chunks.
    int64_t chunkCountOverride = -1;
};

// Sets the counts word at byte offset n.
inline void setCount(ModelFile& file, uint32_t byteOffset, uint32_t value) { file.counts[byteOffset / 4] = value; }

std::vector<uint8_t> writeModelFile(const ModelFile& file);

// Geometry ("GM1G") sections the writer knows; a section is written when its list is not empty.
struct Material {
    uint32_t first = 0;
    uint32_t second = 0;
    std::vector<std::array<uint8_t, 12>> textures;
};

struct Parameter {
    std::string name; // written with its NUL; empty: no name
    uint32_t flags = 0;
    uint16_t type = 1;
    uint16_t count = 1;
    std::vector<uint8_t> value;
};

struct PaletteEntry {
    uint32_t index = 0; // top bit: an index of the second kind
    uint32_t first = 0;
    uint32_t second = 0;
};

struct Submesh {
    uint32_t words[9] = {}; // word 8 is written as the number of ranges
    std::vector<std::array<uint32_t, 5>> ranges;
};

struct Geometry {
    uint32_t version = word("0500");
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    std::vector<std::array<uint8_t, 64>> section1;
    std::vector<Material> materials;
    std::vector<std::vector<Parameter>> parameterSets;
    std::vector<std::vector<PaletteEntry>> palettes;
    std::vector<Submesh> submeshes;
};

// Appends the geometry chunk and adds its elements to the counts record, so the written file
// asks for exactly the block its tables need.
void addGeometry(ModelFile& file, const Geometry& geometry);

// Offsets (from the file's start) of every chunk frame, the counts chunk first, followed by the
// file's end: the places where a truncated copy of the file stops at a chunk boundary.
std::vector<size_t> chunkBoundaries(const std::vector<uint8_t>& bytes);

// A readable listing of the file header and every chunk frame in out; false with the reason in
// error when the bytes are not a model file's frame (out then lists the frames up to it).
bool describeModelFile(const std::vector<uint8_t>& bytes, std::string& out, std::string& error);

} // namespace modelfile
