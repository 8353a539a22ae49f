// Effect mesh records: the small meshes mesh particles are drawn with, one 64-byte instance record
// per particle. A mesh record carries its vertex layout, vertex and index counts and the data
// itself; it becomes a vertex declaration (five fixed instance elements on stream 1, then the
// mesh's own elements on stream 0) with a vertex and an index buffer, made through a creation
// callback the caller may replace. A sub-mesh record names its mesh and an index range.
//
// Mesh files are outside data: element counts, mesh numbers and byte sizes are checked before use,
// and vertex and index data are read in pieces, so a size the stream cannot back is refused
// without reserving it.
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
inline constexpr uint32_t kEffectSubMeshRecordBytes = 16;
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
};

struct S_EFFECT_SUB_MESH {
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

// The meshes and sub-meshes of one effect mesh file.
class CEffectMeshContainer : public CResource {
public:
    // Reads meshCount mesh records, then subMeshCount sub-mesh records (the file header is read
    // by the caller). Null when any record fails; the meshes read so far are released.
    static CEffectMeshContainer* read(CDX11GraphicsDevice* device, IInputStream* stream, uint32_t meshCount,
                                      uint32_t subMeshCount, IMemoryAllocator* allocator,
                                      ICreateEffectMeshContainerCallBack* callback = nullptr);
    void destroySelf() override;

    uint32_t getMeshCount() const { return uint32_t(m_meshes.size()); }
    uint32_t getSubMeshCount() const { return uint32_t(m_subMeshes.size()); }
    const S_EFFECT_MESH& mesh(uint32_t i) const { return m_meshes[i]; }
    const S_EFFECT_SUB_MESH& subMesh(uint32_t i) const { return m_subMeshes[i]; }

private:
    friend bool readEffectSubMeshRecord(S_EFFECT_SUB_MESH*, const CEffectMeshContainer&, IInputStream*);
    CEffectMeshContainer() = default;
    ~CEffectMeshContainer() override;

    std::vector<S_EFFECT_MESH> m_meshes;
    std::vector<S_EFFECT_SUB_MESH> m_subMeshes;
};

// False on a short read or a mesh number not below the container's mesh count.
bool readEffectSubMeshRecord(S_EFFECT_SUB_MESH* subMesh, const CEffectMeshContainer& container, IInputStream* stream);

} // namespace vxgl
