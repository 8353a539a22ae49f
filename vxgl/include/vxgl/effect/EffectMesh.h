// Effect mesh files ("ME1G", version 0): the small meshes that mesh effects and mesh particles are
// drawn with, one 64-byte instance record per drawn copy. The 16-byte head (magic, version, a word
// not read, 16-bit mesh and entry counts) is followed by the mesh records and then the 16-byte
// entry records. A mesh record carries its vertex layout, vertex and index counts and the data
// itself; it becomes a vertex declaration (five fixed instance elements on stream 1, then the
// mesh's own elements on stream 0) with a vertex and an index buffer, made through a creation
// callback the caller may replace. An entry names its mesh and the index range one draw covers.
//
// Mesh files are outside data: element counts, mesh numbers, index ranges and byte sizes are
// checked before use, and vertex and index data are read in pieces, so a size the stream cannot
// back is refused without reserving it.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11IndexStream;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class IInputStream;
struct S_VERTEX_ELEMENT;

inline constexpr uint32_t kEffectMeshMaxElements = 11;
inline constexpr uint32_t kEffectMeshInstanceElements = 5;
inline constexpr uint32_t kEffectMeshEntryBytes = 16;
inline constexpr uint32_t kEffectMeshHeadBytes = 16;
// "ME1G" read as a little-endian word.
inline constexpr uint32_t kEffectMeshMagic = 0x4731454D;
inline constexpr uint32_t kEffectMeshVersion = 0;
// The draw command carries an entry's index count in 16 bits.
inline constexpr uint32_t kEffectMeshMaxEntryIndices = 65535;
// The instance record's layout on stream 1.
extern const S_VERTEX_ELEMENT kEffectMeshInstanceLayout[kEffectMeshInstanceElements];

// Index formats of a mesh record: 1 sixteen-bit, 2 thirty-two-bit, any other eight-bit.
uint32_t effectMeshIndexSize(uint32_t format);

struct S_EFFECT_MESH_COUNTS {
    uint32_t vertexCount;
    uint32_t vertexStride;
    uint32_t indexCount;
    uint32_t indexFormat;
};

struct S_EFFECT_MESH {
    CDX11VertexDeclaration* declaration = nullptr;
    CDX11VertexStream* vertexBuffer = nullptr;
    CDX11IndexStream* indexBuffer = nullptr;
    uint32_t vertexStride = 0;
    uint32_t vertexOffset = 0;
    uint32_t indexOffset = 0;
    // As the record gave them; entries are checked against them.
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
};

struct S_EFFECT_MESH_ENTRY {
    const S_EFFECT_MESH* mesh = nullptr;
    uint32_t indexCount = 0;
    // Carried along; the draw does not read them.
    uint16_t carried[2] = {};
    uint16_t firstIndex = 0;
    uint16_t baseVertex = 0;
};

// Makes a mesh's buffers from the data that follows its counts in the stream. Each answer holds
// one reference, or is null when the data is short or the device refuses the buffer.
class ICreateEffectMeshContainerCallBack {
public:
    virtual ~ICreateEffectMeshContainerCallBack() = default;
    virtual CDX11VertexStream* createVertexBuffer(CDX11GraphicsDevice* device, IInputStream* stream,
                                                  const S_EFFECT_MESH_COUNTS& counts);
    // Eight-bit indices are widened to sixteen bits: the device has no eight-bit index buffers.
    virtual CDX11IndexStream* createIndexBuffer(CDX11GraphicsDevice* device, IInputStream* stream,
                                                const S_EFFECT_MESH_COUNTS& counts);
};

// Reads exactly bytes from the stream in pieces; false (out cleared) when it ends first.
bool readEffectMeshBytes(IInputStream* stream, uint64_t bytes, std::vector<uint8_t>& out);

// False, with nothing left created, on a count above 11 elements, a short read, a refused
// declaration or buffer, or byte sizes above 4 GiB.
bool readEffectMeshRecord(S_EFFECT_MESH* mesh, CDX11GraphicsDevice* device, IInputStream* stream,
                          IMemoryAllocator* allocator, ICreateEffectMeshContainerCallBack* callback);
void releaseEffectMesh(S_EFFECT_MESH* mesh);

// The meshes and entries of one effect mesh file. Thread-safe: its count changes under the engine
// system lock, so effect objects on different threads may share it.
class CEffectMeshContainer : public CSafeResource {
public:
    // Reads a whole mesh file. Null for a null stream or allocator (null: the engine system's), a
    // short or foreign head, a version other than 0 (before anything is allocated), or any record
    // that fails; everything made so far is released. The answer holds one reference.
    static CEffectMeshContainer* CreateEffectMeshContainer(CDX11GraphicsDevice* device, IInputStream* stream,
                                                           IMemoryAllocator* allocator,
                                                           ICreateEffectMeshContainerCallBack* callback = nullptr);
    void destroySelf() override;

    uint32_t getMeshCount() const { return m_meshCount; }
    uint32_t getEntryCount() const { return m_entryCount; }
    // Null past the count.
    const S_EFFECT_MESH* getMesh(uint32_t i) const { return i < m_meshCount ? &m_meshes[i] : nullptr; }
    const S_EFFECT_MESH_ENTRY* getEntry(uint32_t i) const { return i < m_entryCount ? &m_entries[i] : nullptr; }
    const S_EFFECT_MESH_ENTRY* getEntries() const { return m_entries; }

private:
    CEffectMeshContainer(IMemoryAllocator* allocator, S_EFFECT_MESH* meshes, S_EFFECT_MESH_ENTRY* entries)
        : m_allocator(allocator), m_meshes(meshes), m_entries(entries) {}
    ~CEffectMeshContainer() override;

    // Loaded so far: the destructor releases exactly the complete meshes.
    uint32_t m_meshCount = 0;
    uint32_t m_entryCount = 0;
    IMemoryAllocator* m_allocator;
    S_EFFECT_MESH* m_meshes;
    S_EFFECT_MESH_ENTRY* m_entries;
};

// False on a short read, a mesh number not below meshCount, an index count above 65,535, or an
// index range or base vertex outside the mesh (the draw would read past its buffers).
bool readEffectMeshEntry(S_EFFECT_MESH_ENTRY* entry, const S_EFFECT_MESH* meshes, uint32_t meshCount,
                         IInputStream* stream);

} // namespace vxgl
