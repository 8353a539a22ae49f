// Fuzzes the star file reader: the input is a star file read into a star field on a graphics
// device. An accepted field must hold exactly the count of vertices the input carries after its
// header; it is stepped and released, and the allocator must then get back every block it took.
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/sky/StarField.h"

#include "platform/display/GpuDisplay.h"

namespace {

class StarFuzzHeap final : public vxgl::IMemoryAllocator {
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
    static StarFuzzHeap* heap = new StarFuzzHeap;
    static vxgl::CDX11GraphicsDevice* device = [] {
        platform::gpu::displayControls().noPacing = true;
        vxgl::CDX11GraphicsDevice* made = vxgl::createGraphicsDevice(nullptr, heap);
        if (made == nullptr || !made->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)))
            std::abort();
        return made;
    }();
    const size_t before = heap->live();
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, size);
    vxgl::CStarField* stars = vxgl::CStarField::create(&stream, nullptr, device, heap);
    if (stars != nullptr) {
        const uint64_t bytes = uint64_t(stars->getStarCount()) * vxgl::CStarField::kVertexBytes;
        if (size < sizeof(vxgl::S_STAR_FILE_HEADER) || bytes > size - sizeof(vxgl::S_STAR_FILE_HEADER) ||
            stars->getVertexStream() == nullptr || stars->getVertexStream()->getSize() != bytes)
            std::abort();
        stars->animate(0.75f);
        stars->animate(0.75f);
        if (!(stars->getPhase() >= 0.0f && stars->getPhase() < 1.0f))
            std::abort();
        stars->release();
    }
    device->processReleaseQueue();
    if (heap->live() != before)
        std::abort();
    return 0;
}
