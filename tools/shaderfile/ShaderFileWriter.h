// Writer of shader files (".g1s"): the newest layout ("_S2G" "3000") and the older ones the game
// converts at load ("1000", "2000" and "LHSV" "7110"), from a description of the tables. Offsets
// are laid out by the writer; every table is written in the order the header lists it, then the
// program section.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shaderfile {

// Program indices per stage (-1: none) and the texture-slot block of the pass (-1: none).
struct PassRecord {
    int16_t vertex = -1;
    int16_t pixel = -1;
    int16_t hull = -1;
    int16_t domain = -1;
    int16_t geometry = -1;
    int16_t compute = -1;
    int32_t block = -1;
};

struct TextureSlotEntry {
    int16_t firstCode = 0;
    int16_t secondCode = 0;
    int16_t slot = 0;
    int16_t valueSlot = 0;
    std::string name;
};
struct TextureSlotBlock {
    uint16_t extraSlots = 0;
    std::vector<TextureSlotEntry> entries;
};

struct Accessory {
    std::string name;
    uint32_t flags = 0; // bit 1: required
    std::vector<std::pair<int32_t, int32_t>> options;
};

struct DefaultEntry {
    std::string name;
    uint32_t flags = 0; // bit 3: skip
    uint32_t kind = 4;
    uint32_t count = 1;
    std::vector<float> values; // empty: no value
};

// A texture item of the general section.
struct TextureItem {
    std::string name;
    uint32_t flags = 1; // bit n: used in pass n; 0x100 bind even with a slot; 0x200 never bind
    int32_t firstKind = 0;
    int32_t secondKind = 0;
    uint8_t bindFlags = 0; // bits 4 and 5: never bind
    int32_t slot = -1;
};

struct ShaderFileDesc {
    // "1000", "2000", "3000" (magic "_S2G") or "7110" (magic "LHSV").
    std::string version = "3000";
    uint16_t targetCode = 0;
    std::string name = "shader";
    // Short names can stay in the header; otherwise (or when false) a name string is written.
    bool inlineName = false;
    // Profile codes in the order vertex, pixel, hull, domain, geometry, compute.
    uint32_t profiles[6] = {0x41, 0x10041, 0x20041, 0x40041, 0x80041, 0x100041};
    uint32_t passCount = 1;
    uint64_t usageMask = 0;
    // Raw records of the six state tables (48, 4, 16, 8, 40 and 4 bytes each).
    std::vector<std::vector<uint8_t>> states[6];
    uint32_t parameterSetSize = 0;
    std::vector<std::vector<uint8_t>> parameterSets;
    // One record per combination (pass count times the table counts, each at least 1).
    std::vector<PassRecord> techniques;
    std::vector<TextureSlotBlock> blocks;
    // Program bytes per stage, in the order above.
    std::vector<std::vector<uint8_t>> programs[6];
    std::vector<Accessory> accessories;
    bool hasDefaults = false;
    std::string defaultsVersion = "4000";
    std::vector<DefaultEntry> defaults;
    std::vector<TextureItem> textureItems;
    // An embedded BRDF atlas block (writeBrdfAtlas); empty: none.
    std::vector<uint8_t> brdfAtlas;
    // The five header words at 232 ("3000" only). Words 0, 4 and 2 locate the register-slot
    // tables of the vertex, compute and domain stages; the writer fills them when the tables below
    // are given.
    int32_t reserved232[5] = {-1, 1, -1, 3, -1};
    // Register-slot tables of the vertex (0), compute (1) and domain (2) stages: {register code, slot}.
    std::vector<std::pair<int16_t, int16_t>> registerSlots[3];
};

// One entry of a scene file: the slot, the 16-byte name field (longer names are cut, a name of 16
// characters has no terminator) and a complete shader file.
struct SceneEntry {
    uint32_t slot = 0;
    std::string name;
    std::vector<uint8_t> shaderFile;
};
struct SceneFileDesc {
    std::string magic = "CS1G";
    std::string version = "1100";
    uint32_t mapperKind = 0;
    uint32_t flags = 0;
    std::vector<SceneEntry> entries;
};
std::vector<uint8_t> writeSceneFile(const SceneFileDesc& desc);

// The header size of a version (184 to 256); 0 for an unknown one.
uint32_t headerSizeOf(const std::string& version);
std::vector<uint8_t> writeShaderFile(const ShaderFileDesc& desc);

// Small helpers for state records.
template <typename T> std::vector<uint8_t> recordBytes(const T& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof record);
}
std::vector<uint8_t> wordRecord(std::vector<int32_t> words);

// A program container of a stage (parameter order: 0 vertex, 1 pixel, 2 hull, 3 domain,
// 4 geometry, 5 compute) with one constant buffer holding the named float4 variables.
// A vertex program reads a float4 POSITION unless told otherwise: a full-screen pass reads nothing
// or only the vertex id and draws with no vertex declaration; a picture quad reads the position, a
// colour and two texture coordinates; an effect vertex the position, two colours and two texture
// coordinates.
enum class VertexInputs { Position, None, VertexId, PositionColourTexture, EffectVertex };
std::vector<uint8_t> programContainer(int stage, const std::vector<std::string>& constants = {},
                                      VertexInputs inputs = VertexInputs::Position);
// The same with variables of their own sizes in bytes, packed one after another (each rounded up
// to 16 bytes).
std::vector<uint8_t> programContainerSized(int stage, const std::vector<std::pair<std::string, uint32_t>>& constants);
// The compiled program container of that name (shaders/Programs.cmake, built from data/shaders).
// The two builders above make the shader tests' fixtures; data files carry compiled programs.
// Throws std::invalid_argument for a name the build compiled no program for.
std::vector<uint8_t> compiledProgram(std::string_view name);

// A BRDF atlas block: records (scale, atlas offset, atlas size, ambient), optional names (one per
// record, NUL-ended in the name block) and the bytes of a texture file.
struct BrdfRecord {
    float scale[3] = {1, 1, 1};
    float offset[4] = {};
    float size[4] = {};
    float ambient[4] = {};
};
struct BrdfAtlasDesc {
    std::string magic = "BCLS";
    std::string version = "1000";
    std::vector<BrdfRecord> records;
    std::vector<std::string> names;
    std::vector<uint8_t> texture;
};
std::vector<uint8_t> writeBrdfAtlas(const BrdfAtlasDesc& desc);
// The atlas header, records and names as text; false, with the reason, for bytes that are no atlas
// or whose records, names or texture file are cut short.
bool describeBrdfAtlas(const std::vector<uint8_t>& bytes, std::string* text);

// The file's header and tables as text in *text; false, with the reason as *text, for bytes that
// are no shader file or end before the size its header gives, its program section or its BRDF
// atlas.
bool describeShaderFile(const std::vector<uint8_t>& bytes, std::string* text);

} // namespace shaderfile
