// Fuzzes effect mesh files: the input is a whole file, read into a mesh container on a graphics
// device. An accepted container holds exactly the head's counts, every mesh has its declaration
// and buffers, and every entry names one of its meshes with an index range and base vertex inside
// it; after release the allocator gets back every block it took.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzDeviceSupport.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/EffectMesh.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "platform/display/GpuDisplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::LockedTrackingHeap* heap = new fuzzsupport::LockedTrackingHeap;
    static vxgl::CDX11GraphicsDevice* device = fuzzsupport::makeFuzzDevice(heap);
    if (size < vxgl::kEffectMeshHeadBytes)
        return 0;
    uint16_t meshCount, entryCount;
    std::memcpy(&meshCount, data + 12, 2);
    std::memcpy(&entryCount, data + 14, 2);
    const size_t before = heap->live();
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, size);
    vxgl::CEffectMeshContainer* container =
        vxgl::CEffectMeshContainer::CreateEffectMeshContainer(device, &stream, heap);
    if (container != nullptr) {
        if (container->getMeshCount() != meshCount || container->getEntryCount() != entryCount)
            std::abort();
        for (uint32_t i = 0; i < meshCount; ++i) {
            const vxgl::S_EFFECT_MESH* mesh = container->getMesh(i);
            if (mesh->declaration == nullptr || mesh->vertexBuffer == nullptr || mesh->indexBuffer == nullptr)
                std::abort();
        }
        for (uint32_t i = 0; i < entryCount; ++i) {
            const vxgl::S_EFFECT_MESH_ENTRY* entry = container->getEntry(i);
            const vxgl::S_EFFECT_MESH* mesh = entry->mesh;
            if (meshCount == 0 || mesh < container->getMesh(0) || mesh > container->getMesh(meshCount - 1))
                std::abort();
            if (entry->firstIndex + uint64_t(entry->indexCount) > mesh->indexCount ||
                entry->baseVertex >= mesh->vertexCount)
                std::abort();
        }
        container->release();
    }
    device->processReleaseQueue();
    if (heap->live() != before)
        std::abort();
    return 0;
}
