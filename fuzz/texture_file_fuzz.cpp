// Fuzzes the texture file reader over a seam GPU device: the first byte picks the one-pass load,
// the two-pass load or the header reader, and the level-dropping arguments; the rest is the file.
// An accepted file gives textures whose records fit their GPU resources; everything is released
// and the allocator must get every block back.
#include <cstdint>
#include <cstdlib>
#include <set>

#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "platform/gpu/Gpu.h"

namespace {

class TextureFuzzHeap final : public vxgl::IMemoryAllocator {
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

void checkTextureRecords(vxgl::CDX11TexContext* context) {
    for (int32_t i = 0; i < context->getCount(); ++i) {
        const vxgl::S_TEXTURE_DATA* record = context->getEntry(i);
        if (record == nullptr || record->resource == nullptr)
            continue;
        // Volume files make 3D textures, every other kind a 2D one.
        if (vxgl::getTextureKind(*record) == vxgl::TEXTURE_KIND_VOLUME) {
            const auto& desc = static_cast<platform::gpu::Texture3D*>(record->resource)->GetDesc();
            if (desc.Width != record->width || desc.Depth != record->depth ||
                desc.MipLevels != vxgl::getTextureMipCount(*record))
                std::abort();
            continue;
        }
        const auto& desc = static_cast<platform::gpu::Texture2D*>(record->resource)->GetDesc();
        if (desc.Width != record->width || desc.MipLevels != vxgl::getTextureMipCount(*record))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static platform::gpu::Device* device = [] {
        platform::gpu::Device* made = nullptr;
        platform::gpu::CreateDevice(&made);
        return made;
    }();
    TextureFuzzHeap heap;
    {
        vxgl::CDX11TextureFactory factory(&heap, device, data[0] & 1);
        const uint32_t drop = (data[0] >> 1) & 3;
        const uint32_t maxLog2 = (data[0] & 0x40) ? (data[0] >> 3) & 7 : 0x7FFFFFFF;
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(data + 1, 0, size - 1);
        vxgl::CDX11TexContext* context = nullptr;
        switch (data[0] >> 7) {
        case 0:
            context = factory.createTextureFromFileEx(&stream, drop, maxLog2);
            break;
        default:
            context = factory.loadTextureFileHeaders(&stream, drop, maxLog2);
            if (context != nullptr) {
                stream.setBuffer(data + 1, 0, size - 1);
                context = factory.loadTextureFileData(context, &stream);
            }
        }
        if (context != nullptr) {
            checkTextureRecords(context);
            context->release();
        }
        if (factory.getTexContextMasterCount() != 0)
            std::abort();
    }
    if (heap.live() != 0)
        std::abort();
    return 0;
}
