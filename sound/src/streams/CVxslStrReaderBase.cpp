// Stream reader base: the ring of not-yet-played data, its reader thread and the buffer hand-out
// shared by the WAV and Vorbis readers.
#include "vxsl/streams/CVxslStrReaderBase.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/Com.h"
#include "vxsl/voices/CVxslStreamVoiceOutput.h"

using namespace platform;

namespace {

// produce() runs on this stack, so whatever decoding a reader does has to fit in it.
constexpr uint32_t kReaderStackBytes = 64 * 1024;
// A buffer shorter than this many seconds is refused: the voice would starve between wake-ups.
constexpr double kMinBufferSeconds = 0.01;
// The ring counts as ready to play when this full, or when it holds this many seconds.
constexpr uint32_t kRingReadyPercent = 90;
// Measured through nAvgBytesPerSec: 16-bit stereo at 48 kHz is 192000 bytes a second, so 960000
// bytes are enough however large the ring is.
constexpr uint32_t kRingReadySeconds = 5;

} // namespace

// Without a buffer the size is forced to 0, whatever was passed, and startRing() then refuses to
// run.
CVxslStrReaderBase::CVxslStrReaderBase(void* workMemory, uint32_t workSize)
    : m_workBuffer(static_cast<uint8_t*>(workMemory)), m_workSize(workMemory != nullptr ? workSize : 0) {
    InitializeCriticalSection(&m_lock);
}

CVxslStrReaderBase::~CVxslStrReaderBase() {
    // Derived readers close in their own destructors; this only catches what is left.
    stopReading();
    releaseFile();
    DeleteCriticalSection(&m_lock);
}

void CVxslStrReaderBase::adopt(CVxslStrFile* file) {
    releaseFile();
    m_file = file;
    m_file->addRef();
}

// The member is cleared before the release, so a second call does nothing; close() and the
// destructor may both come through here.
void CVxslStrReaderBase::releaseFile() {
    if (m_file != nullptr) {
        CVxslStrFile* file = m_file;
        m_file = nullptr;
        file->release();
    }
}

// The thread goes first: fillStep() writes into the ring with the lock released, so ring and file
// may only be dropped once the thread has ended.
void CVxslStrReaderBase::close() {
    stopReading();
    m_ring = nullptr;
    m_ringSize = 0;
    resetRing();
    releaseFile();
    m_duration = 0.0f;
}

