// Fuzzes the BRDF atlas block reader over a seam GPU device: the first byte asks for names (bit 0),
// the rest is the block. An accepted atlas has names that end inside its memory; everything is
// released and the allocator must get every block back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/material/MultiBRDFData.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "platform/gpu/Gpu.h"

namespace {

class AtlasFuzzHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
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
    if (size < 1)
        return 0;
    static platform::gpu::Device* device = [] {
        platform::gpu::Device* made = nullptr;
        platform::gpu::CreateDevice(&made);
        return made;
    }();
    AtlasFuzzHeap heap;
    {
        vxgl::CDX11TextureFactory factory(&heap, device, 0);
        vxgl::CMultiBRDFData* atlas = vxgl::CMultiBRDFData::parse(data + 1, size - 1, &factory, &heap, data[0] & 1);
        if (atlas != nullptr) {
            for (uint32_t i = 0; i < atlas->recordCount(); ++i) {
                if (atlas->hasNames() && std::strlen(atlas->nameAt(i)) != atlas->nameLength(i))
                    std::abort();
                if (atlas->recordAt(i) == nullptr)
                    std::abort();
            }
            if (atlas->recordAt(atlas->recordCount()) != nullptr || atlas->getTexture() == nullptr)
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
