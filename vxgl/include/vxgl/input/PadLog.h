// Recording and replaying pad states through streams: each record is a 4-byte pad index and one
// 12-byte pad state, written and read in sequence with no header.
#pragma once

#include "vxgl/file/Stream.h"

#include <cstdint>

namespace vxgl {

class CDX11CriticalSection;

inline constexpr uint64_t kPadLogIndexBytes = 4;
inline constexpr uint64_t kPadLogStateBytes = 12;
inline constexpr uint64_t kPadLogRecordBytes = kPadLogIndexBytes + kPadLogStateBytes;

class CPadLogWriter {
public:
    // Takes a critical section from the engine system; true when one was obtained.
    bool create();
    void release();
    void setStream(IOutputStream* stream);
    bool hasStream();
    // True when the index and the state were written whole.
    bool writeRecord(int32_t padIndex, const uint8_t state[kPadLogStateBytes]);

private:
    CDX11CriticalSection* m_lock = nullptr;
    IOutputStream* m_stream = nullptr;
};

class CPadLogReader {
public:
    bool create();
    void release();
    void setStream(IInputStream* stream);
    bool hasStream();
    // True when a whole record was read; the recorded pad index is skipped.
    bool readRecord(int32_t ignored, uint8_t state[kPadLogStateBytes]);

private:
    CDX11CriticalSection* m_lock = nullptr;
    IInputStream* m_stream = nullptr;
};

} // namespace vxgl
