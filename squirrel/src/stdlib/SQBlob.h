// The growable byte buffer behind a script blob: a stream with a read/write position that grows when
// written past its end.
#pragma once

#include "SQStream.h"

#include <cstdint>

namespace sqstd {

class SQBlob final : public SQStream {
public:
    explicit SQBlob(SQInteger size);
    ~SQBlob() override;
    SQBlob(const SQBlob&) = delete;
    SQBlob& operator=(const SQBlob&) = delete;

    SQInteger read(void* buffer, SQInteger size) override;
    SQInteger write(const void* buffer, SQInteger size) override;
    SQInteger flush() override { return 0; }
    SQInteger tell() override { return m_pos; }
    SQInteger len() override { return m_size; }
    SQInteger seek(SQInteger offset, SQInteger origin) override;
    bool isValid() override { return m_buf != nullptr; }
    bool eos() override { return m_pos >= m_size; }

    // New size, zero filled when growing; the position is clamped to it. False when out of memory.
    bool resize(SQInteger size);
    // Swaps the byte order of each whole 16-bit or 32-bit element.
    void swap2();
    void swap4();
    uint8_t* data() { return m_buf; }
    SQInteger size() const { return m_size; }

private:
    bool reserve(SQInteger capacity);

    uint8_t* m_buf = nullptr;
    SQInteger m_size = 0;
    SQInteger m_capacity = 0;
    SQInteger m_pos = 0;
};

// Type tag of the blob class.
extern const char kBlobTypeTag[];

// The blob object of the instance at idx, or null when it is not a blob.
SQBlob* getBlobObject(HSQUIRRELVM v, SQInteger idx);

} // namespace sqstd
