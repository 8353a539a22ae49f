// The two file routines the XML documents, the flat data files and the script VM's hooks share:
// reading a file whole into a heap block, and writing a file through the engine file device with
// every transfer checked. Reading is the one place that decides where file data comes from.
#pragma once

#include <cstdint>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace ambrix::fileaccess {

// Reads the file at a device path (from the first pack archive holding it, else the disk) whole
// into a block of its size plus spare bytes from heap (the spare bytes are zeroed). An empty
// file gives a block of spare bytes (at least one) and size 0.
// False when the file cannot be opened or read whole or the heap has no room; *data is then null.
// A file larger than maxSize is refused before anything is allocated for it (one line names it),
// and *refusedSize, when given, gets its size (0 for every other answer).
bool readWholeFile(const char* path, vxgl::IMemoryAllocator* heap, const vxgl::S_ALLOC_TAG& tag,
                   uint64_t spare, uint8_t** data, uint64_t* size,
                   uint64_t maxSize = AXBufferedFileInputStreamMemory::kDefaultMaxFileBytes,
                   uint64_t* refusedSize = nullptr);

// A file opened for writing on the engine file device (write, create, truncate), each write waiting
// for completion. A write that moves fewer bytes than asked marks the writer failed.
class DeviceFileWriter final : public vxgl::IOutputStream {
public:
    static constexpr uint32_t kOpenFlags = 6;
    static constexpr int32_t kPriority = 2;

    DeviceFileWriter() = default;
    ~DeviceFileWriter() override;
    DeviceFileWriter(const DeviceFileWriter&) = delete;
    DeviceFileWriter& operator=(const DeviceFileWriter&) = delete;

    // Closes first; answers the device's result (0 success).
    int32_t open(const char* path);
    // Closes the handle; false when the close failed or any write before it did.
    bool closeChecked();
    void close() override { closeChecked(); }
    int32_t writeByte(uint8_t byte) override;
    uint64_t write(const void* buffer, uint64_t offset, uint64_t count) override;

    bool isOpen() const { return m_handle != 0; }
    bool failed() const { return m_failed; }

private:
    uint64_t m_handle = 0;
    bool m_failed = false;
};

} // namespace ambrix::fileaccess
