// The pad-log writer and reader, each guarding its stream with an engine critical section.
#include "vxgl/input/PadLog.h"

#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Null when the engine system does not exist, which the create methods below report as false.
CDX11CriticalSection* newLock() {
    CDX11System* system = getSystem();
    return system != nullptr ? createCriticalSection(system) : nullptr;
}

// Enters the section when there is one.
class CPadLogGuard {
public:
    explicit CPadLogGuard(CDX11CriticalSection* section) : m_section(section) {
        if (m_section != nullptr)
            m_section->enter();
    }
    ~CPadLogGuard() {
        if (m_section != nullptr)
            m_section->leave();
    }
    // A copy would leave the same section a second time when it is destroyed.
    CPadLogGuard(const CPadLogGuard&) = delete;
    CPadLogGuard& operator=(const CPadLogGuard&) = delete;

private:
    CDX11CriticalSection* m_section;
};

} // namespace

// When this fails the other methods still work, but without locking, because the guard skips a
// null section.
bool CPadLogWriter::create() {
    m_lock = newLock();
    return m_lock != nullptr;
}

void CPadLogWriter::release() {
    if (m_lock != nullptr)
        m_lock->release();
    m_lock = nullptr;
}

// Only the pointer changes hands under the lock; the stream it replaces is neither flushed nor
// closed here.
void CPadLogWriter::setStream(IOutputStream* stream) {
    CPadLogGuard guard(m_lock);
    m_stream = stream;
}

bool CPadLogWriter::hasStream() {
    CPadLogGuard guard(m_lock);
    return m_stream != nullptr;
}

bool CPadLogWriter::writeRecord(int32_t padIndex, const uint8_t state[kPadLogStateBytes]) {
    CPadLogGuard guard(m_lock);
    if (m_stream == nullptr || state == nullptr)
        return false;
    // Going through unsigned and shifting fixes the byte order as little-endian on any host: pad
    // 258 becomes 2, 1, 0, 0.
    const uint32_t index = uint32_t(padIndex);
    const uint8_t indexBytes[kPadLogIndexBytes] = {uint8_t(index), uint8_t(index >> 8), uint8_t(index >> 16),
                                                   uint8_t(index >> 24)};
    const uint64_t written = m_stream->write(indexBytes, 0, kPadLogIndexBytes) +
                             m_stream->write(state, 0, kPadLogStateBytes);
    // A short write returns false, but the bytes that did go out stay in the stream.
    return written == kPadLogRecordBytes;
}

bool CPadLogReader::create() {
    m_lock = newLock();
    return m_lock != nullptr;
}

void CPadLogReader::release() {
    if (m_lock != nullptr)
        m_lock->release();
    m_lock = nullptr;
}

void CPadLogReader::setStream(IInputStream* stream) {
    CPadLogGuard guard(m_lock);
    m_stream = stream;
}

bool CPadLogReader::hasStream() {
    CPadLogGuard guard(m_lock);
    return m_stream != nullptr;
}

// The pad index is unnamed because it is not compared: the stored index is read to step past it,
// and the record is accepted whichever pad wrote it. After a short read the result is false and
// state may be partly overwritten.
bool CPadLogReader::readRecord(int32_t, uint8_t state[kPadLogStateBytes]) {
    CPadLogGuard guard(m_lock);
    if (m_stream == nullptr || state == nullptr)
        return false;
    uint8_t indexBytes[kPadLogIndexBytes];
    const uint64_t read = m_stream->read(indexBytes, 0, kPadLogIndexBytes) +
                          m_stream->read(state, 0, kPadLogStateBytes);
    return read == kPadLogRecordBytes;
}

} // namespace vxgl
