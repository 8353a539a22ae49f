// Vorbis stream reader: the VOVS header and bare Ogg streams, decoding through libvorbisfile over
// callbacks that read the stream's data window from the stream file.
#include "vxsl/streams/CVxslVorbisStrReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "vxsl/streams/VovsHeader.h"

using namespace platform;

namespace {

// This many bytes are fetched before the format is known, enough for a whole VOVS header.
constexpr uint32_t kVorbisHeaderBytes = 32;

// Builds the word byte by byte, lowest first, so neither host byte order nor alignment matters: 34
// 12 00 00 gives 0x1234.
uint32_t vorbisWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The speaker mask of a stream of more than two channels whose header names none.
uint32_t vorbisMaskByCount(uint32_t channels) {
    // Each mask has as many bits set as there are channels, one speaker position per channel. The
    // 0 for other counts makes open() refuse a stream with a single track.
    switch (channels) {
    case 3:
        return 0x7;
    case 4:
        return 0x603;
    case 5:
        return 0x607;
    case 6:
        return 0x60F;
    case 7:
        return 0x70F;
    case 8:
        return 0x63F;
    default:
        return 0;
    }
}

} // namespace

CVxslVorbisStrReader::CVxslVorbisStrReader(void* workMemory, uint32_t workSize)
    : CVxslStrReaderBase(workMemory, workSize) {
    std::memset(&m_vorbis, 0, sizeof m_vorbis);
}

// Follows the fread contract libvorbisfile expects: 0 with errno 0 means the end of the data, 0
// with errno set means a read error. Each path therefore sets errno itself, so a leftover value
// cannot turn a normal end into a failure.
size_t CVxslVorbisStrReader::readCallback(void* destination, size_t size, size_t count, void* source) {
    auto* self = static_cast<CVxslVorbisStrReader*>(source);
    if (self->m_file == nullptr || !self->m_file->isOpen()) {
        errno = EBADF;
        return 0;
    }
    if (self->m_dataPos >= self->m_dataSize || size == 0) {
        errno = 0;
        return 0;
    }
    uint64_t bytes = uint64_t(size) * count;
    // Dividing back reveals a product that wrapped. The data size then stands in for it, and the
    // next line cuts it to what is left.
    if (count != 0 && bytes / count != size)
        bytes = self->m_dataSize;
    // Keeps reads inside the data window even when the file goes on behind it: with 8 bytes left,
    // a request for 100 gives 8.
    bytes = std::min<uint64_t>(bytes, self->m_dataSize - self->m_dataPos);
    const bool read = self->m_file->isMemory()
                          ? self->m_file->read(destination, uint32_t(bytes), self->m_dataOffset + self->m_dataPos) == 0
                          : self->readAhead(static_cast<uint8_t*>(destination), uint32_t(bytes));
    if (!read) {
        errno = EINVAL;
        return 0;
    }
    // The mask depends on the data position, so it is applied before m_dataPos moves on. It works
    // on the caller's copy; the read-ahead buffer keeps the bytes as stored and can serve them
    // again after a seek.
    if (self->m_masked && self->m_dataPos < VXSL_VOVS_MASKED_BYTES)
        vxslVovsApplyMask(static_cast<uint8_t*>(destination), bytes, self->m_dataPos);
    self->m_dataPos += uint32_t(bytes);
    errno = 0;
    // libvorbisfile counts in elements of `size` bytes; it always asks with a size of 1.
    return size_t(bytes / size);
}

