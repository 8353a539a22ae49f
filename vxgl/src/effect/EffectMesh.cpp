// Effect mesh files: mesh and entry records and the container that holds them.
#include "vxgl/effect/EffectMesh.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/effect/Effect.h"
#include "vxgl/file/Stream.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Loads an effect mesh file from a stream into one reference-counted container.
// CreateEffectMeshContainer checks the head, allocates a single block for the object and its two
// tables, then reads the mesh records and after them the entries, which point into the mesh table
// and are checked against it. A mesh record yields a vertex declaration, a vertex buffer and an
// index buffer, the buffers through a callback that the caller may replace. A failure on the way
// gives back what was acquired and returns null.
constexpr uint64_t kReadPiece = 64 * 1024;
constexpr uint32_t kIndexFormat16 = 1;
constexpr uint32_t kIndexFormat32 = 2;

// Copies the four bytes in the machine's own byte order; out is untouched on a short read.
bool readWord(IInputStream* stream, uint32_t* out) {
    uint8_t bytes[4];
    if (stream->read(bytes, 0, 4) != 4)
        return false;
    std::memcpy(out, bytes, 4);
    return true;
}

// Clears the pointer after the release, so a second call finds null and does nothing.
template <typename T>
void releaseRef(T*& resource) {
    if (resource != nullptr)
        resource->release();
    resource = nullptr;
}

} // namespace

// Copied to the front of each mesh's element list, ahead of the elements from the file, so one
// declaration covers both.
const S_VERTEX_ELEMENT kEffectMeshInstanceLayout[kEffectMeshInstanceElements] = {
    {1, 0, 3, 0, 1, 0}, {1, 16, 3, 0, 2, 0}, {1, 32, 3, 0, 7, 0}, {1, 48, 7, 0, 10, 1}, {1, 56, 7, 0, 5, 3},
};

// Format 1 means two bytes and 2 means four; other values, zero included, count as one byte per
// index, which createIndexBuffer widens.
uint32_t effectMeshIndexSize(uint32_t format) {
    return format == kIndexFormat16 ? 2 : format == kIndexFormat32 ? 4 : 1;
}

// Leaves out empty on failure, and succeeds for zero bytes without touching the stream. A request
// for 150000 bytes is read as 65536, 65536 and 18928.
bool readEffectMeshBytes(IInputStream* stream, uint64_t bytes, std::vector<uint8_t>& out) {
    out.clear();
    // Grown as the data arrives, so a size the stream cannot back reserves nothing large.
    while (out.size() < bytes) {
        const uint64_t piece = std::min<uint64_t>(kReadPiece, bytes - out.size());
        const size_t at = out.size();
        out.resize(at + piece);
        // The second argument is an offset into the buffer passed first. data() is taken anew on
        // each round because resize may move the storage.
        if (stream->read(out.data(), at, piece) != piece) {
            out.clear();
            return false;
        }
    }
    return true;
}

CDX11VertexStream* ICreateEffectMeshContainerCallBack::createVertexBuffer(CDX11GraphicsDevice* device,
                                                                          IInputStream* stream,
                                                                          const S_EFFECT_MESH_COUNTS& counts) {
    // Multiplied in 64 bits because the product of two 32-bit counts can overflow 32; it must then
    // fit the 32-bit size passed to createVertexStream. A zero product yields null, so with this
    // callback a mesh without vertices fails to load.
    const uint64_t bytes = uint64_t(counts.vertexCount) * counts.vertexStride;
    std::vector<uint8_t> data;
    if (device == nullptr || bytes == 0 || bytes > UINT32_MAX || !readEffectMeshBytes(stream, bytes, data))
        return nullptr;
    return device->createVertexStream(data.data(), uint32_t(bytes), 0);
}

CDX11IndexStream* ICreateEffectMeshContainerCallBack::createIndexBuffer(CDX11GraphicsDevice* device,
                                                                        IInputStream* stream,
                                                                        const S_EFFECT_MESH_COUNTS& counts) {
    const uint32_t size = effectMeshIndexSize(counts.indexFormat);
    const uint64_t bytes = uint64_t(counts.indexCount) * size;
    std::vector<uint8_t> data;
    if (device == nullptr || bytes == 0 || bytes > UINT32_MAX || !readEffectMeshBytes(stream, bytes, data))
        return nullptr;
    uint32_t format = size == 4 ? kIndexFormat32 : kIndexFormat16;
    // Direct3D 11 index buffers hold 16-bit or 32-bit indices, so one-byte indices are widened: 0,
    // 1, 2 becomes three 16-bit values in six bytes.
    if (size == 1) {
        std::vector<uint8_t> wide(uint64_t(counts.indexCount) * 2);
        for (uint32_t i = 0; i < counts.indexCount; ++i) {
            const uint16_t index = data[i];
            std::memcpy(wide.data() + 2 * uint64_t(i), &index, 2);
        }
        data.swap(wide);
        format = kIndexFormat16;
    }
    // Widening doubles the size, so data that passed the first test can still fail here:
    // 3000000000 one-byte indices become 6000000000 bytes.
    if (data.size() > UINT32_MAX)
        return nullptr;
    return device->createIndexStream(data.data(), uint32_t(data.size()), int32_t(format), 0);
}

