// A thin input stream over one engine file-device handle; every transfer waits for its request.
#pragma once

#include <cstdint>

#include "vxgl/file/Stream.h"

namespace ambrix {

class AXFileInputStream : public vxgl::IInputStream {
public:
    AXFileInputStream() = default;
    ~AXFileInputStream() override;
    // File objects are copied into the open-files table before they are opened; a copy shares
    // nothing but a handle value, and only unopened streams are copied.
    AXFileInputStream(const AXFileInputStream&) = default;
    AXFileInputStream& operator=(const AXFileInputStream&) = default;

    void close() override;
    // Moves by count from the current position; the distance moved, 0 when the seek fails.
    uint64_t skip(uint64_t count) override;
    int32_t readByte(uint8_t* byte) override;
    // One waiting device read; the count read, 0 on failure.
    uint64_t read(void* buffer, uint64_t offset, uint64_t count) override;

    // Opens and waits; true when the device answers success.
    bool open(const char* name, uint32_t flags, int32_t priority, void* user);
    uint64_t getSize();
    // The request state of the handle (1 done); -1 without a handle.
    int32_t getState();
    int32_t wait();
    uint64_t getHandle() const { return m_handle; }

private:
    uint64_t m_handle = 0;
};

} // namespace ambrix
