// Effect mesh record writer.
#include "EffectMeshWriter.h"

#include <cstring>

namespace effectfile {

namespace {

template <typename T>
void put(std::vector<uint8_t>& out, T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

} // namespace

void appendMeshRecord(std::vector<uint8_t>& out, const EffectMeshRecord& mesh) {
    put<uint32_t>(out, uint32_t(mesh.elements.size()));
    for (const MeshElement& e : mesh.elements) {
        put(out, e.stream);
        put(out, e.offset);
        put(out, e.type);
        put(out, e.usage);
        put(out, e.usageIndex);
    }
    put(out, mesh.vertexCount);
    put(out, mesh.vertexStride);
    put(out, mesh.indexCount);
    put(out, mesh.indexFormat);
    out.insert(out.end(), mesh.vertexData.begin(), mesh.vertexData.end());
    out.insert(out.end(), mesh.indexData.begin(), mesh.indexData.end());
}

void appendSubMeshRecord(std::vector<uint8_t>& out, const EffectSubMeshRecord& subMesh) {
    put(out, subMesh.mesh);
    put(out, subMesh.indexCount);
    put(out, subMesh.carried[0]);
    put(out, subMesh.carried[1]);
    put(out, subMesh.firstIndex);
    put(out, subMesh.baseVertex);
}

EffectMeshRecord makeTriangleMesh(uint32_t indexFormat) {
    EffectMeshRecord mesh;
    // Stream 5 in the file: readers force the mesh's own elements onto stream 0.
    mesh.elements.push_back(MeshElement{5, 0, 2, 0, 0});
    mesh.vertexCount = 3;
    mesh.vertexStride = 12;
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh.vertexData.resize(sizeof(positions));
    std::memcpy(mesh.vertexData.data(), positions, sizeof(positions));
    mesh.indexCount = 3;
    mesh.indexFormat = indexFormat;
    const uint32_t size = indexFormat == 1 ? 2 : indexFormat == 2 ? 4 : 1;
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t b = 0; b < size; ++b)
            mesh.indexData.push_back(b == 0 ? uint8_t(i) : 0);
    return mesh;
}

} // namespace effectfile
