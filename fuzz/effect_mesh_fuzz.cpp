// Fuzzes the effect mesh records: the first byte is the mesh count (0-3), the second the sub-mesh
// count (0-3), the rest the records, read into a mesh container on a graphics device. An accepted
// container holds exactly those counts, every mesh has its declaration and buffers and every
// sub-mesh names one of its meshes; after release the allocator gets back every block it took.
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/EffectMesh.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "platform/GpuDisplay.h"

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
    if (size < 2)
        return 0;
    const uint32_t meshCount = data[0] & 3;
    const uint32_t subMeshCount = data[1] & 3;
    const size_t before = heap->live();
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data, 2, size - 2);
    vxgl::CEffectMeshContainer* container =
        vxgl::CEffectMeshContainer::read(device, &stream, meshCount, subMeshCount, heap);
    if (container != nullptr) {
        if (container->getMeshCount() != meshCount || container->getSubMeshCount() != subMeshCount)
            std::abort();
        for (uint32_t i = 0; i < meshCount; ++i) {
            const vxgl::S_EFFECT_MESH& mesh = container->mesh(i);
            if (mesh.declaration == nullptr || mesh.vertexBuffer == nullptr || mesh.indexBuffer == nullptr)
                std::abort();
        }
        for (uint32_t i = 0; i < subMeshCount; ++i) {
            const vxgl::S_EFFECT_MESH* mesh = container->subMesh(i).mesh;
            if (meshCount == 0 || mesh < &container->mesh(0) || mesh > &container->mesh(meshCount - 1))
                std::abort();
        }
        container->release();
    }
    device->processReleaseQueue();
    if (heap->live() != before)
        std::abort();
    return 0;
}
