// A stream source: the one reader of a stream player, built in place in storage of its own from
// the kind the stream's first bytes name, and the work memory the reader's ring is carved from.
// The source lock guards only the reader pointer; reader calls that block run outside it.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>

#include "platform/threads/Threads.h"
#include "vxsl/streams/CVxslStrReaderBase.h"
#include "vxsl/streams/CVxslVorbisStrReader.h"
#include "vxsl/streams/CVxslWavStrReader.h"
#include "vxsl/streams/CVxslWmaStrReader.h"

// A start position: kind 0 frames, 1 milliseconds, 2 a float fraction of the stream.
struct S_STREAM_START_POINT {
    uint32_t kind = 0;
    uint32_t value = 0;
};

class CVxslStrSource {
public:
    enum class ReaderKind { none, vorbis, xwma, wav };

    CVxslStrSource();
    ~CVxslStrSource();
    CVxslStrSource(const CVxslStrSource&) = delete;
    CVxslStrSource& operator=(const CVxslStrSource&) = delete;

    platform::HRESULT setWorkMemory(void* data, uint32_t size);
    platform::HRESULT attach(CVxslStrFile* file, uint64_t offset);
    platform::HRESULT prepare(S_STREAM_START_POINT start);
    platform::HRESULT stopReading();
    // 0, or 1 when there was no reader.
    platform::HRESULT detach();
    void wakeReader();

    const platform::WAVEFORMATEX* getFormat();
    uint32_t getTotalFrames();
    uint32_t getLoopStart();
    uint32_t getLoopLength();
    bool isMemorySource();
    bool isStandardLayout();
    uint32_t getChannelCount();
    uint32_t getTrackCount();
    uint32_t getActualStart();
    bool isReadyToPlay();
    float getBufferFill();
    bool getInfo(S_STREAM_INFO* info);
    platform::HRESULT submitNext(CVxslStreamVoiceOutput* voice, uint8_t* destination, uint32_t capacity,
                                 S_STREAM_BUFFER_DESC* desc, int32_t* loopCount);
    platform::HRESULT submitWhole(CVxslStreamVoiceOutput* voice, S_STREAM_BUFFER_DESC* desc);

    // The reader kind the first bytes of a stream name (a failed read names none).
    static ReaderKind chooseReader(CVxslStrFile* file, uint64_t offset);
    // A stream's description without playing it: -5 for bad arguments, -4 when no reader takes
    // the stream, 0 on success.
    static int32_t queryStreamInfo(CVxslStrFile* file, uint64_t offset, S_STREAM_INFO* info);

private:
    CVxslStrReaderBase* build(ReaderKind kind);
    CVxslStrReaderBase* takeReader();
    static void destroy(CVxslStrReaderBase* reader);

    platform::CRITICAL_SECTION m_lock;
    void* m_workMemory = nullptr;
    uint32_t m_workSize = 0;
    CVxslStrReaderBase* m_reader = nullptr;
    static constexpr size_t kStorageBytes =
        std::max({sizeof(CVxslVorbisStrReader), sizeof(CVxslWavStrReader), sizeof(CVxslWmaStrReader)});
    alignas(std::max_align_t) unsigned char m_storage[kStorageBytes];
};
