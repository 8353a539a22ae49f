// What the loader thread and the container file code share: the request record and the opening
// of a requested file.
#pragma once

#include <cstdint>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/AXResourceInputStream.h"
#include "ambrix/resource/ResourceLoader.h"
#include "ambrix/file/ZlibDecompressInputStream.h"

namespace ambrix {

struct S_IO_RSC_LOAD_REQUEST {
    AXBufferedFileInputStreamMemory fileStream;
    vxgl::CZlibDecompressInputStream zlibStream;
    char path[kRequestPathCapacity] = {};
    ResourceCreateFunc createFunc = nullptr;
    AXResourceHandle* entry = nullptr;
    void* params = nullptr;
    uint32_t paramsLength = 0;
};

// zlib block stream set-up of a compressed request.
inline constexpr uint32_t kRequestZlibMaxBlockSize = 0x8000;
inline constexpr uint32_t kRequestZlibBlockSize = 0x5000;
inline constexpr uint32_t kRequestZlibWorkers = 1;

// Opens path whole through fileStream; when the entry is compressed attaches zlibStream to it;
// when it is a container reads the header and the section table into the entry. The channel
// stream gets the stream the creation function reads as its inner stream. False when a
// compressed file cannot be attached or a container's table is cut short.
bool openResourceFile(AXResourceInputStream& channelStream, const char* path, AXResourceHandle* entry,
                      AXBufferedFileInputStreamMemory& fileStream, vxgl::CZlibDecompressInputStream& zlibStream,
                      vxgl::IMemoryAllocator* allocator);

} // namespace ambrix
