// WAV stream reader: the RIFF chunk walk, the format and loop checks, raw data reads.
#include "vxsl/streams/CVxslWavStrReader.h"

#include <algorithm>
#include <cstring>

#include "vxsl/voices/CVxslStreamVoiceOutput.h"

using namespace platform;

namespace {

constexpr uint32_t kWavFmtMin = 16;
// A WAVEFORMATEXTENSIBLE takes 40 bytes and open reads the format chunk straight into one, so a
// longer chunk has to be refused before the read.
constexpr uint32_t kWavFmtMax = 40;
// A smpl chunk has a 36-byte header and then 24 bytes for each loop; 60 bytes cover the header and
// the first loop, the one that open looks at.
constexpr uint32_t kWavSmplBytes = 60;
constexpr uint32_t kWavMinRate = 1000;
constexpr uint32_t kWavMaxRate = 200000;
constexpr uint32_t kWavMaxChannels = 8;
constexpr uint32_t kWavForwardLoop = 0;

uint32_t wavWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool wavBitsAllowed(const WAVEFORMATEXTENSIBLE& f, bool isFloat) {
    const uint32_t bits = f.Format.wBitsPerSample;
    if (isFloat)
        return bits == 32;
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

} // namespace

HRESULT CVxslWavStrReader::open(CVxslStrFile* file, uint64_t offset) {
    close();
    if (file == nullptr || !file->isOpen())
        return E_FAIL;
    adopt(file);
    uint8_t head[12];
    if (file->read(head, sizeof head, offset) != 0)
        return E_FAIL;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return VXSL_E_DATATYPE_MISMATCH;
    const uint32_t riffSize = wavWord(head + 4);
    if (riffSize <= 4)
        return E_FAIL;

    bool haveFmt = false, haveSmpl = false, haveData = false;
    uint8_t smpl[kWavSmplBytes] = {};
    uint32_t dataSize = 0;
    uint64_t dataAt = 0;
    // Zeroed because a plain format chunk may be 16 bytes long: cbSize then stays 0, which the
    // check of the plain tags below asks for.
    WAVEFORMATEXTENSIBLE format{};
    // The RIFF size leaves out the 8 bytes of its own id and size field, so they are added back.
    // The walk counts in 64 bits because a chunk size near 4 GiB would wrap a 32-bit offset.
    const uint64_t end = uint64_t(riffSize) + 8;
    for (uint64_t at = 12; at < end;) {
        uint8_t chunk[8];
        if (file->read(chunk, sizeof chunk, offset + at) != 0)
            return E_FAIL;
        const uint32_t size = wavWord(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (haveFmt || size > kWavFmtMax)
                return E_FAIL;
            if (file->read(&format, size, offset + at + 8) != 0)
                return E_FAIL;
            haveFmt = true;
        } else if (std::memcmp(chunk, "smpl", 4) == 0) {
            if (haveSmpl || size < kWavSmplBytes)
                return E_FAIL;
            if (file->read(smpl, kWavSmplBytes, offset + at + 8) != 0)
                return E_FAIL;
            haveSmpl = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            dataSize = size;
            dataAt = at + 8;
            haveData = true;
            break;
        }
        // RIFF pads chunks to an even length: a chunk of 5 bytes moves the walk on by 8 + 5 + 1 =
        // 14.
        at += 8 + uint64_t(size) + (size & 1u);
    }
    if (!haveFmt || !haveData)
        return E_FAIL;

    const WAVEFORMATEX& f = format.Format;
    if (f.nChannels < 1 || f.nChannels > kWavMaxChannels)
        return VXSL_E_UNEXPECTED;
    bool isFloat = false;
    if ((f.wFormatTag == WAVE_FORMAT_PCM || f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) && f.cbSize == 0) {
        isFloat = f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
    } else if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE && f.cbSize == 22 &&
               (format.SubFormat == KSDATAFORMAT_SUBTYPE_PCM || format.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT)) {
        isFloat = format.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    } else {
        return VXSL_E_UNEXPECTED;
    }
    if (f.nSamplesPerSec < kWavMinRate || f.nSamplesPerSec > kWavMaxRate)
        return VXSL_E_UNEXPECTED;
    // Frame sizes come from the bits per sample; other widths would make frames of no bytes.
    if (!wavBitsAllowed(format, isFloat))
        return VXSL_E_UNEXPECTED;
    m_format = format;
    const uint32_t align = getBlockAlign();
    m_totalFrames = dataSize / align;
    m_loopStart = 0;
    m_loopLength = 0;

