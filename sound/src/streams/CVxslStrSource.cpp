// Stream source: reader choice by the stream's first bytes, start positions, and the forwarders
// the streaming voice and the player call.
#include "vxsl/streams/CVxslStrSource.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace platform;

namespace {

constexpr uint32_t kSniffBytes = 256;
// A plain PCM format chunk has 16 bytes of payload, the extensible form 40; sizes outside that
// range are turned down.
constexpr uint32_t kSniffFmtMinBytes = 16;
constexpr uint32_t kSniffFmtMaxBytes = 40;

// Put together byte by byte as little-endian, so the pointer needs no alignment: 10 00 00 00 reads
// as 16.
uint32_t sourceWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t sourceHalf(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// "fmt " must come first among the chunks inside the bytes looked at, and name a format the WAV
// reader plays.
bool sourceWavFormatFirst(const uint8_t* bytes, uint32_t count) {
    // Chunks start after the 12 bytes of RIFF, size and WAVE. The 64-bit sum keeps a huge chunk
    // size from wrapping past the bounds checks.
    for (uint32_t at = 12; uint64_t(at) + 8 <= count;) {
        const uint32_t size = sourceWord(bytes + at + 4);
        // The WAV reader's walk stops at the data, so a format behind it is never seen.
        if (std::memcmp(bytes + at, "data", 4) == 0)
            return false;
        if (std::memcmp(bytes + at, "fmt ", 4) != 0) {
            // Payloads are padded to an even length: a 27-byte chunk at 12 puts the next one at 12
            // + 8 + 27 + 1 = 48. A chunk that reaches beyond the bytes looked at ends the search.
            const uint64_t next = uint64_t(at) + 8 + size + (size & 1u);
            if (next > count)
                return false;
            at = uint32_t(next);
            continue;
        }
        if (size < kSniffFmtMinBytes || size > kSniffFmtMaxBytes || uint64_t(at) + 8 + size > count)
            return false;
        const uint8_t* f = bytes + at + 8;
        const uint16_t tag = sourceHalf(f);
        if (tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT)
            return true;
        // The extensible form counts only with its 22 extra bytes declared; the real format is
        // then the GUID at offset 24 of the payload.
        if (tag != WAVE_FORMAT_EXTENSIBLE || size < 40 || sourceHalf(f + 16) != 22)
            return false;
        GUID sub;
        // Copied out because the chunk may lie at an address not aligned for a GUID.
        std::memcpy(&sub, f + 24, sizeof sub);
        return sub == KSDATAFORMAT_SUBTYPE_PCM || sub == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    }
    return false;
}

} // namespace

CVxslStrSource::CVxslStrSource() { InitializeCriticalSection(&m_lock); }

CVxslStrSource::~CVxslStrSource() {
    // Before the lock is deleted, because detach() still takes it.
    detach();
    DeleteCriticalSection(&m_lock);
}

// Refused while a reader is attached, since that reader was given the old block when it was built.
// Null data clears the block, whatever the size.
HRESULT CVxslStrSource::setWorkMemory(void* data, uint32_t size) {
    EnterCriticalSection(&m_lock);
    HRESULT hr = S_OK;
    if (m_reader != nullptr)
        hr = E_FAIL;
    else if (data != nullptr && size == 0)
        hr = E_INVALIDARG;
    else {
        m_workMemory = data;
        m_workSize = data != nullptr ? size : 0;
    }
    LeaveCriticalSection(&m_lock);
    return hr;
}

// Decides by content alone. Returns none for a closed file, a failed read or bytes no reader
// matches, and build() turns that into null.
CVxslStrSource::ReaderKind CVxslStrSource::chooseReader(CVxslStrFile* file, uint64_t offset) {
    if (file == nullptr || !file->isOpen())
        return ReaderKind::none;
    uint8_t bytes[kSniffBytes] = {};
    uint32_t count = 0;
    if (file->isMemory()) {
        // Only the bytes the block really holds are looked at.
        const uint64_t size = file->getSize();
        const uint8_t* at = file->getPointer(offset);
        if (at == nullptr || offset >= size)
            return ReaderKind::none;
        // A block of 100 bytes looked at from offset 90 gives 10 bytes: enough for the four-byte
        // marks, too few for the RIFF forms, which need 12.
        count = uint32_t(std::min<uint64_t>(size - offset, kSniffBytes));
        std::memcpy(bytes, at, count);
    } else {
        if (file->read(bytes, kSniffBytes, offset) != 0)
            return ReaderKind::none;
        count = kSniffBytes;
    }
    if (count >= 4 && (std::memcmp(bytes, "VOVS", 4) == 0 || std::memcmp(bytes, "OggS", 4) == 0))
        return ReaderKind::vorbis;
    if (count > 11 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "XWMA", 4) == 0)
        return ReaderKind::xwma;
    if (count > 11 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0 &&
        sourceWavFormatFirst(bytes, count))
        return ReaderKind::wav;
    return ReaderKind::none;
}

