// An input stream over bytes the caller owns.
#pragma once

#include "vxgl/file/Stream.h"

#include <cstdint>

namespace vxgl {

class CByteArrayInputStream : public IInputStream {
public:
    // False (nothing changes) when base is missing; otherwise reads [base + offset, + length).
    bool setBuffer(const void* base, uint64_t offset, uint64_t length);
    void reset();

    void close() override { reset(); }
    uint64_t skip(uint64_t count) override;
    int32_t readByte(uint8_t* byte) override;
    uint64_t read(void* buffer, uint64_t offset, uint64_t count) override;

    uint64_t getPosition() const { return m_position; }
    uint64_t getLength() const { return m_length; }
    // Moves to position, or to the end when it lies beyond; answers the new position.
    uint64_t setPosition(uint64_t position);

private:
    // Bytes left from the cursor; 0 when the cursor is not inside the data.
    uint64_t left() const { return m_position <= m_length ? m_length - m_position : 0; }

    const uint8_t* m_data = nullptr;
    uint64_t m_length = 0;
    uint64_t m_position = 0;
};

} // namespace vxgl