    // Offset 28 holds the number of loops, 32 the size of extra sampler data and 40 the type of
    // the first loop. Extra data or another loop type leaves the stream unlooped instead of
    // failing the open.
    if (haveSmpl && wavWord(smpl + 28) != 0 && wavWord(smpl + 32) == 0 && wavWord(smpl + 40) == kWavForwardLoop) {
        const uint32_t start = wavWord(smpl + 44);
        uint32_t loopEnd = wavWord(smpl + 48);
        if (start >= m_totalFrames)
            return VXSL_E_UNEXPECTED;
        // The loop end names the last frame played, but one equal to the frame count is taken too
        // and moved back by one. With 1000 frames, start 200 and end 1000, the end becomes 999 and
        // the loop length 800.
        if (loopEnd == m_totalFrames)
            loopEnd = m_totalFrames - 1;
        if (loopEnd < start || uint64_t(loopEnd) + 1 > m_totalFrames)
            return VXSL_E_UNEXPECTED;
        m_loopStart = start;
        // Frames behind the loop end are cut off, in the count and in the bytes, so the stream and
        // its loop end at the same frame.
        m_totalFrames = loopEnd + 1;
        m_loopLength = loopEnd - start + 1;
        dataSize = align * (loopEnd + 1);
    }
    m_dataSize = dataSize;
    m_dataPos = 0;
    m_dataOffset = offset + dataAt;
    m_duration = float(m_totalFrames) / float(f.nSamplesPerSec);
    return S_OK;
}

HRESULT CVxslWavStrReader::seekFrame(uint32_t frame, uint32_t* reached) {
    const uint64_t at = uint64_t(frame) * getBlockAlign();
    if (at >= m_dataSize)
        return E_FAIL;
    m_dataPos = uint32_t(at);
    *reached = frame;
    return S_OK;
}

HRESULT CVxslWavStrReader::prepare(uint32_t startFrame, uint32_t loopStart) {
    if (m_file == nullptr)
        return E_FAIL;
    stopReading();
    m_requestedStart = startFrame;
    // The caller's loop start replaces the file's, but only in a stream that already loops. The
    // end stays: 1000 frames with a new start of 300 loop over 700.
    if (loopStart < m_totalFrames && m_loopLength != 0) {
        m_loopLength = m_totalFrames - loopStart;
        m_loopStart = loopStart;
    }
    uint32_t reached = 0;
    const HRESULT sought = seekFrame(startFrame, &reached);
    if (FAILED(sought))
        return sought;
    const uint32_t align = getBlockAlign();
    m_actualStart = reached;
    m_position = m_dataPos / align;
    resetRing();
    m_ring = nullptr;
    if (isMemorySource())
        return S_OK;
    if (m_workBuffer == nullptr || m_workSize == 0)
        return E_FAIL;
    // The work buffer must hold at least half a second of audio: at 48000 frames a second of 4
    // bytes each, 96000 bytes.
    if (m_workSize < uint64_t(m_format.Format.nSamplesPerSec) * align / 2)
        return E_FAIL;
    return startRing();
}

int64_t CVxslWavStrReader::produce(uint8_t* destination, uint32_t maxBytes, bool) {
    return readRawData(destination, maxBytes);
}

// Queues the rest of the play as one buffer. The result 1 is a refusal, not an error:
// CVxslXA2Stream::doPlay then queues the stream piece by piece.
HRESULT CVxslWavStrReader::submitWhole(CVxslStreamVoiceOutput* voice, S_STREAM_BUFFER_DESC* desc) {
    if (!isMemorySource() || desc == nullptr)
        return 1;
    const uint8_t* data = m_file->getPointer(m_dataOffset);
    if (data == nullptr || m_dataOffset + m_dataSize > m_file->getSize())
        return E_FAIL;
    XAUDIO2_BUFFER region{};
    // The buffer still spans all the data and the play region picks the part to hear: prepared at
    // frame 250 of 1000, it plays 750.
    region.PlayBegin = m_actualStart;
    region.PlayLength = m_totalFrames - m_actualStart;
    m_position = m_totalFrames;
    desc->loopsPassed = 0;
    return submitBuffer(voice, data, m_dataSize, true, &region, desc, VXSL_BUFFER_LAST,
                        m_totalFrames - m_actualStart, m_totalFrames);
}