// The reader is constructed inside m_storage, which holds one at a time, so the previous reader
// must be destroyed before this is called.
CVxslStrReaderBase* CVxslStrSource::build(ReaderKind kind) {
    switch (kind) {
    case ReaderKind::vorbis:
        return new (m_storage) CVxslVorbisStrReader(m_workMemory, m_workSize);
    case ReaderKind::wav:
        return new (m_storage) CVxslWavStrReader(m_workMemory, m_workSize);
    case ReaderKind::xwma:
        return new (m_storage) CVxslWmaStrReader(m_workMemory, m_workSize);
    default:
        return nullptr;
    }
}

// close() runs while the whole object still exists, so the reader thread is joined before any part
// of it goes. The destructor is called by hand, without delete, because the memory belongs to this
// source.
void CVxslStrSource::destroy(CVxslStrReaderBase* reader) {
    if (reader == nullptr)
        return;
    reader->close();
    reader->~CVxslStrReaderBase();
}

// Unhooks the reader under the lock and leaves its destruction to the caller. Other calls see
// either a working reader or none, and they need not wait while its thread is joined.
CVxslStrReaderBase* CVxslStrSource::takeReader() {
    EnterCriticalSection(&m_lock);
    CVxslStrReaderBase* reader = m_reader;
    m_reader = nullptr;
    LeaveCriticalSection(&m_lock);
    return reader;
}

HRESULT CVxslStrSource::attach(CVxslStrFile* file, uint64_t offset) {
    // The old reader goes before anything is checked, as the new one uses the same storage and
    // work memory. A failed attach therefore leaves the source empty.
    destroy(takeReader());
    // A file that is not in memory is read through the ring and so needs work memory; a memory
    // file does not.
    if (file == nullptr || !file->isOpen() || (!file->isMemory() && m_workMemory == nullptr))
        return E_FAIL;
    CVxslStrReaderBase* reader = build(chooseReader(file, offset));
    if (reader == nullptr)
        return E_FAIL;
    const HRESULT hr = reader->open(file, offset);
    if (FAILED(hr)) {
        destroy(reader);
        return hr;
    }
    // Published only after open() succeeded, so the other methods never meet a half-opened reader.
    EnterCriticalSection(&m_lock);
    m_reader = reader;
    LeaveCriticalSection(&m_lock);
    return S_OK;
}

// Turns the start point into a frame number and passes it to the reader. A frame at or beyond the
// end is refused, so an empty stream accepts no start at all.
HRESULT CVxslStrSource::prepare(S_STREAM_START_POINT start) {
    EnterCriticalSection(&m_lock);
    HRESULT hr = S_OK;
    if (m_reader == nullptr) {
        hr = E_FAIL;
    } else {
        const uint32_t total = m_reader->getTotalFrames();
        uint64_t frame = 0;
        switch (start.kind) {
        case 0:
            frame = start.value;
            break;
        case 1:
            // Milliseconds: 1500 at 48000 Hz is frame 72000. The product is 64-bit, as 100000 ms
            // would already exceed 32 bits before the division.
            frame = uint64_t(m_reader->getFormat()->nSamplesPerSec) * start.value / 1000;
            break;
        case 2: {
            float fraction = 0.0f;
            // The value field carries the bits of a float here: 0.25 of 96000 frames is frame
            // 24000.
            std::memcpy(&fraction, &start.value, sizeof fraction);
            const double f = double(total) * double(fraction);
            // A fraction outside [0, 1) or not a number names no frame of the stream.
            frame = f >= 0.0 && f < double(total) ? uint64_t(f) : uint64_t(total);
            break;
        }
        default:
            hr = E_INVALIDARG;
        }
        if (SUCCEEDED(hr) && frame >= total)
            hr = E_INVALIDARG;
        if (SUCCEEDED(hr))
            hr = m_reader->prepare(uint32_t(frame), 0xFFFFFFFFu);
    }
    LeaveCriticalSection(&m_lock);
    return hr;
}

// The lock covers only the fetch of the pointer. Joining the thread can take as long as a running
// read, and wakeReader() and the getters would be held up meanwhile.
HRESULT CVxslStrSource::stopReading() {
    EnterCriticalSection(&m_lock);
    CVxslStrReaderBase* reader = m_reader;
    LeaveCriticalSection(&m_lock);
    if (reader == nullptr)
        return E_FAIL;
    reader->stopReading();
    return S_OK;
}

// Returns 1, not an error, when no reader was attached, so it can be called again at will.
HRESULT CVxslStrSource::detach() {
    CVxslStrReaderBase* reader = takeReader();
    if (reader == nullptr)
        return 1;
    destroy(reader);
    return S_OK;
}

