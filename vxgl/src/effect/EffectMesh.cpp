// Effect mesh and sub-mesh records and the container that holds them.
#include "vxgl/effect/EffectMesh.h"

#include <algorithm>
#include <cstring>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/file/Stream.h"

namespace vxgl {

namespace {

constexpr uint64_t kReadPiece = 64 * 1024;
constexpr uint32_t kIndexFormat16 = 1;
constexpr uint32_t kIndexFormat32 = 2;

bool readWord(IInputStream* stream, uint32_t* out) {
    uint8_t bytes[4];
    if (stream->read(bytes, 0, 4) != 4)
        return false;
    std::memcpy(out, bytes, 4);
    return true;
}

template <typename T>
void releaseRef(T*& resource) {
    if (resource != nullptr)
        resource->release();
    resource = nullptr;
}

} // namespace

const S_VERTEX_ELEMENT kEffectMeshInstanceLayout[kEffectMeshInstanceElements] = {
    {1, 0, 3, 0, 1, 0}, {1, 16, 3, 0, 2, 0}, {1, 32, 3, 0, 7, 0}, {1, 48, 7, 0, 10, 1}, {1, 56, 7, 0, 5, 3},
};

uint32_t effectMeshIndexSize(uint32_t format) {
    return format == kIndexFormat16 ? 2 : format == kIndexFormat32 ? 4 : 1;
}

bool readEffectMeshBytes(IInputStream* stream, uint64_t bytes, std::vector<uint8_t>& out) {
    out.clear();
    // Grown as the data arrives, so a size the stream cannot back reserves nothing large.
    while (out.size() < bytes) {
        const uint64_t piece = std::min<uint64_t>(kReadPiece, bytes - out.size());
        const size_t at = out.size();
        out.resize(at + piece);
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
    if (size == 1) {
        std::vector<uint8_t> wide(uint64_t(counts.indexCount) * 2);
        for (uint32_t i = 0; i < counts.indexCount; ++i) {
            const uint16_t index = data[i];
            std::memcpy(wide.data() + 2 * uint64_t(i), &index, 2);
        }
        data.swap(wide);
        format = kIndexFormat16;
    }
    if (data.size() > UINT32_MAX)
        return nullptr;
    return device->createIndexStream(data.data(), uint32_t(data.size()), int32_t(format), 0);
}

bool readEffectMeshRecord(S_EFFECT_MESH* mesh, CDX11GraphicsDevice* device, IInputStream* stream,
                          IMemoryAllocator*, ICreateEffectMeshContainerCallBack* callback) {
    ICreateEffectMeshContainerCallBack defaults;
    if (callback == nullptr)
        callback = &defaults;
    uint32_t elementCount = 0;
    if (mesh == nullptr || device == nullptr || stream == nullptr || !readWord(stream, &elementCount) ||
        elementCount > kEffectMeshMaxElements)
        return false;
    S_VERTEX_ELEMENT elements[kEffectMeshInstanceElements + kEffectMeshMaxElements];
    std::memcpy(elements, kEffectMeshInstanceLayout, sizeof(kEffectMeshInstanceLayout));
    S_VERTEX_ELEMENT* own = elements + kEffectMeshInstanceElements;
    if (elementCount > 0 && stream->read(own, 0, elementCount * sizeof(S_VERTEX_ELEMENT)) !=
                                elementCount * sizeof(S_VERTEX_ELEMENT))
        return false;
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
    return true;
}

void releaseEffectMesh(S_EFFECT_MESH* mesh) {
    if (mesh == nullptr)
        return;
    releaseRef(mesh->declaration);
    releaseRef(mesh->vertexBuffer);
    releaseRef(mesh->indexBuffer);
}

bool readEffectSubMeshRecord(S_EFFECT_SUB_MESH* subMesh, const CEffectMeshContainer& container, IInputStream* stream) {
    uint8_t record[kEffectSubMeshRecordBytes];
    if (subMesh == nullptr || stream == nullptr || stream->read(record, 0, sizeof(record)) != sizeof(record))
        return false;
    uint32_t meshNumber;
    std::memcpy(&meshNumber, record, 4);
    if (meshNumber >= container.getMeshCount())
        return false;
    subMesh->mesh = &container.m_meshes[meshNumber];
    std::memcpy(&subMesh->indexCount, record + 4, 4);
    std::memcpy(subMesh->carried, record + 8, 4);
    std::memcpy(&subMesh->firstIndex, record + 12, 2);
    std::memcpy(&subMesh->baseVertex, record + 14, 2);
    return true;
}

CEffectMeshContainer* CEffectMeshContainer::read(CDX11GraphicsDevice* device, IInputStream* stream,
                                                 uint32_t meshCount, uint32_t subMeshCount, IMemoryAllocator* allocator,
                                                 ICreateEffectMeshContainerCallBack* callback) {
    auto* container = new CEffectMeshContainer;
    container->addRef();
    // Grown record by record: the counts come from the file.
    for (uint32_t i = 0; i < meshCount; ++i) {
        S_EFFECT_MESH mesh;
        if (!readEffectMeshRecord(&mesh, device, stream, allocator, callback)) {
            container->release();
            return nullptr;
        }
        container->m_meshes.push_back(mesh);
    }
    // Sub-meshes point into the mesh array, which no longer grows.
    for (uint32_t i = 0; i < subMeshCount; ++i) {
        S_EFFECT_SUB_MESH subMesh;
        if (!readEffectSubMeshRecord(&subMesh, *container, stream)) {
            container->release();
            return nullptr;
        }
        container->m_subMeshes.push_back(subMesh);
    }
    return container;
}

CEffectMeshContainer::~CEffectMeshContainer() {
    for (S_EFFECT_MESH& mesh : m_meshes)
        releaseEffectMesh(&mesh);
}

void CEffectMeshContainer::destroySelf() { delete this; }

} // namespace vxgl
