// Fuzzes the TGA reader: the first byte picks the output format and how many bytes of padding each
// destination row gets; the rest is the file. Whatever the header, colour map and run-length packets
// claim, decoding writes only inside the destination, and every block goes back to the heap.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzTrackingHeap.h"
#include "screenlayout/TgaReader.h"
#include "vxgl/file/ByteArrayInputStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    fuzzsupport::TrackingHeap heap;
    {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(data + 1, 0, size - 1);
        vxgl::scl::prvt::CTgaReader reader;
        if (reader.open(&stream, false, &heap)) {
            const uint64_t pixels = uint64_t(reader.getWidth()) * reader.getHeight();
            if (pixels <= (uint64_t(1) << 20)) {
                const int32_t padding = (selector >> 2) & 0x1F;
                const int32_t pitch = reader.getWidth() * 4 + padding;
                // The destination is exactly as long as the rows need; ASan catches a write past it.
                std::vector<uint8_t> texels(uint64_t(reader.getHeight() - 1) * uint64_t(pitch) +
                                            uint64_t(reader.getWidth()) * 4);
                reader.decodeOnce(texels.data(), texels.size(), pitch, selector & 3);
            }
        }
        reader.close();
    }
    if (heap.live() != 0)
        std::abort();
    return 0;
}
