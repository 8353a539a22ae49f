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

// A vertex buffer: its stride, creation flags (the device usage) and bytes (a whole number of
// vertices).
struct VertexBuffer {
    uint32_t stride = 0;
    uint32_t flags = 0;
    std::vector<uint8_t> bytes;
};

struct VertexElement {
    uint16_t stream = 0;
    uint16_t offset = 0;
    uint8_t type = 0;
    uint8_t method = 0;
    uint8_t usage = 0;
    uint8_t usageIndex = 0;
};

struct VertexLayout {
    std::vector<uint32_t> buffers;
    std::vector<VertexElement> elements;
};

// An index buffer of 8, 16 or 32 bits per index (padded to whole words in the file).
struct IndexBuffer {
    uint32_t bits = 16;
    uint32_t flags = 0;
    std::vector<uint32_t> indices;
};

struct MeshEntry {
    std::string name; // at most 16 bytes
    uint16_t kind = 0;
    uint8_t value8 = 0;
    uint8_t entryIndex = 0;
    uint16_t value16 = 0;
    std::vector<uint32_t> submeshes;
};

struct MeshGroup {
    int32_t skeleton = 0;
    uint32_t kind = 0;                // bit 31 the group's flag
    std::array<uint32_t, 4> ranges{}; // written for geometry versions above "1400"
    std::vector<MeshEntry> lists[2];
};

struct Geometry {
    uint32_t version = word("0500");
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    std::vector<std::array<uint8_t, 64>> section1;
    std::vector<Material> materials;
    std::vector<std::vector<Parameter>> parameterSets;
    std::vector<VertexBuffer> vertexBuffers;
    std::vector<VertexLayout> layouts;
    std::vector<std::vector<PaletteEntry>> palettes;
    std::vector<IndexBuffer> indexBuffers;
    std::vector<Submesh> submeshes;
    std::vector<MeshGroup> meshGroups;
};

// Appends the geometry chunk and adds its elements to the counts record, so the written file
// asks for the block its tables need.
void addGeometry(ModelFile& file, const Geometry& geometry);

// A skeleton chunk: flags, the two index lists, 48-byte bones (scale, rotation, position groups
// of four floats) and gap bytes between the lists and the bones.
struct Skeleton {
    uint32_t flags = 0;
    std::vector<uint16_t> first;
    std::vector<uint16_t> second;
    std::vector<std::array<float, 12>> bones;
    uint32_t gap = 0;
};
void addSkeleton(ModelFile& file, const Skeleton& skeleton);

// The smallest drawable model: adds a skeleton of one identity bone to the file and answers a
// geometry of one triangle (a position-only vertex buffer of three vertices, one index buffer,
// one submesh of material 0 with one texture slot, palette 0) without mesh groups, which the
// caller adds before addGeometry.
Geometry addTriangleSkeleton(ModelFile& file);

void addMatrices(ModelFile& file, const std::vector<std::array<float, 16>>& matrices);

// Collision primitives (24 words: kind, extents as floats 4-6, axes as floats 8-19) by group.
struct CollisionGroup {
    uint32_t value = 0;
    std::vector<std::array<uint32_t, 24>> primitives;
};
void addCollision(ModelFile& file, const std::vector<CollisionGroup>& groups);

// The extra records (48 bytes each).
void addExtra(ModelFile& file, const std::vector<std::array<uint8_t, 48>>& records);

// A block of a block-protocol chunk: its type and its records as the file holds them (each a head
// followed by its arrays); extra bytes follow the records inside the block.
struct Block {
    uint32_t type = 1;
    std::vector<std::vector<uint8_t>> records;
    uint32_t extraBytes = 0;
};
// Appends a chunk of blocks; the caller sets the counts its records need.
void addBlockChunk(ModelFile& file, uint32_t tag, uint32_t version, const std::vector<Block>& blocks);

// A cloth record of the first kind: its head (116 bytes for chunk versions above "4200"; words 4,
// 8, 12, 16 and 20 are set from the arrays), then per point its rest position (16 bytes) and its
// neighbours (24 bytes), per pinned point its skinning (48 bytes), the column chain starts followed
// by the row chain starts, and the collider group indices. The first pins.size() points are the
// pinned ones.
struct ClothNeighbor {
    int32_t left = -1, right = -1, up = -1, down = -1;
    float restRight = 0.0f, restDown = 0.0f;
};
struct ClothPin {
    std::array<float, 4> normal{0.0f, 0.0f, 1.0f, 0.0f};
    std::array<float, 4> weights{1.0f, 0.0f, 0.0f, 0.0f};
    uint32_t boneCount = 1;
    std::array<uint8_t, 4> bones{};
};
struct ClothRecord {
    std::vector<uint8_t> head = std::vector<uint8_t>(116);
    std::vector<std::array<float, 4>> points;
    std::vector<ClothNeighbor> neighbors;
    std::vector<ClothPin> pins;
    std::vector<uint32_t> columnStarts;
    std::vector<uint32_t> rowStarts;
    std::vector<uint32_t> colliderGroups;
};
// The record's bytes as an "ONUN" block holds them; adds its counts to file. A neighbour list
// shorter than the points is completed with points of no neighbours.
std::vector<uint8_t> clothRecordBytes(ModelFile& file, const ClothRecord& record);