// Serves many small decoder reads from one larger file read. It starts at m_dataPos but leaves
// moving it to readCallback(), which has also limited bytes to the data left. The buffer is made
// on first use and kept for later files.
bool CVxslVorbisStrReader::readAhead(uint8_t* destination, uint32_t bytes) {
    if (!m_ahead)
        m_ahead = std::make_unique<uint8_t[]>(kReadAheadBytes);
    uint32_t pos = m_dataPos;
    while (bytes != 0) {
        // Positions are data positions, which seeks do not disturb: a window stays good until
        // another file is opened.
        if (pos < m_aheadPos || pos - m_aheadPos >= m_aheadSize) {
            const uint32_t window = std::min<uint32_t>(kReadAheadBytes, m_dataSize - pos);
            // A failed read may have overwritten part of the buffer, so the window is marked empty
            // first and becomes valid only after success.
            m_aheadSize = 0;
            // A file shorter than its data window still gives the bytes it holds.
            if (window == 0 || m_file->read(m_ahead.get(), window, m_dataOffset + pos) != 0)
                return m_file->read(destination, bytes, m_dataOffset + pos) == 0;
            m_aheadPos = pos;
            m_aheadSize = window;
        }
        // A request can span windows. With bytes 1000 to 1999 held, 300 bytes from 1900 take 100
        // at offset 900, then a new window is read at 2000 for the other 200.
        const uint32_t offset = pos - m_aheadPos;
        const uint32_t take = std::min(bytes, m_aheadSize - offset);
        std::memcpy(destination, m_ahead.get() + offset, take);
        destination += take;
        pos += take;
        bytes -= take;
    }
    return true;
}

// Moves only the position within the data window; the file itself is touched at the next read. A
// refused seek leaves the position as it was.
int CVxslVorbisStrReader::seekCallback(void* source, ogg_int64_t offset, int origin) {
    auto* self = static_cast<CVxslVorbisStrReader*>(source);
    if (self->m_file == nullptr || !self->m_file->isOpen()) {
        errno = EBADF;
        return -1;
    }
    int64_t target = 0;
    switch (origin) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = int64_t(self->m_dataPos) + offset;
        break;
    case SEEK_END:
        if (offset > 0) {
            errno = EINVAL;
            return -1;
        }
        target = int64_t(self->m_dataSize) + offset;
        break;
    default:
        errno = EINVAL;
        return -1;
    }
    // The position just past the last byte is allowed, since libvorbisfile seeks to the end to
    // measure the stream. A read from there reports the end.
    if (target < 0 || target > int64_t(self->m_dataSize)) {
        errno = EINVAL;
        return -1;
    }
    self->m_dataPos = uint32_t(target);
    errno = 0;
    return 0;
}

// The file belongs to the reader and is released in close(), so ov_clear() must not close it
// through this callback.
int CVxslVorbisStrReader::closeCallback(void*) {
    errno = 0;
    return 0;
}

// Reports the position within the data window, without m_dataOffset, to match what seekCallback()
// accepts.
long CVxslVorbisStrReader::tellCallback(void* source) {
    errno = 0;
    return long(static_cast<CVxslVorbisStrReader*>(source)->m_dataPos);
}

// Ends an open() that failed after the decoder was set up. Only the decoder is cleared; the
// adopted file stays until the next close().
HRESULT CVxslVorbisStrReader::failOpen(HRESULT result) {
    if (m_decoderOpen) {
        ov_clear(&m_vorbis);
        m_decoderOpen = false;
    }
    return result;
}

// Reading stops first because it uses the ring, the decoder and the file, which are then taken
// down in that order.
void CVxslVorbisStrReader::close() {
    stopReading();
    m_ring = nullptr;
    m_ringSize = 0;
    resetRing();
    if (m_decoderOpen) {
        ov_clear(&m_vorbis);
        m_decoderOpen = false;
    }
    releaseFile();
    // Window positions are relative to one file's data, so keeping the window would hand old bytes
    // to the next file.
    m_aheadPos = 0;
    m_aheadSize = 0;
    m_duration = 0.0f;
}

