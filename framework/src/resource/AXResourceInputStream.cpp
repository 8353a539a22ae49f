// Bounded view over another input stream.
#include "ambrix/resource/AXResourceInputStream.h"

#include <algorithm>

namespace ambrix {

// Clamps reads and skips on another stream to the bytes left before an end position. setView only
// records numbers and does not seek, so the caller must already have the inner stream standing
// where the view begins.
void AXResourceInputStream::setView(vxgl::IInputStream* inner, uint64_t position, uint64_t end) {
    m_inner = inner;
    m_position = position;
    m_end = end;
}

// Dropping the pointer makes a second close do nothing and later reads and skips return 0.
void AXResourceInputStream::close() {
    if (m_inner != nullptr)
        m_inner->close();
    m_inner = nullptr;
}

uint64_t AXResourceInputStream::skip(uint64_t count) {
    if (m_inner == nullptr)
        return 0;
    // With 10 bytes left, a skip of 64 asks for 10; if the inner stream manages 4, the position
    // moves by 4.
    const uint64_t skipped = m_inner->skip(std::min(count, remaining()));
    m_position += skipped;
    return skipped;
}

int32_t AXResourceInputStream::readByte(uint8_t* byte) {
    if (m_inner == nullptr || remaining() == 0)
        return 0;
    const int32_t got = m_inner->readByte(byte);
    m_position += got != 0 ? 1 : 0;
    return got;
}

uint64_t AXResourceInputStream::read(void* buffer, uint64_t offset, uint64_t count) {
    if (m_inner == nullptr)
        return 0;
    const uint64_t got = m_inner->read(buffer, offset, std::min(count, remaining()));
    m_position += got;
    return got;
}

} // namespace ambrix