// Reads in file order the element count, the elements, the four counts, the vertex bytes and the
// index bytes. A custom callback must consume exactly its own bytes, since the next read continues
// from there. mesh is written at the end, once all three resources exist, and then holds a
// reference to each. Its earlier pointers are overwritten, so it should come in empty.
bool readEffectMeshRecord(S_EFFECT_MESH* mesh, CDX11GraphicsDevice* device, IInputStream* stream,
                          IMemoryAllocator*, ICreateEffectMeshContainerCallBack* callback) {
    ICreateEffectMeshContainerCallBack defaults;
    if (callback == nullptr)
        callback = &defaults;
    uint32_t elementCount = 0;
    if (mesh == nullptr || device == nullptr || stream == nullptr || !readWord(stream, &elementCount) ||
        elementCount > kEffectMeshMaxElements)
        return false;
    // Sized for the largest element count accepted above, so the elements from the file stay
    // inside the array.
    S_VERTEX_ELEMENT elements[kEffectMeshInstanceElements + kEffectMeshMaxElements];
    std::memcpy(elements, kEffectMeshInstanceLayout, sizeof(kEffectMeshInstanceLayout));
    S_VERTEX_ELEMENT* own = elements + kEffectMeshInstanceElements;
    if (elementCount > 0 && stream->read(own, 0, elementCount * sizeof(S_VERTEX_ELEMENT)) !=
                                elementCount * sizeof(S_VERTEX_ELEMENT))
        return false;
    // Whatever stream the file names, the mesh's own elements are put on stream 0.
    for (uint32_t i = 0; i < elementCount; ++i)
        own[i].stream = 0;
    S_EFFECT_MESH_COUNTS counts{};
    if (!readWord(stream, &counts.vertexCount) || !readWord(stream, &counts.vertexStride) ||
        !readWord(stream, &counts.indexCount) || !readWord(stream, &counts.indexFormat))
        return false;

    CDX11VertexDeclaration* declaration =
        device->getVertexDeclaration(elements, kEffectMeshInstanceElements + elementCount);
    if (declaration == nullptr)
        return false;
    CDX11VertexStream* vertices = callback->createVertexBuffer(device, stream, counts);
    // From here on a failure releases by hand what was created before it, because mesh does not
    // hold those resources yet and releaseEffectMesh would not find them.
    if (vertices == nullptr) {
        declaration->release();
        return false;
    }
    CDX11IndexStream* indices = callback->createIndexBuffer(device, stream, counts);
    if (indices == nullptr) {
        vertices->release();
        declaration->release();
        return false;
    }
    mesh->declaration = declaration;
    mesh->vertexBuffer = vertices;
    mesh->indexBuffer = indices;
    mesh->vertexStride = counts.vertexStride;
    mesh->vertexOffset = 0;
    mesh->indexOffset = 0;
    mesh->vertexCount = counts.vertexCount;
    mesh->indexCount = counts.indexCount;
    return true;
}

void releaseEffectMesh(S_EFFECT_MESH* mesh) {
    if (mesh == nullptr)
        return;
    releaseRef(mesh->declaration);
    releaseRef(mesh->vertexBuffer);
    releaseRef(mesh->indexBuffer);
}

