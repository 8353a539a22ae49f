// Fuzzes the cloud particle atlas reader ("TC1G") over a seam GPU device: the header, the cell
// count against what the stream holds, and the texture file after the cells. An accepted atlas has
// cells that can all be read and a texture context; everything is released and the allocator must
// get every block back.
#include <cstdint>
#include <cstdlib>
#include <set>

#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/sky/CloudParticleTexture.h"

#include "platform/gpu/Gpu.h"

namespace {

class CloudAtlasFuzzHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        return allocateAligned(size, 16, tag);
    }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        void* block =
            std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
        if (block != nullptr)
            m_live.insert(block);
        return block;
    }
    void free(void* pointer) override {
        if (m_live.erase(pointer) == 0)
            std::abort();
        std::free(pointer);
    }
    bool isThreadSafe() override { return true; }
    size_t live() const { return m_live.size(); }

private:
    std::set<void*> m_live;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::gpu::Device* device = [] {
        platform::gpu::Device* made = nullptr;
        platform::gpu::CreateDevice(&made);
        return made;
    }();
    CloudAtlasFuzzHeap heap;
    {
        vxgl::CDX11TextureFactory factory(&heap, device, 0);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(data, 0, size);
        vxgl::CCloudParticleTexture* atlas =
            vxgl::CCloudParticleTexture::createFromStream(&stream, &factory, &heap);
        if (atlas != nullptr) {
            if (atlas->getCellCount() == 0 || atlas->getTexContext() == nullptr ||
                16 + uint64_t(atlas->getCellCount()) * 32 > size)
                std::abort();
            float minimum[2], maximum[2];
            for (uint32_t i = 0; i < atlas->getCellCount(); ++i)
                if (!atlas->getCell(i, minimum, maximum))
                    std::abort();
            if (atlas->getCell(atlas->getCellCount(), minimum, maximum))
                std::abort();
            atlas->release();
        }
        if (factory.getTexContextMasterCount() != 0)
            std::abort();
    }
    if (heap.live() != 0)
        std::abort();
    return 0;
}