// Joins the reader thread. Must not be called with m_lock held: the thread needs that lock to
// finish its step, and the wait here has no timeout.
void CVxslStrReaderBase::stopReading() {
    if (m_thread != nullptr) {
        // Quit is set before the event. The other way round the thread could wake, still read 0
        // and go back to an endless wait.
        m_quit.store(1);
        SetEvent(m_wakeEvent);
        WaitForSingleObject(m_thread, kInfinite);
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    if (m_wakeEvent != nullptr) {
        CloseHandle(m_wakeEvent);
        m_wakeEvent = nullptr;
    }
    m_state.store(kIdle);
}

// Computed from sample size and channels: 16 bits times 2 channels over 8 gives 4 bytes a frame.
// An empty format gives 0, which startRing() and submitNext() refuse.
uint32_t CVxslStrReaderBase::getBlockAlign() const {
    return uint32_t(m_format.Format.wBitsPerSample) * m_format.Format.nChannels / 8;
}

bool CVxslStrReaderBase::getInfo(S_STREAM_INFO* info) const {
    if (info == nullptr || m_file == nullptr)
        return false;
    info->zero = 0;
    info->channels = uint8_t(m_format.Format.nChannels);
    info->marker = 255;
    info->sampleRate = m_format.Format.nSamplesPerSec;
    info->totalFrames = m_totalFrames;
    info->loopStartFrame = m_loopStart;
    info->lastFrame = m_totalFrames - 1;
    return true;
}

float CVxslStrReaderBase::getBufferFill() {
    if (m_file == nullptr)
        return 0.0f;
    // An ended stream counts as full, since no more data will be loaded. In kWhole the fill never
    // shrinks, so the result there is the share loaded, not the share left to play.
    const uint32_t state = m_state.load();
    if (isMemorySource() || state == kEnded)
        return 1.0f;
    if ((state == kStreaming || state == kWhole) && m_ringSize != 0)
        return float(m_ringFill.load()) / float(m_ringSize);
    return 0.0f;
}

// Bytes the voice can still take. In kWhole the fill keeps counting what was loaded, so the part
// handed out is subtracted: 40000 loaded and 16000 taken leave 24000.
uint32_t CVxslStrReaderBase::getRingAvailable() {
    if (m_ringMode == kStreaming)
        return m_ringFill.load();
    if (m_ringMode == kWhole)
        return m_ringFill.load() - m_ringTaken;
    return 0;
}

// Answers true whenever there is nothing to wait for: no file, a memory source, or a reader that
// is idle or has ended.
bool CVxslStrReaderBase::isReadyToPlay() {
    if (m_file == nullptr || isMemorySource())
        return true;
    const uint32_t state = m_state.load();
    if (state != kStreaming && state != kWhole)
        return true;
    // 64 bits because the fill is multiplied by 100, which would overflow 32 bits from about 43
    // MB.
    const uint64_t fill = m_ringFill.load();
    if (fill * 100 >= uint64_t(m_ringSize) * kRingReadyPercent)
        return true;
    const uint32_t perSecond = m_format.Format.nAvgBytesPerSec;
    return perSecond != 0 && fill >= uint64_t(perSecond) * kRingReadySeconds;
}

void CVxslStrReaderBase::wake() {
    if (m_wakeEvent != nullptr && m_state.load() != kEnded)
        SetEvent(m_wakeEvent);
}

// Needs the reader thread to be stopped: the fields are reset one by one without the lock.
void CVxslStrReaderBase::resetRing() {
    m_ringHead = 0;
    m_ringFill.store(0);
    m_ringTake = 0;
    m_ringTaken = 0;
    m_ringMode = kIdle;
}

HRESULT CVxslStrReaderBase::startRing() {
    const uint32_t align = getBlockAlign();
    if (m_workBuffer == nullptr || m_workSize == 0 || align == 0)
        return E_FAIL;
    resetRing();
    m_ring = m_workBuffer;
    // Cut to whole frames so that a frame never straddles the wrap: 65538 bytes at 4 bytes a frame
    // become 65536.
    m_ringSize = m_workSize / align * align;
    if (m_ringSize == 0)
        return E_FAIL;
    // The min() keeps a start beyond the end from wrapping round; it leaves 0 bytes. A loop forces
    // streaming even if all the data would fit, because the loop is unrolled into the ring.
    const uint64_t remaining = uint64_t(m_totalFrames - std::min(m_actualStart, m_totalFrames)) * align;
    if (m_loopLength != 0 || m_ringSize < remaining) {
        m_ringMode = kStreaming;
    } else {
        m_ringSize = uint32_t(remaining);
        m_ringMode = kWhole;
    }
    return startReaderThread();
}

HRESULT CVxslStrReaderBase::startReaderThread() {
    m_quit.store(0);
    m_wakeEvent = CreateEvent(false, true);
    // Stored before the thread exists. Afterwards it could overwrite a kEnded the thread had
    // already set.
    m_state.store(m_ringMode);
    m_thread = m_wakeEvent != nullptr ? BeginThreadEx(kReaderStackBytes, &readerThread, this, false, nullptr)
                                      : nullptr;
    if (m_thread == nullptr) {
        if (m_wakeEvent != nullptr)
            CloseHandle(m_wakeEvent);
        m_wakeEvent = nullptr;
        m_state.store(kIdle);
        return E_FAIL;
    }
    SetThreadPriority(m_thread, kThreadPriorityNormal);
    return S_OK;
}

// One fillStep() per wake-up. A step that returns 1 has more to do, so the thread signals its own
// event instead of looping; quit is thus looked at between steps.
uint32_t CVxslStrReaderBase::readerThread(void* argument) {
    auto* self = static_cast<CVxslStrReaderBase*>(argument);
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    while (self->m_quit.load() == 0) {
        const uint32_t waited = WaitForSingleObject(self->m_wakeEvent, kInfinite);
        EnterCriticalSection(&self->m_lock);
        if (self->m_quit.load() == 0 && waited == kWaitObject0 && self->fillStep() == 1 &&
            self->m_state.load() != kEnded)
            SetEvent(self->m_wakeEvent);
        LeaveCriticalSection(&self->m_lock);
    }
    if (com)
        CoUninitialize();
    return 0;
}

// Called with m_lock held and returns with it held, but gives it up around produce(). Returns 1
// when another step should follow at once, 0 to sleep until wake().
int32_t CVxslStrReaderBase::fillStep() {
    if (m_ring == nullptr || m_ringSize == 0)
        return 0;
    const uint32_t fill = m_ringFill.load();
    if (fill >= m_ringSize)
        return 0;
    // This point stays valid while the lock is released: takeFromRing() moves the head forward by
    // as much as it lowers the fill, so their sum modulo the ring size does not change.
    const uint32_t write = (m_ringHead + fill) % m_ringSize;
    // One step stops at the physical end of the ring. With size 100, head 70 and fill 10, writing
    // starts at 80 and only 20 of the 90 free bytes are used; the next step starts at 0.
    uint32_t room = std::min(m_ringSize - fill, m_ringSize - write);
    room = std::min(room, kMaxFillStep);
    // Rounded down to the reader's own unit; the max() keeps an alignment of 0 from dividing by
    // zero.
    room -= room % std::max(getRingAlign(), 1u);
    if (room == 0)
        return 0;
    // Reading and decoding run without the lock so the voice can take buffers meanwhile.
    LeaveCriticalSection(&m_lock);
    const int64_t produced = produce(m_ring + write, room, true);
    EnterCriticalSection(&m_lock);
    if (produced <= 0) {
        // A loop is unrolled into the ring: the data continue from the loop start. A loop start
        // that at once gives nothing again is damaged data, and ends the stream.
        if (produced == 0 && m_loopLength != 0 && m_state.load() == kStreaming && !m_wrappedEmpty) {
            uint32_t reached = 0;
            if (SUCCEEDED(seekFrame(m_loopStart, &reached))) {
                m_wrappedEmpty = true;
                return 1;
            }
        }
        // Reached on a read or decoding error, at the end of unlooped data, and when the seek back
        // fails. What is already in the ring can still be taken, since m_ringMode is left alone.
        m_state.store(kEnded);
        return 0;
    }
    m_wrappedEmpty = false;
    if (m_state.load() == kEnded)
        return 0;
    // Added rather than stored, because the voice may have lowered the fill while produce() ran.
    const uint32_t now = m_ringFill.fetch_add(uint32_t(produced)) + uint32_t(produced);
    if (now < m_ringSize)
        return 1;
    // A kWhole ring was sized to the remaining data, so full means that everything is loaded.
    if (m_state.load() == kWhole)
        m_state.store(kEnded);
    return 0;
}

// Needs m_lock and no more bytes than getRingAvailable() reported. The copy may wrap: size 100,
// take point 80 and 50 bytes copy 20 from the end, then 30 from the start, and leave the take
// point at 30.
uint32_t CVxslStrReaderBase::takeFromRing(uint8_t* destination, uint32_t bytes) {
    const uint32_t first = std::min(bytes, m_ringSize - m_ringTake);
    std::memcpy(destination, m_ring + m_ringTake, first);
    if (first < bytes)
        std::memcpy(destination + first, m_ring, bytes - first);
    m_ringTake = (m_ringTake + bytes) % m_ringSize;
    // Only streaming gives the space back to the thread. In kWhole the head stays at 0 and the
    // data stay in place.
    if (m_ringMode == kStreaming) {
        m_ringHead = m_ringTake;
        m_ringFill.fetch_sub(bytes);
    } else {
        m_ringTaken += bytes;
    }
    return bytes;
}

// Builds one buffer in destination, from the ring if there is one, otherwise by decoding on the
// calling thread. Returns 1 when there is nothing to hand out now, so SUCCEEDED alone does not
// mean that a buffer was queued.
HRESULT CVxslStrReaderBase::submitNext(CVxslStreamVoiceOutput* voice, uint8_t* destination, uint32_t capacity,
                                       S_STREAM_BUFFER_DESC* desc, int32_t* loopCount) {
    if (destination == nullptr || desc == nullptr)
        return E_INVALIDARG;
    const uint32_t align = getBlockAlign();
    const uint32_t rate = m_format.Format.nSamplesPerSec;
    if (m_file == nullptr || align == 0 || rate == 0)
        return E_FAIL;
    const uint32_t capacityFrames = capacity / align;
    // At 48000 Hz the least accepted capacity is 480 frames.
    if (double(capacityFrames) / double(rate) < kMinBufferSeconds)
        return E_FAIL;
    int32_t loops = loopCount != nullptr ? *loopCount : 0;
    const bool looping = m_loopLength != 0;
    const uint32_t loopEnd = m_loopStart + m_loopLength;
    uint32_t frames = 0;
    uint32_t newPosition = m_position;
    uint8_t flags = 0;
    uint32_t passes = 0;

    if (m_ring != nullptr) {
        EnterCriticalSection(&m_lock);
        frames = std::min(capacityFrames, getRingAvailable() / align);
        newPosition = m_position + frames;
        // The ring holds the loop unrolled, so one buffer may pass the loop end (more than once
        // for a loop shorter than a buffer).
        while (frames != 0 && looping && newPosition >= loopEnd && loops != 0) {
            // With a loop from 1000 to 1500, position 1400 and 1200 frames, the position runs
            // 2600, 2100, 1600, 1100 and three passes are counted. A count of -1 is never lowered,
            // so it loops without end.
            flags |= VXSL_BUFFER_LOOPED;
            ++passes;
            if (loops != -1)
                --loops;
            newPosition -= m_loopLength;
        }
        if (frames != 0 && newPosition >= m_totalFrames) {
            // Frames beyond the end are cut off, so the last buffer may be shorter than what the
            // ring offered.
            frames -= newPosition - m_totalFrames;
            newPosition = m_totalFrames;
            flags |= VXSL_BUFFER_LAST;
        }
        if (frames != 0)
            takeFromRing(destination, frames * align);
        // Refilling starts below half, not after every buffer, which spares the thread wake-ups
        // for small gaps.
        const bool low = m_ringFill.load() < m_ringSize / 2;
        const bool dataEnded = m_state.load() == kEnded;
        LeaveCriticalSection(&m_lock);
        // A file that ends before its header said it would leaves nothing more to wait for.
        if (frames == 0)
            return dataEnded && m_position < m_totalFrames ? E_FAIL : 1;
        if (low)
            wake();
    } else {
        if (m_position >= m_totalFrames)
            return 1;
        frames = capacityFrames;
        if (looping && m_position + frames >= loopEnd && loops != 0) {
            // Without a ring the buffer is cut at the loop end and the decoder sent back
            // afterwards, so one buffer holds at most one pass. Position 1400 with loop end 1500
            // gives 100 frames.
            frames = loopEnd - m_position;
            newPosition = m_loopStart;
            flags |= VXSL_BUFFER_LOOPED;
            passes = 1;
            if (loops != -1)
                --loops;
        } else {
            newPosition = m_position + frames;
            if (newPosition >= m_totalFrames) {
                frames = m_totalFrames - m_position;
                newPosition = m_totalFrames;
                flags |= VXSL_BUFFER_LAST;
            }
        }
        const uint32_t bytes = frames * align;
        uint32_t got = 0;
        while (got < bytes) {
            // A decoder that delivers nothing before the buffer is complete has damaged data.
            const int64_t n = produce(destination + got, bytes - got, false);
            if (n <= 0)
                return E_FAIL;
            got += uint32_t(n);
        }
        if ((flags & VXSL_BUFFER_LOOPED) != 0) {
            uint32_t reached = 0;
            const HRESULT sought = seekFrame(m_loopStart, &reached);
            if (FAILED(sought))
                return sought;
        }
    }
    // Count and position are written only after data and seek have succeeded; the failure returns
    // above leave both as they were.
    if (loopCount != nullptr)
        *loopCount = loops;
    m_position = newPosition;
    desc->loopsPassed = passes;
    return submitBuffer(voice, destination, frames * align, (flags & VXSL_BUFFER_LAST) != 0, nullptr, desc, flags,
                        frames, newPosition);
}

// The base submits nothing and leaves the descriptor untouched. The 1 passes SUCCEEDED, so it has
// to be told apart from S_OK.
HRESULT CVxslStrReaderBase::submitWhole(CVxslStreamVoiceOutput*, S_STREAM_BUFFER_DESC*) { return 1; }

// Returns the bytes read, 0 at the end of the data and -1 on a read error. The position advances
// only after a good read. With 100 bytes left, a request for 4096 gives 100.
int64_t CVxslStrReaderBase::readRawData(uint8_t* destination, uint32_t maxBytes) {
    if (m_file == nullptr || m_dataPos >= m_dataSize)
        return 0;
    const uint32_t bytes = std::min(maxBytes, m_dataSize - m_dataPos);
    if (m_file->read(destination, bytes, m_dataOffset + m_dataPos) != 0)
        return -1;
    m_dataPos += bytes;
    return bytes;
}

HRESULT CVxslStrReaderBase::submitBuffer(CVxslStreamVoiceOutput* voice, const uint8_t* data, uint32_t bytes,
                                         bool last, const XAUDIO2_BUFFER* region, S_STREAM_BUFFER_DESC* desc,
                                         uint8_t flags, uint32_t frames, uint32_t endPosition,
                                         const XAUDIO2_BUFFER_WMA* wma, uint32_t packetBytes) {
    // A region supplies the play and loop fields; flags, size, data and context are overwritten
    // below in either case.
    XAUDIO2_BUFFER buffer{};
    if (region != nullptr)
        buffer = *region;
    buffer.Flags = last ? XAUDIO2_END_OF_STREAM : 0;
    buffer.AudioBytes = bytes;
    buffer.pAudioData = data;
    // XAudio2 hands the context back in its callbacks and does not copy the samples, so descriptor
    // and data must stay in place until the buffer has been played.
    buffer.pContext = desc;
    desc->flags = flags;
    desc->packetFlag = wma != nullptr && wma->PacketCount == 1 ? 1 : 0;
    desc->packetBytes = packetBytes;
    desc->frames = frames;
    desc->endPosition = endPosition;
    if (voice == nullptr || voice->voice() == nullptr) {
        desc->state = 0;
        return 1;
    }
    // Set before the call, because XAudio2 can run callbacks for this buffer on its own thread
    // before SubmitSourceBuffer returns. A refusal takes it back.
    desc->state = 1;
    const HRESULT hr = voice->voice()->SubmitSourceBuffer(&buffer, wma);
    if (FAILED(hr))
        desc->state = 0;
    return hr;
}
