// Fuzzes layout files through the whole loader: the first byte picks whether the stream's length is
// known (bit 7), the container mode (bit 0) and the minimum capacities (bits 1 to 3); the rest is the
// file. The reader alone also opens the section that bits 4 to 6 name. Whatever the file claims,
// the reads stay inside the data, the loader answers a layout or null, and once the layout is
// released and the loader reset every block is given back.
#include <cstdint>
#include <cstdlib>

#include "FuzzTrackingHeap.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutFileLoader.h"
#include "screenlayout/LayoutFileReader.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const uint64_t length = (selector & 0x80) != 0 ? uint64_t(size - 1) : UINT64_MAX;
    fuzzsupport::TrackingHeap heap;
    {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(data + 1, 0, size - 1);
        vxgl::scl::CVSCLFileSequentialReader<vxgl::IInputStream> reader(&heap);
        if (reader.open((selector >> 4) & 0x7, &stream, length) && reader.getCurrentSection().size() > 28 &&
            reader.getSectionBuffer() == nullptr)
            std::abort();
        reader.close();
    }
    {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(data + 1, 0, size - 1);
        vxgl::scl::CVSCLFileLoader loader(nullptr, nullptr, &heap, &heap);
        vxgl::scl::CLayout* layout = nullptr;
        const uint32_t minimum = (selector >> 1) & 0x7;
        if (loader.open(&stream, nullptr, length))
            layout = loader.load(minimum, minimum, minimum, minimum, 0, 0, selector & 1);
        loader.reset();
        if (layout != nullptr) {
            layout->applyAnimationsAt(1.0);
            layout->updatePanes(nullptr);
            layout->release();
        }
    }
    if (heap.live() != 0)
        std::abort();
    return 0;
}