void CVxslStrSource::wakeReader() {
    EnterCriticalSection(&m_lock);
    // Called under the lock: takeReader() needs the same lock, so the reader cannot be destroyed
    // in the middle of the call.
    if (m_reader != nullptr)
        m_reader->wake();
    LeaveCriticalSection(&m_lock);
}

// Each getter made from this asks the reader under the lock and gives the value named none when
// there is no reader.
#define VXSL_SOURCE_FORWARD(type, name, none, call)                                                              \
    type CVxslStrSource::name() {                                                                                \
        EnterCriticalSection(&m_lock);                                                                           \
        const type value = m_reader != nullptr ? m_reader->call() : none;                                        \
        LeaveCriticalSection(&m_lock);                                                                           \
        return value;                                                                                            \
    }

// Without a reader isReadyToPlay() gives true while the rest give zero or false, so waiting for
// readiness does not hang on an empty source.
VXSL_SOURCE_FORWARD(uint32_t, getTotalFrames, 0u, getTotalFrames)
VXSL_SOURCE_FORWARD(uint32_t, getLoopStart, 0u, getLoopStart)
VXSL_SOURCE_FORWARD(uint32_t, getLoopLength, 0u, getLoopLength)
VXSL_SOURCE_FORWARD(bool, isMemorySource, false, isMemorySource)
VXSL_SOURCE_FORWARD(bool, isStandardLayout, false, isStandardLayout)
VXSL_SOURCE_FORWARD(uint32_t, getChannelCount, 0u, getChannelCount)
VXSL_SOURCE_FORWARD(uint32_t, getTrackCount, 0u, getTrackCount)
VXSL_SOURCE_FORWARD(uint32_t, getActualStart, 0u, getActualStart)
VXSL_SOURCE_FORWARD(bool, isReadyToPlay, true, isReadyToPlay)
VXSL_SOURCE_FORWARD(float, getBufferFill, 0.0f, getBufferFill)

#undef VXSL_SOURCE_FORWARD

const WAVEFORMATEX* CVxslStrSource::getFormat() {
    EnterCriticalSection(&m_lock);
    // The lock covers the fetch alone. attach() and detach() destroy the reader, so the pointer
    // should not be kept across them.
    const WAVEFORMATEX* format = m_reader != nullptr ? m_reader->getFormat() : nullptr;
    LeaveCriticalSection(&m_lock);
    return format;
}

bool CVxslStrSource::getInfo(S_STREAM_INFO* info) {
    if (info == nullptr)
        return false;
    *info = S_STREAM_INFO{};
    // The caller's block has been cleared by now, so a source without a reader leaves zeros behind
    // rather than old values.
    EnterCriticalSection(&m_lock);
    const bool ok = m_reader != nullptr && m_reader->getInfo(info);
    LeaveCriticalSection(&m_lock);
    return ok;
}

HRESULT CVxslStrSource::submitNext(CVxslStreamVoiceOutput* voice, uint8_t* destination, uint32_t capacity,
                                   S_STREAM_BUFFER_DESC* desc, int32_t* loopCount) {
    // The reader is only replaced by the control thread while the voice is stopped, so it may be
    // used outside the source lock here.
    EnterCriticalSection(&m_lock);
    CVxslStrReaderBase* reader = m_reader;
    LeaveCriticalSection(&m_lock);
    return reader != nullptr ? reader->submitNext(voice, destination, capacity, desc, loopCount) : E_FAIL;
}

HRESULT CVxslStrSource::submitWhole(CVxslStreamVoiceOutput* voice, S_STREAM_BUFFER_DESC* desc) {
    // Fetched under the lock and used outside it, under the same condition as in submitNext().
    EnterCriticalSection(&m_lock);
    CVxslStrReaderBase* reader = m_reader;
    LeaveCriticalSection(&m_lock);
    return reader != nullptr ? reader->submitWhole(voice, desc) : E_FAIL;
}

// Opens the stream in a temporary source just to read its figures. Gives -5 for bad arguments and
// -4 when no reader matches or opening fails.
int32_t CVxslStrSource::queryStreamInfo(CVxslStrFile* file, uint64_t offset, S_STREAM_INFO* info) {
    if (file == nullptr || !file->isOpen() || info == nullptr)
        return -5;
    *info = S_STREAM_INFO{};
    // Calls build() directly instead of attach(), which would refuse a file that is not in memory
    // because this source has no work memory.
    CVxslStrSource source;
    source.m_reader = source.build(chooseReader(file, offset));
    if (source.m_reader == nullptr)
        return -4;
    if (FAILED(source.m_reader->open(file, offset))) {
        source.detach();
        return -4;
    }
    source.m_reader->getInfo(info);
    source.detach();
    return 0;
}
