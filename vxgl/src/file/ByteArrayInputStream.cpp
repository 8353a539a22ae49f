// The byte-array input stream; every move is bounded by the bytes left after the cursor.
#include "vxgl/file/ByteArrayInputStream.h"

#include <algorithm>
#include <cstring>

namespace vxgl {

// Reads from memory the caller owns, through a cursor that stays within the set length. The bytes
// are not copied, so they must outlive the reads. Requests beyond the end are shortened, and after
// reset every read or move yields 0.
bool CByteArrayInputStream::setBuffer(const void* base, uint64_t offset, uint64_t length) {
    if (base == nullptr)
        return false;
    m_data = static_cast<const uint8_t*>(base) + offset;
    m_length = length;
    m_position = 0;
    return true;
}

void CByteArrayInputStream::reset() {
    m_data = nullptr;
    m_length = 0;
    m_position = 0;
}

uint64_t CByteArrayInputStream::skip(uint64_t count) {
    const uint64_t moved = std::min(count, left());
    m_position += moved;
    return moved;
}

int32_t CByteArrayInputStream::readByte(uint8_t* byte) {
    if (byte == nullptr || left() == 0)
        return 0;
    *byte = m_data[m_position++];
    return 1;
}

uint64_t CByteArrayInputStream::read(void* buffer, uint64_t offset, uint64_t count) {
    if (buffer == nullptr)
        return 0;
    // With 10 bytes, the cursor at 8 and a count of 5, two bytes are moved. The offset applies to
    // the destination, not the stream.
    const uint64_t moved = std::min(count, left());
    if (moved != 0)
        std::memcpy(static_cast<uint8_t*>(buffer) + offset, m_data + m_position, moved);
    m_position += moved;
    return moved;
}

uint64_t CByteArrayInputStream::setPosition(uint64_t position) {
    m_position = std::min(position, m_length);
    return m_position;
}

} // namespace vxgl
