// Fuzzes effect mesh files: the input is a whole file, read into a mesh container on a graphics
// device. An accepted container holds exactly the head's counts, every mesh has its declaration
// and buffers, and every entry names one of its meshes with an index range and base vertex inside
// it; after release the allocator gets back every block it took.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/EffectMesh.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "platform/display/GpuDisplay.h"

namespace {

class MeshFuzzHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        std::lock_guard guard(m_lock);
        void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
        if (block != nullptr)
            m_live.insert(block);
        return block;
    }
    void free(void* pointer) override {
        std::lock_guard guard(m_lock);
        if (m_live.erase(pointer) == 0)
            std::abort();
        std::free(pointer);
    }
    bool isThreadSafe() override { return true; }
    size_t live() {
        std::lock_guard guard(m_lock);
        return m_live.size();
    }

private:
    std::mutex m_lock;
    std::set<void*> m_live;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MeshFuzzHeap* heap = new MeshFuzzHeap;
    static vxgl::CDX11GraphicsDevice* device = [] {
        platform::gpu::displayControls().noPacing = true;
        vxgl::CDX11GraphicsDevice* made = vxgl::createGraphicsDevice(nullptr, heap);
        if (made == nullptr || !made->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)))
            std::abort();
        return made;
    }();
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
