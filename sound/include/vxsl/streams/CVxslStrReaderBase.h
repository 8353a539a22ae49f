// The stream reader base: turns one sound stream inside a stream file into source buffers. It
// knows the stream's format, length and loop, keeps a ring of not-yet-played data that a reader
// thread of its own fills from the file (a loop is unrolled into the ring), and hands the
// streaming voice one buffer at a time. Memory files have no ring: their buffers are read or
// decoded straight into the voice's buffer. Readers are built in place inside a stream source.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio/AudioEngine.h"
#include "platform/threads/Threads.h"
#include "vxsl/streams/CVxslStrFile.h"
#include "vxsl/device/VxslTypes.h"

class CVxslStreamVoiceOutput;

// The record that accompanies each submitted buffer as its engine buffer context.
struct S_STREAM_BUFFER_DESC {
    uint8_t state = 0;       // 0 free, 1 submitted, 2 playing, 3 finished
    uint8_t flags = 0;       // bit 0 a loop point was passed inside, bit 1 the last buffer
    uint32_t packetFlag = 0; // 1 for a one-packet compressed buffer
    uint32_t packetBytes = 0;
    uint32_t frames = 0;
    uint32_t endPosition = 0; // the stream frame just after this buffer
    uint32_t loopsPassed = 0; // loop points passed inside (more than one for a loop shorter than a buffer)
};

inline constexpr uint8_t VXSL_BUFFER_LOOPED = 0x1;
inline constexpr uint8_t VXSL_BUFFER_LAST = 0x2;

// The answer for a stream whose first bytes name another kind (ERROR_DATATYPE_MISMATCH).
inline constexpr platform::HRESULT VXSL_E_DATATYPE_MISMATCH = platform::HRESULT(0x8007065Eu);
inline constexpr platform::HRESULT VXSL_E_UNEXPECTED = platform::HRESULT(0x8000FFFFu);

class CVxslStrReaderBase {
public:
    // Ring states.
    static constexpr uint32_t kIdle = 0;
    static constexpr uint32_t kStreaming = 1; // the ring is smaller than the rest, or the stream loops
    static constexpr uint32_t kWhole = 2;     // the rest fits the ring and is read once
    static constexpr uint32_t kEnded = 3;     // nothing more will be read
    // Most bytes one fill step reads or decodes.
    static constexpr uint32_t kMaxFillStep = 262144;

    CVxslStrReaderBase(void* workMemory, uint32_t workSize);
    virtual ~CVxslStrReaderBase();
    CVxslStrReaderBase(const CVxslStrReaderBase&) = delete;
    CVxslStrReaderBase& operator=(const CVxslStrReaderBase&) = delete;

    virtual platform::HRESULT open(CVxslStrFile* file, uint64_t offset) = 0;
    virtual void close();
    virtual platform::HRESULT prepare(uint32_t startFrame, uint32_t loopStart) = 0;
    virtual void stopReading();
    virtual platform::HRESULT submitNext(CVxslStreamVoiceOutput* voice, uint8_t* destination, uint32_t capacity,
                                         S_STREAM_BUFFER_DESC* desc, int32_t* loopCount);
    virtual platform::HRESULT submitWhole(CVxslStreamVoiceOutput* voice, S_STREAM_BUFFER_DESC* desc);
    const platform::WAVEFORMATEX* getFormat() const { return &m_format.Format; }
    uint32_t getDataBytes() const { return m_totalFrames * getBlockAlign(); }
    // Non-zero exactly when the stream loops.
    virtual uint32_t getLoopLength() const { return m_loopLength; }
    virtual uint32_t getBlockAlign() const;
    uint32_t getTotalFrames() const { return m_totalFrames; }
    uint32_t getLoopStart() const { return m_loopStart; }
    bool getInfo(S_STREAM_INFO* info) const;
    bool isMemorySource() const { return m_file != nullptr && m_file->isMemory(); }
    virtual bool isStandardLayout() const { return false; }
    uint32_t getChannelCount() const { return m_format.Format.nChannels; }
    virtual uint32_t getTrackCount() const { return 1; }
    float getBufferFill();
    uint32_t getActualStart() const { return m_actualStart; }
    uint32_t getRequestedStart() const { return m_requestedStart; }
    uint32_t getRingSize() const { return m_ringSize; }
    uint32_t getRingAvailable();
    bool isReadyToPlay();
    // One step of the reader thread, with the reader lock held; 1 while room is left to fill.
    int32_t fillStep();

