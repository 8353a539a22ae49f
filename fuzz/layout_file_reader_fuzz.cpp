// Fuzzes the layout file sequential reader: the first byte picks the section to open and whether
// the stream's length is known; the rest is the file. Whatever the header and section headers
// claim, the reader reads inside the data, and closing it gives every block back.
#include <cstdint>
#include <cstdlib>
#include <map>

#include "screenlayout/LayoutFileReader.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace {

class LayoutReaderFuzzHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        // A claimed section of a stream of unknown length can ask for more than any file holds:
        // such a request fails, as an exhausted heap's would.
        if (size > (uint64_t(1) << 26))
            return nullptr;
        void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
        if (block != nullptr)
            m_live[block] = size;
        return block;
    }
    void* reallocate(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        void* grown = allocate(size, tag);
        if (grown != nullptr && pointer != nullptr) {
            const auto old = m_live.find(pointer);
            if (old == m_live.end())
                std::abort();
            __builtin_memcpy(grown, pointer, old->second < size ? old->second : size);
            free(pointer);
        }
        return grown;
    }
    void free(void* pointer) override {
        if (pointer == nullptr)
            return;
        if (m_live.erase(pointer) == 0)
            std::abort();
        std::free(pointer);
    }
    uint64_t getLargestFreeSize() override { return uint64_t(1) << 30; }
    size_t live() const { return m_live.size(); }

private:
    std::map<void*, uint64_t> m_live; // block -> its size
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    LayoutReaderFuzzHeap heap;
    {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(data + 1, 0, size - 1);
        vxgl::scl::CVSCLFileSequentialReader<vxgl::IInputStream> reader(&heap);
        const uint64_t length = (selector & 0x80) != 0 ? uint64_t(size - 1) : UINT64_MAX;
        if (reader.open(selector & 0x7F, &stream, length) && reader.getCurrentSection().size() > 28 &&
            reader.getSectionBuffer() == nullptr)
            std::abort();
        reader.close();
    }
    if (heap.live() != 0)
        std::abort();
    return 0;
}
