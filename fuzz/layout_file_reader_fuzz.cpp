// Fuzzes the layout file sequential reader: the first byte picks the section to open and whether
// the stream's length is known; the rest is the file. Whatever the header and section headers
// claim, the reader reads inside the data, and closing it gives every block back.
#include <cstdint>
#include <cstdlib>

#include "FuzzTrackingHeap.h"
#include "screenlayout/LayoutFileReader.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    fuzzsupport::TrackingHeap heap;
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
