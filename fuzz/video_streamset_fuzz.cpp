// Fuzzes the video stream-set reader: the bytes are read once as a set holding its data and once
// as a set naming a file; head size, total size and entry count come from the bytes. Every table
// entry is read back; every block must come back.
#include <cstdint>
#include <cstdlib>

#include "FuzzTrackingHeap.h"
#include "vxgl/dx11/VideoStreamset.h"
#include "vxgl/file/ByteArrayInputStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::TrackingHeap heap;
    {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(data, 0, size);
        if (vxgl::CVideoStreamset* set = vxgl::readVideoStreamset(&stream, &heap)) {
            // Every entry and the last data byte are read, so a table or data past the block shows.
            volatile uint64_t sink = 0;
            for (uint32_t i = 0; i < set->getCount(); ++i)
                sink = sink + uint64_t(set->getEntry(i));
            if (set->getDataSize() != 0)
                sink = sink + set->getData()[set->getDataSize() - 1];
            set->release();
        }
        stream.setBuffer(data, 0, size);
        if (vxgl::CVideoStreamset* set = vxgl::createVideoStreamsetForFile(&stream, "Movie/opening.wmv", &heap)) {
            if (set->getFileName() == nullptr)
                std::abort();
            set->release();
        }
    }
    if (heap.live() != 0)
        std::abort();
    return 0;
}
