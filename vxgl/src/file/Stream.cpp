// Byte-at-a-time defaults of the stream interfaces, for streams that only know single bytes.
#include "vxgl/file/Stream.h"

namespace vxgl {

// Builds block transfers from single-byte calls, stopping at the first byte that readByte or
// writeByte refuses. A result below count therefore means the stream ended or failed early.
uint64_t IInputStream::skip(uint64_t count) {
    uint64_t skipped = 0;
    uint8_t byte = 0;
    while (skipped < count && readByte(&byte) != 0)
        ++skipped;
    return skipped;
}

// Bytes go straight into the caller's buffer from offset on. If readByte refuses the fifth of 10
// bytes, the result is 4.
uint64_t IInputStream::read(void* buffer, uint64_t offset, uint64_t count) {
    if (buffer == nullptr)
        return 0;
    auto* bytes = static_cast<uint8_t*>(buffer) + offset;
    uint64_t stored = 0;
    // The count is tested first, so no extra byte is taken from the stream once the request is
    // met.
    while (stored < count && readByte(&bytes[stored]) != 0)
        ++stored;
    return stored;
}

uint64_t IOutputStream::write(const void* buffer, uint64_t offset, uint64_t count) {
    if (buffer == nullptr)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer) + offset;
    uint64_t written = 0;
    while (written < count && writeByte(bytes[written]) != 0)
        ++written;
    return written;
}

} // namespace vxgl