// Closes the previous stream first, so that one is gone even if the new one fails. It then reads
// the header, sets the data window, opens the decoder over the callbacks and fills in the format
// and loop values. Data with neither known tag gives VXSL_E_DATATYPE_MISMATCH.
HRESULT CVxslVorbisStrReader::open(CVxslStrFile* file, uint64_t offset) {
    close();
    if (file == nullptr || !file->isOpen())
        return E_FAIL;
    adopt(file);
    // Only bytes that exist are looked at: a memory file may be shorter than a header.
    uint8_t head[kVorbisHeaderBytes] = {};
    const uint64_t fileSize = file->getSize();
    if (offset > fileSize)
        return E_FAIL;
    const uint64_t present = fileSize - offset;
    if (file->isMemory()) {
        const uint8_t* at = file->getPointer(offset);
        // Four bytes are enough to compare the tag. Anything missing from the header stays zero,
        // and the VOVS branch asks for the full length itself.
        if (at == nullptr || present < 4)
            return E_FAIL;
        std::memcpy(head, at, size_t(std::min<uint64_t>(present, kVorbisHeaderBytes)));
    } else if (file->read(head, kVorbisHeaderBytes, offset) != 0) {
        return E_FAIL;
    }

    m_trackCount = 1;
    m_standardLayout = false;
    uint32_t headerMask = 0;
    if (std::memcmp(head, "VOVS", 4) == 0) {
        if (present < kVorbisHeaderBytes)
            return E_FAIL;
        const uint32_t flags = vorbisWord(head + 16);
        m_masked = true;
        m_noLoop = (flags & VXSL_VOVS_NO_LOOP) != 0;
        m_dataOffset = offset + kVorbisHeaderBytes;
        m_dataSize = vorbisWord(head + 4);
        m_loopStart = vorbisWord(head + 8);
        headerMask = vorbisWord(head + 12);
        m_standardLayout = (flags & VXSL_VOVS_STANDARD_LAYOUT) != 0;
        // A track count of 0 in a header flagged as having tracks means 2.
        if ((flags & VXSL_VOVS_TRACKS) != 0)
            m_trackCount = head[20] != 0 ? head[20] : 2;
    } else if (std::memcmp(head, "OggS", 4) == 0) {
        m_masked = false;
        m_noLoop = true;
        m_dataOffset = offset;
        // Data positions are 32 bits wide, so a longer stream is refused instead of having its
        // size cut.
        if (present > 0xFFFFFFFFu)
            return VXSL_E_UNEXPECTED;
        m_dataSize = uint32_t(present);
        m_loopStart = 0;
    } else {
        return VXSL_E_DATATYPE_MISMATCH;
    }

    // Must be set before the decoder opens, because ov_open_callbacks() starts reading through the
    // callbacks at once.
    m_dataPos = 0;
    const ov_callbacks callbacks = {&readCallback, &seekCallback, &closeCallback, &tellCallback};
    if (ov_open_callbacks(this, &m_vorbis, nullptr, 0, callbacks) != 0) {
        std::memset(&m_vorbis, 0, sizeof m_vorbis);
        return E_FAIL;
    }
    m_decoderOpen = true;
    const vorbis_info* info = ov_info(&m_vorbis, -1);
    if (info == nullptr || info->channels < 1)
        return failOpen(E_FAIL);
    // m_masked also tells the two formats apart here. A bare Ogg stream takes its loop from the
    // first comment that fits: LOOP=44100 starts the loop at frame 44100, and without such a
    // comment the stream plays once.
    if (!m_masked) {
        m_standardLayout = true;
        if (const vorbis_comment* comments = ov_comment(&m_vorbis, -1)) {
            for (int i = 0; i < comments->comments; ++i) {
                unsigned loop = 0;
                if (comments->user_comments[i] != nullptr &&
                    std::sscanf(comments->user_comments[i], "LOOP=%u", &loop) == 1) {
                    m_loopStart = loop;
                    m_noLoop = false;
                    break;
                }
            }
        }
    }

    const uint32_t channels = uint32_t(info->channels);
    const uint32_t rate = uint32_t(info->rate);
    // The channel count has to fit the 16-bit format field, and a rate of 0 would break the
    // division for the duration.
    if (channels > 0xFFFF || rate == 0)
        return failOpen(E_FAIL);
    m_format = WAVEFORMATEXTENSIBLE{};
    WAVEFORMATEX& f = m_format.Format;
    f.nChannels = uint16_t(channels);
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = uint16_t(channels * 2);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    if (channels <= 2) {
        f.wFormatTag = WAVE_FORMAT_PCM;
    } else {
        f.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        f.cbSize = 22;
        m_format.wValidBitsPerSample = 16;
        m_format.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
        m_format.dwChannelMask = headerMask != 0 ? headerMask : vorbisMaskByCount(channels);
        // Having no speaker mask is fatal only for a single track. Twelve channels without a
        // header mask fail with one track but pass when the header names more.
        if (m_format.dwChannelMask == 0 && m_trackCount == 1)
            return failOpen(E_FAIL);
    }

    const ogg_int64_t total = ov_pcm_total(&m_vorbis, -1);
    if (total < 0 || total > ogg_int64_t(0xFFFFFFFFu))
        return failOpen(E_FAIL);
    m_totalFrames = uint32_t(total);
    // A loop start at or past the end leaves nothing to loop over: the stream plays once.
    if (m_loopStart >= m_totalFrames)
        m_noLoop = true;
    // Counted in frames: 100000 frames with a loop start of 40000 give 60000.
    m_loopLength = m_noLoop ? 0 : m_totalFrames - m_loopStart;
    m_duration = float(m_totalFrames) / float(rate);
    return S_OK;
}

