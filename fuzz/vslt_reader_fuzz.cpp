// Fuzzes the sprite-sheet reader over a seam GPU device: the first byte picks the base the sheet
// starts at (its low four bits, as padding before the data) and whether textures are taken by index
// or by name (bit 4); the rest is the sheet. Whatever the tables claim, reads stay inside the data,
// every texture handed out is released, and the reader gives every block back at close.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzTrackingHeap.h"
#include "screenlayout/TextureSources.h"
#include "screenlayout/VSLTFileReader.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"

namespace {

// The device's heap: its dispatcher thread allocates beside the fuzzing thread, so the device
// takes only a heap that says it is thread-safe. The C heap is; the device lives for the whole
// run, so nothing here is tracked.
class DeviceHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void* reallocate(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG&) override {
        return std::realloc(pointer, size);
    }
    void free(void* pointer) override { std::free(pointer); }
    uint64_t getLargestFreeSize() override { return uint64_t(1) << 30; }
    bool isThreadSafe() override { return true; }
};

// One device for the whole run, on a heap of its own.
vxgl::CDX11GraphicsDevice* fuzzDevice() {
    static DeviceHeap heap;
    static vxgl::CDX11GraphicsDevice* device = [] {
        vxgl::CDX11GraphicsDevice* made = vxgl::createGraphicsDevice(nullptr, &heap);
        if (made == nullptr || !made->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)))
            std::abort();
        return made;
    }();
    return device;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint32_t base = data[0] & 0x0F;
    const bool byName = (data[0] & 0x10) != 0;
    std::vector<uint8_t> bytes(base, 0xA5);
    bytes.insert(bytes.end(), data + 1, data + size);
    fuzzsupport::TrackingHeap heap;
    {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        stream.setPosition(base);
        vxgl::scl::CVSLTFileReader<vxgl::CByteArrayInputStream> reader(fuzzDevice(), &heap);
        if (reader.open(&stream, base, nullptr, nullptr, false)) {
            const int32_t count = reader.getTextureCount();
            // Taken in reverse so that blocks are reached by seeking as well as by skipping.
            for (int32_t i = count - 1; i >= 0 && i >= count - 64; --i) {
                const char* name = reader.getTextureName(i);
                vxgl::scl::CTextureObject* texture =
                    byName ? (name != nullptr ? reader.createTexture(name) : nullptr) : reader.createTexture(uint32_t(i));
                if (texture != nullptr)
                    texture->release();
            }
        }
        reader.close();
    }
    if (heap.live() != 0)
        std::abort();
    return 0;
}
