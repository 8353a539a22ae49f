// Writer of effect mesh records (the mesh and sub-mesh records of effect mesh files): a mesh
// record is its element count, 8-byte elements, vertex count and stride, index count and format,
// then the vertex and index bytes; a sub-mesh record is 16 bytes.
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

struct EffectSubMeshRecord {
    uint32_t mesh = 0;
    uint32_t indexCount = 0;
    uint16_t carried[2] = {};
    uint16_t firstIndex = 0;
    uint16_t baseVertex = 0;
};

void appendMeshRecord(std::vector<uint8_t>& out, const EffectMeshRecord& mesh);
void appendSubMeshRecord(std::vector<uint8_t>& out, const EffectSubMeshRecord& subMesh);
// A triangle mesh of three float3 positions with the given index format.
EffectMeshRecord makeTriangleMesh(uint32_t indexFormat);

} // namespace effectfile