// Gives bytes, unlike m_loopLength, which counts frames: 60000 frames of 16-bit stereo are 240000.
uint32_t CVxslVorbisStrReader::getLoopLength() const {
    return m_noLoop ? 0 : getBlockAlign() * (m_totalFrames - m_loopStart);
}

// Skips the seek when the decoder is already there. The position is read back afterwards and
// handed out, so callers work from where the decoder really is; on failure reached is not written.
HRESULT CVxslVorbisStrReader::seekFrame(uint32_t frame, uint32_t* reached) {
    if (!m_decoderOpen)
        return E_FAIL;
    ogg_int64_t at = ov_pcm_tell(&m_vorbis);
    if (at < 0)
        return E_FAIL;
    if (at != ogg_int64_t(frame)) {
        if (ov_pcm_seek(&m_vorbis, frame) < 0)
            return E_FAIL;
        at = ov_pcm_tell(&m_vorbis);
        if (at < 0)
            return E_FAIL;
    }
    *reached = uint32_t(at);
    return S_OK;
}

// Needs a successful open(). Reading is stopped before the decoder moves, because produce() draws
// from that same decoder.
HRESULT CVxslVorbisStrReader::prepare(uint32_t startFrame, uint32_t loopStart) {
    if (m_file == nullptr || !m_decoderOpen)
        return E_FAIL;
    stopReading();
    m_requestedStart = startFrame;
    // A loop start at or past the end is ignored and the earlier one kept. A valid one is stored
    // but does not turn looping on for a stream that plays once.
    if (loopStart < m_totalFrames) {
        m_loopStart = loopStart;
        if (!m_noLoop)
            m_loopLength = m_totalFrames - loopStart;
    }
    uint32_t reached = 0;
    const HRESULT sought = seekFrame(startFrame, &reached);
    if (FAILED(sought))
        return sought;
    m_actualStart = reached;
    m_position = reached;
    resetRing();
    m_ring = nullptr;
    // A memory source needs no ring and is ready now; the others need the work buffer to start
    // one.
    if (isMemorySource())
        return S_OK;
    if (m_workBuffer == nullptr || m_workSize == 0)
        return E_FAIL;
    return startRing();
}

// Decodes until maxBytes are written or the stream ends, so a short count, or 0, means the end.
// When not filling, an error gives -1 even if earlier rounds decoded something.
int64_t CVxslVorbisStrReader::produce(uint8_t* destination, uint32_t maxBytes, bool filling) {
    if (!m_decoderOpen)
        return filling ? 0 : -1;
    uint32_t got = 0;
    while (got < maxBytes) {
        int bitstream = 0;
        // Asks for little-endian, signed 16-bit samples, matching the format set in open().
        // ov_read() may return less than requested, hence the loop.
        const long n = ov_read(&m_vorbis, reinterpret_cast<char*>(destination + got), int(maxBytes - got), 0, 2, 1,
                               &bitstream);
        if (n == 0)
            break;
        if (n < 0) {
            if (!filling)
                return -1;
            // A damaged chunk while filling plays as silence so the stream carries on.
            std::memset(destination + got, 0, maxBytes - got);
            // The full size is reported so the caller sees no end: if 1000 of 4096 bytes were
            // decoded, the other 3096 are zeros and 4096 is returned.
            return maxBytes;
        }
        got += uint32_t(n);
    }
    return got;
}
