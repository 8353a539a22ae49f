// Effect mesh file writer.
#include "EffectMeshWriter.h"

#include <cstring>

namespace effectfile {

namespace {

// Serializes effect meshes into one byte vector, appending the head, then the mesh records, then
// the entries. The fields go through a single helper that copies as many bytes as its argument's
// type has, so changing a field's type in the header changes the file layout, while struct padding
// does not get written. The built-in triangle and quad are ready-made records for the same path.
template <typename T>
void put(std::vector<uint8_t>& out, T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

} // namespace

void appendMeshHead(std::vector<uint8_t>& out, uint32_t version, uint16_t meshCount, uint16_t entryCount) {
    out.insert(out.end(), {'M', 'E', '1', 'G'});
    put(out, version);
    put<uint32_t>(out, 0);
    put(out, meshCount);
    put(out, entryCount);
}

// The vertex and index bytes follow with no length of their own; a reader can find the next record
// only if they match the counts, stride and format written here.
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

void appendMeshEntry(std::vector<uint8_t>& out, const EffectMeshEntry& entry) {
    put(out, entry.mesh);
    put(out, entry.indexCount);
    put(out, entry.carried[0]);
    put(out, entry.carried[1]);
    put(out, entry.firstIndex);
    put(out, entry.baseVertex);
}

bool writeEffectMeshFile(const EffectMeshFile& file, std::vector<uint8_t>& out) {
    // The head stores both counts in 16 bits, so 65,536 meshes would be written as 0. Testing
    // before the first append is what leaves the output unchanged on failure.
    if (file.meshes.size() > 0xFFFF || file.entries.size() > 0xFFFF)
        return false;
    appendMeshHead(out, file.version, uint16_t(file.meshes.size()), uint16_t(file.entries.size()));
    for (const EffectMeshRecord& mesh : file.meshes)
        appendMeshRecord(out, mesh);
    for (const EffectMeshEntry& entry : file.entries)
        appendMeshEntry(out, entry);
    return true;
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
    // Indices go low byte first with zeros above: index 2 becomes 02 00 in format 1, 02 00 00 00
    // in format 2 and a single 02 otherwise.
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t b = 0; b < size; ++b)
            mesh.indexData.push_back(b == 0 ? uint8_t(i) : 0);
    return mesh;
}

EffectMeshRecord makeQuadMesh() {
    EffectMeshRecord mesh;
    // Position: three floats (type 2); texture coordinates: two floats (type 1, usage 5).
    mesh.elements.push_back(MeshElement{0, 0, 2, 0, 0});
    mesh.elements.push_back(MeshElement{0, 12, 1, 5, 0});
    mesh.vertexCount = 4;
    mesh.vertexStride = 20;
    // Five floats per vertex, x y z u v, match the 20-byte stride; v is 1 along the bottom edge
    // and 0 along the top.
    const float vertices[20] = {-0.5f, -0.5f, 0, 0, 1, 0.5f, -0.5f, 0, 1, 1, -0.5f, 0.5f, 0, 0, 0, 0.5f, 0.5f, 0, 1, 0};
    mesh.vertexData.resize(sizeof(vertices));
    std::memcpy(mesh.vertexData.data(), vertices, sizeof(vertices));
    mesh.indexCount = 6;
    mesh.indexFormat = 1;
    // The two triangles share the edge between vertices 1 and 2 and are listed in the same
    // winding, so both face the same way.
    for (uint16_t index : {0, 1, 2, 2, 1, 3}) {
        mesh.indexData.push_back(uint8_t(index));
        mesh.indexData.push_back(0);
    }
    return mesh;
}

} // namespace effectfile
