// The Vorbis stream reader: Ogg Vorbis decoded through libvorbisfile into 16-bit PCM, either as
// a bare Ogg stream (a "LOOP=" comment gives the loop start) or behind a VOVS header (data size,
// loop, speaker layout, tracks; the first 256 bytes of its Ogg data masked).
#pragma once

#include <vorbis/vorbisfile.h>

#include <memory>

#include "vxsl/streams/CVxslStrReaderBase.h"

class CVxslVorbisStrReader final : public CVxslStrReaderBase {
public:
    // A disk file is read ahead in windows of this many bytes: the decoder asks for a few
    // kilobytes at a time, and each ask would otherwise be a read of the disk of its own.
    static constexpr uint32_t kReadAheadBytes = 64 * 1024;

    CVxslVorbisStrReader(void* workMemory, uint32_t workSize);
    ~CVxslVorbisStrReader() override { close(); }

    platform::HRESULT open(CVxslStrFile* file, uint64_t offset) override;
    void close() override;
    platform::HRESULT prepare(uint32_t startFrame, uint32_t loopStart) override;
    // Compressed data cannot be queued whole.
    platform::HRESULT submitWhole(CVxslStreamVoiceOutput*, S_STREAM_BUFFER_DESC*) override { return 1; }
    uint32_t getLoopLength() const override;
    uint32_t getBlockAlign() const override { return uint32_t(m_format.Format.nChannels) * 2; }
    bool isStandardLayout() const override { return m_standardLayout; }
    uint32_t getTrackCount() const override { return m_trackCount; }

protected:
    int64_t produce(uint8_t* destination, uint32_t maxBytes, bool filling) override;
    platform::HRESULT seekFrame(uint32_t frame, uint32_t* reached) override;

private:
    static size_t readCallback(void* destination, size_t size, size_t count, void* source);
    static int seekCallback(void* source, ogg_int64_t offset, int origin);
    static int closeCallback(void* source);
    static long tellCallback(void* source);

    platform::HRESULT failOpen(platform::HRESULT result);
    // Copies bytes of the data window at the current position through the read-ahead window,
    // refilling it from the file where it does not hold them. False when the file cannot be read.
    bool readAhead(uint8_t* destination, uint32_t bytes);

    OggVorbis_File m_vorbis;
    bool m_decoderOpen = false;
    // The read-ahead window of a disk file: the data positions [m_aheadPos, m_aheadPos + m_aheadSize).
    std::unique_ptr<uint8_t[]> m_ahead;
    uint32_t m_aheadPos = 0;
    uint32_t m_aheadSize = 0;
    bool m_masked = false;
    bool m_noLoop = false;
    bool m_standardLayout = false;
    uint32_t m_trackCount = 1;
};