// entry is written after all checks have passed. It keeps a pointer into meshes, so that table has
// to stay in place for as long as the entry is used.
bool readEffectMeshEntry(S_EFFECT_MESH_ENTRY* entry, const S_EFFECT_MESH* meshes, uint32_t meshCount,
                         IInputStream* stream) {
    uint8_t record[kEffectMeshEntryBytes];
    if (entry == nullptr || stream == nullptr || stream->read(record, 0, sizeof(record)) != sizeof(record))
        return false;
    uint32_t meshNumber;
    std::memcpy(&meshNumber, record, 4);
    if (meshes == nullptr || meshNumber >= meshCount)
        return false;
    const S_EFFECT_MESH& mesh = meshes[meshNumber];
    S_EFFECT_MESH_ENTRY read;
    read.mesh = &mesh;
    // For a mesh of 36 indices, a first index of 30 with a count of 6 passes the range test below,
    // while a count of 7 fails it.
    std::memcpy(&read.indexCount, record + 4, 4);
    std::memcpy(read.carried, record + 8, 4);
    std::memcpy(&read.firstIndex, record + 12, 2);
    std::memcpy(&read.baseVertex, record + 14, 2);
    // The draw reads indices first .. first + count of the mesh and vertices from the base on.
    if (read.indexCount > kEffectMeshMaxEntryIndices ||
        uint64_t(read.firstIndex) + read.indexCount > mesh.indexCount || read.baseVertex >= mesh.vertexCount)
        return false;
    *entry = read;
    return true;
}

CEffectMeshContainer* CEffectMeshContainer::CreateEffectMeshContainer(CDX11GraphicsDevice* device,
                                                                      IInputStream* stream,
                                                                      IMemoryAllocator* allocator,
                                                                      ICreateEffectMeshContainerCallBack* callback) {
    // A null allocator falls back to the system's; with neither, the stream is not touched.
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (stream == nullptr || allocator == nullptr)
        return nullptr;
    uint8_t head[kEffectMeshHeadBytes];
    if (stream->read(head, 0, sizeof(head)) != sizeof(head))
        return nullptr;
    uint32_t magic, version;
    uint16_t meshCount, entryCount;
    std::memcpy(&magic, head, 4);
    std::memcpy(&version, head + 4, 4);
    std::memcpy(&meshCount, head + 12, 2);
    std::memcpy(&entryCount, head + 14, 2);
    if (magic != kEffectMeshMagic || version != kEffectMeshVersion)
        return nullptr;

    // One block: the object, the mesh table, and from the next 16-byte boundary the entry table.
    const uint64_t meshesAt = (sizeof(CEffectMeshContainer) + 15) & ~uint64_t(15);
    // Adding 15 and masking rounds up to a multiple of 16: 72 becomes 80, and 80 stays 80. Both
    // counts are 16 bits wide, so the 64-bit sums cannot overflow.
    const uint64_t entriesAt = (meshesAt + uint64_t(meshCount) * sizeof(S_EFFECT_MESH) + 15) & ~uint64_t(15);
    const uint64_t total = entriesAt + uint64_t(entryCount) * sizeof(S_EFFECT_MESH_ENTRY);
    S_ALLOC_TAG tag;
    tag.category = kEffectAllocCategory;
    auto* block = static_cast<uint8_t*>(allocator->allocateAlignedZero(total, 16, tag));
    if (block == nullptr)
        return nullptr;
    auto* meshes = reinterpret_cast<S_EFFECT_MESH*>(block + meshesAt);
    auto* entries = reinterpret_cast<S_EFFECT_MESH_ENTRY*>(block + entriesAt);
    for (uint32_t i = 0; i < meshCount; ++i)
        new (meshes + i) S_EFFECT_MESH;
    for (uint32_t j = 0; j < entryCount; ++j)
        new (entries + j) S_EFFECT_MESH_ENTRY;
    // The object sits at the start of the block, which lets destroySelf free the tables along with
    // it. The reference added next belongs to the caller; the failure paths below give it back.
    auto* container = new (block) CEffectMeshContainer(allocator, meshes, entries);
    container->addRef();

    for (uint32_t i = 0; i < meshCount; ++i) {
        if (!readEffectMeshRecord(&meshes[i], device, stream, allocator, callback)) {
            container->release();
            return nullptr;
        }
        // Raised after each success, so that the destructor touches just the complete meshes: if
        // the record at index 2 fails, the count is 2 and meshes 0 and 1 are released.
        container->m_meshCount = i + 1;
    }
    // Entries come last because they are checked against the finished mesh table. They hold no
    // references, so the destructor has nothing to release for them.
    for (uint32_t j = 0; j < entryCount; ++j) {
        if (!readEffectMeshEntry(&entries[j], meshes, meshCount, stream)) {
            container->release();
            return nullptr;
        }
        container->m_entryCount = j + 1;
    }
    return container;
}

CEffectMeshContainer::~CEffectMeshContainer() {
    for (uint32_t i = 0; i < m_meshCount; ++i)
        releaseEffectMesh(&m_meshes[i]);
}

// The allocator pointer is copied out first, because the member is gone once the destructor has
// run. The destructor is called by hand since the object was placed in allocator memory, where
// delete does not apply.
void CEffectMeshContainer::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectMeshContainer();
    allocator->free(this);
}

} // namespace vxgl
