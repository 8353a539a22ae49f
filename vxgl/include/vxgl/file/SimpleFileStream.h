// Input and output streams over one file of the engine file device, each transfer waiting for
// its request. Owners close them; the destructors do not.
#pragma once

#include "vxgl/file/Stream.h"

#include <cstdint>

namespace vxgl {

class CSimpleFileInputStream : public IInputStream {
public:
    // Closes first, then opens for reading (flags | read) and waits; true on success.
    bool open(const char* path, uint32_t flags, int32_t priority, uint32_t word);
    bool openSubRange(uint64_t source, uint64_t offset, uint64_t length, uint32_t flags, int32_t priority);

    void close() override;
    uint64_t skip(uint64_t count) override;
    int32_t readByte(uint8_t* byte) override;
    uint64_t read(void* buffer, uint64_t offset, uint64_t count) override;

    uint64_t getPosition();
    uint64_t getSize();
    // Seeks from the start (clamped); answers the distance moved, or position when already there.
    uint64_t seekTo(uint64_t position);
    uint64_t getHandle() const { return m_handle; }

private:
    uint64_t m_handle = 0;
};

class CSimpleFileOutputStream : public IOutputStream {
public:
    // Closes first, then opens for writing with create (flags | 6: an existing file is emptied
    // unless keep is given) and waits; true on success.
    bool open(const char* path, uint32_t flags, int32_t priority, uint32_t word);

    void close() override;
    int32_t writeByte(uint8_t byte) override;
    uint64_t write(const void* buffer, uint64_t offset, uint64_t count) override;
    uint64_t getHandle() const { return m_handle; }

private:
    uint64_t m_handle = 0;
};

} // namespace vxgl
