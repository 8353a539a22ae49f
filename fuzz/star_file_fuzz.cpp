// Fuzzes the star file reader: the input is a star file read into a star field on a graphics
// device. An accepted field must hold exactly the count of vertices the input carries after its
// header; it is stepped and released, and the allocator must then get back every block it took.
#include <cstdint>
#include <cstdlib>

#include "vxgl/dx11/GpuBuffers.h"
#include "FuzzDeviceSupport.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/sky/StarField.h"

#include "platform/display/GpuDisplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::LockedTrackingHeap* heap = new fuzzsupport::LockedTrackingHeap;
    static vxgl::CDX11GraphicsDevice* device = fuzzsupport::makeFuzzDevice(heap);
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