// A Verlet cloth record (a block of the "VNUN" chunk, versions above "0200"): its 116-byte head
// (words 4, 8 and 12 are set from the arrays; word 0 is the root bone, word 16 the palette and the
// tuning block starts at byte 0x14), then per point its rest position and its neighbours, per
// pinned point its skinning, and the collider group indices. The first pins.size() points are the
// pinned ones; the records use the cloth record's point, neighbour and pin layouts.
struct VerletClothRecord {
    std::vector<uint8_t> head = std::vector<uint8_t>(116);
    std::vector<std::array<float, 4>> points;
    std::vector<ClothNeighbor> neighbors;
    std::vector<ClothPin> pins;
    std::vector<uint32_t> colliderGroups;
};
// The record's bytes as the block holds them; adds its counts to file.
std::vector<uint8_t> verletClothRecordBytes(ModelFile& file, const VerletClothRecord& record);

// A ponytail record (block type 2 of the "ONUN" chunk): its 80-byte head (words 8 and 12 are set
// from the arrays), one 32-byte entry per joint (the segment's bone, its rest length and its two
// half-widths) from the root outwards, and the collider group indices.
struct PonytailJoint {
    int32_t bone = 0;
    float length = 0.0f;
    float halfWidthY = 0.0f, halfWidthZ = 0.0f;
};
struct PonytailRecord {
    std::vector<uint8_t> head = std::vector<uint8_t>(80);
    std::vector<PonytailJoint> joints;
    std::vector<uint32_t> colliderGroups;
};
// The record's bytes as the block holds them; adds its counts to file.
std::vector<uint8_t> ponytailRecordBytes(ModelFile& file, const PonytailRecord& record);

// A skinned cloth record (a block of the "SNUN" chunk): its 192-byte head (words 4, 12, 16, 20, 24
// and 28 are set from the arrays; word 0 is the root bone and the 144-byte parameter block starts
// at byte 48), then per particle its rest position in the root bone's space, its 32-byte links
// and the bone it drives, the collider group indices, the 48-byte skin records (40 bytes of
// values, 8 zero), the chunk table (16-byte entries {tag, offset into the chunk data, 8 zero
// bytes}), the chunk data (each chunk's floats one after the other) and the ranges of simulated
// particles (first and last, inclusive).
struct SkinnedClothParticle {
    int32_t acrossNext = -1, acrossPrev = -1, parent = -1, child = -1;
    float acrossLength = 0.0f, childLength = 0.0f;
    uint32_t flags = 0; // bit 0: pinned
};
struct SkinnedClothSkin {
    uint32_t particle = 0;
    uint32_t sourceCount = 1;
    std::array<int32_t, 4> sources{};
    std::array<float, 4> weights{1.0f, 0.0f, 0.0f, 0.0f}; // above 0 a bone, else a particle
};
struct SkinnedClothChunk {
    uint32_t tag = 0;
    std::vector<float> values;
};
struct SkinnedClothRecord {
    std::vector<uint8_t> head = std::vector<uint8_t>(192);
    std::vector<std::array<float, 4>> points;
    std::vector<SkinnedClothParticle> particles;
    std::vector<int32_t> bones;
    std::vector<uint32_t> colliderGroups;
    std::vector<SkinnedClothSkin> skins;
    std::vector<SkinnedClothChunk> chunks;
    std::vector<std::array<uint32_t, 2>> ranges;
};
// The record's bytes as the block holds them; adds its counts to file. A particle or bone list
// shorter than the points is completed with unlinked particles and bone 0.
std::vector<uint8_t> skinnedClothRecordBytes(ModelFile& file, const SkinnedClothRecord& record);

// Offsets (from the file's start) of every chunk frame, the counts chunk first, followed by the
// file's end: the places where a truncated copy of the file stops at a chunk boundary.
std::vector<size_t> chunkBoundaries(const std::vector<uint8_t>& bytes);

// A model file without vertex or index buffers, which reads without a graphics device: a skeleton
// of boneCount bones (each at the origin), one mesh group with one entry of the name over one
// submesh, a palette entry per bone and the given bounds.
std::vector<uint8_t> writeBufferlessModel(uint32_t boneCount, const std::string& meshName,
                                          const std::array<float, 3>& boundsMin = {},
                                          const std::array<float, 3>& boundsMax = {});

// A readable listing of the file header and every chunk frame in out; false with the reason in
// error when the bytes are not a model file's frame (out then lists the frames up to it).
bool describeModelFile(const std::vector<uint8_t>& bytes, std::string& out, std::string& error);

} // namespace modelfile