    uint32_t getState() const { return m_state.load(); }
    uint32_t getPosition() const { return m_position; }
    float getDuration() const { return m_duration; }
    void wake();

protected:
    // Reads or decodes up to maxBytes of audio from the current data position: the bytes produced,
    // 0 at the end of the data, negative on an error.
    virtual int64_t produce(uint8_t* destination, uint32_t maxBytes, bool filling) = 0;
    // Moves the data to a frame; *reached is the frame reading really continues at.
    virtual platform::HRESULT seekFrame(uint32_t frame, uint32_t* reached) = 0;

    // Copies stored data bytes from the data position on (streams the engine plays as stored):
    // the bytes read, 0 at the end of the data, -1 on a read error.
    int64_t readRawData(uint8_t* destination, uint32_t maxBytes);
    // Adopts the file (one reference) after letting any earlier one go.
    void adopt(CVxslStrFile* file);
    void releaseFile();
    // Sets up the ring over the work memory for the rest of the data and starts the reader thread.
    platform::HRESULT startRing();
    // Starts the reader thread over a ring already set up (m_ring, m_ringSize, m_ringMode).
    platform::HRESULT startReaderThread();
    // What each fill step's byte count is a multiple of: a frame, or a packet for packet streams.
    virtual uint32_t getRingAlign() const { return getBlockAlign(); }
    // Copies bytes out of the ring (the caller holds the lock and checked they are there).
    uint32_t takeFromRing(uint8_t* destination, uint32_t bytes);
    void resetRing();
    // Submits one buffer to the voice and fills its descriptor; packet streams pass their
    // decoded-size table (a one-packet table marks the descriptor's packet flag).
    platform::HRESULT submitBuffer(CVxslStreamVoiceOutput* voice, const uint8_t* data, uint32_t bytes, bool last,
                                   const platform::XAUDIO2_BUFFER* region, S_STREAM_BUFFER_DESC* desc,
                                   uint8_t flags, uint32_t frames, uint32_t endPosition,
                                   const platform::XAUDIO2_BUFFER_WMA* wma = nullptr, uint32_t packetBytes = 0);

    platform::CRITICAL_SECTION m_lock;
    uint8_t* m_workBuffer;
    uint32_t m_workSize;
    platform::Handle m_thread = nullptr;
    platform::Handle m_wakeEvent = nullptr;
    std::atomic<uint32_t> m_quit{0};
    uint8_t* m_ring = nullptr;
    uint32_t m_ringSize = 0;
    uint32_t m_ringHead = 0;
    std::atomic<uint32_t> m_ringFill{0};
    uint32_t m_ringTake = 0;
    uint32_t m_ringTaken = 0; // bytes taken so far in the read-once mode
    uint32_t m_ringMode = kIdle;
    std::atomic<uint32_t> m_state{kIdle};
    CVxslStrFile* m_file = nullptr;

    uint32_t m_dataPos = 0;
    uint32_t m_dataSize = 0;
    uint64_t m_dataOffset = 0;
    platform::WAVEFORMATEXTENSIBLE m_format{};
    uint32_t m_totalFrames = 0;
    uint32_t m_loopStart = 0;
    uint32_t m_loopLength = 0; // frames; 0: no loop
    float m_duration = 0.0f;
    uint32_t m_position = 0;
    uint32_t m_requestedStart = 0;
    uint32_t m_actualStart = 0;

private:
    bool m_wrappedEmpty = false; // the last fill step wrapped to the loop start
    static uint32_t readerThread(void* argument);
};
