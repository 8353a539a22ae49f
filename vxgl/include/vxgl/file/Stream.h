// The byte-stream interfaces every reader and writer of the engine is written against. Results
// are counts: 0 or a short count means the end of the data or a failure, never an error code.
#pragma once

#include <cstdint>

namespace vxgl {

class IInputStream {
public:
    virtual ~IInputStream() = default;
    virtual void close() {}
    // Skips up to count bytes; answers how many were really skipped.
    virtual uint64_t skip(uint64_t count);
    // Non-zero when a byte was read into *byte.
    virtual int32_t readByte(uint8_t* byte) = 0;
    // Reads up to count bytes into buffer + offset; answers how many were stored.
    virtual uint64_t read(void* buffer, uint64_t offset, uint64_t count);
};

class IOutputStream {
public:
    virtual ~IOutputStream() = default;
    virtual void close() {}
    // Non-zero when the byte was written.
    virtual int32_t writeByte(uint8_t byte) = 0;
    // Writes count bytes from buffer + offset; answers how many were written.
    virtual uint64_t write(const void* buffer, uint64_t offset, uint64_t count);
};

} // namespace vxgl
