// Writer of effect mesh files ("ME1G", version 0): a 16-byte head (magic, version, a zero word,
// 16-bit mesh and entry counts), the mesh records, then the entry records. A mesh record is its
// element count, 8-byte elements, vertex count and stride, index count and format, then the
// vertex and index bytes; an entry record is 16 bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace effectfile {

struct MeshElement {
    uint16_t stream = 0;
    uint16_t offset = 0;
    uint16_t type = 0;
    uint8_t usage = 0;
    uint8_t usageIndex = 0;
};

struct EffectMeshRecord {
    std::vector<MeshElement> elements;
    uint32_t vertexCount = 0;
    uint32_t vertexStride = 0;
    uint32_t indexCount = 0;
    // 1 sixteen-bit, 2 thirty-two-bit, any other eight-bit.
    uint32_t indexFormat = 1;
    // Written as given: vertexCount x vertexStride and indexCount x index size bytes are expected.
    std::vector<uint8_t> vertexData;
    std::vector<uint8_t> indexData;
};

struct EffectMeshEntry {
    uint32_t mesh = 0;
    uint32_t indexCount = 0;
    uint16_t carried[2] = {};
    uint16_t firstIndex = 0;
    uint16_t baseVertex = 0;
};

struct EffectMeshFile {
    // The head's version word (0 is the only one readers take).
    uint32_t version = 0;
    std::vector<EffectMeshRecord> meshes;
    std::vector<EffectMeshEntry> entries;
};

void appendMeshHead(std::vector<uint8_t>& out, uint32_t version, uint16_t meshCount, uint16_t entryCount);
void appendMeshRecord(std::vector<uint8_t>& out, const EffectMeshRecord& mesh);
void appendMeshEntry(std::vector<uint8_t>& out, const EffectMeshEntry& entry);
// The whole file; false (out unchanged) when the file has more than 65,535 meshes or entries.
bool writeEffectMeshFile(const EffectMeshFile& file, std::vector<uint8_t>& out);
// A triangle mesh of three float3 positions with the given index format.
EffectMeshRecord makeTriangleMesh(uint32_t indexFormat);
// A unit quad in the xy plane: positions (float3) and texture coordinates (float2), six 16-bit
// indices.
EffectMeshRecord makeQuadMesh();

} // namespace effectfile
